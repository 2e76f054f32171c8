#pragma once
// The windows' way to the server's item table: pulling the rows as lines,
// pushing lines (with the question "Überschreiben?" for IDs the table
// holds), and the dialog "Datenbank…". The connector's calls run on Qt's
// thread pool while the window shows a busy cursor, and what follows them
// runs on the GUI thread when they have ended: the calls return at once.
// The password, when the option file holds none, is asked in a password
// field through the prompt and kept in memory only.
#include "database/ItemDatabase.h"

#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace veltrik::ui {

// The option file the windows use: ~/.my.cnf unless one was set.
std::string DatabaseOptionFile();
// Sets it (a test's file); none goes back to ~/.my.cnf.
void SetDatabaseOptionFile(std::optional<std::string> file);

// Whether there is an option file, so the database actions can be offered.
bool DatabaseAvailable();
// Why they are not: the file looked for.
QString DatabaseHint();

// Runs `work` on Qt's thread pool and returns at once. Until it has ended,
// the window of `window` takes no input and is not closed, and the cursor
// is busy. Then `then` runs on the GUI thread inside the error guard of
// `window`, given what `work` threw (none when it succeeded): rethrowing it
// there shows it in the error box. When `window` is gone by then, `then`
// does not run (without a window given, it does). One at a time: a call
// while work runs throws VeltrikError ("Die Datenbank arbeitet noch am
// letzten Auftrag.").
void RunOffGuiThread(QWidget* window, std::function<void()> work, std::function<void(std::exception_ptr)> then);

// Whether database work runs now.
bool DatabaseWorking();

// Pulls the table's rows as item database lines, ordered by ID, and hands
// them to `done` (as RunOffGuiThread's `then`, inside the guard of
// `parent`). Throws VeltrikError when no work can start (no option file,
// work running already, the password dialog cancelled); what fails later
// (the server's message, the password asked then cancelled) goes to the
// error box instead, and `done` does not run.
void PullFromDatabase(QWidget* parent, std::function<void(std::vector<std::string> lines)> done);

// Pushes the lines; IDs the table holds ask "Überschreiben?" naming them
// (Ja replaces them, after keeping the rows they replace in backup/ of the
// working folder). `done` gets what was written (nothing when the user said
// Nein). Refused lines (named) or the server's message go to the error box
// instead, as with PullFromDatabase.
void PushToDatabase(QWidget* parent, std::vector<std::string> lines, std::function<void(const TPushOutcome&)> done);

// The dialog "Datenbank…": the option file and groups in use, what they
// say, and a connection test.
void ShowDatabaseDialog(QWidget* parent);

// The password dialog's and the settings dialog's object names.
inline constexpr const char* kPasswordDialogName = "DatabasePasswordDialog";
inline constexpr const char* kDatabaseDialogName = "DatabaseDialog";

// Forgets the password kept for this run.
void ForgetDatabasePassword();

} // namespace veltrik::ui
