/*
 * Checks ReadItemLine, which cuts one comma-separated line into an item's texts, choices and three
 * brace blocks and uses up the buffer on the way. Each table case starts from a filled item, lets
 * a small function turn a copy of it into the expected one, then compares the item, the rest of
 * the buffer and the scratch string. Two more tests read the leftover a second time and try very
 * long fields. The last reads a whole item file, where present, compares its fields with a plain
 * comma split and generates every item line again to see it come back unchanged.
 */
#include "generate/ItemLine.h"
#include "lists/LineReader.h"

#include "common/Error.h"
#include "common/LineFile.h"
#include "CorpusLines.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace veltrik {

// Readable failures: the fields the reader touches.
void PrintTo(const TItemDefinition& i, std::ostream* os) {
    *os << "{Id=\"" << i.Id << "\" ItemName=\"" << i.ItemName << "\" DisplayName=\"" << i.DisplayName
        << "\" ItemType=" << i.ItemType << " Price=\"" << i.Price << "\" Sell=\"" << i.Sell << "\" Weight=\""
        << i.Weight << "\" Attack=\"" << i.Attack << "\" Defence=\"" << i.Defence << "\" Range=\"" << i.Range
        << "\" Slots=" << i.Slots << " Job=\"" << i.JobMaskFromFile << "\"/" << i.UseJobMaskFromFile << " Upper=\""
        << i.Upper << "\" Gender=" << i.Gender << " Loc=\"" << i.LocationMaskFromFile << "\"/"
        << i.UseLocationMaskFromFile << " WeaponLevel=" << i.WeaponLevel << " EquipLevel=\"" << i.EquipLevel
        << "\" Refineable=" << i.Refineable << " ViewId=\"" << i.ViewId << "\" Script=\"" << i.Script
        << "\" EquipScript=\"" << i.EquipScript << "\" UnequipScript=\"" << i.UnequipScript << "\"}";
}

