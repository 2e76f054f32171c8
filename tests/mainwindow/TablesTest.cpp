// The controls of the main window, the settings dialog and the pickers as the
// user meets them: names, captions, groups, pages, list entries, initial
// values and locks, written out here as literals.
#include "support/Files.h"
#include "support/qt/StartedProgram.h"
#include "support/qt/Widgets.h"

#include "mainwindow/MainWindow.h"
#include "mainwindow/Startup.h"
#include "settings/qt/FolderPicker.h"
#include "settings/qt/InfoDialog.h"
#include "settings/qt/SettingsDialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>

using namespace veltrik::ui;
using namespace veltrik::test;

namespace {

// Decodes the literal as UTF-8, so the byte escapes in the tables turn into umlauts:
// "M\xC3\xA4nnlich" becomes "Männlich". A hex escape takes in every hex digit that follows it, so
// an umlaut written this way must not be followed directly by a digit or a letter from a to f;
// split the literal there.
QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Adds a lookup by object name that starts at the main window. The dialogs use some of the same
// names for other controls, so they are searched from their own root in settingsDialogAndPickers.
struct Program : StartedProgram {
    QWidget* Find(const char* name) const { return Child<QWidget>(Windows.Main.get(), name); }
};

// Gives the title of the nearest enclosing group box. The walk starts at the parent, so a group
// box does not count as its own group, and with nested boxes the innermost one wins.
QString GroupOf(const QWidget* widget) {
    for (const QObject* up = widget->parent(); up; up = up->parent())
        if (const auto* group = qobject_cast<const QGroupBox*>(up)) return group->title();
    return QStringLiteral("<none>");
}

// Finds the notebook page that holds the widget, at any depth below it, and gives its tab text.
// The widget has to lie below the page, as isAncestorOf() is false for the page itself.
QString PageOf(const Program& p, const QWidget* widget) {
    const auto* notebook = p.Windows.Main->findChild<QTabWidget*>(QStringLiteral("TabbedNotebook1"));
    for (int i = 0; i < notebook->count(); ++i)
        if (notebook->widget(i)->isAncestorOf(widget)) return notebook->tabText(i);
    // Reached by controls that lie outside the notebook; pageErstellenAndTheChrome relies on this
    // text for the frame around the pages.
    return QStringLiteral("<none>");
}

// The buddy link leads from label to field, so the way back is a search through all labels of the
// main window. The first label whose buddy is this field wins, and its text is returned as set,
// with any mnemonic ampersand still in it.
QString LabelOf(const Program& p, const QWidget* field) {
    for (const auto* label : p.Windows.Main->findChildren<QLabel*>())
        if (label->buddy() == field) return label->text();
    return QStringLiteral("<none>");
}

QString CaptionOf(const QWidget* widget) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget)) return label->text();
    return QStringLiteral("<no caption>");
}

} // namespace

