// The three list windows on fixture files in a temporary db folder: the road
// of a line from a file into the item and back into the file.
#include "lists/qt/ListWindow.h"

#include "support/Files.h"
#include "support/TempDir.h"
#include "support/qt/ListWindowFixture.h"
#include "support/qt/Look.h"
#include "support/qt/RecordingPrompt.h"
#include "support/qt/SaveForTheEye.h"
#include "common/LineFile.h"
#include "common/qt/QtText.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QHeaderView>
#include <QScreen>
#include <QTextDocument>
#include <QTreeWidget>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace veltrik;
using veltrik::test::RecordingPrompt;
using veltrik::ui::ListWindow;
using veltrik::ui::PromptAnswer;

Q_DECLARE_METATYPE(veltrik::ListKind)
Q_DECLARE_METATYPE(veltrik::ui::PromptAnswer)

namespace {

// LF line ends, a blank and a comment line, no break after the last line.
const QByteArray kFixture =
    "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}\n"
    "// Weapons\n"
    "\n"
    "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,7,2,,,,,,{ itemheal rand(45,65),0; },{},{}";
const std::vector<std::string> kFixtureLines{
    "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}",
    "// Weapons",
    "",
    "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,7,2,,,,,,{ itemheal rand(45,65),0; },{},{}",
};

// The lines as a save writes them over the fixture: with its LF ends, the
// last one without a break when `lastUnterminated`.
QByteArray Joined(const std::vector<std::string>& lines, bool lastUnterminated = false) {
    QByteArray bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bytes += QByteArray::fromStdString(lines[i]);
        if (!(lastUnterminated && i + 1 == lines.size())) bytes += "\n";
    }
    return bytes;
}

QByteArray ReadFile(const QString& path) { return QByteArray::fromStdString(test::GetFile(path.toStdString())); }

