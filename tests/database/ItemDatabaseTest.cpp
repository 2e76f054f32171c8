// veltrik-cli db push and pull, and the connection beneath them, against a
// private MariaDB server (support/MariaDbServer.h) that checks passwords:
// the server's standard item_db2 (MyISAM, no comment) and an InnoDB copy
// with comment, and in the database `charsets` copies whose texts are
// utf8mb4 (the whole table, or name_japanese only) or whose scripts are
// binary.
#include "cli/Commands.h"
#include "database/ItemDatabase.h"

#include "ItemTables.h"
#include "common/LineFile.h"
#include "lists/LineReader.h"
#include "support/Ci.h"
#include "support/Corpus.h"
#include "support/CommitCutProxy.h"
#include "support/Files.h"
#include "support/MariaDbServer.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace veltrik {
namespace {

namespace fs = std::filesystem;
using test::Hex;

constexpr const char* kPassword = "Gs3h-!k9q";
const std::string kRedPotion =
    "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,7,2,,,,,,{ itemheal rand(45,65),0; },{},{}";
const std::string kJellopy = "909,Jellopy,Jellopy,3,6,,10,,,,,,,,,,,,,{},{},{}";

struct TRun {
    int Status = -1;
    std::string Out, Err;
    int Asked = 0; // how often the password was asked
};

class ItemDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Server = new test::MariaDbServer;
        StartError = Server->Start(true);
        if (!StartError.empty()) return;
        const std::string schema = "CREATE DATABASE veltrik CHARACTER SET latin1;\nUSE veltrik;\n" +
                                   test::ItemTableSql("item_db2", "MyISAM", false) +
                                   test::ItemTableSql("item_db2_innodb", "InnoDB", true) +
                                   "CREATE USER 'veltrik'@'localhost' IDENTIFIED BY '" + kPassword +
                                   "';\nGRANT ALL ON veltrik.* TO 'veltrik'@'localhost';\n"
                                   "CREATE TABLE short_table (id INT PRIMARY KEY, name_english TEXT);\n"
                                   "CREATE DATABASE charsets CHARACTER SET latin1;\n"
                                   "CREATE TABLE charsets.item_utf8 LIKE item_db2;\n"
                                   "ALTER TABLE charsets.item_utf8 CONVERT TO CHARACTER SET utf8mb4;\n"
                                   "CREATE TABLE charsets.item_column LIKE item_db2;\n"
                                   "ALTER TABLE charsets.item_column MODIFY name_japanese varchar(50) "
                                   "CHARACTER SET utf8mb4 NOT NULL default '';\n"
                                   "CREATE TABLE charsets.item_blob LIKE item_db2;\n"
                                   "ALTER TABLE charsets.item_blob MODIFY script blob, MODIFY equip_script blob, "
                                   "MODIFY unequip_script blob;\n"
                                   "GRANT ALL ON charsets.* TO 'veltrik'@'localhost';\n";
        test::PutFile((Server->Folder() / "schema.sql").string(), schema);
        const auto created = Server->Client("", Server->Folder() / "schema.sql");
        if (created.Status != 0) StartError = "cannot create the tables: " + created.Err;
    }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override {
        if (!StartError.empty()) {
            if (test::InCi()) FAIL() << "no MariaDB server in CI: " << StartError;
            GTEST_SKIP() << "no MariaDB server: " << StartError;
        }
        // A push with --replace keeps its backup in the current directory.
        dir_.EnterAsCurrentDirectory();
        ASSERT_EQ(Sql("TRUNCATE item_db2; TRUNCATE item_db2_innodb; TRUNCATE charsets.item_utf8; "
                      "TRUNCATE charsets.item_column; TRUNCATE charsets.item_blob;")
                      .Status,
                  0);
        const std::string user = "user=veltrik\ndatabase=veltrik\n";
        test::PutOptionFile(Conf("myisam"), Server->Socket(), user + "password=" + kPassword);
        test::PutOptionFile(Conf("innodb"), Server->Socket(), user + "password=" + kPassword, "table=item_db2_innodb");
        test::PutOptionFile(Conf("ask"), Server->Socket(), user);
    }

    std::string Conf(const std::string& name) const { return dir_ / (name + ".cnf"); }
    // The option files "utf8", "column" and "blob" for the tables of the
    // database `charsets`.
    void PutCharsetConfs() const {
        const std::string charsets = std::string("user=veltrik\ndatabase=charsets\npassword=") + kPassword;
        for (const char* table : {"utf8", "column", "blob"})
            test::PutOptionFile(Conf(table), Server->Socket(), charsets, std::string("table=item_") + table);
    }
    static test::ShellResult Sql(const std::string& sql) { return Server->Sql(sql, "veltrik"); }
    static std::string Rows(const std::string& table) {
        return Sql("SELECT id, name_japanese FROM " + table + " ORDER BY id").Out;
    }

    TRun Db(const cli::Arguments& args, const std::string& input = {},
            std::optional<std::string> answer = std::nullopt) {
        std::istringstream in(input);
        std::ostringstream out, err;
        TRun run;
        run.Status = cli::RunDb(args, in, out, err, [&](const std::string&) {
            ++run.Asked;
            return answer;
        });
        run.Out = out.str();
        run.Err = err.str();
        return run;
    }
    TRun Push(const std::string& conf, const std::string& input, bool replace = false) {
        cli::Arguments args = {"db", "push", "--defaults-file", Conf(conf)};
        if (replace) args.push_back("--replace");
        return Db(args, input);
    }
    TRun Pull(const std::string& conf) { return Db({"db", "pull", "--defaults-file", Conf(conf)}); }
    // The backups in backup/ of the current directory, by name.
    std::vector<std::string> Backups() const {
        std::vector<std::string> names;
        if (fs::is_directory(dir_ / "backup"))
            for (const auto& entry : fs::directory_iterator(dir_ / "backup"))
                names.push_back("backup/" + entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A refused pull, through the command-line tool and through `db`: exit
    // 1, nothing printed, the message saying why.
    void ExpectPullRefused(const std::string& conf, ItemDatabase& db, const std::string& message) {
        const TRun pull = Pull(conf);
        EXPECT_EQ(pull.Status, 1);
        EXPECT_EQ(pull.Out, "");
        EXPECT_NE(pull.Err.find(message), std::string::npos) << pull.Err;
        EXPECT_NE(pull.Err.find("Nichts gelesen."), std::string::npos) << pull.Err;
        try {
            db.PullLines();
            ADD_FAILURE() << "pulled";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.What(), DatabaseError::Kind::BadRow);
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }

    static test::MariaDbServer* Server;
    static std::string StartError;
    test::TempDir dir_;
};

test::MariaDbServer* ItemDatabaseTest::Server = nullptr;
std::string ItemDatabaseTest::StartError;

TEST_F(ItemDatabaseTest, PushThenPullGivesTheLinesAsTheServerStoresThem) {
    for (const char* conf : {"myisam", "innodb"}) {
        SCOPED_TRACE(conf);
        const TRun push = Push(conf, "// healing\r\n" + kJellopy + "\r\n\r\n" + kRedPotion + "\n");
        ASSERT_EQ(push.Status, 0) << push.Err;
        EXPECT_EQ(push.Out, std::string("2 rows written to ") +
                                (std::string(conf) == "myisam" ? "item_db2" : "item_db2_innodb") + "\n");
        const TRun pull = Pull(conf);
        ASSERT_EQ(pull.Status, 0) << pull.Err;
        // The NOT NULL columns of the standard table (type, weight) hold 0
        // for an empty field; masks come back as the numbers stored.
        EXPECT_EQ(pull.Out,
                  "501,Red_Potion,Red Potion,0,50,,70,,,,,4294967295,7,2,,,,,,{ itemheal rand(45,65),0; },{},{}\r\n"
                  "909,Jellopy,Jellopy,3,6,,10,,,,,,,,,,,,,{},{},{}\r\n");
    }
    EXPECT_EQ(Sql("SELECT comment FROM item_db2_innodb WHERE id = 909").Out, "erstellt mit veltrik by Kaldo\n");
}

TEST_F(ItemDatabaseTest, CorpusRoundTripsFieldByField) {
    const std::string corpus = test::CorpusItemDb();
    if (!fs::exists(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
    const std::vector<std::string> lines = ReadLineFile(corpus);
    for (const char* conf : {"myisam", "innodb"}) {
        SCOPED_TRACE(conf);
        const TRun push = Db({"db", "push", "--defaults-file", Conf(conf), "--replace", corpus});
        ASSERT_EQ(push.Status, 0) << push.Err.substr(0, 2000);
        const TRun pull = Pull(conf);
        ASSERT_EQ(pull.Status, 0) << pull.Err;

        ItemDatabase db(ReadDatabaseSettings(Conf(conf)), std::nullopt);
        PushPlan pushed(db.Shape()), pulled(db.Shape());
        for (std::size_t i = 0; i < lines.size(); ++i) pushed.AddLine(i + 1, lines[i]);
        const std::vector<std::string> back = SplitLines(pull.Out);
        for (std::size_t i = 0; i < back.size(); ++i) pulled.AddLine(i + 1, back[i]);
        ASSERT_TRUE(pulled.Problems().empty()) << pulled.Problems()[0].Message;
        ASSERT_GT(pushed.Rows().size(), 6000u);
        ASSERT_EQ(pulled.Rows().size(), pushed.Rows().size());
        std::vector<TItemRow> sorted = pushed.Rows();
        std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
        std::size_t different = 0;
        for (std::size_t k = 0; k < sorted.size(); ++k) {
            ASSERT_EQ(pulled.Rows()[k].Id, sorted[k].Id);
            for (std::size_t c = 0; c < sorted[k].Values.size(); ++c)
                if (pulled.Rows()[k].Values[c] != sorted[k].Values[c] && ++different < 5)
                    ADD_FAILURE() << "ID " << sorted[k].Id << " column " << db.Shape().Written(c).Name;
        }
        EXPECT_EQ(different, 0u);
    }
}

TEST_F(ItemDatabaseTest, IdsInTheTableRefuseThePushUnlessReplaced) {
    ASSERT_EQ(Push("myisam", kRedPotion).Status, 0);
    const std::string before = Rows("item_db2");
    const std::string changed = "501,Red_Potion,Big Red Potion,0,60,,70,,,,,0xFFFFFFFF,7,2,,,,,,{},{},{}";
    const TRun refused = Push("myisam", kJellopy + "\n" + changed + "\n");
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Err.find("ID 501 steht schon in item_db2 (Red Potion).\n"), std::string::npos) << refused.Err;
    EXPECT_EQ(Rows("item_db2"), before); // Jellopy not written either

    const TRun replaced = Push("myisam", kJellopy + "\n" + changed + "\n", true);
    ASSERT_EQ(replaced.Status, 0) << replaced.Err;
    EXPECT_EQ(Rows("item_db2"), "501\tBig Red Potion\n909\tJellopy\n");
    EXPECT_EQ(Sql("SELECT price_buy FROM item_db2 WHERE id = 501").Out, "60\n");
}

TEST_F(ItemDatabaseTest, ALaterLineForAnIdWins) {
    const TRun push = Push("innodb", kRedPotion + "\n" + "501,Red_Potion,Second,0,,,,,,,,,,,,,,,,{},{},{}\n");
    ASSERT_EQ(push.Status, 0) << push.Err;
    EXPECT_EQ(Rows("item_db2_innodb"), "501\tSecond\n");
}

// The push reads its input twice (the check, then the writing), line by
// line: every line end (LF, CR LF, a lone CR) ends a line in both passes,
// and the line numbers of the messages count them all.
TEST_F(ItemDatabaseTest, PushReadsEveryLineEndInBothPasses) {
    const std::string lines = kJellopy + "\r" + kRedPotion + "\r\n\n" + "// comment\r";
    const TRun refused = Push("innodb", lines + "503,Broken\r\n");
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Err.find("standard input:5: keine Itemzeile"), std::string::npos) << refused.Err;
    EXPECT_EQ(Rows("item_db2_innodb"), "");

    const fs::path file = dir_ / "items.txt";
    test::PutFile(file, lines + "502,Orange,Orange,0,,,,,,,,,,,,,,,,{},{},{}\r");
    const TRun pushed = Db({"db", "push", "--defaults-file", Conf("myisam"), file.string()});
    ASSERT_EQ(pushed.Status, 0) << pushed.Err;
    EXPECT_EQ(pushed.Out, "3 rows written to item_db2\n");
    EXPECT_EQ(Rows("item_db2"), "501\tRed Potion\n502\tOrange\n909\tJellopy\n");
}

// Lines whose second reading differs from the first (the file changed
// between the check and the writing): the push ends at that line as a
// refused statement does, rolled back on InnoDB, the rows written before
// it named on MyISAM. A later line for an ID wins across batches too.
TEST_F(ItemDatabaseTest, InputChangedBetweenThePassesEndsThePush) {
    class Changing : public PushLineSource {
    public:
        explicit Changing(std::size_t changedLine) : changedLine_(changedLine) {}
        void ForEachLine(const std::function<void(std::size_t, std::string_view)>& each) override {
            ++passes_;
            for (std::size_t n = 1; n <= 3 * kPushBatchRows; ++n) {
                const std::string line =
                    std::to_string(1000 + n) + ",N,Name" + std::to_string(n) + ",0,,,,,,,,,,,,,,,,{},{},{}";
                each(n, passes_ > 1 && n == changedLine_ ? "1,Broken" : line);
            }
        }
        int Passes() const { return passes_; }

    private:
        std::size_t changedLine_;
        int passes_ = 0;
    };
    for (const char* conf : {"myisam", "innodb"}) {
        SCOPED_TRACE(conf);
        const std::string table = std::string(conf) == "myisam" ? "item_db2" : "item_db2_innodb";
        ItemDatabase db(ReadDatabaseSettings(Conf(conf)), std::nullopt);
        Changing lines(2 * kPushBatchRows + 1);
        try {
            PushLines(db, lines, false);
            ADD_FAILURE() << "pushed";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.What(), DatabaseError::Kind::Refused);
            const std::string message = e.what();
            EXPECT_NE(message.find("Die Eingabe hat sich seit ihrer Pr\xFC"
                                   "fung ge\xE4ndert (Zeile " +
                                   std::to_string(2 * kPushBatchRows + 1) + ")"),
                      std::string::npos)
                << message;
            if (table == "item_db2") {
                const std::string last = std::to_string(1000 + 2 * kPushBatchRows);
                EXPECT_NE(message.find("Schon geschrieben (" + std::to_string(2 * kPushBatchRows) +
                                       " Zeilen): IDs 1001-" + last + "."),
                          std::string::npos)
                    << message;
                EXPECT_EQ(Sql("SELECT COUNT(*), MIN(id), MAX(id) FROM item_db2").Out,
                          std::to_string(2 * kPushBatchRows) + "\t1001\t" + last + "\n");
            } else {
                EXPECT_NE(message.find("Nichts geschrieben"), std::string::npos) << message;
                EXPECT_EQ(Sql("SELECT COUNT(*) FROM item_db2_innodb").Out, "0\n");
            }
        }
        EXPECT_EQ(lines.Passes(), 2);
    }

    // The same ID in the first and in the last batch: the last line's row.
    std::string input = "1001,N,First,0,,,,,,,,,,,,,,,,{},{},{}\n";
    for (std::size_t n = 2; n <= 2 * kPushBatchRows; ++n)
        input += std::to_string(1000 + n) + ",N,Name,0,,,,,,,,,,,,,,,,{},{},{}\n";
    input += "1001,N,Last,0,,,,,,,,,,,,,,,,{},{},{}\n";
    ASSERT_EQ(Sql("TRUNCATE item_db2").Status, 0);
    const TRun push = Push("myisam", input);
    ASSERT_EQ(push.Status, 0) << push.Err;
    EXPECT_EQ(push.Out, std::to_string(2 * kPushBatchRows) + " rows written to item_db2\n");
    EXPECT_EQ(Sql("SELECT name_japanese FROM item_db2 WHERE id = 1001").Out, "Last\n");
}