// Qt Test runs each private slot as one test. Every slot builds its own Program, so none depends
// on what another typed or clicked. A failed QCOMPARE or QVERIFY returns from the function it
// stands in, so the remaining rows of a table go unchecked after the first mismatch.
class TablesTest : public QObject {
    Q_OBJECT

private slots:
    // Checks the item fields in three passes: label, group, page and start value of each field,
    // then the entries of the combo boxes, then the text fields that are identified by their group
    // rather than by a label.
    void itemFieldsWithLabelsGroupsAndStartValues() {
        Program p;
        struct Row {
            const char* Control;
            const char* Label;
            const char* Initial;
        };
        // Initial is the text of a line edit or the current entry of a combo box. For example,
        // ComboBox6 has to start on "Keine" and Edit25 on "7".
        const std::vector<Row> rows{
            {"Edit16", "ID:", ""},          {"Edit17", "@item Name:", ""},
            {"Edit18", "Name:", ""},        {"Edit19", "Preis:", ""},
            {"Edit20", "Verkauf:", ""},     {"Edit21", "Gewicht:", ""},
            {"Edit22", "ATK:", ""},         {"Edit23", "VER:", ""},
            {"Edit24", "Weite:", ""},       {"ComboBox6", "Slot:", "Keine"},
            {"Edit25", "Upper:", "7"},      {"ComboBox7", "Geschlecht:", "Beide"},
            {"ComboBox8", "Refine:", "Ja"}, {"ComboBox9", "Waffen Lv:", "Keins"},
            {"Edit26", "View ID:", "0"},    {"Edit27", "Ben\xC3\xB6tigter Lv:", ""},
            {"Edit28", "Resname:", ""},     {"ComboBox10", "Typ:", "Usable Healing"},
        };
        for (const auto& row : rows) {
            QWidget* field = p.Find(row.Control);
            QCOMPARE(LabelOf(p, field), U(row.Label));
            QCOMPARE(GroupOf(field), QStringLiteral("Item Konstruktion:"));
            QCOMPARE(PageOf(p, field), QStringLiteral("Haupteigenschaften"));
            // The cast picks the check by the kind of control. A line edit must hold its start
            // text and accept input; anything else in the table is taken to be a combo box, so a
            // new row with another kind of control needs its own branch.
            if (auto* edit = qobject_cast<QLineEdit*>(field)) {
                QCOMPARE(edit->text(), U(row.Initial));
                QVERIFY(!edit->isReadOnly());
            } else {
                QCOMPARE(qobject_cast<QComboBox*>(field)->currentText(), U(row.Initial));
            }
        }

        // The entries stand in display order. The lists are compared position by position, so a
        // reordered entry fails just as a missing or an additional one does.
        const std::vector<std::pair<const char*, QStringList>> lists{
            {"ComboBox6", {"Keine", "1", "2", "3", "4"}},
            {"ComboBox7", {U("M\xC3\xA4nnlich"), "Weiblich", "Beide"}},
            {"ComboBox8", {"Ja", "Nein"}},
            {"ComboBox9", {"Keins", "1", "2", "3", "4"}},
            {"ComboBox10",
             {"Usable Healing", "Usable Other", "Misc", "Weapon", "Armor", "Card", "Pet Egg", "Pet Equipment", "Arrow",
              "Scrolls or skillitems (like gemstones)"}},
        };
        for (const auto& [name, entries] : lists) {
            auto* combo = qobject_cast<QComboBox*>(p.Find(name));
            QStringList shown;
            for (int i = 0; i < combo->count(); ++i) shown << combo->itemText(i);
            QCOMPARE(shown, entries);
            QVERIFY(combo->isEditable()); // also takes typed text
        }

        // Description and the two unidentified texts.
        const std::vector<std::tuple<const char*, const char*, const char*>> texts{
            {"Edit1", "Item Description:", "Haupteigenschaften"},
            {"Edit39", "Unidentifizierte item description:", "Extras"},
            {"Edit40", "Unidentifizierter item name:", "Extras"},
        };
        // These three are looked up by group title, not by LabelOf, and they have to start empty.
        for (const auto& [name, group, page] : texts) {
            QWidget* field = p.Find(name);
            QCOMPARE(GroupOf(field), U(group));
            QCOMPARE(PageOf(p, field), U(page));
            QCOMPARE(qobject_cast<QLineEdit*>(field)->text(), QString());
        }
    }

