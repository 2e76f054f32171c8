/*
 * Gives its dialogs their background and their place on the screen: each real opening runs the
 * derived class's Opening() first and then centres the window.
 */
#include "settings/qt/OkOnlyDialog.h"

#include "common/qt/Prompt.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>
#include <QShowEvent>

namespace veltrik::ui {

OkOnlyDialog::OkOnlyDialog(QWidget* parent) : QDialog(parent, ModalDialogFlags(true)) {
    setAutoFillBackground(true);
    SetBorderLook(false);
}

void OkOnlyDialog::SetBorderLook(bool bordered) {
    QPalette p = palette();
    p.setColor(QPalette::Window, bordered ? QApplication::palette().color(QPalette::Button) : QColor(Qt::white));
    setPalette(p);
}

void OkOnlyDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) return;
    Opening();
    if (const QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

} // namespace veltrik::ui