TEST_F(ItemDatabaseTest, BadLinesAndValuesRefuseTheWholePush) {
    for (const char* conf : {"myisam", "innodb"}) {
        SCOPED_TRACE(conf);
        const TRun push = Push(conf, kJellopy + "\n" + "502,Orange,Orange,0,,,70000,,,,,,,,,,,,,{},{},{}\n" +
                                         "503,Broken,Line\n" + kRedPotion + "\n");
        EXPECT_EQ(push.Status, 1);
        EXPECT_NE(push.Err.find("standard input:2: `weight`: 70000 passt nicht in smallint(5) unsigned (0 bis 65535)."),
                  std::string::npos)
            << push.Err;
        EXPECT_NE(push.Err.find("standard input:3: keine Itemzeile: 3 statt 22 Felder."), std::string::npos)
            << push.Err;
        EXPECT_NE(push.Err.find("nothing written"), std::string::npos);
    }
    // Lines far apart (checked in different chunks) are told in their order.
    std::string many;
    for (int n = 1; n <= 5000; ++n)
        many += n == 2 || n == 4999 ? "7,Broken\n" : std::to_string(n) + ",N,Name,0,,,,,,,,,,,,,,,,{},{},{}\n";
    const TRun push = Push("myisam", many);
    EXPECT_EQ(push.Status, 1);
    const std::size_t second = push.Err.find("standard input:2: "), last = push.Err.find("standard input:4999: ");
    EXPECT_NE(second, std::string::npos) << push.Err;
    EXPECT_NE(last, std::string::npos) << push.Err;
    EXPECT_LT(second, last) << push.Err;
    EXPECT_EQ(Rows("item_db2"), "");
    EXPECT_EQ(Rows("item_db2_innodb"), "");
}

