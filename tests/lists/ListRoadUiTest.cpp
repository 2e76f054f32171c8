// The road back through the whole program: a line of item_db.txt opened by
// the main window's label, read into the form, changed there and written
// back by "überschreiben"; lines added by "ERSTELLEN2" and "IN ITEM_DB2".
#include "lists/qt/ListWindow.h"
#include "mainwindow/MainWindow.h"

#include "support/Corpus.h"
#include "support/Files.h"
#include "support/qt/StartedProgram.h"
#include "support/qt/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTest>

using namespace veltrik;
using veltrik::test::Child;
using veltrik::test::GetFile;
using veltrik::test::PutFile;
using veltrik::test::StartedProgram;
using veltrik::ui::PromptAnswer;

namespace {

const QByteArray kLine0 = "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}";
const QByteArray kLine1 =
    "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,7,2,,,,,,{ itemheal rand(45,65),0; },{},{}";

// A file of the program's working folder.
QByteArray ReadFile(const StartedProgram& p, const char* name) {
    return QByteArray::fromStdString(GetFile(p.Work / name));
}

void WriteFile(const StartedProgram& p, const char* name, const QByteArray& bytes) {
    PutFile(p.Work / name, bytes.toStdString());
}

void ClickRow(QWidget* listWindow, int row) {
    auto* view = Child<QListView>(listWindow, "ListBox1");
    const QRect rect = view->visualRect(view->model()->index(row, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

int Rows(QWidget* listWindow) { return Child<QListView>(listWindow, "ListBox1")->model()->rowCount(); }

void Retype(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace

class ListRoadUiTest : public QObject {
    Q_OBJECT

private slots:
    void lineFromListIntoFormAndBackIntoFile();
    void createdAndItemDb2ListsTakeGeneratedLines();
    void untouchedCorpusLinesStayByteForByte();
    void typedValuesThatWouldBreakALineAreRefused();
};

void ListRoadUiTest::lineFromListIntoFormAndBackIntoFile() {
    // The db folder "db" of the working folder.
    StartedProgram p;
    auto& [work, prompt, workspace, windows] = p;
    QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("db")));
    WriteFile(p, "db/item_db.txt", kLine0 + "\n" + kLine1 + "\n");
    {
        QVERIFY(windows.Main && windows.ItemDb);
        QVERIFY(prompt.Messages.empty());
        windows.Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(windows.Main.get()));

        // "item_db" opens the list window on the file of the db folder.
        QTest::mouseClick(Child<QWidget>(windows.Main.get(), "Label4"), Qt::LeftButton);
        QWidget* list = windows.ItemDb.get();
        QVERIFY(list->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(list));
        QCOMPARE(Rows(list), 2);

        // Pick and "Einfügen": the line lands in the form.
        ClickRow(list, 0);
        QCOMPARE(workspace.PickBuffer, kLine0.toStdString());
        QTest::mouseClick(Child<QPushButton>(list, "Button1"), Qt::LeftButton);
        QWidget* main = windows.Main.get();
        QCOMPARE(Child<QLineEdit>(main, "Edit16")->text(), QStringLiteral("1234"));
        QCOMPARE(Child<QLineEdit>(main, "Edit17")->text(), QStringLiteral("My_Item"));
        QCOMPARE(Child<QLineEdit>(main, "Edit18")->text(), QStringLiteral("My Item"));
        QCOMPARE(Child<QComboBox>(main, "ComboBox10")->currentText(), QStringLiteral("Weapon"));
        QCOMPARE(Child<QComboBox>(main, "ComboBox7")->currentText(), QStringLiteral("Beide"));
        QVERIFY(Child<QCheckBox>(main, "CheckBox19")->isChecked());
        QVERIFY(Child<QCheckBox>(main, "CheckBox20")->isChecked());
        QCOMPARE(Child<QLineEdit>(main, "Edit10")->text(), QStringLiteral(" bonus bStr,2; "));

        // Changed in the form, then "überschreiben" on the picked line.
        Retype(Child<QLineEdit>(main, "Edit18"), QStringLiteral("Renamed Item"));
        windows.Main->SyncForm();
        QCOMPARE(workspace.Item.DisplayName, std::string("Renamed Item"));
        QTest::mouseClick(Child<QPushButton>(list, "Button2"), Qt::LeftButton);
        QVERIFY2(prompt.Messages.empty(), prompt.Messages.empty() ? "" : qPrintable(prompt.Messages[0].Text));
        const QByteArray written = QByteArray::fromStdString(workspace.Texts.ItemLine);
        QVERIFY(written.startsWith("1234,My_Item,Renamed Item,4,100,50,80,40,0,1,2,0x01,"));
        QVERIFY(written.endsWith(",{ bonus bStr,2; },{},{}"));
        QCOMPARE(ReadFile(p, "db/item_db.txt"), written + "\n" + kLine1 + "\n");
        // The main window shows the new texts.
        QCOMPARE(Child<QLineEdit>(main, "Edit15")->text(), QString::fromLatin1(written));

        // Closing with Nein keeps the file as "überschreiben" left it.
        prompt.Answers.push_back(PromptAnswer::No);
        list->close();
        QVERIFY(!list->isVisible());
        QCOMPARE(ReadFile(p, "db/item_db.txt"), written + "\n" + kLine1 + "\n");
    }
}

void ListRoadUiTest::createdAndItemDb2ListsTakeGeneratedLines() {
    StartedProgram p;
    auto& [work, prompt, workspace, windows] = p;
    QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("db")));
    WriteFile(p, "db/item_db2.txt", kLine1 + "\r\n");
    {
        QWidget* main = windows.Main.get();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        Retype(Child<QLineEdit>(main, "Edit16"), QStringLiteral("42"));
        Retype(Child<QLineEdit>(main, "Edit17"), QStringLiteral("Made_Here"));

        // "ERSTELLEN2" before the created list was ever opened: its first
        // opening writes created.txt with that line.
        Child<QPushButton>(main, "Button22")->click();
        const std::string made = workspace.Texts.ItemLine;
        QVERIFY(made.rfind("42,Made_Here,", 0) == 0);
        QTest::mouseClick(Child<QWidget>(main, "Label8"), Qt::LeftButton);
        QWidget* created = windows.Created.get();
        QVERIFY(created->isVisible());
        QCOMPARE(Rows(created), 1);
        QCOMPARE(ReadFile(p, "created.txt"), QByteArray::fromStdString(made) + "\r\n");

        // "IN ITEM_DB2" with its window open shows the line at once; Ja saves.
        QTest::mouseClick(Child<QWidget>(main, "Label6"), Qt::LeftButton);
        QWidget* db2 = windows.ItemDb2.get();
        QVERIFY(db2->isVisible());
        QCOMPARE(Rows(db2), 1);
        Child<QPushButton>(main, "Button15")->click();
        QCOMPARE(Rows(db2), 2);
        prompt.Answers.push_back(PromptAnswer::Yes);
        db2->close();
        QVERIFY(!db2->isVisible());
        QCOMPARE(ReadFile(p, "db/item_db2.txt"), kLine1 + "\r\n" + QByteArray::fromStdString(made) + "\r\n");
        QVERIFY(prompt.Messages.size() == 1 && prompt.Messages[0].Text == QStringLiteral("Speichern?"));
    }
}