namespace {

// An item whose choices all differ from what an empty value selects and whose
// untouched fields are filled, so that a field changed or kept shows.
TItemDefinition Before() {
    TItemDefinition item;
    item.Id = "old id";
    item.ItemName = "old name";
    item.Price = "old price";
    item.Script = "old script";
    item.EquipScript = "old equip";
    item.UnequipScript = "old unequip";
    item.Upper = "old upper";
    item.ViewId = "old view";
    // An empty field selects 0 for Slots, 1 for Refineable and 0 for WeaponLevel, so 3, 0 and 2
    // show whether the reader set them. Gender 0 and ItemType 5 have no empty row and must survive
    // an empty read.
    item.Slots = 3;
    item.Gender = 0;
    item.Refineable = 0;
    item.WeaponLevel = 2;
    item.ItemType = 5;
    item.ResourceName = "res";
    item.Description = "desc";
    item.UnidentifiedDescription = "udesc";
    item.UnidentifiedName = "uname";
    // No case expects these bits to change: the reader puts the masks of the line into the
    // FromFile texts and leaves the ticked jobs and locations alone.
    item.JobsAsHex = true;
    item.Jobs.set(0);
    item.Jobs.set(3);
    item.Locations.set(2);
    item.Detail(DetailKind::DetailAttack) = {true, "17"};
    return item;
}

// What every read of a line whose fields are all empty leaves: every text
// empty, the choices as their empty rows say (type and gender have none).
TItemDefinition AllEmpty(TItemDefinition item) {
    // The pointers lead into the parameter, which is a copy, so the caller's item changes only if
    // the result is assigned back.
    for (std::string* f :
         {&item.Id, &item.ItemName, &item.DisplayName, &item.Price, &item.Sell, &item.Weight, &item.Attack,
          &item.Defence, &item.Range, &item.Upper, &item.EquipLevel, &item.ViewId, &item.Script, &item.EquipScript,
          &item.UnequipScript, &item.JobMaskFromFile, &item.LocationMaskFromFile})
        f->clear();
    item.Slots = 0;
    item.WeaponLevel = 0;
    item.Refineable = 1;
    // The flags are set even when the mask text is empty: an empty mask read from a line still
    // counts as the mask of the file.
    item.UseJobMaskFromFile = true;
    item.UseLocationMaskFromFile = true;
    return item;
}

// Rest and Scratch are compared as well as the item because the reader changes both strings.
// Expect states only the differences from Before(), so a field it doesn't name is expected to stay
// as it was.
struct ReadCase {
    const char* Name;
    std::string Line;
    std::function<void(TItemDefinition&)> Expect; // applied to Before()
    std::string Rest;                             // PickBuffer afterwards
    std::string Scratch;                          // CodeScratch afterwards
};

const std::string kExample = "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}";

// The texts come over as they stand, but the choices are row numbers and not the numbers in the
// line: type "4" becomes 3 and the refine field "1" becomes 0. The outer braces of a block are
// dropped, the blanks inside them are kept.
void ExampleFields(TItemDefinition& e) {
    e.Id = "1234";
    e.ItemName = "My_Item";
    e.DisplayName = "My Item";
    e.ItemType = 3;
    e.Price = "100";
    e.Sell = "50";
    e.Weight = "80";
    e.Attack = "40";
    e.Defence = "0";
    e.Range = "1";
    e.Slots = 2;
    e.JobMaskFromFile = "0x01";
    e.UseJobMaskFromFile = true;
    e.Upper = "7";
    e.Gender = 2;
    e.LocationMaskFromFile = "2";
    e.UseLocationMaskFromFile = true;
    e.WeaponLevel = 3;
    e.EquipLevel = "10";
    e.Refineable = 0;
    e.ViewId = "5";
    e.Script = " bonus bStr,2; ";
    e.EquipScript = "";
    e.UnequipScript = "";
}

// Nineteen fields: the id "1", then eighteen empty ones, then `blocks`.
std::string EmptyFieldsThen(const std::string& blocks) { return "1" + std::string(19, ',') + blocks; }
void IdOneRestEmpty(TItemDefinition& e) {
    e = AllEmpty(e);
    e.Id = "1";
}

// The lines are counted from field 0, the id: 3 is the type, 10 the slots, 13 the gender, 15 the
// weapon level, 17 the refine field, and 19 to 21 are the blocks. A changed line needs exactly
// nineteen commas before its first block, or the blocks shift.
std::vector<ReadCase> Cases() {
    const std::string s10(10, 's'), e10(10, 'e');
    // After the first comma come 18 commas and "{"; see the positions below.
    auto blocks = [](const std::string& s, const std::string& e, const std::string& u) {
        return "{" + s + "},{" + e + "},{" + u + "}";
    };
    return {
        {"worked example", kExample, ExampleFields, "}", "1"},
        {"nineteen commas", std::string(19, ',') + "{},{},{}", [](auto& e) { e = AllEmpty(e); }, "}", ""},
        {"short line", "1234,My_Item",
         [](auto& e) {
             e = AllEmpty(e);
             // A field counts only when a comma ends it: "1234" is read, but My_Item runs to the
             // end of the line and leaves ItemName empty. The same rule makes a lone "}" or "//
             // Weapons" read as all empty.
             e.Id = "1234";
         },
         "", ""},
        {"empty buffer", "", [](auto& e) { e = AllEmpty(e); }, "", ""},
        {"rest of the example read again", "}", [](auto& e) { e = AllEmpty(e); }, "", ""},
        {"blanks remain, type ' 4' keeps the choice",
         "1234, My_Item,My Item , 4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}",
         [](auto& e) {
             ExampleFields(e);
             e.ItemName = " My_Item";
             e.DisplayName = "My Item ";
             // Blanks are not trimmed before the type is looked up, so " 4" matches no row and the
             // 5 from Before() stays.
             e.ItemType = 5;
         },
         "}", "1"},
        {"blanks around the blocks do not shift them",
         "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5, {a} , {b},{c} ",
         [](auto& e) {
             // Blanks outside the braces belong to no block. The one after the last brace stays in
             // the buffer, hence the rest "} " instead of "}".
             ExampleFields(e);
             e.Script = "a";
             e.EquipScript = "b";
             e.UnequipScript = "c";
         },
         "} ", "1"},
        {"nested braces stay whole",
         "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ if (x) { bonus bStr,1; } },"
         "{ if (a) { if (b) { c; } } },{}",
         [](auto& e) {
             ExampleFields(e);
             e.Script = " if (x) { bonus bStr,1; } ";
             e.EquipScript = " if (a) { if (b) { c; } } ";
             e.UnequipScript = "";
         },
         "}", "1"},
        {"braces and commas inside quoted strings",
         R"(1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ autobonus "{ bonus bStr,1; }",10,1000; },{ mes "}, {"; },{ mes "\"}"; })",
         [](auto& e) {
             // A brace or comma inside quotes neither closes a block nor ends it early. In the
             // third block the escaped quote does not end the string, so the brace right after it
             // is still quoted.
             ExampleFields(e);
             e.Script = R"( autobonus "{ bonus bStr,1; }",10,1000; )";
             e.EquipScript = R"( mes "}, {"; )";
             e.UnequipScript = R"( mes "\"}"; )";
         },
         "}", "1"},
        {"extra field before the blocks",
         "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,extra,{s},{e},{u}",
         [](auto& e) {
             // The reader expects the script at field 19 and finds "extra", which has no braces,
             // so Script is empty and each block moves one place on: "s" goes to EquipScript, "e"
             // to UnequipScript, and "{u}" is left unread.
             ExampleFields(e);
             e.Script = "";
             e.EquipScript = "s";
             e.UnequipScript = "e";
         },
         "},{u}", "1"},
        {"unclosed script block reads to the end",
         "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ if (a) { b; },{},{}",
         [](auto& e) {
             // The depth goes to 2 at "{ b;" and back to 1, and each following "{}" goes up and
             // down again without reaching 0. The script therefore swallows the other two blocks,
             // and nothing is left for them or for the rest.
             ExampleFields(e);
             e.Script = " if (a) { b; },{},{}";
         },
         "", "1"},
        {"comment without commas", "// Weapons", [](auto& e) { e = AllEmpty(e); }, "", ""},
        {"commented-out item",
         "//1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}",
         [](auto& e) {
             // The slashes have no special meaning to the reader; they simply become part of the
             // id.
             ExampleFields(e);
             e.Id = "//1234";
         },
         "}", "1"},
        {"values outside the tables keep the choices", "7,,,1,,,,,,,5,,,3,,0,,2,,{},{},{}",
         [](auto& e) {
             // Type 1, slots 5, gender 3, weapon level 0 and refine 2 match no row, so all five
             // choices stay as Before() set them. A weapon level of "0" is thus not the same as an
             // empty one, which gives 0.
             e = AllEmpty(e);
             e.Id = "7";
             e.Slots = 3;
             e.WeaponLevel = 2;
             e.Refineable = 0;
         },
         "}", "2"},
        {"zero rows and case of the codes", "7,,,11,,,,,,,0,0X1,,0,0x8000,4,,0,,{},{},{}",
         [](auto& e) {
             // Gender and refine run against their numbers: "0" selects row 1 for both, and the
             // next case shows "1" selecting row 0. The masks keep their spelling, "0X1" included.
             e = AllEmpty(e);
             e.Id = "7";
             e.ItemType = 9;
             e.Slots = 0;
             e.JobMaskFromFile = "0X1";
             e.Gender = 1;
             e.LocationMaskFromFile = "0x8000";
             e.WeaponLevel = 4;
             e.Refineable = 1;
         },
         "}", "0"},
        {"gender 1 and type 10", "7,,,10,,,,,,,4,,,1,,1,,1,,{},{},{}",
         [](auto& e) {
             e = AllEmpty(e);
             e.Id = "7";
             e.ItemType = 8;
             e.Slots = 4;
             e.Gender = 0;
             e.WeaponLevel = 1;
             e.Refineable = 0;
         },
         "}", "1"},
        {"long blocks stay whole", EmptyFieldsThen(blocks(s10, std::string(3000, 'e'), std::string(5000, 'u'))),
         [=](auto& e) {
             // The captures are by value because the function is called after Cases() has returned
             // and its locals are gone.
             IdOneRestEmpty(e);
             e.Script = s10;
             e.EquipScript = std::string(3000, 'e');
             e.UnequipScript = std::string(5000, 'u');
         },
         "}", ""},
    };
}