TEST_F(ItemDatabaseTest, HostileTextsAreStoredByteForByte) {
    const std::string english = "O'Neil\\\\x\xE4\x80";
    const std::string japanese = "'); DROP TABLE item_db2; --";
    const std::string script = " mes \"'); DROP TABLE item_db2; -- \\\" \\\\\"; if (a) { b; } ";
    const std::string line = "777," + english + "," + japanese + ",0,,,5,,,,,,,,,,,,,{" + script + "},{'},{\\}";
    for (const char* conf : {"myisam", "innodb"}) {
        SCOPED_TRACE(conf);
        const std::string table = std::string(conf) == "myisam" ? "item_db2" : "item_db2_innodb";
        const TRun push = Push(conf, line + "\n");
        ASSERT_EQ(push.Status, 0) << push.Err;
        EXPECT_EQ(Sql("SELECT HEX(name_english), HEX(name_japanese), HEX(script), HEX(equip_script), "
                      "HEX(unequip_script) FROM " +
                      table)
                      .Out,
                  Hex(english) + "\t" + Hex(japanese) + "\t" + Hex(script) + "\t" + Hex("'") + "\t" + Hex("\\") + "\n");
        EXPECT_EQ(Pull(conf).Out, line + "\r\n");
    }
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'veltrik'").Out, "3\n");
}

// Rows written by other tools: scripts over several lines come back on one,
// as the generation writes them.
TEST_F(ItemDatabaseTest, ScriptsOverSeveralLinesArePulledOnOneLine) {
    for (const char* conf : {"myisam", "innodb"}) {
        SCOPED_TRACE(conf);
        const std::string table = std::string(conf) == "myisam" ? "item_db2" : "item_db2_innodb";
        ASSERT_EQ(Push(conf, kJellopy).Status, 0);
        const auto inserted =
            Sql("INSERT INTO " + table +
                " (id, name_english, name_japanese, price_buy, weight, script, equip_script, unequip_script) VALUES "
                "(501, 'Red_Potion', 'Red Potion', 50, 70, 'itemheal 45,65;\\nend;', "
                "'bonus bStr,1;\\r\\nbonus bAgi,1;\\r\\n', '\\rmes \"a\";')");
        ASSERT_EQ(inserted.Status, 0) << inserted.Err;

        const TRun pull = Pull(conf);
        ASSERT_EQ(pull.Status, 0) << pull.Err;
        const std::string red =
            "501,Red_Potion,Red Potion,0,50,,70,,,,,,,,,,,,,{itemheal 45,65; end;},{bonus bStr,1; bonus bAgi,1; },"
            "{ mes \"a\";}";
        EXPECT_EQ(pull.Out, red + "\r\n" + kJellopy + "\r\n");

        // The item line reader takes it as the item with those scripts.
        TItemDefinition item;
        std::string buffer = red, scratch;
        ReadItemLine(item, buffer, scratch);
        EXPECT_EQ(item.Id, "501");
        EXPECT_EQ(item.DisplayName, "Red Potion");
        EXPECT_EQ(item.Weight, "70");
        EXPECT_EQ(item.Script, "itemheal 45,65; end;");
        EXPECT_EQ(item.EquipScript, "bonus bStr,1; bonus bAgi,1; ");
        EXPECT_EQ(item.UnequipScript, " mes \"a\";");
        // And pushed back, it is the same row, its scripts on one line.
        const TRun again = Push(conf, pull.Out, true);
        ASSERT_EQ(again.Status, 0) << again.Err;
        EXPECT_EQ(Sql("SELECT script, equip_script, unequip_script FROM " + table + " WHERE id = 501").Out,
                  "itemheal 45,65; end;\tbonus bStr,1; bonus bAgi,1; \t mes \"a\";\n");
        EXPECT_EQ(Pull(conf).Out, pull.Out);
    }
}

// A row no line can hold refuses the whole pull: nothing is printed, the
// message names the row's ID and column, and the connection stays usable.
TEST_F(ItemDatabaseTest, RowsTheLineCannotHoldRefuseThePull) {
    struct TCase {
        std::string Set;     // of row 502
        std::string Message; // a part of it
    };
    const std::vector<TCase> cases = {
        {"name_japanese = 'Orange\\nPotion'", "ID 502, `name_japanese`: ein Zeilenumbruch"},
        {"name_english = 'Orange\\rPotion'", "ID 502, `name_english`: ein Zeilenumbruch"},
        {"name_english = 'Orange,Potion'", "ID 502, `name_english`: ein Komma"},
        {"script = 'itemheal 20,30; }'", "ID 502, `script`: die geschweiften Klammern"},
        // On one line, the comment would hide "bonus bAgi,1;" and the brace.
        {"script = 'bonus bStr,1; // strength\\nbonus bAgi,1;'", "ID 502, `script`: ein //-Kommentar"},
    };
    for (const char* conf : {"myisam", "innodb"}) {
        const std::string table = std::string(conf) == "myisam" ? "item_db2" : "item_db2_innodb";
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(conf) + ": " + c.Set);
            ASSERT_EQ(Sql("TRUNCATE " + table).Status, 0);
            ASSERT_EQ(Push(conf, kRedPotion + "\n502,Orange_Potion,Orange Potion,0,,,,,,,,,,,,,,,,{},{},{}\n" +
                                     kJellopy + "\n")
                          .Status,
                      0);
            ASSERT_EQ(Sql("UPDATE " + table + " SET " + c.Set + " WHERE id = 502").Status, 0);

            ItemDatabase db(ReadDatabaseSettings(Conf(conf)), std::nullopt);
            ExpectPullRefused(conf, db, c.Message);
            // The rows after the refused one were read off: the connection
            // takes the next statement.
            EXPECT_EQ(db.ExistingIds({501, 909}).size(), 2u);
            ASSERT_EQ(Sql("DELETE FROM " + table + " WHERE id = 502").Status, 0);
            EXPECT_EQ(db.PullLines().size(), 2u);
        }
    }
}

