#include "scripts/qt/AmountDialog.h"

#include "common/qt/ErrorGuard.h"
#include "common/qt/FieldSync.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include <string>

namespace veltrik::ui {

AmountDialog::AmountDialog(TItemDefinition& item, TScriptState& script, QWidget* parent)
    : QDialog(parent), item_(item), script_(script) {
    setObjectName(QStringLiteral("TAboutBox4"));
    setWindowTitle(QStringLiteral("Info"));
    // Fixed dialog frame with a close box only.
    setWindowFlags(ModalDialogFlags(true));
    setFixedSize(201, 130);
    setAttribute(Qt::WA_QuitOnClose, false);
    // White in both looks of the main window.
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    hint_ = new QLabel(QStringLiteral("Gib an wieviel Bonus man bekommt."), this);
    hint_->setObjectName(QStringLiteral("Label1"));
    hint_->setGeometry(8, 10, 185, 34);
    hint_->setWordWrap(true);
    hint_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Created before the field: "OK" comes first in the tab order.
    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setGeometry(63, 90, 75, 25);
    okButton_->setDefault(true);

    amount_ = new QLineEdit(this);
    amount_->setObjectName(QStringLiteral("Edit1"));
    amount_->setGeometry(38, 52, 125, 21);
    FieldSync::AllowAnyLength(amount_);

    // The field is BonusAmount: what is typed stays, also when the close box
    // ends the dialog.
    connect(amount_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (showing_) return;
        Guard(this, [&] { script_.BonusAmount = ToBytes(text); });
    });
    // "OK" closes the dialog also when a blank amount appended nothing.
    connect(okButton_, &QPushButton::clicked, this, [this] {
        if (Guard(this, [&] {
                // The amount as typed: a character Windows-1252 lacks is
                // refused, and nothing is appended.
                script_.BonusAmount = ToBytesStrict(amount_->text());
                ConfirmBonusAmount(item_, script_);
            }))
            accept();
    });
}

int AmountDialog::Ask() {
    ShowAmount();
    return ExecDialog(*this);
}

void AmountDialog::ShowAmount() {
    // A text that stands for the amount stays as typed: the amount holds '?'
    // for a character Windows-1252 lacks, which the field keeps, so that
    // "OK" refuses it again.
    if (ToBytes(amount_->text()) == script_.BonusAmount) return;
    showing_ = true;
    amount_->setText(FromBytes(script_.BonusAmount));
    showing_ = false;
}

void AmountDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Shown again by the system after a minimise: it stays as it was.
    if (event->spontaneous()) return;
    ShowAmount();
    // Centred on the screen.
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(shown->availableGeometry().center());
        move(frame.topLeft());
    }
    // The amount is typed at once; the old one is selected, so typing
    // replaces it and Enter alone repeats it. "OK" stays the default button.
    amount_->setFocus(Qt::OtherFocusReason);
    amount_->selectAll();
}

} // namespace veltrik::ui
