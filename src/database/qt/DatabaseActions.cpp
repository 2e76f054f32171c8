#include "database/qt/DatabaseActions.h"

#include "common/Error.h"
#include "common/qt/AppCursor.h"
#include "common/qt/ErrorGuard.h"
#include "common/qt/Prompt.h"
#include "common/qt/QtText.h"
#include "database/ItemDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QException>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <utility>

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

// The password the user types now; none when the dialog is cancelled.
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
    if (ExecDialog(dialog) != QDialog::Accepted) return std::nullopt;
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

// What the work threw, which QtConcurrent hands on wrapped.
std::exception_ptr FailureOf(QFuture<void> future) {
    try {
        future.waitForFinished();
    } catch (const QUnhandledException& e) {
        return e.exception();
    }
    return nullptr;
}

// One run of RunOffGuiThread: keeps the window without input and open and
// the cursor busy while the work runs, and puts all back when it has ended,
// before what follows runs. Made on the heap, it deletes itself then; it
// outlives a window destroyed meanwhile, whose follow-up is dropped.
class OffGuiRun final : public QObject {
public:
    OffGuiRun(QWidget* window, std::function<void(std::exception_ptr)> then)
        : window_(window), windowless_(!window), top_(window ? window->window() : nullptr), then_(std::move(then)) {
        if (top_) {
            wasEnabled_ = top_->isEnabled();
            top_->setEnabled(false);
            top_->installEventFilter(this);
        }
        connect(&watcher_, &QFutureWatcher<void>::finished, this, &OffGuiRun::Ended);
    }

    void Start(std::function<void()> work) { watcher_.setFuture(QtConcurrent::run(std::move(work))); }

protected:
    // A window that closed now would leave its work's result nowhere: the
    // close waits for the end of the work.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == top_.data() && event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void Ended() {
        if (top_) {
            top_->removeEventFilter(this);
            if (wasEnabled_) top_->setEnabled(true);
        }
        busy_.reset();
        Busy() = false;
        const std::exception_ptr failure = FailureOf(watcher_.future());
        if (window_ || windowless_) Guard(window_, [&] { then_(failure); });
        deleteLater();
    }

    QPointer<QWidget> window_;
    const bool windowless_;
    QPointer<QWidget> top_;
    bool wasEnabled_ = false;
    std::optional<BusyCursor> busy_{std::in_place};
    std::function<void(std::exception_ptr)> then_;
    QFutureWatcher<void> watcher_;
};

using ConnectionWork = std::function<void(ItemDatabase&)>;
// Gets the failure of the work (none when it succeeded), inside the guard.
using ConnectionEnded = std::function<void(std::exception_ptr)>;

std::exception_ptr NoPassword() {
    return std::make_exception_ptr(VeltrikError("Kein Passwort eingegeben: nichts getan."));
}

// Runs `work` on a connection off the GUI thread, then `ended`. A server
// that refuses the connection without a password gets one asked once,
// when `mayAsk`; a password that worked is kept, one that failed forgotten.
void Connect(QWidget* parent, const TDatabaseSettings& settings, const std::optional<std::string>& password,
             bool mayAsk, ConnectionWork work, ConnectionEnded ended) {
    RunOffGuiThread(
        parent,
        [settings, password, work] {
            // The pool's thread lives on: it frees what the connection left
            // for it, also after a failure.
            const struct ThreadEnd {
                ~ThreadEnd() { EndDatabaseThread(); }
            } threadEnd;
            ItemDatabase db(settings, password);
            work(db);
        },
        [parent, settings, password, mayAsk, work, ended](std::exception_ptr failure) {
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const PasswordWanted&) {
                    if (mayAsk) {
                        const std::optional<std::string> asked = AskPassword(parent, settings);
                        if (!asked) return ended(NoPassword());
                        return Connect(parent, settings, asked, false, work, ended);
                    }
                    KeptPassword().reset();
                } catch (const DatabaseError& e) {
                    if (e.What() == DatabaseError::Kind::Connection) KeptPassword().reset();
                } catch (const VeltrikError&) {
                    // told by `ended` as it is
                }
            } else if (password) {
                KeptPassword() = password;
            }
            ended(failure);
        });
}

