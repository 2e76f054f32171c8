// The store of backups in both namings the program uses (a list file's
// "item_db2.txt.<stamp>-2" and a push's "item_db2-table.<stamp>_2.txt"): the
// names within a second, a file in the way never written over, the order
// of the names kept when backups are gone, a second name of the file or a
// copy, the files that are no backups, pruning and the failures.
#include "common/Backups.h"

#include "common/Error.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

namespace veltrik {
namespace {

namespace fs = std::filesystem;

// 21.12.2026 13:45:10 local time, and the second after.
std::time_t At(int second) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 21;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

struct TNamingCase {
    const char* Label;
    std::string Name;
    char Mark;
    std::string Extension;
    // The file names of the first three backups within 13:45:10, and the
    // first of 13:45:11.
    std::vector<std::string> Names;
    std::string NextSecond;
};

const std::vector<TNamingCase>& NamingCases() {
    static const std::vector<TNamingCase> cases = {
        {"list file",
         "item_db2.txt",
         '-',
         "",
         {"item_db2.txt.20261221-134510", "item_db2.txt.20261221-134510-2", "item_db2.txt.20261221-134510-3"},
         "item_db2.txt.20261221-134511"},
        {"push",
         "item_db2-table",
         '_',
         ".txt",
         {"item_db2-table.20261221-134510.txt", "item_db2-table.20261221-134510_2.txt",
          "item_db2-table.20261221-134510_3.txt"},
         "item_db2-table.20261221-134511.txt"},
    };
    return cases;
}

class BackupsTest : public ::testing::Test {
protected:
    TBackupNaming Naming(const TNamingCase& c) {
        TBackupNaming naming;
        naming.Folder = dir_ / "backup";
        naming.Name = c.Name;
        naming.NumberMark = c.Mark;
        naming.Extension = c.Extension;
        naming.Clock = [this] { return now_; };
        return naming;
    }
    std::string Kept(const std::string& name) const { return dir_ / ("backup/" + name); }
    std::set<std::string> Folder() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_ / "backup")) names.insert(entry.path().filename());
        return names;
    }

    test::TempDir dir_;
    std::time_t now_ = At(10);
};

TEST_F(BackupsTest, NamesWithinASecondAndAfter) {
    for (const TNamingCase& c : NamingCases()) {
        SCOPED_TRACE(c.Label);
        fs::remove_all(dir_ / "backup");
        now_ = At(10);
        const BackupStore store(Naming(c));
        for (std::size_t i = 0; i < c.Names.size(); ++i)
            EXPECT_EQ(store.Keep("version " + std::to_string(i) + "\n"), Kept(c.Names[i]));
        now_ = At(11);
        EXPECT_EQ(store.Keep("next second\n"), Kept(c.NextSecond));

        const std::vector<TBackup> listed = store.List();
        ASSERT_EQ(listed.size(), 4u);
        EXPECT_EQ(listed[0].Path, Kept(c.NextSecond));
        EXPECT_EQ(listed[0].Stamp, "20261221-134511");
        EXPECT_EQ(BackupTimeText(listed[0]), "21.12.2026 13:45:11");
        for (std::size_t i = 1; i < listed.size(); ++i) {
            // Newest first: 3, 2, 1 of 13:45:10.
            EXPECT_EQ(listed[i].Path, Kept(c.Names[3 - i]));
            EXPECT_EQ(listed[i].Number, 4 - i);
            const std::string bytes = "version " + std::to_string(3 - i) + "\n";
            EXPECT_EQ(test::GetFile(listed[i].Path), bytes);
            EXPECT_EQ(listed[i].Size, bytes.size());
        }
        // No temporary file stays.
        EXPECT_EQ(Folder().size(), 4u);
    }
}

// A name taken by something that is no backup (a folder) is passed over;
// a number is taken after the highest of the second, so that a backup
// removed in between does not make the next name sort before the newest.
TEST_F(BackupsTest, NeverOverAFileAndAfterTheHighestNumber) {
    for (const TNamingCase& c : NamingCases()) {
        SCOPED_TRACE(c.Label);
        fs::remove_all(dir_ / "backup");
        const BackupStore store(Naming(c));
        fs::create_directories(Kept(c.Names[0]));
        EXPECT_EQ(store.Keep("first\n"), Kept(c.Names[1]));
        EXPECT_TRUE(fs::is_directory(Kept(c.Names[0])));

        fs::remove_all(Kept(c.Names[0]));
        fs::remove(Kept(c.Names[1]));
        test::PutFile(Kept(c.Names[2]), "older\n");
        const std::string next = store.Keep("newer\n");
        EXPECT_EQ(fs::path(next).filename(), c.Name + ".20261221-134510" + c.Mark + "4" + c.Extension);
        EXPECT_EQ(test::GetFile(Kept(c.Names[2])), "older\n");
        EXPECT_EQ(store.List().front().Path, next);
    }
}