// The pull reads in utf8mb4: MariaDB's latin1 (Windows-1252 with the five
// undefined bytes as the C1 controls) comes back byte for byte, from latin1
// and utf8mb4 tables alike, and binary columns as stored.
TEST_F(ItemDatabaseTest, EveryByteComesBackAsPushed) {
    PutCharsetConfs();
    // The script holds every byte from 0x20 on but those a line or a block
    // cannot hold (',' '{' '}' and the lone '"'); the quote goes into a name.
    std::string script;
    for (int c = 0x20; c <= 0xFF; ++c)
        if (c != ',' && c != '{' && c != '}' && c != '"') script += static_cast<char>(c);
    const std::string line = "778,Say\"Hi\",\x81\x8D\x8F\x90\x9D\x80\x9F\xFF,0,,,5,,,,,,,,,,,,,{" + script + "},{},{}";
    for (const char* conf : {"myisam", "innodb", "utf8", "blob"}) {
        SCOPED_TRACE(conf);
        const TRun push = Push(conf, line + "\n");
        ASSERT_EQ(push.Status, 0) << push.Err;
        const TRun pull = Pull(conf);
        ASSERT_EQ(pull.Status, 0) << pull.Err;
        EXPECT_EQ(Hex(pull.Out), Hex(line + "\r\n"));
    }
    // The utf8mb4 table holds the characters, not the bytes.
    EXPECT_EQ(Sql("SELECT HEX(name_japanese) FROM charsets.item_utf8").Out, "C281C28DC28FC290C29DE282ACC5B8C3BF\n");
}

// "Apfel" with A-umlaut and the euro sign: in UTF-8, and a line holding it
// in Windows-1252.
const std::string kApfelUtf8 = "C3847066656C20E282AC";
const std::string kApfelLine = "777,Apfel,\xC4pfel \x80,0,,,0,,,,,,,,,,,,,{},{},{}";
// Korean, none of it in Windows-1252: U+BE68 U+AC04 U+0020 U+D3EC U+C158.
const std::string kKoreanUtf8 = "EBB9A8EAB08420ED8FACEC8598";

// Texts of utf8mb4 tables and columns come as their Windows-1252 bytes, and
// a push of the pulled lines stores the same characters again.
TEST_F(ItemDatabaseTest, Utf8TextsArePulledAsWindows1252) {
    PutCharsetConfs();
    for (const char* conf : {"utf8", "column"}) {
        SCOPED_TRACE(conf);
        const std::string table = std::string("charsets.item_") + conf;
        ASSERT_EQ(Sql("INSERT INTO " + table +
                      " (id, name_english, name_japanese, weight) VALUES (777, 'Apfel', "
                      "_utf8mb4 X'" +
                      kApfelUtf8 + "', 0)")
                      .Status,
                  0);
        const TRun pull = Pull(conf);
        ASSERT_EQ(pull.Status, 0) << pull.Err;
        EXPECT_EQ(Hex(pull.Out), Hex(kApfelLine + "\r\n"));
        const TRun again = Push(conf, pull.Out, true);
        ASSERT_EQ(again.Status, 0) << again.Err;
        EXPECT_EQ(Sql("SELECT HEX(name_japanese) FROM " + table).Out, kApfelUtf8 + "\n");
    }
}

// A character Windows-1252 lacks refuses the whole pull, naming the row's
// ID, the column and the character, instead of coming back as '?'; the
// connection goes on in latin1 for the push.
TEST_F(ItemDatabaseTest, CharactersWindows1252LacksRefuseThePull) {
    PutCharsetConfs();
    for (const char* conf : {"utf8", "column"}) {
        SCOPED_TRACE(conf);
        const std::string table = std::string("charsets.item_") + conf;
        ASSERT_EQ(Push(conf, kRedPotion + "\n" + kJellopy + "\n").Status, 0);
        ASSERT_EQ(Sql("INSERT INTO " + table +
                      " (id, name_english, name_japanese, weight) VALUES (502, 'Red', "
                      "_utf8mb4 X'" +
                      kKoreanUtf8 + "', 0)")
                      .Status,
                  0);
        const std::string message =
            "ID 502, `name_japanese`: das Zeichen U+BE68 gibt es in Windows-1252 nicht. Nichts gelesen.";

        ItemDatabase db(ReadDatabaseSettings(Conf(conf)), std::nullopt);
        ExpectPullRefused(conf, db, message);
        // Pushed through the same connection, Windows-1252 bytes are still
        // taken as Windows-1252; the refused row is as it was.
        ASSERT_EQ(PushLines(db, {kApfelLine}, false).Written, 1u);
        EXPECT_EQ(Sql("SELECT id, HEX(name_japanese) FROM " + table + " WHERE id IN (502, 777) ORDER BY id").Out,
                  "502\t" + kKoreanUtf8 + "\n777\t" + kApfelUtf8 + "\n");
        // And after a pull that succeeds.
        ASSERT_EQ(Sql("DELETE FROM " + table + " WHERE id IN (502, 777)").Status, 0);
        EXPECT_EQ(db.PullLines().size(), 2u);
        ASSERT_EQ(PushLines(db, {kApfelLine}, false).Written, 1u);
        EXPECT_EQ(Sql("SELECT HEX(name_japanese) FROM " + table + " WHERE id = 777").Out, kApfelUtf8 + "\n");
        EXPECT_EQ(db.ExistingIds({777}), (std::vector<std::pair<std::int64_t, std::string>>{{777, "\xC4pfel \x80"}}));
    }
}

TEST_F(ItemDatabaseTest, PasswordIsAskedWhenAbsentAndNeverWritten) {
    // No password line: the connection goes without one, and the server
    // refuses it; asked once, answered: the push goes through.
    const TRun asked = Db({"db", "push", "--defaults-file", Conf("ask")}, kRedPotion, kPassword);
    EXPECT_EQ(asked.Status, 0) << asked.Err;
    EXPECT_EQ(asked.Asked, 1);
    // An account without a password (root here): nobody asks.
    test::PutOptionFile(Conf("root"), Server->Socket(), "user=root\ndatabase=veltrik");
    const TRun root = Db({"db", "pull", "--defaults-file", Conf("root")});
    EXPECT_EQ(root.Status, 0) << root.Err;
    EXPECT_EQ(root.Asked, 0);
    // A bare password line asks first, before any connection.
    test::PutOptionFile(Conf("bare"), Server->Socket(), "user=veltrik\ndatabase=veltrik\npassword");
    const TRun bare = Db({"db", "pull", "--defaults-file", Conf("bare")}, {}, std::string(kPassword));
    EXPECT_EQ(bare.Status, 0) << bare.Err;
    EXPECT_EQ(bare.Asked, 1);
    const TRun bareNone = Db({"db", "pull", "--defaults-file", Conf("bare")});
    EXPECT_EQ(bareNone.Status, 2);
    EXPECT_EQ(bareNone.Asked, 1);
    EXPECT_NE(bareNone.Err.find("no password in " + Conf("bare") + " and no terminal"), std::string::npos)
        << bareNone.Err;
    EXPECT_EQ(bareNone.Err.find("Access denied"), std::string::npos) << bareNone.Err; // nothing tried
    // The option file holds one: nobody asks.
    EXPECT_EQ(Pull("myisam").Asked, 0);
    // No way to ask: exit 2 with the server's refusal.
    const TRun none = Db({"db", "pull", "--defaults-file", Conf("ask")});
    EXPECT_EQ(none.Status, 2);
    EXPECT_EQ(none.Asked, 1);
    EXPECT_NE(none.Err.find("no password"), std::string::npos) << none.Err;
    EXPECT_NE(none.Err.find("(using password: NO)"), std::string::npos) << none.Err;
    // A wrong one: the server's message.
    const TRun wrong = Db({"db", "pull", "--defaults-file", Conf("ask")}, {}, std::string("wrong"));
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_NE(wrong.Err.find("Access denied for user 'veltrik'@'localhost'"), std::string::npos) << wrong.Err;
    // Never on the command line.
    for (const char* arg : {"--password=x", "--password", "-px", "-p", "--passwordx=S3cret!", "--passwd=S3cret!"}) {
        const TRun refused = Db({"db", "pull", "--defaults-file", Conf("ask"), arg});
        EXPECT_EQ(refused.Status, 2) << arg;
        EXPECT_EQ(refused.Asked, 0);
        EXPECT_NE(refused.Err.find("never taken on the command line"), std::string::npos) << refused.Err;
        // Nothing of what was typed is repeated.
        EXPECT_EQ(refused.Err.find("S3cret"), std::string::npos) << refused.Err;
    }
    // Nothing in the folder (option files aside) holds it.
    for (const auto& entry : fs::recursive_directory_iterator(dir_.Path())) {
        if (!entry.is_regular_file() || entry.path().filename() == "myisam.cnf" ||
            entry.path().filename() == "innodb.cnf")
            continue;
        EXPECT_EQ(test::GetFile(entry.path().string()).find(kPassword), std::string::npos) << entry.path();
    }
}

