#pragma once
// The one way message boxes and modal dialogs are shown. Tests install their
// own IPrompt to answer them.
#include <QString>
#include <Qt>

#include <memory>

class QDialog;
class QMessageBox;
class QWidget;

namespace veltrik::ui {

enum class PromptKind { Warning, Information, Error };
// KeepMineFileCancel: "Meine behalten" (Yes), "Die der Datei behalten" (No),
// "Abbrechen" (Cancel).
enum class PromptButtons { Ok, YesNo, YesNoCancel, KeepMineFileCancel };
enum class PromptAnswer { Ok, Yes, No, Cancel, Closed };

class IPrompt {
public:
    virtual ~IPrompt() = default;
    // A message box with the caption of its kind ("Warnung", "Informationen",
    // "Fehler") and the buttons "OK" or "Ja"/"Nein".
    virtual PromptAnswer Message(QWidget* parent, PromptKind kind, const QString& text, PromptButtons buttons) = 0;
    // Shows a dialog modally and returns its result (QDialog::exec()).
    virtual int Exec(QDialog& dialog) = 0;
};

// The prompt in force; the interactive one unless a test installed another.
IPrompt& Prompt();
// Installs a prompt (nullptr restores the interactive one). Not owned.
void SetPrompt(IPrompt* prompt);

QString CaptionOf(PromptKind kind);

// The message box of the interactive prompt, not yet shown. Its text is
// plain text, whatever it holds, cut for display (QtText's Shown); a text
// that had to be cut is there whole in the box's "Details…" part.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, PromptKind kind, const QString& text,
                                            PromptButtons buttons);
// The answer a button of that box stands for.
PromptAnswer AnswerOf(const QMessageBox& box);

// Shorthands.
bool AskYesNo(QWidget* parent, const QString& text); // warning, Ja / Nein
// Warning, Ja / Nein / Abbrechen; closing the box answers Cancel.
PromptAnswer AskYesNoCancel(QWidget* parent, const QString& text);
// Warning, "Meine behalten" (Yes) / "Die der Datei behalten" (No) /
// "Abbrechen" (Cancel); closing the box answers Cancel.
PromptAnswer AskKeepMineOrFile(QWidget* parent, const QString& text);
void ShowInformation(QWidget* parent, const QString& text); // information, OK
void ShowError(QWidget* parent, const QString& text);       // error, OK
int ExecDialog(QDialog& dialog);

// Window flags of a modal dialog: a fixed frame with a title bar, and a close
// box only when the dialog may be closed by it. Never a minimise, maximise or
// help button: a minimised modal dialog would leave the program with no
// window that takes input.
Qt::WindowFlags ModalDialogFlags(bool closable);
// The same rule applied to the flags a window already has: minimise,
// maximise and help buttons go, the close box stays as it is.
Qt::WindowFlags ModalWindowFlags(Qt::WindowFlags flags);

// While a scope lives, its window is the program's modal window and stays in
// front: its flags follow ModalWindowFlags (set before it is shown), a
// minimised window is restored at once (some window managers offer minimise
// whatever the flags say), and activating any other window of the program,
// the main window above all, brings it back to the front and gives it the
// focus. Scopes nest (a folder picker over the settings dialog, a message
// box over either); the innermost open one is kept in front. Every modal
// dialog and message box of the interactive prompt runs inside one.
class ModalScope {
public:
    explicit ModalScope(QWidget& window);
    ~ModalScope();
    ModalScope(const ModalScope&) = delete;
    ModalScope& operator=(const ModalScope&) = delete;

private:
    QWidget* window_;
};

} // namespace veltrik::ui
