// The three list windows on fixture files in a temporary db folder: the road
// of a line from a file into the item and back into the file.
#include "lists/qt/ListWindow.h"

#include "support/Files.h"
#include "support/TempDir.h"
#include "support/qt/ListWindowFixture.h"
#include "support/qt/RecordingPrompt.h"
#include "common/LineFile.h"
#include "common/qt/QtText.h"

#include <QDir>
#include <QFile>
#include <QListView>
#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace veltrik;
using veltrik::test::RecordingPrompt;
using veltrik::ui::ListWindow;
using veltrik::ui::PromptAnswer;

Q_DECLARE_METATYPE(veltrik::ListKind)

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
};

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

QTEST_MAIN(ListWindowUiTest)
#include "ListWindowUiTest.moc"