// "Einfügen" then "überschreiben" without an edit, on lines of the real item
// database that the form cannot show exactly: the file stays as it was.
void ListRoadUiTest::untouchedCorpusLinesStayByteForByte() {
    const std::string corpus = veltrik::test::CorpusItemDb();
    if (!QFile::exists(QString::fromStdString(corpus))) QSKIP("corpus not present");
    const QByteArray original = QByteArray::fromStdString(GetFile(corpus));
    const QList<QByteArray> lines = original.split('\n');
    // A nested script, type 18, an empty gender, a quoted brace, a comment.
    QList<int> rows;
    for (const QByteArray& needle : {QByteArray("{ if ("), QByteArray(",18,"), QByteArray(",,0x"),
                                     QByteArray("autobonus \"{"), QByteArray("//")}) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].contains(needle) && !rows.contains(i)) {
                rows << i;
                break;
            }
    }
    QCOMPARE(rows.size(), 5);

    StartedProgram p;
    auto& [work, prompt, workspace, windows] = p;
    QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("db")));
    WriteFile(p, "db/item_db.txt", original);
    {
        windows.Main->show();
        QTest::mouseClick(Child<QWidget>(windows.Main.get(), "Label4"), Qt::LeftButton);
        QWidget* list = windows.ItemDb.get();
        QVERIFY(list->isVisible());
        for (int row : rows) {
            // Selected as with the keyboard: a pick, wherever the row lies.
            auto* view = Child<QListView>(list, "ListBox1");
            view->selectionModel()->setCurrentIndex(view->model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
            QCOMPARE(QByteArray::fromStdString(workspace.PickBuffer), lines[row]);
            QTest::mouseClick(Child<QPushButton>(list, "Button1"), Qt::LeftButton);
            QTest::mouseClick(Child<QPushButton>(list, "Button2"), Qt::LeftButton);
            QVERIFY2(prompt.Messages.empty(), prompt.Messages.empty() ? "" : qPrintable(prompt.Messages[0].Text));
            QVERIFY2(ReadFile(p, "db/item_db.txt") == original, lines[row].constData());
        }
        prompt.Answers.push_back(PromptAnswer::No);
        list->close();
    }
}

