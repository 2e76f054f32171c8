/*
 * Looks up field colours in the application palette at each call, so a changed palette shows at
 * the next call, and applies a colour to one field.
 */
#include "common/qt/FieldColours.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

namespace veltrik::ui {

QColor WindowColour() { return QApplication::palette().color(QPalette::Active, QPalette::Base); }
QColor MenuColour() { return QApplication::palette().color(QPalette::Active, QPalette::Window); }
QColor Light3DColour() { return QApplication::palette().color(QPalette::Active, QPalette::Midlight); }

void SetFieldColour(QWidget* field, const QColor& colour) {
    // Edits a copy, keeping the field's other roles.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, colour); // every colour group
    field->setPalette(palette);
}

} // namespace veltrik::ui
