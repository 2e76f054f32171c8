#include "common/qt/Prompt.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

namespace veltrik::ui {
namespace {

class InteractivePrompt final : public IPrompt {
public:
    PromptAnswer Message(QWidget* parent, PromptKind kind, const QString& text,
                         PromptButtons buttons) override {
        QMessageBox box(parent);
        box.setWindowTitle(CaptionOf(kind));
        box.setText(text);
        box.setIcon(kind == PromptKind::Warning       ? QMessageBox::Warning
                    : kind == PromptKind::Information ? QMessageBox::Information
                                                      : QMessageBox::Critical);
        QPushButton* ok = nullptr;
        QPushButton* yes = nullptr;
        QPushButton* no = nullptr;
        if (buttons == PromptButtons::Ok) {
            ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            box.setDefaultButton(ok);
        } else {
            yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
            no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
            box.setDefaultButton(yes);
            box.setEscapeButton(no);
        }
        box.exec();
        const auto* clicked = box.clickedButton();
        if (clicked && clicked == ok) return PromptAnswer::Ok;
        if (clicked && clicked == yes) return PromptAnswer::Yes;
        if (clicked && clicked == no) return PromptAnswer::No;
        return PromptAnswer::Closed;
    }

    int Exec(QDialog& dialog) override { return dialog.exec(); }
};

InteractivePrompt& Interactive() {
    static InteractivePrompt prompt;
    return prompt;
}

IPrompt* g_prompt = nullptr;

} // namespace

IPrompt& Prompt() { return g_prompt ? *g_prompt : Interactive(); }
void SetPrompt(IPrompt* prompt) { g_prompt = prompt; }

QString CaptionOf(PromptKind kind) {
    switch (kind) {
    case PromptKind::Warning: return QStringLiteral("Warnung");
    case PromptKind::Information: return QStringLiteral("Informationen");
    case PromptKind::Error: break;
    }
    return QStringLiteral("Fehler");
}

bool AskYesNo(QWidget* parent, const QString& text) {
    return Prompt().Message(parent, PromptKind::Warning, text, PromptButtons::YesNo) == PromptAnswer::Yes;
}

void ShowInformation(QWidget* parent, const QString& text) {
    Prompt().Message(parent, PromptKind::Information, text, PromptButtons::Ok);
}

void ShowError(QWidget* parent, const QString& text) {
    Prompt().Message(parent, PromptKind::Error, text, PromptButtons::Ok);
}

int ExecDialog(QDialog& dialog) { return Prompt().Exec(dialog); }

} // namespace veltrik::ui