TEST_F(ItemDatabaseTest, SetupFailuresExitWithTwoAndTheirReason) {
    test::PutOptionFile(Conf("nosocket"), dir_ / "absent.sock", "user=veltrik\npassword=x\ndatabase=veltrik");
    test::PutOptionFile(Conf("notable"), Server->Socket(),
                        std::string("user=veltrik\ndatabase=veltrik\npassword=") + kPassword, "table=absent");
    test::PutOptionFile(Conf("short"), Server->Socket(),
                        std::string("user=veltrik\ndatabase=veltrik\npassword=") + kPassword, "table=short_table");
    struct TCase {
        cli::Arguments Args;
        std::string Message;
    };
    const std::vector<TCase> cases = {
        {{"db", "pull", "--defaults-file", Conf("nosocket")}, "Can't connect to local server through socket"},
        {{"db", "pull", "--defaults-file", Conf("absent")}, "no option file"},
        {{"db", "pull", "--defaults-file", Conf("notable")}, "hat keine Tabelle absent"},
        {{"db", "pull", "--defaults-file", Conf("short")}, "hat keine Spalte `name_japanese`"},
        {{"db", "push", "--defaults-file", Conf("myisam"), dir_ / "absent.txt"}, "absent.txt"},
        {{"db", "push", "--defaults-file"}, "--defaults-file: 1 required FILE missing"},
        {{"db", "fetch"}, "argument was not expected: fetch"},
        {{"db"}, "no action given: push or pull"},
        {{"db", "pull", "--replace"}, "argument was not expected: --replace"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Args.back());
        const TRun run = Db(c.Args, kRedPotion);
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    }
}

// `db pull -o FILE` replaces the file only with a whole pull: a wrong
// password, a row the line cannot hold or a folder that is missing leaves
// the old file as it was, and no temporary file beside it.
TEST_F(ItemDatabaseTest, PullIntoAFileReplacesItOnlyWhenWhole) {
    ASSERT_EQ(Push("myisam", kJellopy + "\n" + kRedPotion + "\n").Status, 0);
    const std::string file = dir_ / "item_db2.txt";
    const std::string old = "// mine\r\n1,Old,Old,3,,,,,,,,,,,,,,,,{},{},{}\r\n";
    const auto Pull = [&](const std::string& conf, std::optional<std::string> answer = std::nullopt) {
        return Db({"db", "pull", "--defaults-file", Conf(conf), "-o", file}, {}, std::move(answer));
    };
    const auto ExpectKept = [&] {
        EXPECT_EQ(test::GetFile(file), old);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_.Path()))
            if (entry.path().extension() != ".cnf") names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"item_db2.txt"});
    };
    test::PutFile(file, old);

    const TRun wrong = Pull("ask", std::string("wrong"));
    EXPECT_EQ(wrong.Status, 2);
    EXPECT_NE(wrong.Err.find("Access denied"), std::string::npos) << wrong.Err;
    ExpectKept();

    ASSERT_EQ(Sql("UPDATE item_db2 SET name_english = 'Red,Potion' WHERE id = 501").Status, 0);
    const TRun refused = Pull("myisam");
    EXPECT_EQ(refused.Status, 1);
    EXPECT_NE(refused.Err.find("Nichts gelesen."), std::string::npos) << refused.Err;
    ExpectKept();
    ASSERT_EQ(Sql("UPDATE item_db2 SET name_english = 'Red_Potion' WHERE id = 501").Status, 0);

    const TRun noFolder = Db({"db", "pull", "--defaults-file", Conf("myisam"), "-o", dir_ / "absent/item_db2.txt"});
    EXPECT_EQ(noFolder.Status, 2);
    EXPECT_NE(noFolder.Err.find("absent/item_db2.txt"), std::string::npos) << noFolder.Err;
    ExpectKept();

    const TRun pulled = Pull("ask", std::string(kPassword));
    ASSERT_EQ(pulled.Status, 0) << pulled.Err;
    EXPECT_EQ(pulled.Out, "2 rows written to " + file + "\n");
    EXPECT_EQ(test::GetFile(file), Db({"db", "pull", "--defaults-file", Conf("myisam")}).Out);
    EXPECT_EQ(test::GetFile(file),
              "501,Red_Potion,Red Potion,0,50,,70,,,,,4294967295,7,2,,,,,,{ itemheal rand(45,65),0; },{},{}\r\n"
              "909,Jellopy,Jellopy,3,6,,10,,,,,,,,,,,,,{},{},{}\r\n");

    for (const cli::Arguments& args : {cli::Arguments{"db", "pull", "--defaults-file", Conf("myisam"), "-o"},
                                       cli::Arguments{"db", "push", "--defaults-file", Conf("myisam"), "-o", file}}) {
        SCOPED_TRACE(args[1]);
        const TRun bad = Db(args, kRedPotion);
        EXPECT_EQ(bad.Status, 2);
        EXPECT_NE(
            bad.Err.find(args[1] == "pull" ? "--output: 1 required FILE missing" : "argument was not expected: -o"),
            std::string::npos)
            << bad.Err;
    }
}

TEST_F(ItemDatabaseTest, BuiltProgramWithoutTerminalOrPasswordExitsWithTwo) {
    // Refused without a password, or a bare password line: nobody to ask.
    test::PutOptionFile(Conf("bare"), Server->Socket(), "user=veltrik\ndatabase=veltrik\npassword");
    test::PutOptionFile(Conf("root"), Server->Socket(), "user=root\ndatabase=veltrik");
    struct TCase {
        const char* Conf;
        int Status;
    };
    for (const TCase& c : {TCase{"ask", 2}, TCase{"bare", 2}, TCase{"root", 0}}) {
        SCOPED_TRACE(c.Conf);
        const std::string conf = test::ShellQuote(Conf(c.Conf));
        const std::string out = dir_ / "out", err = dir_ / "err";
        const std::string command = test::ShellQuote(VELTRIK_CLI_PATH) + " db pull --defaults-file " + conf +
                                    " < /dev/null > " + test::ShellQuote(out) + " 2> " + test::ShellQuote(err);
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.Status) << test::GetFile(err);
        if (c.Status == 0) {
            EXPECT_EQ(test::GetFile(err), "");
            continue;
        }
        EXPECT_NE(test::GetFile(err).find("no password in " + Conf(c.Conf) + " and no terminal"), std::string::npos)
            << test::GetFile(err);
        EXPECT_EQ(test::GetFile(out), "");
    }
}