    // Goes through the check boxes row by row: caption, group, start state and page. The page has
    // no column of its own; it follows from the group.
    void boxesWithCaptionsAndGroups() {
        Program p;
        struct Box {
            const char* Control;
            const char* Caption;
            const char* Group;
        };
        // Captions are compared letter for letter, so a changed spelling has to be changed here
        // and in the window together. "Aus Datei gelesen" occurs twice, as CheckBox19 and
        // CheckBox20, and the group tells the two apart.
        const std::vector<Box> boxes{
            {"CheckBox42", "Novice", "Job:"},
            {"CheckBox43", "Super Novice", "Job:"},
            {"CheckBox44", "Swordman", "Job:"},
            {"CheckBox45", "Knight", "Job:"},
            {"CheckBox46", "K2", "Job:"},
            {"CheckBox47", "Crusader", "Job:"},
            {"CheckBox48", "C2", "Job:"},
            {"CheckBox49", "Mage", "Job:"},
            {"CheckBox50", "Wizard", "Job:"},
            {"CheckBox51", "Sage", "Job:"},
            {"CheckBox52", "Archer", "Job:"},
            {"CheckBox53", "Gunslinger", "Job:"},
            {"CheckBox54", "Hunter", "Job:"},
            {"CheckBox55", "Bard", "Job:"},
            {"CheckBox56", "Dancer", "Job:"},
            {"CheckBox57", "Acolyte", "Job:"},
            {"CheckBox58", "Priest", "Job:"},
            {"CheckBox59", "Monk", "Job:"},
            {"CheckBox60", "Merchant", "Job:"},
            {"CheckBox61", "Blacksmith", "Job:"},
            {"CheckBox62", "Alchemist", "Job:"},
            {"CheckBox63", "Thief", "Job:"},
            {"CheckBox64", "Assassin", "Job:"},
            {"CheckBox65", "Rouge", "Job:"},
            {"CheckBox66", "Ninja", "Job:"},
            {"CheckBox67", "Teakwon", "Job:"},
            {"CheckBox68", "Star Gladiator", "Job:"},
            {"CheckBox69", "Soul Linker", "Job:"},
            {"CheckBox70", "Wedding", "Job:"},
            {"CheckBox71", "All Jobs", "Job:"},
            {"CheckBox19", "Aus Datei gelesen", "Job:"},
            {"CheckBox72", "Upper", "Position des Equipment:"},
            {"CheckBox73", "Mid", "Position des Equipment:"},
            {"CheckBox74", "Lower", "Position des Equipment:"},
            {"CheckBox75", "Rechte Hand (Waffe)", "Position des Equipment:"},
            {"CheckBox76", "Linke Hand (Shild)", "Position des Equipment:"},
            {"CheckBox77", "Armor", "Position des Equipment:"},
            {"CheckBox78", "Garment", "Position des Equipment:"},
            {"CheckBox79", "Foot Gear", "Position des Equipment:"},
            {"CheckBox80", "Accessior 1", "Position des Equipment:"},
            {"CheckBox81", "Accessior 2", "Position des Equipment:"},
            {"CheckBox82", "Arrow", "Position des Equipment:"},
            {"CheckBox20", "Aus Datei gelesen", "Position des Equipment:"},
            {"CheckBox1", "Class:", "Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"},
            {"CheckBox2", "Attack:", "Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"},
            {"CheckBox3", "Defense:", "Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"},
            {"CheckBox4", "Equipped On:", "Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"},
            {"CheckBox5", "Weapon Level:", "Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"},
            {"CheckBox6", "Required Level:", "Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"},
            {"CheckBox7", "Applicable Job:", "Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"},
            {"CheckBox8", "Property:", "Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"},
            {"CheckBox9", "item_db2.txt", "In welche files soll geschrieben werden?"},
            {"CheckBox10", "idnum2itemdesctable.txt", "In welche files soll geschrieben werden?"},
            {"CheckBox11", "idnum2itemdisplaynametable.txt", "In welche files soll geschrieben werden?"},
            {"CheckBox12", "idnum2itemresnametable.txt", "In welche files soll geschrieben werden?"},
            {"CheckBox13", "num2itemdesctable.txt", "In welche files soll geschrieben werden?"},
            {"CheckBox14", "num2itemdisplaynametable.txt", "In welche files soll geschrieben werden?"},
            {"CheckBox15", "num2itemresnametable.txt", "In welche files soll geschrieben werden?"},
            {"CheckBox16", "itemslotcounttable.txt", "In welche files soll geschrieben werden?"},
            {"CheckBox17", "Job ins Hex format Convertieren", "Additional"},
            {"CheckBox18", "item_db2.sql", "Additional"},
        };
        for (const auto& box : boxes) {
            auto* check = qobject_cast<QCheckBox*>(p.Find(box.Control));
            // Stops before a null pointer is used and names the control, since the source position
            // alone is the same for all rows.
            QVERIFY2(check, box.Control);
            QCOMPARE(check->text(), U(box.Caption));
            QCOMPARE(GroupOf(check), U(box.Group));
            QVERIFY2(!check->isChecked(), box.Control);
            // The groups "Job:" and "Position des Equipment:" lie on "Haupteigenschaften", all
            // others in the table on "Extras". So CheckBox72 is expected on the first and
            // CheckBox9 on the second. QByteArray compares the characters; a plain == on two const
            // char* would compare addresses.
            const bool extras = QByteArray(box.Group) != "Job:" && QByteArray(box.Group) != "Position des Equipment:";
            QCOMPARE(PageOf(p, check), extras ? QStringLiteral("Extras") : QStringLiteral("Haupteigenschaften"));
        }
        QCOMPARE(p.Find("CheckBox9")->toolTip(), QStringLiteral("Schreibt die item_db2.txt"));
        // The detail fields beside their boxes: empty and locked.
        for (const char* name : {"Edit2", "Edit3", "Edit4", "Edit5", "Edit6", "Edit7", "Edit8", "Edit9"}) {
            auto* edit = qobject_cast<QLineEdit*>(p.Find(name));
            QCOMPARE(GroupOf(edit), U("Erweiterte Einstellungen f\xC3\xBCr die Data Tables:"));
            // Locked means read-only here, not disabled.
            QVERIFY(edit->text().isEmpty() && edit->isReadOnly());
        }
        auto* sql = p.Find("Edit38");
        QCOMPARE(GroupOf(sql), QStringLiteral("Additional"));
        // isHidden() asks about the field itself. !isVisible() would also hold for a field whose
        // window has not been shown, and so would prove nothing about this one.
        QVERIFY(sql->isHidden());
    }

