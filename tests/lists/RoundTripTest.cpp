// A line read back and generated again gives its own bytes; one edit changes
// that field alone; typed values that would break a line are refused.
#include "common/Error.h"
#include "generate/ItemLine.h"
#include "generate/SqlStatement.h"
#include "lists/LineReader.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace veltrik {
namespace {

// A form that shows something else than a fresh one, so that a field whose
// line value matches no row cannot borrow the fresh default by luck.
TItemDefinition BusyForm() {
    // If this form leaked into a line with an empty gender field, that field would come back as 1,
    // because gender row 0 is written as 1.
    TItemDefinition item;
    item.ItemType = 3;
    item.Slots = 2;
    item.Gender = 0;
    item.Refineable = 1;
    item.WeaponLevel = 4;
    item.JobsAsHex = true;
    item.Jobs.set(0);
    item.Locations.set(0);
    return item;
}

// Takes the form by value, so the caller's form stays as it was and can be used for another line.
// The line is copied into a local buffer for ReadItemLine, and what lands in scratch is dropped.
TItemDefinition ReadInto(TItemDefinition item, const std::string& line) {
    std::string buffer = line, scratch;
    ReadItemLine(item, buffer, scratch);
    return item;
}

// The generation of the item's texts refuses it with a message holding
// `named`, and the texts keep the line they held before.
void ExpectRefused(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts, const std::string& named) {
    // A marker rather than an empty text, so that a line cleared by the refused generation shows
    // up as a change too.
    texts.ItemLine = "before";
    try {
        GenerateItemTexts(item, state, texts);
        // Reached only when nothing was thrown. An exception of another type is not caught here
        // and fails the test by itself.
        ADD_FAILURE() << "accepted";
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
    }
    EXPECT_EQ(texts.ItemLine, "before"); // nothing changed
}

// Starts from empty texts, so the returned line can only come from this generation. The state is
// the caller's, and a refusal passes through as VeltrikError.
std::string Generated(const TItemDefinition& item, TGeneratorState& state) {
    TItemTexts texts;
    GenerateItemTexts(item, state, texts);
    return texts.ItemLine;
}

// 9 + 2500 + 3 = 2512 characters, well past the 999 that the shape using it is named for.
const std::string kLongScript = "if (a) { " + std::string(2500, 'x') + "; }";

// Reads each shape over a form and generates it without an edit; the result must equal the line to
// the byte. That covers spellings a form cannot hold, such as +01, 0X100 or a blank around a
// number, and lines that are not well formed, such as a comment or a line with too few fields.
TEST(RoundTrip, EveryShapeOfLineComesBackByteForByte) {
    const std::vector<std::pair<const char*, std::string>> shapes{
        {"codes outside the tables", "1,A,B,18,10,,5,,,,5,0xFFFFFFFF,7,3,2,0,,2,0,{},{},{}"},
        {"empty fields where the form shows defaults", "501,Red_Potion,Red Potion,,50,,70,,,,,,,,,,,,,{},{},{}"},
        {"hex masks in either case", "1,a,b,5,1,,1,,1,,1,0xffffffff,7,2,0X100,,1,1,0,{},{},{}"},
        {"short hex masks", "1,a,b,5,1,,1,,1,,1,0x0000000,7,2,0x0,,1,1,0,{},{},{}"},
        {"signs and leading zeros", "+01,a,b,05,-0,,007,,,,01,+12,07,02,-1,01,,01,00,{},{},{}"},
        {"blanks inside fields and blocks", "1, a , b ,5, 1,,1,,,, ,,7,2, 2 ,,,1,0, { bonus bStr,1; } ,{ },{}"},
        {"nested blocks", "1,a,b,4,1,,1,,,,1,,7,2,2,1,,1,0,{ if (a) { if (b) { bonus bStr,1; } } },{ c; },{}"},
        {"quoted braces",
         R"(1,a,b,4,1,,1,,,,1,,7,2,2,1,,1,0,{ autobonus "{ bonus bAtk,10; }",10,1000; },{ mes "}"; },{})"},
        {"a script longer than 999 characters", "1,a,b,4,1,,1,,,,1,,7,2,2,1,,1,0,{" + kLongScript + "},{},{}"},
        {"unbalanced braces", "1,a,b,5,,,,,,,,,7,2,2,,,1,0,{ if (a) { x; },{},{}"},
        {"a stray closing brace", "1,a,b,5,,,,,,,,,7,2,2,,,1,0,{ x; }},{},{}"},
        {"an extra field before the blocks", "1,a,b,5,,,,,,,,,7,2,2,,,1,0,extra,{},{},{}"},
        {"text after the last block", "1,a,b,5,,,,,,,,,7,2,2,,,1,0,{},{},{},junk"},
        {"a location no integer reads", "1,a,b,5,,,,,,,,,7,2,12 ,,,1,0,{},{},{}"},
        {"a short line", "1234,My_Item"},
        {"a comment", "// Weapons, armour {and} the rest"},
        {"an empty line", ""},
    };
    for (const auto& [name, line] : shapes) {
        // Two different starting forms: a value that came from the form instead of the line would
        // differ in at least one of the runs.
        for (const TItemDefinition& before : {TItemDefinition{}, BusyForm()}) {
            SCOPED_TRACE(name);
            TGeneratorState state;
            EXPECT_EQ(Generated(ReadInto(before, line), state), line);
        }
    }
}

