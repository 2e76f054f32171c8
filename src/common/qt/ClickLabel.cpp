/*
 * A label that acts as a button: entering and leaving switch its text colour and the application
 * cursor, and a left release inside emits clicked. The colours are optional, so each handler tests
 * for them before it touches the palette.
 */
#include "common/qt/ClickLabel.h"

#include "common/CursorFiles.h"
#include "common/qt/AppCursor.h"
#include "common/qt/ErrorGuard.h"

#include <QMouseEvent>

#include <string>

namespace veltrik::ui {

ClickLabel::ClickLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void ClickLabel::SetHoverColours(const QColor& normal, const QColor& hover) {
    colours_ = THoverColours{normal, hover};
    SetTextColour(normal);
}

void ClickLabel::SetTextColour(const QColor& colour) {
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void ClickLabel::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    if (colours_) SetTextColour(colours_->Hover);
    // Guard keeps an exception from the cursor code from escaping into Qt's event loop.
    Guard(this, [] { SetAppCursor(std::string(kClickCursorFile)); });
}

void ClickLabel::leaveEvent(QEvent* event) {
    QLabel::leaveEvent(event);
    if (colours_) SetTextColour(colours_->Normal);
    Guard(this, [] { SetAppCursor(std::string(kNormalCursorFile)); });
}

void ClickLabel::hideEvent(QHideEvent* event) {
    QLabel::hideEvent(event);
    if (colours_) SetTextColour(colours_->Normal);
}

void ClickLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }

// Qt sends the release to the label that took the press, even from outside it, so the rect test
// lets a user drag away to cancel.
void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

} // namespace veltrik::ui
