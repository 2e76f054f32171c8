#include "common/qt/DragArea.h"

#include "common/qt/AppCursor.h"
#include "common/qt/ErrorGuard.h"

#include <QMouseEvent>
#include <QWindow>

namespace veltrik::ui {

DragArea::DragArea(QWidget* parent) : QLabel(parent) {}

void DragArea::SetMoveCursor(std::string cursorFile) {
    moveCursor_ = std::move(cursorFile);
    setMouseTracking(!moveCursor_.empty());
}

void DragArea::mousePressEvent(QMouseEvent* event) {
    // Any button drags the window until it is released. The system's move
    // ends only on the left button's release (X11 is told that button), so
    // the other buttons, and systems without such a move, move it by hand.
    event->accept();
    if (dragging_) return;
    QWindow* handle = window()->windowHandle();
    if (event->button() == Qt::LeftButton && handle && handle->startSystemMove()) return;
    dragging_ = true;
    dragOffset_ = event->globalPosition().toPoint() - window()->pos();
}

void DragArea::mouseMoveEvent(QMouseEvent* event) {
    QLabel::mouseMoveEvent(event);
    if (dragging_) window()->move(event->globalPosition().toPoint() - dragOffset_);
    if (!moveCursor_.empty()) Guard(this, [&] { SetAppCursor(moveCursor_); });
}

void DragArea::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->buttons() == Qt::NoButton) dragging_ = false;
}

} // namespace veltrik::ui
