// Runs generated INSERT statements against a private MariaDB server
// (support/MariaDbServer.h) and reads every row back.
#include "generate/ItemLine.h"

#include "TestItems.h"
#include "database/ItemTables.h"
#include "lists/DataFiles.h"
#include "support/Ci.h"
#include "support/Files.h"
#include "support/MariaDbServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace veltrik {
namespace {

namespace fs = std::filesystem;
using test::Hex;
using test::JobRow;
using test::LocationRow;
using test::RedRibbon;

// Our own table for the statement's 23 columns: numbers are nullable integers,
// and the comment column added afterwards as a user would.
constexpr const char* kCreateTable = R"(
CREATE DATABASE veltrik CHARACTER SET latin1;
USE veltrik;
CREATE TABLE item_db2 (
  id INT UNSIGNED NOT NULL PRIMARY KEY,
  name_english VARCHAR(50) NOT NULL,
  name_japanese VARCHAR(50) NOT NULL,
  type INT NULL, price_buy INT NULL, price_sell INT NULL, weight INT NULL,
  attack INT NULL, defence INT NULL, `range` INT NULL, slots INT NULL,
  equip_jobs BIGINT NULL, equip_upper INT NULL, equip_genders INT NULL, equip_locations INT NULL,
  weapon_level INT NULL, equip_level INT NULL, refineable INT NULL, view INT NULL,
  script TEXT, equip_script TEXT, unequip_script TEXT
) ENGINE=InnoDB DEFAULT CHARSET=latin1;
)"
                                     // The line README gives for adding the comment column to an existing table.
                                     "ALTER TABLE `item_db2` ADD COLUMN `comment` VARCHAR(255) NULL DEFAULT NULL;\n";

// An item and the sixteen numeric columns its row must hold, joined with | in the order given
// below. NULL stands for a column that received no number. The text columns need no expectation
// here, because the test compares them with the item's own texts.
struct SqlCase {
    const char* Name;
    std::function<TItemDefinition()> Item;
    // type|price_buy|price_sell|weight|attack|defence|range|slots|equip_jobs|equip_upper|
    // equip_genders|equip_locations|weapon_level|equip_level|refineable|view
    std::string Numbers;
};

