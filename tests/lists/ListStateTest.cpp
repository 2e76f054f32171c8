// What a list holds with respect to its file (TListState) through load, add,
// overwrite, save, the table's rows, undo and a merge with another
// program's change: after every step the state's parts must agree with each
// other and with the file, or a later save writes the wrong lines.
#include "lists/ItemList.h"

#include "common/LineFile.h"
#include "generate/ItemLine.h"
#include "TestItemLine.h"
#include "lists/ListLines.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltrik {
namespace {

using test::GetFile;
using test::PutFile;
using test::TempDir;
using Lines = std::vector<std::string>;

// The parts of the state that must hold together whatever the step was.
void ExpectCoherent(const ItemList& list) {
    const TListState& s = list.State();
    // The lines added are the list's last lines.
    ASSERT_GE(list.Lines().size(), s.Added.size());
    const std::size_t first = list.Lines().size() - s.Added.size();
    for (std::size_t i = 0; i < s.Added.size(); ++i) EXPECT_EQ(list.Lines()[first + i], s.Added[i]) << i;
    if (s.Origin == ListOrigin::File) {
        ASSERT_TRUE(s.File);
        ASSERT_TRUE(s.File->Bytes);
        EXPECT_EQ(list.State().HeldPath(), &s.File->Path);
        // Nothing unsaved: the lines are the held bytes, every byte of them.
        if (!list.Unsaved()) {
            EXPECT_EQ(list.Lines().Join(FirstLineEnd(*s.File->Bytes)), *s.File->Bytes);
        }
    } else {
        EXPECT_EQ(list.State().HeldPath(), nullptr);
    }
    EXPECT_EQ(s.HoldsTableRows(), s.Origin == ListOrigin::TableRows);
    if (s.HoldsTableRows()) {
        EXPECT_TRUE(list.ChangedBeyondAdded());
    }
}

struct TTransition {
    const char* Name;
    std::function<void()> Do;
    ListOrigin Origin;
    Lines Added;
    bool Unsaved, ChangedBeyondAdded, Shown;
    Lines Expected;   // the list's lines
    std::string Disk; // the file afterwards
    bool MetDisk;     // the held bytes are the file's as it is now
};

struct StateFixture : ::testing::Test {
    TempDir dir;
    ItemList list{ListKind::ItemDb};
    TItemDefinition item;
    TGeneratorState gen;
    TItemTexts texts;

