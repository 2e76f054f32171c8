#pragma once
// The program's built-in artwork, from its resources.
#include <QIcon>
#include <QPixmap>

namespace veltrik::ui {

QPixmap BannerPixmap(); // 600 x 150
QIcon ProgramIcon();

} // namespace veltrik::ui