bool WriteFile(const QString& path, const QByteArray& bytes) {
    try {
        test::PutFile(path.toStdString(), bytes.toStdString());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// One list window, counting what it asks the main window to show.
struct Fixture : test::ListWindowFixture {
    int itemReads = 0;
    int textsShown = 0;

    explicit Fixture(ListKind kind) {
        MakeWindow(
            kind, [this] { ++itemReads; }, [this] { ++textsShown; });
    }
    ~Fixture() { window.reset(); }

    QString File(const char* name) const { return QString::fromStdString(dir / name); }
    QPushButton* Button(const char* name) const { return window->findChild<QPushButton*>(QString::fromLatin1(name)); }
    int Rows() const { return View()->model()->rowCount(); }
    QString RowText(int row) const { return View()->model()->index(row, 0).data().toString(); }
    int SelectedRow() const {
        const auto rows = View()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }

    bool OpenShown() {
        if (!window->Open()) return false;
        return QTest::qWaitForWindowExposed(window.get());
    }
    void Close(PromptAnswer answer) {
        prompt.Answers.push_back(answer);
        window->close();
    }
};

} // namespace

class ListWindowUiTest : public QObject {
    Q_OBJECT

private slots:
    void windowsLook_data();
    void windowsLook();
    void borderLookRecoloursTheList();
    void openShowsTheFileLineByLine();
    void pickByMouseAndKeyboardThenInsert();
    void overwriteReplacesSelectedLineAndKeepsSelection();
    void overwriteWithoutSelectionAppends();
    void overwriteSaveFailureShowsErrorAndKeepsLine();
    void closeAsksAndSavesOnlyOnJa();
    void closeWithFailedSaveStaysOpen();
    void missingFile_data();
    void missingFile();
    void createdListIsCreatedWhenMissing();
    void addedLinesShowAtOnceAndReopenKeepsThem();
    void longListKeepsItsPlaceOnChanges();
    void findNarrowsThePicksAndTheFileStays();
    void overwriteWithTheSelectedLineHiddenAddsTheLine();
    void resizableWithASidewaysScrollBar();
    void checkWindowListsProblemsAndSelectsTheirLine();
    void problemDoubleClickedPicksItsLine();
    void enterInTheFindPicksTheLineSelectedAlready();
    void findCountFollowsAReload();
    void undoAndRedoByKeysAndMenu();
    void tableRowsShowInTheCaptionAndTheirSaveAsks();
    void saveKeepsAnEditMadeInTheFileSince_data();
    void saveKeepsAnEditMadeInTheFileSince();
    void linesBothChangedAreAsked_data();
    void linesBothChangedAreAsked();
    void backupsAreListedAndOneIsRestored();
    void findCountFitsItsText();
    void problemsWrapBesideTheirListWindow();
    void showsTheWorkspacesListWhichOutlivesIt();
};

namespace {

// An entry of the list window's context menu chosen, as CheckFromContextMenu does.
void ChooseFromContextMenu(ListWindow& window, const QString& action) {
    QTimer::singleShot(0, [action] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction* a : menu->actions())
            if (a->objectName() == action) menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    emit window.findChild<QListView*>(QStringLiteral("ListBox1"))->customContextMenuRequested(QPoint(5, 5));
}

// The fixture as another program left it: the price of line 4 changed, a
// line appended.
const QByteArray kEditedOutside =
    "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}\n"
    "// Weapons\n"
    "\n"
    "501,Red_Potion,Red Potion,0,61,,70,,,,,0xFFFFFFFF,7,2,,,,,,{ itemheal rand(45,65),0; },{},{}\n"
    "502,Orange_Potion,Orange Potion,0,200,,100,,,,,0xFFFFFFFF,7,2,,,,,,{},{},{}\n";
// The comment line changed.
const QByteArray kCommentEdited =
    "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}\n"
    "// Weapons (edited)\n"
    "\n"
    "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,7,2,,,,,,{ itemheal rand(45,65),0; },{},{}";

} // namespace

// The reported loss: a window open on the file, the file edited in a shell,
// the window closed with Ja (nothing changed in it) or a line overwritten.
void ListWindowUiTest::saveKeepsAnEditMadeInTheFileSince_data() {
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("closed with Ja") << false;
    QTest::newRow("\u00fcberschreiben") << true;
}

void ListWindowUiTest::saveKeepsAnEditMadeInTheFileSince() {
    QFETCH(bool, overwrite);
    Fixture f(ListKind::ItemDb2);
    QVERIFY(WriteFile(f.File("item_db2.txt"), kFixture));
    QVERIFY(f.OpenShown());
    QVERIFY(WriteFile(f.File("item_db2.txt"), kEditedOutside));
    if (overwrite) {
        f.item.Id = "1234";
        f.ClickRow(0);
        QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
        QVERIFY2(f.prompt.Messages.empty(), f.prompt.Messages.empty() ? "" : qPrintable(f.prompt.Messages[0].Text));
        QByteArray expected = kEditedOutside;
        expected.replace(0, expected.indexOf('\n'), QByteArray::fromStdString(f.texts.ItemLine));
        QCOMPARE(ReadFile(f.File("item_db2.txt")), expected);
        // The window shows the merged lines.
        QCOMPARE(f.Rows(), 5);
        QCOMPARE(f.RowText(0), QString::fromStdString(f.texts.ItemLine));
        QVERIFY(f.RowText(3).contains(QStringLiteral(",61,")));
        QVERIFY(f.RowText(4).startsWith(QStringLiteral("502,")));
    } else {
        f.Close(PromptAnswer::Yes);
        QVERIFY(!f.window->isVisible());
        QCOMPARE(f.prompt.Messages.size(), std::size_t(1));
        QCOMPARE(ReadFile(f.File("item_db2.txt")), kEditedOutside);
        // Left as it is: no backup of an unchanged file.
        QVERIFY(!QDir(f.File("backup")).exists() || QDir(f.File("backup")).isEmpty());
    }
}

// "überschreiben" of a line the file changed too: the question names the
// line and both versions; its three answers.
void ListWindowUiTest::linesBothChangedAreAsked_data() {
    QTest::addColumn<PromptAnswer>("answer");
    QTest::addColumn<bool>("mineKept");
    QTest::addColumn<bool>("fileKept");
    QTest::newRow("Meine behalten") << PromptAnswer::Yes << true << false;
    QTest::newRow("Die der Datei behalten") << PromptAnswer::No << false << true;
    QTest::newRow("Abbrechen") << PromptAnswer::Cancel << false << false;
    QTest::newRow("closed") << PromptAnswer::Closed << false << false;
}

void ListWindowUiTest::linesBothChangedAreAsked() {
    QFETCH(PromptAnswer, answer);
    QFETCH(bool, mineKept);
    QFETCH(bool, fileKept);
    Fixture f(ListKind::ItemDb2);
    QVERIFY(WriteFile(f.File("item_db2.txt"), kFixture));
    QVERIFY(f.OpenShown());
    QVERIFY(WriteFile(f.File("item_db2.txt"), kCommentEdited));
    f.item.Id = "7777";
    f.ClickRow(1); // the line the file changed too
    f.prompt.Answers.push_back(answer);
    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    QCOMPARE(f.prompt.Messages.size(), std::size_t(1));
    const test::RecordedMessage& question = f.prompt.Messages[0];
    QCOMPARE(question.Buttons, ui::PromptButtons::KeepMineFileCancel);
    QVERIFY2(question.Text.contains(QStringLiteral("Zeile 2")), qPrintable(question.Text));
    QVERIFY(question.Text.contains(QStringLiteral("// Weapons (edited)")));
    QVERIFY(question.Text.contains(QString::fromStdString(f.texts.ItemLine)));
    QByteArray withMine = kCommentEdited;
    withMine.replace(QByteArray("// Weapons (edited)"), QByteArray::fromStdString(f.texts.ItemLine));
    QCOMPARE(ReadFile(f.File("item_db2.txt")), mineKept ? withMine : kCommentEdited);
    if (mineKept || fileKept) {
        QCOMPARE(f.Rows(), 4);
        QCOMPARE(f.RowText(1), mineKept ? QString::fromStdString(f.texts.ItemLine) : QStringLiteral("// Weapons (edited)"));
        QVERIFY(!f.window->List().Unsaved());
    } else {
        // Nothing written; the window keeps its line, to save later.
        QCOMPARE(f.Rows(), 4);
        QCOMPARE(f.RowText(1), QString::fromStdString(f.texts.ItemLine));
        QVERIFY(f.window->List().Unsaved());
        // Closing asks again; cancelled, the window stays open.
        f.prompt.Answers.push_back(PromptAnswer::Yes);
        f.Close(PromptAnswer::Cancel);
        QVERIFY(f.window->isVisible());
        QCOMPARE(ReadFile(f.File("item_db2.txt")), kCommentEdited);
        QCOMPARE(f.prompt.Texts(ui::PromptKind::Error), QStringList());
    }
}

// "Sicherungen…": the backups with time and size; one restored is the
// file again and the list shows it.
void ListWindowUiTest::backupsAreListedAndOneIsRestored() {
    Fixture f(ListKind::ItemDb);
    QVERIFY(WriteFile(f.File("item_db.txt"), kFixture));
    QVERIFY(f.OpenShown());
    f.window->AddLine("added,line");
    f.Close(PromptAnswer::Yes);
    QVERIFY(f.OpenShown());
    QCOMPARE(f.Rows(), 5);
    int listed = -1;
    QString size;
    f.prompt.OnExec = [&](QDialog& dialog) {
        auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("BackupList"));
        auto* restore = dialog.findChild<QPushButton*>(QStringLiteral("RestoreButton"));
        if (!tree || !restore) return;
        listed = tree->topLevelItemCount();
        if (listed < 1) return;
        size = tree->topLevelItem(0)->text(1);
        QVERIFY(!restore->isEnabled());
        tree->setCurrentItem(tree->topLevelItem(0));
        QVERIFY(restore->isEnabled());
        f.prompt.Answers.push_back(PromptAnswer::Yes);
        QTest::mouseClick(restore, Qt::LeftButton);
    };
    ChooseFromContextMenu(*f.window, QStringLiteral("BackupsAction"));
    QCOMPARE(f.prompt.Dialogs, QStringList{QStringLiteral("BackupsDialog")});
    QCOMPARE(listed, 1);
    QCOMPARE(size, QStringLiteral("%1 Bytes").arg(kFixture.size()));
    QCOMPARE(f.prompt.Messages.size(), std::size_t(2)); // "Speichern?", the restore's question
    QVERIFY(f.prompt.Messages[1].Text.contains(QStringLiteral("ersetzen")));
    QCOMPARE(ReadFile(f.File("item_db.txt")), kFixture);
    QCOMPARE(f.Rows(), 4);
    // The version the restore replaced is a backup too.
    QCOMPARE(f.window->List().Backups(f.config.DbFolder).size(), std::size_t(2));
}