    // Each file box chosen alone and "IN TXT DATEN EINF\xC3\x9CGEN" answered
    // with Ja: the one file written is the one its caption names, in the db
    // or the data folder.
    void eachFileBoxWritesTheFileItsCaptionNames() {
        // Control name and the file expected from it, relative to the program's working folder.
        // CheckBox18 belongs here although it sits in the "Additional" group and not among the
        // other file boxes.
        const std::vector<std::pair<const char*, const char*>> boxes{
            {"CheckBox9", "db/item_db2.txt"},
            {"CheckBox18", "db/item_db2.sql"},
            {"CheckBox10", "data/idnum2itemdesctable.txt"},
            {"CheckBox11", "data/idnum2itemdisplaynametable.txt"},
            {"CheckBox12", "data/idnum2itemresnametable.txt"},
            {"CheckBox13", "data/num2itemdesctable.txt"},
            {"CheckBox14", "data/num2itemdisplaynametable.txt"},
            {"CheckBox15", "data/num2itemresnametable.txt"},
            {"CheckBox16", "data/itemslotcounttable.txt"},
        };
        // A new Program for each row keeps the files and checked boxes of one row out of the next.
        for (const auto& [box, file] : boxes) {
            Program p; // the folders "db" and "data" of its working folder
            // mkdir() is false for a folder that already exists, so this also proves that the row
            // starts without either folder.
            QVERIFY(QDir(p.Path()).mkdir(QStringLiteral("db")) && QDir(p.Path()).mkdir(QStringLiteral("data")));
            qobject_cast<QCheckBox*>(p.Find(box))->setChecked(true);
            // Ja, and Ja to the warning that the (empty) line has no ID.
            p.Prompt.Answers = {PromptAnswer::Yes, PromptAnswer::Yes};
            // The answers have to be queued before this line, because click() emits its signal at
            // once and the prompts come up while it runs.
            qobject_cast<QPushButton*>(p.Find("Button14"))->click();
            // Collects the files of "db" first, then those of "data", each folder sorted by name,
            // which is the default of QDir. Names are noted with their folder, so a file of the
            // right name in the wrong folder is caught.
            QStringList written;
            for (const char* folder : {"db", "data"})
                for (const QString& name : QDir(p.Path(folder)).entryList(QDir::Files))
                    written << QString::fromLatin1(folder) + QLatin1Char('/') + name;
            // The item database file is appended to under its lock.
            QStringList expected{QString::fromLatin1(file)};
            // Only the "db/item_db2.txt" row expects two names. The lock file goes second because
            // the sorted listing puts the longer name after "item_db2.txt". The string_view makes
            // this a comparison of text, not of pointers.
            if (std::string_view(file) == "db/item_db2.txt") expected << QStringLiteral("db/item_db2.txt.lock");
            // Whole lists are compared, so a second file written by mistake fails the row as
            // surely as a missing one.
            QCOMPARE(written, expected);
        }
    }

