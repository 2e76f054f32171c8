#include "database/qt/DatabaseActions.h"

#include "common/Error.h"
#include "common/qt/AppCursor.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"
#include "database/ItemDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <optional>
#include <set>
#include <thread>

namespace veltrik::ui {
namespace {

std::optional<std::string>& OptionFileOverride() {
    static std::optional<std::string> file;
    return file;
}

// The password of this run, in memory only.
std::optional<std::string>& KeptPassword() {
    static std::optional<std::string> password;
    return password;
}

bool& Busy() {
    static bool busy = false;
    return busy;
}

// The password for the settings: none needed, the kept one, or the one the
// user types now. Throws when the dialog is cancelled.
std::optional<std::string> AskPassword(QWidget* parent, const TDatabaseSettings& settings) {
    QDialog dialog(parent);
    dialog.setObjectName(QString::fromLatin1(kPasswordDialogName));
    dialog.setWindowTitle(QStringLiteral("Datenbank"));
    dialog.setWindowFlags(ModalDialogFlags(true));
    auto* layout = new QVBoxLayout(&dialog);
    const QString who = FromBytes(AccountText(settings));
    auto* prompt = new QLabel(&dialog);
    prompt->setObjectName(QStringLiteral("PasswordPrompt"));
    SetPlainText(*prompt, QStringLiteral("Passwort f\u00FCr %1:").arg(who));
    layout->addWidget(prompt);
    auto* edit = new QLineEdit(&dialog);
    edit->setObjectName(QStringLiteral("PasswordEdit"));
    edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    if (ExecDialog(dialog) != QDialog::Accepted) throw VeltrikError("Kein Passwort eingegeben: nichts getan.");
    const std::string password = edit->text().toStdString();
    edit->clear();
    return password;
}

// The option files' warnings, each once per run.
void ShowWarnings(QWidget* parent, const TDatabaseSettings& settings) {
    static std::set<std::string> shown;
    for (const std::string& warning : settings.Warnings)
        if (shown.insert(warning).second)
            Prompt().Message(parent, PromptKind::Warning, FromBytes(warning), PromptButtons::Ok);
}

TDatabaseSettings Settings(QWidget* parent) {
    TDatabaseSettings settings = ReadDatabaseSettings(DatabaseOptionFile());
    ShowWarnings(parent, settings);
    if (!settings.Exists) throw VeltrikError(ToBytes(DatabaseHint()));
    return settings;
}

// Runs `work` on a connection off the GUI thread. The password: none when
// the files give one, asked first for a bare "password" line, otherwise
// asked once when the server refuses the connection without one. A
// password that worked is kept, one that failed forgotten.
void WithDatabase(QWidget* parent, const std::function<void(ItemDatabase&)>& work) {
    const TDatabaseSettings settings = Settings(parent);
    std::optional<std::string> password;
    if (!settings.HasPassword) password = KeptPassword();
    if (!password && settings.AskPassword) password = AskPassword(parent, settings);
    const auto run = [&] {
        RunOffGuiThread(parent, [&] {
            ItemDatabase db(settings, password);
            work(db);
        });
    };
    try {
        try {
            run();
        } catch (const PasswordWanted&) {
            password = AskPassword(parent, settings);
            run();
        }
    } catch (const DatabaseError& e) {
        if (e.What() == DatabaseError::Kind::Connection) KeptPassword().reset();
        throw;
    }
    if (password) KeptPassword() = password;
}

} // namespace

std::string DatabaseOptionFile() { return OptionFileOverride() ? *OptionFileOverride() : DefaultOptionFile(); }

void SetDatabaseOptionFile(std::optional<std::string> file) {
    OptionFileOverride() = std::move(file);
    KeptPassword().reset();
}

void ForgetDatabasePassword() { KeptPassword().reset(); }

bool DatabaseAvailable() { return ReadDatabaseSettings(DatabaseOptionFile()).Exists; }

QString DatabaseHint() {
    const std::string file = DatabaseOptionFile();
    return QStringLiteral("Keine Optionsdatei %1 mit den Gruppen [client] und [veltrik] (host, user, database, "
                          "table=item_db2): die Datenbank ist nicht eingerichtet.")
        .arg(file.empty() ? QStringLiteral("~/.my.cnf") : FromFolderText(file));
}

void RunOffGuiThread(QWidget* window, const std::function<void()>& work) {
    if (Busy()) throw VeltrikError("Die Datenbank arbeitet noch am letzten Auftrag.");
    Busy() = true;
    QWidget* top = window ? window->window() : nullptr;
    const bool wasEnabled = top && top->isEnabled();
    if (top) top->setEnabled(false);
    std::optional<BusyCursor> busy(std::in_place);
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    busy.reset();
    if (top && wasEnabled) top->setEnabled(true);
    Busy() = false;
    if (failure) std::rethrow_exception(failure);
}

std::vector<std::string> PullFromDatabase(QWidget* parent) {
    std::vector<std::string> lines;
    WithDatabase(parent, [&](ItemDatabase& db) { lines = db.PullLines(); });
    return lines;
}

TPushOutcome PushToDatabase(QWidget* parent, const std::vector<std::string>& lines) {
    TPushOutcome outcome;
    WithDatabase(parent, [&](ItemDatabase& db) { outcome = PushLines(db, lines, false); });
    if (!outcome.Problems.empty()) {
        std::string message = "Nichts geschrieben:";
        for (const TPushProblem& p : outcome.Problems)
            message += "\nZeile " + std::to_string(p.Line) + ": " + p.Message;
        throw VeltrikError(message);
    }
    if (outcome.Clashes.empty()) return outcome;
    std::string question = "\xDC"
                           "berschreiben?";
    for (const std::string& clash : outcome.Clashes) question += "\n" + clash;
    if (!AskYesNo(parent, FromBytes(question))) return {};
    // The rows replaced are kept in backup/ of the working folder first.
    const TReplaceBackup backup;
    WithDatabase(parent, [&](ItemDatabase& db) { outcome = PushLines(db, lines, true, {}, &backup); });
    return outcome;
}

void ShowDatabaseDialog(QWidget* parent) {
    const TDatabaseSettings settings = ReadDatabaseSettings(DatabaseOptionFile());
    ShowWarnings(parent, settings);
    QDialog dialog(parent);
    dialog.setObjectName(QString::fromLatin1(kDatabaseDialogName));
    dialog.setWindowTitle(QStringLiteral("Datenbank"));
    dialog.setWindowFlags(ModalDialogFlags(true));
    auto* layout = new QVBoxLayout(&dialog);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // The option file's path and values are the file system's and the
    // file's text: UTF-8 where they are valid UTF-8 (FromFolderText).
    auto row = [&](const char* name, const QString& caption, const std::string& value) {
        auto* label = new QLabel(&dialog);
        SetPlainText(*label, value.empty() ? QStringLiteral("\u2013") : FromFolderText(value));
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        form->addRow(caption, label);
    };
    row("OptionFileLabel", QStringLiteral("Optionsdatei:"), settings.File + (settings.Exists ? "" : " (fehlt)"));
    row("GroupsLabel", QStringLiteral("Gruppen:"), "[client], [" + std::string(kOptionGroup) + "]");
    row("HostLabel", QStringLiteral("Server:"),
        settings.Socket.empty() ? settings.Host + (settings.Port.empty() ? "" : ":" + settings.Port) : settings.Socket);
    row("UserLabel", QStringLiteral("Benutzer:"), settings.User);
    row("DatabaseLabel", QStringLiteral("Datenbank:"), settings.Database);
    row("TableLabel", QStringLiteral("Tabelle:"), settings.Table);
    row("PasswordLabel", QStringLiteral("Passwort:"),
        settings.HasPassword   ? "aus der Optionsdatei"
        : settings.AskPassword ? "wird gefragt"
                               : "keines (gefragt, wenn der Server eines verlangt)");
    row("TlsLabel", QStringLiteral("TLS:"), settings.Tls ? "wie die Optionsdatei sagt" : "nein");
    // The result in a box of its own height: a message of any length
    // wraps and scrolls there, and the rows above keep theirs.
    auto* result = new QPlainTextEdit(&dialog);
    result->setObjectName(QStringLiteral("ResultText"));
    result->setReadOnly(true);
    result->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    result->setFrameShape(QFrame::NoFrame);
    result->viewport()->setAutoFillBackground(false);
    result->document()->setDocumentMargin(0);
    result->setFixedHeight(6 * result->fontMetrics().lineSpacing() + 2 * result->frameWidth());
    // Outside text, cut to what a reader can take in.
    const auto show = [result](const QString& text) { result->setPlainText(Shown(text, kDetailLimits)); };
    show(settings.Exists ? QString() : DatabaseHint());
    layout->addWidget(result);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* buttons = new QDialogButtonBox(&dialog);
    auto* test = buttons->addButton(QStringLiteral("Verbindung testen"), QDialogButtonBox::ActionRole);
    test->setObjectName(QStringLiteral("TestButton"));
    test->setEnabled(settings.Exists);
    auto* close = buttons->addButton(QStringLiteral("Schlie\u00DFen"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("CloseButton"));
    layout->addWidget(buttons);
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(test, &QPushButton::clicked, &dialog, [&] {
        show(QStringLiteral("Verbinde\u2026"));
        try {
            std::string summary;
            WithDatabase(&dialog, [&](ItemDatabase& db) { summary = db.Summary(); });
            show(QStringLiteral("Verbunden.\n") + FromBytes(summary));
        } catch (const VeltrikError& e) {
            show(QStringLiteral("Fehler: ") + FromBytes(e.what()));
        }
    });
    ExecDialog(dialog);
}

} // namespace veltrik::ui
