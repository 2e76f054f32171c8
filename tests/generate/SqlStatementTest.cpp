#include "generate/SqlStatement.h"

#include "TestItems.h"
#include "common/Error.h"
#include "generate/ColumnIndex.h"
#include "generate/ItemLine.h"

#include <gtest/gtest.h>

#include <ostream>

namespace veltrik {
namespace {

using test::kSqlHead;
using test::RedRibbon;

std::string Statement(const TItemDefinition& item) {
    TGeneratorState state;
    TItemTexts texts;
    GenerateItemTexts(item, state, texts);
    EXPECT_EQ(texts.SqlStatement, BuildSqlStatement(item, state));
    return texts.SqlStatement;
}

constexpr const char* kTail = ",'erstellt mit veltrik by Kaldo');";

// A column found by its name is the table's column of that name; a name
// the table lacks is refused, named.
TEST(ColumnIndex, FindsEachColumnByItsSqlNameAndRefusesOthers) {
    for (const TItemColumn& column : ItemColumnTable)
        EXPECT_EQ(ItemColumnTable[ColumnIndex(column.SqlName)].SqlName, column.SqlName);
    const TColumnPositions& at = ColumnPositions();
    for (const std::size_t position : {at.Id, at.Name, at.DisplayName, at.Type, at.Buy, at.Sell, at.Slots, at.Job,
                                       at.Upper, at.Gender, at.Location, at.WeaponLevel, at.Refineable})
        EXPECT_LT(position, kFirstBlockField);
    EXPECT_TRUE(at.IsName(ColumnIndex("name_english")));
    EXPECT_TRUE(at.IsName(ColumnIndex("name_japanese")));
    EXPECT_FALSE(at.IsName(ColumnIndex("id")));
    for (const char* unknown : {"", "ID", "comment", "name"}) {
        try {
            ColumnIndex(unknown);
            ADD_FAILURE() << "found " << unknown;
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find("\"" + std::string(unknown) + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(SqlStatement, WorkedExamples) {
    EXPECT_EQ(Statement(RedRibbon()),
              kSqlHead +
                  "30001,'Red_Ribbon','Red Ribbon',5,20,10,100,DEFAULT,3,DEFAULT,1,3,7,2,256,DEFAULT,10,1,0,"
                  "'bonus bStr,2;','',''" +
                  kTail);
    auto hex = RedRibbon();
    hex.JobsAsHex = true;
    EXPECT_EQ(Statement(hex),
              kSqlHead +
                  "30001,'Red_Ribbon','Red Ribbon',5,20,10,100,DEFAULT,3,DEFAULT,1,0x03,7,2,256,DEFAULT,10,1,0,"
                  "'bonus bStr,2;','',''" +
                  kTail);
    // A fresh form: the empty numbers take their columns' defaults, so the
    // statement stays valid SQL; the missing ID is NULL, which the server
    // refuses rather than store a row 0.
    EXPECT_EQ(Statement(TItemDefinition{}),
              kSqlHead +
                  "NULL,'','',0,DEFAULT,DEFAULT,DEFAULT,DEFAULT,DEFAULT,DEFAULT,DEFAULT,0,7,2,0,DEFAULT,DEFAULT,1,0,"
                  "'','',''" +
                  kTail);
    TItemDefinition blankId;
    blankId.Id = "   ";
    EXPECT_EQ(Statement(blankId).substr(kSqlHead.size(), 8), "NULL,'',");
}

TEST(SqlStatement, JobValueFollowsTheLine) {
    auto item = RedRibbon();
    item.JobsAsHex = true;
    item.UseJobMaskFromFile = true;
    item.JobMaskFromFile = "0xFFFFFFFF";
    EXPECT_NE(Statement(item).find(",1,0xFFFFFFFF,7,"), std::string::npos);
    item.JobMaskFromFile = "";
    EXPECT_NE(Statement(item).find(",1,DEFAULT,7,"), std::string::npos);
    // Masks the server reads but SQL takes for no number: their bits, in
    // decimal. Texts that are no mask at all stay quoted.
    const struct {
        const char* Field;
        const char* Sql;
    } cases[] = {{"0X1F", ",1,31,7,"},   {"0XFFFFFFFF", ",1,4294967295,7,"},
                 {"$10", ",1,16,7,"},    {"x2", ",1,2,7,"},
                 {"12a", ",1,'12a',7,"}, {" -3", ",1, -3,7,"}};
    for (const auto& c : cases) {
        item.JobMaskFromFile = c.Field;
        EXPECT_NE(Statement(item).find(c.Sql), std::string::npos) << c.Field << ": " << Statement(item);
    }
}

TEST(SqlStatement, TextsAreQuotedSoEveryValueKeepsItsPlace) {
    TItemDefinition item;
    item.Id = "1";
    item.ItemName = "O'Neil";
    item.DisplayName = "a\\'b";
    item.Price = "1000 Zeny";
    item.Sell = " 5 ";
    item.Script = "bonus bStr,2; if(a){b;}";
    item.EquipScript = "');DROP TABLE item_db2;--";
    item.UnequipScript = "\\";
    EXPECT_EQ(Statement(item),
              kSqlHead +
                  "1,'O''Neil','a\\\\''b',0,'1000 Zeny', 5 ,DEFAULT,DEFAULT,DEFAULT,DEFAULT,"
                  "DEFAULT,0,7,2,0,DEFAULT,DEFAULT,1,0,'bonus bStr,2; if(a){b;}',''');DROP TABLE item_db2;--',"
                  "'\\\\'" +
                  kTail);
}

struct BareCase {
    std::string Text;
    std::string Sql;
};

std::ostream& operator<<(std::ostream& os, const BareCase& c) { return os << test::Printable(c.Text); }

class SqlBareTest : public ::testing::TestWithParam<BareCase> {};

TEST_P(SqlBareTest, NumbersStayBare) { EXPECT_EQ(SqlBare(GetParam().Text), GetParam().Sql); }

INSTANTIATE_TEST_SUITE_P(Values, SqlBareTest,
                         ::testing::Values(BareCase{"", "DEFAULT"}, BareCase{"   ", "DEFAULT"}, BareCase{"0", "0"},
                                           BareCase{"30001", "30001"}, BareCase{"-5", "-5"}, BareCase{"+5", "+5"},
                                           BareCase{" 12 ", " 12 "}, BareCase{"  -3", "  -3"}, BareCase{"0x03", "0x03"},
                                           BareCase{"0xFFFFFFFF", "0xFFFFFFFF"}, BareCase{"0xabc", "0xabc"},
                                           BareCase{" 0x1F ", " 0x1F "},
                                           // not numbers: quoted
                                           BareCase{"1 2", "'1 2'"}, BareCase{"12a", "'12a'"}, BareCase{"0x", "'0x'"},
                                           BareCase{"0X1F", "'0X1F'"}, BareCase{"-0x1", "'-0x1'"}, BareCase{"+", "'+'"},
                                           BareCase{"1.5", "'1.5'"}, BareCase{"\t1", "'\t1'"},
                                           BareCase{"Red Ribbon", "'Red Ribbon'"}, BareCase{"1),(2", "'1),(2'"},
                                           BareCase{"1;DROP", "'1;DROP'"}, BareCase{"it's", "'it''s'"},
                                           BareCase{"a\\", "'a\\\\'"}, BareCase{"$10", "'$10'"}));

TEST(SqlQuoted, DoublesApostrophesAndBackslashes) {
    EXPECT_EQ(SqlQuoted(""), "''");
    EXPECT_EQ(SqlQuoted("'"), "''''");
    EXPECT_EQ(SqlQuoted("\\'"), "'\\\\'''");
    EXPECT_EQ(SqlQuoted("a,b{c}\xE4\xDF"), "'a,b{c}\xE4\xDF'");
    EXPECT_EQ(SqlQuoted("\"x\""), "'\"x\"'");
}

// A byte above 0x7F before a backslash is half a character to a client in
// GBK, Big5 or Shift-JIS; such texts, and texts holding a NUL, are written
// in hexadecimal, so that no character set can end the value early.
TEST(SqlQuoted, BackslashAfterAHighByteIsWrittenInHexadecimal) {
    const struct {
        std::string Text, Sql;
    } cases[] = {
        {"\xBF\\", "_latin1 X'BF5C'"},
        {"\xBF\\',NULL);DELETE FROM item_db2;-- ",
         "_latin1 X'BF5C272C4E554C4C293B44454C4554452046524F4D206974656D5F6462323B2D2D20'"},
        {"\\ caf\xE9", "_latin1 X'5C20636166E9'"},
        // A NUL (kept from a line read back) would stop the SQL client.
        {std::string("a\0b", 3), "_latin1 X'610062'"},
        // Either alone keeps the quoted form.
        {"caf\xE9 'x'", "'caf\xE9 ''x'''"},
        {"a\\b", "'a\\\\b'"},
    };
    for (const auto& c : cases) EXPECT_EQ(SqlQuoted(c.Text), c.Sql) << c.Text;
}

} // namespace
} // namespace veltrik
