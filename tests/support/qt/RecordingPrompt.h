#pragma once
// The prompt of the window tests: records every message box, answers the
// questions from a queue and lets the test drive each modal dialog. It is
// the prompt in force while it lives.
#include "common/qt/Prompt.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class QDialog;

namespace veltrik::test {

struct RecordedMessage {
    ui::PromptKind Kind;
    QString Text;
    ui::PromptButtons Buttons;
};

class RecordingPrompt final : public ui::IPrompt {
public:
    RecordingPrompt();
    ~RecordingPrompt() override;
    RecordingPrompt(const RecordingPrompt&) = delete;
    RecordingPrompt& operator=(const RecordingPrompt&) = delete;

    // OK boxes answer Ok; questions (also the three-way KeepMineFileCancel:
    // Yes keeps mine, No the file's) take the next of Answers, No when none
    // is left.
    ui::PromptAnswer Message(QWidget* parent, ui::PromptKind kind, const QString& text,
                             ui::PromptButtons buttons) override;

    // The dialog's name joins Dialogs; it is shown as exec() would show it
    // and handed to OnExec, which answers it through its widgets or ends it
    // with done(result); a dialog left open is ended with done(result). Like exec(), Exec
    // returns only with the dialog hidden, and gives its result.
    int Exec(QDialog& dialog) override;

    // The texts of the messages of one kind, in order.
    QStringList Texts(ui::PromptKind kind) const;

    std::vector<RecordedMessage> Messages;
    std::deque<ui::PromptAnswer> Answers;
    std::function<void(QDialog&)> OnExec;
    QStringList Dialogs; // object names of the dialogs run, in order
};

} // namespace veltrik::test
