// The item form: fields into the item, generation into the page "Erstellen",
// the data files, the detail boxes, "All Jobs", the Border look.
#include "support/Files.h"
#include "support/qt/ListWindowFixture.h"
#include "support/qt/StartedProgram.h"
#include "support/qt/Widgets.h"

#include "common/qt/FieldColours.h"
#include "lists/qt/ListWindow.h"
#include "mainwindow/ExtrasPage.h"
#include "mainwindow/ItemFormBindings.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Startup.h"
#include "scripts/qt/AmountDialog.h"
#include "settings/qt/FolderPicker.h"
#include "settings/qt/SettingsDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QShortcut>
#include <QTest>
#include <QTreeWidget>
#include <QTimer>
#include <QMenu>

using namespace veltrik;
using namespace veltrik::ui;
using namespace veltrik::test;

namespace {

// The columns follow from FillExample: type 5 is the file's code for Armor, the 3 before the 7 is
// the job mask of Novice and Swordman, and 256 is the location mask of Upper. The 7 and the 2 come
// from fields the example leaves at their start values.
const std::string kItemLine = "30001,Red_Ribbon,Red Ribbon,5,20,10,100,,3,,1,3,7,2,256,,10,1,0,{bonus bStr,2;},{},{}";

// One started program with its main window shown, on a settings file whose
// folders are the two given.
struct Program : StartedProgram {
    // The window has to be shown before the tests run, because several of them check isVisible,
    // which is false for a child as long as its window is hidden.
    explicit Program(const std::string& settings = kStartedSettingsFile) : StartedProgram(settings) {
        Windows.Main->show();
    }
    template <typename T>
    T* Get(const char* name) {
        return Child<T>(Windows.Main.get(), name);
    }
    QLineEdit* Edit(const char* name) { return Get<QLineEdit>(name); }
    QCheckBox* Box(const char* name) { return Get<QCheckBox>(name); }
    void Click(const char* name) { QTest::mouseClick(Get<QPushButton>(name), Qt::LeftButton); }
    // The item with what was typed carried into it, as before any action.
    const TItemDefinition& Item() {
        // Tests that read Workspace.Item directly skip this step and see the item only as the
        // handlers left it. Use Item() after typing into a field, or the typed text may not have
        // arrived yet.
        Windows.Main->SyncForm();
        return Workspace.Item;
    }
};

// The worked example item typed into the form.
void FillExample(Program& p) {
    const std::vector<std::pair<const char*, const char*>> texts{
        {"Edit16", "30001"},
        {"Edit17", "Red_Ribbon"},
        {"Edit18", "Red Ribbon"},
        {"Edit19", "20"},
        {"Edit20", "10"},
        {"Edit21", "100"},
        {"Edit23", "3"},
        {"Edit27", "10"},
        {"Edit28", "ribbon"},
        {"Edit1", "A red ribbon."},
        {"Edit39", "A plain hat."},
        {"Edit40", "Hat"},
    };
    for (const auto& [name, text] : texts) {
        // Key clicks insert at the cursor, so the former text has to go first or the new one would
        // join it.
        p.Edit(name)->clear();
        QTest::keyClicks(p.Edit(name), QString::fromUtf8(text));
    }
    p.Get<QComboBox>("ComboBox10")->setCurrentIndex(4);                  // Armor
    p.Get<QComboBox>("ComboBox6")->setCurrentIndex(1);                   // slot 1
    p.Box("CheckBox42")->setChecked(true);                               // Novice
    p.Box("CheckBox44")->setChecked(true);                               // Swordman
    p.Box("CheckBox72")->setChecked(true);                               // Upper
    // The type has to be chosen before this box is checked, because the proposal is made from the
    // type at that moment.
    p.Box("CheckBox1")->setChecked(true);                                // Class: proposes "Armor"
    QTest::keyClicks(p.Edit("Edit10"), QStringLiteral("bonus bStr,2;")); // page "Itemscript"
    // A failing QCOMPARE returns from this helper only; the calling test runs on with a
    // half-checked form.
    QCOMPARE(p.Item().Script, std::string("bonus bStr,2;"));
}

} // namespace