TEST(ReadItemLine, CasesAsTable) {
    for (const ReadCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        TItemDefinition item = Before();
        TItemDefinition expected = Before();
        c.Expect(expected);
        // The origin holds the line as it was before reading and the choices as they are after it,
        // so it can only be filled once Expect has run.
        expected.FromFile = TLineOrigin{c.Line,          expected.ItemType,   expected.Slots,
                                        expected.Gender, expected.Refineable, expected.WeaponLevel};
        std::string buffer = c.Line;
        // A filled scratch shows that the reader replaces the old text even when the line is
        // empty.
        std::string scratch = "old scratch";
        ReadItemLine(item, buffer, scratch);
        EXPECT_EQ(item, expected);
        EXPECT_EQ(item.Id, expected.Id);
        EXPECT_EQ(item.Script, expected.Script);
        EXPECT_EQ(item.EquipScript, expected.EquipScript);
        EXPECT_EQ(item.UnequipScript, expected.UnequipScript);
        EXPECT_EQ(buffer, c.Rest);
        EXPECT_EQ(scratch, c.Scratch);
    }
}

TEST(ReadItemLine, SecondReadOfTheRestActsLikeAnEmptyBuffer) {
    TItemDefinition item = Before();
    std::string buffer = kExample, scratch;
    ReadItemLine(item, buffer, scratch);
    ReadItemLine(item, buffer, scratch);
    TItemDefinition emptyRead = Before();
    std::string empty;
    ReadItemLine(emptyRead, empty, scratch);
    // Choices of the first read stay where the empty value has no row.
    emptyRead.ItemType = 3;
    // The first read chose type 3 and gender 2, and the second finds no row for an empty value.
    // Before() would have left 5 and 0 here, so both are set by hand, and the origin names "}" as
    // the line that was read.
    emptyRead.Gender = 2;
    emptyRead.FromFile = TLineOrigin{"}", 3, emptyRead.Slots, 2, emptyRead.Refineable, emptyRead.WeaponLevel};
    EXPECT_EQ(item, emptyRead);
}

