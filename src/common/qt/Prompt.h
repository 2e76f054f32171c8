#pragma once
// The one way message boxes and modal dialogs are shown. Tests install their
// own IPrompt to answer them.
#include <QString>

class QDialog;
class QWidget;

namespace veltrik::ui {

enum class PromptKind { Warning, Information, Error };
enum class PromptButtons { Ok, YesNo };
enum class PromptAnswer { Ok, Yes, No, Closed };

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // A message box with the caption of its kind ("Warnung", "Informationen",
    // "Fehler") and the buttons "OK" or "Ja"/"Nein".
    virtual PromptAnswer Message(QWidget* parent, PromptKind kind, const QString& text,
                                 PromptButtons buttons) = 0;
    // Shows a dialog modally and returns its result (QDialog::exec()).
    virtual int Exec(QDialog& dialog) = 0;
};

// The prompt in force; the interactive one unless a test installed another.
IPrompt& Prompt();
// Installs a prompt (nullptr restores the interactive one). Not owned.
void SetPrompt(IPrompt* prompt);

QString CaptionOf(PromptKind kind);

// Shorthands.
bool AskYesNo(QWidget* parent, const QString& text);        // warning, Ja / Nein
void ShowInformation(QWidget* parent, const QString& text); // information, OK
void ShowError(QWidget* parent, const QString& text);       // error, OK
int ExecDialog(QDialog& dialog);

} // namespace veltrik::ui