// The test pairs cases, items and rows by position, and the rows come back ordered by ID. Case k
// must therefore have the ID 30001 + k, and a new case goes to the end with the next number.
const std::vector<SqlCase>& Cases() {
    static const std::vector<SqlCase> cases = {
        {"RedRibbonHexJobs",
         [] {
             auto i = RedRibbon();
             // The statement carries 0x03 without quotes; the server must store it as the number
             // 3.
             i.JobsAsHex = true;
             return i;
         },
         "5|20|10|100|NULL|3|NULL|1|3|7|2|256|NULL|10|1|0"},
        {"ApostrophesBackslashesCommasBraces",
         [] {
             TItemDefinition i;
             i.Id = "30002";
             // The apostrophe and the backslash both have a meaning inside an SQL string, so each
             // has to be doubled to arrive as typed.
             i.ItemName = "O'Neil\\Cap";
             i.DisplayName = "a;b {c} \\' '' \\\\";
             // The \\n is a backslash and the letter n, not a line break. If the backslash were
             // not doubled, the server would store a line break instead.
             i.Script = "bonus bStr,2; if (getrefine() > 5) { bonus bAtk,10; } mes \"It's\\n\";";
             // A lone backslash at the end of a value would escape the closing quote and pull the
             // next value into this one.
             i.EquipScript = "\\";
             i.UnequipScript = "'";
             return i;
         },
         "0|NULL|NULL|NULL|NULL|NULL|NULL|NULL|0|7|2|0|NULL|NULL|1|0"},
        {"Windows1252Letters",
         [] {
             TItemDefinition i;
             i.Id = "30003";
             i.ItemName = "Tr\xE4nke";
             // The letter e is written as \x65 because a plain e after \xDF would be read as a
             // further hex digit of the same escape. The bytes 0x80, 0x85 and 0x9F are printable
             // in Windows-1252, which is what MariaDB calls latin1.
             i.DisplayName = "Gro\xDF\x65 \xC4pfel \x80 \x85 \x9F";
             i.Script = "mes \"\xDC\x62\x65rraschung! \xE9\xE8\";";
             // Table positions again: Gender 0 stores 1 and Refineable 1 stores 0.
             i.Gender = 0;
             i.Refineable = 1;
             return i;
         },
         "0|NULL|NULL|NULL|NULL|NULL|NULL|NULL|0|7|1|0|NULL|NULL|0|0"},
        {"BlanksAroundNumbersAndEmptyFields",
         [] {
             TItemDefinition i;
             // Blanks around a number do not make it a text: it goes into the statement without
             // quotes and SQL skips them, so the row gets the ID 30004.
             i.Id = " 30004 ";
             i.ItemName = "Blank";
             i.Price = " 20 ";
             i.Sell = "";
             // Blanks alone count as empty, like Sell above. Both become DEFAULT, which is NULL in
             // this table.
             i.Weight = "   ";
             i.Attack = "+7";
             i.Defence = "-3";
             i.Slots = 4;
             i.WeaponLevel = 2;
             i.ItemType = 3;
             i.Upper = "";
             // Hex is also accepted outside the masks; the server stores 16.
             i.ViewId = "0x10";
             i.Jobs.set();
             i.Locations.set();
             return i;
         },
         "4|20|NULL|NULL|7|-3|NULL|4|536870911|NULL|2|33791|2|NULL|1|16"},
        {"MasksFromAReadBackLine",
         [] {
             TItemDefinition i;
             i.Id = "30005";
             i.ItemName = "FromFile";
             // This box and the next are set only to be overruled by the two texts from the file.
             i.Jobs.set(JobRow("Novice"));
             i.Locations.set(LocationRow("Upper"));
             i.UseJobMaskFromFile = true;
             // Stored as 4294967295, which a signed INT could not hold; that is why equip_jobs is
             // a BIGINT. The location text -1 stays signed.
             i.JobMaskFromFile = "0xFFFFFFFF";
             i.UseLocationMaskFromFile = true;
             i.LocationMaskFromFile = "-1";
             i.ItemType = 9;
             return i;
         },
         "11|NULL|NULL|NULL|NULL|NULL|NULL|NULL|4294967295|7|2|-1|NULL|NULL|1|0"},
        {"EmptyJobTextFromFile",
         [] {
             TItemDefinition i;
             i.Id = "30006";
             // JobMaskFromFile is left empty, so the statement says DEFAULT and the column becomes
             // NULL rather than 0.
             i.UseJobMaskFromFile = true;
             i.ItemType = 8;
             return i;
         },
         "10|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|7|2|0|NULL|NULL|1|0"},
        {"UppercaseHexJobsFromALine",
         [] {
             TItemDefinition i;
             i.Id = "30007";
             i.UseJobMaskFromFile = true;
             // SQL knows a hex number only with a small x, so the statement carries the decimal
             // value 31 instead of this text.
             i.JobMaskFromFile = "0X1F";
             i.ItemType = 8;
             return i;
         },
         "10|NULL|NULL|NULL|NULL|NULL|NULL|NULL|31|7|2|0|NULL|NULL|1|0"},
    };
    return cases;
}

// Starts one server for all tests of the suite and creates the item table in it. Rows stay in the
// table from test to test, so each test uses its own range of IDs or its own database.
class SqlOnMariaDb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Server = new test::MariaDbServer;
        // A failure is only recorded here; SetUp decides for each test what it means. An empty
        // text means that server and table are ready.
        StartError = Server->Start();
        if (!StartError.empty()) return;
        const fs::path schema = Server->Folder() / "schema.sql";
        // The temporary stream is closed at the end of this statement, so the whole script is on
        // disk before the client reads it.
        std::ofstream(schema, std::ios::binary) << kCreateTable;
        // No database is named, because the script itself creates veltrik.
        const auto created = Server->Client("", schema);
        if (created.Status != 0) StartError = "cannot create the table: " + created.Err;
    }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override {
        if (StartError.empty()) return;
        // A developer without MariaDB may skip these tests, but in CI a skip would hide that the
        // SQL is no longer checked, so there it is a failure.
        if (test::InCi()) FAIL() << "no MariaDB server in CI: " << StartError;
        GTEST_SKIP() << "no MariaDB server: " << StartError;
    }

    // Static because GoogleTest makes a new fixture object for each test, while the server and its
    // error text must last for the whole suite.
    static test::MariaDbServer* Server;
    static std::string StartError;
};