// An empty field becomes DEFAULT, although BusyForm had a choice for several of them, so the
// form's old values must not get into the statement. The job mask keeps its spelling 0x0F, while
// the location 0X10 is written in decimal as 16. Scripts lose their braces but keep the blanks
// inside, so { x; } gives ' x; '.
TEST(RoundTrip, TheStatementCarriesTheLinesValues) {
    TGeneratorState state;
    const TItemDefinition item = ReadInto(BusyForm(), "7,a,b,18,,,,,,,0,0x0F,,,0X10,,,,,{ x; },{},{}");
    TItemTexts texts;
    GenerateItemTexts(item, state, texts);
    EXPECT_NE(texts.SqlStatement.find("VALUES (7,'a','b',18,DEFAULT,DEFAULT,DEFAULT,DEFAULT,DEFAULT,DEFAULT,0,0x0F,"
                                      "DEFAULT,DEFAULT,16,DEFAULT,DEFAULT,DEFAULT,DEFAULT,' x; ','','',"),
              std::string::npos)
        << texts.SqlStatement;
}

// Field k (from 0) of `line` replaced by `value`.
std::string WithField(const std::string& line, std::size_t k, const std::string& value) {
    // A script block counts as one field, its commas included, and its raw text holds the braces.
    // A replacement for fields 19 to 21 must therefore bring its own braces. If k is not below
    // Count, the line comes back unchanged.
    TLineFields f = SplitLineFields(line);
    std::string out;
    for (std::size_t i = 0; i < f.Count; ++i) {
        if (i) out += ',';
        out += i == k ? value : std::string(f.Raw[i]);
    }
    return out;
}

