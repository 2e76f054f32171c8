// The item form: fields into the item, generation into the page "Erstellen",
// the data files, the detail boxes, "All Jobs", the Border look.
#include "TestSupport.h"

#include "lists/ListWindow.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Startup.h"
#include "scripts/AmountDialog.h"
#include "settings/FolderPicker.h"
#include "settings/SettingsDialog.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace veltrik;
using namespace veltrik::ui;
using namespace testing_support;

namespace {

const std::string kItemLine =
    "30001,Red_Ribbon,Red Ribbon,5,20,10,100,,3,,1,3,7,2,256,,10,1,0,{bonus bStr,2;},{},{}";

// One started program in a fresh folder, with a settings file whose folders
// are the two given.
struct Program {
    explicit Program(const std::string& settings = "db\r\ndata\r\n1\r\n4.0.0\r\n") {
        WriteBytes(work.Path(QStringLiteral("conf.ini")), settings);
        CreateWindows(session, windows);
        windows.Main->show();
    }
    template <typename T>
    T* Get(const char* name) {
        T* widget = windows.Main->findChild<T*>(QString::fromUtf8(name));
        if (!widget) qFatal("no widget %s", name);
        return widget;
    }
    QLineEdit* Edit(const char* name) { return Get<QLineEdit>(name); }
    QCheckBox* Box(const char* name) { return Get<QCheckBox>(name); }
    void Click(const char* name) { QTest::mouseClick(Get<QPushButton>(name), Qt::LeftButton); }
    // The item with what was typed carried into it, as before any action.
    const TItemDefinition& Item() {
        windows.Main->SyncForm();
        return session.Item;
    }

    WorkFolder work;
    TestPrompt prompt;
    Session session;
    AppWindows windows;
};

// The worked example item typed into the form.
void FillExample(Program& p) {
    const std::vector<std::pair<const char*, const char*>> texts{
        {"Edit16", "30001"}, {"Edit17", "Red_Ribbon"}, {"Edit18", "Red Ribbon"}, {"Edit19", "20"},
        {"Edit20", "10"},    {"Edit21", "100"},        {"Edit23", "3"},          {"Edit27", "10"},
        {"Edit28", "ribbon"}, {"Edit1", "A red ribbon."}, {"Edit39", "A plain hat."}, {"Edit40", "Hat"},
    };
    for (const auto& [name, text] : texts) {
        p.Edit(name)->clear();
        QTest::keyClicks(p.Edit(name), QString::fromUtf8(text));
    }
    p.Get<QComboBox>("ComboBox10")->setCurrentIndex(4); // Armor
    p.Get<QComboBox>("ComboBox6")->setCurrentIndex(1);  // slot 1
    p.Box("CheckBox42")->setChecked(true);              // Novice
    p.Box("CheckBox44")->setChecked(true);              // Swordman
    p.Box("CheckBox72")->setChecked(true);              // Upper
    p.Box("CheckBox1")->setChecked(true);               // Class: proposes "Armor"
    QTest::keyClicks(p.Edit("Edit10"), QStringLiteral("bonus bStr,2;")); // page "Itemscript"
    QCOMPARE(p.Item().Script, std::string("bonus bStr,2;"));
}

} // namespace