    // Checks the output fields and buttons of the "Erstellen" page, then the controls around the
    // notebook.
    void pageErstellenAndTheChrome() {
        Program p;
        // The second column is the title of the group box around the field, compared exactly; the
        // one for Memo2 has no colon at its end.
        const std::vector<std::pair<const char*, const char*>> outputs{
            {"Edit15", "item DB script:"},
            {"Memo1", "idnum2itemdesctable.txt:"},
            {"Memo2", "idnum2itemdisplaynametable.txt"},
            {"Memo3", "idnum2itemresnametable.txt:"},
            {"Memo4", "num2itemdesctable.txt:"},
            {"Memo5", "num2itemdisplaynametable.txt:"},
            {"Memo6", "num2itemresnametable.txt:"},
            {"Memo7", "itemslotcounttable.txt:"},
        };
        for (const auto& [name, group] : outputs) {
            QWidget* field = p.Find(name);
            QCOMPARE(GroupOf(field), U(group));
            QCOMPARE(PageOf(p, field), QStringLiteral("Erstellen"));
            // Edit15 is a single-line edit and the Memo fields are multi-line ones. The two
            // classes share no text accessor, hence the two branches for the same rule: read-only
            // and empty.
            if (auto* edit = qobject_cast<QLineEdit*>(field))
                QVERIFY(edit->isReadOnly() && edit->text().isEmpty());
            else
                QVERIFY(qobject_cast<QPlainTextEdit*>(field)->isReadOnly() &&
                        qobject_cast<QPlainTextEdit*>(field)->toPlainText().isEmpty());
        }
        const std::vector<std::pair<const char*, const char*>> buttons{
            {"Button2", "ERSTELLEN"},     {"Button22", "ERSTELLEN2"},
            {"Button15", "IN ITEM_DB2"},  {"Button14", "IN TXT DATEN EINF\xC3\x9CGEN"},
            {"Button16", "UPDATE CHECK"},
        };
        for (const auto& [name, caption] : buttons) {
            QWidget* button = p.Find(name);
            QCOMPARE(CaptionOf(button), U(caption));
            QCOMPARE(PageOf(p, button), QStringLiteral("Erstellen"));
        }
        QVERIFY(p.Find("Button14")->font().bold());
        QVERIFY(p.Find("Button16")->font().bold());
        QCOMPARE(p.Find("Button16")->palette().color(QPalette::ButtonText), QColor(Qt::blue));

        // A mix of a check box and labels, which is why the text is read through CaptionOf.
        const std::vector<std::pair<const char*, const char*>> chrome{
            {"CheckBox21", "Border"},      {"Label3", "_"},       {"Label7", "X"},
            {"Label2", "Konfiguration"},   {"Label4", "item_db"}, {"Label6", "item_db2"},
            {"Label8", "Erstellte Items"},
        };
        for (const auto& [name, caption] : chrome) {
            QWidget* widget = p.Find(name);
            QCOMPARE(CaptionOf(widget), U(caption));
            QCOMPARE(PageOf(p, widget), QStringLiteral("<none>"));
        }
        QVERIFY(!qobject_cast<QCheckBox*>(p.Find("CheckBox21"))->isChecked());
        QWidget* title = p.Find("Panel2");
        // The position is relative to the parent widget: top left corner, 601 wide and 17 high.
        QCOMPARE(title->geometry(), QRect(0, 0, 601, 17));
        QVERIFY(title->font().bold());
        // Compares the two sizes instead of fixing a number. pointSizeF() gives -1 for a font set
        // in pixels, so both fonts need a size in points for this to hold.
        QVERIFY(p.Find("Label3")->font().pointSizeF() > title->font().pointSizeF());
    }