void ListWindowUiTest::windowsLook_data() {
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("client");
    QTest::newRow("item_db") << ListKind::ItemDb << "TForm4"
                             << "item_db" << QPoint(213, 184) << QSize(337, 233);
    QTest::newRow("item_db2") << ListKind::ItemDb2 << "TForm8"
                              << "item_db2" << QPoint(207, 450) << QSize(338, 233);
    QTest::newRow("created") << ListKind::Created << "TForm7"
                             << "Erstellte Items" << QPoint(214, 114) << QSize(337, 233);
}

void ListWindowUiTest::windowsLook() {
    QFETCH(ListKind, kind);
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QPoint, position);
    QFETCH(QSize, client);
    Fixture f(kind);
    ListWindow& w = *f.window;
    QCOMPARE(w.objectName(), name);
    QCOMPARE(w.windowTitle(), caption);
    QVERIFY(w.isWindow());
    QVERIFY(!w.isVisible());
    QCOMPARE(w.size(), client);
    // It opens at its size and can be made larger or smaller.
    QVERIFY(w.minimumSize().width() < client.width() && w.minimumSize().height() < client.height());
    QVERIFY(w.maximumSize().width() > client.width() && w.maximumSize().height() > client.height());
    QCOMPARE(w.pos(), position);
    QVERIFY(w.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(!w.isModal());
    QCOMPARE(w.windowModality(), Qt::NonModal);

    QCOMPARE(f.View()->geometry(), QRect(0, 0, 337, 217));
    QVERIFY(f.View()->uniformItemSizes());
    QCOMPARE(f.Button("Button1")->text(), QStringLiteral("Einf\u00FCgen"));
    QCOMPARE(f.Button("Button2")->text(), QStringLiteral("\u00FCberschreiben"));
    QCOMPARE(f.Button("Button1")->size(), QSize(169, 17));
    QCOMPARE(f.Button("Button2")->size(), QSize(169, 17));
    QCOMPARE(f.Button("Button1")->y(), 217);
    QCOMPARE(f.Button("Button2")->y(), 217);
    QCOMPARE(f.Button("Button2")->x(), f.Button("Button1")->geometry().right() + 1);
}

void ListWindowUiTest::borderLookRecoloursTheList() {
    Fixture f(ListKind::ItemDb);
    auto colours = [&] {
        const QPalette p = f.View()->palette();
        return std::pair{p.color(QPalette::Base), p.color(QPalette::Text)};
    };
    const QColor navy(0, 0, 128);
    QCOMPARE(colours(), (std::pair{navy, QColor(Qt::white)}));
    f.window->SetBorderLook(true);
    QCOMPARE(colours(), (std::pair{QColor(Qt::white), QColor(Qt::black)}));
    f.window->SetBorderLook(false);
    QCOMPARE(colours(), (std::pair{navy, QColor(Qt::white)}));
}

void ListWindowUiTest::openShowsTheFileLineByLine() {
    Fixture f(ListKind::ItemDb);
    QVERIFY(WriteFile(f.File("item_db.txt"), kFixture));
    QVERIFY(f.OpenShown());
    QVERIFY(f.window->isVisible());
    QVERIFY(f.prompt.Messages.empty());
    QCOMPARE(f.Rows(), 4);
    for (int row = 0; row < 4; ++row) QCOMPARE(f.RowText(row), QString::fromStdString(kFixtureLines[row]));
    QCOMPARE(f.SelectedRow(), -1);
    // Opening leaves the picked line alone.
    QVERIFY(f.pickBuffer.empty());
    // An open window opened again reloads from the file.
    QVERIFY(WriteFile(f.File("item_db.txt"), "1,A\r\n2,B\r\n"));
    QVERIFY(f.window->Open());
    QCOMPARE(f.Rows(), 2);
    QCOMPARE(f.RowText(1), QStringLiteral("2,B"));
}

void ListWindowUiTest::pickByMouseAndKeyboardThenInsert() {
    Fixture f(ListKind::ItemDb);
    QVERIFY(WriteFile(f.File("item_db.txt"), kFixture));
    QVERIFY(f.OpenShown());

    f.ClickRow(3);
    QCOMPARE(f.pickBuffer, kFixtureLines[3]);
    QCOMPARE(f.SelectedRow(), 3);
    QCOMPARE(f.window->List().Selected(), std::optional<std::size_t>(3));
    // Keyboard: the line above.
    QTest::keyClick(f.View(), Qt::Key_Up);
    QCOMPARE(f.pickBuffer, kFixtureLines[2]);
    QTest::keyClick(f.View(), Qt::Key_Home);
    QCOMPARE(f.pickBuffer, kFixtureLines[0]);
    QCOMPARE(f.window->List().Selected(), std::optional<std::size_t>(0));

    QTest::mouseClick(f.Button("Button1"), Qt::LeftButton);
    QCOMPARE(f.itemReads, 1);
    QCOMPARE(f.item.Id, std::string("1234"));
    QCOMPARE(f.item.ItemName, std::string("My_Item"));
    QCOMPARE(f.item.DisplayName, std::string("My Item"));
    QCOMPARE(f.item.ItemType, 3); // "Weapon"
    QCOMPARE(f.item.Script, std::string(" bonus bStr,2; "));
    QVERIFY(f.item.UseJobMaskFromFile);
    QVERIFY(f.item.UseLocationMaskFromFile);
    QCOMPARE(f.item.JobMaskFromFile, std::string("0x01"));

    // A click on the line already selected picks it again.
    f.pickBuffer.clear();
    f.ClickRow(0);
    QCOMPARE(f.pickBuffer, kFixtureLines[0]);
    QVERIFY(f.prompt.Messages.empty());
}

void ListWindowUiTest::overwriteReplacesSelectedLineAndKeepsSelection() {
    Fixture f(ListKind::ItemDb);
    QVERIFY(WriteFile(f.File("item_db.txt"), kFixture));
    QVERIFY(f.OpenShown());
    f.ClickRow(0);
    QTest::mouseClick(f.Button("Button1"), Qt::LeftButton);
    f.item.DisplayName = "Changed Name";
    f.ClickRow(3); // the last line
    f.pickBuffer = "untouched";

    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    QVERIFY2(f.prompt.Messages.empty(), f.prompt.Messages.empty() ? "" : qPrintable(f.prompt.Messages[0].Text));
    QVERIFY(f.texts.ItemLine.find("Changed Name") != std::string::npos);
    std::vector<std::string> expected = kFixtureLines;
    expected[3] = f.texts.ItemLine;
    // Only the replaced line changed: line ends and the missing last break stay.
    QCOMPARE(ReadFile(f.File("item_db.txt")), Joined(expected, true));
    QCOMPARE(f.Rows(), 4);
    QCOMPARE(f.RowText(3), QString::fromStdString(f.texts.ItemLine));
    // Selected again from the program: no pick.
    QCOMPARE(f.SelectedRow(), 3);
    QCOMPARE(f.window->List().Selected(), std::optional<std::size_t>(3));
    QCOMPARE(f.pickBuffer, std::string("untouched"));
    QCOMPARE(f.textsShown, 1);
}