    std::string Path() const { return dir / "item_db.txt"; }
    std::string Generated() {
        test::MakeRedRibbon(item);
        return test::ItemLineOf(item);
    }
    void Run(const std::vector<TTransition>& steps) {
        for (const TTransition& t : steps) {
            SCOPED_TRACE(t.Name);
            t.Do();
            const TListState& s = list.State();
            EXPECT_EQ(s.Origin, t.Origin);
            EXPECT_EQ(s.Added, t.Added);
            EXPECT_EQ(list.Unsaved(), t.Unsaved);
            EXPECT_EQ(list.ChangedBeyondAdded(), t.ChangedBeyondAdded);
            EXPECT_EQ(list.Shown(), t.Shown);
            EXPECT_EQ(list.Lines(), t.Expected);
            EXPECT_EQ(GetFile(Path()), t.Disk);
            if (t.MetDisk) {
                ASSERT_TRUE(s.File);
                EXPECT_EQ(*s.File->Bytes, t.Disk);
            }
            ExpectCoherent(list);
        }
    }
};

TEST_F(StateFixture, EveryStepKeepsTheStateWhole) {
    using O = ListOrigin;
    const std::string file = "1,a\r\n2,b"; // no break after the last line
    PutFile(Path(), file);
    const std::string g = Generated();
    const std::string saved = "1,a\r\n2,b\r\n3,c\r\n";
    const std::string outside = "1,a\r\n2,b\r\n3,c\r\n4,d\r\n";
    const std::string merged = outside + "5,e\r\n";
    const std::string overwritten = g + "\r\n2,b\r\n3,c\r\n4,d\r\n5,e\r\n";
    const std::string appended = merged + "6,f\r\n";
    const Lines fileLines{"1,a", "2,b"};
    const Lines mergedLines{"1,a", "2,b", "3,c", "4,d", "5,e"};
    const Lines overLines{g, "2,b", "3,c", "4,d", "5,e"};
    const Lines rows{"9,r", "8,s"};
    Run({
        {"never loaded", [] {}, O::AddedOnly, {}, false, false, false, {}, file, false},
        {"a line added to it", [&] { list.AddLine("7,x"); }, O::AddedOnly, {"7,x"}, true, false, false, {"7,x"},
         file, false},
        // Loading replaces the lines, the added ones too: none stays behind
        // to come back at the next opening.
        {"loaded", [&] { list.LoadList(dir.Path()); }, O::File, {}, false, false, false, fileLines, file, true},
        {"opened", [&] { list.OpenList(dir.Path()); }, O::File, {}, false, false, true, fileLines, file, true},
        {"added", [&] { list.AddLine("3,c"); }, O::File, {"3,c"}, true, false, true, {"1,a", "2,b", "3,c"}, file,
         true},
        {"saved", [&] { ASSERT_TRUE(list.SaveList(dir.Path())); }, O::File, {}, false, false, true,
         {"1,a", "2,b", "3,c"}, saved, true},
        {"the table's rows", [&] { list.ReplaceLines(rows); }, O::TableRows, {}, true, true, true, rows, saved,
         true},
        {"added after the rows", [&] { list.AddLine("7,x"); }, O::TableRows, {"7,x"}, true, true, true,
         {"9,r", "8,s", "7,x"}, saved, true},
        {"undo the added line", [&] { list.Undo(); }, O::TableRows, {}, true, true, true, rows, saved, true},
        {"undo the rows", [&] { list.Undo(); }, O::File, {}, false, false, true, {"1,a", "2,b", "3,c"}, saved, true},
        // Another program adds a line; the list adds one too and saves:
        // both stay, and the list holds the file as it now is.
        {"changed outside, added in the list",
         [&] {
             PutFile(Path(), outside);
             list.AddLine("5,e");
         },
         O::File, {"5,e"}, true, false, true, {"1,a", "2,b", "3,c", "5,e"}, outside, false},
        {"saved: merged", [&] { ASSERT_TRUE(list.SaveList(dir.Path())); }, O::File, {}, false, false, true,
         mergedLines, merged, true},
        {"überschreiben (saves and reloads)",
         [&] {
             list.Select(0);
             list.OverwriteSelected(item, gen, texts, dir.Path());
         },
         O::File, {}, false, false, true, overLines, overwritten, true},
        // The file has the new line: the old one back in memory is a change
        // beyond added lines, which the next save writes.
        {"undo überschreiben", [&] { list.Undo(); }, O::File, {}, true, true, true, mergedLines, overwritten, true},
        {"saved the old line back", [&] { ASSERT_TRUE(list.SaveList(dir.Path())); }, O::File, {}, false, false,
         true, mergedLines, merged, true},
        {"a line appended past the list",
         [&] {
             AppendTextLine(Path(), "6,f");
             list.TakeAppendedLine(dir.Path(), "6,f");
         },
         O::File, {}, false, false, true, {"1,a", "2,b", "3,c", "4,d", "5,e", "6,f"}, appended, true},
        {"added, then closed without saving",
         [&] {
             list.AddLine("7,x");
             ASSERT_TRUE(list.CloseList(false, dir.Path()));
         },
         O::File, {"7,x"}, true, false, false, {"1,a", "2,b", "3,c", "4,d", "5,e", "6,f", "7,x"}, appended, true},
        {"opened again: the added line stays", [&] { list.OpenList(dir.Path()); }, O::File, {"7,x"}, true, false,
         true, {"1,a", "2,b", "3,c", "4,d", "5,e", "6,f", "7,x"}, appended, true},
        {"closed with saving", [&] { ASSERT_TRUE(list.CloseList(true, dir.Path())); }, O::File, {}, false, false,
         false, {"1,a", "2,b", "3,c", "4,d", "5,e", "6,f", "7,x"}, appended + "7,x\r\n", true},
    });
}

// A line added and then given up by a load is not written by a later save of
// the added lines, nor brought back by the next opening.
TEST_F(StateFixture, ALoadGivesUpTheLinesAddedBefore) {
    const std::string file = "1,a\n";
    struct TCase {
        const char* Name;
        std::function<void(ItemList&)> After; // the step after the load
        Lines Expected;
    };
    const std::vector<TCase> cases{
        {"saving the added lines", [&](ItemList& l) { ASSERT_TRUE(l.SaveAddedLines(dir.Path())); }, {"1,a"}},
        {"opening", [&](ItemList& l) { l.OpenList(dir.Path()); }, {"1,a"}},
        {"the end of the program",
         [&](ItemList& l) {
             ItemList* lists[] = {&l};
             ASSERT_TRUE(SaveUnsavedLists(lists, dir.Path()));
         },
         {"1,a"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        PutFile(Path(), file);
        ItemList l(ListKind::ItemDb);
        l.AddLine("2,given_up");
        l.LoadList(dir.Path());
        EXPECT_FALSE(l.Unsaved());
        c.After(l);
        EXPECT_EQ(l.Lines(), c.Expected);
        EXPECT_FALSE(l.Unsaved());
        EXPECT_EQ(GetFile(Path()), file);
    }
}

// The table's rows replaced a list of one folder, "überschreiben" saved them
// into another (DbFolder changed), and both were taken back: the list holds
// the first folder's lines again, and its save compares them with that
// folder's file as the list read it, not with the other file's bytes.
TEST_F(StateFixture, UndoAcrossAFolderChangeSavesAgainstTheFileItsLinesAreOf) {
    TempDir other;
    const std::string first = "1,a\r\n2,b\r\n";
    PutFile(Path(), first);
    PutFile(other / "item_db.txt", "5,z\r\n");
    list.OpenList(dir.Path());
    list.ReplaceLines({"9,r", "8,s"});
    list.Select(0);
    Generated();
    list.OverwriteSelected(item, gen, texts, other.Path());
    ASSERT_EQ(*list.State().HeldPath(), list.FilePath(other.Path()));
    list.Undo();
    list.Undo();
    ASSERT_EQ(list.Lines(), (Lines{"1,a", "2,b"}));
    ASSERT_EQ(*list.State().HeldPath(), list.FilePath(dir.Path()));
    ASSERT_EQ(*list.State().File->Bytes, first);
    list.AddLine("3,c");
    // No conflict with the other folder's lines: a plain save.
    ASSERT_TRUE(list.SaveList(dir.Path()));
    EXPECT_EQ(GetFile(Path()), first + "3,c\r\n");
    EXPECT_FALSE(list.Unsaved());
    ExpectCoherent(list);
}

// The lines as views into the bytes: every line end and byte as in the file,
// changes made beside them, and copies that outlive the list's next load.
TEST(ListLines, ViewsKeepEveryByteAndOutliveTheNextLoad) {
    struct TCase {
        const char* Name;
        std::string Bytes;
        Lines Expected;
    };
    const std::vector<TCase> cases{
        {"empty", "", {}},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}},
        {"LF, no final break", "a\nb", {"a", "b"}},
        {"lone CR and mixed", "a\rb\r\n\nc\n", {"a", "b", "", "c"}},
        {"only a break", "\r\n", {""}},
        {"codes and a NUL", std::string("\xE4\x80\0x\r\n", 6), {std::string("\xE4\x80\0x", 4)}},
        {"a CR at the very end", "a\r", {"a"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ListLines lines;
        lines.AssignBytes(std::make_shared<const std::string>(c.Bytes));
        EXPECT_EQ(lines, c.Expected);
        EXPECT_EQ(lines.Join(FirstLineEnd(c.Bytes)), c.Bytes);

        // Changes beside the file's bytes; a copy keeps what it held.
        ListLines copy = lines;
        lines.Append("added", LineEnd::Lf);
        lines.Insert(0, "first", LineEnd::CrLf);
        lines.Set(0, "replaced");
        ListLines changed = lines;
        lines.AssignBytes(std::make_shared<const std::string>("new\n"));
        EXPECT_EQ(lines, (Lines{"new"}));
        EXPECT_EQ(copy, c.Expected);
        Lines expected = c.Expected;
        expected.insert(expected.begin(), "replaced");
        expected.push_back("added");
        EXPECT_EQ(changed, expected);
        changed.Erase(0);
        EXPECT_EQ(changed.size(), c.Expected.size() + 1);
        EXPECT_EQ(changed.Copy().back(), "added");
    }
}

} // namespace
} // namespace veltrik
