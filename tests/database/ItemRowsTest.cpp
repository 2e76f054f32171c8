// Item lines as rows of the server's item table, rows back as lines, the
// plan of a push, and the option files.
#include "database/ItemRows.h"
#include "database/OptionFiles.h"

#include "common/Error.h"
#include "generate/SqlStatement.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace veltrik {
namespace {

// The standard table's columns as information_schema gives them.
std::vector<TTableColumn> StandardColumns(bool comment) {
    // The row is kept as raw schema text, so the fixture passes through the same DescribeColumn
    // that the tests below check, rather than building TTableColumn by hand.
    struct TRow {
        const char* Name;
        const char* Data;
        const char* Type;
        const char* Null;
        // Set for the text columns alone. The numeric ones leave it empty, as their limits come
        // from the type.
        std::optional<std::uint64_t> Length;
        // The default is SQL source text, and two kinds of nothing must stay apart: an empty
        // optional means that the schema states no default, while the word "NULL" is a stated
        // default of NULL. A text default keeps its quotes, so "''" is the empty string.
        std::optional<const char*> Default;
    };
    // The order is that of the fields in an item line, and tests below address columns by
    // position: 11 is equip_jobs, 14 equip_locations, 19 to 21 the three scripts. Moving or
    // inserting a row here shifts those indices.
    const std::vector<TRow> rows = {
        {"id", "smallint", "smallint(5) unsigned", "NO", {}, "0"},
        {"name_english", "varchar", "varchar(50)", "NO", 50, "''"},
        {"name_japanese", "varchar", "varchar(50)", "NO", 50, "''"},
        {"type", "tinyint", "tinyint(2) unsigned", "NO", {}, "0"},
        {"price_buy", "mediumint", "mediumint(10) unsigned", "YES", {}, "NULL"},
        {"price_sell", "mediumint", "mediumint(10) unsigned", "YES", {}, "NULL"},
        {"weight", "smallint", "smallint(5) unsigned", "NO", {}, "0"},
        {"attack", "smallint", "smallint(3) unsigned", "YES", {}, "NULL"},
        {"defence", "tinyint", "tinyint(3) unsigned", "YES", {}, "NULL"},
        {"range", "tinyint", "tinyint(2) unsigned", "YES", {}, "NULL"},
        {"slots", "tinyint", "tinyint(2) unsigned", "YES", {}, "NULL"},
        {"equip_jobs", "int", "int(12) unsigned", "YES", {}, "NULL"},
        {"equip_upper", "tinyint", "tinyint(8) unsigned", "YES", {}, "NULL"},
        {"equip_genders", "tinyint", "tinyint(2) unsigned", "YES", {}, "NULL"},
        {"equip_locations", "smallint", "smallint(4) unsigned", "YES", {}, "NULL"},
        {"weapon_level", "tinyint", "tinyint(2) unsigned", "YES", {}, "NULL"},
        {"equip_level", "tinyint", "tinyint(3) unsigned", "YES", {}, "NULL"},
        {"refineable", "tinyint", "tinyint(1) unsigned", "YES", {}, "NULL"},
        {"view", "smallint", "smallint(3) unsigned", "YES", {}, "NULL"},
        {"script", "text", "text", "YES", 65535, {}},
        {"equip_script", "text", "text", "YES", 65535, {}},
        {"unequip_script", "text", "text", "YES", 65535, {}},
    };
    std::vector<TTableColumn> columns;
    // The default is dereferenced only when there is one; an absent one goes on as nullopt.
    for (const TRow& r : rows)
        columns.push_back(DescribeColumn(r.Name, r.Data, r.Type, r.Null, r.Length,
                                         r.Default ? std::optional<std::string_view>(*r.Default) : std::nullopt));
    // Appended last, so positions 0 to 21 mean the same with and without it.
    if (comment) columns.push_back(DescribeColumn("comment", "varchar", "varchar(255)", "YES", 255, "NULL"));
    return columns;
}

// Runs the fixture through MatchTableShape, so a test that takes its shape from here also depends
// on the matching. The 22 item columns end up in Item, the optional one in Comment.
TTableShape Standard(bool comment = false) {
    return MatchTableShape("item_db2", "MyISAM", false, StandardColumns(comment));
}

// 22 fields, although a plain split at commas would find more: the comma in rand(45,65) lies
// inside a brace block and belongs to the script. Field 5 (price_sell) and the other empty places
// are there to become NULL.
const std::string kRedPotion =
    "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,7,2,,,,,,{ itemheal rand(45,65),0; },{},{}";

TEST(ItemRows, ColumnsKeepTheirRangesLengthsAndDefaults) {
    // The width in brackets is no limit: tinyint(3) unsigned ends at 255, not at 999.
    const auto tiny = DescribeColumn("a", "tinyint", "tinyint(3) unsigned", "YES", {}, "NULL");
    EXPECT_EQ(tiny.Type, SqlColumnType::Integer);
    EXPECT_EQ(tiny.Min, 0);
    EXPECT_EQ(tiny.Max, 255u);
    // The default text "NULL" counts as no default value, so an empty field of such a column
    // becomes NULL.
    EXPECT_FALSE(tiny.Default);
    // The type name is given in capitals here, so it has to be matched without regard to case.
    // Without "unsigned" the range is the signed one, -2^31 to 2^31 - 1.
    const auto sint = DescribeColumn("b", "INT", "int(11)", "NO", {}, {});
    EXPECT_EQ(sint.Min, -2147483648LL);
    EXPECT_EQ(sint.Max, 2147483647u);
    EXPECT_EQ(sint.Default, "0"); // NOT NULL without default: the type's own
    // The default arrives as a quoted SQL literal: the outer quotes go and the doubled quote
    // becomes one, so 'it''s' is stored as it's. The maximum comes from the length argument,
    // counted in characters.
    const auto text = DescribeColumn("c", "varchar", "varchar(20)", "NO", 20, "'it''s'");
    EXPECT_EQ(text.Type, SqlColumnType::Text);
    EXPECT_EQ(text.MaxLength, 20u);
    EXPECT_EQ(text.Default, "it's");
}

TEST(ItemRows, MissingItemColumnIsNamedAndCommentIsOptional) {
    EXPECT_FALSE(Standard().Comment);
    EXPECT_TRUE(Standard(true).Comment);
    auto columns = StandardColumns(false);
    // Counted from zero, so this takes out the twelfth column. The other 21 remain valid, which
    // leaves the missing name as the one possible complaint.
    columns.erase(columns.begin() + 11); // equip_jobs
    try {
        MatchTableShape("item_db2", "MyISAM", false, columns);
        FAIL() << "no error";
    } catch (const VeltrikError& e) {
        // The backquotes are part of the search, so the message must quote the column as an
        // identifier and not merely mention the word.
        EXPECT_NE(std::string(e.what()).find("`equip_jobs`"), std::string::npos) << e.what();
    }
}

TEST(ItemRows, LineBecomesTypedValues) {
    const TTableShape shape = Standard(true);
    const TItemRow row = ItemLineToRow(kRedPotion, shape);
    EXPECT_EQ(row.Id, 501);
    EXPECT_EQ(row.Name, "Red Potion");
    // 22 item columns plus the comment column. This is an ASSERT because the loop below indexes
    // Values up to that size, and a shorter row would be read past its end.
    ASSERT_EQ(row.Values.size(), 23u);
    using V = TSqlValue;
    // Three rules meet here. An empty number in a nullable column becomes NULL, an empty block {}
    // becomes the empty string and not NULL, and the last value is filled in by the conversion,
    // since the line has no field for it. 0xFFFFFFFF arrives as 4294967295, which needs a 64-bit
    // integer to stay positive.
    const std::vector<TSqlValue> expected = {V::Of(501),
                                             V::Of("Red_Potion"),
                                             V::Of("Red Potion"),
                                             V::Of(0),
                                             V::Of(50),
                                             V::Null(),
                                             V::Of(70),
                                             V::Null(),
                                             V::Null(),
                                             V::Null(),
                                             V::Null(),
                                             V::Of(4294967295LL),
                                             V::Of(7),
                                             V::Of(2),
                                             V::Null(),
                                             V::Null(),
                                             V::Null(),
                                             V::Null(),
                                             V::Null(),
                                             V::Of(" itemheal rand(45,65),0; "),
                                             V::Of(""),
                                             V::Of(""),
                                             V::Of(kSqlComment)};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row.Values[i], expected[i]) << "column " << shape.Written(i).Name;
}