test::MariaDbServer* SqlOnMariaDb::Server = nullptr;
std::string SqlOnMariaDb::StartError;

// Keeps empty fields, so positions stay fixed: "a", two tabs and "b" give three fields, the middle
// one empty. An empty line gives one empty field.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        // For the last field tab is npos; the length is then far too large, and substr cuts it at
        // the end of the line.
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

TEST_F(SqlOnMariaDb, GeneratedStatementsStoreTheItemsAsTyped) {
    // The statements go into one file the way the data file writer appends them: text and CR LF.
    TGeneratorState state;
    // State and texts are reused for all cases, so a code or text left over from one item would
    // show up in the row of a later one.
    TItemTexts texts;
    std::string file;
    std::vector<TItemDefinition> items;
    for (const SqlCase& c : Cases()) {
        items.push_back(c.Item());
        GenerateItemTexts(items.back(), state, texts);
        file += texts.SqlStatement + "\r\n";
    }
    const fs::path statements = Server->Folder() / "item_db2.sql";
    std::ofstream(statements, std::ios::binary) << file;
    const auto run = Server->Client("veltrik", statements);
    // The rest of the test needs the rows, so it stops here and shows the client's error.
    ASSERT_EQ(run.Status, 0) << run.Err;

    // CONCAT_WS leaves out NULL arguments, which would shift the later numbers; IFNULL turns them
    // into the word NULL and keeps each in its place. The texts are read as HEX, so that tabs,
    // line breaks and the client's character set cannot disturb the comparison or the splitting.
    const auto rows = Server->Sql(
        "SELECT id, CONCAT_WS('|', IFNULL(type,'NULL'), IFNULL(price_buy,'NULL'), IFNULL(price_sell,'NULL'), "
        "IFNULL(weight,'NULL'), IFNULL(attack,'NULL'), IFNULL(defence,'NULL'), IFNULL(`range`,'NULL'), "
        "IFNULL(slots,'NULL'), IFNULL(equip_jobs,'NULL'), IFNULL(equip_upper,'NULL'), IFNULL(equip_genders,'NULL'), "
        "IFNULL(equip_locations,'NULL'), IFNULL(weapon_level,'NULL'), IFNULL(equip_level,'NULL'), "
        "IFNULL(refineable,'NULL'), IFNULL(view,'NULL')), HEX(name_english), HEX(name_japanese), HEX(script), "
        "HEX(equip_script), HEX(unequip_script), HEX(comment) FROM item_db2 ORDER BY id",
        "veltrik");
    ASSERT_EQ(rows.Status, 0) << rows.Err;
    std::vector<std::string> lines;
    std::stringstream ss(rows.Out);
    for (std::string line; std::getline(ss, line);) lines.push_back(line);
    // Must hold before the loop, which reads lines by the index of the case.
    ASSERT_EQ(lines.size(), Cases().size()) << rows.Out;

    for (std::size_t k = 0; k < Cases().size(); ++k) {
        SCOPED_TRACE(Cases()[k].Name);
        const TItemDefinition& item = items[k];
        const auto f = SplitTabs(lines[k]);
        // The ID, the joined numbers, five texts and the comment.
        ASSERT_EQ(f.size(), 8u) << lines[k];
        EXPECT_EQ(f[0], std::to_string(30001 + k));
        EXPECT_EQ(f[1], Cases()[k].Numbers);
        // The expected bytes come straight from the item, so any change on the way through
        // statement, client and server is noticed.
        EXPECT_EQ(f[2], Hex(item.ItemName));
        EXPECT_EQ(f[3], Hex(item.DisplayName));
        EXPECT_EQ(f[4], Hex(item.Script));
        EXPECT_EQ(f[5], Hex(item.EquipScript));
        EXPECT_EQ(f[6], Hex(item.UnequipScript));
        EXPECT_EQ(f[7], Hex("erstellt mit veltrik by Kaldo"));
    }
}