void ListRoadUiTest::typedValuesThatWouldBreakALineAreRefused() {
    StartedProgram p;
    auto& [work, prompt, workspace, windows] = p;
    {
        QWidget* main = windows.Main.get();
        main->show();
        const struct {
            const char* Field;
            QString Text;
            QString Named; // in the error box
        } cases[] = {
            {"Edit18", QStringLiteral("Red\nPotion"), QStringLiteral("\"Name:\"")},
            {"Edit17", QStringLiteral("Red,Potion"), QStringLiteral("\"@item Name:\"")},
            // Resource names are Korean (CP949), which has no ç.
            {"Edit28", QString::fromUtf8("Po\xC3\xA7\xC3\xA3o"), QStringLiteral("U+00E7")},
            {"Edit1", QString::fromUtf8("\xE4\xB8\x80"), QStringLiteral("U+4E00")},
            {"Edit10", QStringLiteral("if (a) { b;"), QStringLiteral("\"{script}\"")},
        };
        for (const auto& c : cases) {
            auto* edit = Child<QLineEdit>(main, c.Field);
            const QString before = edit->text();
            edit->setText(c.Text);
            prompt.Messages.clear();
            workspace.Texts.ItemLine = "before";
            Child<QPushButton>(main, "Button2")->click();
            QVERIFY2(prompt.Messages.size() == 1, c.Field);
            QCOMPARE(prompt.Messages[0].Kind, ui::PromptKind::Error);
            QVERIFY2(prompt.Messages[0].Text.contains(c.Named), qPrintable(prompt.Messages[0].Text));
            QCOMPARE(workspace.Texts.ItemLine, std::string("before"));
            edit->setText(before);
        }
        // A field takes any length; a line longer than the server reads is
        // refused with its length.
        const QString longScript = QStringLiteral("x").repeated(100000);
        Child<QLineEdit>(main, "Edit10")->setText(longScript);
        QCOMPARE(Child<QLineEdit>(main, "Edit10")->text().size(), 100000);
        prompt.Messages.clear();
        workspace.Texts.ItemLine = "before";
        Child<QPushButton>(main, "Button2")->click();
        QCOMPARE(prompt.Messages.size(), std::size_t{1});
        QVERIFY2(prompt.Messages[0].Text.contains(QStringLiteral("\"{script}\"")) &&
                     prompt.Messages[0].Text.contains(QStringLiteral("Bytes")),
                 qPrintable(prompt.Messages[0].Text));
        QCOMPARE(workspace.Texts.ItemLine, std::string("before"));
    }
}

QTEST_MAIN(ListRoadUiTest)
#include "ListRoadUiTest.moc"