// The line is full of spellings that generation would not choose itself: a blank after the name,
// slots 03, location 0X2, a blank before the first block, an empty gender. Each edit must leave
// all of them alone except in its own field.
TEST(RoundTrip, AnEditChangesThatFieldAlone) {
    const std::string line =
        "1201,Knife,Knife ,18,50,,400,17,,1,03,0x00000000,7,,0X2,1,,,1, {bonus bStr,1;},{ if (a) { b; } },{}";
    // Field counts from 0, and Value is the raw text expected there, not the value put into the
    // form.
    struct Edit {
        const char* Name;
        std::function<void(TItemDefinition&)> Apply;
        std::size_t Field;
        std::string Value;
    };
    // List choices are rows, not codes: type row 4 is written as 5, gender row 0 as 1 and
    // refineable row 0 as 1. A typed job text keeps its spelling, but the location text 0x8000
    // becomes 32768. In scripts each line break, be it CR LF, LF or CR, turns into one blank. The
    // equip script was read with its closing blank, so appending " c;" leaves two blanks before c.
    const std::vector<Edit> edits{
        {"id", [](auto& i) { i.Id = "1202"; }, 0, "1202"},
        {"display name", [](auto& i) { i.DisplayName = "Sharp Knife"; }, 2, "Sharp Knife"},
        {"type", [](auto& i) { i.ItemType = 4; }, 3, "5"},
        {"price emptied", [](auto& i) { i.Price.clear(); }, 4, ""},
        {"slots", [](auto& i) { i.Slots = 1; }, 10, "1"},
        {"jobs from the boxes",
         [](auto& i) {
             // Reading the line left the mask text in charge, so the flag must be cleared before
             // the boxes count. The reset drops boxes ticked before; box 0 alone gives 1, in
             // decimal because JobsAsHex is off.
             i.UseJobMaskFromFile = false;
             i.JobsAsHex = false;
             i.Jobs.reset();
             i.Jobs.set(0);
         },
         11, "1"},
        {"job text", [](auto& i) { i.JobMaskFromFile = "0x1"; }, 11, "0x1"},
        {"gender", [](auto& i) { i.Gender = 0; }, 13, "1"},
        {"location text", [](auto& i) { i.LocationMaskFromFile = "0x8000"; }, 14, "32768"},
        {"locations from the boxes",
         [](auto& i) {
             // As with the jobs, the flag hands the field over to the boxes. Location boxes do not
             // follow bit order: box 0 stands for 256, not 1.
             i.UseLocationMaskFromFile = false;
             i.Locations.reset();
             i.Locations.set(0);
         },
         14, "256"},
        {"weapon level", [](auto& i) { i.WeaponLevel = 2; }, 15, "2"},
        {"refineable", [](auto& i) { i.Refineable = 0; }, 17, "1"},
        {"script", [](auto& i) { i.Script = "bonus bAgi,1;"; }, 19, "{bonus bAgi,1;}"},
        {"script with line breaks", [](auto& i) { i.Script = "a;\r\nb;\nc;\rd;"; }, 19, "{a; b; c; d;}"},
        {"equip script", [](auto& i) { i.EquipScript += " c;"; }, 20, "{ if (a) { b; }  c;}"},
        {"unequip script", [](auto& i) { i.UnequipScript = "x"; }, 21, "{x}"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.Name);
        // Every edit starts from a fresh reading, so edits do not add up and the expected line
        // differs from the original in one field.
        TItemDefinition item = ReadInto(TItemDefinition{}, line);
        e.Apply(item);
        TGeneratorState state;
        EXPECT_EQ(Generated(item, state), WithField(line, e.Field, e.Value));
    }
}

TEST(RoundTrip, AnEditedMalformedLineKeepsWhatItHeld) {
    // The extra field and the trailing text stay where they were.
    TItemDefinition item = ReadInto(TItemDefinition{}, "1,a,b,5,,,,,,,,,7,2,2,,,1,0,{},{},{},junk");
    item.Id = "2";
    TGeneratorState state;
    EXPECT_EQ(Generated(item, state), "2,a,b,5,,,,,,,,,7,2,2,,,1,0,{},{},{},junk");
    // A short line is completed from the form once it is edited.
    item = ReadInto(TItemDefinition{}, "1234,My_Item");
    // Fields the line lacked are not all filled with a fresh form's values: jobs stays empty and
    // refineable is 0, where a fresh form writes 0 and 1. Type 0, gender 2 and location 0 are
    // written, and the three blocks are added empty.
    item.Id = "1";
    EXPECT_EQ(Generated(item, state), "1,My_Item,,0,,,,,,,,,,2,0,,,0,,{},{},{}");
}