// Cuts the connection after the first batch: the server ends the push as it
// would by stopping.
TEST_F(ItemDatabaseTest, LostConnectionMidwayRollsBackOrNamesTheRowsWritten) {
    std::vector<std::string> lines;
    for (int id = 1000; id < 1000 + static_cast<int>(kPushBatchRows) * 3; ++id)
        lines.push_back(std::to_string(id) + ",N" + std::to_string(id) + ",Name,0,,,,,,,,,,,,,,,,{},{},{}");
    for (const char* conf : {"innodb", "myisam"}) {
        SCOPED_TRACE(conf);
        ItemDatabase db(ReadDatabaseSettings(Conf(conf)), std::nullopt);
        const unsigned long id = db.ConnectionId();
        try {
            PushLines(db, lines, false, [&](std::size_t written) {
                if (written == kPushBatchRows) Sql("KILL CONNECTION " + std::to_string(id));
            });
            FAIL() << "no failure";
        } catch (const DatabaseError& e) {
            EXPECT_EQ(e.What(), DatabaseError::Kind::Connection);
            const std::string message = e.what();
            if (std::string(conf) == "innodb") {
                EXPECT_NE(message.find("Nichts geschrieben"), std::string::npos) << message;
                EXPECT_EQ(Sql("SELECT COUNT(*) FROM item_db2_innodb").Out, "0\n");
            } else {
                const std::string last = std::to_string(1000 + kPushBatchRows - 1);
                EXPECT_NE(message.find("Schon geschrieben (" + std::to_string(kPushBatchRows) + " Zeilen): IDs 1000-" +
                                       last + "."),
                          std::string::npos)
                    << message;
                EXPECT_EQ(Sql("SELECT COUNT(*), MIN(id), MAX(id) FROM item_db2").Out,
                          std::to_string(kPushBatchRows) + "\t1000\t" + last + "\n");
            }
        }
    }
}

// The connection cut while the COMMIT is under way (a proxy between the
// client and the server): the client cannot tell whether the server
// committed, so the push says the result is unknown (exit 3) and how to
// look, whatever the table holds. The push said "Nichts geschrieben: die
// Transaktion ist zurückgenommen." while the table held every row.
TEST_F(ItemDatabaseTest, ConnectionLostDuringCommitIsAnUnknownResult) {
    test::CommitCutProxy proxy(Server->Socket());
    ASSERT_EQ(proxy.Error(), "");
    test::PutFile(Conf("proxy"), "[client]\nhost=127.0.0.1\nport=" + std::to_string(proxy.Port()) +
                                     "\nuser=veltrik\ndatabase=veltrik\npassword=" + kPassword +
                                     "\n[veltrik]\ntable=item_db2_innodb\n");
    fs::permissions(Conf("proxy"), fs::perms::owner_read | fs::perms::owner_write);
    // 1,500 rows: several batches.
    std::string input;
    for (int id = 1000; id < 2500; ++id)
        input += std::to_string(id) + ",N" + std::to_string(id) + ",Name,0,,,,,,,,,,,,,,,,{},{},{}\n";
    static_assert(kPushBatchRows < 1500);
    struct TCase {
        test::CommitCutProxy::Cut Cut;
        int Status;
        std::string Rows; // COUNT(*) afterwards
    };
    const std::vector<TCase> cases = {
        {test::CommitCutProxy::Cut::Never, 0, "1500\n"},
        // The server committed; its answer never came.
        {test::CommitCutProxy::Cut::AfterCommit, 3, "1500\n"},
        // The COMMIT never came to the server: the same for the client.
        {test::CommitCutProxy::Cut::BeforeCommit, 3, "0\n"},
    };
    int cuts = 0;
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Cut));
        ASSERT_EQ(Sql("TRUNCATE item_db2_innodb").Status, 0);
        proxy.Arm(c.Cut);
        const TRun push = Push("proxy", input);
        EXPECT_EQ(push.Status, c.Status) << push.Err;
        EXPECT_EQ(Sql("SELECT COUNT(*) FROM item_db2_innodb").Out, c.Rows);
        if (c.Status == 0) continue;
        EXPECT_EQ(proxy.Cuts(), ++cuts);
        EXPECT_EQ(push.Out, "");
        EXPECT_EQ(push.Err.find("Nichts geschrieben"), std::string::npos) << push.Err;
        EXPECT_EQ(push.Err.find("zur\xC3\xBC"
                                "ckgenommen"),
                  std::string::npos)
            << push.Err;
        EXPECT_TRUE(push.Err.starts_with("veltrik-cli db push: Ergebnis unbekannt: Schreiben in item_db2_innodb: "))
            << push.Err;
        EXPECT_NE(push.Err.find("die 1500 Zeilen (IDs 1000-2499) vielleicht geschrieben, vielleicht nicht. In "
                                "item_db2_innodb nachsehen"),
                  std::string::npos)
            << push.Err;
    }
    // The same through the connection itself, with the error's kind.
    ASSERT_EQ(Sql("TRUNCATE item_db2_innodb").Status, 0);
    ItemDatabase db(ReadDatabaseSettings(Conf("proxy")), std::nullopt);
    proxy.Arm(test::CommitCutProxy::Cut::AfterCommit);
    try {
        PushLines(db, {kRedPotion, kJellopy}, false);
        ADD_FAILURE() << "no failure";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.What(), DatabaseError::Kind::Unknown);
        EXPECT_NE(std::string(e.what()).find("die 2 Zeilen (IDs 501, 909)"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Rows("item_db2_innodb"), "501\tRed Potion\n909\tJellopy\n");
}

// Every value the server changed in a batch on MyISAM is named with its
// row's ID; the push named the first while six rows held a clipped value.
// An ENUM column (which no check beforehand knows) keeps '' for a name it
// lacks, with a warning "Data truncated ... at row N" for each.
TEST_F(ItemDatabaseTest, EveryRowTheServerClippedIsNamed) {
    const std::string charsets = std::string("user=veltrik\ndatabase=charsets\npassword=") + kPassword;
    ASSERT_EQ(Sql("DROP TABLE IF EXISTS charsets.item_enum; CREATE TABLE charsets.item_enum LIKE item_db2; "
                  "ALTER TABLE charsets.item_enum MODIFY name_english ENUM('Jellopy','Apple') NOT NULL;")
                  .Status,
              0);
    test::PutOptionFile(Conf("enum"), Server->Socket(), charsets, "table=item_enum");
    std::string input = kJellopy + "\n";
    // Rows 2 to 10 of the statement; 601, 605 and 609 fit.
    for (int id = 601; id <= 609; ++id) {
        const bool fits = id == 601 || id == 605 || id == 609;
        input += std::to_string(id) + "," + (fits ? "Apple" : "Pear" + std::to_string(id)) +
                 ",P,0,,,,,,,,,,,,,,,,{},{},{}\n";
    }
    const TRun push = Push("enum", input);
    EXPECT_EQ(push.Status, 1);
    EXPECT_EQ(push.Out, "");
    EXPECT_NE(push.Err.find("Der Server hat 6 Werte anders gespeichert als gesendet, in den Zeilen der IDs "
                            "602-604, 606-608: "),
              std::string::npos)
        << push.Err;
    const std::vector<std::pair<int, int>> clipped = {{602, 3}, {603, 4}, {604, 5}, {606, 7}, {607, 8}, {608, 9}};
    for (const auto& [id, row] : clipped)
        EXPECT_NE(push.Err.find("ID " + std::to_string(id) + ": Data truncated for column 'name_english' at row " +
                                std::to_string(row)),
                  std::string::npos)
            << id << ": " << push.Err;
    EXPECT_EQ(push.Err.find("ID 605:"), std::string::npos) << push.Err;
    EXPECT_NE(push.Err.find("Schon geschrieben (10 Zeilen): IDs 601-609, 909."), std::string::npos) << push.Err;
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM charsets.item_enum WHERE name_english = ''").Out, "6\n");
}