void ListWindowUiTest::overwriteWithoutSelectionAppends() {
    Fixture f(ListKind::ItemDb2);
    QVERIFY(WriteFile(f.File("item_db2.txt"), kFixture));
    QVERIFY(f.OpenShown());
    f.item.Id = "9000";
    f.item.ItemName = "New_Item";
    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    QVERIFY(f.prompt.Messages.empty());
    std::vector<std::string> expected = kFixtureLines;
    expected.push_back(f.texts.ItemLine);
    QCOMPARE(ReadFile(f.File("item_db2.txt")), Joined(expected));
    QCOMPARE(f.Rows(), 5);
    QCOMPARE(f.RowText(4), QString::fromStdString(f.texts.ItemLine));
    QCOMPARE(f.SelectedRow(), -1);
    QCOMPARE(f.window->List().Selected(), std::nullopt);
    QVERIFY(f.pickBuffer.empty());
}

void ListWindowUiTest::overwriteSaveFailureShowsErrorAndKeepsLine() {
    Fixture f(ListKind::ItemDb);
    QVERIFY(QDir(QString::fromStdString(f.dir.Path())).mkdir(QStringLiteral("db")));
    f.config.DbFolder = f.dir / "db";
    QVERIFY(WriteFile(f.File("db/item_db.txt"), kFixture));
    QVERIFY(f.OpenShown());
    f.ClickRow(1);
    f.item.Id = "77";
    // The folder is gone (moved away): the save fails.
    QVERIFY(QDir(QString::fromStdString(f.dir.Path())).rename(QStringLiteral("db"), QStringLiteral("away")));
    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    QCOMPARE(f.prompt.Messages.size(), std::size_t(1));
    QCOMPARE(f.prompt.Messages[0].Kind, ui::PromptKind::Error);
    QVERIFY(f.prompt.Messages[0].Text.contains(QStringLiteral("item_db.txt")));
    QCOMPARE(ReadFile(f.File("away/item_db.txt")), kFixture);
    // The list keeps the replaced line and shows it, still selected.
    QCOMPARE(f.RowText(1), QString::fromStdString(f.texts.ItemLine));
    QCOMPARE(f.SelectedRow(), 1);
    QCOMPARE(f.textsShown, 1);
}

void ListWindowUiTest::closeAsksAndSavesOnlyOnJa() {
    Fixture f(ListKind::ItemDb2);
    QVERIFY(WriteFile(f.File("item_db2.txt"), kFixture));
    QVERIFY(f.OpenShown());
    f.window->AddLine("added,line");

    f.Close(PromptAnswer::No);
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.prompt.Messages.size(), std::size_t(1));
    QCOMPARE(f.prompt.Messages[0].Kind, ui::PromptKind::Warning);
    QCOMPARE(f.prompt.Messages[0].Buttons, ui::PromptButtons::YesNo);
    QCOMPARE(f.prompt.Messages[0].Text, QStringLiteral("Speichern?"));
    QCOMPARE(ReadFile(f.File("item_db2.txt")), kFixture);
    // The lines stay in memory while the window is hidden.
    QCOMPARE(f.window->List().Lines().size(), std::size_t(5));

    // Opening again keeps the line added and not saved.
    QVERIFY(f.OpenShown());
    QCOMPARE(f.Rows(), 5);
    QCOMPARE(f.RowText(4), QStringLiteral("added,line"));
    f.Close(PromptAnswer::Yes);
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.prompt.Messages.size(), std::size_t(2));
    std::vector<std::string> expected = kFixtureLines;
    expected.push_back("added,line");
    QCOMPARE(ReadFile(f.File("item_db2.txt")), Joined(expected));
}

void ListWindowUiTest::closeWithFailedSaveStaysOpen() {
    Fixture f(ListKind::ItemDb);
    QVERIFY(WriteFile(f.File("item_db.txt"), kFixture));
    QVERIFY(f.OpenShown());
    f.config.DbFolder = f.dir / "gone";
    f.Close(PromptAnswer::Yes);
    QCOMPARE(f.prompt.Messages.size(), std::size_t(2));
    QCOMPARE(f.prompt.Messages[1].Kind, ui::PromptKind::Error);
    QVERIFY(f.prompt.Messages[1].Text.contains(QStringLiteral("item_db.txt")));
    QVERIFY(f.window->isVisible());
    QCOMPARE(f.Rows(), 4);
    // Nein then closes it.
    f.Close(PromptAnswer::No);
    QVERIFY(!f.window->isVisible());
}

void ListWindowUiTest::missingFile_data() {
    QTest::addColumn<ListKind>("kind");
    QTest::addColumn<QString>("file");
    QTest::newRow("item_db") << ListKind::ItemDb << "item_db.txt";
    QTest::newRow("item_db2") << ListKind::ItemDb2 << "item_db2.txt";
}

void ListWindowUiTest::missingFile() {
    QFETCH(ListKind, kind);
    QFETCH(QString, file);
    Fixture f(kind);
    QVERIFY(!f.window->Open());
    QVERIFY(!f.window->isVisible());
    QCOMPARE(f.prompt.Messages.size(), std::size_t(1));
    QCOMPARE(f.prompt.Messages[0].Kind, ui::PromptKind::Error);
    QVERIFY2(f.prompt.Messages[0].Text.contains(file), qPrintable(f.prompt.Messages[0].Text));
    QVERIFY(!QFile::exists(QString::fromStdString(f.dir / file.toStdString())));
    // Lines already held stay when the load fails.
    f.window->AddLine("kept");
    QVERIFY(!f.window->Open());
    QCOMPARE(f.Rows(), 1);
    QCOMPARE(f.RowText(0), QStringLiteral("kept"));
}

