// Finding lines in a list, and the duplicate lookup before an item lands.
#include "lists/DuplicateLookup.h"
#include "lists/ListFilter.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace veltrik {
namespace {

using test::PutFile;
using test::TempDir;
using Positions = std::vector<std::size_t>;

const std::vector<std::string> kLines{
    "// Weapons",                                                // 0
    "1201,Knife,Knife,4,50,,400,17,,1,3,,7,2,2,1,,1,1,{},{},{}", // 1
    "1202,Cutter,Cutter,4,1250,,550,30,,1,4,,7,2,2,1,,1,1,{},{},{}",
    "12010,Big_Knife,Big knife,4,1,,1,1,,1,3,,7,2,2,1,,1,1,{},{},{}",
    "501,K\xE4se,K\xC4SE,0,1,,1,,,,,,,,,,,,,{},{},{}", // 4: Windows-1252 letters
    "",
};

TEST(FilterLines, ContainsIgnoringCaseInFileOrder) {
    const struct {
        const char* Text;
        Positions Expected;
    } cases[] = {
        {"", {0, 1, 2, 3, 4, 5}},
        {"knife", {1, 3}},
        {"KNIFE", {1, 3}},
        {"big K", {3}},
        {"k\xE4se", {4}}, // ä matches ä and Ä
        {"K\xC4S", {4}},
        {"weapons", {0}},
        {"no such text", {}},
        {",{},{},{}", {1, 2, 3, 4}},
        // Digits alone: the line with that ID first, the rest in file order.
        {"1201", {1, 3}},
        {"12010", {3}},
        {"120", {1, 2, 3}}, // no line has the ID 120: file order
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(FilterLines(kLines, c.Text), c.Expected);
    }
    EXPECT_EQ(FilterLines(kLines, "2010"), (Positions{3}));
    // The ID first even when it comes later in the file.
    const std::vector<std::string> later{"1,x 501,,,", "2,y,,,", "501,z,,,"};
    EXPECT_EQ(FilterLines(later, "501"), (Positions{2, 0}));
}

TEST(DuplicateLookup, ClashesInBothFilesAndTheTargetList) {
    TempDir dir;
    PutFile(dir / "item_db.txt", "// head\n" + kLines[1] + "\n" + kLines[2] + "\n");
    PutFile(dir / "item_db2.txt", "1300,Knife,Other Knife,4,,,,,,,,,,,,,,,,{},{},{}\r\n");
    ItemList created(ListKind::Created);
    created.AddLine("1201,New,New,4,,,,,,,,,,,,,,,,{},{},{}");
    ItemFileIndex index;

    const std::string line = "1201,Knife,Knife,4,,,,,,,,,,,,,,,,{},{},{}";
    const std::vector<TClash> clashes = FindClashes(line, index, dir.Path(), &created);
    EXPECT_EQ(clashes, (std::vector<TClash>{{true, "item_db.txt", 2, "Knife", "1201"},
                                            {false, "item_db.txt", 2, "Knife", "1201"},
                                            {false, "item_db2.txt", 1, "Other Knife", "1300"},
                                            {true, "der Liste \"Erstellte Items\"", 1, "New", "1201"}}));
    const std::string question = ClashQuestion(line, clashes);
    EXPECT_EQ(question.substr(0, question.find('\n')), "ID 1201 steht schon in item_db.txt, Zeile 2 (Knife).");
    EXPECT_NE(question.find("@item Name Knife steht schon in item_db2.txt, Zeile 1 (ID 1300)."), std::string::npos);
    EXPECT_TRUE(question.ends_with("Trotzdem fortfahren?"));

    // Nothing to warn of; an empty ID is warned of by itself.
    EXPECT_EQ(ClashQuestion("9,Fresh", FindClashes("9,Fresh", index, dir.Path(), &created)), "");
    EXPECT_EQ(ClashQuestion(",Fresh", {}), "Das Item hat keine ID.\n\nTrotzdem fortfahren?");
    // Missing files hold nothing.
    EXPECT_TRUE(FindClashes(line, index, dir / "nowhere", nullptr).empty());
}

// IDs compare by their number, as the server reads them; a list whose
// window was never opened is looked up in its file as well.
TEST(DuplicateLookup, IdsByNumberAndTheFileOfAListNeverLoaded) {
    TempDir dir;
    dir.EnterAsCurrentDirectory();
    PutFile(dir / "item_db.txt", "501,Red_Potion,Red Potion,0,,,,,,,,,,,,,,,,{},{},{}\n");
    PutFile(dir / "created.txt", "30001,Red_Ribbon,Red Ribbon,5,,,,,,,,,,,,,,,,{},{},{}\r\n");
    ItemFileIndex index;
    const struct {
        const char* Id;
        std::size_t Clashes;
    } ids[] = {{"501", 1}, {"0501", 1}, {"+501", 1}, {"501 ", 0}, {"5010", 0}};
    for (const auto& c : ids) {
        const std::vector<TClash> clashes = FindClashes(std::string(c.Id) + ",Other", index, dir.Path(), nullptr);
        EXPECT_EQ(clashes.size(), c.Clashes) << c.Id;
        if (c.Clashes) {
            EXPECT_EQ(clashes[0], (TClash{true, "item_db.txt", 1, "Red Potion", "501"})) << c.Id;
        }
    }

    ItemList created(ListKind::Created);
    created.AddLine("30002,New,New,5,,,,,,,,,,,,,,,,{},{},{}");
    const std::string line = "030001,Another,Another,5,,,,,,,,,,,,,,,,{},{},{}";
    EXPECT_EQ(FindClashes(line, index, dir.Path(), &created),
              (std::vector<TClash>{{true, "created.txt", 1, "Red Ribbon", "30001"}}));
    // Once loaded, the list's lines are the file's: each clash once.
    created.OpenList(dir.Path());
    EXPECT_EQ(FindClashes(line, index, dir.Path(), &created),
              (std::vector<TClash>{{true, "der Liste \"Erstellte Items\"", 1, "Red Ribbon", "30001"}}));
}

// IDs past any real one still compare by their whole number; past 64 bits
// by their text.
TEST(DuplicateLookup, LongIdsCompareByTheirWholeNumber) {
    TempDir dir;
    dir.EnterAsCurrentDirectory();
    PutFile(dir / "item_db.txt", "10000000000000000,Far,Far,0,,,,,,,,,,,,,,,,{},{},{}\n"
                                 "99999999999999999999,Farther,Farther,0,,,,,,,,,,,,,,,,{},{},{}\n");
    ItemFileIndex index;
    const struct {
        const char* Id;
        std::size_t ClashLine; // 0: none
    } ids[] = {{"10000000000000000", 1},    {"010000000000000000", 1},   {"10000000000000001", 0},
               {"10000000000000009", 0},    {"99999999999999999999", 2}, {"99999999999999999998", 0},
               {"099999999999999999999", 0}};
    for (const auto& c : ids) {
        SCOPED_TRACE(c.Id);
        const std::vector<TClash> clashes = FindClashes(std::string(c.Id) + ",Other", index, dir.Path(), nullptr);
        ASSERT_EQ(clashes.size(), c.ClashLine ? 1u : 0u);
        if (c.ClashLine) {
            EXPECT_EQ(clashes[0].Line, c.ClashLine);
        }
    }
}

TEST(DuplicateLookup, AFileIsReadAgainOnlyWhenItChanged) {
    TempDir dir;
    const std::string db = dir / "item_db.txt";
    PutFile(db, kLines[1] + "\n");
    ItemFileIndex index;
    const std::string line = "1202,Cutter";
    EXPECT_TRUE(FindClashes(line, index, dir.Path(), nullptr).empty());
    const std::size_t builds = index.Builds();
    for (int i = 0; i < 5; ++i) FindClashes(line, index, dir.Path(), nullptr);
    EXPECT_EQ(index.Builds(), builds);

    // Changed behind the program's back: same size, newer time, and then
    // a longer file.
    PutFile(db, kLines[2].substr(0, kLines[1].size()) + "\n");
    std::filesystem::last_write_time(db, std::filesystem::last_write_time(db) + std::chrono::seconds(2));
    EXPECT_EQ(FindClashes(line, index, dir.Path(), nullptr).size(), 2u); // by ID and by name
    EXPECT_EQ(index.Builds(), builds + 1);
    PutFile(db, kLines[1] + "\n1300,Other\n");
    EXPECT_TRUE(FindClashes(line, index, dir.Path(), nullptr).empty());
    EXPECT_EQ(index.Builds(), builds + 2);
}

} // namespace
} // namespace veltrik