// With the file that holds the bytes: a second name of it, or (without
// linking) a copy as readable as the file; without a file, a new file.
TEST_F(BackupsTest, ASecondNameOfTheFileOrACopy) {
    const TNamingCase& c = NamingCases()[0];
    const BackupStore store(Naming(c));
    const std::string file = dir_ / "item_db2.txt";
    test::PutFile(file, "501,Red_Potion\r\n");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    struct stat original {};
    struct stat kept {};
    ASSERT_EQ(::stat(file.c_str(), &original), 0);

    const struct {
        const char* Label;
        bool LinkFile;
        bool SameFile;
    } cases[] = {{"linked", true, true}, {"copied", false, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Label);
        const std::string backup = store.Keep("501,Red_Potion\r\n", file, k.LinkFile);
        ASSERT_EQ(::stat(backup.c_str(), &kept), 0);
        EXPECT_EQ(kept.st_ino == original.st_ino, k.SameFile);
        EXPECT_EQ(kept.st_mode & 0777, 0640u);
        EXPECT_EQ(test::GetFile(backup), "501,Red_Potion\r\n");
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ASSERT_EQ(::stat(store.Keep("no file\n").c_str(), &kept), 0);
    EXPECT_EQ(kept.st_mode & 0777, 0666u & ~mask);
}

TEST_F(BackupsTest, FilesOfOtherNamesAreNoBackups) {
    const TNamingCase& c = NamingCases()[0];
    fs::create_directories(dir_ / "backup");
    for (const char* other : {
             "item_db2.txt",                         // no stamp
             "item_db2.txt.2026122-134510",          // stamp too short
             "item_db2.txt.20261221_134510",         // stamp without its dash
             "item_db2.txt.20261221-134510_2",       // the other naming's mark
             "item_db2.txt.20261221-134510-1",       // 1 is the name without a number
             "item_db2.txt.20261221-134510-12345",   // more than a second holds
             "item_db2.txt.20261221-134510.txt",     // an extension this naming has none of
             ".item_db2.txt.20261221-134510.1.part", // a backup being written
             "item_db.txt.20261221-134510",          // another file's
         })
        test::PutFile(dir_ / (std::string("backup/") + other), "other\n");
    fs::create_directories(dir_ / "backup/item_db2.txt.20261221-134509"); // a folder
    test::PutFile(Kept("item_db2.txt.20261221-134508-2"), "backup\n");
    const std::vector<TBackup> listed = BackupStore(Naming(c)).List();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].Number, 2u);

    TNamingCase push = NamingCases()[1];
    test::PutFile(Kept("item_db2-table.20261221-134508"), "no extension\n");
    test::PutFile(Kept("item_db2-table.20261221-134508_3.txt"), "backup\n");
    EXPECT_EQ(BackupStore(Naming(push)).List().size(), 1u);
    EXPECT_TRUE(BackupStore(Naming(push)).List().front().Path == Kept("item_db2-table.20261221-134508_3.txt"));

    fs::remove_all(dir_ / "backup");
    EXPECT_TRUE(BackupStore(Naming(c)).List().empty());
}

TEST_F(BackupsTest, PruneKeepsTheNewest) {
    const struct {
        std::size_t Kept;
        std::size_t Left;
    } cases[] = {{2, 2}, {0, 5}, {9, 5}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Kept);
        fs::remove_all(dir_ / "backup");
        TBackupNaming naming = Naming(NamingCases()[0]);
        naming.Kept = k.Kept;
        const BackupStore store(naming);
        std::vector<std::string> made;
        for (int i = 0; i < 5; ++i) {
            now_ = At(10 + i / 2);
            made.push_back(store.Keep(std::to_string(i)));
        }
        test::PutFile(Kept("item_db.txt.20261221-134501"), "another file's\n");
        store.Prune();
        const std::vector<TBackup> listed = store.List();
        ASSERT_EQ(listed.size(), k.Left);
        for (std::size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i].Path, made[made.size() - 1 - i]);
        EXPECT_TRUE(fs::exists(Kept("item_db.txt.20261221-134501")));
    }
}

// A failure names the folder or the file, or says what the naming's
// Refusal makes of the reason; nothing is left behind.
TEST_F(BackupsTest, FailuresSayWhyAndLeaveNothing) {
    const std::string folder = dir_ / "backup";
    const struct {
        const char* Label;
        std::function<void()> Arrange;
        bool Refusal;
        std::string Message;
    } cases[] = {
        {"a file named like the folder", [&] { test::PutFile(folder, "not a folder"); }, false,
         "Der Ordner " + folder + " entsteht nicht: dort steht eine Datei."},
        {"the same with a refusal", [&] { test::PutFile(folder, "not a folder"); }, true,
         "refused: " + std::string(std::strerror(ENOTDIR))},
        {"the second's numbers used up",
         [&] {
             fs::create_directories(folder);
             test::PutFile(folder + "/item_db2.txt.20261221-134510-1000", "last\n");
         },
         false, folder + "/item_db2.txt.20261221-134510-1000: " + SystemReason(EEXIST) + "."},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Label);
        fs::remove_all(folder);
        k.Arrange();
        const std::set<std::string> before = fs::is_directory(folder) ? Folder() : std::set<std::string>{};
        TBackupNaming naming = Naming(NamingCases()[0]);
        if (k.Refusal) naming.Refusal = [](int err) { return "refused: " + std::string(std::strerror(err)); };
        try {
            BackupStore(naming).Keep("bytes\n");
            ADD_FAILURE() << "kept";
        } catch (const VeltrikError& e) {
            EXPECT_EQ(std::string(e.what()), k.Message);
        }
        if (fs::is_directory(folder)) {
            EXPECT_EQ(Folder(), before);
        }
    }
}

} // namespace
} // namespace veltrik