void ListWindowUiTest::createdListIsCreatedWhenMissing() {
    Fixture f(ListKind::Created);
    // The db folder does not matter for the created list.
    f.config.DbFolder = f.dir / "nowhere";
    f.window->AddLine("1,Made");
    QVERIFY(f.OpenShown());
    QVERIFY(f.prompt.Messages.empty());
    QCOMPARE(ReadFile(f.File("created.txt")), QByteArray("1,Made\r\n"));
    QCOMPARE(f.Rows(), 1);
    // Once the file exists it is loaded.
    QVERIFY(WriteFile(f.File("created.txt"), "a\nb"));
    QVERIFY(f.window->Open());
    QCOMPARE(f.Rows(), 2);
    f.Close(PromptAnswer::Yes);
    QCOMPARE(ReadFile(f.File("created.txt")), QByteArray("a\nb"));
}

void ListWindowUiTest::addedLinesShowAtOnceAndReopenKeepsThem() {
    Fixture f(ListKind::Created);
    QVERIFY(WriteFile(f.File("created.txt"), kFixture));
    QVERIFY(f.OpenShown());
    f.ClickRow(1);
    f.window->AddLine("new,line");
    QCOMPARE(f.Rows(), 5);
    QCOMPARE(f.RowText(4), QStringLiteral("new,line"));
    QCOMPARE(f.SelectedRow(), 1); // the selection stays
    // Reopening loads the file and keeps the unsaved line after its lines.
    QVERIFY(WriteFile(f.File("created.txt"), kFixture + "\nchanged,behind,our,back"));
    QVERIFY(f.window->Open());
    QCOMPARE(f.Rows(), 6);
    QCOMPARE(f.RowText(4), QStringLiteral("changed,behind,our,back"));
    QCOMPARE(f.RowText(5), QStringLiteral("new,line"));
    QVERIFY(f.window->List().Unsaved());
}

void ListWindowUiTest::longListKeepsItsPlaceOnChanges() {
    // Longer than one layout batch of the view.
    Fixture f(ListKind::ItemDb);
    QByteArray bytes;
    constexpr int kLines = 12000;
    for (int i = 0; i < kLines; ++i) bytes += QByteArray::number(i) + ",Item_" + QByteArray::number(i) + "\n";
    QVERIFY(WriteFile(f.File("item_db.txt"), bytes));
    QVERIFY(f.OpenShown());
    QCOMPARE(f.Rows(), kLines);
    QListView* view = f.View();
    auto lastRowInView = [&] {
        const QRect rect = view->visualRect(view->model()->index(kLines - 1, 0));
        return rect.isValid() && view->viewport()->rect().intersects(rect);
    };
    // The lines past the first batch are laid out after the first paint.
    QTRY_VERIFY(view->visualRect(view->model()->index(kLines - 1, 0)).isValid());
    // The user goes to the last line; it is picked and in view.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(f.pickBuffer, std::string("11999,Item_11999"));
    QTRY_VERIFY(lastRowInView());

    // A line added at the end leaves the view where it was.
    const int scrolled = view->verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    f.window->AddLine("added");
    QCOMPARE(f.Rows(), kLines + 1);
    QVERIFY(view->verticalScrollBar()->value() >= scrolled);
    QVERIFY(lastRowInView());

    // "überschreiben" on the last file line keeps it selected and in view.
    f.item.Id = "77";
    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    QVERIFY(f.prompt.Messages.empty());
    QCOMPARE(f.SelectedRow(), kLines - 1);
    QCOMPARE(f.RowText(kLines - 1), QString::fromStdString(f.texts.ItemLine));
    QCOMPARE(f.Rows(), kLines + 1); // saved with the added line, reloaded
    QVERIFY(lastRowInView());
    QApplication::processEvents();
    QVERIFY(lastRowInView());
}

// Ctrl+F, a text, Enter and "Einfügen" read an item without the mouse;
// "überschreiben" on a found line writes that line of the file; Escape shows
// every line again with the selection kept.
void ListWindowUiTest::findNarrowsThePicksAndTheFileStays() {
    Fixture f(ListKind::ItemDb);
    QVERIFY(WriteFile(f.File("item_db.txt"), kFixture));
    QVERIFY(f.OpenShown());
    const int height = f.window->height();
    QTest::keyClick(f.View(), Qt::Key_F, Qt::ControlModifier);
    auto* find = f.window->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
    auto* count = f.window->findChild<QLabel*>(QStringLiteral("FindCount"));
    QVERIFY(find && find->isVisible() && find->hasFocus());
    QVERIFY(f.window->height() > height);
    QCOMPARE(f.View()->geometry().height(), 217); // the list's own layout stays
    QTest::keyClicks(find, QStringLiteral("RED POTION"));
    QCOMPARE(f.Rows(), 1);
    QCOMPARE(count->text(), QStringLiteral("1 von 4"));
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(f.pickBuffer, kFixtureLines[3]);
    QTest::mouseClick(f.Button("Button1"), Qt::LeftButton);
    QCOMPARE(f.item.Id, std::string("501"));

    // "überschreiben" on the found line replaces line 4 of the file alone.
    f.item.DisplayName = "Blue Potion";
    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    QVERIFY(f.prompt.Messages.empty());
    std::vector<std::string> expected = kFixtureLines;
    expected[3] = f.texts.ItemLine;
    QCOMPARE(ReadFile(f.File("item_db.txt")), Joined(expected, true));
    QCOMPARE(f.Rows(), 0); // "red potion" is gone from the line: no match
    QCOMPARE(count->text(), QStringLiteral("0 von 4"));

    // Digits alone: the line with that ID first.
    find->setText(QStringLiteral("1234"));
    QCOMPARE(f.Rows(), 1);
    QCOMPARE(f.RowText(0), QString::fromStdString(kFixtureLines[0]));

    QTest::keyClick(find, Qt::Key_Escape);
    QVERIFY(!find->isVisible());
    QCOMPARE(f.window->height(), height);
    QCOMPARE(f.Rows(), 4);
    QCOMPARE(f.SelectedRow(), 3); // still the line overwritten
    QCOMPARE(f.window->List().Lines(), expected);
}

