// Start-up, close and the chrome of the main window.
#include "support/Files.h"
#include "support/qt/StartedProgram.h"
#include "support/qt/Widgets.h"

#include "common/CursorFiles.h"
#include "common/qt/AppCursor.h"
#include "lists/qt/ListWindow.h"
#include "mainwindow/Artwork.h"
#include "mainwindow/CreatePage.h"
#include "mainwindow/ExtrasPage.h"
#include "mainwindow/MainWindow.h"
#include "mainwindow/Startup.h"
#include "scripts/qt/ScriptPage.h"
#include "scripts/qt/AmountDialog.h"
#include "settings/qt/FolderPicker.h"
#include "settings/qt/InfoDialog.h"
#include "settings/qt/SettingsDialog.h"

#include <deque>
#include <QAction>
#include <QApplication>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QScreen>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <tuple>

using namespace veltrik::ui;
using namespace veltrik::test;

namespace {

const std::string kFileOf = "db\r\ndata\r\n";

// Reads the look back from the main window's own check box, so w.Main must exist; the window need
// not be shown for it.
bool BorderChecked(AppWindows& w) { return Child<QCheckBox>(w.Main.get(), "CheckBox21")->isChecked(); }

} // namespace

// Drives the start, the running and the end of the main window through its real widgets, with a
// recording prompt answering message boxes and modal dialogs. Qt Test runs the private slots as
// tests, and a slot ending in _data fills the rows for the slot of the same name. The class has no
// fields: a test makes its own folder, prompt, workspace and windows, either by hand when it must
// watch the start itself or through StartedProgram. What outlives a test is process-wide, such as
// the application cursor.
class StartupTest : public QObject {
    Q_OBJECT

private slots:
    // With no conf.ini the settings dialog runs inside CreateWindows, between the making of the
    // main window and that of the later ones. The callback therefore checks the state at that
    // moment, and the rest is checked after the return.
    void withoutSettingsFileTheDialogComesFirst() {
        TempDir work;
        // conf.ini is looked up in the current directory, so the empty folder has to be entered
        // before the windows are made.
        work.EnterAsCurrentDirectory();
        RecordingPrompt prompt;
        veltrik::Workspace workspace;
        // Declared after the workspace, the prompt and the folder, so it is destroyed first and
        // the windows never outlive what they were made with.
        AppWindows w;
        // This and the next two start at the values the test does not want (false, "unset", true),
        // so a callback that never ran fails the checks below.
        bool mainHidden = false;
        QString edit1 = QStringLiteral("unset");
        bool boxes = true;
        // Runs in place of the user while CreateWindows is still on the stack. It captures by
        // reference because w is being filled at that time: Main is set already, ItemDb2 must
        // still be null.
        prompt.OnExec = [&](QDialog& dialog) {
            mainHidden = w.Main && !w.Main->isVisible();
            edit1 = Child<QLineEdit>(&dialog, "Edit1")->text();
            boxes = Child<QCheckBox>(&dialog, "CheckBox1")->isChecked() ||
                    Child<QCheckBox>(&dialog, "CheckBox2")->isChecked();
            // The later windows do not exist yet.
            dialog.done(w.ItemDb2 ? 99 : QDialog::Accepted);
        };
        CreateWindows(workspace, w);
        // The recorded name is the dialog's object name, TAboutBox3, which the table below ties to
        // SettingsBox. The list also proves that no second dialog ran.
        QCOMPARE(prompt.Dialogs, QStringList{QStringLiteral("TAboutBox3")});
        QVERIFY(mainHidden);
        QCOMPARE(edit1, QString());
        QVERIFY(!boxes);
        QVERIFY(prompt.Messages.empty());

        // All nine windows, with their names and captions.
        const std::vector<std::pair<QWidget*, QString>> windows{
            {w.Main.get(), QStringLiteral("TForm1")},           {w.DbPicker.get(), QStringLiteral("TAboutBox")},
            {w.DataPicker.get(), QStringLiteral("TAboutBox1")}, {w.Info.get(), QStringLiteral("TAboutBox2")},
            {w.ItemDb.get(), QStringLiteral("TForm4")},         {w.SettingsBox.get(), QStringLiteral("TAboutBox3")},
            {w.ItemDb2.get(), QStringLiteral("TForm8")},        {w.Created.get(), QStringLiteral("TForm7")},
            {w.Amount.get(), QStringLiteral("TAboutBox4")},
        };
        // The null check comes first, since the lines after it dereference the window. A start
        // that asked for the folders must still leave the windows hidden: showing the main window
        // is a separate step.
        for (const auto& [window, name] : windows) {
            QVERIFY2(window, qPrintable(name));
            QCOMPARE(window->objectName(), name);
            QVERIFY(!window->isVisible());
        }
        QCOMPARE(w.Main->windowTitle(), QStringLiteral("Kaldo's Veltrik 4.0.0"));
        QCOMPARE(Child<QLabel>(w.Main.get(), "Panel2")->text(), QStringLiteral("Kaldo's Veltrik 4.0.0"));
        QCOMPARE(w.SettingsBox->windowTitle(), QStringLiteral("Ordner Einstellungen"));
        QCOMPARE(w.DbPicker->windowTitle(), QStringLiteral("Pfad zum DB Ordner"));
        QCOMPARE(w.DataPicker->windowTitle(), QStringLiteral("Pfad zum Data Ordner"));
        QCOMPARE(w.Info->windowTitle(), QStringLiteral("Info"));
        // The dialog was accepted with both boxes clear, so the window keeps the frameless look
        // checked below.
        QVERIFY(!BorderChecked(w));
        QCOMPARE(CurrentCursorFile(), std::string("cur\\cursor.anis"));

        // The main window's frame and parts.
        QVERIFY(w.Main->windowFlags().testFlag(Qt::FramelessWindowHint));
        // The place holds on a screen with room for the right edge at 447 + 601 = 1048 and the
        // bottom at 127 + 681 = 808. A smaller screen moves the window, see
        // placedIntoASmallScreen.
        QCOMPARE(w.Main->geometry(), QRect(447, 127, 601, 681));
        QCOMPARE(w.Main->palette().color(QPalette::Window), QColor(Qt::white));
        auto* notebook = Child<QTabWidget>(w.Main.get(), "TabbedNotebook1");
        // The pages start at 176, below the banner of 150. In the bordered look, without the
        // banner, they move up to 32.
        QCOMPARE(notebook->geometry(), QRect(12, 176, 577, 497));
        QStringList pages;
        for (int i = 0; i < notebook->count(); ++i) pages << notebook->tabText(i);
        // The order matters beyond the titles: the tests reach pages by index, with 1 for the
        // script page, 2 for the extras and 3 for the create page.
        QCOMPARE(pages, (QStringList{QStringLiteral("Haupteigenschaften"), QStringLiteral("Itemscript"),
                                     QStringLiteral("Extras"), QStringLiteral("Erstellen")}));
        // QCOMPARE wants the same type on both sides, hence the cast of the page to its base.
        QCOMPARE(notebook->widget(1), static_cast<QWidget*>(w.Main->Scripts()));
        auto* banner = Child<QLabel>(w.Main.get(), "Image1");
        QCOMPARE(banner->size(), QSize(600, 150));
        QVERIFY(!banner->pixmap().isNull());
        // isHidden tells whether the widget itself was hidden. isVisible would be false for any
        // child here, because the main window has not been shown yet.
        QVERIFY(!banner->isHidden());
        for (const char* hidden : {"Edit41", "Edit42", "Edit38"})
            QVERIFY(Child<QLineEdit>(w.Main.get(), hidden)->isHidden());
        // Object name and text of each entry. The & in "Be&enden" marks the access key and belongs
        // to the text the action returns.
        const std::vector<std::pair<const char*, QString>> menu{{"Configuration1", QStringLiteral("Configuration")},
                                                                {"Beenden1", QStringLiteral("Be&enden")},
                                                                {"itemdbFenster1", QStringLiteral("item_db Fenster")},
                                                                {"itemdb2Fenster1", QStringLiteral("item_db2 Fenster")},
                                                                {"Erstellteitems1", QStringLiteral("Erstellte items")}};
        for (const auto& [name, text] : menu)
            QCOMPARE(w.Main->findChild<QAction*>(QString::fromUtf8(name))->text(), text);
        // The top menus stay out of sight while their entries remain live actions: other tests
        // find these by name and trigger them.
        for (const char* top : {"Programm1", "Ansicht1"})
            QVERIFY(!w.Main->findChild<QMenu*>(QString::fromUtf8(top))->menuAction()->isVisible());
        QCOMPARE(w.Main->TrayIcon()->toolTip(), QStringLiteral("Veltrik"));
    }

