// Lines of an item database file, whatever markup they hold, in the list
// window's cells and the problems window: plain text, cut where no real
// line reaches, and drawn without delay.
#include "common/DisplayCut.h"
#include "common/qt/QtText.h"

#include "support/Files.h"
#include "support/qt/ListWindowFixture.h"
#include "support/qt/PlainText.h"

#include <QTest>
#include <QTreeWidget>

#include <string>
#include <vector>

using namespace veltrik;

class ListPlainTextUiTest : public QObject {
    Q_OBJECT
private slots:
    void linesFromTheFile_data();
    void linesFromTheFile();
};

void ListPlainTextUiTest::linesFromTheFile_data() {
    QTest::addColumn<QString>("text");
    for (const auto& h : test::HostileTexts()) QTest::newRow(h.Name) << h.Text;
}

void ListPlainTextUiTest::linesFromTheFile() {
    QFETCH(QString, text);
    const std::string bytes = ui::ToBytes(text);
    // The text as a whole line, and as the name and the price of an item.
    const std::vector<std::string> lines = {bytes, "501," + bytes + ",Red Potion,0," + bytes + ",,70"};
    test::ListWindowFixture f;
    test::PutFile("item_db.txt", lines[0] + "\r\n" + lines[1] + "\r\n");
    f.MakeWindow(ListKind::ItemDb, [] {});
    QVERIFY(f.window->Open());
    QListView* view = f.View();
    QCOMPARE(view->model()->rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        const QModelIndex cell = view->model()->index(row, 0);
        const QString shown = cell.data(Qt::DisplayRole).toString();
        QCOMPARE(shown, ui::Shown(ui::FromBytes(lines[static_cast<std::size_t>(row)]), kCellLimits));
        QVERIFY(shown.size() <= qsizetype(kCellLimits.Characters) + 1);
        // An item view draws its cells as plain text; a tooltip would be
        // read as rich text, and there is none.
        QVERIFY(!cell.data(Qt::ToolTipRole).isValid());
    }
    (void)f.window->grab();

    QTreeWidget* problems = test::CheckFromContextMenu(*f.window);
    QVERIFY(problems);
    QVERIFY(problems->topLevelItemCount() > 0);
    for (int i = 0; i < problems->topLevelItemCount(); ++i)
        for (int column = 0; column < problems->columnCount(); ++column)
            QVERIFY(problems->topLevelItem(i)->text(column).size() <= qsizetype(kMessageLimits.Characters) + 1);
    (void)problems->window()->grab();
    f.prompt.Answers.assign(4, ui::PromptAnswer::No);
    f.window->close();
}

QTEST_MAIN(ListPlainTextUiTest)
#include "ListPlainTextUiTest.moc"