// The password: none when the files give one, the kept one, or asked first
// for a bare "password" line; otherwise asked once when the server refuses
// the connection without one. Throws VeltrikError before any work (no
// option file, work running already); the rest goes to `ended`.
void WithDatabase(QWidget* parent, ConnectionWork work, ConnectionEnded ended) {
    const TDatabaseSettings settings = Settings(parent);
    std::optional<std::string> password;
    if (!settings.HasPassword) password = KeptPassword();
    if (!password && settings.AskPassword) {
        password = AskPassword(parent, settings);
        if (!password) return ended(NoPassword());
    }
    Connect(parent, settings, password, true, std::move(work), std::move(ended));
}

// An `ended` that shows the failure in the error box and otherwise runs
// `done`.
ConnectionEnded OrError(std::function<void()> done) {
    return [done = std::move(done)](std::exception_ptr failure) {
        if (failure) std::rethrow_exception(failure);
        done();
    };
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

void RunOffGuiThread(QWidget* window, std::function<void()> work, std::function<void(std::exception_ptr)> then) {
    if (Busy()) throw VeltrikError("Die Datenbank arbeitet noch am letzten Auftrag.");
    Busy() = true;
    (new OffGuiRun(window, std::move(then)))->Start(std::move(work));
}

bool DatabaseWorking() { return Busy(); }

void PullFromDatabase(QWidget* parent, std::function<void(std::vector<std::string> lines)> done) {
    auto lines = std::make_shared<std::vector<std::string>>();
    WithDatabase(
        parent, [lines](ItemDatabase& db) { *lines = db.PullLines(); },
        OrError([lines, done = std::move(done)] { done(std::move(*lines)); }));
}

void PushToDatabase(QWidget* parent, std::vector<std::string> lines, std::function<void(const TPushOutcome&)> done) {
    const auto pushed = std::make_shared<const std::vector<std::string>>(std::move(lines));
    const auto outcome = std::make_shared<TPushOutcome>();
    WithDatabase(
        parent, [pushed, outcome](ItemDatabase& db) { *outcome = PushLines(db, *pushed, false); },
        OrError([parent, pushed, outcome, done = std::move(done)] {
            if (!outcome->Problems.empty()) throw VeltrikError(PushProblemsText(*outcome));
            if (outcome->Clashes.empty()) return done(*outcome);
            if (!AskYesNo(parent, FromBytes(PushClashQuestion(*outcome)))) return done(TPushOutcome{});
            // The rows replaced are kept in backup/ of the working folder first.
            const auto backup = std::make_shared<const TReplaceBackup>();
            WithDatabase(
                parent,
                [pushed, outcome, backup](ItemDatabase& db) {
                    *outcome = PushLines(db, *pushed, true, {}, backup.get());
                },
                OrError([outcome, done] { done(*outcome); }));
        }));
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
    // The result comes when the work has ended; until then the dialog
    // takes no input and stays open.
    QObject::connect(test, &QPushButton::clicked, &dialog, [&dialog, show] {
        show(QStringLiteral("Verbinde\u2026"));
        const auto fail = [show](const VeltrikError& e) { show(QStringLiteral("Fehler: ") + FromBytes(e.what())); };
        const auto summary = std::make_shared<std::string>();
        try {
            WithDatabase(
                &dialog, [summary](ItemDatabase& db) { *summary = db.Summary(); },
                [show, fail, summary](std::exception_ptr failure) {
                    try {
                        if (failure) std::rethrow_exception(failure);
                        show(QStringLiteral("Verbunden.\n") + FromBytes(*summary));
                    } catch (const VeltrikError& e) {
                        fail(e);
                    }
                });
        } catch (const VeltrikError& e) {
            fail(e);
        }
    });
    ExecDialog(dialog);
}

} // namespace veltrik::ui