class FormTest : public QObject {
    Q_OBJECT

private slots:
    void roadOfOneItemIntoTheFiles() {
        Program p;
        FillExample(p);
        QCOMPARE(p.Edit("Edit2")->text(), QStringLiteral("Armor"));
        p.Click("Button2");
        QVERIFY(p.prompt.Messages.empty());
        QCOMPARE(p.Edit("Edit15")->text().toStdString(), kItemLine);
        QVERIFY(p.Edit("Edit15")->isReadOnly());
        // The statement is kept in the hidden field.
        QCOMPARE(p.Edit("Edit38")->text().toStdString(), p.session.Texts.SqlStatement);
        QVERIFY(p.Edit("Edit38")->text().contains(QStringLiteral("(30001,'Red_Ribbon','Red Ribbon',5,20,10,100,")));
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
        QVERIFY(QDir(p.work.Path()).mkdir(QStringLiteral("server")));
        QVERIFY(QDir(p.work.Path()).mkdir(QStringLiteral("client")));
        p.windows.SettingsBox->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(p.work.Path(QStringLiteral("server")));
        p.windows.SettingsBox->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(p.work.Path(QStringLiteral("client")));
        const QString db = p.work.Path(QStringLiteral("server/item_db2.txt"));
        WriteBytes(db, "old line\r\n");
        for (const char* box : {"CheckBox9", "CheckBox18", "CheckBox10", "CheckBox16"}) p.Box(box)->setChecked(true);

        // Nein: nothing written, nothing shown after the question.
        p.prompt.Answers = {PromptAnswer::No};
        p.Click("Button14");
        QCOMPARE(p.prompt.Messages.size(), std::size_t{1});
        QCOMPARE(p.prompt.Messages[0].Kind, PromptKind::Warning);
        QCOMPARE(p.prompt.Messages[0].Text, QStringLiteral("Wirklich alle daten in die txt files schreiben?"));
        QCOMPARE(ReadBytes(db), std::string("old line\r\n"));
        QVERIFY(!QFile::exists(p.work.Path(QStringLiteral("client/itemslotcounttable.txt"))));

        // Ja: each chosen text and CR LF at the end of its file.
        p.prompt.Messages.clear();
        p.prompt.Answers = {PromptAnswer::Yes};
        p.Click("Button14");
        QCOMPARE(p.prompt.Texts(PromptKind::Information), QStringList{QStringLiteral("Files wurde erfolgreich geschrieben.")});
        QCOMPARE(ReadBytes(db), "old line\r\n" + kItemLine + "\r\n");
        QCOMPARE(ReadBytes(p.work.Path(QStringLiteral("server/item_db2.sql"))),
                 p.session.Texts.SqlStatement + "\r\n");
        QCOMPARE(ReadBytes(p.work.Path(QStringLiteral("client/idnum2itemdesctable.txt"))),
                 std::string("30001#\r\nA red ribbon.\r\nClass : ^777777Armor^000000\r\nWeight : ^777777100^000000\r\n#\r\n\r\n"));
        QCOMPARE(ReadBytes(p.work.Path(QStringLiteral("client/itemslotcounttable.txt"))), std::string("30001#1#\r\n"));
        QVERIFY(!QFile::exists(p.work.Path(QStringLiteral("client/num2itemdesctable.txt"))));

        // A data folder that does not exist: the db rows are written first.
        p.windows.SettingsBox->findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(p.work.Path(QStringLiteral("nowhere")));
        p.prompt.Messages.clear();
        p.prompt.Answers = {PromptAnswer::Yes};
        p.Click("Button14");
        // "Flascher Pfad!", the file that failed and why, and what was written.
        const QStringList errors = p.prompt.Texts(PromptKind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors[0].startsWith(QStringLiteral("Flascher Pfad!\n\n")));
        QVERIFY2(errors[0].contains(QStringLiteral("idnum2itemdesctable.txt")), qPrintable(errors[0]));
        QVERIFY2(errors[0].contains(QStringLiteral("Schon geschrieben:")), qPrintable(errors[0]));
        QVERIFY(p.prompt.Texts(PromptKind::Information).isEmpty());
        QCOMPARE(ReadBytes(db), "old line\r\n" + kItemLine + "\r\n" + kItemLine + "\r\n");
    }

    void linesIntoTheListsInMemory() {
        Program p;
        // Before any generation "IN ITEM_DB2" takes the empty line.
        p.Click("Button15");
        QCOMPARE(p.windows.ItemDb2->List().Lines(), std::vector<std::string>{""});
        FillExample(p);
        p.Click("Button22"); // generates, then into the created-items list
        QCOMPARE(p.Edit("Edit15")->text().toStdString(), kItemLine);
        QCOMPARE(p.windows.Created->List().Lines(), std::vector<std::string>{kItemLine});
        p.Click("Button15");
        QCOMPARE(p.windows.ItemDb2->List().Lines(), (std::vector<std::string>{"", kItemLine}));

        // A failing generation appends nothing.
        p.session.Item.UseLocationMaskFromFile = true;
        p.session.Item.LocationMaskFromFile = "abc";
        p.windows.Main->ShowItem();
        p.Click("Button22");
        QCOMPARE(p.prompt.Texts(PromptKind::Error).size(), 1);
        QVERIFY(p.prompt.Texts(PromptKind::Error)[0].contains(QStringLiteral("abc")));
        QCOMPARE(p.windows.Created->List().Lines().size(), std::size_t{1});
    }

