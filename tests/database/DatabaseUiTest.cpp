// The item_db2 window's database entries and the dialog "Datenbank…",
// against a private MariaDB server that checks passwords; the questions and
// the password field are answered through the recording prompt.
#include "database/qt/DatabaseActions.h"
#include "lists/qt/ListWindow.h"

#include "DatabaseWork.h"
#include "ItemTables.h"
#include "support/Ci.h"
#include "support/CommitCutProxy.h"
#include "support/Files.h"
#include "support/MariaDbServer.h"
#include "support/TempDir.h"
#include "support/qt/ListWindowFixture.h"
#include "support/qt/Look.h"
#include "support/qt/SaveForTheEye.h"
#include "support/qt/RecordingPrompt.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <memory>

using namespace veltrik;
using veltrik::test::RecordingPrompt;
using veltrik::ui::ListWindow;
using veltrik::ui::PromptAnswer;
using veltrik::ui::PromptKind;

namespace {

// Besides logging in, this text is searched for in warnings and written files, so it must not
// occur there for another reason.
constexpr const char* kPassword = "Fenster-7x";
// The script holds commas inside its braces, so a plain split at commas would take the line apart
// wrongly.
const std::string kRedPotion =
    "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,7,2,,,,,,{ itemheal rand(45,65),0; },{},{}";
const std::string kJellopy = "909,Jellopy,Jellopy,3,6,,10,,,,,,,,,,,,,{},{},{}";

// An item_db2 list window over a temporary folder, plus a count of the password questions. It sets
// up and takes back the state that lasts longer than one test: the option file and the remembered
// password.
struct Fixture : test::ListWindowFixture {
    int passwordsAsked = 0;

    // The list file is written before a test opens the window. The password is forgotten because
    // it is otherwise kept for the whole run, and the count in passwordsAsked would depend on
    // which tests ran before.
    explicit Fixture(const std::string& itemDb2 = kRedPotion + "\r\n") {
        test::PutFile(dir / "item_db2.txt", itemDb2);
        MakeWindow(ListKind::ItemDb2, [] {});
        ui::ForgetDatabasePassword();
    }
    // The window goes first, while the setting it worked with still holds. The option file is then
    // reset so that the next test does not start with a path from this one.
    ~Fixture() {
        window.reset();
        ui::SetDatabaseOptionFile(std::nullopt);
    }

    // Every dialog the prompt runs: the password field gets `password`.
    void AnswerPassword(const QString& password) {
        // The password is captured by value because the handler runs long after this call has
        // returned. Assigning it replaces the former handler, so a second call changes the answer
        // for later questions. Dialogs with other names are left untouched and uncounted.
        prompt.OnExec = [this, password](QDialog& dialog) {
            if (dialog.objectName() != QLatin1String(ui::kPasswordDialogName)) return;
            ++passwordsAsked;
            dialog.findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))->setText(password);
            dialog.accept();
        };
    }
    // Opens the context menu and runs `withMenu` on it; it picks an entry
    // by returning its name (empty closes the menu).
    void Menu(const std::function<QString(QMenu&)>& withMenu) {
        // Queued before the signal is emitted, because the menu runs its event loop inside that
        // emit and the timer fires there, with the popup already up. That is also why capturing by
        // reference works. If no popup is up, withMenu is not run and whatever the test wanted to
        // read stays at its starting value.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            const QString name = withMenu(*menu);
            // The entry is made active and then confirmed with Return, the way a keyboard user
            // picks it, so the menu closes by itself.
            for (QAction* a : menu->actions())
                if (!name.isEmpty() && a->objectName() == name) menu->setActiveAction(a);
            QTest::keyClick(menu, name.isEmpty() ? Qt::Key_Escape : Qt::Key_Return);
        });
        emit View()->customContextMenuRequested(QPoint(5, 5));
    }
    // Returns only after the database work has ended, so callers can check messages and tables
    // right away. A failing QVERIFY leaves just this helper: the test counts as failed, but its
    // function runs on.
    void Choose(const char* action) {
        Menu([action](QMenu&) { return QString::fromLatin1(action); });
        QVERIFY(test::DatabaseWorkEnded());
    }
    // The Nein is for the question "Speichern?" that a changed list raises on closing, so the list
    // file is not written.
    void Close() {
        prompt.Answers.push_back(PromptAnswer::No);
        window->close();
    }
};