    // The code answers two questions at once. The dialog asks at the start for 0 and 3, and the
    // window has a border for 2 and 3, so 1 means neither.
    void optionCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("bordered");
        QTest::newRow("0") << "0" << true << false;
        QTest::newRow("1") << "1" << false << false;
        QTest::newRow("2") << "2" << false << true;
        QTest::newRow("3") << "3" << true << true;
        // The line is compared as it stands: with its leading space " 2" is not the code 2, and
        // the start behaves as for 1, without dialog and without border.
        QTest::newRow("other text") << " 2" << false << false;
    }

    // Starts on a complete file once for each code and checks both effects, the dialog and the
    // look.
    void optionCodes() {
        QFETCH(QString, code);
        QFETCH(bool, asks);
        QFETCH(bool, bordered);
        TempDir work;
        work.EnterAsCurrentDirectory();
        // An older version and a fifth line are there on purpose: neither may cause a message or
        // disturb the reading of the first three lines.
        PutFile(work / "conf.ini", kFileOf + code.toStdString() + "\r\n3.1.0\r\nextra\r\n");
        RecordingPrompt prompt;
        QString edit1, edit2;
        // Rejecting the dialog must change nothing: the folder read from the file and the look of
        // the stored code are checked after it. For code 3 the window is thus bordered although
        // the dialog was dismissed.
        prompt.OnExec = [&](QDialog& dialog) {
            edit1 = Child<QLineEdit>(&dialog, "Edit1")->text();
            edit2 = Child<QLineEdit>(&dialog, "Edit2")->text();
            dialog.done(QDialog::Rejected);
        };
        veltrik::Workspace workspace;
        AppWindows w;
        CreateWindows(workspace, w);
        // The callback runs only where the code asks, so its two texts are compared in that case
        // alone; for 1 and 2 they stay empty.
        QCOMPARE(prompt.Dialogs.size(), asks ? 1 : 0);
        if (asks) {
            QCOMPARE(edit1, QStringLiteral("db"));
            QCOMPARE(edit2, QStringLiteral("data"));
        }
        QVERIFY(prompt.Messages.empty());
        QCOMPARE(workspace.Config.DbFolder, std::string("db"));
        QCOMPARE(BorderChecked(w), bordered);
        // The parts of the look go together: with a border the banner is hidden, the frameless
        // flag is off and the pages move up from 176 to 32. A change to one has to carry the
        // others along.
        QCOMPARE(Child<QLabel>(w.Main.get(), "Image1")->isHidden(), bordered);
        QCOMPARE(w.Main->windowFlags().testFlag(Qt::FramelessWindowHint), !bordered);
        QCOMPARE(Child<QTabWidget>(w.Main.get(), "TabbedNotebook1")->y(), bordered ? 32 : 176);
    }

    // Rows for a conf.ini that ends before the option code. The message names the first missing
    // line, and the last column before "defer" holds the bytes the file must have afterwards.
    void shortSettingsFileIsReportedOnceAndAsks_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("missing"); // the message after the file name
        QTest::addColumn<QString>("db");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("keepWithBorder"); // how the dialog is answered
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<bool>("defer"); // as the program starts: the rest after the first paint
        // Gives each row twice, so four cases make eight runs: a short file has to be handled
        // alike whether the later windows are made at once or deferred.
        for (const bool defer : {false, true}) {
            // Starts a row whose tag tells the two passes apart, for example "empty" and "empty,
            // deferred". It returns the row by reference so that the values can be streamed into
            // it, in the order of the columns above.
            const auto row = [defer](const char* name) -> QTestData& {
                return QTest::addRow("%s%s", name, defer ? ", deferred" : "");
            };
            row("empty") << QByteArray() << " ist leer: Zeile 1 (Pfad zum DB Ordner) fehlt."
                         << ""
                         << "" << false << QByteArray() << defer;
            row("one line") << QByteArray("db\r\n") << " hat nur 1 Zeile: Zeile 2 (Pfad zum Data Ordner) fehlt."
                            << "db"
                            << "" << false << QByteArray("db\r\n") << defer;
            row("two lines") << QByteArray("db\ndata") << " hat nur 2 Zeilen: Zeile 3 (Optionscode) fehlt."
                             << "db"
                             << "data" << false << QByteArray("db\ndata") << defer;
            // The one case that writes. Both boxes ticked give code 2, no question next time and a
            // border, and the file grows from two lines to four with the version as the last.
            row("two lines, kept with Border")
                << QByteArray("db\r\ndata\r\n") << " hat nur 2 Zeilen: Zeile 3 (Optionscode) fehlt."
                << "db"
                << "data" << true << QByteArray("db\r\ndata\r\n2\r\n4.0.0\r\n") << defer;
        }
    }

    // The order under test is one error box first, then the settings dialog filled with what could
    // be read, then the rest of the start.
    void shortSettingsFileIsReportedOnceAndAsks() {
        QFETCH(QByteArray, file);
        QFETCH(QString, missing);
        QFETCH(QString, db);
        QFETCH(QString, data);
        QFETCH(bool, keepWithBorder);
        QFETCH(QByteArray, after);
        QFETCH(bool, defer);
        TempDir work;
        work.EnterAsCurrentDirectory();
        PutFile(work / "conf.ini", file.toStdString());
        RecordingPrompt prompt;
        veltrik::Workspace workspace;
        AppWindows w;
        QString edit1, edit2;
        // The message count as the dialog opens. 99 cannot pass for the expected 1 if the callback
        // never runs.
        std::size_t messagesBefore = 99;
        bool mainHidden = false;
        prompt.OnExec = [&](QDialog& dialog) {
            messagesBefore = prompt.Messages.size();
            mainHidden = w.Main && !w.Main->isVisible();
            edit1 = Child<QLineEdit>(&dialog, "Edit1")->text();
            edit2 = Child<QLineEdit>(&dialog, "Edit2")->text();
            // Both boxes take the same value, so the answer is either code 2 or nothing to keep.
            // Without the ticks the short file must stay byte for byte as it was.
            Child<QCheckBox>(&dialog, "CheckBox1")->setChecked(keepWithBorder);
            Child<QCheckBox>(&dialog, "CheckBox2")->setChecked(keepWithBorder);
            // Clicks the real button instead of calling done(), so that the dialog's own handling
            // of OK, including the writing of conf.ini, takes part.
            Child<QPushButton>(&dialog, "OKButton")->click();
        };
        // With defer set, the call returns without the later windows; MakeDeferred below brings
        // them.
        CreateWindows(workspace, w, defer);
        // One box naming the file, then the dialog as without a file.
        QCOMPARE(prompt.Texts(PromptKind::Error),
                 QStringList{QStringLiteral("Die Einstellungsdatei \"conf.ini\"") + missing});
        QCOMPARE(prompt.Messages.size(), std::size_t(1));
        QCOMPARE(prompt.Dialogs, QStringList{QStringLiteral("TAboutBox3")});
        // One message was there already when the dialog opened, so the user reads the reason
        // before being asked.
        QCOMPARE(messagesBefore, std::size_t(1));
        QVERIFY(mainHidden);
        QCOMPARE(edit1, db);
        QCOMPARE(edit2, data);
        // Start-up goes on with every window; the Border box follows an
        // option code only once one is stored.
        QCOMPARE(!w.Created, defer);
        // Called in both passes. Where the windows exist already it must do no harm, and in
        // neither pass may it ask for the folders again: the dialog list is compared a second time
        // below.
        w.MakeDeferred();
        QVERIFY(w.Created && w.Amount && w.ItemDb2 && w.Info && w.ItemDb);
        QVERIFY(w.SettingsBox && w.DbPicker && w.DataPicker);
        QCOMPARE(prompt.Dialogs, QStringList{QStringLiteral("TAboutBox3")});
        QCOMPARE(BorderChecked(w), keepWithBorder);
        QCOMPARE(QByteArray::fromStdString(GetFile(work / "conf.ini")), after);
    }

    // Three ways to end the program. "X" is a label to click; the other two are the object names
    // of actions, passed to findChild as they are.
    void closeWritesTheVersionLine_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("X") << "X";
        QTest::newRow("tray Exit") << "Exit1";
        QTest::newRow("menu Beenden") << "Beenden1";
    }

    void closeWritesTheVersionLine() {
        QFETCH(QString, how);
        StartedProgram program(kFileOf + "1\r\n3.9.9\r\nfour\r\nfive\r\n");
        // The names refer to the members of program and are no copies, so prompt.Answers and w
        // below act on the running program.
        auto& [work, prompt, workspace, w] = program;
        w.Main->show();
        QSignalSpy closed(w.Main.get(), &MainWindow::Closed);
        if (how == QLatin1String("X"))
            QTest::mouseClick(Child<QLabel>(w.Main.get(), "Label7"), Qt::LeftButton);
        else
            w.Main->findChild<QAction*>(how)->trigger();
        // Exactly one signal, whichever way was taken: the tray and menu actions must not close
        // the window a second time.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w.Main->isVisible());
        QCOMPARE(GetFile(work / "conf.ini"), kFileOf + "1\r\n4.0.0\r\nfour\r\nfive\r\n");
        QVERIFY(prompt.Messages.empty());
    }

    // Ending with unsaved lines asks one question. The program may end only if the answer is No or
    // the save succeeds; Cancel, a closed box or a failed save leaves it running with the lines
    // still in memory.
    void endingWithUnsavedListsAsksOnce() {
        struct Case {
            const char* Name;
            bool Unsaved;
            bool FileWritable;
            std::deque<PromptAnswer> Answers;
            int Questions;
            bool Ends;
            std::string File; // created.txt afterwards
        };
        // For example "Ja saves and ends": the file holds "1,old", the list adds "30001,added",
        // one question is answered Yes, the window closes and the file holds both lines. In the
        // last case File is not compared, as there is a folder in its place.
        const Case cases[] = {
            {"nothing unsaved", false, true, {}, 0, true, "1,old\n"},
            {"Abbrechen keeps running", true, true, {PromptAnswer::Cancel}, 1, false, "1,old\n"},
            {"box closed keeps running", true, true, {PromptAnswer::Closed}, 1, false, "1,old\n"},
            {"Nein ends without saving", true, true, {PromptAnswer::No}, 1, true, "1,old\n"},
            {"Ja saves and ends", true, true, {PromptAnswer::Yes}, 1, true, "1,old\n30001,added\n"},
            {"a failed save keeps running", true, false, {PromptAnswer::Yes}, 1, false, ""},
        };
        // A fresh program for each case, since one that has ended cannot be closed again. The
        // checks carry the case's name because they share the same lines.
        for (const Case& c : cases) {
            StartedProgram program(kFileOf + "1\r\n4.0.0\r\n");
            auto& [work, prompt, workspace, w] = program;
            PutFile(work / "created.txt", "1,old\n");
            // The list has to be loaded before a line is added, otherwise the save would not hold
            // "1,old" beside the new line.
            QVERIFY(w.Created->Open());
            w.Created->hide(); // the lines stay in memory
            if (c.Unsaved) w.Created->AddLine("30001,added");
            // The loaded file is replaced by a folder of the same name. Writing a file there fails
            // whatever rights the test runs with, which a read-only file would not ensure.
            if (!c.FileWritable) {
                QVERIFY(QFile::remove(QString::fromStdString(work / "created.txt")));
                QVERIFY(QDir(QString::fromStdString(work.Path())).mkdir(QStringLiteral("created.txt")));
            }
            w.Main->show();
            // Forgets what the start may have recorded, so the counts below belong to the closing
            // alone.
            prompt.Messages.clear();
            prompt.Answers = c.Answers;
            QSignalSpy closed(w.Main.get(), &MainWindow::Closed);
            w.Main->close();
            const QStringList warnings = prompt.Texts(PromptKind::Warning);
            QVERIFY2(warnings.size() == c.Questions, c.Name);
            // Guarded because the list of warnings is empty when nothing was unsaved, and index 0
            // would be out of range.
            if (c.Questions) QCOMPARE(warnings[0], QStringLiteral("Ungespeicherte Listen speichern?"));
            QVERIFY2(closed.count() == (c.Ends ? 1 : 0), c.Name);
            QVERIFY2(w.Main->isVisible() == !c.Ends, c.Name);
            if (c.FileWritable)
                QVERIFY2(GetFile(work / "created.txt") == c.File, c.Name);
            else
                QVERIFY2(prompt.Texts(PromptKind::Error).size() == 1, c.Name);
            // A program kept running must not lose track of the lines: the list still counts as
            // unsaved, and the next close can ask again.
            if (!c.Ends) QVERIFY2(w.Created->List().Unsaved(), c.Name);
        }
    }

    // The ending save of a shown list whose file another program changed
    // where the list did too: the question of the merge; Abbrechen keeps the
    // program running with nothing written, the file's version ends it.
    void endingSaveAsksAboutLinesBothChanged() {
        // The two answers differ in the end state but not in the file: Cancel keeps the window and
        // the unsaved line, No closes and drops the line.
        for (const PromptAnswer answer : {PromptAnswer::Cancel, PromptAnswer::No}) {
            StartedProgram program;
            auto& [work, prompt, workspace, w] = program;
            std::filesystem::create_directory(work / "db");
            PutFile(work / "db/item_db2.txt", "501,Red_Potion\r\n502,Orange_Potion\r\n");
            QVERIFY(w.ItemDb2->Open());
            w.ItemDb2->AddLine("30001,added");
            // Another program changes the last line, next to the one added.
            PutFile(work / "db/item_db2.txt", "501,Red_Potion\r\n502,Orange_Potion_2\r\n");
            w.Main->show();
            // Taken in order: Yes to saving the lists, then the answer under test to the question
            // of the merge that the save raises.
            prompt.Answers = {PromptAnswer::Yes, answer};
            QSignalSpy closed(w.Main.get(), &MainWindow::Closed);
            w.Main->close();
            const QStringList warnings = prompt.Texts(PromptKind::Warning);
            QCOMPARE(warnings.size(), 2);
            QVERIFY2(warnings[1].contains(QStringLiteral("Die Zeilen ab 2")), qPrintable(warnings[1]));
            QVERIFY(warnings[1].contains(QStringLiteral("502,Orange_Potion_2")));
            QCOMPARE(prompt.Messages[1].Buttons, PromptButtons::KeepMineFileCancel);
            QCOMPARE(GetFile(work / "db/item_db2.txt"), std::string("501,Red_Potion\r\n502,Orange_Potion_2\r\n"));
            QCOMPARE(closed.count(), answer == PromptAnswer::Cancel ? 0 : 1);
            QCOMPARE(w.ItemDb2->List().Unsaved(), answer == PromptAnswer::Cancel);
            QVERIFY(prompt.Texts(PromptKind::Error).isEmpty());
        }
    }

    // The update check ends the program, so it passes the same question about unsaved lists.
    // Cancel there must stop the whole step: no updater, no closing.
    void updateCheckCancelledAtTheQuestionStartsNothing() {
        StartedProgram program(kFileOf + "1\r\n4.0.0\r\n");
        auto& [work, prompt, workspace, w] = program;
        int started = 0;
        // Replaces the launcher by a counter, so that no process is started and an unwanted launch
        // shows as 1.
        w.Main->SetUpdaterLauncher([&](const QString&) { ++started; });
        w.ItemDb2->AddLine("30001,added");
        w.Main->show();
        prompt.Answers = {PromptAnswer::Cancel};
        QSignalSpy closed(w.Main.get(), &MainWindow::Closed);
        w.Main->StartUpdater();
        QCOMPARE(started, 0);
        QCOMPARE(closed.count(), 0);
        QVERIFY(w.Main->isVisible());
    }

    // A failed write of conf.ini is reported but does not hold the program back, unlike a failed
    // save of a list, where the user's lines would be lost.
    void closeEndsAlsoWhenTheWriteFails() {
        StartedProgram program(kFileOf + "1\r\n3.9.9\r\n");
        auto& [work, prompt, workspace, w] = program;
        // The start may have reported errors of its own, so the closing is measured as one more
        // than this count.
        const auto errorsAtStart = prompt.Texts(PromptKind::Error).size();
        // A folder where the settings file should be: the write fails.
        QVERIFY(QFile::remove(QString::fromStdString(work / "conf.ini")));
        QVERIFY(QDir(QString::fromStdString(work.Path())).mkdir(QStringLiteral("conf.ini")));
        w.Main->show();
        QSignalSpy closed(w.Main.get(), &MainWindow::Closed);
        w.Main->close();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w.Main->isVisible());
        QCOMPARE(prompt.Texts(PromptKind::Error).size(), errorsAtStart + 1);
        QVERIFY(QFileInfo(QString::fromStdString(work / "conf.ini")).isDir());
    }

    void updateCheckWritesThenStartsTheUpdater() {
        // The version line is replaced, not compared: even 9.9.9 becomes 4.0.0, and option code 2
        // stays.
        StartedProgram program(kFileOf + "2\r\n9.9.9\r\n");
        auto& [work, prompt, workspace, w] = program;
        w.Main->show();
        QString started;
        std::string fileWhenStarted;
        // Reads conf.ini at the moment of the launch. A look after the click would not show
        // whether the file was written before the updater started or after it.
        w.Main->SetUpdaterLauncher([&](const QString& program) {
            started = program;
            fileWhenStarted = GetFile(work / "conf.ini");
        });
        QSignalSpy closed(w.Main.get(), &MainWindow::Closed);
        Child<QWidget>(w.Main.get(), "Button16")->setFocus();
        QTest::mouseClick(Child<QWidget>(w.Main.get(), "Button16"), Qt::LeftButton);
        // The updater is expected beside the program's own file, not in the current directory,
        // which here is the test's folder.
        QCOMPARE(started, QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QStringLiteral("/update")));
        QCOMPARE(fileWhenStarted, kFileOf + "2\r\n4.0.0\r\n");
        QVERIFY(closed.count() >= 1);
        QVERIFY(!w.Main->isVisible());
    }

    // Uses the real launcher, unlike the tests that set their own. A missing updater is reported,
    // and the program then ends as usual.
    void aMissingUpdaterIsNamedBeforeTheEnd() {
        StartedProgram program(kFileOf + "1\r\n3.9.9\r\n");
        auto& [work, prompt, workspace, w] = program;
        const QString updater = MainWindow::UpdaterProgram();
        // With an updater present the click would really start it, and no error would appear.
        if (QFileInfo::exists(updater)) QSKIP("an updater beside the test program");
        w.Main->show();
        // The box comes while the window still shows: the end would take it away.
        bool shownWithTheBox = false;
        QSignalSpy closed(w.Main.get(), &MainWindow::Closed);
        // Runs as Closed is sent and notes whether the box had been recorded by then. A count
        // taken after the click could not tell which came first.
        QObject::connect(w.Main.get(), &MainWindow::Closed, w.Main.get(),
                         [&] { shownWithTheBox = !prompt.Messages.empty(); });
        QTest::mouseClick(Child<QWidget>(w.Main.get(), "Button16"), Qt::LeftButton);
        QCOMPARE(prompt.Texts(PromptKind::Error),
                 QStringList{QStringLiteral("Das Update-Programm \"%1\" fehlt.").arg(updater)});
        QVERIFY(shownWithTheBox);
        // Then the end as ever: conf.ini written, the window gone.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!w.Main->isVisible());
        QCOMPARE(GetFile(work / "conf.ini"), kFileOf + "1\r\n4.0.0\r\n");

        // A program file that is there but does not start is named too.
        const std::string notRunnable = work / "update";
        // A file that exists gets past a test for existence, but plain text cannot be started as a
        // program, which leads to the second message.
        PutFile(notRunnable, "not a program");
        QString thrown;
        try {
            MainWindow::LaunchProgram(QString::fromStdString(notRunnable));
        } catch (const veltrik::VeltrikError& e) {
            // The exception's text is taken as Latin-1, where the umlaut of the expected message
            // is a single byte; read as UTF-8 it would not match.
            thrown = QString::fromLatin1(e.what());
        }
        QCOMPARE(thrown, QStringLiteral("Das Update-Programm \"%1\" l\u00E4sst sich nicht starten.")
                             .arg(QString::fromStdString(notRunnable)));
    }

    void focusStartsInTheIdField() {
        StartedProgram program;
        auto& w = program.Windows;
        w.Main->show();
        // There is a focus widget only while one of the application's windows is active, so the
        // checks below have to wait for that.
        QVERIFY(QTest::qWaitForWindowActive(w.Main.get()));
        auto* id = Child<QLineEdit>(w.Main.get(), "Edit16");
        auto* border = Child<QCheckBox>(w.Main.get(), "CheckBox21");
        // The field, and not the border check box, has the first focus. On the check box the space
        // in "5 1" would switch the look.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(id));
        // Space and keys type into "ID:"; the look stays.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("5 1"));
        QCOMPARE(id->text(), QStringLiteral("5 1"));
        QVERIFY(!border->isChecked());
        // Tab goes on to the next field of the form.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Child<QLineEdit>(w.Main.get(), "Edit17")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(!border->isChecked());
    }

    // The start may be left from the settings dialog, but only after a question each time, and
    // leaving it makes no further window and writes no file.
    void endingAtTheFirstStartWithoutFolders() {
        // Without conf.ini the settings dialog comes first; its close box
        // asks, "Nein" keeps it, and Escape then "Ja" ends the program with
        // no more windows made.
        TempDir work;
        work.EnterAsCurrentDirectory();
        RecordingPrompt prompt;
        veltrik::Workspace workspace;
        AppWindows w;
        bool stayed = false;
        // No belongs to the close box, Yes to the Escape key after it.
        prompt.Answers = {PromptAnswer::No, PromptAnswer::Yes};
        // close() asks and gets No, so the dialog must still be visible when stayed is read.
        // Escape then asks again and gets Yes, which ends the dialog and the start.
        prompt.OnExec = [&](QDialog& dialog) {
            dialog.close();
            stayed = dialog.isVisible();
            QTest::keyClick(&dialog, Qt::Key_Escape);
        };
        // False tells the caller not to go on to the event loop; EndedAtStart below records the
        // same in the windows.
        QVERIFY(!StartProgram(workspace, w));
        QVERIFY(stayed);
        QCOMPARE(prompt.Dialogs, QStringList{QStringLiteral("TAboutBox3")});
        QCOMPARE(prompt.Messages.size(), std::size_t(2));
        for (const RecordedMessage& m : prompt.Messages) {
            QCOMPARE(m.Text, QStringLiteral("Veltrik ohne Ordner beenden?"));
            QCOMPARE(m.Buttons, PromptButtons::YesNo);
        }
        QVERIFY(w.EndedAtStart);
        QVERIFY(!w.ItemDb2 && !w.Created && !w.Amount);
        QVERIFY(!w.Main->isVisible());
        QVERIFY(!std::filesystem::exists(work / "conf.ini"));
    }

    // Run on a 1600 by 1000 screen at scale 2 (its own registration).
    void theStartMakesTheRestAfterTheFirstPaintOrAtFirstUse_data() {
        // The word picks the branch in the test. "paint" lets the delayed round run by itself; the
        // other words use something that needs a part not made yet.
        QTest::addColumn<QString>("use");
        QTest::newRow("first paint") << "paint";
        QTest::newRow("click on a tab") << "tab";
        QTest::newRow("page chosen by the program") << "current";
        QTest::newRow("label item_db") << "label";
        QTest::newRow("label Konfiguration") << "settings";
        QTest::newRow("menu entry item_db2") << "menu";
        QTest::newRow("new item shortcut") << "new";
        QTest::newRow("minimise label") << "minimise";
    }

    void theStartMakesTheRestAfterTheFirstPaintOrAtFirstUse() {
        // The start shows the main window with stand-ins for the pages not
        // shown and without the hidden windows and the tray icon; the round
        // after the first paint makes them, and so does each use before.
        QFETCH(QString, use);
        TempDir work;
        work.EnterAsCurrentDirectory();
        // Code 2 asks nothing at the start, so even the settings dialog can wait, and its border
        // lets the paint branch check the look of windows made later.
        PutFile(work / "conf.ini", kFileOf + "2\r\n4.0.0\r\n");
        std::filesystem::create_directories(work / "db");
        // The item lists exist, though empty, so a branch that opens their windows has files to
        // read and the final check for no messages can hold.
        for (const char* list : {"db/item_db.txt", "db/item_db2.txt"}) PutFile(work / list, "");
        RecordingPrompt prompt;
        veltrik::Workspace workspace;
        AppWindows w;
        // Sets a cursor the start itself would not choose. It must still be there after
        // StartProgram, and only the round after the first paint puts the normal one in place.
        SetAppCursor(std::string(veltrik::kMoveCursorFile));
        QVERIFY(StartProgram(workspace, w));
        QCOMPARE(CurrentCursorFile(), std::string(veltrik::kMoveCursorFile));
        MainWindow* main = w.Main.get();
        auto* notebook = Child<QTabWidget>(main, "TabbedNotebook1");
        const QStringList titles{QStringLiteral("Haupteigenschaften"), QStringLiteral("Itemscript"),
                                 QStringLiteral("Extras"), QStringLiteral("Erstellen")};
        const auto tabTitles = [notebook] {
            QStringList shown;
            for (int i = 0; i < notebook->count(); ++i) shown << notebook->tabText(i);
            return shown;
        };
        QCOMPARE(tabTitles(), titles);
        QVERIFY(!main->findChild<ScriptPage*>());
        QVERIFY(!main->findChild<ExtrasPage*>());
        QVERIFY(!main->findChild<CreatePage*>());
        QVERIFY(!w.Info && !w.ItemDb && !w.ItemDb2 && !w.Created && !w.Amount);
        // conf.ini is read: the settings ask nothing, so their dialog waits too.
        QVERIFY(!w.SettingsBox && !w.DbPicker && !w.DataPicker);
        QCOMPARE(workspace.Config.DbFolder, std::string("db"));
        QVERIFY(!main->findChild<QSystemTrayIcon*>());
        QVERIFY(!main->testAttribute(Qt::WA_SetWindowIcon));
        QString settingsShown = QStringLiteral("unset");
        prompt.OnExec = [&](QDialog& dialog) { settingsShown = Child<QLineEdit>(&dialog, "Edit1")->text(); };

        const auto pagesMade = [&] {
            return qobject_cast<ScriptPage*>(notebook->widget(1)) && qobject_cast<ExtrasPage*>(notebook->widget(2)) &&
                   qobject_cast<CreatePage*>(notebook->widget(3));
        };
        if (use == "paint") {
            QVERIFY(QTest::qWaitForWindowExposed(main));
            // Waits with the event loop running, as the round comes after the paint. The pages and
            // the other windows are then checked without waiting, since the same round must have
            // made them.
            QTRY_VERIFY(w.Amount);
            QVERIFY(pagesMade());
            QVERIFY(w.Info && w.ItemDb && w.ItemDb2 && w.Created);
            QVERIFY(w.SettingsBox && w.DbPicker && w.DataPicker);
            // Made after the option code switched the look, they wear it.
            const QColor face = QApplication::palette().color(QPalette::Button);
            for (QWidget* window :
                 std::initializer_list<QWidget*>{w.SettingsBox.get(), w.DbPicker.get(), w.DataPicker.get()})
                QCOMPARE(window->palette().color(QPalette::Window), face);
            QCOMPARE(Child<QLineEdit>(w.SettingsBox.get(), "Edit1")->text(), QStringLiteral("db"));
            QVERIFY(main->findChild<QSystemTrayIcon*>());
            // The program's icon, in every size drawn, on the main window
            // and for the windows to come.
            QVERIFY(main->testAttribute(Qt::WA_SetWindowIcon));
            // Icons cannot be compared with ==, so the sizes they offer are compared instead.
            for (const QIcon& icon : {main->windowIcon(), QApplication::windowIcon()})
                QCOMPARE(icon.availableSizes(), ProgramIcon().availableSizes());
            QCOMPARE(CurrentCursorFile(), std::string("cur\\cursor.anis"));
        } else if (use == "tab") {
            auto* bar = notebook->findChild<QTabBar*>();
            // No waiting here: the pages must be made within the click itself, and the tab must
            // end up on the real page.
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
            QVERIFY(pagesMade());
            QCOMPARE(notebook->currentWidget(), notebook->widget(1));
        } else if (use == "current") {
            // A change by the program may make the pages a little later, hence the wait. Index 2
            // must survive it, although widgets are exchanged around the current page.
            notebook->setCurrentIndex(2);
            QTRY_VERIFY(pagesMade());
            QCOMPARE(notebook->currentIndex(), 2);
            QCOMPARE(notebook->currentWidget(), notebook->widget(2));
        } else if (use == "label") {
            // Asking for one hidden window makes the others as well, so code that uses one may
            // rely on the rest.
            QTest::mouseClick(Child<QLabel>(main, "Label4"), Qt::LeftButton);
            QVERIFY(w.ItemDb && w.ItemDb->isVisible());
            QVERIFY(w.Info && w.ItemDb2 && w.Created && w.Amount);
        } else if (use == "settings") {
            QTest::mouseClick(Child<QLabel>(main, "Label2"), Qt::LeftButton);
            QCOMPARE(prompt.Dialogs, QStringList{QStringLiteral("TAboutBox3")});
            // The dialog made at this moment shows the folder read at the start, not an empty
            // field.
            QCOMPARE(settingsShown, QStringLiteral("db"));
            QVERIFY(w.DbPicker && w.DataPicker && w.Amount);
        } else if (use == "menu") {
            Child<QAction>(main, "itemdb2Fenster1")->trigger();
            QVERIFY(w.ItemDb2 && w.ItemDb2->isVisible());
        } else if (use == "new") {
            const auto shortcuts = main->findChildren<QShortcut*>();
            QCOMPARE(shortcuts.size(), qsizetype(1));
            // Sends the signal directly, so the test depends neither on the key combination nor on
            // the window being active.
            emit shortcuts.front()->activated();
            QVERIFY(pagesMade());
        } else if (use == "minimise") {
            // The label needs the tray icon, which is the way back to a hidden window, so the icon
            // has to be made first.
            QTest::mouseClick(Child<QLabel>(main, "Label3"), Qt::LeftButton);
            QVERIFY(main->findChild<QSystemTrayIcon*>());
        }
        QCOMPARE(tabTitles(), titles);
        QVERIFY(prompt.Messages.empty());
    }

    void choiceBoxesKeepTheirSizeAndMakeTheirListAtTheFirstClick() {
        // The form's choice boxes are as wide as four characters and an icon,
        // as a box of the minimum-contents policy, yet without the popup list
        // that policy makes at once.
        StartedProgram program;
        MainWindow& main = *program.Windows.Main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        for (const char* name : {"ComboBox6", "ComboBox7", "ComboBox8", "ComboBox9", "ComboBox10"}) {
            auto* box = Child<QComboBox>(&main, name);
            // Checked before the box is used. A view found here would mean that the list had been
            // made with the box.
            QVERIFY2(!box->findChild<QAbstractItemView*>(), name);
            // Built beside the box, with its parent, font and entries, so that a difference in
            // size can only come from how the box was set up. It is gone at the end of each round.
            QComboBox reference(box->parentWidget());
            reference.setFont(box->font());
            for (int i = 0; i < box->count(); ++i) reference.addItem(box->itemText(i));
            reference.setLineEdit(new QLineEdit(&reference));
            reference.setMinimumContentsLength(4);
            reference.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            QCOMPARE(box->sizeHint(), reference.sizeHint());
            QCOMPARE(box->minimumSizeHint(), reference.minimumSizeHint());
            QVERIFY(box->isEditable());
            QCOMPARE(box->lineEdit()->text(), box->itemText(box->currentIndex()));
            // The first opening makes the list. It is closed again before the next box, so that no
            // popup stays open over the form.
            box->showPopup();
            auto* list = box->findChild<QAbstractItemView*>();
            QVERIFY2(list, name);
            QTRY_VERIFY(list->isVisible());
            box->hidePopup();
        }
    }

    void choiceBoxesCompleteTypedTextAsEditableBoxesDo_data() {
        // The object name of the box and the keys typed into it. The rows cover an entry begun in
        // lower case, a whole entry and a text that matches none.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::newRow("type, lower case") << "ComboBox10"
                                          << "wea";
        QTest::newRow("type, whole entry") << "ComboBox10"
                                           << "Armor";
        QTest::newRow("type, no entry") << "ComboBox10"
                                        << "xyz";
        QTest::newRow("gender") << "ComboBox7"
                                << "b";
        QTest::newRow("slots, a digit") << "ComboBox6"
                                        << "3";
    }

    // Types the same keys into an ordinary editable box and into the form's own, then compares the
    // results, so no completed text has to be spelled out here.
    void choiceBoxesCompleteTypedTextAsEditableBoxesDo() {
        // The completer comes with the focus, and completes as the one an
        // editable box makes at once: beside a box made so, the same keys
        // give the same text, selection and entry.
        QFETCH(QString, box);
        QFETCH(QString, typed);
        StartedProgram program;
        MainWindow& main = *program.Windows.Main;
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        auto* ours = Child<QComboBox>(&main, box.toUtf8().constData());
        // Before the focus there is no completer, and after the typing below there is one: it must
        // have come in between.
        QVERIFY(!ours->completer());
        QComboBox reference(ours->parentWidget());
        for (int i = 0; i < ours->count(); ++i) reference.addItem(ours->itemText(i));
        reference.setLineEdit(new QLineEdit(&reference));
        reference.setInsertPolicy(QComboBox::NoInsert);
        // Both boxes have to start from the same entry, because the index after typing is part of
        // the comparison.
        reference.setCurrentIndex(ours->currentIndex());
        reference.show();
        // The order counts: the focus brings the completer, the round of the event loop lets
        // pending work finish, and selecting the old text makes the first key replace it. Without
        // the selection the keys would be added to the entry already shown.
        const auto type = [&](QComboBox* into) {
            into->setFocus(Qt::TabFocusReason);
            QTest::qWait(0);
            into->lineEdit()->selectAll();
            QTest::keyClicks(into, typed);
            return std::tuple(into->hasFocus(), into->currentText(), into->lineEdit()->selectedText(),
                              into->currentIndex());
        };
        const auto expected = type(&reference);
        // If neither box had taken the focus, both would fail in the same way and still compare
        // equal.
        QVERIFY(std::get<0>(expected));
        QCOMPARE(type(ours), expected);
        QVERIFY(ours->completer());
        QCOMPARE(ours->completer()->caseSensitivity(), Qt::CaseInsensitive);
        QCOMPARE(ours->completer()->completionMode(), QCompleter::InlineCompletion);
    }

    void placedIntoASmallScreen() {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // At scale 2 the screen of 1600 by 1000 has 800 by 500 units. A window 601 wide then fits
        // no further right than 800 - 601 = 199, and one 681 high has to start at 0.
        if (area.size() != QSize(800, 500)) QSKIP("needs the 1600 by 1000 screen at scale 2");
        StartedProgram program;
        MainWindow& main = *program.Windows.Main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // 447 would put the right edge off the screen, and the window is
        // taller than it: as far right as it fits, from the top.
        QCOMPARE(main.geometry(), QRect(199, 0, 601, 681));
        // The bordered look keeps that place.
        Child<QCheckBox>(&main, "CheckBox21")->setChecked(true);
        // The change of look sets new window flags, and the place may settle later, hence the
        // wait. The corner of the outer frame is meant here, border included.
        QVERIFY(QTest::qWaitFor([&] { return main.frameGeometry().topLeft() == QPoint(199, 0); }));
        // The list windows likewise: item_db2's 450 would cut off its
        // buttons, item_db fits where it is.
        QCOMPARE(program.Windows.ItemDb2->pos(), QPoint(207, 500 - 233));
        QCOMPARE(program.Windows.ItemDb->pos(), QPoint(213, 184));
    }

    // Hides the window by its label and brings it back by the tray icon. Code 2 starts it with a
    // border, so a return in the default look would be noticed.
    void hideAndTrayBringBack() {
        StartedProgram program(kFileOf + "2\r\n4.0.0\r\n");
        auto& [work, prompt, workspace, w] = program;
        w.Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.Main.get()));
        QTest::mouseClick(Child<QLabel>(w.Main.get(), "Label3"), Qt::LeftButton);
        if (QSystemTrayIcon::isSystemTrayAvailable())
            QVERIFY(!w.Main->isVisible());
        else
            QVERIFY(w.Main->isMinimized()); // no notification area: minimized, never lost
        // Stands for a click on the icon and works without a notification area too, as the signal
        // is sent directly.
        emit w.Main->TrayIcon()->activated(QSystemTrayIcon::Trigger);
        QVERIFY(w.Main->isVisible());
        QVERIFY(!w.Main->isMinimized());
        QVERIFY(BorderChecked(w)); // in the look it had
        QVERIFY(Child<QLabel>(w.Main.get(), "Image1")->isHidden());
    }

    void titleBarDragsWithEveryButtonUntilReleased() {
        StartedProgram program(kFileOf + "1\r\n4.0.0\r\n");
        auto& [work, prompt, workspace, w] = program;
        w.Main->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.Main.get()));
        auto* title = Child<QWidget>(w.Main.get(), "Panel2");
        // Sends one mouse event to the title. The global position is worked out from where the
        // title is now, so the same local point means another place on the screen once the window
        // has moved.
        auto send = [&](QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(local), QPointF(title->mapToGlobal(local)), button, held, Qt::NoModifier);
            QApplication::sendEvent(title, &event);
        };
        for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
            // Taken anew for each button, as the drag before has left the window 40 right and 20
            // down.
            const QPoint start = w.Main->pos();
            send(QEvent::MouseButtonPress, QPoint(300, 8), button, button);
            // A move names no button of its own; the one held down goes in the last argument. From
            // (300, 8) to (340, 28) the window must follow by (40, 20).
            send(QEvent::MouseMove, QPoint(340, 28), Qt::NoButton, button);
            // Offscreen there is no system move: every button moves by hand.
            QCOMPARE(w.Main->pos(), start + QPoint(40, 20));
            send(QEvent::MouseButtonRelease, QPoint(340, 28), button, Qt::NoButton);
            // The same kind of event with no button held: a drag not ended by the release would
            // pull the window along to the left.
            send(QEvent::MouseMove, QPoint(100, 8), Qt::NoButton, Qt::NoButton);
            QCOMPARE(w.Main->pos(), start + QPoint(40, 20)); // released: the window stays
        }
    }

    // Covers the colour of the labels and the cursor over the parts of the window. The events are
    // sent by hand, so the real pointer plays no part in the label checks.
    void labelsHoverRedAndSwapCursors() {
        StartedProgram program(kFileOf + "1\r\n4.0.0\r\n");
        auto& [work, prompt, workspace, w] = program;
        w.Main->show();
        for (const char* name : {"Label2", "Label4", "Label6", "Label8", "Label7", "Label3"}) {
            auto* label = Child<QLabel>(w.Main.get(), name);
            QVERIFY2(label, name);
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(label, &enter);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::red));
            QCOMPARE(CurrentCursorFile(), std::string("cur\\cursor2.anis"));
            // Leaving must undo both effects, or the next label in the loop would start with the
            // red or the cursor of the last one.
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(label, &leave);
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
            QCOMPARE(CurrentCursorFile(), std::string("cur\\cursor.anis"));
        }
        // "_" hides the window under the pointer: no leave comes, yet the
        // label is black again when the window comes back.
        auto* hide = Child<QLabel>(w.Main.get(), "Label3");
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(hide, &enter);
        w.Main->hide();
        w.Main->show();
        QCOMPARE(hide->palette().color(QPalette::WindowText), QColor(Qt::black));
        // The title bar has the cursor for moving. The banner after it must leave that cursor
        // alone, and the check box and the free area set their own, so the order of these moves
        // matters.
        QTest::mouseMove(Child<QWidget>(w.Main.get(), "Panel2"), QPoint(300, 8));
        QCOMPARE(CurrentCursorFile(), std::string("cur\\move.anis"));
        // Over the banner the cursor stays as it was.
        QTest::mouseMove(Child<QWidget>(w.Main.get(), "Image1"), QPoint(300, 70));
        QCOMPARE(CurrentCursorFile(), std::string("cur\\move.anis"));
        QTest::mouseMove(Child<QWidget>(w.Main.get(), "CheckBox21"), QPoint(5, 5));
        QCOMPARE(CurrentCursorFile(), std::string("cur\\cursor2.anis"));
        // The window's own free area, right of the label row.
        QVERIFY(!w.Main->childAt(QPoint(520, 25)));
        QTest::mouseMove(w.Main.get(), QPoint(520, 25));
        QCOMPARE(CurrentCursorFile(), std::string("cur\\cursor.anis"));
        // No cursor folder: the default arrow, nothing fails.
        QVERIFY(!CurrentCursorLoaded());
        // The chosen name and the shape shown are separate: the name stays recorded though its
        // file cannot be loaded, and the arrow is set in its place.
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ArrowCursor);

        // "Konfiguration" shows the settings dialog modally.
        QTest::mouseClick(Child<QLabel>(w.Main.get(), "Label2"), Qt::LeftButton);
        QCOMPARE(prompt.Dialogs, QStringList{QStringLiteral("TAboutBox3")});
        // The hidden menu entry leads to the same dialog as the label, which makes the second one
        // recorded.
        w.Main->findChild<QAction*>(QStringLiteral("Configuration1"))->trigger();
        QCOMPARE(prompt.Dialogs.size(), 2);
    }
};

// Supplies main() with a QApplication, which the widgets need, and runs the slots. The include
// after it brings in the code that moc makes for a Q_OBJECT class defined in a .cpp file.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