// A text that ends in a byte above 0x7F and a backslash, read by a client in a
// multi-byte character set: the value stays whole and the statement adds its
// one row, whatever the connection's character set.
TEST_F(SqlOnMariaDb, NoCharacterSetEndsAValueEarly) {
    // The table still holds rows of other tests. IDs from 31001 on keep clear of the 30001 range,
    // and each character set gets its own row.
    int id = 31000;
    for (const char* charset : {"latin1", "gbk", "big5", "sjis", "cp932"}) {
        SCOPED_TRACE(charset);
        TItemDefinition item;
        item.Id = std::to_string(++id);
        item.ItemName = "Cap";
        item.DisplayName = "Cap";
        item.ItemType = 4;
        // In GBK, for example, 0xBF and the backslash form one character. With the backslash
        // merely doubled, the second one would stand alone and escape the closing quote.
        item.EquipScript = "\xBF\\";
        // If the value before it did not end where it should, this text would be read as SQL: it
        // would complete the row and then empty the table. The row count and the stored bytes
        // below would both show that.
        item.UnequipScript = ",NULL,NULL);DELETE FROM item_db2;-- ";
        TGeneratorState state;
        TItemTexts texts;
        GenerateItemTexts(item, state, texts);
        const fs::path statement = Server->Folder() / "hostile.sql";
        std::ofstream(statement, std::ios::binary) << texts.SqlStatement << "\r\n";
        const auto before = Server->Sql("SELECT COUNT(*) FROM item_db2", "veltrik");
        const auto run = Server->Client(std::string("--default-character-set=") + charset + " veltrik", statement);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const auto after = Server->Sql("SELECT COUNT(*) FROM item_db2", "veltrik");
        // Compared with the count before, not with a fixed number, because it depends on which
        // tests ran earlier.
        EXPECT_EQ(std::stoi(after.Out), std::stoi(before.Out) + 1);
        const auto row =
            Server->Sql("SELECT HEX(equip_script), HEX(unequip_script) FROM item_db2 WHERE id = " + item.Id, "veltrik");
        EXPECT_EQ(row.Out, Hex(item.EquipScript) + "\t" + Hex(item.UnequipScript) + "\n");
    }
}