// Gives null when no entry has the name. The callers use the result at once, so a renamed entry
// crashes the test instead of failing a check.
QAction* ActionNamed(QMenu& menu, const char* name) {
    for (QAction* a : menu.actions())
        if (a->objectName() == QLatin1String(name)) return a;
    return nullptr;
}

} // namespace

// One server serves all functions: initTestCase starts it and creates user and tables, init
// empties item_db2 before each function, and cleanupTestCase stops it. Everything else a test
// needs is in a Fixture of its own. Functions that need the server ask NeedServer first; the
// others also run on a machine without one.
class DatabaseUiTest : public QObject {
    Q_OBJECT

    std::unique_ptr<test::MariaDbServer> server_;
    // Empty means that the server runs and the schema is in place. Otherwise it holds the message
    // of whichever step failed.
    QString startError_;
    test::TempDir confDir_;

    // The folder belongs to the whole class, so a file written once, such as "ask", serves every
    // later function.
    std::string Conf(const std::string& name) const { return confDir_ / (name + ".cnf"); }
    // Only the output is returned. A statement that fails is noticed merely because its output
    // differs from what is expected.
    std::string Sql(const std::string& sql) { return server_->Sql(sql, "veltrik").Out; }
    // Returns false instead of skipping, because QSKIP in a helper would leave only the helper;
    // the caller has to skip itself. In CI qFatal ends the whole run.
    bool NeedServer() {
        if (startError_.isEmpty()) return true;
        if (test::InCi()) qFatal("no MariaDB server in CI: %s", qPrintable(startError_));
        return false;
    }

private slots:
    void initTestCase() {
        server_ = std::make_unique<test::MariaDbServer>();
        // A failed start is stored, not reported here, since failing or skipping in initTestCase
        // would also stop the functions that need no server.
        startError_ = QString::fromStdString(server_->Start(true));
        if (!startError_.isEmpty()) return;
        // The two tables differ on purpose. item_db2 is MyISAM and lacks the comment column, which
        // the connection test must report; item_db2_innodb has transactions, without which a lost
        // COMMIT could not be tried.
        const std::string schema = "CREATE DATABASE veltrik CHARACTER SET latin1;\nUSE veltrik;\n" +
                                   test::ItemTableSql("item_db2", "MyISAM", false) +
                                   test::ItemTableSql("item_db2_innodb", "InnoDB", true) +
                                   "CREATE USER 'veltrik'@'localhost' IDENTIFIED BY '" + kPassword +
                                   "';\nGRANT ALL ON veltrik.* TO 'veltrik'@'localhost';\n";
        test::PutFile((server_->Folder() / "schema.sql").string(), schema);
        const auto created = server_->Client("", server_->Folder() / "schema.sql");
        // A schema that did not go in counts like a server that did not start, so NeedServer has a
        // single string to look at.
        if (created.Status != 0) startError_ = QString::fromStdString(created.Err);
        // There is no password line, so the window has to ask for it.
        test::PutOptionFile(Conf("ask"), server_->Socket(), "user=veltrik\ndatabase=veltrik");
    }
    // The tables outlive each function, so rows from an earlier one would cause clashes here.
    // item_db2_innodb is not emptied; the test that uses it does that itself.
    void init() {
        if (startError_.isEmpty()) Sql("TRUNCATE item_db2");
    }

