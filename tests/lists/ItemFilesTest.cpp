// Saves of item database files that another program changes too: the merge
// of a list's changes with the file's, the lock that keeps two programs
// apart, and the backups kept before each write.
#include "lists/ItemFiles.h"

#include "common/Error.h"
#include "common/FileLock.h"
#include "common/LineFile.h"
#include "generate/ItemLine.h"
#include "TestItemLine.h"
#include "lists/DataFiles.h"
#include "lists/ItemList.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace veltrik {
namespace {

namespace fs = std::filesystem;
using test::GetFile;
using test::PutFile;
using test::TempDir;
using Lines = std::vector<std::string>;

std::string Replaced(std::string text, const std::string& generated) {
    for (std::size_t at; (at = text.find("<G>")) != std::string::npos;) text.replace(at, 3, generated);
    return text;
}

// Runs fn as an ordinary user (in a child process when the tests run as
// root, which may write anywhere) and returns its result; 100 when no
// ordinary user can be become.
int AsOrdinaryUser(const std::function<int()>& fn) {
    if (geteuid() != 0) return fn();
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        _exit(fn());
    }
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// A db folder that is also the working folder (where backup/ goes), with
// item_db.txt of five lines loaded into a list.
struct Folder {
    TempDir dir;
    std::string path = dir / "item_db.txt";
    ItemList list{ListKind::ItemDb};
    TItemDefinition item;
    TGeneratorState state;
    TItemTexts texts;