// A line picked and then hidden by the find shows no selection: "überschreiben"
// adds the generated line and leaves the hidden one as it is.
void ListWindowUiTest::overwriteWithTheSelectedLineHiddenAddsTheLine() {
    Fixture f(ListKind::ItemDb);
    QVERIFY(WriteFile(f.File("item_db.txt"), kFixture));
    QVERIFY(f.OpenShown());
    f.ClickRow(0);
    QCOMPARE(f.window->List().Selected(), std::optional<std::size_t>(0));
    QTest::keyClick(f.View(), Qt::Key_F, Qt::ControlModifier);
    auto* find = f.window->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
    QTest::keyClicks(find, QStringLiteral("RED POTION"));
    QCOMPARE(f.Rows(), 1);
    QCOMPARE(f.SelectedRow(), -1);
    f.item.Id = "30001";
    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    QVERIFY(f.prompt.Messages.empty());
    std::vector<std::string> expected = kFixtureLines;
    expected.push_back(f.texts.ItemLine); // the last line gets its break first
    QCOMPARE(ReadFile(f.File("item_db.txt")), Joined(expected));
    QCOMPARE(f.window->List().Lines(), expected);

    // With the selected line in view it is the one replaced.
    f.ClickRow(0);
    const std::optional<std::size_t> picked = f.window->List().Selected();
    QVERIFY(picked && *picked == 3);
    f.item.Id = "30002";
    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    expected[3] = f.texts.ItemLine;
    QCOMPARE(ReadFile(f.File("item_db.txt")), Joined(expected));
}

void ListWindowUiTest::resizableWithASidewaysScrollBar() {
    Fixture f(ListKind::ItemDb2);
    const std::string longLine = "1," + std::string(3000, 'x') + ",,,,,,,,,,,,,,,,,,{},{},{}";
    QVERIFY(WriteFile(f.File("item_db2.txt"), "1,a\n" + QByteArray::fromStdString(longLine) + "\n"));
    QVERIFY(f.OpenShown());
    f.window->resize(600, 400);
    QTRY_COMPARE(f.View()->geometry(), QRect(0, 0, 599, 384)); // a pixel short, as at the opening size
    QCOMPARE(f.Button("Button1")->geometry(), QRect(0, 384, 300, 17));
    QCOMPARE(f.Button("Button2")->geometry(), QRect(300, 384, 300, 17));
    QTRY_VERIFY(f.View()->horizontalScrollBar()->maximum() > 0);
}

void ListWindowUiTest::checkWindowListsProblemsAndSelectsTheirLine() {
    Fixture f(ListKind::Created);
    QVERIFY(
        WriteFile(f.File("created.txt"), "1,a,a,3,,,,,,,,,,,,,,,,{},{},{}\n// x\n1,b,b,3,5O,,,,,,,,,,,,,,,{},{},{}\n"));
    QVERIFY(f.OpenShown());
    QTreeWidget* tree = test::CheckFromContextMenu(*f.window);
    QVERIFY(tree && f.window->findChild<QWidget*>(QStringLiteral("ProblemsWindow"))->isVisible());
    QCOMPARE(tree->topLevelItemCount(), 2);
    tree->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("3"));
    QVERIFY(tree->topLevelItem(0)->text(1).contains(QStringLiteral("read-differently")));
    QVERIFY(tree->topLevelItem(1)->text(1).contains(QStringLiteral("duplicate-id")));
    emit tree->itemDoubleClicked(tree->topLevelItem(1), 0);
    QCOMPARE(f.SelectedRow(), 2);
    QCOMPARE(f.window->List().Selected(), std::optional<std::size_t>(2));
    f.Close(PromptAnswer::No);
}

// A double click on a problem is the user's way to its line to read and
// mend it: "Einfügen" and "überschreiben" then work on that line, not on
// one picked before.
void ListWindowUiTest::problemDoubleClickedPicksItsLine() {
    Fixture f(ListKind::ItemDb);
    const std::string bad = "777,Bad_Item,Bad Item,3,5O,,,,,,,,,,,,,,,{},{},{}"; // not a number
    QVERIFY(WriteFile(f.File("item_db.txt"), kFixture + "\n" + QByteArray::fromStdString(bad) + "\n"));
    QVERIFY(f.OpenShown());
    f.ClickRow(0); // an item looked at before
    QTreeWidget* tree = test::CheckFromContextMenu(*f.window);
    QVERIFY(tree);
    QCOMPARE(tree->topLevelItemCount(), 1);
    emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
    QCOMPARE(f.SelectedRow(), 4);
    QCOMPARE(f.pickBuffer, bad);
    QTest::mouseClick(f.Button("Button1"), Qt::LeftButton);
    QCOMPARE(f.item.Id, std::string("777"));
    f.item.Price = "50"; // the mend
    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    QVERIFY(f.prompt.Messages.empty());
    std::vector<std::string> expected = kFixtureLines;
    expected.push_back(f.texts.ItemLine);
    QVERIFY(f.texts.ItemLine.rfind("777,Bad_Item,", 0) == 0);
    QCOMPARE(ReadFile(f.File("item_db.txt")), Joined(expected));
    f.Close(PromptAnswer::No);
}

// Enter in the find picks the first match, as a click does, also when that
// line is selected already and "Einfügen" has used up the pick.
void ListWindowUiTest::enterInTheFindPicksTheLineSelectedAlready() {
    Fixture f(ListKind::ItemDb);
    QVERIFY(WriteFile(f.File("item_db.txt"), kFixture));
    QVERIFY(f.OpenShown());
    f.ClickRow(3);
    QTest::mouseClick(f.Button("Button1"), Qt::LeftButton);
    QCOMPARE(f.item.Id, std::string("501"));
    QVERIFY(f.pickBuffer != kFixtureLines[3]); // the read used the line up
    f.item.ItemName = "Changed_Name";          // edited, then wanted back
    QTest::keyClick(f.View(), Qt::Key_F, Qt::ControlModifier);
    auto* find = f.window->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
    QTest::keyClicks(find, QStringLiteral("501"));
    QCOMPARE(f.SelectedRow(), 0); // the line stays selected in the narrowed list
    QTest::keyClick(find, Qt::Key_Return);
    QCOMPARE(f.pickBuffer, kFixtureLines[3]);
    QTest::mouseClick(f.Button("Button1"), Qt::LeftButton);
    QCOMPARE(f.item.ItemName, std::string("Red_Potion"));
    f.Close(PromptAnswer::No);
}