// Each slot builds its own Program, so no form, list or scripted answer carries over from one test
// to the next. Within a test the state does build up: messages stay in the Prompt until cleared,
// and Answers have to be set before the click that asks.
class FormTest : public QObject {
    Q_OBJECT

private slots:
    void roadOfOneItemIntoTheFiles() {
        Program p;
        FillExample(p);
        QCOMPARE(p.Edit("Edit2")->text(), QStringLiteral("Armor"));
        p.Click("Button2");
        QVERIFY(p.Prompt.Messages.empty());
        QCOMPARE(p.Edit("Edit15")->text().toStdString(), kItemLine);
        QVERIFY(p.Edit("Edit15")->isReadOnly());
        // The statement is kept in the hidden field.
        QCOMPARE(p.Edit("Edit38")->text().toStdString(), p.Workspace.Texts.SqlStatement);
        // Texts are quoted in the statement and numbers are not, so the type 5 and the prices
        // stand bare between the commas.
        QVERIFY(p.Edit("Edit38")->text().contains(QStringLiteral("(30001,'Red_Ribbon','Red Ribbon',5,20,10,100,")));
        // The Class line appears in Memo1 only, since a detail box adds it to the first
        // description alone, while Weight is in both descriptions. Memo7 is the one text without a
        // closing line feed, which matters for the files written below.
        const std::vector<std::pair<const char*, std::string>> memos{
            {"Memo1", "30001#\nA red ribbon.\nClass : ^777777Armor^000000\nWeight : ^777777100^000000\n#\n"},
            {"Memo2", "30001#Red Ribbon#\n"},
            {"Memo3", "30001#ribbon#\n"},
            {"Memo4", "30001#\nA plain hat.\nWeight : ^777777100^000000\n#\n"},
            {"Memo5", "30001#Hat#\n"},
            {"Memo6", "30001#ribbon#\n"},
            {"Memo7", "30001#1#"},
        };
        for (const auto& [name, text] : memos) {
            auto* memo = p.Get<QPlainTextEdit>(name);
            QCOMPARE(memo->toPlainText(), QString::fromStdString(text));
            QVERIFY(memo->isReadOnly());
        }

        // The folders as typed into the settings dialog.
        QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("server")));
        QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("client")));
        // The text fields take effect as they change; no OK in the settings dialog is needed
        // before the next write.
        p.Windows.SettingsBox->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(p.Path("server"));
        p.Windows.SettingsBox->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(p.Path("client"));
        const std::string db = p.Work / "server/item_db2.txt";
        PutFile(db, "old line\r\n");
        // Only these four targets may be written. CheckBox9 is the one for item_db2.txt, and
        // num2itemdesctable.txt stays unchosen, so that its absence can be checked further down.
        for (const char* box : {"CheckBox9", "CheckBox18", "CheckBox10", "CheckBox16"}) p.Box(box)->setChecked(true);

        // Nein: nothing written, nothing shown after the question.
        p.Prompt.Answers = {PromptAnswer::No};
        p.Click("Button14");
        QCOMPARE(p.Prompt.Messages.size(), std::size_t{1});
        QCOMPARE(p.Prompt.Messages[0].Kind, PromptKind::Warning);
        QCOMPARE(p.Prompt.Messages[0].Text, QStringLiteral("Wirklich alle daten in die txt files schreiben?"));
        QCOMPARE(GetFile(db), std::string("old line\r\n"));
        QVERIFY(!QFile::exists(p.Path("client/itemslotcounttable.txt")));

        // Ja: each chosen text and CR LF at the end of its file.
        p.Prompt.Messages.clear();
        p.Prompt.Answers = {PromptAnswer::Yes};
        p.Click("Button14");
        QCOMPARE(p.Prompt.Texts(PromptKind::Information),
                 QStringList{QStringLiteral("Files wurde erfolgreich geschrieben.")});
        QCOMPARE(GetFile(db), "old line\r\n" + kItemLine + "\r\n");
        QCOMPARE(GetFile(p.Work / "server/item_db2.sql"),
                 "SET NAMES latin1;\r\n" + p.Workspace.Texts.SqlStatement + "\r\n");
        // Line feeds inside the text become CR LF and one more CR LF is appended. Memo1 already
        // ends in a line feed, so its file closes with an empty line; Memo7 has none, so
        // "30001#1#" gets just one line end.
        QCOMPARE(
            GetFile(p.Work / "client/idnum2itemdesctable.txt"),
            std::string(
                "30001#\r\nA red ribbon.\r\nClass : ^777777Armor^000000\r\nWeight : ^777777100^000000\r\n#\r\n\r\n"));
        QCOMPARE(GetFile(p.Work / "client/itemslotcounttable.txt"), std::string("30001#1#\r\n"));
        QVERIFY(!QFile::exists(p.Path("client/num2itemdesctable.txt")));

        // A data folder that does not exist: the db rows are written first.
        p.Windows.SettingsBox->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(p.Path("nowhere"));
        p.Prompt.Messages.clear();
        // The ID stands in item_db2.txt now: the warning asks first.
        p.Prompt.Answers = {PromptAnswer::Yes, PromptAnswer::Yes};
        p.Click("Button14");
        const QStringList warnings = p.Prompt.Texts(PromptKind::Warning);
        // The first warning is the general question whether to write at all, the second the one
        // about the duplicate ID.
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings[1].startsWith(QStringLiteral("ID 30001 steht schon in item_db2.txt, Zeile 2 (Red Ribbon).")),
                 qPrintable(warnings[1]));
        // "Flascher Pfad!", the file that failed and why, and what was written.
        const QStringList errors = p.Prompt.Texts(PromptKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].startsWith(QStringLiteral("Flascher Pfad!\n\n")));
        QVERIFY2(errors[0].contains(QStringLiteral("idnum2itemdesctable.txt")), qPrintable(errors[0]));
        QVERIFY2(errors[0].contains(QStringLiteral("Schon geschrieben:")), qPrintable(errors[0]));
        QVERIFY(p.Prompt.Texts(PromptKind::Information).isEmpty());
        // The row appended before the failure stays: the old line, the row of the first run and
        // the row of this one. Nothing is rolled back when a later file fails.
        QCOMPARE(GetFile(db), "old line\r\n" + kItemLine + "\r\n" + kItemLine + "\r\n");
    }

    void duplicatesAskBeforeAnItemLands() {
        Program p;
        QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("db")));
        PutFile(p.Work / "db/item_db.txt", "// head\n30001,Red_Ribbon,Old Ribbon,5,,,,,,,,,,,,,,,,{},{},{}\n");
        FillExample(p);
        // "ERSTELLEN2": Nein adds nothing, Ja adds the line.
        p.Prompt.Answers = {PromptAnswer::No};
        // No click on "Button2" comes first, because this button generates the line itself before
        // it adds it.
        p.Click("Button22");
        QStringList warnings = p.Prompt.Texts(PromptKind::Warning);
        QCOMPARE(warnings.size(), 1);
        // Both hits, the ID and the name, stand in one question, the ID first, so a single answer
        // settles them.
        QVERIFY2(warnings[0].startsWith(QStringLiteral("ID 30001 steht schon in item_db.txt, Zeile 2 (Old Ribbon).\n"
                                                       "@item Name Red_Ribbon steht schon in item_db.txt, Zeile 2")),
                 qPrintable(warnings[0]));
        QVERIFY(p.Windows.Created->List().Lines().empty());
        p.Prompt.Answers = {PromptAnswer::Yes};
        p.Click("Button22");
        QCOMPARE(p.Windows.Created->List().Lines(), std::vector<std::string>{kItemLine});
        // The list in memory counts too: a second "ERSTELLEN2" names it.
        p.Prompt.Messages.clear();
        p.Prompt.Answers = {PromptAnswer::No};
        p.Click("Button22");
        QVERIFY(
            p.Prompt.Texts(PromptKind::Warning)[0].contains(QStringLiteral("der Liste \"Erstellte Items\", Zeile 1")));
        QCOMPARE(p.Windows.Created->List().Lines().size(), std::size_t(1));
        // A new ID that is nowhere: no question.
        p.Edit("Edit16")->setText(QStringLiteral("30002"));
        p.Edit("Edit17")->setText(QStringLiteral("Blue_Ribbon"));
        p.Prompt.Messages.clear();
        p.Click("Button22");
        QVERIFY(p.Prompt.Messages.empty());
        QCOMPARE(p.Windows.Created->List().Lines().size(), std::size_t(2));
    }

    // "IN TXT DATEN EINFÜGEN" into item_db2.txt asks about a line waiting in
    // the item_db2 list, which reaches the same file when the list is saved.
    void insertIntoTxtAsksAboutLinesWaitingInTheItemDb2List() {
        Program p;
        QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("server")));
        p.Windows.SettingsBox->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(p.Path("server"));
        PutFile(p.Work / "server/item_db2.txt", "old line\r\n");
        FillExample(p);
        p.Click("Button2");
        // No question comes here, because "old line" in the file does not carry the ID and the
        // list is still empty.
        p.Click("Button15"); // "IN ITEM_DB2": the line waits in the list
        QVERIFY(p.Prompt.Messages.empty());
        p.Box("CheckBox9")->setChecked(true);
        // Yes to the general question, then No to the duplicate. The second answer alone has to
        // keep the file as it was.
        p.Prompt.Answers = {PromptAnswer::Yes, PromptAnswer::No};
        p.Click("Button14");
        const QStringList warnings = p.Prompt.Texts(PromptKind::Warning);
        QCOMPARE(warnings.size(), 2);
        QVERIFY2(warnings[1].startsWith(QStringLiteral("ID 30001 steht schon in der Liste \"item_db2\", Zeile 1")),
                 qPrintable(warnings[1]));
        QCOMPARE(GetFile(p.Work / "server/item_db2.txt"), std::string("old line\r\n"));
    }

    void newItemResetsTheFormAfterAQuestion() {
        Program p;
        // The form as it starts: no question.
        p.Click("Button23");
        QVERIFY(p.Prompt.Messages.empty());
        FillExample(p);
        p.Prompt.Answers = {PromptAnswer::No};
        // Ctrl+N does the same as "NEU".
        QShortcut* ctrlN = nullptr;
        for (QShortcut* shortcut : p.Windows.Main->findChildren<QShortcut*>())
            if (shortcut->key() == QKeySequence(QKeySequence::New)) ctrlN = shortcut;
        QVERIFY(ctrlN);
        // Emitting the signal runs the connected slot directly, without depending on the window
        // having the keyboard focus that a real key press would need.
        emit ctrlN->activated();
        QCOMPARE(p.Prompt.Texts(PromptKind::Warning).size(), 1);
        QCOMPARE(p.Item().Id, std::string("30001"));
        p.Prompt.Answers = {PromptAnswer::Yes};
        p.Click("Button23");
        QVERIFY(AtStartValues(p.Item()));
        QCOMPARE(p.Edit("Edit16")->text(), QString());
        // Resetting means going back to start values, not emptying: this field returns to "7"
        // while the ID becomes empty.
        QCOMPARE(p.Edit("Edit25")->text(), QStringLiteral("7"));
        QCOMPARE(p.Edit("Edit10")->text(), QString());
        QVERIFY(!p.Box("CheckBox1")->isChecked());
        QVERIFY(!p.Box("CheckBox42")->isChecked());
    }

    // "NEU" unchecks "All Jobs" like every job box, so that one click
    // checks them all again.
    void newItemUnchecksAllJobs() {
        Program p;
        p.Box("CheckBox71")->setChecked(true); // All Jobs
        QVERIFY(p.Item().Jobs.all());
        p.Prompt.Answers = {PromptAnswer::Yes};
        p.Click("Button23");
        QCOMPARE(p.Prompt.Texts(PromptKind::Warning).size(), 1);
        QVERIFY(p.Item().Jobs.none());
        QVERIFY(!p.Box("CheckBox71")->isChecked());
        // setChecked emits nothing when the state stays the same. Had "NEU" left the box checked,
        // this call would do nothing and the jobs would stay empty.
        p.Box("CheckBox71")->setChecked(true);
        QVERIFY(p.Item().Jobs.all());
    }

    // "IN TXT DATEN EINFÜGEN" while the item_db2 window shows the file: the
    // window shows the appended line too, and its save keeps it.
    void appendedLineJoinsTheItemDb2WindowShowingTheFile() {
        Program p;
        FillExample(p);
        QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("db")));
        const std::string db = p.Work / "db/item_db2.txt";
        PutFile(db, "1,Old\r\n");
        ListWindow* list = p.Windows.ItemDb2.get();
        // The list has to be open before the append, because it is the loaded copy that must learn
        // of the new line.
        QVERIFY(list->Open());
        p.Click("Button2");
        // Only item_db2.txt is to be written, so the other targets are switched off whatever state
        // they start in.
        for (const char* box : {"CheckBox9", "CheckBox18", "CheckBox10", "CheckBox16"}) p.Box(box)->setChecked(false);
        p.Box("CheckBox9")->setChecked(true);
        // One answer is enough, since 30001 is neither in the file nor in the list and the
        // duplicate question does not come.
        p.Prompt.Answers = {PromptAnswer::Yes};
        p.Click("Button14");
        QCOMPARE(p.Prompt.Texts(PromptKind::Error), QStringList());
        QCOMPARE(GetFile(db), "1,Old\r\n" + kItemLine + "\r\n");
        // The view's model and the list behind it are checked apart, because a line added to the
        // list without telling the model would be missing on screen.
        QCOMPARE(list->findChild<QAbstractItemView*>()->model()->rowCount(), 2);
        QCOMPARE(list->List().Lines(), (std::vector<std::string>{"1,Old", kItemLine}));

        p.Prompt.Answers = {PromptAnswer::Yes}; // "Speichern?"
        QVERIFY(list->close());
        // The file holds the new line exactly once. A stale list would have dropped it on saving,
        // and a list treating it as its own addition would have written it twice.
        QCOMPARE(GetFile(db), "1,Old\r\n" + kItemLine + "\r\n");
    }

    // The problems of "Prüfen…" name lines by number: after "IN TXT DATEN
    // EINFÜGEN" put a line before the added ones, they are checked anew, and
    // a double click goes to the line its problem is about.
    void problemsFollowTheLineTheAppendPutBeforeTheAddedOnes() {
        Program p;
        QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("db")));
        PutFile(p.Work / "db/item_db2.txt", "1,Old,Old,3,,,,,,,,,,,,,,,,{},{},{}\r\n");
        ListWindow* list = p.Windows.ItemDb2.get();
        QVERIFY(list->Open());
        // Clears the field before typing, so a second price or ID replaces the first.
        const auto type = [&](const char* name, const char* text) {
            p.Edit(name)->clear();
            QTest::keyClicks(p.Edit(name), QString::fromUtf8(text));
        };
        type("Edit16", "30001");
        type("Edit19", "20");
        p.Click("Button2");
        p.Click("Button15"); // IN ITEM_DB2
        type("Edit19", "25");
        p.Click("Button2");
        // The list then holds 1, 30001 with price 20 and 30001 with price 25. The differing price
        // is what tells the two lines with the same ID apart.
        p.Prompt.Answers = {PromptAnswer::Yes}; // the ID is there already
        p.Click("Button15");
        // Copied out now, because the append below moves this line from index 2 to index 3.
        const std::string second(list->List().Lines()[2]);
        QTreeWidget* tree = test::CheckFromContextMenu(*list);
        QVERIFY(tree);
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("3")); // the second 30001

        type("Edit16", "30002");
        p.Click("Button2");
        for (const char* box : {"CheckBox18", "CheckBox10", "CheckBox16"}) p.Box(box)->setChecked(false);
        p.Box("CheckBox9")->setChecked(true);
        // The new ID 30002 stands nowhere yet, so the general question is the only one.
        p.Prompt.Answers = {PromptAnswer::Yes};
        p.Click("Button14");
        QCOMPARE(list->List().Lines().size(), std::size_t{4});
        QCOMPARE(tree->topLevelItemCount(), 1);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("4"));
        emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
        // Comparing the text as well as the number shows that the double click uses the new
        // position; the old one would pick the 30001 with price 20.
        QCOMPARE(p.Workspace.PickBuffer, second);
        // Answering No leaves the two added lines out of the file.
        p.Prompt.Answers = {PromptAnswer::No};
        list->close();
    }

    // A script the server would not read as written is refused before
    // ERSTELLEN writes anything: the line and the tables stay.
    void scriptsTheServerWouldNotReadAreRefused() {
        Program p;
        FillExample(p);
        // A good line has to be there first, so that the loop can tell "left alone" from
        // "emptied".
        p.Click("Button2");
        const QString line = p.Edit("Edit15")->text();
        QVERIFY(line.startsWith(QStringLiteral("30001,")));
        std::string eighty;
        // One piece is 14 characters, so 80 make 1120. The rest of the item line takes 72, and the
        // message names the sum, 1192 bytes: the limit is held against the whole line, not the
        // script.
        for (int i = 0; i < 80; ++i) eighty += "bonus bStr,1; ";
        // The first script comments out the brace that closes it, because the whole item stands on
        // one line. The second holds "},\" inside a string, where the field would end too early.
        const std::vector<std::pair<std::string, QString>> scripts{
            {"bonus bStr,1; // +1 STR", QStringLiteral("schlie\u00DFende Klammer")},
            {"mes \"},\";", QStringLiteral("am ersten \"},\"")},
            {eighty, QStringLiteral("1192 Bytes")},
        };
        for (const auto& [script, why] : scripts) {
            // Each round expects exactly one message, so those of the round before have to go.
            p.Prompt.Messages.clear();
            p.Edit("Edit10")->clear();
            QTest::keyClicks(p.Edit("Edit10"), QString::fromStdString(script));
            p.Click("Button2");
            QCOMPARE(p.Prompt.Messages.size(), std::size_t{1});
            QVERIFY2(p.Prompt.Messages[0].Text.contains(why), qPrintable(p.Prompt.Messages[0].Text));
            QVERIFY2(p.Prompt.Messages[0].Text.contains(QStringLiteral("{script}")),
                     qPrintable(p.Prompt.Messages[0].Text));
            // The line is still the one from the good script, so a refused generation leaves the
            // former result in place.
            QCOMPARE(p.Edit("Edit15")->text(), line);
        }
    }

    void descriptionTooltipShowsTheColours() {
        Program p;
        FillExample(p);
        p.Click("Button2");
        const QString tip = p.Get<QPlainTextEdit>("Memo1")->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("<span style=\"color:#777777\">Armor</span>")), qPrintable(tip));
        // The last code in Memo1 is ^000000 after the weight. What follows it, a line feed, "#"
        // and a line feed, becomes the text of the closing black span.
        QVERIFY2(tip.contains(QStringLiteral("<span style=\"color:#000000\"><br>#<br></span>")), qPrintable(tip));
        // No caret may be left, since each colour code has to turn into a span rather than show up
        // as text.
        QVERIFY(!tip.contains(QLatin1Char('^')));
        QVERIFY(p.Get<QPlainTextEdit>("Memo4")->toolTip().contains(QStringLiteral("A plain hat.")));
        // Drawn on the client's white window; grey reads there.
        QVERIFY2(tip.contains(QStringLiteral("bgcolor=\"#ffffff\"")), qPrintable(tip));
        QVERIFY2(!tip.contains(QStringLiteral("kaum lesbar")), qPrintable(tip));
    }

    // A colour the client's window hides is named under the preview, once.
    void descriptionTooltipMarksAnUnreadableColour() {
        Program p;
        FillExample(p);
        p.Edit("Edit1")->clear();
        QTest::keyClicks(p.Edit("Edit1"), QStringLiteral("^FFFF00Gelb^000000 und ^ffff00hell^000000."));
        p.Click("Button2");
        const QString tip = p.Get<QPlainTextEdit>("Memo1")->toolTip();
        QVERIFY2(tip.contains(QStringLiteral("<span style=\"color:#ffff00\">Gelb</span>")), qPrintable(tip));
        // The two codes differ only in upper and lower case and are the same yellow, so they share
        // one remark.
        QCOMPARE(tip.count(QStringLiteral("kaum lesbar")), 1);
        // Contrast is (lighter + 0.05) / (darker + 0.05) in relative luminance. White against this
        // yellow is 1.05 / 0.978, about 1.07, shown rounded and with a decimal comma.
        QVERIFY2(tip.contains(QStringLiteral("^FFFF00 kaum lesbar (Kontrast 1,1:1)")), qPrintable(tip));
        QVERIFY(!p.Get<QPlainTextEdit>("Memo4")->toolTip().contains(QStringLiteral("kaum lesbar")));
    }

    void linesIntoTheListsInMemory() {
        Program p;
        // Before any generation "IN ITEM_DB2" takes the empty line, after the
        // warning that it has no ID.
        p.Prompt.Answers = {PromptAnswer::Yes};
        p.Click("Button15");
        QCOMPARE(p.Prompt.Texts(PromptKind::Warning),
                 QStringList{QStringLiteral("Das Item hat keine ID.\n\nTrotzdem fortfahren?")});
        // The list keeps an empty string as a line of its own, which is why it still stands before
        // the real item further down.
        QCOMPARE(p.Windows.ItemDb2->List().Lines(), std::vector<std::string>{""});
        FillExample(p);
        p.Click("Button22"); // generates, then into the created-items list
        QCOMPARE(p.Edit("Edit15")->text().toStdString(), kItemLine);
        QCOMPARE(p.Windows.Created->List().Lines(), std::vector<std::string>{kItemLine});
        p.Click("Button15");
        QCOMPARE(p.Windows.ItemDb2->List().Lines(), (std::vector<std::string>{"", kItemLine}));

        // A failing generation appends nothing.
        p.Workspace.Item.UseLocationMaskFromFile = true;
        p.Workspace.Item.LocationMaskFromFile = "abc";
        // The item was changed behind the form's back, so the form has to be filled from it.
        // Otherwise the next click would carry the old form values over the bad mask.
        p.Windows.Main->ShowItem();
        p.Click("Button22");
        QCOMPARE(p.Prompt.Texts(PromptKind::Error).size(), 1);
        QVERIFY(p.Prompt.Texts(PromptKind::Error)[0].contains(QStringLiteral("abc")));
        // The count is still 1, the line from the good run: generation failed before anything was
        // added.
        QCOMPARE(p.Windows.Created->List().Lines().size(), std::size_t{1});
    }

    void lineFromTheListBackIntoTheForm() {
        Program p;
        // The columns are chosen to be awkward when written back: a job mask in hexadecimal, an
        // explicit 0 for defence and blanks inside the script braces. Each has to survive the way
        // through the form.
        const std::string line =
            "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}";
        QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("server")));
        PutFile(p.Work / "server/item_db.txt", "first,line\r\n" + line + "\r\n");
        p.Windows.SettingsBox->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(p.Path("server"));
        // Checked by hand before the load, so its handler leaves "Upper " in the position words.
        // The check further down needs that trace to show that loading added nothing.
        p.Box("CheckBox72")->setChecked(true);
        // "item_db" opens the list window on the db folder's file.
        QTest::mouseClick(p.Get<QLabel>("Label4"), Qt::LeftButton);
        ListWindow& list = *p.Windows.ItemDb;
        QVERIFY(list.isVisible());
        QCOMPARE(list.List().Lines().size(), std::size_t{2});
        auto* view = list.findChild<QAbstractItemView*>(QStringLiteral("ListBox1"));
        // Selecting the row is what fills the pick buffer; the button clicked afterwards takes the
        // item from there. Index 1 skips the filler line.
        view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(p.Workspace.PickBuffer, line);
        QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY(p.Prompt.Messages.empty());
        // Every field and both "Aus Datei gelesen" boxes in the form.
        QCOMPARE(p.Edit("Edit16")->text(), QStringLiteral("1234"));
        QCOMPARE(p.Edit("Edit18")->text(), QStringLiteral("My Item"));
        QCOMPARE(p.Edit("Edit24")->text(), QStringLiteral("1"));
        // The file's type 4 is Weapon, while the combo box counts from zero and has it at index 3.
        QCOMPARE(p.Get<QComboBox>("ComboBox10")->currentText(), QStringLiteral("Weapon"));
        QCOMPARE(p.Get<QComboBox>("ComboBox6")->currentText(), QStringLiteral("2"));
        QCOMPARE(p.Get<QComboBox>("ComboBox9")->currentText(), QStringLiteral("3"));
        // The blanks belong to the script and are not trimmed, or the regenerated line would
        // differ.
        QCOMPARE(p.Edit("Edit10")->text(), QStringLiteral(" bonus bStr,2; "));
        QVERIFY(p.Box("CheckBox19")->isChecked());
        QVERIFY(p.Box("CheckBox20")->isChecked());
        QCOMPARE(p.Workspace.State.PositionText, std::string("Upper ")); // no position handler ran
        // Generated again, the line comes back unchanged.
        p.Click("Button2");
        // The masks have to be kept as the text that was read. Rebuilding them from the job boxes
        // would have no reason to give "0x01" again.
        QCOMPARE(p.Edit("Edit15")->text().toStdString(), line);
    }

    void fieldsAndChoicesReachTheItem() {
        Program p;
        const TItemDefinition fresh;
        // Syncing an untouched form has to give a default item, so the widgets' start values and
        // the item's defaults must agree. Changing one means changing the other.
        QCOMPARE(p.Item(), fresh);
        QCOMPARE(p.Edit("Edit25")->text(), QStringLiteral("7"));
        QCOMPARE(p.Edit("Edit26")->text(), QStringLiteral("0"));
        QCOMPARE(p.Get<QComboBox>("ComboBox7")->currentText(), QStringLiteral("Beide"));
        QCOMPARE(p.Get<QComboBox>("ComboBox7")->itemText(0), QString::fromUtf8("M\xC3\xA4nnlich"));

        p.Edit("Edit18")->setText(QString::fromUtf8("K\xC3\xA4se"));
        // The field holds Unicode and the item Windows-1252: the two UTF-8 bytes C3 A4 end up as
        // the single byte E4.
        QCOMPARE(p.Item().DisplayName, std::string("K\xE4se"));
        auto* type = p.Get<QComboBox>("ComboBox10");
        // The box can be edited, so it may hold a text that is no entry. That gives -1, while
        // typing an existing entry gives its index as if it had been picked.
        type->setEditText(QStringLiteral("Sword"));
        QCOMPARE(p.Item().ItemType, -1);
        type->setEditText(QStringLiteral("Card"));
        QCOMPARE(p.Item().ItemType, 5);
        p.Get<QComboBox>("ComboBox9")->setCurrentIndex(3);
        QCOMPARE(p.Item().WeaponLevel, 3);
        p.Box("CheckBox19")->setChecked(true);
        p.Box("CheckBox20")->setChecked(true);
        p.Box("CheckBox17")->setChecked(true);
        QVERIFY(p.Item().UseJobMaskFromFile && p.Item().UseLocationMaskFromFile && p.Item().JobsAsHex);
        p.Box("CheckBox82")->setChecked(true);
        QVERIFY(p.Item().Locations[10]);
        // The position word comes from the box's handler, which runs here because the test itself
        // switches the box.
        QCOMPARE(p.Workspace.State.PositionText, std::string("Arrow "));
    }

    void showItemFillsTheFormWithoutRunningHandlers() {
        Program p;
        // This click runs the handler and leaves "Upper " behind, the one word that may still be
        // there after ShowItem.
        p.Box("CheckBox72")->setChecked(true);
        p.Workspace.Item.Id = "1234";
        p.Workspace.Item.ItemName = "My_Item";
        p.Workspace.Item.ItemType = 3;
        p.Workspace.Item.Gender = 0;
        // -1 means no choice, and the combo box has to show it as index -1 instead of falling back
        // to its first entry.
        p.Workspace.Item.Slots = -1;
        p.Workspace.Item.Jobs.reset();
        p.Workspace.Item.Jobs[0] = true;
        p.Workspace.Item.Locations.reset();
        p.Workspace.Item.Locations[0] = true;
        p.Workspace.Item.Locations[1] = true;
        p.Workspace.Item.UseJobMaskFromFile = true;
        p.Workspace.Item.UseLocationMaskFromFile = true;
        p.Workspace.Item.Description = "Text";
        // Copied before the form is filled, so that the last check catches any change made by
        // ShowItem or by the sync back.
        const TItemDefinition expected = p.Workspace.Item;
        p.Windows.Main->ShowItem();
        QCOMPARE(p.Edit("Edit16")->text(), QStringLiteral("1234"));
        QCOMPARE(p.Edit("Edit17")->text(), QStringLiteral("My_Item"));
        QCOMPARE(p.Edit("Edit1")->text(), QStringLiteral("Text"));
        QCOMPARE(p.Get<QComboBox>("ComboBox10")->currentText(), QStringLiteral("Weapon"));
        QCOMPARE(p.Get<QComboBox>("ComboBox7")->currentIndex(), 0);
        QCOMPARE(p.Get<QComboBox>("ComboBox6")->currentIndex(), -1);
        QVERIFY(p.Box("CheckBox42")->isChecked());
        QVERIFY(!p.Box("CheckBox44")->isChecked());
        QVERIFY(p.Box("CheckBox72")->isChecked() && p.Box("CheckBox73")->isChecked());
        QVERIFY(p.Box("CheckBox19")->isChecked() && p.Box("CheckBox20")->isChecked());
        // The position words of the boxes set by the program did not run.
        QCOMPARE(p.Workspace.State.PositionText, std::string("Upper "));
        // Item() syncs the form first, so this proves the way back too: a field that was shown
        // wrongly would overwrite its value here.
        QCOMPARE(p.Item(), expected);
    }

    // A detail box whose switch a refused field stops shows the line as the
    // item has it; the line it shows unchecked is not generated.
    void detailBoxFollowsTheItemWhenAFieldIsRefused() {
        Program p;
        p.Edit("Edit16")->setText(QStringLiteral("501"));
        p.Edit("Edit22")->setText(QStringLiteral("25"));
        // Checking the box switches on Details[1] and proposes the 25 typed above as its text.
        p.Box("CheckBox2")->setChecked(true);
        // Read straight from the workspace, here and below, so that no further sync comes between
        // the box's handler and the check.
        QVERIFY(p.Workspace.Item.Details[1].Enabled);
        p.Edit("Edit40")->setText(QStringLiteral("\u2116")); // a character Windows-1252 lacks
        // The second round proves that the box was really set back. Had it stayed unchecked,
        // setChecked(false) would change nothing, no handler would run and no error would come.
        for (int attempt = 0; attempt < 2; ++attempt) {
            p.Prompt.Messages.clear();
            p.Box("CheckBox2")->setChecked(false);
            QCOMPARE(p.Prompt.Texts(PromptKind::Error).size(), 1);
            QCOMPARE(p.Box("CheckBox2")->isChecked(), p.Workspace.Item.Details[1].Enabled);
            QVERIFY(p.Workspace.Item.Details[1].Enabled);
        }
        p.Edit("Edit40")->setText(QStringLiteral("Hat"));
        p.Prompt.Messages.clear();
        p.Box("CheckBox2")->setChecked(false);
        QVERIFY(p.Prompt.Messages.empty());
        QVERIFY(!p.Workspace.Item.Details[1].Enabled);
        p.Click("Button2");
        QVERIFY2(p.Workspace.Texts.IdNum2ItemDescTable.find("Attack") == std::string::npos,
                 p.Workspace.Texts.IdNum2ItemDescTable.c_str());
    }

    void detailBoxesProposeAndLock() {
        Program p;
        // Locked means read-only and painted in the menu colour; a field with only one of the two
        // would mislead the user, so both are checked together.
        auto locked = [&](const char* edit) {
            QLineEdit* e = p.Edit(edit);
            return e->isReadOnly() && e->palette().color(QPalette::Base) == MenuColour();
        };
        auto editable = [&](const char* edit) {
            QLineEdit* e = p.Edit(edit);
            return !e->isReadOnly() && e->palette().color(QPalette::Base) == WindowColour();
        };
        // With equal colours the two helpers could no longer tell a locked field from an open one
        // by its background.
        QVERIFY(MenuColour() != WindowColour());
        for (const char* edit : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9"})
            QVERIFY(locked(edit));

        p.Get<QComboBox>("ComboBox10")->setCurrentIndex(3); // Weapon
        QTest::keyClicks(p.Edit("Edit22"), QStringLiteral("40"));
        QTest::keyClicks(p.Edit("Edit23"), QStringLiteral("7"));
        QTest::keyClicks(p.Edit("Edit27"), QStringLiteral("55"));
        p.Get<QComboBox>("ComboBox9")->setCurrentIndex(2);
        for (const char* box : {"CheckBox72"}) p.Box(box)->setChecked(true);
        // Unchecking takes no word back, and checking again adds another. Upper on, off and on,
        // then Misc, gives the "Upper Upper Misc " expected below.
        p.Box("CheckBox72")->setChecked(false);
        p.Box("CheckBox72")->setChecked(true);
        p.Box("CheckBox80")->setChecked(true);

        struct Case {
            const char* Box;
            const char* Edit;
            const char* Proposal;
        };
        // The order is that of the item's Details, because the loop takes the index from the
        // position in this table: CheckBox1 is entry 0 and belongs to Details[0]. A new case has
        // to keep to it.
        const std::vector<Case> cases{
            {"CheckBox1", "Edit2", "Weapon"},    {"CheckBox2", "Edit3", "40"},
            {"CheckBox3", "Edit4", "7"},         {"CheckBox4", "Edit5", "Upper Upper Misc "},
            {"CheckBox5", "Edit6", "2"},         {"CheckBox6", "Edit7", "55"},
            {"CheckBox7", "Edit8", "All Jobs "},
        };
        for (const auto& c : cases) {
            p.Box(c.Box)->setChecked(true);
            QCOMPARE(p.Edit(c.Edit)->text(), QString::fromUtf8(c.Proposal));
            QVERIFY2(editable(c.Edit), c.Edit);
            // The user edits the proposal; it is the line's text.
            p.Edit(c.Edit)->setText(QStringLiteral("changed"));
            // The index is the distance of c from the start of the vector, which works only while
            // c is a reference to the element and not a copy.
            QCOMPARE(p.Item().Details[static_cast<std::size_t>(&c - cases.data())].Text, std::string("changed"));
            // Unchecking empties the field and locks it, so the edited text is lost and the next
            // check would propose anew.
            p.Box(c.Box)->setChecked(false);
            QCOMPARE(p.Edit(c.Edit)->text(), QString());
            QVERIFY2(locked(c.Edit), c.Edit);
        }
        // Property keeps its text through unchecking.
        p.Box("CheckBox8")->setChecked(true);
        QVERIFY(editable("Edit9"));
        QTest::keyClicks(p.Edit("Edit9"), QStringLiteral("Fire"));
        p.Box("CheckBox8")->setChecked(false);
        QCOMPARE(p.Edit("Edit9")->text(), QStringLiteral("Fire"));
        QVERIFY(locked("Edit9"));
        QVERIFY(!p.Item().Detail(DetailKind::DetailProperty).Enabled);
        p.Box("CheckBox8")->setChecked(true);
        QCOMPARE(p.Edit("Edit9")->text(), QStringLiteral("Fire"));

        // After a generation the position proposal starts empty.
        p.Click("Button2");
        // The generation has used up the collected position words. The box proposes an empty text
        // although Upper and Misc are still checked.
        p.Box("CheckBox4")->setChecked(true);
        QCOMPARE(p.Edit("Edit5")->text(), QString());
        // Weapon level "Keins" proposes nothing.
        p.Get<QComboBox>("ComboBox9")->setCurrentIndex(0);
        p.Box("CheckBox5")->setChecked(true);
        QCOMPARE(p.Edit("Edit6")->text(), QString());
    }

    void allJobsChecksAndUnchecksAll() {
        Program p;
        // One job is set beforehand, so that a handler that merely flipped each box would leave
        // this one off and fail.
        p.Box("CheckBox50")->setChecked(true);
        p.Box("CheckBox71")->setChecked(true);
        for (const char* box : kJobBoxes) QVERIFY(p.Box(box)->isChecked());
        QVERIFY(p.Item().Jobs.all());
        p.Box("CheckBox45")->setChecked(false); // single boxes stay free
        QVERIFY(!p.Item().Jobs[3]);
        // The box does not follow the single ones: it stays checked with a job missing, so
        // unchecking it still reaches its handler below.
        QVERIFY(p.Box("CheckBox71")->isChecked());
        p.Box("CheckBox71")->setChecked(false);
        for (const char* box : kJobBoxes) QVERIFY(!p.Box(box)->isChecked());
        QVERIFY(p.Item().Jobs.none());
        p.Click("Button2");
        // The four values are job mask 0, the start value 7, gender 2 and location mask 0. Without
        // any job the mask is written as 0, not left empty.
        QVERIFY(p.Edit("Edit15")->text().contains(QStringLiteral(",0,7,2,0,")));
    }

    void borderSwitchBothWays() {
        Program p;
        MainWindow& main = *p.Windows.Main;
        auto* notebook = p.Get<QTabWidget>("TabbedNotebook1");
        auto* banner = p.Get<QLabel>("Image1");
        const QColor face = QApplication::palette().color(QPalette::Button);
        // If the system's button face were white, the colour checks below could not tell the two
        // looks apart.
        QVERIFY(face != QColor(Qt::white));
        auto windowColour = [](QWidget* w) { return w->palette().color(QPalette::Window); };
        // Taken before the switch, since the check compares the dialog with its own earlier
        // colour.
        const QColor amountColour = p.Windows.Amount->palette().color(QPalette::Window);

        p.Box("CheckBox21")->setChecked(true);
        QVERIFY(main.Bordered());
        QVERIFY(!main.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(main.windowFlags().testFlag(Qt::WindowTitleHint));
        // Changing the window flags hides a widget in Qt, so the switch has to show the window
        // again. Without that it would vanish on the click.
        QVERIFY(main.isVisible());
        QVERIFY(banner->isHidden());
        // With the banner gone the notebook moves up to 32; it returns to 176 when the banner
        // comes back.
        QCOMPARE(notebook->y(), 32);
        // 537, less the frame's room, then 35 taller and 5 wider.
        const QSize bordered = main.size();
        QCOMPARE(bordered, QSize(601, 540));
        // Equal minimum and maximum keep the size fixed, so a window with a frame still cannot be
        // resized.
        QCOMPARE(main.minimumSize(), main.maximumSize());
        QVERIFY(bordered.height() > notebook->geometry().bottom());
        QCOMPARE(windowColour(&main), face);
        QCOMPARE(windowColour(p.Windows.SettingsBox.get()), face);
        QCOMPARE(windowColour(p.Windows.DbPicker.get()), face);
        QCOMPARE(windowColour(p.Windows.DataPicker.get()), face);
        // The amount dialog keeps its own look.
        QCOMPARE(p.Windows.Amount->palette().color(QPalette::Window), amountColour);
        QVERIFY(p.Get<QLabel>("Panel2")->isVisible());

        p.Box("CheckBox21")->setChecked(false);
        QVERIFY(!main.Bordered());
        QVERIFY(main.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!banner->isHidden());
        QCOMPARE(notebook->y(), 176);
        QCOMPARE(main.size(), QSize(601, 681));
        QCOMPARE(windowColour(&main), QColor(Qt::white));
        QCOMPARE(windowColour(p.Windows.SettingsBox.get()), QColor(Qt::white));
        QCOMPARE(windowColour(p.Windows.DbPicker.get()), QColor(Qt::white));

        // Both ways again give the same sizes.
        p.Box("CheckBox21")->setChecked(true);
        QCOMPARE(main.size(), bordered);
        p.Box("CheckBox21")->setChecked(false);
        QCOMPARE(main.size(), QSize(601, 681));
    }

    void folderPickerFillsTheSettingsField() {
        Program p;
        QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("picked")));
        const QString folder = p.Path("picked");
        bool selected = false;
        // Runs in place of the modal dialog and has to close it itself. It stays installed for
        // both pickers and tells them apart by Kind; any dialog that is no folder picker is
        // rejected.
        p.Prompt.OnExec = [&](QDialog& dialog) {
            auto* picker = qobject_cast<FolderPicker*>(&dialog);
            if (!picker) {
                dialog.done(QDialog::Rejected);
                return;
            }
            // The result goes into a variable because a QVERIFY in here would return from the
            // lambda only, and the test would go on.
            if (picker->Kind() == FolderKind::Db) selected = picker->SelectPath(folder);
            // The data picker is confirmed with nothing selected.
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
        };
        auto* settings = p.Windows.SettingsBox.get();
        QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY(selected);
        QCOMPARE(settings->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QDir::toNativeSeparators(folder));
        // The picked folder reaches the configuration at once, before OK in the settings dialog;
        // that button only decides about conf.ini below.
        QCOMPARE(p.Workspace.Config.DbFolder, QDir::toNativeSeparators(folder).toStdString());
        // Remembered before the click, as the folder that the field must still hold after an empty
        // choice.
        const QString dataBefore = settings->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text();
        QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        // Nothing selected: the field keeps its folder.
        QCOMPARE(settings->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), dataBefore);
        QCOMPARE(p.Workspace.Config.DataFolder, dataBefore.toStdString());

        // OK with "Einstellungen dauerhaft behalten." stores the folders.
        settings->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        settings->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
        QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
        QCOMPARE(settings->result(), int(QDialog::Accepted));
        // The file is plain lines in a fixed order, the db folder first and the data folder
        // second, each ended by CR LF, so a changed order would change what is read back.
        QCOMPARE(GetFile(p.Work / "conf.ini"), QDir::toNativeSeparators(folder).toStdString() + "\r\n" +
                                                   dataBefore.toStdString() + "\r\n2\r\n4.0.0\r\n");
    }
};

QTEST_MAIN(FormTest)
#include "FormTest.moc"
