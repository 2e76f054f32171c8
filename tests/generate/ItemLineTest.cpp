/*
 * Checks how an item definition becomes its comma-separated line, how the job mask is spelled, and
 * which integer texts ParseInteger takes. Most tests go through GenerateItemTexts, which fills a
 * TItemTexts and leaves its codes and masks in a TGeneratorState. That state outlives a call, so
 * the expected-line cases each start from a fresh one, while later tests reuse one on purpose to
 * see what a second or an aborted generation leaves behind. The parameterized suites pair an input
 * with its exact expected result, so a new rule usually needs just one more table row.
 */
#include "generate/ItemLine.h"

#include "TestItems.h"
#include "common/Error.h"

#include <gtest/gtest.h>

#include <ostream>

#include <functional>

namespace veltrik {
namespace {

using test::JobRow;
using test::LocationRow;
using test::RedRibbon;

// Each call gets its own state, because a choice outside its table keeps the code of the previous
// generation; a shared state would make the expected lines depend on test order.
std::string Generate(const TItemDefinition& item) {
    TGeneratorState state;
    TItemTexts texts;
    GenerateItemTexts(item, state, texts);
    return texts.ItemLine;
}

struct LineCase {
    // Becomes the suffix of the GoogleTest name, so it must be unique within the suite and hold
    // only letters and digits.
    const char* Name;
    // A function rather than a finished item: it runs inside the test body, and RedRibbon can be
    // passed as it is.
    std::function<TItemDefinition()> Item;
    std::string Line;
};

// GoogleTest prints parameters through this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.Name; }

class ItemLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(ItemLineTest, GeneratesTheLine) { EXPECT_EQ(Generate(GetParam().Item()), GetParam().Line); }

INSTANTIATE_TEST_SUITE_P(
    Examples, ItemLineTest,
    ::testing::Values(
        LineCase{"FreshForm", [] { return TItemDefinition{}; }, ",,,0,,,,,,,,0,7,2,0,,,1,0,{},{},{}"},
        LineCase{"FreshFormHex",
                 [] {
                     TItemDefinition i;
                     // No job is set, so the mask is 0 and the field reads 0x00: the hex form has
                     // at least two digits.
                     i.JobsAsHex = true;
                     return i;
                 },
                 ",,,0,,,,,,,,0x00,7,2,0,,,1,0,{},{},{}"},
        LineCase{"RedRibbon", RedRibbon,
                 "30001,Red_Ribbon,Red Ribbon,5,20,10,100,,3,,1,3,7,2,256,,10,1,0,{bonus bStr,2;},{},{}"},
        LineCase{"RedRibbonHex",
                 [] {
                     auto i = RedRibbon();
                     // RedRibbon's job mask 3 turns into 0x03; no other field of the line changes.
                     i.JobsAsHex = true;
                     return i;
                 },
                 "30001,Red_Ribbon,Red Ribbon,5,20,10,100,,3,,1,0x03,7,2,256,,10,1,0,{bonus bStr,2;},{},{}"},
        // The job text of a read-back line wins over the boxes and the hex flag.
        LineCase{"JobsFromFileWinOverHex",
                 [] {
                     auto i = RedRibbon();
                     i.JobsAsHex = true;
                     i.UseJobMaskFromFile = true;
                     // Copied to the line as it stands. The boxes with the hex flag would have
                     // given 0x03.
                     i.JobMaskFromFile = "0xFFFFFFFF";
                     return i;
                 },
                 "30001,Red_Ribbon,Red Ribbon,5,20,10,100,,3,,1,0xFFFFFFFF,7,2,256,,10,1,0,{bonus bStr,2;},{},{}"},
        LineCase{"EmptyJobsFromFile",
                 [] {
                     TItemDefinition i;
                     // JobMaskFromFile stays empty, and the flag alone decides: the job field is
                     // empty even though every box is set, instead of 536870911.
                     i.UseJobMaskFromFile = true;
                     i.Jobs.set();
                     return i;
                 },
                 ",,,0,,,,,,,,,7,2,0,,,1,0,{},{},{}"},
        LineCase{"EveryCodeAndAllBoxes",
                 [] {
                     TItemDefinition i;
                     // The choices are positions in their tables, not the values written. Here
                     // Gender 0 writes 1, Refineable 1 writes 0 and ItemType 9 writes 11, while
                     // Slots 4 and WeaponLevel 2 happen to write their own numbers.
                     i.Slots = 4;
                     i.Gender = 0;
                     i.Refineable = 1;
                     i.WeaponLevel = 2;
                     i.ItemType = 9;
                     // All job boxes add up to 536870911, which is 2^29 - 1, so the mask uses the
                     // low 29 bits without a gap.
                     i.Jobs.set();
                     // All location boxes add up to 33791, which is 1023 + 32768: the ten low bits
                     // and bit 15.
                     i.Locations.set();
                     // A new item holds 7 here and 0 in ViewId, as FreshForm shows; emptying both
                     // proves that the line has no fallback for them.
                     i.Upper = "";
                     i.ViewId = "";
                     return i;
                 },
                 ",,,11,,,,,,,4,536870911,,1,33791,2,,0,,{},{},{}"},
        // Scripts with commas and balanced braces go in unchanged; nothing is escaped.
        LineCase{"TextsAsTyped",
                 [] {
                     TItemDefinition i;
                     // The blanks must survive, since the line does not trim its texts.
                     i.Id = " 1 ";
                     i.ItemName = "a b";
                     i.DisplayName = "It's \\ \xE4";
                     i.Script = "if(a){b;} c,d";
                     // The generator adds its own pair of braces around each script, so this text
                     // comes out as {{}}.
                     i.EquipScript = "{}";
                     i.UnequipScript = "\"{}\"";
                     return i;
                 },
                 " 1 ,a b,It's \\ \xE4,0,,,,,,,,0,7,2,0,,,1,0,{if(a){b;} c,d},{{}},{\"{}\"}"},
        LineCase{"LocationFromFileIgnoresTheBoxes",
                 [] {
                     TItemDefinition i;
                     i.Locations.set();
                     i.UseLocationMaskFromFile = true;
                     // Unlike the job text, the location text is converted to a number and written
                     // in decimal: 0x8000 becomes 32768. The boxes would have given 33791.
                     i.LocationMaskFromFile = "0x8000";
                     return i;
                 },
                 ",,,0,,,,,,,,0,7,2,32768,,,1,0,{},{},{}"},
        LineCase{"NegativeLocationFromFile",
                 [] {
                     TItemDefinition i;
                     i.UseLocationMaskFromFile = true;
                     // The mask is a signed 32-bit number, so the minus sign reaches the line.
                     i.LocationMaskFromFile = "-1";
                     return i;
                 },
                 ",,,0,,,,,,,,0,7,2,-1,,,1,0,{},{},{}"},
        LineCase{"EmptyLocationFromFileIsZero",
                 [] {
                     TItemDefinition i;
                     i.Locations.set();
                     // LocationMaskFromFile stays empty and counts as 0 here, although
                     // ParseInteger throws on an empty text. The set boxes are still ignored.
                     i.UseLocationMaskFromFile = true;
                     return i;
                 },
                 ",,,0,,,,,,,,0,7,2,0,,,1,0,{},{},{}"}),
    [](const auto& info) { return std::string(info.param.Name); });

// One set of job boxes with the mask they must give, once as hex digits without the 0x prefix and
// once as a number.
struct HexCase {
    std::vector<std::string_view> Jobs;
    std::string Hex;
    std::int32_t Mask;
};

std::ostream& operator<<(std::ostream& os, const HexCase& c) { return os << "0x" << c.Hex; }

class JobMaskHexTest : public ::testing::TestWithParam<HexCase> {};

TEST_P(JobMaskHexTest, UpperCaseAtLeastTwoDigits) {
    TItemDefinition item;
    // JobRow turns the caption into its position in Jobs, so the cases do not depend on the order
    // of the job table.
    for (auto caption : GetParam().Jobs) item.Jobs.set(JobRow(caption));
    item.JobsAsHex = true;
    TGeneratorState state;
    TItemTexts texts;
    GenerateItemTexts(item, state, texts);
    // The state keeps the bare digits; JobFieldText puts the 0x in front when it builds the field.
    EXPECT_EQ(state.JobMaskHex, GetParam().Hex);
    EXPECT_EQ(state.JobMask, GetParam().Mask);
    EXPECT_EQ(JobFieldText(item, state), "0x" + GetParam().Hex);
}

// The bits of the chosen jobs are added: Ninja and Acolyte give 0x10000000 + 0x10 = 268435472.
// Masks below 0x10 are padded to two digits, longer ones are not padded.
INSTANTIATE_TEST_SUITE_P(Masks, JobMaskHexTest,
                         ::testing::Values(HexCase{{}, "00", 0}, HexCase{{"Novice"}, "01", 1},
                                           HexCase{{"Novice", "Swordman"}, "03", 3}, HexCase{{"Wizard"}, "200", 512},
                                           HexCase{{"Ninja", "Acolyte"}, "10000010", 268435472}));

// Calls JobFieldText without a generation. The item has no box set, so the expected numbers can
// only come from the hand-filled state: the function reads the mask there and does not compute it
// again.
TEST(JobFieldText, ThreeVariants) {
    TItemDefinition item;
    TGeneratorState state;
    state.JobMask = 536870911;
    state.JobMaskHex = "1FFFFFFF";
    EXPECT_EQ(JobFieldText(item, state), "536870911");
    item.JobsAsHex = true;
    EXPECT_EQ(JobFieldText(item, state), "0x1FFFFFFF");
    item.UseJobMaskFromFile = true;
    item.JobMaskFromFile = "12";
    EXPECT_EQ(JobFieldText(item, state), "12");
    // With the file flag on, the hex flag makes no difference either way.
    item.JobsAsHex = false;
    EXPECT_EQ(JobFieldText(item, state), "12");
}

TEST(GenerateItemTexts, ChoiceOutsideItsTableKeepsTheCodeOfThePreviousGeneration) {
    TGeneratorState state;
    TItemTexts texts;
    TItemDefinition item;
    // The first generation stores one code per choice: 3 for the slots, 0 for the gender, 0 for
    // refining, 4 for the weapon level and 10 for the type.
    item.Slots = 3;
    item.Gender = 1;
    item.Refineable = 1;
    item.WeaponLevel = 4;
    item.ItemType = 8;
    GenerateItemTexts(item, state, texts);

    TItemDefinition typed; // every choice holds typed text that is no entry
    // -1 matches no table entry, so the second generation finds no new code and the five stored
    // ones go into its line.
    typed.Slots = typed.Gender = typed.Refineable = typed.WeaponLevel = typed.ItemType = -1;
    GenerateItemTexts(typed, state, texts);
    EXPECT_EQ(state.SlotsCode, "3");
    EXPECT_EQ(state.GenderCode, "0");
    EXPECT_EQ(state.RefineCode, "0");
    EXPECT_EQ(state.WeaponLevelCode, "4");
    EXPECT_EQ(state.TypeCode, "10");
    EXPECT_EQ(texts.ItemLine, ",,,10,,,,,,,3,0,7,0,0,4,,0,0,{},{},{}");

    // Before any generation the codes are empty.
    TGeneratorState fresh;
    // Type, slots, gender, weapon level and refining are empty now. The 0, 7, 0 and 0 that remain
    // are the job mask, Upper, the location mask and ViewId, which do not come from stored codes.
    GenerateItemTexts(typed, fresh, texts);
    EXPECT_EQ(texts.ItemLine, ",,,,,,,,,,,0,7,,0,,,,0,{},{},{}");

    // An empty code replaces a stored one.
    typed.Slots = 0;
    // Position 0 is a real entry whose code is empty, so the stored 3 has to go. That differs from
    // -1, which would have kept it.
    GenerateItemTexts(typed, state, texts);
    EXPECT_EQ(state.SlotsCode, "");
}

TEST(GenerateItemTexts, EmptiesTheDetailProposalsAndLeavesTheItemAlone) {
    TGeneratorState state;
    state.ClassText = "Armor";
    state.PositionText = "Upper ";
    TItemTexts texts;
    TItemDefinition item = RedRibbon();
    // Gives the item a detail that is switched on, so the comparison with the copy below also
    // covers the details.
    item.Detail(DetailKind::DetailProperty) = {true, "Fire"};
    const TItemDefinition before = item;
    GenerateItemTexts(item, state, texts);
    EXPECT_EQ(item, before);
    EXPECT_EQ(state.ClassText, "");
    EXPECT_EQ(state.PositionText, "");
    EXPECT_FALSE(texts.SqlStatement.empty());
    // Item ID and slot count, each followed by #; the 1 is RedRibbon's slot count.
    EXPECT_EQ(texts.ItemSlotCountTable, "30001#1#");
}

TEST(GenerateItemTexts, RejectedLocationTextStopsAtStepSeven) {
    TGeneratorState state;
    TItemTexts texts;
    // Fills every text from a good item first, so that the checks after the failure can tell a
    // kept text from an emptied one.
    GenerateItemTexts(RedRibbon(), state, texts);
    const TItemTexts previous = texts;

    TItemDefinition item;
    item.Slots = 2;
    item.ItemType = 3;
    item.Jobs.set(JobRow("Mage"));
    item.Locations.set(LocationRow("Lower"));
    item.Locations.set(LocationRow("Arrow"));
    item.UseLocationMaskFromFile = true;
    // The comma makes this no integer, so the generation throws when it reaches the location mask.
    item.LocationMaskFromFile = "1,2";
    state.ClassText = "Weapon";
    state.PositionText = "Lower ";
    try {
        GenerateItemTexts(item, state, texts);
        // Reached only if nothing was thrown; FAIL then leaves the test, so the checks below do
        // not run on a finished generation.
        FAIL() << "no error";
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find("'1,2'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(texts.ItemLine, previous.ItemLine);
    EXPECT_EQ(texts.SqlStatement, previous.SqlStatement);
    // Only the item line and the SQL statement survive from the good item. The comparison with an
    // otherwise default TItemTexts shows that the other texts were emptied before the error.
    TItemTexts empty;
    empty.ItemLine = previous.ItemLine;
    empty.SqlStatement = previous.SqlStatement;
    EXPECT_EQ(texts, empty);
    // The state, in contrast, already belongs to the rejected item. ClassText and PositionText are
    // left at their defaults here, so they must have been emptied before the error as well.
    TGeneratorState expected;
    expected.SlotsCode = "2";
    expected.GenderCode = "2";
    expected.RefineCode = "1";
    expected.WeaponLevelCode = "";
    expected.TypeCode = "4";
    expected.JobMask = 4;
    // Lower gives 1 and Arrow 32768. The sum from the boxes is stored first and stays, since the
    // file text that should replace it could not be read.
    expected.LocationMask = 32769; // the computed sum
    expected.JobMaskHex = "04";
    EXPECT_EQ(state, expected);
}

struct ParseCase {
    std::string Text;
    std::optional<std::int32_t> Value; // nullopt: rejected
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << test::Printable(c.Text); }

class ParseIntegerTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseIntegerTest, AcceptsOrRejects) {
    const ParseCase& c = GetParam();
    // Asks whether a value is present, not whether it is nonzero, so the case "0" is still
    // compared with 0.
    if (c.Value) {
        EXPECT_EQ(ParseInteger(c.Text), *c.Value);
    } else {
        try {
            ParseInteger(c.Text);
            FAIL() << "accepted '" << c.Text << "'";
        } catch (const VeltrikError& e) {
            // The message must quote the rejected text, so that a user can see which input was
            // wrong.
            EXPECT_NE(std::string(e.what()).find("'" + c.Text + "'"), std::string::npos) << e.what();
        }
    }
}

// Hex takes one to eight digits after 0x, x or $ and is read as a 32-bit pattern, so 0xFFFFFFFF is
// -1 and -$FFFFFFFF negates that to 1. A ninth digit is refused even if it is a leading zero.
// Decimal numbers must fit into 32 bits with their sign. Leading blanks are skipped, but a tab or
// a trailing blank is refused.
INSTANTIATE_TEST_SUITE_P(
    Forms, ParseIntegerTest,
    ::testing::Values(ParseCase{"0", 0}, ParseCase{"12", 12}, ParseCase{" 12", 12}, ParseCase{"   +7", 7},
                      ParseCase{"-1", -1}, ParseCase{"007", 7}, ParseCase{"2147483647", 2147483647},
                      ParseCase{"-2147483648", INT32_MIN}, ParseCase{"0x8000", 32768}, ParseCase{"0X8000", 32768},
                      ParseCase{"$ff", 255}, ParseCase{"x1A", 26}, ParseCase{"X1a", 26}, ParseCase{"0xFFFFFFFF", -1},
                      ParseCase{"0x80000000", INT32_MIN}, ParseCase{"0x7fffffff", INT32_MAX}, ParseCase{"-0x10", -16},
                      ParseCase{"+$10", 16}, ParseCase{"-$FFFFFFFF", 1}, ParseCase{"0x00000001", 1},
                      // rejected
                      ParseCase{"", std::nullopt}, ParseCase{" ", std::nullopt}, ParseCase{"12 ", std::nullopt},
                      ParseCase{"1,2", std::nullopt}, ParseCase{"+", std::nullopt}, ParseCase{"-", std::nullopt},
                      ParseCase{"0x", std::nullopt}, ParseCase{"$", std::nullopt}, ParseCase{"x", std::nullopt},
                      ParseCase{"0x123456789", std::nullopt}, ParseCase{"0x000000001", std::nullopt},
                      ParseCase{"0xG", std::nullopt}, ParseCase{"2147483648", std::nullopt},
                      ParseCase{"-2147483649", std::nullopt}, ParseCase{"99999999999999999999", std::nullopt},
                      ParseCase{"\t1", std::nullopt}, ParseCase{"+-1", std::nullopt}, ParseCase{"- 1", std::nullopt},
                      ParseCase{"1.0", std::nullopt}, ParseCase{"0 x1", std::nullopt}, ParseCase{"abc", std::nullopt}));

} // namespace
} // namespace veltrik
