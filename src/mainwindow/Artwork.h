#pragma once
// The program's built-in artwork, from its resources.
#include <QIcon>
#include <QPixmap>

namespace veltrik::ui {

// 600 x 150 device-independent pixels; above a device pixel ratio of 1 the
// picture drawn at twice the pixels.
QPixmap BannerPixmap(qreal devicePixelRatio = 1);
QIcon ProgramIcon();

} // namespace veltrik::ui
