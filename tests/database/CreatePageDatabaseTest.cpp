// "IN DATENBANK" on page "Erstellen": offered only with an option file, and
// the item line of the last generation pushed with the same question as the
// list window's, against a private MariaDB server.
#include "database/qt/DatabaseActions.h"

#include "DatabaseWork.h"
#include "ItemTables.h"
#include "mainwindow/MainWindow.h"
#include "support/Ci.h"
#include "support/Files.h"
#include "support/MariaDbServer.h"
#include "support/TempDir.h"
#include "support/qt/StartedProgram.h"
#include "support/qt/Widgets.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace veltrik;
using veltrik::ui::PromptAnswer;
using veltrik::ui::PromptKind;

// Drives the button of a freshly started program by clicks and judges it by three kinds of
// evidence: the messages the prompt recorded, the number of password dialogs and the rows read
// back from the server. Each test function starts its own program, and the folder for option files
// is shared between them.
class CreatePageDatabaseTest : public QObject {
    Q_OBJECT

    test::TempDir confDir_;

    static QPushButton* Button(test::StartedProgram& p) {
        return test::Child<QPushButton>(p.Windows.Main.get(), "DatabaseButton");
    }

private slots:
    // The option file setting lives outside the test objects, so it is taken back after each
    // function, including one that a failed check left early.
    void cleanup() { ui::SetDatabaseOptionFile(std::nullopt); }

    void withoutOptionFileTheButtonIsOffWithAHint() {
        // No file of this name is ever written, so the path is set but leads nowhere, and the
        // tooltip has to name it.
        ui::SetDatabaseOptionFile(confDir_ / "absent.cnf");
        test::StartedProgram p;
        QPushButton* button = Button(p);
        QCOMPARE(button->text(), QStringLiteral("IN DATENBANK"));
        QVERIFY(!button->isEnabled());
        QVERIFY(button->toolTip().contains(QStringLiteral("absent.cnf")));
    }

    void pushesTheGeneratedLineAfterTheQuestion() {
        test::MariaDbServer server;
        const std::string error = server.Start();
        if (!error.empty()) {
            // A missing server is a failure in CI but only a skip elsewhere, so the test cannot
            // drop out of CI unnoticed.
            if (test::InCi()) QFAIL(error.c_str());
            QSKIP("no MariaDB server");
        }
        test::PutFile((server.Folder() / "schema.sql").string(),
                      "CREATE DATABASE veltrik CHARACTER SET latin1;\nUSE veltrik;\n" +
                          test::ItemTableSql("item_db2", "InnoDB", true));
        QCOMPARE(server.Client("", server.Folder() / "schema.sql").Status, 0);
        test::PutOptionFile(confDir_ / "my.cnf", server.Socket(), "user=root\ndatabase=veltrik");
        ui::SetDatabaseOptionFile(confDir_ / "my.cnf");

        test::StartedProgram p;
        int asked = 0;
        // Only password dialogs are counted. They are accepted with an empty text, so an unwanted
        // question shows up in the count.
        p.Prompt.OnExec = [&](QDialog& dialog) {
            if (dialog.objectName() != QLatin1String(ui::kPasswordDialogName)) return;
            ++asked;
            dialog.findChild<QLineEdit*>(QStringLiteral("PasswordEdit"))->setText(QString());
            dialog.accept();
        };
        QVERIFY(Button(p)->isEnabled());
        // Nothing generated yet: said so, nothing asked.
        Button(p)->click();
        QVERIFY(test::DatabaseWorkEnded());
        QCOMPARE(p.Prompt.Texts(PromptKind::Error),
                 QStringList{QStringLiteral("Noch kein Item erstellt: erst ERSTELLEN.")});
        QCOMPARE(asked, 0);

        // Set directly in place of a generation. The line has 22 fields: the 15th, 256, comes back
        // as equip_locations, and the comma inside the braces belongs to the script, which is
        // stored without them.
        p.Workspace.Texts.ItemLine =
            "30001,Red_Ribbon,Red Ribbon,5,20,10,100,,3,,1,3,7,2,256,,10,1,0,{bonus bStr,2;},{},{}";
        Button(p)->click();
        QVERIFY(test::DatabaseWorkEnded());
        // No password line: the connection goes without one, and this
        // server wants none, so nobody is asked.
        QCOMPARE(asked, 0);
        QCOMPARE(p.Prompt.Texts(PromptKind::Information),
                 QStringList{QStringLiteral("Das Item steht in der Datenbank.")});
        QCOMPARE(server.Sql("SELECT name_japanese, equip_locations, script, comment FROM item_db2", "veltrik").Out,
                 std::string("Red Ribbon\t256\tbonus bStr,2;\terstellt mit veltrik by Kaldo\n"));

        // Again: the ID is there; Nein leaves the row, Ja replaces it.
        p.Workspace.Texts.ItemLine = "30001,Red_Ribbon,Blue Ribbon,5,20,10,100,,3,,1,3,7,2,256,,10,1,0,{},{},{}";
        // Used up in order, one per click: No for the first push, Yes for the second.
        p.Prompt.Answers = {PromptAnswer::No, PromptAnswer::Yes};
        Button(p)->click();
        QVERIFY(test::DatabaseWorkEnded());
        // The name in brackets is that of the row in the table, not the "Blue Ribbon" about to be
        // pushed.
        QCOMPARE(p.Prompt.Texts(PromptKind::Warning).last(),
                 QStringLiteral("\u00DCberschreiben?\nID 30001 steht schon in item_db2 (Red Ribbon)."));
        QCOMPARE(server.Sql("SELECT name_japanese FROM item_db2", "veltrik").Out, std::string("Red Ribbon\n"));
        Button(p)->click();
        QVERIFY(test::DatabaseWorkEnded());
        QCOMPARE(server.Sql("SELECT name_japanese FROM item_db2", "veltrik").Out, std::string("Blue Ribbon\n"));
        QCOMPARE(p.Prompt.Texts(PromptKind::Error).size(), 1); // only the first one
    }
};

QTEST_MAIN(CreatePageDatabaseTest)
#include "CreatePageDatabaseTest.moc"