TEST(ItemRows, EmptyNumbersAreNullOrTheNotNullDefault) {
    const TTableShape shape = Standard();
    // Fields 4 and 11 hold a single blank and count as empty, just like the fields with nothing
    // between the commas. The blank after the last block is accepted too, although other text
    // after a block is an error.
    const TItemRow row = ItemLineToRow("7, a , b ,, ,,,,,,, ,,,0x0000000,,,,,{},{},{} ", shape);
    EXPECT_EQ(row.Values[1], TSqlValue::Of(" a ")); // names as written
    EXPECT_EQ(row.Values[3], TSqlValue::Of(0));     // type NOT NULL default 0
    EXPECT_EQ(row.Values[4], TSqlValue::Null());
    EXPECT_EQ(row.Values[6], TSqlValue::Of(0)); // weight
    EXPECT_EQ(row.Values[11], TSqlValue::Null());
    EXPECT_EQ(row.Values[14], TSqlValue::Of(0)); // a hex mask, seven digits
}

// A mask reads by its value: leading zeros count for nothing, and any value
// of 64 signed bits reaches the column's range check.
TEST(ItemRows, MasksReadByTheirValue) {
    // A copy that can be changed, because the standard int unsigned column would refuse large
    // masks by its range before the limit of the number reader could show.
    TTableShape shape = Standard();
    const std::size_t jobs = 11;
    // Guards the fixed index: if the columns moved, the next line would quietly replace some other
    // column.
    ASSERT_EQ(shape.Item[jobs].Name, "equip_jobs");
    // A signed bigint spans exactly the 64-bit signed range, so a refusal below comes from reading
    // the number and not from the column.
    shape.Item[jobs] = DescribeColumn("equip_jobs", "bigint", "bigint(20)", "YES", {}, "NULL");
    // The edges of both notations. 0x8000000000000000 is 2^63, one more than INT64_MAX, and is
    // refused rather than wrapped to a negative number. Decimal goes down to -2^63, but a minus
    // sign before a mask is refused, and so is a prefix with no digits after it.
    const struct {
        const char* Mask;
        std::optional<std::int64_t> Value; // none: refused
        const char* Message;
    } cases[] = {
        {"0x1F", 31, ""},
        {"0X0000000000000001F", 31, ""},
        {"0x7FFFFFFFFFFFFFFF", INT64_MAX, ""},
        {"0x8000000000000000", std::nullopt, "\"0x8000000000000000\" ist keine Zahl"},
        {"-0x1", std::nullopt, "\"-0x1\" ist keine Zahl"},
        {"0x", std::nullopt, "\"0x\" ist keine Zahl"},
        {"-9223372036854775808", INT64_MIN, ""},
        {"9223372036854775808", std::nullopt, "\"9223372036854775808\" ist keine Zahl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Mask);
        // The text before the mask supplies fields 0 to 10, so the mask lands in field 11, and the
        // rest brings the line to 22 fields. A wrong count would fail with the field count message
        // instead.
        const std::string line = std::string("501,A,B,0,,,,,,,,") + c.Mask + ",7,2,,,,,,{},{},{}";
        if (c.Value) {
            EXPECT_EQ(ItemLineToRow(line, shape).Values[jobs], TSqlValue::Of(*c.Value));
            continue;
        }
        try {
            ItemLineToRow(line, shape);
            // Not FAIL(), which would leave the test at the first wrong case; the remaining masks
            // are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

TEST(ItemRows, BadLinesAndValuesNameTheColumn) {
    const TTableShape shape = Standard(true);
    struct TCase {
        std::string Line;
        std::string Message; // a part of it
    };
    // Fields 3 to 21 of a valid line. A case puts its own id and two names in front, so that
    // whatever is wrong lies in those three fields or in what it appends.
    const std::string tail = ",0,,,,,,,,0xFFFFFFFF,7,2,,,,,,{},{},{}";
    // The layers of checking in turn: field count, number syntax, column range, text length, block
    // syntax. 0x1FFFFFFFF is a well-formed number (8589934591) and fails only at the column, whose
    // maximum is 4294967295; the message repeats it as written, in hex. 0xZZ fails one step
    // earlier, as no number.
    const std::vector<TCase> cases = {
        {"501,Red_Potion,Red Potion", "3 statt 22 Felder"},
        {"501,A,B,0,,,,,,,,,7,2,,,,,,{},{}", "21 statt 22 Felder"},
        {"501,A,B" + tail + ",{}", "mehr als 22 Felder"},
        {",A,B" + tail, "Die ID fehlt"},
        {"5x1,A,B" + tail, "`id`: \"5x1\" ist keine Zahl"},
        {"70000,A,B" + tail, "`id`: 70000 passt nicht in smallint(5) unsigned (0 bis 65535)"},
        {"501,A,B,0,-5,,,,,,,,7,2,,,,,,{},{},{}", "`price_buy`: -5 passt nicht"},
        {"501,A,B,0,,,,,,,,0x1FFFFFFFF,7,2,,,,,,{},{},{}", "`equip_jobs`: 0x1FFFFFFFF passt nicht"},
        {"501,A,B,0,,,,,,,,0xZZ,7,2,,,,,,{},{},{}", "`equip_jobs`: \"0xZZ\" ist keine Zahl"},
        {"501,A,B,0,0x10,,,,,,,,7,2,,,,,,{},{},{}", "`price_buy`: \"0x10\" ist keine Zahl"}, // hex only in masks
        {"501," + std::string(51, 'N') + ",B" + tail, "`name_english`: 51 Zeichen, die Spalte fasst 50"},
        {"501,A,B,0,,,,,,,,,7,2,,,,,,bonus bStr;,{},{}", "`script`: kein Block"},
        {"501,A,B,0,,,,,,,,,7,2,,,,,,{ a } b,{},{}", "`script`: Text nach"},
        {"501,A,B,0,,,,,,,,,7,2,,,,,,{},{},{ open", "`unequip_script`: kein Block"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        try {
            ItemLineToRow(c.Line, shape);
            ADD_FAILURE() << "accepted";
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find(c.Message), std::string::npos) << e.what();
        }
    }
}

TEST(ItemRows, HostileTextsStayBytes) {
    const TTableShape shape = Standard();
    // Braces are counted and quotes honoured while the blocks are cut: the inner { y; } does not
    // end the script, and the escaped quote in a'b\"c does not end the string. A single quote
    // opens nothing, so the closing brace of the second block is still found.
    const std::string line = "502,O'Neil\\x,'); DROP TABLE item_db2; --,0,,,,,,,,,7,2,,,,,,"
                             "{ mes \"a'b\\\"c\"; if (x) { y; } },{ '); DELETE FROM item_db2; -- },{\\}";
    const TItemRow row = ItemLineToRow(line, shape);
    // The value has no quotes or backslashes added. The insert statements hold placeholders, so
    // escaping at this point would end up in the table as extra characters.
    EXPECT_EQ(row.Values[1], TSqlValue::Of("O'Neil\\x"));
    EXPECT_EQ(row.Values[2], TSqlValue::Of("'); DROP TABLE item_db2; --"));
    EXPECT_EQ(row.Values[19], TSqlValue::Of(" mes \"a'b\\\"c\"; if (x) { y; } "));
    EXPECT_EQ(row.Values[20], TSqlValue::Of(" '); DELETE FROM item_db2; -- "));
    // Outside a string the backslash escapes nothing: the brace after it closes the block, and the
    // backslash is the whole script.
    EXPECT_EQ(row.Values[21], TSqlValue::Of("\\"));
}

TEST(ItemRows, RowBackToLine) {
    // An empty optional stands for SQL NULL. Fields left unset here are written as nothing between
    // the commas, or as {} for a script.
    std::vector<std::optional<std::string>> fields(22);
    fields[0] = "501";
    fields[1] = "Red_Potion";
    fields[2] = "Red Potion";
    fields[3] = "0";
    fields[6] = "70";
    // The table holds the mask as a number, so it is written in decimal; the last check shows that
    // the line reader accepts this for a mask column.
    fields[11] = "4294967295";
    fields[19] = " itemheal rand(45,65),0; ";
    // Empty here and NULL in field 21, yet both are written as {}. The difference is lost on the
    // way: read back, both would be the empty string.
    fields[20] = "";
    EXPECT_EQ(RowToItemLine(fields),
              "501,Red_Potion,Red Potion,0,,,70,,,,,4294967295,,,,,,,,{ itemheal rand(45,65),0; },{},{}");
    // And it reads as the same row again.
    const TTableShape shape = Standard();
    EXPECT_EQ(ItemLineToRow(RowToItemLine(fields), shape).Values[11], TSqlValue::Of(4294967295LL));
}

// A row holding what a line cannot: scripts go on one line as the
// generation writes them, anything else the line cannot hold refuses the
// row, naming its ID and column.
TEST(ItemRows, RowBackToLineFollowsTheRulesOfAGeneratedLine) {
    // The value is set last, so a case may also replace the id or a name of the basic row.
    const auto row = [](std::size_t column, const std::string& value) {
        std::vector<std::optional<std::string>> fields(22);
        fields[0] = "501";
        fields[1] = "Red_Potion";
        fields[2] = "Red Potion";
        fields[column] = value;
        return fields;
    };
    // Fields 0 to 18 with the comma that follows them; the three script blocks are appended to it.
    const std::string head = "501,Red_Potion,Red Potion,,,,,,,,,,,,,,,,,";
    struct TScript {
        std::size_t Column;
        std::string Value, Written; // the script in the table and in the line
    };
    // A line break becomes one space, with \r\n counting as one break and a lone \r or \n as one
    // each. Nothing else is trimmed: in "\ra;\r\rb; \n\n" the two breaks in the middle give two
    // spaces, and the blank at the end plus two breaks give three.
    const std::vector<TScript> scripts = {
        {19, "itemheal 45,65;\nend;", "itemheal 45,65; end;"},
        {20, "bonus bStr,1;\r\nbonus bAgi,1;\r\n", "bonus bStr,1; bonus bAgi,1; "},
        {21, "\ra;\r\rb; \n\n", " a;  b;   "},
        {19, "if (a) {\n  mes \"x\";\n}", "if (a) {   mes \"x\"; }"},
        // "//" that is no comment: in a string, inside a /* */ comment.
        {20, "mes \"http://a\";\nend;", "mes \"http://a\"; end;"},
        {21, "/* a // b\n */ end;", "/* a // b  */ end;"},
        // "}," in the OnUnequip block, which takes the rest of the line.
        {21, "if (a) { b; }, c;", "if (a) { b; }, c;"},
    };
    const TTableShape shape = Standard();
    for (const TScript& s : scripts) {
        SCOPED_TRACE(s.Value);
        std::array<std::string, 3> blocks{"{}", "{}", "{}"};
        // Columns 19 to 21 map to blocks 0 to 2; the other two stay {} because their fields are
        // NULL.
        blocks[s.Column - 19] = "{" + s.Written + "}";
        const std::string line = RowToItemLine(row(s.Column, s.Value));
        EXPECT_EQ(line, head + blocks[0] + "," + blocks[1] + "," + blocks[2]);
        // It reads as the row with the script on one line.
        EXPECT_EQ(ItemLineToRow(line, shape).Values[s.Column], TSqlValue::Of(s.Written));
    }

    struct TRefused {
        std::size_t Column;
        std::string Value, Message;
    };
    // The order of the checks shows in the messages: "}, bonus bStr,1;" is reported for its
    // braces, while mes "},"; is balanced, since its brace is in a string, and fails on the "},"
    // rule. The 65536 x's give 65586 bytes, as the rest of the line adds 50. The NUL case states
    // its length of 10, or the text would end after "Red". One message is split after \xFC because
    // the following "be" would be read as more hex digits.
    const std::vector<TRefused> refused = {
        {2, "Red\nPotion", "ID 501, `name_japanese`: ein Zeilenumbruch w\xFCrde die Itemzeile teilen."},
        {1, "Red\rPotion", "ID 501, `name_english`: ein Zeilenumbruch"},
        {2, "Red Potion, small", "ID 501, `name_japanese`: ein Komma w\xFCrde die folgenden Felder"},
        // A column of numbers that the table keeps as text.
        {11, "0xFF,0x1", "ID 501, `equip_jobs`: ein Komma"},
        {19, "a; } b", "ID 501, `script`: die geschweiften Klammern"},
        {20, "mes \"open;", "ID 501, `equip_script`: die geschweiften Klammern oder Anf\xFChrungszeichen"},
        {21, "{ a;\n", "ID 501, `unequip_script`: die geschweiften Klammern"},
        // On one line the comment would hide the commands after it.
        {19, "bonus bStr,1; // strength\nbonus bAgi,1;", "ID 501, `script`: ein //-Kommentar"},
        {20, "mes \"a\"; //\r\n\r\n  end;", "ID 501, `equip_script`: ein //-Kommentar"},
        {21, "a; // x\n/* y */ end;", "ID 501, `unequip_script`: ein //-Kommentar"},
        // A comment to the end of the script hides the block's closing brace.
        {19, "bonus bStr,1; // +1 Str", "ID 501, `script`: ein //-Kommentar w\xFCrde auf der Itemzeile die schlie\xDF"},
        {19, "bonus bStr,1; // strength\r\n", "ID 501, `script`: ein //-Kommentar w\xFCrde auf der Itemzeile die"},
        {20, "a; // x\n  /* y */ // z\n", "ID 501, `equip_script`: ein //-Kommentar w\xFCrde auf der Itemzeile die"},
        // The server ends the script and OnEquip blocks at the first "},".
        {19, "}, bonus bStr,1;", "ID 501, `script`: die geschweiften Klammern"},
        {19, "mes \"},\";", "ID 501, `script`: der Server beendet den Block am ersten \"},\""},
        {20, "if (a) { b; }, c;", "ID 501, `equip_script`: der Server beendet den Block"},
        {2, std::string("Red\0Potion", 10), "ID 501, `name_japanese`: ein NUL-Byte"},
        {19, std::string(64 * 1024, 'x'), "ID 501, `script`: die Itemzeile h\xE4tte 65586 Bytes"},
        {0, "0",
         "ID 0, `id`: der Server \xFC"
         "berspr\xE4nge die Itemzeile: die ID \"0\""},
    };
    for (const TRefused& r : refused) {
        // Shortened, as one of the values is 64 KiB long.
        SCOPED_TRACE(r.Value.substr(0, 60));
        try {
            const std::string line = RowToItemLine(row(r.Column, r.Value));
            ADD_FAILURE() << "written as " << line;
        } catch (const VeltrikError& e) {
            // Compared from the first character, not searched for, so ID and column must lead the
            // message in that order.
            EXPECT_EQ(std::string(e.what()).substr(0, r.Message.size()), r.Message);
        }
    }
}

// A row as a utf8mb4 connection sends it: texts as Windows-1252 bytes
// (the five bytes Windows-1252 leaves undefined from their C1 controls),
// binary columns as they come, and a character Windows-1252 lacks, or text
// that is no UTF-8, refusing the row with its ID and column.
TEST(ItemRows, RowFromTheServerBecomesWindows1252) {
    struct TCase {
        std::size_t Column;
        std::string Sent;
        // True for a binary column, whose bytes are passed through without decoding. The same
        // script with the byte \xE4 is accepted with this set and refused as invalid UTF-8 without
        // it.
        bool Stored;
        std::string Bytes; // or the start of the message
        bool Refused = false;
    };
    // Worked through: \xC3\x84 is U+00C4 and becomes the byte C4, while \xE2\x82\xAC is U+20AC,
    // which Windows-1252 keeps at 80. That is why U+0080 itself has no place and is refused,
    // whereas U+0081 passes as 81.
    const std::vector<TCase> cases = {
        {2, "\xC3\x84pfel \xE2\x82\xAC", false, "\xC4pfel \x80"},
        {1, "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D\xC3\xBF", false, "\x81\x8D\x8F\x90\x9D\xFF"},
        {19, "mes \"\xE4\";", true, "mes \"\xE4\";"},
        {2, "\xEB\xB9\xA8\xEA\xB0\x84", false,
         "ID 501, `name_japanese`: das Zeichen U+BE68 gibt es in Windows-1252 nicht.", true},
        // A C1 control that Windows-1252 puts a character on.
        {1, "a\xC2\x80", false, "ID 501, `name_english`: das Zeichen U+0080 gibt es in Windows-1252 nicht.", true},
        {20, "mes \"\xE4\";", false, "ID 501, `equip_script`: kein g\xFCltiges UTF-8.", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Sent);
        std::vector<std::optional<std::string>> fields(22);
        fields[0] = "501";
        fields[c.Column] = c.Sent;
        // Runs parallel to the fields by index; columns not set here are treated as text.
        std::vector<bool> stored(22);
        stored[c.Column] = c.Stored;
        try {
            // Converts in place and reports trouble by throwing, so the checks after it run for
            // accepted rows.
            RowFieldsToCp1252(fields, stored);
            EXPECT_FALSE(c.Refused);
            EXPECT_EQ(fields[c.Column], c.Bytes);
            // The neighbours must come through unchanged, and a NULL must stay NULL rather than
            // turn into an empty string.
            EXPECT_EQ(fields[0], "501");
            EXPECT_EQ(fields[3], std::nullopt);
        } catch (const VeltrikError& e) {
            EXPECT_TRUE(c.Refused) << e.what();
            EXPECT_EQ(e.what(), c.Bytes);
        }
    }
}

TEST(ItemRows, PlanKeepsTheLaterLineForAnIdAndSkipsComments) {
    const TTableShape shape = Standard();
    PushPlan plan(shape);
    const std::vector<std::string> lines = {"// Items",
                                            kRedPotion,
                                            "",
                                            "   ",
                                            "502,B,Second,0,,,,,,,,,7,2,,,,,,{},{},{}",
                                            "0501,A,Again,0,,,,,,,,,7,2,,,,,,{},{},{}", // "0501" is 501
                                            "  // indented comment",
                                            "503,C,Bad,0,,,,,,,,,7,2,,,,,,{},{}"};
    // Lines are numbered from 1, as an editor shows them. AddLine collects a bad line instead of
    // throwing, so one mistake does not hide the lines after it.
    for (std::size_t i = 0; i < lines.size(); ++i) plan.AddLine(i + 1, lines[i]);
    ASSERT_EQ(plan.Rows().size(), 2u);
    // 501 stands before 502 although the line that won, number 6, comes after the one for 502.
    EXPECT_EQ(plan.Rows()[0].Id, 501);
    EXPECT_EQ(plan.Rows()[0].Name, "Again");
    EXPECT_EQ(plan.Rows()[0].Line, 6u);
    EXPECT_EQ(plan.Rows()[1].Id, 502);
    ASSERT_EQ(plan.Problems().size(), 1u);
    EXPECT_EQ(plan.Problems()[0].Line, 8u);
}

TEST(ItemRows, StatementsQuoteNamesAndHoldOnlyPlaceholders) {
    // A backquote inside a name is doubled, or it would end the identifier early.
    EXPECT_EQ(QuoteIdentifier("it`em"), "`it``em`");
    const TTableShape shape = MatchTableShape("my`table", "InnoDB", true, StandardColumns(true));
    const std::string two = InsertStatement(shape, 2, false);
    EXPECT_TRUE(two.starts_with("INSERT INTO `my``table` (`id`,`name_english`,")) << two;
    EXPECT_NE(two.find(",`unequip_script`,`comment`) VALUES (?,"), std::string::npos) << two;
    // Two rows of 23 columns, the comment included. The count must match the values bound to the
    // statement, row after row.
    EXPECT_EQ(std::count(two.begin(), two.end(), '?'), 46);
    EXPECT_EQ(two.find("DUPLICATE"), std::string::npos);
    const std::string replace = InsertStatement(shape, 1, true);
    // VALUES(column) is the value the insert would have written, so the update needs no
    // placeholders of its own. The list starts at the second column because the first is the key.
    EXPECT_NE(replace.find(" ON DUPLICATE KEY UPDATE `name_english`=VALUES(`name_english`),"), std::string::npos);
    EXPECT_EQ(replace.find("`id`=VALUES"), std::string::npos); // the key stays
    EXPECT_EQ(ClashMessage(501, "item_db2", "Red Potion"), "ID 501 steht schon in item_db2 (Red Potion).");
}

TEST(OptionFiles, GroupsIncludesPasswordAndTable) {
    test::TempDir dir;
    const std::string conf = dir / "my.cnf";
    // The quotes keep the # as part of the value; in the main file below, the unquoted "admin #
    // who" is cut at it.
    test::PutFile(dir / "extra.cnf", "[veltrik]\ntable = \"items # two\"\n");
    std::filesystem::create_directory(dir / "conf.d");
    test::PutFile(dir / "conf.d/a.cnf", "[client]\nconnect_timeout=3\n");
    // The user in this file must not show up: an included directory contributes its .cnf files,
    // and this name ends in .txt.
    test::PutFile(dir / "conf.d/b.txt", "[client]\nuser=ignored\n");
    // [mysqld] belongs to the server, so its user and table must leave no trace. The other groups
    // are merged into one set of settings, whichever of them a value stands in.
    test::PutFile(conf, "# comment\n[mysqld]\nuser=server\ntable=wrong\n[client]\nuser = admin # who\nhost=127.0.0.1\n"
                        "password\n[client-server]\nsocket=/tmp/x.sock\n[veltrik]\ndatabase=ragnarok\n"
                        "loose-ssl-ca=/tmp/ca.pem\n!include " +
                            dir / "extra.cnf" + "\n!includedir " + dir / "conf.d" + "\n");
    const TDatabaseSettings s = ReadDatabaseSettings(conf);
    EXPECT_TRUE(s.Exists);
    EXPECT_EQ(s.User, "admin");
    EXPECT_EQ(s.Host, "127.0.0.1");
    EXPECT_EQ(s.Socket, "/tmp/x.sock");
    EXPECT_EQ(s.Database, "ragnarok");
    EXPECT_EQ(s.Table, "items # two");
    EXPECT_EQ(s.Timeout, 3u);
    // Follows from the CA file alone, and also shows that the loose- prefix is taken off before
    // the option is looked up.
    EXPECT_TRUE(s.Tls);
    EXPECT_FALSE(s.HasPassword); // "password" without a value asks

    // Replaces the whole file, so nothing from the first part carries over and the table and
    // timeout checked next are the built-in defaults.
    test::PutFile(conf, "[client]\npassword=\n");
    EXPECT_TRUE(ReadDatabaseSettings(conf).HasPassword); // an empty one is a password
    EXPECT_EQ(ReadDatabaseSettings(conf).Table, "item_db2");
    EXPECT_EQ(ReadDatabaseSettings(conf).Timeout, kDefaultDatabaseTimeout);
    test::PutFile(conf, "[veltrik]\nskip-password\n");
    // Counts as having a password although none is given: the question is settled, so there is
    // nothing to ask for.
    EXPECT_TRUE(ReadDatabaseSettings(conf).HasPassword);

    // Checking the server's name: a bare flag turns it on, as for the
    // mariadb client; a later line wins.
    for (const auto& [text, verify] : std::vector<std::pair<std::string, bool>>{
             {"[client]\nssl-verify-server-cert\n", true},
             {"[client]\nssl_verify_server_cert=1\n", true},
             {"[client]\nssl-verify-server-cert\n[veltrik]\nssl-verify-server-cert=OFF\n", false},
             {"[client]\nssl-ca=/tmp/ca.pem\n", false}}) {
        SCOPED_TRACE(text);
        test::PutFile(conf, text);
        // Dashes and underscores in the name are equal, and a CA file by itself does not switch
        // the check on, although it does switch on TLS.
        EXPECT_EQ(ReadDatabaseSettings(conf).VerifyServerCert, verify);
    }

    // A missing file is no error: the result says so in Exists and carries the defaults.
    const TDatabaseSettings none = ReadDatabaseSettings(dir / "absent.cnf");
    EXPECT_FALSE(none.Exists);
    EXPECT_EQ(none.Table, "item_db2");
}

} // namespace
} // namespace veltrik