// --replace first writes the rows it overwrites, as db pull writes them,
// into a new file in backup/ of the current directory and names it; a push
// of that file with --replace puts them back. No row overwritten: no file.
// No backup: nothing written.
TEST_F(ItemDatabaseTest, ReplaceKeepsTheOverwrittenRowsInABackupFirst) {
    const std::regex named("([0-9]+) rows to be replaced saved in (backup/item_db2-table\\.[0-9]{8}-[0-9]{6}(_[0-9]+)?"
                           "\\.txt)\n[0-9]+ rows written to [a-z0-9_]+\n");
    const std::string blue = "501,Red_Potion,Blue Potion,0,99,,70,,,,,,,,,,,,,{},{},{}";
    for (const char* conf : {"myisam", "innodb"}) {
        SCOPED_TRACE(conf);
        fs::remove_all(dir_ / "backup");
        const std::string table = std::string(conf) == "myisam" ? "item_db2" : "item_db2_innodb";
        ASSERT_EQ(Push(conf, kRedPotion + "\n" + kJellopy + "\n").Status, 0);
        const std::string before = Pull(conf).Out;

        // Only new IDs: nothing replaced, no file.
        const TRun fresh = Push(conf, "502,Orange,Orange,0,,,,,,,,,,,,,,,,{},{},{}\n", true);
        ASSERT_EQ(fresh.Status, 0) << fresh.Err;
        EXPECT_EQ(fresh.Out, "no row replaced: no backup written\n1 rows written to " + table + "\n");
        EXPECT_EQ(Backups(), std::vector<std::string>{});
        ASSERT_EQ(Sql("DELETE FROM " + table + " WHERE id = 502").Status, 0);

        const TRun replaced = Push(conf, blue + "\n" + "503,New,New,0,,,,,,,,,,,,,,,,{},{},{}\n", true);
        ASSERT_EQ(replaced.Status, 0) << replaced.Err;
        std::smatch m;
        ASSERT_TRUE(std::regex_match(replaced.Out, m, named)) << replaced.Out;
        EXPECT_EQ(m[1], "1");
        const std::string backup = m[2];
        EXPECT_EQ(Backups(), std::vector<std::string>{backup});
        // The overwritten row as the pull gave it, and nothing else.
        EXPECT_EQ(test::GetFile(dir_ / backup), SplitLines(before)[0] + "\r\n");
        EXPECT_EQ(Sql("SELECT name_japanese FROM " + table + " WHERE id = 501").Out, "Blue Potion\n");

        // The backup pushed back undoes the change (the new row stays), and
        // that push keeps its own backup under another name.
        const TRun undo = Db({"db", "push", "--defaults-file", Conf(conf), "--replace", dir_ / backup});
        ASSERT_EQ(undo.Status, 0) << undo.Err;
        ASSERT_TRUE(std::regex_match(undo.Out, m, named)) << undo.Out;
        EXPECT_NE(m[2], backup);
        EXPECT_EQ(test::GetFile(dir_ / m[2].str()), blue.substr(0, blue.find(",,,,,,")) + ",,,,,,,,,,,,,{},{},{}\r\n");
        EXPECT_EQ(Pull(conf).Out, before.substr(0, before.find("909")) + "503,New,New,0,,,0,,,,,,,,,,,,,{},{},{}\r\n" +
                                      before.substr(before.find("909")));
        EXPECT_EQ(Backups().size(), 2u);

        // A backup that cannot be written (backup is a file here) refuses
        // the push before any row is written.
        fs::remove_all(dir_ / "backup");
        test::PutFile(dir_ / "backup", "not a folder");
        const std::string kept = Pull(conf).Out;
        const TRun refused = Push(conf, blue + "\n" + "504,More,More,0,,,,,,,,,,,,,,,,{},{},{}\n", true);
        EXPECT_EQ(refused.Status, 2);
        EXPECT_EQ(refused.Out, "");
        EXPECT_NE(refused.Err.find("Keine Sicherung der zu \xC3\xBC"
                                   "berschreibenden Zeilen: Der Ordner backup entsteht nicht: dort steht eine "
                                   "Datei. Nichts geschrieben."),
                  std::string::npos)
            << refused.Err;
        EXPECT_EQ(Pull(conf).Out, kept);
        fs::remove(dir_ / "backup");
        ASSERT_EQ(Sql("TRUNCATE " + table).Status, 0);
    }
    // Two backups in the same second never share a file.
    const std::string first = WriteReplaceBackup("", {kRedPotion});
    const std::string second = WriteReplaceBackup("", {kJellopy});
    EXPECT_NE(first, second);
    EXPECT_EQ(test::GetFile(dir_ / first), kRedPotion + "\r\n");
    EXPECT_EQ(test::GetFile(dir_ / second), kJellopy + "\r\n");
    EXPECT_EQ(Backups(), (std::vector<std::string>{first, second}));
}

// A value the table would hold shorter or otherwise than it came refuses
// the push. Checked before writing: a TEXT column of utf8mb4 counts its
// limit in bytes (an "\xE4" takes two), a binary column holds bytes too;
// both had the server cut the second row's script on MyISAM while the push
// said it had written every row. What no check beforehand knows (a
// character the column's character set lacks, which the server stores as
// '?') fails the push on the server's warning, naming the ID: after writing
// on MyISAM, rolled back on InnoDB (here without a strict sql_mode, where
// not even the first row is an error).
TEST_F(ItemDatabaseTest, ValueTheTableWouldChangeRefusesThePush) {
    PutCharsetConfs();
    const std::string charsets = std::string("user=veltrik\ndatabase=charsets\npassword=") + kPassword;
    ASSERT_EQ(Sql("DROP TABLE IF EXISTS charsets.item_text, charsets.item_cp1251, charsets.item_cp1251_innodb; "
                  "CREATE TABLE charsets.item_text LIKE item_db2; "
                  "ALTER TABLE charsets.item_text MODIFY script text CHARACTER SET utf8mb4; "
                  "CREATE TABLE charsets.item_cp1251 LIKE item_db2; "
                  "ALTER TABLE charsets.item_cp1251 MODIFY name_english varchar(50) CHARACTER SET cp1251 NOT NULL; "
                  "CREATE TABLE charsets.item_cp1251_innodb LIKE charsets.item_cp1251; "
                  "ALTER TABLE charsets.item_cp1251_innodb ENGINE=InnoDB;")
                  .Status,
              0);
    test::PutOptionFile(Conf("text"), Server->Socket(), charsets, "table=item_text");
    test::PutOptionFile(Conf("cp1251"), Server->Socket(), charsets, "table=item_cp1251");
    test::PutOptionFile(Conf("lenient"), Server->Socket(), charsets + "\ninit-command=SET sql_mode=''",
                        "table=item_cp1251_innodb");
    const std::string tail = ",0,,,0,,,,,,,,,,,,,";
    struct TCase {
        const char* Conf;
        std::string Line;    // the second line
        std::string Message; // a part of it
        std::string Rows;    // the table's IDs after the push
    };
    const std::vector<TCase> cases = {
        {"text", "602,Long,Long" + tail + "{mes \"" + std::string(40000, '\xE4') + "\";},{},{}",
         "standard input:2: `script`: 80007 Bytes in utf8mb4, die Spalte fasst 65535.", ""},
        {"blob", "602,Long,Long" + tail + "{mes \"" + std::string(70000, 'a') + "\";},{},{}",
         "standard input:2: `script`: 70007 Bytes, die Spalte fasst 65535.", ""},
        {"cp1251", "602,\xC4pfel,Apfel" + tail + "{},{},{}",
         "ID 602: Incorrect string value: '\\xC4pfel' for column `charsets`.`item_cp1251`.`name_english`",
         "602\n909\n"},
        {"lenient", "602,\xC4pfel,Apfel" + tail + "{},{},{}", "Nichts geschrieben", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Conf);
        const TRun push = Push(c.Conf, kJellopy + "\n" + c.Line + "\n");
        EXPECT_EQ(push.Status, 1) << push.Out;
        EXPECT_EQ(push.Out, "");
        EXPECT_NE(push.Err.find(c.Message), std::string::npos) << push.Err;
        const std::string table =
            std::string("charsets.item_") + (std::string(c.Conf) == "lenient" ? "cp1251_innodb" : c.Conf);
        EXPECT_EQ(Sql("SELECT id FROM " + table + " ORDER BY id").Out, c.Rows);
    }
}