// A line read back keeps a slot count the slot list does not hold; the
// slot table repeats it instead of the previous generation's count.
TEST(RoundTrip, SlotTableAgreesWithASlotCountKeptFromTheLine) {
    // Item, state and texts are shared by all the generations below on purpose: the first one
    // leaves a count of 2 behind, which the later ones must not repeat.
    TItemDefinition item;
    TGeneratorState state;
    TItemTexts texts;
    std::string scratch;
    std::string pick = "2101,Guard,Guard,5,500,,300,,3,,2,0xFFFFFFFF,7,2,32,,0,1,1,{},{},{}";
    ReadItemLine(item, pick, scratch);
    GenerateItemTexts(item, state, texts);
    EXPECT_EQ(texts.ItemSlotCountTable, "2101#2#");
    // None of these is written as the slot list would write it, so the table has to take the text
    // itself: " 1" gives 2102# 1#, blank included. The table holds the newest item alone, without
    // the 2101 entry.
    for (const std::string slots : {"5", "02", " 1"}) {
        SCOPED_TRACE(slots);
        pick = "2102,Guard_,Guard,5,500,,300,,3,," + slots + ",0xFFFFFFFF,7,2,32,,0,1,1,{},{},{}";
        // The expected line is copied before pick is handed to ReadItemLine, so the comparison
        // does not depend on what the reader does to pick.
        const std::string line = pick;
        ReadItemLine(item, pick, scratch);
        GenerateItemTexts(item, state, texts);
        EXPECT_EQ(texts.ItemLine, line);
        EXPECT_EQ(texts.ItemSlotCountTable, "2102#" + slots + "#");
    }
}

