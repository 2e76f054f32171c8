#include "lists/ItemList.h"

#include "support/Files.h"
#include "support/TempDir.h"
#include "common/Error.h"
#include "common/LineFile.h"
#include "generate/ItemLine.h"
#include "TestItemLine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace veltrik {
namespace {

using test::GetFile;
using test::PutFile;
using test::TempDir;
using Lines = std::vector<std::string>;

TEST(ListInstance, TheThreeLists) {
    const struct {
        ListKind Kind;
        const char* Caption;
        const char* FileName;
        bool InDbFolder, CreateWhenMissing;
    } cases[] = {
        {ListKind::ItemDb, "item_db", "\\item_db.txt", true, false},
        {ListKind::ItemDb2, "item_db2", "\\item_db2.txt", true, false},
        {ListKind::Created, "Erstellte Items", "created.txt", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        const TListInstance& inst = ListInstance(c.Kind);
        EXPECT_EQ(inst.Kind, c.Kind);
        EXPECT_EQ(inst.Caption, c.Caption);
        EXPECT_EQ(inst.FileName, c.FileName);
        EXPECT_EQ(inst.InDbFolder, c.InDbFolder);
        EXPECT_EQ(inst.CreateWhenMissing, c.CreateWhenMissing);
    }
}

TEST(ItemList, FilePathIsAPlainJoin) {
    EXPECT_EQ(ItemList(ListKind::ItemDb).FilePath("/srv/db"), "/srv/db/item_db.txt");
    EXPECT_EQ(ItemList(ListKind::ItemDb2).FilePath("/srv/db"), "/srv/db/item_db2.txt");
    // Nothing added or removed: a trailing separator doubles, none is added.
    EXPECT_EQ(ItemList(ListKind::ItemDb).FilePath("/srv/db/"), "/srv/db//item_db.txt");
    EXPECT_EQ(ItemList(ListKind::ItemDb).FilePath(""), "/item_db.txt");
    EXPECT_EQ(ItemList(ListKind::Created).FilePath("/srv/db"), "created.txt");
}

TEST(ItemList, LoadSplitsEveryLineEndAndSaveKeepsThem) {
    const struct {
        const char* Name;
        std::string File;
        Lines Expected;
        std::string WithAddedLine; // saved after AddLine("new")
    } cases[] = {
        {"LF", "a\nb\n", {"a", "b"}, "a\nb\nnew\n"},
        {"CR LF", "a\r\nb\r\n", {"a", "b"}, "a\r\nb\r\nnew\r\n"},
        {"no final break", "a\r\nb", {"a", "b"}, "a\r\nb\r\nnew\r\n"},
        {"LF, no final break", "a\nb", {"a", "b"}, "a\nb\nnew\n"},
        {"lone CR", "a\rb\r", {"a", "b"}, "a\rb\rnew\r"},
        {"blank and comment lines", "// Items\n\n\n1,x\n", {"// Items", "", "", "1,x"}, "// Items\n\n\n1,x\nnew\n"},
        {"mixed: each keeps its own, new lines take the first",
         "a\r\n\rb\n\r\nc",
         {"a", "", "b", "", "c"},
         "a\r\n\rb\n\r\nc\r\nnew\r\n"},
        {"one line without break", "a", {"a"}, "a\r\nnew\r\n"},
        {"empty file", "", {}, "new\r\n"},
        {"only a break", "\n", {""}, "\nnew\n"},
        {"bytes as they are", "\xE4\xA0\x81,x\n", {"\xE4\xA0\x81,x"}, "\xE4\xA0\x81,x\nnew\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        PutFile(dir / "item_db.txt", c.File);
        // Loaded over a longer list with long lines, whose storage is reused.
        ItemList list(ListKind::ItemDb);
        for (int i = 0; i < 6; ++i) list.AddLine(std::string(40, 's'));
        list.Select(0);
        list.LoadList(dir.Path());
        EXPECT_EQ(list.Lines(), c.Expected);
        EXPECT_FALSE(list.Selected());
        EXPECT_FALSE(list.Unsaved());
        list.SaveList(dir.Path());
        EXPECT_EQ(GetFile(dir / "item_db.txt"), c.File); // byte for byte
        // No temporary file is left beside it, only the lock file.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
        EXPECT_TRUE(std::filesystem::exists(dir / "item_db.txt.lock"));
        list.AddLine("new");
        EXPECT_TRUE(list.Unsaved());
        list.SaveList(dir.Path());
        EXPECT_FALSE(list.Unsaved());
        EXPECT_EQ(GetFile(dir / "item_db.txt"), c.WithAddedLine);
    }
}

// db/item_db2.txt is a link to the file the server reads: a save writes
// that file and leaves the link, so the save and later appends (which
// follow the link) reach the same file.
TEST(ItemList, SaveThroughALinkWritesItsFileAndKeepsTheLink) {
    TempDir dir;
    std::filesystem::create_directories(dir / "db");
    std::filesystem::create_directories(dir / "real");
    const std::string real = dir / "real/item_db2.txt";
    PutFile(real, "// Items\r\n1,Old\r\n");
    std::filesystem::create_symlink("../real/item_db2.txt", dir / "db/item_db2.txt");
    ItemList list(ListKind::ItemDb2);
    list.LoadList(dir / "db");
    list.AddLine("2,Added");
    list.SaveList(dir / "db");
    EXPECT_EQ(GetFile(real), "// Items\r\n1,Old\r\n2,Added\r\n");
    AppendTextLine(dir / "db/item_db2.txt", "3,Appended");
    list.TakeAppendedLine(dir / "db", "3,Appended");
    list.AddLine("4,Added");
    list.SaveList(dir / "db");
    EXPECT_EQ(GetFile(real), "// Items\r\n1,Old\r\n2,Added\r\n3,Appended\r\n4,Added\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "db/item_db2.txt"));
    EXPECT_EQ(std::filesystem::read_symlink(dir / "db/item_db2.txt"), "../real/item_db2.txt");
    // The saves' lock lies beside the file the link ends in.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "db"), {}), 1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "real"), {}), 2);
    EXPECT_TRUE(std::filesystem::exists(dir / "real/item_db2.txt.lock"));
}

TEST(ItemList, LoadFailureNamesThePathAndKeepsTheList) {
    TempDir dir;
    ItemList list(ListKind::ItemDb2);
    list.AddLine("kept");
    list.Select(0);
    try {
        list.LoadList(dir.Path());
        FAIL() << "no error";
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find(dir / "item_db2.txt"), std::string::npos) << e.what();
    }
    EXPECT_EQ(list.Lines(), Lines{"kept"});
    EXPECT_EQ(list.Selected(), 0u);
}

// The folder setting is text: "J\xFCrgen" is the folder the desktop shows as
// "Jürgen", and a message names it as the text it was given.
TEST(ItemList, AFolderTextWithAnUmlautReachesItsFolder) {
    TempDir dir;
    std::filesystem::create_directory(dir / "J\xC3\xBCrgen");
    PutFile(dir / "J\xC3\xBCrgen/item_db2.txt", "501,a\r\n");
    const std::string folder = dir / "J\xFCrgen";
    ItemList list(ListKind::ItemDb2);
    list.LoadList(folder);
    EXPECT_EQ(list.Lines(), Lines{"501,a"});
    list.AddLine("502,b");
    list.SaveList(folder);
    EXPECT_EQ(GetFile(dir / "J\xC3\xBCrgen/item_db2.txt"), "501,a\r\n502,b\r\n");

    ItemList other(ListKind::ItemDb);
    try {
        other.LoadList(folder);
        FAIL() << "no error";
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find(folder + "/item_db.txt"), std::string::npos) << e.what();
    }
}

TEST(ItemList, OpenListFileRules) {
    TempDir dir;
    dir.EnterAsCurrentDirectory();
    const std::string db = dir / "db";
    std::filesystem::create_directory(db);

    // The server's lists need their files.
    for (ListKind kind : {ListKind::ItemDb, ListKind::ItemDb2}) {
        ItemList list(kind);
        list.AddLine("x");
        EXPECT_THROW(list.OpenList(db), VeltrikError);
        EXPECT_EQ(list.Lines(), Lines{"x"});
        EXPECT_FALSE(std::filesystem::exists(list.FilePath(db)));
    }

    // The created list is created from the lines it holds, whatever DbFolder says.
    ItemList created(ListKind::Created);
    created.AddLine("line 1");
    created.AddLine("line 2");
    created.OpenList(db);
    EXPECT_EQ(GetFile(dir / "created.txt"), "line 1\r\nline 2\r\n");
    EXPECT_EQ(created.Lines(), (Lines{"line 1", "line 2"}));

    // Once the file exists it is loaded, and lines added since the last
    // save stay after its lines.
    created.AddLine("unsaved");
    created.OpenList("/no/such/folder");
    EXPECT_EQ(created.Lines(), (Lines{"line 1", "line 2", "unsaved"}));
    EXPECT_TRUE(created.Unsaved());
    created.OpenList("");
    EXPECT_EQ(created.Lines(), (Lines{"line 1", "line 2", "unsaved"}));
    created.SaveList("");
    EXPECT_FALSE(created.Unsaved());
    created.OpenList("");
    EXPECT_EQ(created.Lines(), (Lines{"line 1", "line 2", "unsaved"}));

    // With the files present the server's lists load them.
    PutFile(db + "/item_db.txt", "501,Red_Potion\n");
    ItemList itemDb(ListKind::ItemDb);
    itemDb.OpenList(db);
    EXPECT_EQ(itemDb.Lines(), Lines{"501,Red_Potion"});
}

TEST(ItemList, FirstOpeningOfAnEmptyCreatedListMakesAnEmptyFile) {
    TempDir dir;
    dir.EnterAsCurrentDirectory();
    ItemList created(ListKind::Created);
    created.OpenList("");
    EXPECT_TRUE(FileExists(dir / "created.txt"));
    EXPECT_EQ(GetFile(dir / "created.txt"), "");
}

// Lines added to a list whose window was never opened reach the file after
// its lines: the save at the end of the program must not replace the file
// with the added lines alone.
TEST(ItemList, ListNeverLoadedSavesItsAddedLinesAfterTheFile) {
    const struct {
        const char* Name;
        ListKind Kind;
        const char* File; // nullptr: no file
        std::string Expected;
    } cases[] = {
        {"item_db2, CR LF", ListKind::ItemDb2, "501,a\r\n502,b\r\n", "501,a\r\n502,b\r\nX\r\nY\r\n"},
        {"item_db2, LF and no final break", ListKind::ItemDb2, "501,a\n502,b", "501,a\n502,b\nX\nY\n"},
        {"item_db, empty file", ListKind::ItemDb, "", "X\r\nY\r\n"},
        {"created list", ListKind::Created, "1,old\n", "1,old\nX\nY\n"},
        {"created list without a file", ListKind::Created, nullptr, "X\r\nY\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        dir.EnterAsCurrentDirectory();
        ItemList list(c.Kind);
        const std::string path = list.FilePath(dir.Path());
        if (c.File) PutFile(path, c.File);
        list.AddLine("X");
        list.AddLine("Y");
        ItemList* lists[] = {&list};
        SaveUnsavedLists(lists, dir.Path());
        EXPECT_EQ(GetFile(path), c.Expected);
        EXPECT_FALSE(list.Unsaved());
        // The list now holds the file: saving again changes nothing.
        list.SaveList(dir.Path());
        EXPECT_EQ(GetFile(path), c.Expected);
    }

    // A file that cannot be read keeps the save from happening at all.
    TempDir dir;
    std::filesystem::create_directory(dir / "item_db2.txt");
    ItemList list(ListKind::ItemDb2);
    list.AddLine("X");
    EXPECT_THROW(list.SaveList(dir.Path()), VeltrikError);
    EXPECT_EQ(list.Lines(), Lines{"X"});
    EXPECT_TRUE(list.Unsaved());

    // Rows that replaced the whole list replace the file too.
    TempDir other;
    PutFile(other / "item_db2.txt", "501,a\r\n");
    ItemList pulled(ListKind::ItemDb2);
    pulled.ReplaceLines({"601,p"});
    pulled.SaveList(other.Path());
    EXPECT_EQ(GetFile(other / "item_db2.txt"), "601,p\r\n");
}

// DbFolder changed (the settings field changes it at each keystroke) while
// the list holds the old folder's file: no save replaces the new folder's
// file with those lines. The list's own added lines go after the new file's
// lines, and the list holds that file afterwards.
TEST(ItemList, AfterADbFolderChangeNoSaveWritesTheOldFilesLines) {
    enum class Save { CloseWithJa, EndingSave };
    const std::string fileA = "1,A_Item\r\n";
    const std::string fileB = "2,B_Item\n3,B_Other\n";
    const struct {
        const char* Name;
        bool WindowClosedFirst; // closed with Nein, still at folder A
        bool AddsALine;
        Save How;
        bool FileInB;
        std::string ExpectedB;
    } cases[] = {
        {"closing with Ja", false, false, Save::CloseWithJa, true, fileB},
        {"closing with Ja, a line added", false, true, Save::CloseWithJa, true, fileB + "9,New\n"},
        {"ending save, window open", false, true, Save::EndingSave, true, fileB + "9,New\n"},
        {"ending save, window closed", true, true, Save::EndingSave, true, fileB + "9,New\n"},
        {"closing with Ja, no file in B", false, true, Save::CloseWithJa, false, "9,New\r\n"},
        {"ending save, window closed, no file in B", true, true, Save::EndingSave, false, "9,New\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string a = dir / "a", b = dir / "b";
        std::filesystem::create_directory(a);
        std::filesystem::create_directory(b);
        PutFile(a + "/item_db2.txt", fileA);
        if (c.FileInB) PutFile(b + "/item_db2.txt", fileB);
        ItemList list(ListKind::ItemDb2);
        list.OpenList(a);
        if (c.WindowClosedFirst) list.CloseList(false, a);
        if (c.AddsALine) list.AddLine("9,New");
        if (c.How == Save::CloseWithJa) {
            list.CloseList(true, b);
        } else {
            ItemList* lists[] = {&list};
            SaveUnsavedLists(lists, b);
        }
        EXPECT_EQ(GetFile(b + "/item_db2.txt"), c.ExpectedB);
        EXPECT_EQ(GetFile(a + "/item_db2.txt"), fileA);
        EXPECT_FALSE(list.Unsaved());
        // The list now holds B's file: a save at B writes it as it is.
        list.SaveList(b);
        EXPECT_EQ(GetFile(b + "/item_db2.txt"), c.ExpectedB);
    }

    // "überschreiben": the selected position belongs to A's file, so the
    // overwrite is refused until the list is opened again.
    TempDir dir;
    const std::string a = dir / "a", b = dir / "b";
    std::filesystem::create_directory(a);
    std::filesystem::create_directory(b);
    PutFile(a + "/item_db.txt", fileA);
    PutFile(b + "/item_db.txt", fileB);
    ItemList list(ListKind::ItemDb);
    list.OpenList(a);
    list.Select(0);
    TItemDefinition item;
    item.Id = "9";
    item.ItemName = "New_Item";
    TGeneratorState state;
    TItemTexts texts;
    try {
        list.OverwriteSelected(item, state, texts, b);
        FAIL() << "no error";
    } catch (const VeltrikError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find(a + "/item_db.txt"), std::string::npos) << message;
        EXPECT_NE(message.find(b + "/item_db.txt"), std::string::npos) << message;
        EXPECT_NE(message.find("neu \xF6"
                               "ffnen"),
                  std::string::npos)
            << message;
    }
    EXPECT_EQ(GetFile(b + "/item_db.txt"), fileB);
    EXPECT_EQ(list.Lines(), Lines{"1,A_Item"});
    EXPECT_EQ(list.Selected(), 0u);
    // Opened again at B, the overwrite replaces B's line.
    list.OpenList(b);
    list.Select(1);
    list.OverwriteSelected(item, state, texts, b);
    EXPECT_EQ(GetFile(b + "/item_db.txt"), "2,B_Item\n" + texts.ItemLine + "\n");
}

// The ending save of a list whose window is closed writes what the next
// opening would show: lines the file gained since (an append of "IN TXT
// DATEN EINFÜGEN", another editor) stay, and the lines added follow. An
// open window's list is written as it shows.
TEST(ItemList, EndingSaveOfAClosedWindowKeepsWhatTheFileGainedSince) {
    const struct {
        const char* Name;
        bool WindowClosed;
        bool FileRemoved; // instead of the append
        std::string Expected;
    } cases[] = {
        {"window closed", true, false, "1,Old\n2,Appended\n3,Added\n"},
        // The open window's list is merged with the file's append.
        {"window open", false, false, "1,Old\n2,Appended\n3,Added\n"},
        {"window closed, file removed since", true, true, "1,Old\n3,Added\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        const std::string path = dir / "item_db2.txt";
        PutFile(path, "1,Old\n");
        ItemList list(ListKind::ItemDb2);
        list.OpenList(dir.Path());
        if (c.WindowClosed) list.CloseList(false, dir.Path());
        if (c.FileRemoved)
            std::filesystem::remove(path);
        else
            AppendTextLine(path, "2,Appended");
        list.AddLine("3,Added"); // "IN ITEM_DB2"
        ItemList* lists[] = {&list};
        ASSERT_TRUE(AnyUnsaved(lists));
        SaveUnsavedLists(lists, dir.Path());
        EXPECT_EQ(GetFile(path), c.Expected);
        EXPECT_FALSE(AnyUnsaved(lists));
    }
}

// A line appended to the file past the list (the data files' write): the
// list holding that file takes it before its own added lines, in the
// file's line end, so its save writes the file as it is plus those lines.
// The ending save of a closed window whose list holds more than added
// lines (rows pulled from the database, a line replaced whose save failed):
// the list as it is, as before its window closed.
TEST(ItemList, EndingSaveOfAClosedWindowWritesMoreThanAddedLinesWhole) {
    TempDir dir;
    const std::string folder = dir / "db";
    std::filesystem::create_directory(folder);
    {
        SCOPED_TRACE("rows pulled");
        PutFile(folder + "/item_db2.txt", "1,Old\r\n");
        ItemList list(ListKind::ItemDb2);
        list.OpenList(folder);
        list.ReplaceLines({"5,Pulled", "6,Pulled"});
        list.CloseList(false, folder);
        ItemList* lists[] = {&list};
        ASSERT_TRUE(AnyUnsaved(lists));
        SaveUnsavedLists(lists, folder);
        EXPECT_FALSE(AnyUnsaved(lists));
        EXPECT_EQ(GetFile(folder + "/item_db2.txt"), "5,Pulled\r\n6,Pulled\r\n");
    }
    {
        SCOPED_TRACE("a replaced line whose save failed");
        PutFile(folder + "/item_db.txt", "first\r\nsecond\r\n");
        ItemList list(ListKind::ItemDb);
        list.OpenList(folder);
        list.Select(1);
        TItemDefinition item;
        item.Id = "30001";
        TGeneratorState state;
        TItemTexts texts;
        std::filesystem::rename(folder, dir / "away"); // a network drive gone for a moment
        EXPECT_THROW(list.OverwriteSelected(item, state, texts, folder), VeltrikError);
        std::filesystem::rename(dir / "away", folder);
        list.CloseList(false, folder);
        ItemList* lists[] = {&list};
        SaveUnsavedLists(lists, folder);
        EXPECT_EQ(GetFile(folder + "/item_db.txt"), "first\r\n" + texts.ItemLine + "\r\n");
    }
}

// The db folder given in another spelling of the same folder is no change
// of folder: "überschreiben" works.
TEST(ItemList, AnotherSpellingOfTheFolderIsTheSameFile) {
    TempDir dir;
    PutFile(dir / "item_db.txt", "first\r\nsecond\r\n");
    ItemList list(ListKind::ItemDb);
    list.OpenList(dir.Path());
    list.Select(1);
    TItemDefinition item;
    item.Id = "30001";
    TGeneratorState state;
    TItemTexts texts;
    EXPECT_NO_THROW(list.OverwriteSelected(item, state, texts, dir.Path() + "/"));
    EXPECT_EQ(GetFile(dir / "item_db.txt"), "first\r\n" + texts.ItemLine + "\r\n");
}

TEST(ItemList, TakesALineAppendedToTheFileItHolds) {
    const struct {
        const char* Name;
        std::string File;
        bool AddFirst;    // a line added ("IN ITEM_DB2") before the append
        bool OtherFolder; // the list holds another folder's file
        std::string Expected;
    } cases[] = {
        {"as the file", "1,Old\r\n", false, false, "1,Old\r\n2,Appended\r\n"},
        {"before the added lines", "1,Old\n", true, false, "1,Old\n2,Appended\n3,Added\n"},
        {"last line without its end", "1,Old", false, false, "1,Old\r\n2,Appended\r\n"},
        {"a list of another folder", "1,Old\n", true, true, "1,Old\n2,Appended\n3,Added\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        std::filesystem::create_directory(dir / "other");
        PutFile(dir / "other/item_db2.txt", "9,Elsewhere\n");
        PutFile(dir / "item_db2.txt", c.File);
        ItemList list(ListKind::ItemDb2);
        list.OpenList(c.OtherFolder ? dir / "other" : dir.Path());
        list.Select(0);
        if (c.AddFirst) list.AddLine("3,Added");
        AppendTextLine(dir / "item_db2.txt", "2,Appended");
        list.TakeAppendedLine(dir.Path(), "2,Appended");
        list.SaveList(dir.Path());
        EXPECT_EQ(GetFile(dir / "item_db2.txt"), c.Expected);
        if (c.OtherFolder) {
            EXPECT_EQ(GetFile(dir / "other/item_db2.txt"), "9,Elsewhere\n");
        }
    }
}

TEST(ItemList, AddPickSelectAndClose) {
    TempDir dir;
    PutFile(dir / "item_db2.txt", "a\nb\n");
    ItemList list(ListKind::ItemDb2);
    list.LoadList(dir.Path());

    std::string pick = "before";
    list.PickLine(pick);
    EXPECT_EQ(pick, "before"); // nothing selected, nothing picked

    list.Select(1);
    list.AddLine("c");
    EXPECT_EQ(list.Selected(), 1u);
    list.PickLine(pick);
    EXPECT_EQ(pick, "b");

    list.Select(3);
    EXPECT_FALSE(list.Selected());

    list.CloseList(false, dir.Path());
    EXPECT_EQ(GetFile(dir / "item_db2.txt"), "a\nb\n");
    list.CloseList(true, dir.Path());
    EXPECT_EQ(GetFile(dir / "item_db2.txt"), "a\nb\nc\n");
    EXPECT_EQ(list.Lines().size(), 3u);
}

TEST(ItemList, SaveFailureNamesThePath) {
    TempDir dir;
    ItemList list(ListKind::ItemDb);
    list.AddLine("x");
    const std::string missing = dir / "missing";
    try {
        list.SaveList(missing);
        FAIL() << "no error";
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find(missing + "/item_db.txt"), std::string::npos) << e.what();
    }
}

class OverwriteSelected : public ::testing::Test {
protected:
    void SetUp() override {
        PutFile(dir / "item_db.txt", "first\nsecond\nlast");
        list.LoadList(dir.Path());
        test::MakeRedRibbon(item);
    }
    std::string Generated() const { return test::ItemLineOf(item); }

    TempDir dir;
    ItemList list{ListKind::ItemDb};
    TItemDefinition item;
    TGeneratorState state;
    TItemTexts texts;
};

// "überschreiben" writes the item line alone: a display name a Korean
// client's page lacks does not stop it.
TEST_F(OverwriteSelected, WritesTheLineWhateverTheClientsPageLacks) {
    item.DisplayName = "Po\xE7\xE3o";
    list.Select(1);
    list.OverwriteSelected(item, state, texts, dir.Path(), CodePage::Cp949);
    EXPECT_EQ(list.Lines()[1], Generated());
    EXPECT_NE(list.Lines()[1].find(",Po\xE7\xE3o,"), std::string::npos);
    EXPECT_EQ(texts.IdNum2ItemDisplayNameTable, "");
    // The generation of the client's tables refuses it.
    TGeneratorState s;
    TItemTexts t;
    EXPECT_THROW(GenerateItemTexts(item, s, t, CodePage::Cp949), VeltrikError);
}

TEST_F(OverwriteSelected, ReplacesTheLastLineAndKeepsItSelected) {
    list.Select(2);
    list.OverwriteSelected(item, state, texts, dir.Path());
    const std::string line = Generated();
    EXPECT_EQ(texts.ItemLine, line);
    EXPECT_EQ(list.Lines(), (Lines{"first", "second", line}));
    EXPECT_EQ(list.Selected(), 2u);
    // The other lines and the missing final break stay as they were.
    EXPECT_EQ(GetFile(dir / "item_db.txt"), "first\nsecond\n" + line);
}

TEST_F(OverwriteSelected, WithoutSelectionAppendsAndSelectsNothing) {
    list.OverwriteSelected(item, state, texts, dir.Path());
    const std::string line = Generated();
    EXPECT_EQ(list.Lines(), (Lines{"first", "second", "last", line}));
    EXPECT_FALSE(list.Selected());
    EXPECT_EQ(GetFile(dir / "item_db.txt"), "first\nsecond\nlast\n" + line + "\n");
}

TEST_F(OverwriteSelected, ReloadsTheFile) {
    // Lines added in memory are saved with the overwrite, then read back.
    list.AddLine("added");
    list.Select(0);
    list.OverwriteSelected(item, state, texts, dir.Path());
    EXPECT_EQ(list.Lines(), (Lines{Generated(), "second", "last", "added"}));
    EXPECT_EQ(list.Selected(), 0u);
}

TEST_F(OverwriteSelected, FailedGenerationChangesNothing) {
    item.UseLocationMaskFromFile = true;
    item.LocationMaskFromFile = "12 ";
    list.Select(1);
    EXPECT_THROW(list.OverwriteSelected(item, state, texts, dir.Path()), VeltrikError);
    EXPECT_EQ(list.Lines(), (Lines{"first", "second", "last"}));
    EXPECT_EQ(list.Selected(), 1u);
    EXPECT_EQ(GetFile(dir / "item_db.txt"), "first\nsecond\nlast");
}

TEST_F(OverwriteSelected, FailedSaveKeepsTheReplacedLineAndSkipsTheReload) {
    // The folder is gone after the loading (a drive no longer there).
    const std::string folder = dir / "db";
    std::filesystem::create_directory(folder);
    PutFile(folder + "/item_db.txt", "first\nsecond\nlast");
    list.LoadList(folder);
    list.Select(1);
    std::filesystem::remove_all(folder);
    EXPECT_THROW(list.OverwriteSelected(item, state, texts, folder), VeltrikError);
    EXPECT_EQ(list.Lines(), (Lines{"first", Generated(), "last"}));
    EXPECT_EQ(list.Selected(), 1u);
    EXPECT_FALSE(std::filesystem::exists(folder));
}

} // namespace
} // namespace veltrik
