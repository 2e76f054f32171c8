/*
 * Picks a screen for the wanted point and has FitIntoArea place the window's rectangle within it.
 */
#include "common/qt/ScreenPlace.h"

#include "common/Placement.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace veltrik::ui {

QPoint FitOnScreen(QPoint at, QSize outer) {
    const QScreen* screen = QGuiApplication::screenAt(at);
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return at;
    // Leaves out task bars and docks; its origin may differ from 0,0.
    const QRect area = screen->availableGeometry();
    const TScreenPoint fitted =
        FitIntoArea({at.x(), at.y(), outer.width(), outer.height()}, {area.x(), area.y(), area.width(), area.height()});
    return {fitted.X, fitted.Y};
}

} // namespace veltrik::ui