// Each case spoils one value of an otherwise fresh form. The message must name that field, and
// both the line and the generator state must stay as they were.
TEST(RoundTrip, TypedValuesThatWouldBreakALineAreRefused) {
    struct Refusal {
        const char* Name;
        std::function<void(TItemDefinition&)> Apply;
        const char* Named; // the field the message names
    };
    // Texts with a NUL are built with an explicit length, since a plain literal would end at the
    // NUL and the case would test nothing: "Red\0Potion" is 3 + 1 + 6 = 10 characters.
    const std::vector<Refusal> refusals{
        {"line break in a name", [](auto& i) { i.DisplayName = "Red\nPotion"; }, "DisplayName"},
        {"CR in a number", [](auto& i) { i.Price = "10\r"; }, "Price"},
        {"line break in the resource name", [](auto& i) { i.ResourceName = "a\r\nb"; }, "ResourceName"},
        {"line break in a description", [](auto& i) { i.Description = "a\nb"; }, "Description"},
        {"line break in a detail", [](auto& i) { i.Detail(DetailKind::DetailProperty).Text = "a\nb"; },
         "DetailProperty"},
        {"comma in a name", [](auto& i) { i.ItemName = "Red,Potion"; }, "ItemName"},
        {"comma in a number", [](auto& i) { i.Weight = "1,5"; }, "Weight"},
        {"comma in the job text",
         [](auto& i) {
             // With the flag set, the job field is taken from the text and not from the boxes, so
             // the comma would reach the line.
             i.UseJobMaskFromFile = true;
             i.JobMaskFromFile = "1,2";
         },
         "JobMaskFromFile"},
        // A NUL ends the line for the server and stops the SQL client.
        {"NUL in a name", [](auto& i) { i.DisplayName = std::string("Red\0Potion", 10); }, "DisplayName"},
        {"NUL in a number", [](auto& i) { i.Price = std::string("1\0", 2); }, "Price"},
        {"NUL in a script", [](auto& i) { i.Script = std::string("a;\0b;", 5); }, "Script"},
        {"NUL in a description", [](auto& i) { i.Description = std::string("\0", 1); }, "Description"},
        {"NUL in a detail", [](auto& i) { i.Detail(DetailKind::DetailProperty).Text = std::string("\0", 1); },
         "DetailProperty"},
        // On the line the comment would hide the commands on the lines after it.
        {"// comment before a command", [](auto& i) { i.Script = "bonus bStr,1; // strength\nbonus bAgi,1;"; },
         "Script"},
        {"unclosed block", [](auto& i) { i.Script = "if (a) { b;"; }, "Script"},
        {"block closed early", [](auto& i) { i.EquipScript = "a; }, { b;"; }, "EquipScript"},
        {"unclosed string", [](auto& i) { i.UnequipScript = "mes \"hi;"; }, "UnequipScript"},
        // '#' ends the client tables' fields and entries.
        {"# in the display name", [](auto& i) { i.DisplayName = "Red#Potion"; }, "DisplayName"},
        {"# in the ID", [](auto& i) { i.Id = "1#2"; }, "Id"},
        {"# in the weight", [](auto& i) { i.Weight = "#"; }, "Weight"},
        {"# in the resource name", [](auto& i) { i.ResourceName = "a#"; }, "ResourceName"},
        {"# in a description", [](auto& i) { i.Description = "#"; }, "Description"},
        {"# in the unidentified name", [](auto& i) { i.UnidentifiedName = "a#b"; }, "UnidentifiedName"},
        {"# in a detail shown",
         [](auto& i) {
             // The first value marks the detail as shown; with false the same text is accepted, as
             // the block after the loop checks.
             i.Detail(DetailKind::DetailProperty) = {true, "Fire#"};
         },
         "DetailProperty"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.Name);
        TItemDefinition item;
        item.Id = "1";
        r.Apply(item);
        TGeneratorState state;
        TItemTexts texts;
        ExpectRefused(item, state, texts, r.Named);
        // A refusal must come before the state is touched, or the next generation would start from
        // values of an item that was turned down.
        EXPECT_EQ(state, TGeneratorState{});
    }
    {
        SCOPED_TRACE("# in a detail not shown, or in the server's texts alone");
        TItemDefinition item;
        // The '#' matters only where a client table would carry it. A hidden detail is left out of
        // them, and the item name and the script go to the server's texts, where '#' has no such
        // meaning.
        item.Detail(DetailKind::DetailProperty) = {false, "Fire#"};
        item.ItemName = "Red#Potion";
        item.Script = "mes \"#1\";";
        TGeneratorState state;
        TItemTexts texts;
        EXPECT_NO_THROW(GenerateItemTexts(item, state, texts));
    }
    {
        SCOPED_TRACE("# in a line read and not edited: refused for the client's tables, the line comes back");
        const std::string line = "1#2,a,Red#Potion,0,,,#,,,,,,,,,,,,,{},{},{}";
        TItemDefinition item = ReadInto(TItemDefinition{}, line);
        TGeneratorState state;
        TItemTexts texts;
        // Several fields hold a '#'; the message is expected to name the ID.
        ExpectRefused(item, state, texts, "(Id): \"#\"");
        // Generates the line without the client tables, so the '#' that stopped the full
        // generation is no obstacle, and the table checked below stays empty.
        GenerateItemLine(item, state, texts);
        EXPECT_EQ(texts.ItemLine, line);
        EXPECT_EQ(texts.IdNum2ItemDisplayNameTable, "");
        item.DisplayName = "Blue#Potion"; // typed: the line takes it, the tables do not
        GenerateItemLine(item, state, texts);
        EXPECT_EQ(texts.ItemLine, "1#2,a,Blue#Potion,0,,,#,,,,,,,,,,,,,{},{},{}");
        // Generated builds all the texts, tables included, so the typed name that the line alone
        // accepted is refused here.
        EXPECT_THROW(Generated(item, state), VeltrikError);
    }
    // Balanced scripts with quoted braces are fine.
    TItemDefinition item;
    // The brace inside the quotes must not be counted: if it were, the block would seem to close
    // before the if begins. The rest of the expected line is what a fresh form writes, such as 7
    // in field 12, gender 2 and refineable 1.
    item.Script = R"(mes "}"; if (a) { b; })";
    TGeneratorState state;
    EXPECT_EQ(Generated(item, state), R"(,,,0,,,,,,,,0,7,2,0,,,1,0,{mes "}"; if (a) { b; }},{},{})");
}

} // namespace
} // namespace veltrik
