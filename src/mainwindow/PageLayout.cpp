/*
 * Builds widgets and layouts owned through their Qt parents, so the returned pointers last no
 * longer than the page.
 */
#include "mainwindow/PageLayout.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace veltrik::ui {

QGridLayout* PageGrid(QWidget* page, int spacing) {
    // Installs itself on the page, which must have no layout yet.
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(spacing);
    return layout;
}

void Compact(QLayout* layout) {
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
}

QFont Bold(QFont font) {
    // Changes the by-value copy, not the caller's font.
    font.setBold(true);
    return font;
}

TEditGroup EditGroup(const QString& title, const QString& editName, QWidget* page) {
    auto* group = new QGroupBox(title, page);
    auto* layout = new QVBoxLayout(group);
    Compact(layout);
    auto* edit = new QLineEdit(group);
    edit->setObjectName(editName);
    layout->addWidget(edit);
    // The group is in no layout yet; the caller places it.
    return {group, edit};
}

} // namespace veltrik::ui
