// Undo and redo in a list, and the questions of the table's rows: what the
// list holds after each step, and what its saves write.
#include "lists/ItemList.h"

#include "support/Files.h"
#include "support/TempDir.h"
#include "common/Error.h"
#include "generate/ItemLine.h"
#include "TestItemLine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace veltrik {
namespace {

using test::GetFile;
using test::PutFile;
using test::TempDir;
using Lines = std::vector<std::string>;

const std::string kFile = "// Heilung\r\n501,a\r\n502,b"; // a comment, no break after the last line

struct UndoFixture : ::testing::Test {
    TempDir dir;
    ItemList list{ListKind::ItemDb2};
    TItemDefinition item;
    TGeneratorState state;
    TItemTexts texts;

    void SetUp() override {
        PutFile(dir / "item_db2.txt", kFile);
        list.OpenList(dir.Path());
        test::MakeRedRibbon(item);
    }
    std::string Generated() const { return test::ItemLineOf(item); }
    void Overwrite(std::optional<std::size_t> line) {
        list.Select(line);
        list.OverwriteSelected(item, state, texts, dir.Path());
    }
    std::string File() const { return GetFile(dir / "item_db2.txt"); }
};

struct TStep {
    const char* Name;
    std::function<void()> Do;
    Lines Expected;
    bool Unsaved, CanUndo, CanRedo, TableRows;
    std::string FileAfter; // the file is not touched by undo and redo
};

void RunSteps(ItemList& list, const std::vector<TStep>& steps, const std::function<std::string()>& file) {
    for (const TStep& s : steps) {
        SCOPED_TRACE(s.Name);
        s.Do();
        EXPECT_EQ(list.Lines(), s.Expected);
        EXPECT_EQ(list.Unsaved(), s.Unsaved);
        EXPECT_EQ(list.CanUndo(), s.CanUndo);
        EXPECT_EQ(list.CanRedo(), s.CanRedo);
        EXPECT_EQ(list.HoldsTableRows(), s.TableRows);
        EXPECT_EQ(file(), s.FileAfter);
    }
}

TEST_F(UndoFixture, StepsBackAndForthAcrossAddOverwriteAndTableRows) {
    const std::string g = Generated();
    const std::string overwritten = "// Heilung\r\n" + g + "\r\n502,b\r\n503,c\r\n";
    const Lines file{"// Heilung", "501,a", "502,b"};
    const Lines added{"// Heilung", "501,a", "502,b", "503,c"};
    const Lines over{"// Heilung", g, "502,b", "503,c"};
    const Lines rows{"601,r", "602,s"};
    auto undo = [&] { list.Undo(); };
    auto redo = [&] { list.Redo(); };
    RunSteps(list,
             {
                 {"opened", [] {}, file, false, false, false, false, kFile},
                 {"IN ITEM_DB2", [&] { list.AddLine("503,c"); }, added, true, true, false, false, kFile},
                 {"überschreiben line 2 (saves)", [&] { Overwrite(1); }, over, false, true, false, false, overwritten},
                 {"Aus Datenbank laden", [&] { list.ReplaceLines(rows); }, rows, true, true, false, true, overwritten},
                 {"undo the rows", undo, over, false, true, true, false, overwritten},
                 // The file has the new line: the old one back in memory is a change.
                 {"undo überschreiben", undo, added, true, true, true, false, overwritten},
                 {"undo the added line", undo, file, true, false, true, false, overwritten},
                 {"undo with nothing left", undo, file, true, false, true, false, overwritten},
                 {"redo the added line", redo, added, true, true, true, false, overwritten},
                 {"redo überschreiben", redo, over, false, true, true, false, overwritten},
                 {"redo the rows", redo, rows, true, true, false, true, overwritten},
                 {"redo with nothing left", redo, rows, true, true, false, true, overwritten},
             },
             [&] { return File(); });
}

TEST_F(UndoFixture, ANewChangeDropsTheRedo) {
    list.AddLine("503,x");
    list.AddLine("504,y");
    list.Undo();
    ASSERT_TRUE(list.CanRedo());
    list.AddLine("505,z");
    EXPECT_FALSE(list.CanRedo());
    list.Redo(); // nothing to redo: nothing changes
    EXPECT_EQ(list.Lines(), (Lines{"// Heilung", "501,a", "502,b", "503,x", "505,z"}));
    list.Undo();
    list.Undo();
    EXPECT_EQ(list.Lines(), (Lines{"// Heilung", "501,a", "502,b"}));
    EXPECT_FALSE(list.CanUndo());
    EXPECT_FALSE(list.Unsaved());
}

TEST_F(UndoFixture, UndoStopsAtTheLastSaveOrLoad) {
    const std::string folder = dir.Path();
    const struct {
        const char* Name;
        std::function<void(ItemList&)> Meet; // the list meets its file
        Lines Kept;                          // what stays after undoing all
    } cases[] = {
        {"save", [&](ItemList& l) { l.SaveList(folder); }, {"// Heilung", "501,a", "502,b", "503,x"}},
        {"reopening", [&](ItemList& l) { l.OpenList(folder); }, {"// Heilung", "501,a", "502,b", "503,x"}},
        {"a line the data files wrote into the file",
         [&](ItemList& l) {
             AppendTextLine(dir / "item_db2.txt", "700,w");
             l.TakeAppendedLine(folder, "700,w");
         },
         {"// Heilung", "501,a", "502,b", "700,w", "503,x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PutFile(dir / "item_db2.txt", kFile);
        ItemList fresh(ListKind::ItemDb2);
        fresh.OpenList(folder);
        fresh.AddLine("503,x");
        c.Meet(fresh);
        EXPECT_FALSE(fresh.CanUndo());
        fresh.AddLine("504,y");
        fresh.Undo();
        fresh.Undo();
        EXPECT_EQ(fresh.Lines(), c.Kept);
        EXPECT_FALSE(fresh.CanUndo());
    }
}

TEST_F(UndoFixture, TheHistoryKeepsTheLastHundredSteps) {
    for (int i = 0; i < 105; ++i) list.AddLine(std::to_string(1000 + i) + ",n");
    int undone = 0;
    while (list.CanUndo()) {
        list.Undo();
        ++undone;
    }
    EXPECT_EQ(undone, 100);
    EXPECT_EQ(list.Lines().size(), 3u + 5u);
}

// "überschreiben" wrote the file; its undo is a change the next save writes,
// byte for byte as the file was.
TEST_F(UndoFixture, AnUndoneOverwriteIsWrittenBackByTheNextSave) {
    const struct {
        const char* Name;
        std::optional<std::size_t> Line; // none: the line is appended
        bool WindowClosed;               // saved by the ending question
    } cases[] = {
        {"replaced line, saved by the window", 1, false},
        {"appended line, saved by the window", std::nullopt, false},
        {"replaced line, ending question", 2, true},
        {"appended line, ending question", std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PutFile(dir / "item_db2.txt", kFile);
        list.OpenList(dir.Path());
        Overwrite(c.Line);
        ASSERT_NE(File(), kFile);
        list.Undo();
        EXPECT_EQ(list.Lines(), (Lines{"// Heilung", "501,a", "502,b"}));
        EXPECT_TRUE(list.Unsaved());
        EXPECT_TRUE(list.ChangedBeyondAdded());
        if (c.WindowClosed) {
            list.CloseList(false, dir.Path());
            ItemList* lists[] = {&list};
            SaveUnsavedLists(lists, dir.Path());
        } else {
            list.SaveList(dir.Path());
        }
        EXPECT_EQ(File(), kFile);
        EXPECT_FALSE(list.CanUndo()); // a save starts the history anew
    }
}

TEST_F(UndoFixture, UndoneAddedLinesAreNotSavedByTheClosedWindow) {
    list.AddLine("503,x");
    list.AddLine("504,y");
    list.Undo();
    list.CloseList(false, dir.Path());
    // Another program adds a line meanwhile: the save of the closed window
    // keeps it and adds only the line still added.
    PutFile(dir / "item_db2.txt", kFile + "\r\n600,outside\r\n");
    ItemList* lists[] = {&list};
    SaveUnsavedLists(lists, dir.Path());
    EXPECT_EQ(File(), kFile + "\r\n600,outside\r\n503,x\r\n");
}

// An overwrite of a list never loaded saves after the file's lines: the
// undo finds its line where it landed.
TEST(ItemListUndo, AnOverwriteIsUndoneWhereItsLineLanded) {
    TempDir dir;
    PutFile(dir / "item_db.txt", "1,a\n2,b\n");
    ItemList list(ListKind::ItemDb);
    list.AddLine("3,x");
    TItemDefinition item;
    item.Id = "30001";
    TGeneratorState state;
    TItemTexts texts;
    list.OverwriteSelected(item, state, texts, dir.Path());
    ASSERT_EQ(list.Lines(), (Lines{"1,a", "2,b", "3,x", texts.ItemLine}));
    list.Undo();
    EXPECT_EQ(list.Lines(), (Lines{"1,a", "2,b", "3,x"}));
    list.Redo();
    EXPECT_EQ(list.Lines(), (Lines{"1,a", "2,b", "3,x", texts.ItemLine}));
    EXPECT_FALSE(list.Unsaved());
}

TEST_F(UndoFixture, OneTableRowIsCountedInTheSingular) {
    list.ReplaceLines({"601,r"});
    EXPECT_EQ(list.ReplaceQuestion(), "item_db2.txt durch die 1 Zeile der Tabelle ersetzen? Kommentare und die "
                                      "Schreibweise der Datei gehen verloren.");
}

TEST_F(UndoFixture, TheTableRowsNameThemselvesAndTheirSaveAsksFirst) {
    EXPECT_EQ(list.WindowCaption(), "item_db2");
    EXPECT_EQ(list.ReplaceQuestion(), std::nullopt);
    EXPECT_EQ(list.LoadRowsQuestion(), std::nullopt); // nothing unsaved
    list.AddLine("503,x");
    EXPECT_EQ(list.LoadRowsQuestion(),
              "Ungespeicherte \xC4nderungen der Liste \"item_db2\" durch die Zeilen der Tabelle ersetzen?");
    list.ReplaceLines({"601,r", "602,s", "603,t"});
    EXPECT_EQ(list.WindowCaption(), "item_db2 (Zeilen der Tabelle)");
    EXPECT_EQ(list.ReplaceQuestion(), "item_db2.txt durch die 3 Zeilen der Tabelle ersetzen? Kommentare und die "
                                      "Schreibweise der Datei gehen verloren.");
    list.CloseList(false, dir.Path());

    // The ending question's save asks it: Nein leaves the file byte for
    // byte and the rows unsaved in the list.
    ItemList* lists[] = {&list};
    std::vector<std::string> asked;
    SaveUnsavedLists(lists, dir.Path(), [&](const std::string& q) {
        asked.push_back(q);
        return false;
    });
    EXPECT_EQ(asked, std::vector<std::string>{*list.ReplaceQuestion()});
    EXPECT_EQ(File(), kFile);
    EXPECT_TRUE(list.Unsaved());
    EXPECT_EQ(list.Lines(), (Lines{"601,r", "602,s", "603,t"}));
    // Ja writes the rows; the list then holds its file.
    SaveUnsavedLists(lists, dir.Path(), [](const std::string&) { return true; });
    EXPECT_EQ(File(), "601,r\r\n602,s\r\n603,t\r\n");
    EXPECT_FALSE(list.HoldsTableRows());
    EXPECT_EQ(list.WindowCaption(), "item_db2");
    EXPECT_EQ(list.ReplaceQuestion(), std::nullopt);
}

} // namespace
} // namespace veltrik
