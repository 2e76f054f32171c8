#include "common/LineList.h"
#include "common/Error.h"
#include "common/Path.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace veltrik;

TEST(Path, FolderTextThenNameWithBackslashesTurned) {
    struct Case {
        std::string folder, name, posix;
    };
    const Case cases[] = {
        {"/srv/db", "\\item_db.txt", "/srv/db/item_db.txt"},
        {"", "\\item_db.txt", "/item_db.txt"},
        {"", "cur\\cursor.anis", "cur/cursor.anis"},
        {"/srv/db/", "\\item_db.txt", "/srv/db//item_db.txt"},
        {"rel", "created.txt", "relcreated.txt"},
        {"", "conf.ini", "conf.ini"},
    };
    for (const auto& c : cases) {
#ifdef _WIN32
        EXPECT_EQ(BuildPath(c.folder, c.name), c.folder + c.name);
#else
        EXPECT_EQ(BuildPath(c.folder, c.name), c.posix);
#endif
    }
}

// The texts are Windows-1252; the file system's names are UTF-8 on POSIX.
TEST(Path, TextsBecomeTheFileSystemsNames) {
#ifndef _WIN32
    const struct {
        const char* Name;
        std::string Folder, File, Path;
    } cases[] = {
        {"umlaut in the folder", "/srv/J\xFCrgen", "\\item_db.txt", "/srv/J\xC3\xBCrgen/item_db.txt"},
        {"euro sign and sharp s", "/srv/\x80",
         "\\Stra\xDF"
         "e.txt",
         "/srv/\xE2\x82\xAC/Stra\xC3\x9F"
         "e.txt"},
        {"a byte Windows-1252 leaves undefined", "/srv/\x81", "\\x", "/srv/\xC2\x81/x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string path = BuildPath(c.Folder, c.File);
        EXPECT_EQ(path, c.Path);
        // Back to the text, with the separator the file system uses.
        std::string text = c.Folder + c.File;
        std::replace(text.begin(), text.end(), '\\', '/');
        EXPECT_EQ(TextOfPath(path), text);
        EXPECT_EQ(PathText(path), text);
    }
    // A name that is UTF-8 already, as a file written on Linux or the
    // command line gives it, stays.
    for (const std::string name : {"/srv/J\xC3\xBCrgen", "/srv/\xD0\x94"})
        EXPECT_EQ(BuildPath(name, "\\x"), name + "/x");
    // Names Windows-1252 cannot write, and bytes that are no UTF-8, have no
    // text; messages show them as they are.
    for (const std::string& path : {std::string("/srv/\xD0\xB4\xD0\xB1"), std::string("/srv/\xFC")}) {
        EXPECT_EQ(TextOfPath(path), std::nullopt);
        EXPECT_EQ(PathText(path), path);
    }
#endif
}

// A folder's name as the settings hold it, and back: BuildPath opens the
// folder of that name, whatever characters it has.
TEST(Path, FolderNamesSurviveTheFolderText) {
#ifndef _WIN32
    const struct {
        const char* Case;
        std::string Name; // UTF-8, as a field or the folder tree gives it
        std::string Text; // the folder text the settings hold
    } cases[] = {
        {"ASCII", "/srv/db", "/srv/db"},
        {"umlaut: Windows-1252", "/srv/J\xC3\xBCrgen", "/srv/J\xFCrgen"},
        {"euro sign: Windows-1252", "/srv/\xE2\x82\xAC", "/srv/\x80"},
        {"Cyrillic: UTF-8", "/home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "/home/\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},
        {"Japanese: UTF-8", "/srv/\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x90", "/srv/\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x90"},
        {"decomposed umlaut: UTF-8", "/srv/Ju\xCC\x88rgen", "/srv/Ju\xCC\x88rgen"},
        // "Ã¼": its Windows-1252 bytes C3 BC would be read as the UTF-8 of "ü".
        {"Windows-1252 bytes that are UTF-8: UTF-8", "/srv/\xC3\x83\xC2\xBC", "/srv/\xC3\x83\xC2\xBC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        EXPECT_EQ(FolderTextOfName(c.Name), c.Text);
        EXPECT_EQ(FolderNameOfText(c.Text), c.Name);
        EXPECT_EQ(BuildPath(c.Text, "\\item_db.txt"), c.Name + "/item_db.txt");
    }
    // A folder line written on Linux, in UTF-8, is shown as the folder used.
    EXPECT_EQ(FolderNameOfText("/srv/J\xC3\xBCrgen"), "/srv/J\xC3\xBCrgen");
#endif
}

TEST(LineList, IndexRules) {
    LineList list;
    EXPECT_THROW(list.At(0), VeltrikError);
    EXPECT_THROW(list.Set(1, "x"), VeltrikError);
    EXPECT_EQ(list.Count(), 0u);
    list.Set(0, "a");
    list.Set(1, "b");
    list.Set(0, "A");
    EXPECT_EQ(list.Lines(), (std::vector<std::string>{"A", "b"}));
    try {
        list.At(2);
        FAIL();
    } catch (const VeltrikError& e) {
        EXPECT_STREQ(e.what(), "Die Liste hat keine Zeile mit dem Index 2.");
    }
    EXPECT_THROW(list.Set(3, "d"), VeltrikError);
    EXPECT_EQ(list.Count(), 2u);
}
