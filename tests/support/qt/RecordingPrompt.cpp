#include "support/qt/RecordingPrompt.h"

#include <QDialog>

namespace veltrik::test {

RecordingPrompt::RecordingPrompt() { ui::SetPrompt(this); }

RecordingPrompt::~RecordingPrompt() { ui::SetPrompt(nullptr); }

ui::PromptAnswer RecordingPrompt::Message(QWidget*, ui::PromptKind kind, const QString& text,
                                          ui::PromptButtons buttons) {
    Messages.push_back({kind, text, buttons});
    if (buttons == ui::PromptButtons::Ok) return ui::PromptAnswer::Ok;
    if (Answers.empty()) return ui::PromptAnswer::No;
    const ui::PromptAnswer answer = Answers.front();
    Answers.pop_front();
    return answer;
}

int RecordingPrompt::Exec(QDialog& dialog) {
    Dialogs << dialog.objectName();
    dialog.setResult(0);
    dialog.show();
    if (OnExec) OnExec(dialog);
    // Left open, it is ended as it stands: not through its close box, which
    // may ask a question of its own.
    if (dialog.isVisible()) dialog.done(dialog.result());
    return dialog.result();
}

QStringList RecordingPrompt::Texts(ui::PromptKind kind) const {
    QStringList out;
    for (const auto& m : Messages)
        if (m.Kind == kind) out << m.Text;
    return out;
}

} // namespace veltrik::test
