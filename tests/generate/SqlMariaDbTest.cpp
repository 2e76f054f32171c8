// Runs generated INSERT statements against a private MariaDB server and reads
// every row back. The server lives in a temporary folder, listens only on a
// Unix socket there, and is stopped and removed at the end.
#include "generate/ItemLine.h"

#include "TestItems.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <functional>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace veltrik {
namespace {

namespace fs = std::filesystem;
using testing::JobRow;
using testing::LocationRow;
using testing::RedRibbon;

bool InCi() {
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

std::optional<fs::path> FindProgram(std::initializer_list<const char*> names) {
    std::vector<fs::path> folders;
    if (const char* path = std::getenv("PATH")) {
        std::stringstream ss(path);
        for (std::string dir; std::getline(ss, dir, ':');)
            if (!dir.empty()) folders.emplace_back(dir);
    }
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin", "/sbin"})
        folders.emplace_back(dir);
    for (const char* name : names)
        for (const fs::path& dir : folders)
            if (access((dir / name).c_str(), X_OK) == 0) return dir / name;
    return std::nullopt;
}

std::string Quote(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

struct TShellResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class TMariaDbServer {
public:
    // Empty when the server runs; otherwise why it could not be started.
    std::string Start() {
        const auto server = FindProgram({"mariadbd", "mysqld"});
        const auto install = FindProgram({"mariadb-install-db", "mysql_install_db"});
        const auto client = FindProgram({"mariadb", "mysql"});
        if (!server || !install || !client) return "mariadbd, mariadb-install-db or mariadb not found";
        Client_ = *client;

        // A socket path must stay short, so the folder goes below /tmp when TMPDIR is long.
        fs::path base = fs::temp_directory_path();
        if (base.string().size() > 60) base = "/tmp";
        std::string pattern = (base / "veltrik-sql-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return "cannot create a temporary folder";
        Dir_ = pattern;
        Socket_ = Dir_ / "mysqld.sock";

        const bool root = geteuid() == 0;
        const std::string user = root ? " --user=root" : "";
        const std::string installCommand = Quote(install->string()) + " --no-defaults --datadir=" +
                                           Quote((Dir_ / "data").string()) + user +
                                           " --auth-root-authentication-method=normal --skip-test-db > " +
                                           Quote((Dir_ / "install.log").string()) + " 2>&1";
        if (std::system(installCommand.c_str()) != 0)
            return "mariadb-install-db failed: " + Slurp(Dir_ / "install.log");

        std::vector<std::string> args = {server->string(),
                                         "--no-defaults",
                                         "--datadir=" + (Dir_ / "data").string(),
                                         "--socket=" + Socket_.string(),
                                         "--pid-file=" + (Dir_ / "mysqld.pid").string(),
                                         "--log-error=" + (Dir_ / "error.log").string(),
                                         "--tmpdir=" + Dir_.string(),
                                         "--skip-networking",
                                         "--skip-grant-tables",
                                         "--skip-log-bin",
                                         "--innodb-use-native-aio=0"};
        if (root) args.emplace_back("--user=root");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, (Dir_ / "server.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int spawned = posix_spawn(&Pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            Pid_ = -1;
            return "cannot start mariadbd";
        }

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (waitpid(Pid_, &status, WNOHANG) == Pid_) {
                Pid_ = -1;
                return "mariadbd ended at start: " + Slurp(Dir_ / "error.log");
            }
            if (fs::exists(Socket_) && Sql("SELECT 1").Status == 0) return "";
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "mariadbd did not answer within 20 s: " + Slurp(Dir_ / "error.log");
    }

    ~TMariaDbServer() {
        if (Pid_ > 0) {
            kill(Pid_, SIGTERM);
            int status = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
            while (waitpid(Pid_, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    kill(Pid_, SIGKILL);
                    waitpid(Pid_, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        if (!Dir_.empty()) {
            std::error_code ec;
            fs::remove_all(Dir_, ec);
        }
    }

    // Runs the client with input from a file (or -e sql) in the latin1 character set.
    TShellResult Client(const std::string& options, const std::optional<fs::path>& input = std::nullopt) {
        const fs::path out = Dir_ / "client.out";
        const fs::path err = Dir_ / "client.err";
        std::string command = Quote(Client_.string()) + " --no-defaults --socket=" + Quote(Socket_.string()) +
                              " -u root --default-character-set=latin1 " + options;
        command += " < " + Quote(input ? input->string() : std::string("/dev/null"));
        command += " > " + Quote(out.string()) + " 2> " + Quote(err.string());
        TShellResult r;
        const int raw = std::system(command.c_str());
        r.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        r.Out = Slurp(out);
        r.Err = Slurp(err);
        return r;
    }

    TShellResult Sql(const std::string& sql, const std::string& database = "") {
        return Client("--batch --raw -N " + (database.empty() ? "" : Quote(database) + " ") + "-e " + Quote(sql));
    }

    fs::path Folder() const { return Dir_; }

private:
    fs::path Dir_;
    fs::path Socket_;
    fs::path Client_;
    pid_t Pid_ = -1;
};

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

struct SqlCase {
    const char* Name;
    std::function<TItemDefinition()> Item;
    // type|price_buy|price_sell|weight|attack|defence|range|slots|equip_jobs|equip_upper|
    // equip_genders|equip_locations|weapon_level|equip_level|refineable|view
    std::string Numbers;
};


const std::vector<SqlCase>& Cases() {
    static const std::vector<SqlCase> cases = {
        {"RedRibbonHexJobs",
         [] {
             auto i = RedRibbon();
             i.JobsAsHex = true;
             return i;
         },
         "5|20|10|100|NULL|3|NULL|1|3|7|2|256|NULL|10|1|0"},
        {"ApostrophesBackslashesCommasBraces",
         [] {
             TItemDefinition i;
             i.Id = "30002";
             i.ItemName = "O'Neil\\Cap";
             i.DisplayName = "a;b {c} \\' '' \\\\";
             i.Script = "bonus bStr,2; if (getrefine() > 5) { bonus bAtk,10; } mes \"It's\\n\";";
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
             i.DisplayName = "Gro\xDF\x65 \xC4pfel \x80 \x85 \x9F";
             i.Script = "mes \"\xDC\x62\x65rraschung! \xE9\xE8\";";
             i.Gender = 0;
             i.Refineable = 1;
             return i;
         },
         "0|NULL|NULL|NULL|NULL|NULL|NULL|NULL|0|7|1|0|NULL|NULL|0|0"},
        {"BlanksAroundNumbersAndEmptyFields",
         [] {
             TItemDefinition i;
             i.Id = " 30004 ";
             i.ItemName = "Blank";
             i.Price = " 20 ";
             i.Sell = "";
             i.Weight = "   ";
             i.Attack = "+7";
             i.Defence = "-3";
             i.Slots = 4;
             i.WeaponLevel = 2;
             i.ItemType = 3;
             i.Upper = "";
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
             i.Jobs.set(JobRow("Novice"));
             i.Locations.set(LocationRow("Upper"));
             i.UseJobMaskFromFile = true;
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
             i.UseJobMaskFromFile = true;
             i.ItemType = 8;
             return i;
         },
         "10|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|7|2|0|NULL|NULL|1|0"},
    };
    return cases;
}

class SqlOnMariaDb : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Server = new TMariaDbServer;
        StartError = Server->Start();
        if (!StartError.empty()) return;
        const fs::path schema = Server->Folder() / "schema.sql";
        std::ofstream(schema, std::ios::binary) << kCreateTable;
        const auto created = Server->Client("", schema);
        if (created.Status != 0) StartError = "cannot create the table: " + created.Err;
    }
    static void TearDownTestSuite() {
        delete Server;
        Server = nullptr;
    }
    void SetUp() override {
        if (StartError.empty()) return;
        if (InCi()) FAIL() << "no MariaDB server in CI: " << StartError;
        GTEST_SKIP() << "no MariaDB server: " << StartError;
    }

    static TMariaDbServer* Server;
    static std::string StartError;
};

TMariaDbServer* SqlOnMariaDb::Server = nullptr;
std::string SqlOnMariaDb::StartError;

std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

TEST_F(SqlOnMariaDb, GeneratedStatementsStoreTheItemsAsTyped) {
    // The statements go into one file the way the data file writer appends them: text and CR LF.
    TGeneratorState state;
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
    ASSERT_EQ(run.Status, 0) << run.Err;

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
    ASSERT_EQ(lines.size(), Cases().size()) << rows.Out;

    for (std::size_t k = 0; k < Cases().size(); ++k) {
        SCOPED_TRACE(Cases()[k].Name);
        const TItemDefinition& item = items[k];
        const auto f = SplitTabs(lines[k]);
        ASSERT_EQ(f.size(), 8u) << lines[k];
        EXPECT_EQ(f[0], std::to_string(30001 + k));
        EXPECT_EQ(f[1], Cases()[k].Numbers);
        EXPECT_EQ(f[2], Hex(item.ItemName));
        EXPECT_EQ(f[3], Hex(item.DisplayName));
        EXPECT_EQ(f[4], Hex(item.Script));
        EXPECT_EQ(f[5], Hex(item.EquipScript));
        EXPECT_EQ(f[6], Hex(item.UnequipScript));
        EXPECT_EQ(f[7], Hex("erstellt mit veltrik by Kaldo"));
    }
}

} // namespace
} // namespace veltrik