// Warnings that change no value sent pass: a NOT NULL column of the table's
// own that the push does not name takes its type's default under a lenient
// sql_mode (1364), as empty numbers do (1048).
TEST_F(ItemDatabaseTest, WarningsThatChangeNoValuePass) {
    PutCharsetConfs();
    const std::string charsets = std::string("user=veltrik\ndatabase=charsets\npassword=") + kPassword;
    ASSERT_EQ(Sql("DROP TABLE IF EXISTS charsets.item_extra; CREATE TABLE charsets.item_extra LIKE item_db2; "
                  "ALTER TABLE charsets.item_extra ADD COLUMN added_by varchar(20) NOT NULL;")
                  .Status,
              0);
    test::PutOptionFile(Conf("extra"), Server->Socket(), charsets + "\ninit-command=SET sql_mode=''",
                        "table=item_extra");
    const TRun push = Push("extra", kJellopy + "\n602,Apfel,Apfel,0,,,,,,,,,,,,,,,,{},{},{}\n");
    EXPECT_EQ(push.Status, 0) << push.Err;
    EXPECT_EQ(Sql("SELECT id, added_by FROM charsets.item_extra ORDER BY id").Out, "602\t\n909\t\n");
}

// Names of option files and tables are shown as given, also with
// characters Windows-1252 lacks; the messages named the option file
// "J\xC3\xBCrgen/my.cnf" converted a second time, as if it were
// Windows-1252. A table name in UTF-8 goes to the latin1 connection in
// latin1: the table "n\xC3\xB6" was not found. One latin1 cannot name is
// refused, naming it.
TEST_F(ItemDatabaseTest, NamesOfOptionFilesAndTablesAsGiven) {
    ASSERT_EQ(Sql("DROP TABLE IF EXISTS `n\xF6`; CREATE TABLE `n\xF6` LIKE item_db2;").Status, 0);
    const std::string user = std::string("user=veltrik\ndatabase=veltrik\npassword=") + kPassword;
    const std::string korean = "\xEC\x95\x84\xEC\x9D\xB4\xED\x85\x9C"; // no character of it in Windows-1252
    for (const std::string& folder : {std::string("J\xC3\xBCrgen"), korean}) {
        SCOPED_TRACE(folder);
        fs::create_directories(dir_ / folder);
        const std::string conf = dir_ / (folder + "/my.cnf");
        test::PutOptionFile(conf, Server->Socket(), user, "table=n\xC3\xB6");
        const TRun push = Db({"db", "push", "--defaults-file", conf}, kJellopy + "\n", std::nullopt);
        EXPECT_EQ(push.Status, 0) << push.Err;
        EXPECT_EQ(push.Out, "1 rows written to n\xC3\xB6\n");
        const TRun clash = Db({"db", "push", "--defaults-file", conf}, kJellopy + "\n", std::nullopt);
        EXPECT_NE(clash.Err.find("ID 909 steht schon in n\xC3\xB6 (Jellopy)."), std::string::npos) << clash.Err;
        EXPECT_EQ(Db({"db", "pull", "--defaults-file", conf}).Out, kJellopy + "\r\n");
        ASSERT_EQ(Sql("TRUNCATE `n\xF6`").Status, 0);

        test::PutOptionFile(conf, Server->Socket(), user, "table=" + korean);
        const TRun refused = Db({"db", "pull", "--defaults-file", conf});
        EXPECT_EQ(refused.Status, 2);
        EXPECT_NE(refused.Err.find("Der Tabellenname " + korean +
                                   " geht nicht \xC3\xBC"
                                   "ber die latin1-Verbindung"),
                  std::string::npos)
            << refused.Err;

        test::PutOptionFile(conf, dir_ / "absent.sock", user);
        const TRun unconnected = Db({"db", "pull", "--defaults-file", conf});
        EXPECT_EQ(unconnected.Status, 2);
        EXPECT_NE(unconnected.Err.find("Keine Verbindung zur Datenbank (" + conf + ")"), std::string::npos)
            << unconnected.Err;
    }
}

// Last: stops the server.
TEST_F(ItemDatabaseTest, ZzServerStoppedMidwayIsAConnectionFailure) {
    std::vector<std::string> lines;
    for (int id = 2000; id < 2000 + static_cast<int>(kPushBatchRows) * 2; ++id)
        lines.push_back(std::to_string(id) + ",S,Stop,0,,,,,,,,,,,,,,,,{},{},{}");
    ItemDatabase db(ReadDatabaseSettings(Conf("myisam")), std::nullopt);
    try {
        PushLines(db, lines, false, [&](std::size_t) { Server->Stop(); });
        FAIL() << "no failure";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.What(), DatabaseError::Kind::Connection);
        EXPECT_NE(std::string(e.what()).find("Schon geschrieben (" + std::to_string(kPushBatchRows) +
                                             " Zeilen): IDs 2000-" + std::to_string(2000 + kPushBatchRows - 1) + "."),
                  std::string::npos)
            << e.what();
    }
    const TRun gone = Pull("myisam");
    EXPECT_EQ(gone.Status, 2);
    EXPECT_NE(gone.Err.find("Keine Verbindung zur Datenbank"), std::string::npos) << gone.Err;
}

// TLS as the option file asks for it, over TCP to a server that offers it:
// used, the server's certificate checked against the authority given, and
// its name against the host with ssl-verify-server-cert.
TEST(ItemDatabaseTls, UsedWhenAskedAndTheServerCertificateChecked) {
    test::MariaDbServer server;
    if (const std::string error = server.Start(true, true); !error.empty()) {
        if (test::InCi()) FAIL() << "no MariaDB server in CI: " << error;
        GTEST_SKIP() << "no MariaDB server: " << error;
    }
    test::PutFile((server.Folder() / "tls.sql").string(),
                  "CREATE DATABASE veltrik CHARACTER SET latin1;\nUSE veltrik;\n" +
                      test::ItemTableSql("item_db2", "MyISAM", false) + "CREATE USER 'veltrik'@'%' IDENTIFIED BY '" +
                      kPassword + "';\nGRANT ALL ON veltrik.* TO 'veltrik'@'%';\n");
    const auto created = server.Client("", server.Folder() / "tls.sql");
    ASSERT_EQ(created.Status, 0) << created.Err;

    test::TempDir dir;
    const auto conf = [&](const std::string& name, const std::string& tls) {
        const std::string file = dir / (name + ".cnf");
        test::PutFile(file, "[client]\nhost=127.0.0.1\nport=" + std::to_string(server.Port()) +
                                "\nuser=veltrik\npassword=" + kPassword + "\ndatabase=veltrik\n" + tls + "\n");
        return file;
    };
    // The authority's certificate: the connection is encrypted.
    const std::string trusted = "ssl-ca=" + server.TlsCa().string();
    ItemDatabase db(ReadDatabaseSettings(conf("trusted", trusted)), std::nullopt);
    EXPECT_EQ(db.Summary().find("TLS: nein"), std::string::npos) << db.Summary();
    EXPECT_NE(db.Summary().find("TLS: "), std::string::npos) << db.Summary();
    // ssl-verify-server-cert: the certificate must also name the host, and
    // it names another.
    EXPECT_THROW(
        ItemDatabase(ReadDatabaseSettings(conf("checked", trusted + "\nssl-verify-server-cert")), std::nullopt),
        DatabaseError);

    // A certificate the given authority did not sign ends the connection.
    const std::string stranger = conf("stranger", "ssl-ca=" + server.OtherCa().string());
    EXPECT_THROW(ItemDatabase(ReadDatabaseSettings(stranger), std::nullopt), DatabaseError);
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunDb({"db", "pull", "--defaults-file", stranger}, in, out, err,
                         [](const std::string&) { return std::optional<std::string>(); }),
              2);
    EXPECT_FALSE(err.str().empty());
}

} // namespace
} // namespace veltrik