// Opening the window again with the find shown reloads the file: the count
// beside the field follows the new lines.
void ListWindowUiTest::findCountFollowsAReload() {
    Fixture f(ListKind::ItemDb);
    QVERIFY(WriteFile(f.File("item_db.txt"), kFixture));
    QVERIFY(f.OpenShown());
    QTest::keyClick(f.View(), Qt::Key_F, Qt::ControlModifier);
    auto* find = f.window->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
    auto* count = f.window->findChild<QLabel*>(QStringLiteral("FindCount"));
    QTest::keyClicks(find, QStringLiteral("potion"));
    QCOMPARE(count->text(), QStringLiteral("1 von 4"));
    QVERIFY(
        WriteFile(f.File("item_db.txt"), kFixture + "\n502,Orange_Potion,Orange Potion,0,,,,,,,,,,,,,,,,{},{},{}\n"));
    QVERIFY(f.window->Open());
    QCOMPARE(f.Rows(), 2);
    QCOMPARE(count->text(), QStringLiteral("2 von 5"));
    f.Close(PromptAnswer::No);
}

// Ctrl+Z and "Rückgängig", Ctrl+Shift+Z and "Wiederholen", offered only
// when there is something to take back or make again.
void ListWindowUiTest::undoAndRedoByKeysAndMenu() {
    using test::ContextMenu;
    Fixture f(ListKind::ItemDb2);
    QVERIFY(WriteFile(f.File("item_db2.txt"), kFixture));
    QVERIFY(f.OpenShown());
    bool activeAgain = true;
    const auto undoRedo = [&](const QString& choose = {}) {
        const auto entries = ContextMenu(*f.window, choose);
        // The offscreen platform gives no window the focus back after a menu.
        f.window->activateWindow();
        activeAgain = QTest::qWaitForWindowActive(f.window.get()) && activeAgain;
        return std::pair{entries.at(QStringLiteral("UndoAction")), entries.at(QStringLiteral("RedoAction"))};
    };
    QCOMPARE(undoRedo(), std::pair(false, false));
    f.window->AddLine("600,Added");
    QCOMPARE(f.Rows(), 5);
    QCOMPARE(undoRedo(), std::pair(true, false));
    QTest::keyClick(f.View(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.Rows(), 4);
    QVERIFY(!f.window->List().Unsaved());
    QCOMPARE(undoRedo(QStringLiteral("RedoAction")), std::pair(false, true));
    QCOMPARE(f.Rows(), 5);
    QCOMPARE(f.RowText(4), QStringLiteral("600,Added"));
    undoRedo(QStringLiteral("UndoAction"));
    QCOMPARE(f.Rows(), 4);

    // "überschreiben" saved; its undo shows the old line, and the save at
    // closing writes it back byte for byte.
    f.item.Id = "9000";
    f.item.ItemName = "New_Item";
    f.ClickRow(3);
    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    QCOMPARE(f.RowText(3), QString::fromStdString(f.texts.ItemLine));
    const QByteArray overwritten = ReadFile(f.File("item_db2.txt"));
    QVERIFY(overwritten != kFixture);
    QTest::keyClick(f.View(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.RowText(3), QString::fromStdString(kFixtureLines[3]));
    QCOMPARE(f.SelectedRow(), 3);
    QVERIFY(f.window->List().Unsaved());
    QCOMPARE(ReadFile(f.File("item_db2.txt")), overwritten);
    QTest::keyClick(f.View(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.RowText(3), QString::fromStdString(f.texts.ItemLine));
    QVERIFY(!f.window->List().Unsaved());
    QTest::keyClick(f.View(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(activeAgain);
    QVERIFY(f.prompt.Messages.empty());
    f.Close(PromptAnswer::Yes);
    QCOMPARE(ReadFile(f.File("item_db2.txt")), kFixture);
    QVERIFY(!f.window->isVisible());
}

// The table's rows (here put in as the database entry puts them) name
// themselves in the caption; every save that would write them over the
// file asks, and Nein leaves the file byte for byte.
void ListWindowUiTest::tableRowsShowInTheCaptionAndTheirSaveAsks() {
    Fixture f(ListKind::ItemDb2);
    QVERIFY(WriteFile(f.File("item_db2.txt"), kFixture));
    QVERIFY(f.OpenShown());
    QCOMPARE(f.window->windowTitle(), QStringLiteral("item_db2"));
    const std::vector<std::string> rows{"601,Row_A,Row A,0,,,,,,,,,,,,,,,,{},{},{}",
                                        "602,Row_B,Row B,0,,,,,,,,,,,,,,,,{},{},{}"};
    f.window->List().ReplaceLines(rows);
    f.window->Refresh();
    QCOMPARE(f.window->windowTitle(), QStringLiteral("item_db2 (Zeilen der Tabelle)"));
    const QString question = QStringLiteral(
        "item_db2.txt durch die 2 Zeilen der Tabelle ersetzen? Kommentare und die Schreibweise der Datei gehen "
        "verloren.");

    // Closing: Ja to "Speichern?", Nein to the rows: the window stays with them.
    f.prompt.Answers = {PromptAnswer::Yes, PromptAnswer::No};
    f.window->close();
    QCOMPARE(f.prompt.Texts(ui::PromptKind::Warning), (QStringList{QStringLiteral("Speichern?"), question}));
    QVERIFY(f.window->isVisible());
    QCOMPARE(ReadFile(f.File("item_db2.txt")), kFixture);
    QCOMPARE(f.window->List().Lines(), rows);
    QVERIFY(f.window->List().Unsaved());

    // "überschreiben" saves too: Nein does nothing at all.
    f.prompt.Messages.clear();
    f.ClickRow(0);
    f.item.Id = "9000";
    f.prompt.Answers = {PromptAnswer::No};
    QTest::mouseClick(f.Button("Button2"), Qt::LeftButton);
    QCOMPARE(f.prompt.Texts(ui::PromptKind::Warning), QStringList{question});
    QCOMPARE(f.textsShown, 0);
    QCOMPARE(f.window->List().Lines(), rows);
    QCOMPARE(ReadFile(f.File("item_db2.txt")), kFixture);

    // The load taken back: the file's lines, and the caption says so.
    QTest::keyClick(f.View(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(f.window->List().Lines(), kFixtureLines);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("item_db2"));
    QTest::keyClick(f.View(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(f.window->windowTitle(), QStringLiteral("item_db2 (Zeilen der Tabelle)"));

    // Ja writes the rows.
    f.prompt.Answers = {PromptAnswer::Yes, PromptAnswer::Yes};
    f.window->close();
    QVERIFY(!f.window->isVisible());
    QCOMPARE(ReadFile(f.File("item_db2.txt")), Joined(rows));
    QCOMPARE(f.window->windowTitle(), QStringLiteral("item_db2"));
}

// The count beside the find field is as wide as its text: "6753 von 6753"
// whole, at any scale.
void ListWindowUiTest::findCountFitsItsText() {
    Fixture f(ListKind::ItemDb);
    QByteArray many;
    for (int i = 1; i <= 6753; ++i) many += QByteArray::number(i) + ",Item,Item,4,,,,,,,,,,,,,,,,{},{},{}\n";
    QVERIFY(WriteFile(f.File("item_db.txt"), many));
    QVERIFY(f.OpenShown());
    QTest::keyClick(f.View(), Qt::Key_F, Qt::ControlModifier);
    auto* find = f.window->findChild<QLineEdit*>(QStringLiteral("FindEdit"));
    auto* count = f.window->findChild<QLabel*>(QStringLiteral("FindCount"));
    QCOMPARE(count->text(), QStringLiteral("6753 von 6753"));
    const auto faults = [&] {
        QStringList found;
        for (const test::TCaption& caption : test::Captions(f.window.get()))
            if (caption.Widget == count) found << test::LayoutFaults(f.window.get(), {caption});
        return found.join(QStringLiteral("; "));
    };
    QCOMPARE(faults(), QString());
    // The field keeps its width while the count changes with the typing.
    const int fieldWidth = find->width();
    QTest::keyClicks(find, QStringLiteral("6753"));
    QCOMPARE(count->text(), QStringLiteral("1 von 6753"));
    QCOMPARE(find->width(), fieldWidth);
    QCOMPARE(faults(), QString());
    test::SaveForTheEye(f.window.get(), QStringLiteral("list-find-count"));
    f.Close(PromptAnswer::No);
}

// "Prüfen…" opens beside its list window, inside the screen, and shows each
// message whole: wrapped in its column, and in its tooltip.
void ListWindowUiTest::problemsWrapBesideTheirListWindow() {
    Fixture f(ListKind::ItemDb);
    QByteArray lines;
    for (int i = 0; i < 3; ++i)
        lines += "501,Red_Potion_With_A_Rather_Long_Name,Red Potion,0,50,,70,,,,,,,,,,,,,{},{},{}\n";
    QVERIFY(WriteFile(f.File("item_db.txt"), lines));
    QVERIFY(f.OpenShown());
    f.window->move(40, 60);
    QTreeWidget* tree = test::CheckFromContextMenu(*f.window);
    QVERIFY(tree);
    QWidget* problems = tree->window();
    QVERIFY(QTest::qWaitForWindowExposed(problems));
    QApplication::processEvents();
    // Right of the list window, else left, below or above, frame to frame,
    // wherever the screen has the room; inside the screen always.
    const QRect list = f.window->frameGeometry(), beside = problems->frameGeometry();
    const QRect area = problems->screen()->availableGeometry();
    const QString where = QStringLiteral("list at %1,%2 %3x%4, problems at %5,%6 %7x%8 on %9x%10")
                              .arg(list.left())
                              .arg(list.top())
                              .arg(list.width())
                              .arg(list.height())
                              .arg(beside.left())
                              .arg(beside.top())
                              .arg(beside.width())
                              .arg(beside.height())
                              .arg(area.width())
                              .arg(area.height());
    QVERIFY2(area.contains(beside), qPrintable(where));
    const bool room =
        area.right() - list.right() >= beside.width() + 8 || list.left() - area.left() >= beside.width() + 8 ||
        area.bottom() - list.bottom() >= beside.height() + 8 || list.top() - area.top() >= beside.height() + 8;
    if (room) {
        const bool side = (beside.left() > list.right() || beside.right() < list.left()) && beside.top() == list.top();
        const bool under =
            (beside.top() > list.bottom() || beside.bottom() < list.top()) && beside.left() == list.left();
        const int gap = std::max({beside.left() - list.right(), list.left() - beside.right(),
                                  beside.top() - list.bottom(), list.top() - beside.bottom()});
        QVERIFY2((side || under) && gap < 20, qPrintable(where));
    }
    QVERIFY(tree->topLevelItemCount() >= 2);
    QStringList cut;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = tree->topLevelItem(i);
        const QString message = item->text(2);
        const QRect cell = tree->visualItemRect(item).intersected(
            QRect(tree->header()->sectionPosition(2), 0, tree->header()->sectionSize(2), 1 << 20));
        const QRect needed =
            tree->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 8, 1 << 20), Qt::TextWordWrap, message);
        if (needed.height() > cell.height())
            cut << QStringLiteral("%1 (%2 px of %3)").arg(message).arg(cell.height()).arg(needed.height());
        QTextDocument tip;
        tip.setHtml(item->toolTip(2));
        if (tip.toPlainText() != message) cut << QStringLiteral("tooltip: ") + item->toolTip(2);
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    QVERIFY2(tree->topLevelItem(1)->text(2).contains(QStringLiteral("Zeile 1")),
             qPrintable(tree->topLevelItem(1)->text(2)));
    test::SaveForTheEye(problems, QStringLiteral("problems"));
    f.Close(PromptAnswer::No);
}


// The window shows the workspace's list: lines added before it was made show
// when it opens, and they stay in the workspace when it goes.
void ListWindowUiTest::showsTheWorkspacesListWhichOutlivesIt() {
    test::ListWindowFixture f;
    QVERIFY(WriteFile(QString::fromStdString(f.dir / "item_db2.txt"), kFixture));
    f.workspace.AddLine(ListKind::ItemDb2, "added,before");
    f.MakeWindow(ListKind::ItemDb2, [] {});
    QCOMPARE(&f.window->List(), &f.workspace.List(ListKind::ItemDb2));
    QVERIFY(f.window->Open());
    auto* model = f.View()->model();
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(model->index(4, 0).data().toString(), QStringLiteral("added,before"));
    // A line the workspace adds while the window is open shows at once.
    f.workspace.AddLine(ListKind::ItemDb2, "added,open");
    QCOMPARE(model->rowCount(), 6);
    QCOMPARE(model->index(5, 0).data().toString(), QStringLiteral("added,open"));

    f.window.reset();
    QCOMPARE(f.workspace.List(ListKind::ItemDb2).Lines().size(), std::size_t(6));
    // Without a window the workspace's changes go nowhere.
    f.workspace.AddLine(ListKind::ItemDb2, "added,after");
    f.MakeWindow(ListKind::ItemDb2, [] {});
    QCOMPARE(f.View()->model()->rowCount(), 7);
    QVERIFY(f.prompt.Messages.empty());
}

QTEST_MAIN(ListWindowUiTest)
#include "ListWindowUiTest.moc"
