#pragma once
// The layout parts that the main window's pages share: the page grid, group
// boxes with compact margins, bold captions.
#include <QFont>
#include <QString>

class QGridLayout;
class QGroupBox;
class QLayout;
class QLineEdit;
class QWidget;

namespace veltrik::ui {

// The grid of a notebook page, with the pages' margins.
QGridLayout* PageGrid(QWidget* page, int spacing);
// The margins and spacing of a layout inside a group box.
void Compact(QLayout* layout);
QFont Bold(QFont font);

// A group box titled `title` that holds one line edit named `editName`.
struct TEditGroup {
    QGroupBox* Group;
    QLineEdit* Edit;
};
TEditGroup EditGroup(const QString& title, const QString& editName, QWidget* page);

} // namespace veltrik::ui