TEST(ReadItemLine, NoLengthLimitOnALineOrAField) {
    const std::string id(1500, '9');
    const std::string script = "if (a) { " + std::string(4000, 'x') + " }";
    // One comma follows the id and eighteen follow the name, which makes the nineteen that put the
    // script at field 19.
    std::string buffer = id + ",n" + std::string(18, ',') + "{" + script + "},{e},{u}";
    TItemDefinition item;
    std::string scratch;
    ReadItemLine(item, buffer, scratch);
    EXPECT_EQ(item.Id, id);
    EXPECT_EQ(item.ItemName, "n");
    EXPECT_EQ(item.Script, script);
    EXPECT_EQ(item.UnequipScript, "u");
}

// ------------------------------------------------------------ the corpus

using test::CorpusItemDb;
using test::SimpleFields;

TEST(ReadItemLineCorpus, EveryLineOfItemDb) {
    if (!FileExists(CorpusItemDb())) GTEST_SKIP() << "corpus not present";
    const std::vector<std::string> lines = ReadLineFile(CorpusItemDb());
    ASSERT_GT(lines.size(), 6000u);

    std::size_t itemLines = 0, simple = 0, unchanged = 0;
    TGeneratorState state;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        SCOPED_TRACE(testing::Message() << "line " << n + 1 << ": " << line);
        TItemDefinition item;
        std::string buffer = line, scratch;
        ReadItemLine(item, buffer, scratch);
        EXPECT_TRUE(item.UseJobMaskFromFile);
        EXPECT_TRUE(item.UseLocationMaskFromFile);
        // Comment lines are read and their mask flags checked, but they are neither counted nor
        // compared further.
        if (line.rfind("//", 0) == 0) continue;
        ++itemLines;

        // The nineteen fields before the blocks come back as they stand,
        // nested braces or not.
        std::vector<std::string> head;
        std::size_t pos = 0;
        for (int i = 0; i < 19; ++i) {
            // These fields stand before the first block, so a plain comma search finds their ends.
            // A line with too few commas ends the whole test here, not just its own round.
            const auto comma = line.find(',', pos);
            ASSERT_NE(comma, std::string::npos);
            head.push_back(line.substr(pos, comma - pos));
            pos = comma + 1;
        }
        EXPECT_EQ(item.Id, head[0]);
        EXPECT_EQ(item.ItemName, head[1]);
        EXPECT_EQ(item.DisplayName, head[2]);
        EXPECT_EQ(item.Price, head[4]);
        EXPECT_EQ(item.Sell, head[5]);
        EXPECT_EQ(item.Weight, head[6]);
        EXPECT_EQ(item.Attack, head[7]);
        EXPECT_EQ(item.Defence, head[8]);
        EXPECT_EQ(item.Range, head[9]);
        EXPECT_EQ(item.JobMaskFromFile, head[11]);
        EXPECT_EQ(item.Upper, head[12]);
        EXPECT_EQ(item.LocationMaskFromFile, head[14]);
        EXPECT_EQ(item.EquipLevel, head[16]);
        EXPECT_EQ(item.ViewId, head[18]);
        // The refine field becomes a choice in the item, so its raw text can be compared only
        // through the scratch string.
        EXPECT_EQ(scratch, head[17]);

        const std::vector<std::string> fields = SimpleFields(line);
        // SimpleFields gives nothing for a line it cannot split plainly; the blocks of such a line
        // are checked only by the field count and the generated line below.
        if (!fields.empty()) {
            ++simple;
            EXPECT_EQ(item.Script, fields[19]);
            EXPECT_EQ(item.EquipScript, fields[20]);
            EXPECT_EQ(item.UnequipScript, fields[21]);
            EXPECT_EQ(buffer, "}");
        }
        // Every item line has its 22 fields once braces are counted, and
        // comes back byte for byte.
        EXPECT_EQ(SplitLineFields(line).Count, kLineFieldCount);
        TItemTexts texts;
        GenerateItemTexts(item, state, texts);
        if (texts.ItemLine == line)
            ++unchanged;
        else
            ADD_FAILURE() << "generated " << texts.ItemLine;
    }
    // The counts belong to this one corpus file and must be changed together with it. They also
    // catch a loop that skips lines without a failure.
    EXPECT_EQ(itemLines, 6214u);
    EXPECT_EQ(simple, 5990u); // the 224 others have braces inside a script
    EXPECT_EQ(unchanged, itemLines);
}

} // namespace
} // namespace veltrik
