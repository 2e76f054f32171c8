#pragma once
// A prompt for window tests: records every message box, answers Ja/Nein
// questions from a queue and lets the test drive each modal dialog.
#include "common/qt/Prompt.h"

#include <QDialog>
#include <QString>

#include <deque>
#include <functional>
#include <vector>

namespace veltrik::test {

struct RecordedMessage {
    ui::PromptKind Kind;
    QString Text;
    ui::PromptButtons Buttons;
};

class RecordingPrompt final : public ui::IPrompt {
public:
    RecordingPrompt() { ui::SetPrompt(this); }
    ~RecordingPrompt() override { ui::SetPrompt(nullptr); }
    RecordingPrompt(const RecordingPrompt&) = delete;
    RecordingPrompt& operator=(const RecordingPrompt&) = delete;

    ui::PromptAnswer Message(QWidget*, ui::PromptKind kind, const QString& text, ui::PromptButtons buttons) override {
        Messages.push_back({kind, text, buttons});
        if (buttons == ui::PromptButtons::Ok) return ui::PromptAnswer::Ok;
        if (Answers.empty()) return ui::PromptAnswer::No;
        const ui::PromptAnswer answer = Answers.front();
        Answers.pop_front();
        return answer;
    }

    // The dialog is shown as exec() would show it, then handed to OnExec,
    // which answers it through its widgets; without OnExec it is closed.
    int Exec(QDialog& dialog) override {
        ++ExecCount;
        dialog.setResult(0);
        dialog.show();
        if (OnExec)
            OnExec(dialog);
        else
            dialog.close();
        if (dialog.isVisible()) dialog.close();
        return dialog.result();
    }

    std::vector<RecordedMessage> Messages;
    std::deque<ui::PromptAnswer> Answers;
    std::function<void(QDialog&)> OnExec;
    int ExecCount = 0;
};

} // namespace veltrik::test