    explicit Folder(const std::string& file = "1,a\n2,b\n3,c\n4,d\n5,e\n") {
        dir.EnterAsCurrentDirectory();
        PutFile(path, file);
        list.LoadList(dir.Path());
        test::MakeRedRibbon(item);
    }
    // "überschreiben" of the line at `position`: the generated line replaces
    // it and the list is saved.
    void Overwrite(std::size_t position) {
        list.Select(position);
        list.OverwriteSelected(item, state, texts, dir.Path());
    }
    std::string Generated() const { return test::ItemLineOf(item); }
};

// The list's save after another program changed the file since the load:
// what it changed stays, lines both changed are asked about.
TEST(ItemListMerge, ASaveKeepsWhatAnotherProgramChangedSince) {
    enum class Own { OverwriteLine2, AddLine, Nothing };
    const struct {
        const char* Name;
        std::string Outside; // the file after the other program's edit
        Own Change;
        std::optional<ConflictChoice> Answer; // the question's answer, when it is asked
        std::string Expected;                 // <G>: the generated line
        bool Written;                         // the file replaced (a backup kept)
    } cases[] = {
        {"another line changed", "1,a\n2,b\n3,c\n4,D\n5,e\n", Own::OverwriteLine2, {},
         "1,a\n<G>\n3,c\n4,D\n5,e\n", true},
        {"the same line, mine kept", "1,a\n2,B\n3,c\n4,d\n5,e\n", Own::OverwriteLine2, ConflictChoice::KeepMine,
         "1,a\n<G>\n3,c\n4,d\n5,e\n", true},
        {"the same line, the file's kept", "1,a\n2,B\n3,c\n4,D\n5,e\n", Own::OverwriteLine2,
         ConflictChoice::KeepFile, "1,a\n2,B\n3,c\n4,D\n5,e\n", false},
        {"the same line, cancelled", "1,a\n2,B\n3,c\n4,d\n5,e\n", Own::OverwriteLine2, ConflictChoice::Cancel,
         "1,a\n2,B\n3,c\n4,d\n5,e\n", false},
        {"a line appended", "1,a\n2,b\n3,c\n4,d\n5,e\n6,f\n", Own::OverwriteLine2, {},
         "1,a\n<G>\n3,c\n4,d\n5,e\n6,f\n", true},
        {"a line deleted", "1,a\n2,b\n3,c\n5,e\n", Own::OverwriteLine2, {}, "1,a\n<G>\n3,c\n5,e\n", true},
        {"both appended: the file's first", "1,a\n2,b\n3,c\n4,d\n5,e\n9,z\n", Own::AddLine, {},
         "1,a\n2,b\n3,c\n4,d\n5,e\n9,z\n<G>\n", true},
        {"nothing of its own", "1,a\n2,b\n3,c\n4,D\n5,e\n", Own::Nothing, {}, "1,a\n2,b\n3,c\n4,D\n5,e\n", false},
        {"the other program's line ends kept", "1,a\n2,b\n3,c\r\n4,D\n5,e\n", Own::AddLine, {},
         "1,a\n2,b\n3,c\r\n4,D\n5,e\n<G>\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Folder f;
        std::vector<TLineConflict> asked;
        f.list.SetConflictResolver([&](const TLineConflict& conflict) {
            asked.push_back(conflict);
            return c.Answer.value_or(ConflictChoice::Cancel);
        });
        PutFile(f.path, c.Outside);
        const std::string g = f.Generated();
        bool saved = true;
        switch (c.Change) {
        case Own::OverwriteLine2: f.Overwrite(1); break;
        case Own::AddLine:
            f.list.AddLine(g);
            saved = f.list.SaveList(f.dir.Path());
            break;
        case Own::Nothing: saved = f.list.CloseList(true, f.dir.Path()); break;
        }
        const std::string expected = Replaced(c.Expected, g);
        EXPECT_EQ(GetFile(f.path), expected);
        ASSERT_EQ(asked.size(), c.Answer ? 1u : 0u);
        if (c.Answer) {
            // The question names the line and both versions.
            EXPECT_EQ(asked[0].Line, 2u);
            EXPECT_EQ(asked[0].Mine, Lines{g});
            EXPECT_EQ(asked[0].File, Lines{"2,B"});
            const std::string text = ConflictQuestionText(asked[0]);
            for (const std::string& part : {std::string("Zeile 2"), g, std::string("2,B"), f.path})
                EXPECT_NE(text.find(part), std::string::npos) << text;
        }
        const std::vector<TBackup> backups = ListBackups(f.path);
        if (c.Written) {
            // The other program's version is the backup.
            ASSERT_EQ(backups.size(), 1u);
            EXPECT_EQ(GetFile(backups[0].Path), c.Outside);
        } else {
            EXPECT_TRUE(backups.empty());
        }
        if (c.Answer == ConflictChoice::Cancel) {
            // Nothing written, and the list keeps its change to save later.
            EXPECT_TRUE(f.list.Unsaved());
            EXPECT_EQ(f.list.Lines()[1], g);
        } else {
            EXPECT_TRUE(saved);
            EXPECT_FALSE(f.list.Unsaved());
            // The list shows the file as the save left it.
            EXPECT_EQ(f.list.Lines(), SplitLines(expected));
        }
    }
}

// Two instances on one folder (the reported case): A overwrites one line, B,
// loaded before, then another; both changes stay.
TEST(ItemListMerge, TwoInstancesOverwritingOneAfterTheOther) {
    Folder a;
    ItemList b(ListKind::ItemDb);
    b.LoadList(a.dir.Path());
    a.Overwrite(1);
    const std::string g = a.Generated();
    a.item.Id = "30002";
    const std::string g2 = a.Generated();
    b.Select(3);
    b.OverwriteSelected(a.item, a.state, a.texts, a.dir.Path());
    EXPECT_EQ(GetFile(a.path), "1,a\n" + g + "\n3,c\n" + g2 + "\n5,e\n");
    EXPECT_EQ(b.Lines(), (Lines{"1,a", g, "3,c", g2, "5,e"}));
}

// Without a question to ask (no window), lines both changed refuse the save
// with a message naming the line.
TEST(ItemListMerge, AConflictWithoutAResolverRefusesTheSave) {
    Folder f;
    PutFile(f.path, "1,a\n2,B\n3,c\n4,d\n5,e\n");
    try {
        f.Overwrite(1);
        FAIL() << "no error";
    } catch (const VeltrikError& e) {
        const std::string message = e.what();
        EXPECT_NE(message.find("Zeile 2"), std::string::npos) << message;
        EXPECT_NE(message.find("2,B"), std::string::npos) << message;
    }
    EXPECT_EQ(GetFile(f.path), "1,a\n2,B\n3,c\n4,d\n5,e\n");
}

// Two programs writing `path`: `second` runs in a process of its own once
// this one holds the file's lock, and gets the call its wait for the lock
// makes (that tells this process it waits); `first`, this process's write,
// runs while the lock is held, then the lock is given up. The second's exit
// code goes to `code`, whether it waited for the lock to `waited`.
void RaceForTheLock(const std::string& path, const std::function<int(const std::function<void()>& waiting)>& second,
                    const std::function<void()>& first, int& code, bool& waited) {
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toParent[0]);
        close(toChild[1]);
        char go = 0;
        if (read(toChild[0], &go, 1) != 1) _exit(4);
        _exit(second([&] {
            if (write(toParent[1], "w", 1) != 1) _exit(3);
        }));
    }
    close(toParent[1]);
    close(toChild[0]);
    // Taken after the fork: a lock the child inherited would be its own too.
    std::optional<FileLock> held(std::in_place, path);
    ASSERT_TRUE(held->Held());
    ASSERT_EQ(write(toChild[1], "g", 1), 1);
    close(toChild[1]);
    // The child is waiting for the lock (or, without one, already done).
    char got = 0;
    waited = read(toParent[0], &got, 1) == 1;
    close(toParent[0]);
    first();
    held.reset();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    code = WEXITSTATUS(status);
}

