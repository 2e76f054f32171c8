#pragma once
// The system colours of fields: editable fields in the window colour, locked
// ones in the menu colour (the heal amounts in the light 3D colour), in every
// state of the window.
#include <QColor>

class QWidget;

namespace veltrik::ui {

QColor WindowColour();  // editable fields
QColor MenuColour();    // locked fields
QColor Light3DColour(); // locked heal amounts

// The field's background, active, inactive and disabled alike.
void SetFieldColour(QWidget* field, const QColor& colour);

} // namespace veltrik::ui