    void lineFromTheListBackIntoTheForm() {
        Program p;
        const std::string line = "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}";
        QVERIFY(QDir(p.work.Path()).mkdir(QStringLiteral("server")));
        WriteBytes(p.work.Path(QStringLiteral("server/item_db.txt")), "first,line\r\n" + line + "\r\n");
        p.windows.SettingsBox->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(p.work.Path(QStringLiteral("server")));
        p.Box("CheckBox72")->setChecked(true);
        // "item_db" opens the list window on the db folder's file.
        QTest::mouseClick(p.Get<QLabel>("Label4"), Qt::LeftButton);
        ListWindow& list = *p.windows.ItemDb;
        QVERIFY(list.isVisible());
        QCOMPARE(list.List().Lines().size(), std::size_t{2});
        auto* view = list.findChild<QAbstractItemView*>(QStringLiteral("ListBox1"));
        view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
        QCOMPARE(p.session.PickBuffer, line);
        QTest::mouseClick(list.findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY(p.prompt.Messages.empty());
        // Every field and both "Aus Datei gelesen" boxes in the form.
        QCOMPARE(p.Edit("Edit16")->text(), QStringLiteral("1234"));
        QCOMPARE(p.Edit("Edit18")->text(), QStringLiteral("My Item"));
        QCOMPARE(p.Edit("Edit24")->text(), QStringLiteral("1"));
        QCOMPARE(p.Get<QComboBox>("ComboBox10")->currentText(), QStringLiteral("Weapon"));
        QCOMPARE(p.Get<QComboBox>("ComboBox6")->currentText(), QStringLiteral("2"));
        QCOMPARE(p.Get<QComboBox>("ComboBox9")->currentText(), QStringLiteral("3"));
        QCOMPARE(p.Edit("Edit10")->text(), QStringLiteral(" bonus bStr,2; "));
        QVERIFY(p.Box("CheckBox19")->isChecked());
        QVERIFY(p.Box("CheckBox20")->isChecked());
        QCOMPARE(p.session.State.PositionText, std::string("Upper ")); // no position handler ran
        // Generated again, the line comes back unchanged.
        p.Click("Button2");
        QCOMPARE(p.Edit("Edit15")->text().toStdString(), line);
    }

    void fieldsAndChoicesReachTheItem() {
        Program p;
        const TItemDefinition fresh;
        QCOMPARE(p.Item(), fresh);
        QCOMPARE(p.Edit("Edit25")->text(), QStringLiteral("7"));
        QCOMPARE(p.Edit("Edit26")->text(), QStringLiteral("0"));
        QCOMPARE(p.Get<QComboBox>("ComboBox7")->currentText(), QStringLiteral("Beide"));
        QCOMPARE(p.Get<QComboBox>("ComboBox7")->itemText(0), QString::fromUtf8("M\xC3\xA4nnlich"));

        p.Edit("Edit18")->setText(QString::fromUtf8("K\xC3\xA4se"));
        QCOMPARE(p.Item().DisplayName, std::string("K\xE4se"));
        auto* type = p.Get<QComboBox>("ComboBox10");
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
        QCOMPARE(p.session.State.PositionText, std::string("Arrow "));
    }

    void showItemFillsTheFormWithoutRunningHandlers() {
        Program p;
        p.Box("CheckBox72")->setChecked(true);
        p.session.Item.Id = "1234";
        p.session.Item.ItemName = "My_Item";
        p.session.Item.ItemType = 3;
        p.session.Item.Gender = 0;
        p.session.Item.Slots = -1;
        p.session.Item.Jobs.reset();
        p.session.Item.Jobs[0] = true;
        p.session.Item.Locations.reset();
        p.session.Item.Locations[0] = true;
        p.session.Item.Locations[1] = true;
        p.session.Item.UseJobMaskFromFile = true;
        p.session.Item.UseLocationMaskFromFile = true;
        p.session.Item.Description = "Text";
        const TItemDefinition expected = p.session.Item;
        p.windows.Main->ShowItem();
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
        QCOMPARE(p.session.State.PositionText, std::string("Upper "));
        QCOMPARE(p.Item(), expected);
    }

    void detailBoxesProposeAndLock() {
        Program p;
        auto locked = [&](const char* edit) {
            QLineEdit* e = p.Edit(edit);
            return e->isReadOnly() && e->palette().color(QPalette::Base) == MainWindow::LockedFieldColour();
        };
        auto editable = [&](const char* edit) {
            QLineEdit* e = p.Edit(edit);
            return !e->isReadOnly() && e->palette().color(QPalette::Base) == MainWindow::EditableFieldColour();
        };
        QVERIFY(MainWindow::LockedFieldColour() != MainWindow::EditableFieldColour());
        for (const char* edit : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9"}) QVERIFY(locked(edit));

        p.Get<QComboBox>("ComboBox10")->setCurrentIndex(3); // Weapon
        QTest::keyClicks(p.Edit("Edit22"), QStringLiteral("40"));
        QTest::keyClicks(p.Edit("Edit23"), QStringLiteral("7"));
        QTest::keyClicks(p.Edit("Edit27"), QStringLiteral("55"));
        p.Get<QComboBox>("ComboBox9")->setCurrentIndex(2);
        for (const char* box : {"CheckBox72"}) p.Box(box)->setChecked(true);
        p.Box("CheckBox72")->setChecked(false);
        p.Box("CheckBox72")->setChecked(true);
        p.Box("CheckBox80")->setChecked(true);

        struct Case {
            const char* Box;
            const char* Edit;
            const char* Proposal;
        };
        const std::vector<Case> cases{
            {"CheckBox1", "Edit2", "Weapon"},  {"CheckBox2", "Edit3", "40"},
            {"CheckBox3", "Edit4", "7"},       {"CheckBox4", "Edit5", "Upper Upper Misc "},
            {"CheckBox5", "Edit6", "2"},       {"CheckBox6", "Edit7", "55"},
            {"CheckBox7", "Edit8", "All Jobs "},
        };
        for (const auto& c : cases) {
            p.Box(c.Box)->setChecked(true);
            QCOMPARE(p.Edit(c.Edit)->text(), QString::fromUtf8(c.Proposal));
            QVERIFY2(editable(c.Edit), c.Edit);
            // The user edits the proposal; it is the line's text.
            p.Edit(c.Edit)->setText(QStringLiteral("changed"));
            QCOMPARE(p.Item().Details[static_cast<std::size_t>(&c - cases.data())].Text, std::string("changed"));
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
        p.Box("CheckBox4")->setChecked(true);
        QCOMPARE(p.Edit("Edit5")->text(), QString());
        // Weapon level "Keins" proposes nothing.
        p.Get<QComboBox>("ComboBox9")->setCurrentIndex(0);
        p.Box("CheckBox5")->setChecked(true);
        QCOMPARE(p.Edit("Edit6")->text(), QString());
    }

    void allJobsChecksAndUnchecksAll() {
        Program p;
        p.Box("CheckBox50")->setChecked(true);
        p.Box("CheckBox71")->setChecked(true);
        for (const auto& row : JobMaskTable) QVERIFY(p.Box(row.Control.data())->isChecked());
        QVERIFY(p.Item().Jobs.all());
        p.Box("CheckBox45")->setChecked(false); // single boxes stay free
        QVERIFY(!p.Item().Jobs[3]);
        QVERIFY(p.Box("CheckBox71")->isChecked());
        p.Box("CheckBox71")->setChecked(false);
        for (const auto& row : JobMaskTable) QVERIFY(!p.Box(row.Control.data())->isChecked());
        QVERIFY(p.Item().Jobs.none());
        p.Click("Button2");
        QVERIFY(p.Edit("Edit15")->text().contains(QStringLiteral(",0,7,2,0,")));
    }

    void borderSwitchBothWays() {
        Program p;
        MainWindow& main = *p.windows.Main;
        auto* notebook = p.Get<QTabWidget>("TabbedNotebook1");
        auto* banner = p.Get<QLabel>("Image1");
        const QColor face = QApplication::palette().color(QPalette::Button);
        QVERIFY(face != QColor(Qt::white));
        auto windowColour = [](QWidget* w) { return w->palette().color(QPalette::Window); };
        const QColor amountColour = p.windows.Amount->palette().color(QPalette::Window);

        p.Box("CheckBox21")->setChecked(true);
        QVERIFY(main.Bordered());
        QVERIFY(!main.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(main.windowFlags().testFlag(Qt::WindowTitleHint));
        QVERIFY(main.isVisible());
        QVERIFY(banner->isHidden());
        QCOMPARE(notebook->y(), 32);
        // 537, less the frame's room, then 35 taller and 5 wider.
        const QSize bordered = main.size();
        QCOMPARE(bordered, QSize(601, 540));
        QCOMPARE(main.minimumSize(), main.maximumSize());
        QVERIFY(bordered.height() > notebook->geometry().bottom());
        QCOMPARE(windowColour(&main), face);
        QCOMPARE(windowColour(p.windows.SettingsBox.get()), face);
        QCOMPARE(windowColour(p.windows.DbPicker.get()), face);
        QCOMPARE(windowColour(p.windows.DataPicker.get()), face);
        // The amount dialog keeps its own look.
        QCOMPARE(p.windows.Amount->palette().color(QPalette::Window), amountColour);
        QVERIFY(p.Get<QLabel>("Panel2")->isVisible());

        p.Box("CheckBox21")->setChecked(false);
        QVERIFY(!main.Bordered());
        QVERIFY(main.windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(!banner->isHidden());
        QCOMPARE(notebook->y(), 176);
        QCOMPARE(main.size(), QSize(601, 681));
        QCOMPARE(windowColour(&main), QColor(Qt::white));
        QCOMPARE(windowColour(p.windows.SettingsBox.get()), QColor(Qt::white));
        QCOMPARE(windowColour(p.windows.DbPicker.get()), QColor(Qt::white));

        // Both ways again give the same sizes.
        p.Box("CheckBox21")->setChecked(true);
        QCOMPARE(main.size(), bordered);
        p.Box("CheckBox21")->setChecked(false);
        QCOMPARE(main.size(), QSize(601, 681));
    }

    void folderPickerFillsTheSettingsField() {
        Program p;
        QVERIFY(QDir(p.work.Path()).mkdir(QStringLiteral("picked")));
        const QString folder = p.work.Path(QStringLiteral("picked"));
        bool selected = false;
        p.prompt.OnDialog = [&](QDialog& dialog) {
            auto* picker = qobject_cast<FolderPicker*>(&dialog);
            if (!picker) return int(QDialog::Rejected);
            if (picker->Kind() == FolderKind::Db) selected = picker->SelectPath(folder);
            // The data picker is confirmed with nothing selected.
            QTest::mouseClick(picker->findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
            return dialog.result();
        };
        auto* settings = p.windows.SettingsBox.get();
        QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
        QVERIFY(selected);
        QCOMPARE(settings->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QDir::toNativeSeparators(folder));
        QCOMPARE(p.session.Config.DbFolder, QDir::toNativeSeparators(folder).toStdString());
        const QString dataBefore = settings->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text();
        QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);
        // Nothing selected: the field keeps its folder.
        QCOMPARE(settings->findChild<QLineEdit*>(QStringLiteral("Edit2"))->text(), dataBefore);
        QCOMPARE(p.session.Config.DataFolder, dataBefore.toStdString());

        // OK with "Einstellungen dauerhaft behalten." stores the folders.
        settings->findChild<QCheckBox*>(QStringLiteral("CheckBox1"))->setChecked(true);
        settings->findChild<QCheckBox*>(QStringLiteral("CheckBox2"))->setChecked(true);
        QTest::mouseClick(settings->findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
        QCOMPARE(settings->result(), int(QDialog::Accepted));
        QCOMPARE(ReadBytes(p.work.Path(QStringLiteral("conf.ini"))),
                 QDir::toNativeSeparators(folder).toStdString() + "\r\n" + dataBefore.toStdString() + "\r\n2\r\n4.0.0\r\n");
    }
};

QTEST_MAIN(FormTest)
#include "FormTest.moc"