// The lock holds a second program's save back while the first one reads,
// changes and replaces the file: the waiting save (a process of its own)
// reads the file only after the first has replaced it.
TEST(ItemListMerge, TheLockHoldsTwoProcessesApart) {
    Folder f;
    int code = -1;
    bool waited = false;
    ASSERT_NO_FATAL_FAILURE(RaceForTheLock(
        f.path,
        [&](const std::function<void()>& waiting) {
            try {
                f.list.SetLockWaiting(waiting);
                f.Overwrite(1);
            } catch (const std::exception&) {
                return 2;
            }
            return 0;
        },
        // The first program's write, while it holds the lock.
        [&] { PutFile(f.path, "1,a\n2,b\n3,c\n4,D\n5,e\n"); }, code, waited));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(waited) << "the second save did not wait for the lock";
    EXPECT_EQ(GetFile(f.path), "1,a\n" + f.Generated() + "\n3,c\n4,D\n5,e\n");
}

// "IN TXT DATEN EINFÜGEN" appends to item_db2.txt under the same lock: an
// append never falls between another save's reading and replacing of the
// file, where the replace would drop it.
TEST(ItemFiles, TheDataFilesAppendWaitsForTheLock) {
    Folder f;
    const std::string path = f.dir / "item_db2.txt";
    PutFile(path, "1,a\n");
    int code = -1;
    bool waited = false;
    ASSERT_NO_FATAL_FAILURE(RaceForTheLock(
        path,
        [&](const std::function<void()>& waiting) {
            TItemTexts texts;
            texts.ItemLine = "30001,appended";
            return WriteDataFiles(texts, DataFileChoice().set(0), f.dir.Path(), f.dir.Path(), waiting).Ok ? 0 : 2;
        },
        // A save replacing the file while it holds the lock.
        [&] { WriteFileAtomically(path, "1,A\n"); }, code, waited));
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(waited) << "the append did not wait for the lock";
    EXPECT_EQ(GetFile(path), "1,A\n30001,appended\n");
}

// A file that may not be written: refused before a backup is made, the file
// as it was.
TEST(ItemFiles, AReadOnlyTargetIsRefusedWithoutABackup) {
    Folder f;
    ASSERT_EQ(chmod(f.dir.Path().c_str(), 0777), 0);
    ASSERT_EQ(chmod(f.path.c_str(), 0444), 0);
    // 0: written, 1: refused naming the file, no backup; 2: otherwise
    const int result = AsOrdinaryUser([&] {
        try {
            const std::string bytes = "new\n";
            ReplaceItemFile(f.path, [&](const std::optional<std::string>&) { return &bytes; });
            return 0;
        } catch (const VeltrikError& e) {
            return std::string(e.what()).find(f.path) != std::string::npos && ListBackups(f.path).empty() ? 1 : 2;
        }
    });
    if (result == 100) GTEST_SKIP() << "cannot become an ordinary user";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GetFile(f.path), "1,a\n2,b\n3,c\n4,d\n5,e\n");
}

// No backup, no write: the save is refused with a message that says why,
// the file and the list stay as they were.
TEST(ItemFiles, AFailedBackupRefusesTheWrite) {
    const struct {
        const char* Name;
        bool FileNamedBackup; // else a backup folder that may not be written
    } cases[] = {{"a file named backup", true}, {"a backup folder without write access", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Folder f;
        ASSERT_EQ(chmod(f.dir.Path().c_str(), 0777), 0);
        ASSERT_EQ(chmod(f.path.c_str(), 0666), 0);
        if (c.FileNamedBackup) {
            PutFile(f.dir / "backup", "not a folder");
        } else {
            fs::create_directory(f.dir / "backup");
            ASSERT_EQ(chmod((f.dir / "backup").c_str(), 0555), 0);
        }
        f.list.AddLine("6,f");
        // 1: refused naming the backup folder; 0: saved; 2: refused otherwise
        const int result = AsOrdinaryUser([&] {
            try {
                f.list.SaveList(f.dir.Path());
                return 0;
            } catch (const VeltrikError& e) {
                const std::string message = e.what();
                return message.find("Sicherung") != std::string::npos &&
                               message.find("\"backup\"") != std::string::npos &&
                               message.find(f.path) != std::string::npos
                           ? 1
                           : 2;
            }
        });
        if (result == 100) GTEST_SKIP() << "cannot become an ordinary user";
        EXPECT_EQ(result, 1);
        EXPECT_EQ(GetFile(f.path), "1,a\n2,b\n3,c\n4,d\n5,e\n");
        // No temporary file left: the file, its lock and backup.
        EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.Path()), {}), 3);
        if (c.FileNamedBackup) {
            // Also in this process (the child above was another one).
            EXPECT_THROW(f.list.SaveList(f.dir.Path()), VeltrikError);
            EXPECT_TRUE(f.list.Unsaved());
            EXPECT_EQ(f.list.Lines().back(), "6,f");
        }
    }
}