    void withoutOptionFileTheEntriesAreOffWithAHint() {
        Fixture f;
        ui::SetDatabaseOptionFile(confDir_ / "absent.cnf");
        QVERIFY(f.window->Open());
        // Both begin as true, so a menu that never came up fails the checks below instead of
        // passing them.
        bool pullOn = true, pushOn = true;
        QString hint;
        f.Menu([&](QMenu& menu) {
            pullOn = ActionNamed(menu, "PullAction")->isEnabled();
            pushOn = ActionNamed(menu, "PushAction")->isEnabled();
            hint = ActionNamed(menu, "PullAction")->toolTip();
            return QString();
        });
        QVERIFY(!pullOn);
        QVERIFY(!pushOn);
        QVERIFY2(hint.contains(QStringLiteral("absent.cnf")), qPrintable(hint));
        // The dialog still opens and says why.
        QString result;
        // The text is read before the check, because a failing QVERIFY leaves only the lambda and
        // the test function still looks at the result.
        f.prompt.OnExec = [&](QDialog& dialog) {
            result = dialog.findChild<QPlainTextEdit*>(QStringLiteral("ResultText"))->toPlainText();
            QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("TestButton"))->isEnabled());
        };
        f.Choose("DatabaseAction");
        QVERIFY2(result.contains(QStringLiteral("Keine Optionsdatei")), qPrintable(result));
        QVERIFY(f.prompt.Texts(PromptKind::Error).isEmpty());
        f.Close();
    }

    void pushAsksThePasswordOnceAndOverwriteOnClash() {
        if (!NeedServer()) QSKIP("no MariaDB server");
        Fixture f(kRedPotion + "\r\n" + kJellopy + "\r\n");
        ui::SetDatabaseOptionFile(Conf("ask"));
        f.AnswerPassword(QString::fromLatin1(kPassword));
        QVERIFY(f.window->Open());
        f.Choose("PushAction"); // no line selected: the whole list
        QCOMPARE(f.prompt.Texts(PromptKind::Error), QStringList());
        QCOMPARE(Sql("SELECT id, name_japanese FROM item_db2 ORDER BY id"),
                 std::string("501\tRed Potion\n909\tJellopy\n"));
        QCOMPARE(f.passwordsAsked, 1);
        QCOMPARE(f.prompt.Texts(PromptKind::Information),
                 QStringList{QStringLiteral("2 Zeilen in die Datenbank geschrieben.")});

        // The selected line only; its ID is there: Nein keeps the row.
        f.window->List().ReplaceLines({"501,Red_Potion,Blue Potion,0,,,,,,,,,,,,,,,,{},{},{}", kJellopy});
        f.window->Refresh();
        f.ClickRow(0);
        f.prompt.Answers.push_back(PromptAnswer::No);
        f.Choose("PushAction");
        QCOMPARE(f.prompt.Messages.back().Kind, PromptKind::Warning);
        QCOMPARE(f.prompt.Messages.back().Text,
                 QStringLiteral("\u00DCberschreiben?\nID 501 steht schon in item_db2 (Red Potion)."));
        QCOMPARE(Sql("SELECT name_japanese FROM item_db2 WHERE id = 501"), std::string("Red Potion\n"));
        // Ja: the row it replaces is kept in backup/ of the working folder
        // first, and the message names the file.
        struct InFolder {
            // Taken before the constructor body changes the folder. The object is declared after
            // the fixture and so destroyed before it, which means the process has left the
            // temporary folder by the time that folder is removed.
            std::filesystem::path was = std::filesystem::current_path();
            explicit InFolder(const std::string& folder) { std::filesystem::current_path(folder); }
            // Runs on an early return from a failed check too; otherwise later tests would work in
            // a folder that no longer exists.
            ~InFolder() { std::filesystem::current_path(was); }
        } inFolder{f.dir.Path()};
        f.prompt.Answers.push_back(PromptAnswer::Yes);
        // Drops the messages of the first two pushes, so that exactly one is expected below.
        f.prompt.Messages.clear();
        f.Choose("PushAction");
        QCOMPARE(Sql("SELECT name_japanese FROM item_db2 ORDER BY id"), std::string("Blue Potion\nJellopy\n"));
        const QStringList told = f.prompt.Texts(PromptKind::Information);
        QCOMPARE(told.size(), 1);
        // Only the start is compared, as the rest of the file name is not fixed. The real name is
        // taken from the folder further down and looked up in the message.
        QVERIFY2(told[0].startsWith(QStringLiteral("1 Zeile in die Datenbank geschrieben. Die ersetzte Zeile der "
                                                   "Tabelle steht in \"backup/item_db2-table.")),
                 qPrintable(told[0]));
        std::vector<std::filesystem::path> kept;
        for (const auto& entry : std::filesystem::directory_iterator(f.dir / "backup")) kept.push_back(entry.path());
        // One push with a replaced row leaves one file, and the checks below rely on kept[0] being
        // there.
        QCOMPARE(kept.size(), std::size_t(1));
        QVERIFY(told[0].contains(QString::fromStdString(kept[0].filename().string())));
        // rfind with position 0 tests for a prefix. The kept line must show Red Potion, the name
        // before the push; Blue Potion would mean the copy was made too late.
        QVERIFY2(test::GetFile(kept[0].string()).rfind("501,Red_Potion,Red Potion,", 0) == 0,
                 test::GetFile(kept[0].string()).c_str());
        QCOMPARE(f.passwordsAsked, 1); // kept for the run, in memory
        f.Close();

        // Nothing the window wrote holds the password.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(f.dir.Path()))
            if (entry.is_regular_file())
                QVERIFY2(test::GetFile(entry.path().string()).find(kPassword) == std::string::npos,
                         qPrintable(QString::fromStdString(entry.path().string())));
    }

    // A password in a file others may read: a warning naming the file, once
    // per run, and the pull goes on.
    void optionFileWarningIsShownOncePerRun() {
        if (!NeedServer()) QSKIP("no MariaDB server");
        const std::string conf = Conf("readable");
        test::PutOptionFile(conf, server_->Socket(),
                            std::string("user=veltrik\ndatabase=veltrik\npassword=") + kPassword);
        // The rights are added to those the file already has, so it is readable by others whatever
        // rights it was written with.
        std::filesystem::permissions(conf, std::filesystem::perms::group_read | std::filesystem::perms::others_read,
                                     std::filesystem::perm_options::add);
        Fixture f;
        ui::SetDatabaseOptionFile(conf);
        QVERIFY(f.window->Open());
        // Two separate actions with the same option file: a warning repeated for each of them
        // would make the count below 2.
        f.Choose("PushAction");
        f.Choose("PullAction");
        QCOMPARE(f.prompt.Texts(PromptKind::Error), QStringList());
        QCOMPARE(Sql("SELECT id FROM item_db2"), std::string("501\n"));
        QCOMPARE(f.window->List().Lines().size(), std::size_t(1));
        const QStringList warnings = f.prompt.Texts(PromptKind::Warning);
        // Other warnings are allowed; one must speak of the password and one must name the file.
        QCOMPARE(warnings.filter(QStringLiteral("enth\u00E4lt ein Passwort")).size(), 1);
        QVERIFY2(warnings.filter(QString::fromStdString(conf)).size() == 1, qPrintable(warnings.join('\n')));
        // The warning may name the file but must not repeat the secret it holds.
        QVERIFY(!warnings.join('\n').contains(QString::fromLatin1(kPassword)));
        QCOMPARE(f.passwordsAsked, 0);
        f.Close();
    }

    void pullReplacesTheListUnsavedAndEinfuegenReadsIt() {
        if (!NeedServer()) QSKIP("no MariaDB server");
        // 909 goes in before 501, so the expected order shows that the pull sorts by ID. One row
        // has NULL in equip_jobs, the other the largest 32-bit value.
        server_->Sql("INSERT INTO item_db2 (id, name_english, name_japanese, weight, equip_jobs, script) VALUES "
                     "(909, 'Jellopy', 'Jellopy', 10, NULL, ''), (501, 'Red_Potion', 'Red Potion', 70, 4294967295, "
                     "' itemheal 5,0; ')",
                     "veltrik");
        // The list starts with an item that is not in the table. It must be gone afterwards, since
        // a pull replaces the list and does not merge.
        Fixture f("1,Old,Old,0,,,,,,,,,,,,,,,,{},{},{}\r\n");
        ui::SetDatabaseOptionFile(Conf("ask"));
        f.AnswerPassword(QString::fromLatin1(kPassword));
        QVERIFY(f.window->Open());
        f.Choose("PullAction");
        QCOMPARE(f.prompt.Texts(PromptKind::Error), QStringList());
        // NULL and columns left out of the INSERT without a value become empty fields, the script
        // gets its braces back, and the job mask appears in decimal: 4294967295 is 0xFFFFFFFF.
        QCOMPARE(
            f.window->List().Lines(),
            (std::vector<std::string>{"501,Red_Potion,Red Potion,0,,,70,,,,,4294967295,,,,,,,,{ itemheal 5,0; },{},{}",
                                      "909,Jellopy,Jellopy,0,,,10,,,,,,,,,,,,,{},{},{}"}));
        QVERIFY(f.window->List().Unsaved());
        QCOMPARE(f.View()->model()->rowCount(), 2);
        f.ClickRow(0);
        // The button hands the selected row over to the item. The script arrives without braces
        // but with its inner spaces.
        QTest::mouseClick(f.window->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        QCOMPARE(f.item.Id, std::string("501"));
        QCOMPARE(f.item.Script, std::string(" itemheal 5,0; "));
        f.Close();
    }

    // Over unsaved changes the load asks first, before any connection:
    // Nein leaves the list; the rows it loads say so in the caption, their
    // save asks, and Ctrl+Z takes the load back.
    void pullOverUnsavedChangesAsksAndTheRowsSaveAsks() {
        if (!NeedServer()) QSKIP("no MariaDB server");
        server_->Sql("INSERT INTO item_db2 (id, name_english, name_japanese, weight, equip_jobs, script) VALUES "
                     "(909, 'Jellopy', 'Jellopy', 10, NULL, '')",
                     "veltrik");
        // The umlaut is a single Latin-1 byte, which is not valid UTF-8. The byte comparison
        // further down would therefore notice if the file had been rewritten in another encoding.
        const std::string file = "// Heiltr\xE4nke\r\n" + kRedPotion + "\r\n";
        Fixture f(file);
        ui::SetDatabaseOptionFile(Conf("ask"));
        f.AnswerPassword(QString::fromLatin1(kPassword));
        QVERIFY(f.window->Open());
        // Makes the list differ from its file, which is what raises the question. The copy taken
        // next is the state that Nein and the later undo must both give back.
        f.window->AddLine("700,Added,Added,0,,,,,,,,,,,,,,,,{},{},{}");
        const std::vector<std::string> unsaved = f.window->List().Lines();
        const QString question = QStringLiteral(
            "Ungespeicherte \u00C4nderungen der Liste \"item_db2\" durch die Zeilen der Tabelle ersetzen?");

        f.prompt.Answers = {PromptAnswer::No};
        f.Choose("PullAction");
        QCOMPARE(f.prompt.Texts(PromptKind::Warning), QStringList{question});
        // No password dialog has appeared, which shows that the question came before the
        // connection.
        QCOMPARE(f.passwordsAsked, 0);
        QCOMPARE(f.window->List().Lines(), unsaved);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("item_db2"));

        f.prompt.Answers = {PromptAnswer::Yes};
        f.Choose("PullAction");
        QCOMPARE(f.prompt.Texts(PromptKind::Error), QStringList());
        QCOMPARE(f.window->List().Lines(), std::vector<std::string>{"909,Jellopy,Jellopy,0,,,10,,,,,,,,,,,,,{},{},{}"});
        QCOMPARE(f.window->windowTitle(), QStringLiteral("item_db2 (Zeilen der Tabelle)"));

        // Ja to "Speichern?", Nein to the rows: the file stays byte for byte.
        f.prompt.Messages.clear();
        // Answered in this order: Yes to saving at all, No to replacing the file with the rows of
        // the table.
        f.prompt.Answers = {PromptAnswer::Yes, PromptAnswer::No};
        f.window->close();
        QCOMPARE(f.prompt.Texts(PromptKind::Warning),
                 (QStringList{QStringLiteral("Speichern?"),
                              QStringLiteral("item_db2.txt durch die 1 Zeile der Tabelle ersetzen? Kommentare und "
                                             "die Schreibweise der Datei gehen verloren.")}));
        // Refusing the second question also calls off the closing, so the loaded rows are not lost
        // and the test can go on with the same window.
        QVERIFY(f.window->isVisible());
        QCOMPARE(test::GetFile(f.dir / "item_db2.txt"), file);

        // The offscreen platform gives no window the focus back after a menu.
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        // The load is a single undo step: one Ctrl+Z restores all lines and also removes the note
        // from the caption.
        QTest::keyClick(f.View(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.window->List().Lines(), unsaved);
        QCOMPARE(f.window->windowTitle(), QStringLiteral("item_db2"));
        // Redo brings the loaded rows back, and the save must ask both questions again. This time
        // both get Yes, so the comment line and the red potion leave the file and one row remains.
        QTest::keyClick(f.View(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        f.prompt.Answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        f.window->close();
        QVERIFY(!f.window->isVisible());
        QCOMPARE(test::GetFile(f.dir / "item_db2.txt"),
                 std::string("909,Jellopy,Jellopy,0,,,10,,,,,,,,,,,,,{},{},{}\r\n"));
    }

    void failuresShowTheServersMessage() {
        if (!NeedServer()) QSKIP("no MariaDB server");
        Fixture f;
        ui::SetDatabaseOptionFile(Conf("ask"));
        // The wrong password lets the refusal come from the server itself, so its own wording must
        // reach the error box.
        f.AnswerPassword(QStringLiteral("falsch"));
        QVERIFY(f.window->Open());
        f.Choose("PullAction");
        const QStringList errors = f.prompt.Texts(PromptKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(QStringLiteral("Access denied for user 'veltrik'@'localhost'")),
                 qPrintable(errors[0]));
        QCOMPARE(f.window->List().Lines(), std::vector<std::string>{kRedPotion}); // unchanged
        QVERIFY(f.window->isEnabled());                                           // input back after the work

        // A bad line refuses the push, naming it.
        f.AnswerPassword(QString::fromLatin1(kPassword));
        f.window->List().ReplaceLines({kJellopy, "502,Bad,Line"});
        f.window->Refresh();
        f.Choose("PushAction");
        QVERIFY2(f.prompt.Texts(PromptKind::Error).last().contains(QStringLiteral("Zeile 2: keine Itemzeile")),
                 qPrintable(f.prompt.Texts(PromptKind::Error).last()));
        // Not even the good first line may be in the table. MyISAM cannot roll back, so the lines
        // have to be checked before the first one is written.
        QCOMPARE(Sql("SELECT COUNT(*) FROM item_db2"), std::string("0\n"));
        f.Close();
    }

    // The connection cut after the server got the COMMIT, before its
    // answer came: the error box says the result is unknown, never that
    // nothing was written, while the table holds the rows.
    void lostCommitIsAnUnknownResult() {
        if (!NeedServer()) QSKIP("no MariaDB server");
        // Sits between the program and the server and cuts the connection at a chosen moment. Its
        // error is checked first, since without a working proxy the rest would prove nothing.
        test::CommitCutProxy proxy(server_->Socket());
        QCOMPARE(proxy.Error(), std::string());
        test::PutFile(Conf("proxy"), "[client]\nhost=127.0.0.1\nport=" + std::to_string(proxy.Port()) +
                                         "\nuser=veltrik\ndatabase=veltrik\npassword=" + kPassword +
                                         "\n[veltrik]\ntable=item_db2_innodb\n");
        Sql("TRUNCATE item_db2_innodb");
        Fixture f(kRedPotion + "\r\n" + kJellopy + "\r\n");
        ui::SetDatabaseOptionFile(Conf("proxy"));
        QVERIFY(f.window->Open());
        // Armed only now, directly before the push whose COMMIT is to be cut.
        proxy.Arm(test::CommitCutProxy::Cut::AfterCommit);
        f.Choose("PushAction");
        // Makes sure the cut really took place; a push that went through undisturbed would not
        // test anything here.
        QCOMPARE(proxy.Cuts(), 1);
        const QStringList errors = f.prompt.Texts(PromptKind::Error);
        QCOMPARE(errors.size(), 1);
        // With the answer lost, the program can only name what it sent: the number of rows and
        // their IDs, so that the user can look them up.
        QVERIFY2(errors[0].startsWith(QStringLiteral("Ergebnis unbekannt: Schreiben in item_db2_innodb: ")) &&
                     errors[0].contains(QStringLiteral("die 2 Zeilen (IDs 501, 909) vielleicht geschrieben")) &&
                     !errors[0].contains(QStringLiteral("Nichts geschrieben")),
                 qPrintable(errors[0]));
        // This query does not go through the proxy. It shows that the COMMIT did arrive, so a
        // claim that nothing was written would have been false.
        QCOMPARE(Sql("SELECT id FROM item_db2_innodb ORDER BY id"), std::string("501\n909\n"));
        f.Close();
    }

    void dialogShowsTheFileAndTestsTheConnection() {
        if (!NeedServer()) QSKIP("no MariaDB server");
        Fixture f;
        ui::SetDatabaseOptionFile(Conf("ask"));
        f.AnswerPassword(QString::fromLatin1(kPassword));
        QString file, table, result;
        // A copy is needed because the next statement replaces OnExec. The password dialog comes
        // up while the test button is being worked on, through the same handler, which passes it
        // on to this copy.
        auto answerPassword = f.prompt.OnExec;
        f.prompt.OnExec = [&](QDialog& dialog) {
            if (dialog.objectName() != QLatin1String(ui::kDatabaseDialogName)) return answerPassword(dialog);
            file = dialog.findChild<QLabel*>(QStringLiteral("OptionFileLabel"))->text();
            table = dialog.findChild<QLabel*>(QStringLiteral("TableLabel"))->text();
            // The work goes on after the click, so the result is read only once it has ended.
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("TestButton")), Qt::LeftButton);
            QVERIFY(test::DatabaseWorkEnded());
            result = dialog.findChild<QPlainTextEdit*>(QStringLiteral("ResultText"))->toPlainText();
        };
        QVERIFY(f.window->Open());
        f.Choose("DatabaseAction");
        QCOMPARE(file, QString::fromStdString(Conf("ask")));
        QCOMPARE(table, QStringLiteral("item_db2"));
        QVERIFY2(result.startsWith(QStringLiteral("Verbunden.")) && result.contains(QStringLiteral("MyISAM")) &&
                     result.contains(QStringLiteral("ohne comment")),
                 qPrintable(result));
        f.Close();
    }

    // "Verbindung testen" failing with a message of many lines, then
    // succeeding: each row keeps the height its text needs, no caption is
    // cut, and the message is there whole (also at QT_SCALE_FACTOR=2).
    void dialogRowsKeepTheirHeightAtAnyMessage() {
        // Runs without a server too: the failing connection needs none, and the succeeding one is
        // tried only when startError_ is empty.
        Fixture f;
        // The message names the option file: one in a folder of a long name.
        const std::string conf = f.dir / (std::string(60, 'a') + " " + std::string(100, 'b') +
                                          " c d e f g h i j k l m n o p q r s t u v w x y z/my.cnf");
        // The folder name has 60 + 1 + 100 + 48 = 209 characters, within the 255 bytes that common
        // file systems allow. Long runs without a break and single letters between spaces try both
        // ways of wrapping.
        std::filesystem::create_directories(std::filesystem::path(conf).parent_path());
        // The socket does not exist, so the connection fails without a server and the message with
        // the long path appears.
        test::PutFile(conf, "[client]\nsocket=" + (f.dir / "none.sock") +
                                "\nuser=veltrik\ndatabase=veltrik\npassword=" + kPassword + "\n[veltrik]\n");
        ui::SetDatabaseOptionFile(conf);
        // Faults are collected and reported together after the dialog, so that one run shows the
        // faults of all stages.
        QStringList faults;
        QString failed, connected;
        f.prompt.OnExec = [&](QDialog& dialog) {
            // The dialog has to be on screen before anything is measured, because its layout gives
            // the labels their real heights only then.
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            std::map<QLabel*, int> heights;
            for (QLabel* label : dialog.findChildren<QLabel*>()) heights[label] = label->height();
            auto* result = dialog.findChild<QPlainTextEdit*>(QStringLiteral("ResultText"));
            // Runs after each stage. Pending events are handled first, since a changed text alters
            // the layout only when they are processed.
            const auto look = [&](const QString& when) {
                QApplication::processEvents();
                // A label must be at least as high as at the start and as high as its present text
                // needs. If it began at 17 px and now needs 34, then 17 is a fault; if it needs
                // less than before, 17 is still the limit.
                for (const auto& [label, height] : heights)
                    if (label->height() < std::max(height, label->sizeHint().height()))
                        faults << when + QStringLiteral(": %1 %2 px high, was %3, needs %4")
                                             .arg(label->text())
                                             .arg(label->height())
                                             .arg(height)
                                             .arg(label->sizeHint().height());
                for (const QString& fault : test::LayoutFaults(&dialog, test::Captions(&dialog)))
                    faults << when + QStringLiteral(": ") + fault;
                // However much room the rows above take, at least three lines of the result must
                // stay readable.
                if (result->height() < 3 * result->fontMetrics().lineSpacing())
                    faults << when + QStringLiteral(": the result box is %1 px high").arg(result->height());
                test::SaveForTheEye(&dialog, QStringLiteral("database-dialog-") + when);
            };
            look(QStringLiteral("open"));
            QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("TestButton")), Qt::LeftButton);
            QVERIFY(test::DatabaseWorkEnded());
            failed = result->toPlainText();
            look(QStringLiteral("failed"));
            if (startError_.isEmpty()) {
                // The same path now gets a working socket while the dialog stays open, so the
                // second click succeeds only if the file is read afresh.
                test::PutOptionFile(conf, server_->Socket(),
                                    "user=veltrik\ndatabase=veltrik\npassword=" + std::string(kPassword));
                QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("TestButton")), Qt::LeftButton);
                QVERIFY(test::DatabaseWorkEnded());
                connected = result->toPlainText();
                look(QStringLiteral("connected"));
            }
        };
        QVERIFY(f.window->Open());
        f.Choose("DatabaseAction");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n"))));
        QVERIFY2(failed.startsWith(QStringLiteral("Fehler: ")) && failed.contains(QString::fromStdString(conf)),
                 qPrintable(failed));
        // Without a server the second half was left out and the text is empty, so it is checked
        // under the same condition.
        if (startError_.isEmpty()) QVERIFY2(connected.startsWith(QStringLiteral("Verbunden.")), qPrintable(connected));
        f.Close();
    }

    // An option file in a folder named with an umlaut and in Korean: the
    // dialog and its hint name it as the file system does.
    void dialogNamesTheOptionFileAsItIsNamed() {
        Fixture f;
        // The name is written as UTF-8 bytes. Neither folder nor file is created, which is why the
        // label adds "(fehlt)" to the path.
        const std::string file = f.dir / "J\xC3\xBCrgen \xEC\x95\x84/my.cnf";
        ui::SetDatabaseOptionFile(file);
        QString shown, hint;
        f.prompt.OnExec = [&](QDialog& dialog) {
            shown = dialog.findChild<QLabel*>(QStringLiteral("OptionFileLabel"))->text();
            hint = dialog.findChild<QPlainTextEdit*>(QStringLiteral("ResultText"))->toPlainText();
        };
        QVERIFY(f.window->Open());
        f.Choose("DatabaseAction");
        QCOMPARE(shown, QString::fromStdString(file) + QStringLiteral(" (fehlt)"));
        QVERIFY2(hint.contains(QString::fromStdString(file)), qPrintable(hint));
        f.Close();
    }

    // Stops the server once the last function is done, while the test object still exists.
    void cleanupTestCase() { server_.reset(); }
};

QTEST_MAIN(DatabaseUiTest)
#include "DatabaseUiTest.moc"
