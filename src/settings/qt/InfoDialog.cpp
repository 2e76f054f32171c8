/*
 * Lays out a fixed 298 by 213 pixel window with a list above a button; both are children of the
 * dialog, so Qt deletes them together with it.
 */
#include "settings/qt/InfoDialog.h"

#include <QListWidget>
#include <QPushButton>

namespace veltrik::ui {

InfoDialog::InfoDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TAboutBox2"));
    setWindowTitle(QStringLiteral("Info"));
    setFixedSize(298, 213);
    auto* list = new QListWidget(this);
    list->setObjectName(QStringLiteral("ListBox1"));
    list->setGeometry(8, 8, 282, 165);
    auto* read = new QPushButton(QStringLiteral("Einlesen"), this);
    read->setObjectName(QStringLiteral("Button1"));
    read->setGeometry(111, 180, 75, 25);
}

} // namespace veltrik::ui