    // Checks the dialogs as they stand after the start, without showing them.
    void settingsDialogAndPickers() {
        Program p;
        SettingsDialog& settings = *p.Windows.SettingsBox;
        // The "Client:" row below OK adds its height, nothing else moves.
        QCOMPARE(settings.size(), QSize(302, 213 + SettingsDialog::kClientRowHeight));
        // Takes the root as a parameter because names repeat between windows: "CheckBox1" is
        // "Class:" in the main window but "Einstellungen dauerhaft behalten." in the settings
        // dialog.
        auto child = [](QWidget& parent, const char* name) { return Child<QWidget>(&parent, name); };
        QCOMPARE(CaptionOf(child(settings, "Label1")),
                 QStringLiteral("Bitte den Pfad zum data Ordner und zum db Ordner angeben."));
        for (const char* name : {"Button1", "Button2"})
            QCOMPARE(CaptionOf(child(settings, name)), QStringLiteral("..."));
        QCOMPARE(CaptionOf(child(settings, "CheckBox2")), QStringLiteral("Border"));
        QCOMPARE(CaptionOf(child(settings, "CheckBox1")), QStringLiteral("Einstellungen dauerhaft behalten."));
        QVERIFY(!qobject_cast<QCheckBox*>(child(settings, "CheckBox1"))->isChecked());
        QVERIFY(!qobject_cast<QCheckBox*>(child(settings, "CheckBox2"))->isChecked());
        QVERIFY(child(settings, "ListBox1")->isHidden());
        // The list is hidden but must still hold its four rows. They are counted through the
        // model, which works for any item view, so the exact list class does not matter.
        QCOMPARE(qobject_cast<QAbstractItemView*>(child(settings, "ListBox1"))->model()->rowCount(), 4);
        auto* ok = qobject_cast<QPushButton*>(child(settings, "OKButton"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        // The default button is the one that Enter presses in a dialog.
        QVERIFY(ok->isDefault());

        // Both pickers have to match in size, tree and OK button, so they share one set of checks.
        for (FolderPicker* picker : {p.Windows.DbPicker.get(), p.Windows.DataPicker.get()}) {
            QCOMPARE(picker->size(), QSize(298, 213));
            // The cast doubles as the check: it yields null for a control of another class.
            QVERIFY(qobject_cast<QTreeView*>(child(*picker, "ShellTreeView1")));
            auto* pickerOk = qobject_cast<QPushButton*>(child(*picker, "OKButton"));
            QCOMPARE(pickerOk->text(), QStringLiteral("OK"));
            QVERIFY(pickerOk->isDefault());
        }
        QCOMPARE(CaptionOf(child(*p.Windows.Info, "Button1")), QStringLiteral("Einlesen"));
        QVERIFY(qobject_cast<QListWidget*>(child(*p.Windows.Info, "ListBox1")));
    }

    void closeBoxAndEscapeCancelTheDialogs() {
        // The close box (which a window manager draws in any case) and Escape
        // end a picker or the settings dialog opened from the main window as
        // their cancel: nothing picked or typed there holds.
        Program p;
        // A reference, not a copy, so the comparisons below read the settings as they are after
        // each cancel.
        veltrik::Settings& config = p.Workspace.Config;
        // The QVERIFY inside returns from this lambda only, not from the test. The visibility
        // checks after each call are therefore what stops the test when a dialog stays open.
        const auto closeBy = [](QDialog* dialog, bool escape) {
            if (escape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QVERIFY(dialog->close());
        };
        // Runs both ways of cancelling on the same Program, the close box first. The second pass
        // so also depends on the first having left the dialogs and settings as they were.
        for (const bool escape : {false, true}) {
            for (FolderPicker* picker : {p.Windows.DbPicker.get(), p.Windows.DataPicker.get()}) {
                picker->show();
                // The root folder exists on every system and differs from the configured "db" and
                // "data", so a pick that slipped through would show in the settings.
                QVERIFY(picker->SelectPath(QDir::rootPath()));
                closeBy(picker, escape);
                QVERIFY2(!picker->isVisible(), qPrintable(picker->objectName()));
                // Rejected is 0, which is also the result of a dialog that has not been ended yet.
                // The visibility check above has to go with it to prove that the dialog was
                // closed.
                QCOMPARE(picker->result(), int(QDialog::Rejected));
            }
            QCOMPARE(config.DbFolder, std::string("db"));
            QCOMPARE(config.DataFolder, std::string("data"));

            SettingsDialog* dialog = p.Windows.SettingsBox.get();
            dialog->ShowSettings();
            dialog->show();
            auto* keep = dialog->findChild<QCheckBox*>(QStringLiteral("CheckBox1"));
            // Remembers the state instead of assuming one. The box is then flipped from it, so
            // there is a real change to undo whatever the start value was.
            const bool kept = keep->isChecked();
            dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("elsewhere"));
            keep->setChecked(!kept);
            closeBy(dialog, escape);
            QVERIFY(!dialog->isVisible());
            QCOMPARE(dialog->result(), int(QDialog::Rejected));
            QCOMPARE(config.DbFolder, std::string("db"));
            // The field itself must be back at "db", not just the settings behind it; otherwise
            // "elsewhere" would still stand there.
            QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("Edit1"))->text(), QStringLiteral("db"));
            QCOMPARE(keep->isChecked(), kept);
            QVERIFY(!dialog->EndChosen());
        }
        // Covers both passes: no cancel may have raised a prompt.
        QVERIFY(p.Prompt.Messages.empty());
        // Compared with the text the file had at the start, so a cancel that rewrites the file
        // with other content is caught too.
        QCOMPARE(veltrik::test::GetFile(p.Work / "conf.ini"), kStartedSettingsFile);

        // OK still takes what the dialog shows.
        for (QDialog* dialog :
             std::vector<QDialog*>{p.Windows.SettingsBox.get(), p.Windows.DbPicker.get(), p.Windows.DataPicker.get()}) {
            // Shown first so that the click goes to a visible button, as it would for a user.
            dialog->show();
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("OKButton")), Qt::LeftButton);
            QVERIFY(!dialog->isVisible());
            // The counterpart to the Rejected checks above: the same dialogs, after two cancels
            // each, must still end as accepted through OK.
            QCOMPARE(dialog->result(), int(QDialog::Accepted));
        }
    }

    // After setText() a line edit has its cursor at the end and shows the tail of a long text.
    // This test wants the created line to be shown from its beginning.
    void itemLineShownFromItsStart() {
        Program p;
        p.Windows.Main->show();
        QTest::keyClicks(qobject_cast<QLineEdit*>(p.Find("Edit16")), QStringLiteral("30001"));
        // 300 characters are meant to make the line much longer than the field can show, since a
        // short text would look the same with the cursor at either end.
        QTest::keyClicks(qobject_cast<QLineEdit*>(p.Find("Edit17")), QString(300, QLatin1Char('N')));
        QTest::mouseClick(qobject_cast<QPushButton*>(p.Find("Button2")), Qt::LeftButton);
        auto* line = qobject_cast<QLineEdit*>(p.Find("Edit15"));
        // The ID comes first, then a comma and the name from Edit17. Checking the start proves
        // that the button filled the line; an empty field would also have its cursor at 0.
        QVERIFY(line->text().startsWith(QStringLiteral("30001,NNN")));
        QCOMPARE(line->cursorPosition(), 0);
    }
};

QTEST_MAIN(TablesTest)
#include "TablesTest.moc"
