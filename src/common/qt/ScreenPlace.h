#pragma once
// A window put at the program's fixed coordinates, moved into the screen's
// available area where it would not fit (common/Placement.h).
#include <QPoint>
#include <QSize>

namespace veltrik::ui {

// The place for a window of outer size `outer` meant to sit at `at`, on the
// screen at that point (else the primary screen); `at` itself without a screen.
QPoint FitOnScreen(QPoint at, QSize outer);

} // namespace veltrik::ui