// item_db2.sql as the data file writer makes it, imported as an
// administrator would (`mariadb < item_db2.sql`, the client in its own
// default character set, utf8mb4) into the server's standard item_db2 with
// the comment column: the Windows-1252 names arrive byte for byte, and the
// empty numbers take their columns' defaults (0 for NOT NULL weight, NULL
// for the nullable prices).
TEST_F(SqlOnMariaDb, ANewStatementsFileImportsInTheClientsOwnCharacterSet) {
    // A database of its own, so that the TRUNCATE below does not touch the rows of the other
    // tests.
    ASSERT_EQ(Server->Sql("CREATE DATABASE standard CHARACTER SET latin1").Status, 0);
    ASSERT_EQ(Server->Sql(test::ItemTableSql("item_db2", "MyISAM", true), "standard").Status, 0);
    // The client's own default when nothing names one: a UTF-8 one, not
    // latin1, so the file's first line is what makes the import right.
    const auto charset =
        Server->ClientInItsOwnCharset("--batch --raw -N -e 'SELECT @@character_set_client'", "/dev/null");
    ASSERT_EQ(charset.Status, 0) << charset.Err;
    EXPECT_TRUE(charset.Out.starts_with("utf8")) << charset.Out; // utf8mb3 or utf8mb4 by the client's version

    // Has only an ID and names, so its empty numbers show the defaults of the standard table.
    TItemDefinition empty;
    empty.Id = "32001";
    empty.ItemName = "Empty";
    empty.DisplayName = "Empty";
    TItemDefinition named;
    named.Id = "32002";
    named.ItemName = "Po\xE7\xE3o";
    // Holds bytes above 0x7F that are not valid UTF-8; a client that took the file for UTF-8 could
    // not deliver them unchanged.
    named.DisplayName = "\xC4\xD6\xDC\xDF \x80 Po\xE7\xE3o";
    named.Price = "100";
    named.Weight = "15";
    named.Script = "mes \"Gr\xFC\xDF dich!\";";
    test::TempDir folder;
    const std::string db = folder / "db";
    fs::create_directory(db);
    TGeneratorState state;
    std::vector<std::string> statements;
    for (const TItemDefinition& item : {empty, named}) {
        TItemTexts texts;
        GenerateItemTexts(item, state, texts);
        statements.push_back(texts.SqlStatement);
        // Bit 1 selects item_db2.sql. The function is called once per item, so the first call has
        // to create the file and the second to append to it.
        const TDataFilesResult written = WriteDataFiles(texts, DataFileChoice().set(1), db, folder / "data");
        ASSERT_TRUE(written.Ok) << written.Error;
    }
    const std::string file = db + "/item_db2.sql";
    // SET NAMES must stand once, at the top, although the file was written in two calls. It tells
    // the server how to read the bytes of all statements after it.
    EXPECT_EQ(test::GetFile(file), "SET NAMES latin1;\r\n" + statements[0] + "\r\n" + statements[1] + "\r\n");

    // The same file imported under three client settings. The expected rows are the same each
    // time, because the SET NAMES line in the file overrules what the client started with.
    const struct {
        const char* Client;
        std::function<test::ShellResult()> Import;
    } clients[] = {
        {"its own default", [&] { return Server->ClientInItsOwnCharset("standard", file); }},
        {"utf8mb4 named", [&] { return Server->Client("--default-character-set=utf8mb4 standard", file); }},
        {"latin1 named", [&] { return Server->Client("standard", file); }},
    };
    for (const auto& c : clients) {
        SCOPED_TRACE(c.Client);
        // Empties the table first, so that the rows checked below can only come from this import.
        ASSERT_EQ(Server->Sql("TRUNCATE item_db2", "standard").Status, 0);
        const auto run = c.Import();
        ASSERT_EQ(run.Status, 0) << run.Err;
        // A warning alone fails the test too, even if the client reports success.
        EXPECT_EQ(run.Err, "");
        const auto rows = Server->Sql(
            "SELECT id, HEX(name_english), HEX(name_japanese), CONCAT_WS('|', type, IFNULL(price_buy,'NULL'), "
            "IFNULL(price_sell,'NULL'), weight, IFNULL(attack,'NULL'), IFNULL(slots,'NULL'), "
            "IFNULL(weapon_level,'NULL'), IFNULL(equip_level,'NULL')), HEX(script), comment FROM item_db2 ORDER BY id",
            "standard");
        ASSERT_EQ(rows.Status, 0) << rows.Err;
        // The first item shows the defaults: price NULL but weight 0, and an empty script between
        // two tabs. The second keeps its price 100 and weight 15, and its names are compared byte
        // for byte.
        EXPECT_EQ(rows.Out, "32001\t" + test::Hex("Empty") + "\t" + test::Hex("Empty") +
                                "\t0|NULL|NULL|0|NULL|NULL|NULL|NULL\t\terstellt mit veltrik by Kaldo\n"
                                "32002\t" +
                                test::Hex(named.ItemName) + "\t" + test::Hex(named.DisplayName) +
                                "\t0|100|NULL|15|NULL|NULL|NULL|NULL\t" + test::Hex(named.Script) +
                                "\terstellt mit veltrik by Kaldo\n");
    }
}

} // namespace
} // namespace veltrik