// Each write keeps the version before it; the newest 20 stay, a second
// write within the same second never replaces the first one's backup, and
// files in backup/ that are no backup of this file are left alone.
TEST(ItemFiles, BackupsArePrunedToTheNewestTwenty) {
    TempDir dir;
    dir.EnterAsCurrentDirectory();
    const std::string path = dir / "item_db2.txt";
    PutFile(path, "version 0\n");
    fs::create_directory(dir / "backup");
    const Lines others{"item_db.txt.20000101-000000", "item_db2.txt.notes", "item_db2.txt.20000101-000000-x"};
    for (const std::string& other : others) PutFile(dir / ("backup/" + other), "other\n");
    for (int version = 1; version <= 25; ++version) {
        const std::string bytes = "version " + std::to_string(version) + "\n";
        ASSERT_TRUE(ReplaceItemFile(path, [&](const std::optional<std::string>& current) {
            EXPECT_EQ(current, "version " + std::to_string(version - 1) + "\n");
            return &bytes;
        }));
    }
    const std::vector<TBackup> backups = ListBackups(path);
    ASSERT_EQ(backups.size(), kBackupsKept);
    // Newest first: versions 24 down to 5, each once.
    std::set<std::string> names;
    for (std::size_t i = 0; i < backups.size(); ++i) {
        EXPECT_EQ(GetFile(backups[i].Path), "version " + std::to_string(24 - i) + "\n");
        EXPECT_EQ(backups[i].Size, GetFile(backups[i].Path).size());
        names.insert(fs::path(backups[i].Path).filename().string());
    }
    EXPECT_EQ(names.size(), kBackupsKept);
    for (const std::string& other : others) EXPECT_TRUE(fs::exists(dir / ("backup/" + other))) << other;
    // The name: the file's, the time, and a number after the first of a second.
    const std::string first = fs::path(backups.back().Path).filename().string();
    EXPECT_EQ(first.rfind("item_db2.txt.", 0), 0u) << first;
    EXPECT_EQ(BackupTimeText(backups[0]).size(), std::string("21.12.2026 13:45:10").size());
    // Nothing composed, nothing written and no backup.
    EXPECT_FALSE(ReplaceItemFile(path, [](const std::optional<std::string>&) { return nullptr; }));
    EXPECT_EQ(ListBackups(path).size(), kBackupsKept);
    EXPECT_EQ(ListBackups(path)[0].Path, backups[0].Path);
}

// "Sicherungen…": a backup put back is a write like any other, with a
// backup of the version it replaces; the list shows the restored lines.
TEST(ItemFiles, ARestoreIsAWriteWithABackup) {
    Folder f("1,old\n");
    f.list.AddLine("2,new");
    ASSERT_TRUE(f.list.SaveList(f.dir.Path()));
    std::vector<TBackup> backups = f.list.Backups(f.dir.Path());
    ASSERT_EQ(backups.size(), 1u);
    f.list.AddLine("3,unsaved");
    f.list.RestoreBackup(f.dir.Path(), backups[0]);
    EXPECT_EQ(GetFile(f.path), "1,old\n");
    EXPECT_EQ(f.list.Lines(), Lines{"1,old"});
    EXPECT_FALSE(f.list.Unsaved());
    backups = f.list.Backups(f.dir.Path());
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(GetFile(backups[0].Path), "1,old\n2,new\n");
    EXPECT_EQ(GetFile(backups[1].Path), "1,old\n");
    // The restored file is the list's base: a save without changes writes nothing.
    ASSERT_TRUE(f.list.SaveList(f.dir.Path()));
    EXPECT_EQ(f.list.Backups(f.dir.Path()).size(), 2u);
}

} // namespace
} // namespace veltrik
