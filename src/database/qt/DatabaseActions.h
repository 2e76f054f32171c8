#pragma once
// The windows' way to the server's item table: pulling the rows as lines,
// pushing lines (with the question "Überschreiben?" for IDs the table
// holds), and the dialog "Datenbank…". The connector's calls run on a
// thread of their own while the window shows a busy cursor; the password,
// when the option file holds none, is asked in a password field through the
// prompt and kept in memory only.
#include "database/ItemDatabase.h"

#include <QString>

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

// Runs `work` on a thread of its own; the GUI thread handles its events
// meanwhile, `window` takes no input and the cursor is busy. Rethrows the
// failure of `work`. One at a time: a second call while one runs throws
// VeltrikError.
void RunOffGuiThread(QWidget* window, const std::function<void()>& work);

// The table's rows as item database lines, ordered by ID. Throws
// VeltrikError with the server's message (also when the password dialog is
// cancelled).
std::vector<std::string> PullFromDatabase(QWidget* parent);

// Pushes the lines; IDs the table holds ask "Überschreiben?" naming them
// (Ja replaces them, after keeping the rows they replace in backup/ of the
// working folder). Returns what was written (nothing when the user said
// Nein). Throws VeltrikError naming the refused lines, or with the
// server's message.
TPushOutcome PushToDatabase(QWidget* parent, const std::vector<std::string>& lines);

// The dialog "Datenbank…": the option file and groups in use, what they
// say, and a connection test.
void ShowDatabaseDialog(QWidget* parent);

// The password dialog's and the settings dialog's object names.
inline constexpr const char* kPasswordDialogName = "DatabasePasswordDialog";
inline constexpr const char* kDatabaseDialogName = "DatabaseDialog";

// Forgets the password kept for this run.
void ForgetDatabasePassword();

} // namespace veltrik::ui
