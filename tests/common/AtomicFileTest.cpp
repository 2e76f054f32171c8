/*
 * Runs AtomicFile against real files in temporary folders and looks at what is left on disk:
 * content, permission bits, owner, links and stray temporaries. Writing goes through a temporary
 * file beside the final place, which takes over the target's name on Commit and vanishes with the
 * object when there was no Commit. That is why many tests put the AtomicFile in its own block and
 * inspect the folder only after it. Failures arrive as VeltrikError and are compared word for word
 * with the German message. Checks on rights run in a callback as an ordinary user, since root
 * would pass them regardless, and are skipped where no such user is available.
 */
#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/LineFile.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using namespace veltrik;
using veltrik::test::TempDir;

namespace {

// Uses lstat, so a link describes itself and not its target. The result still holds the file type
// bits, which is why callers mask it with 07777. A failed lstat is recorded but does not end the
// test.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

// Relies on the defaults for the tag and for links, so a link is followed. A VeltrikError from any
// of the three steps reaches the caller, which lets the failure tests wrap this one call.
void Replace(const std::string& path, const std::string& bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

mode_t CurrentUmask() {
    // The umask can only be read by setting it, so it is set to 0 and put back at once. It belongs
    // to the whole process: a file created by another thread between the two calls would get no
    // mask at all.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

TEST(AtomicFileMode, PermissionBitsStaySpecialBitsNeverCarryOver) {
    TempDir dir;
    const mode_t modes[] = {06755, 04755, 02755, 01644, 04700, 0640, 0600, 0755};
    for (mode_t mode : modes) {
        // The trace shows the mode in decimal: 0640 appears as 416.
        SCOPED_TRACE(std::to_string(mode));
        const std::string path = dir / "f.bin";
        WriteFileAtomically(path, "old content");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        // Read back instead of using mode, because chmod may silently drop a bit, such as setgid
        // when the caller is not in the file's group.
        const mode_t before = ModeOf(path) & 07777; // what the system let the fixture have
        Replace(path, "new content");
        EXPECT_EQ(ReadWholeFile(path), "new content");
        // For 06755 the expected mode is 0755: setuid and setgid go, the nine permission bits
        // stay.
        EXPECT_EQ(ModeOf(path) & 07777, before & 0777);
        // The next round must create the file afresh, not inherit this round's mode.
        fs::remove(path);
    }
}

// A file reached through links is written where they end, beside itself:
// the links stay as they were, and so do the file's rights.
TEST(AtomicFileLinks, TheFileALinkEndsInIsReplacedInItsFolder) {
    TempDir dir;
    fs::create_directories(dir / "db");
    fs::create_directories(dir / "real");
    const std::string real = dir / "real/item_db2.txt";
    const struct {
        const char* Case;
        std::vector<std::pair<std::string, std::string>> Links; // link, what it holds; the first is written
        std::string Written;                                    // the file replaced
        // A link lying directly in dir, such as "up", is not counted. The chain gives 4: two links
        // in db/, chain2 and the file itself in real/.
        std::ptrdiff_t Entries;                                 // in db/ and real/ afterwards
        bool Exists = true;
    } cases[] = {
        {"plain file", {}, real, 1},
        {"link to another folder", {{dir / "db/item_db2.txt", real}}, real, 2},
        {"relative link", {{dir / "db/item_db2.txt", "../real/item_db2.txt"}}, real, 2},
        {"chain of links",
         {{dir / "db/item_db2.txt", "chain1"}, {dir / "db/chain1", "../real/chain2"}, {dir / "real/chain2", real}},
         real,
         4},
        {"link through a linked folder",
         {{dir / "db/item_db2.txt", "../up/real/item_db2.txt"}, {dir / "up", "."}},
         dir / "up/real/item_db2.txt",
         2},
        {"link to no file yet", {{dir / "db/item_db2.txt", "../real/new.txt"}}, dir / "real/new.txt", 3, false},
    };
    // Resolved on both sides of the comparison, so that a link somewhere in the path, such as up/,
    // does not make the same folder look different.
    const fs::path realFolder = fs::canonical(dir / "real");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        WriteFileAtomically(real, "old content");
        ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
        // create_symlink takes what the link holds first and the link's own path second. The
        // target need not exist, which the last case uses.
        for (const auto& [link, to] : c.Links) fs::create_symlink(to, link);
        const std::string target = c.Links.empty() ? real : c.Links.front().first;
        {
            AtomicFile file(target);
            EXPECT_EQ(file.TargetPath(), target);
            EXPECT_EQ(fs::canonical(fs::path(file.TempPath()).parent_path()), realFolder);
            // weakly_canonical accepts a last part that does not exist, and new.txt is only
            // created by Commit; canonical would throw here.
            EXPECT_EQ(fs::weakly_canonical(file.WrittenPath()), fs::weakly_canonical(c.Written));
            file.Write("new content");
            file.Commit();
        }
        EXPECT_EQ(ReadWholeFile(target), "new content");
        EXPECT_EQ(ReadWholeFile(c.Written), "new content");
        for (const auto& [link, to] : c.Links) {
            EXPECT_TRUE(fs::is_symlink(link)) << link;
            // Compares the text stored in the link, so a relative link must still be relative.
            EXPECT_EQ(fs::read_symlink(link), to) << link;
        }
        // When the link led to a file that did not exist, real is a bystander and must keep its
        // old bytes.
        if (c.Exists) {
            EXPECT_EQ(ModeOf(real) & 07777, 0640u);
        } else {
            EXPECT_EQ(ReadWholeFile(real), "old content");
        }
        // Nothing but the links and the files: no temporary stays.
        std::ptrdiff_t entries = 0;
        // A default-constructed directory_iterator is the end, so distance counts the entries of
        // the folder.
        for (const char* folder : {"db", "real"}) entries += std::distance(fs::directory_iterator(dir / folder), {});
        EXPECT_EQ(entries, c.Entries);
        // Later cases reuse the same link names, and create_symlink fails on a name that exists.
        // Removing new.txt where it was never made is no error.
        for (const auto& [link, to] : c.Links) fs::remove(link);
        fs::remove(dir / "real/new.txt");
    }
}

TEST(AtomicFileLinks, LinksInACircleAreRefused) {
    TempDir dir;
    // a leads to b and b back to a, so following them never reaches a file.
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    try {
        Replace(dir / "a", "bytes");
        // Reached only if Replace did not throw; without it a silent success would pass the test.
        ADD_FAILURE() << "written";
    } catch (const VeltrikError& e) {
        EXPECT_EQ(std::string(e.what()), "Die Datei \"" + (dir / "a") +
                                             "\" kann nicht geschrieben werden: Zu viele symbolische Verkn\xFCpfungen");
    }
    EXPECT_TRUE(fs::is_symlink(dir / "a"));
    EXPECT_TRUE(fs::is_symlink(dir / "b"));
}

// The updater's targets come from a server: there a link in the target's
// place is replaced, and what it points to left alone.
TEST(AtomicFileLinks, ALinkAskedToBeReplacedIsReplacedNotFollowed) {
    TempDir dir;
    TempDir outside;
    const std::string target = outside / "server-binary";
    WriteFileAtomically(target, "old program");
    ASSERT_EQ(::chmod(target.c_str(), 06755), 0);
    // Taken after the chmod, as the system may not have granted the special bits; the end of the
    // test compares with what was really set.
    const mode_t targetMode = ModeOf(target) & 07777;
    const std::string link = dir / "tool";
    fs::create_symlink(target, link);
    {
        AtomicFile file(link, AtomicFile::kTempTag, AtomicFile::Links::Replace);
        // With Links::Replace the path written is the link's own, where the default would give the
        // file it ends in.
        EXPECT_EQ(file.WrittenPath(), link);
        file.Write("server bytes");
        file.Commit();
    }
    // symlink_status does not follow links, so this holds only if the link itself has become a
    // regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
    EXPECT_EQ(ReadWholeFile(link), "server bytes");
    // A new file: no bit of the link's target, only the process's umask.
    EXPECT_EQ(ModeOf(link) & 07777, 0666 & ~CurrentUmask());
    EXPECT_EQ(ReadWholeFile(target), "old program");
    EXPECT_EQ(ModeOf(target) & 07777, targetMode);
}

// Owner and group stay where the writer may set them (root: always), the
// permission bits always, also for an ordinary user replacing another's
// file in a folder open to all.
TEST(AtomicFileMode, OwnerGroupAndModeOfTheReplacedFileStay) {
    TempDir dir;
    // The ordinary user further down must be able to create the temporary here and rename it,
    // which takes write permission on the folder.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::string path = dir / "conf.ini";
    const auto Owner = [&] {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return std::pair<uid_t, gid_t>(st.st_uid, st.st_gid);
    };
    // Only root may give a file to another user. A file newly made by root would belong to root,
    // so finding 65534 afterwards shows that the owner was carried over.
    if (::geteuid() == 0) {
        WriteFileAtomically(path, "old");
        ASSERT_EQ(::chown(path.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
        Replace(path, "new");
        EXPECT_EQ(Owner(), (std::pair<uid_t, gid_t>(65534, 65534)));
        EXPECT_EQ(ModeOf(path) & 07777, 0640u);
        // Makes the second half start from a file owned by the running user, not by 65534.
        fs::remove(path);
    }
    // Another's file, writable by all: written by an ordinary user, it
    // becomes theirs, and keeps its mode (the umask would make it 0644).
    WriteFileAtomically(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const auto before = Owner();
    // With 022 a file created as 0666 comes out as 0644, so 0666 at the end proves the mode was
    // set explicitly. The old mask is put back before the first check that can leave the test.
    const mode_t mask = ::umask(022);
    const int result = test::AsOrdinaryUser([&] {
        try {
            Replace(path, "new");
        } catch (const VeltrikError&) {
            return 1;
        }
        return 0;
    });
    ::umask(mask);
    if (result == test::kNoOrdinaryUser) GTEST_SKIP() << "cannot become an ordinary user";
    ASSERT_EQ(result, 0);
    EXPECT_EQ(ReadWholeFile(path), "new");
    EXPECT_EQ(ModeOf(path) & 07777, 0666u);
    // Without root, the user before and after may be the same, so a change of owner can only be
    // expected here.
    if (::geteuid() == 0) {
        EXPECT_NE(Owner(), before);
    }
}

// A file that may not be written is refused, also through a link, before
// anything is written; the message names the link and where it ends.
TEST(AtomicFileFailure, AReadOnlyFileIsRefusedAndKept) {
    TempDir dir;
    // Both folders are open to all, so the refusal can only stem from the file's own 0444.
    // Renaming over a file needs rights on the folder alone and would succeed without a check of
    // the file.
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    fs::create_directories(dir / "real");
    ASSERT_EQ(::chmod((dir / "real").c_str(), 0777), 0);
    const std::string real = dir / "real/item_db2.txt";
    const std::string link = dir / "item_db2.txt";
    WriteFileAtomically(real, "old");
    ASSERT_EQ(::chmod(real.c_str(), 0444), 0);
    // The link holds a relative path, yet the expected message names its end as a full path.
    fs::create_symlink("real/item_db2.txt", link);
    const struct {
        std::string Path;
        std::string Message;
    } cases[] = {
        {real, "Die Datei \"" + real + "\" kann nicht geschrieben werden: Zugriff verweigert"},
        {link, "Die Datei \"" + link + "\" (Verkn\xFCpfung auf \"" + dir.Path() +
                   "/real/item_db2.txt\") kann nicht geschrieben werden: Zugriff verweigert"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // 0: written, 1: the message, 2: another message
        const int result = test::AsOrdinaryUser([&] {
            try {
                Replace(c.Path, "new");
                return 0;
            } catch (const VeltrikError& e) {
                // The callback hands back only a number, so a differing text is printed here,
                // where it can still be seen.
                if (e.what() != c.Message) std::fprintf(stderr, "%s\n", e.what());
                return e.what() == c.Message ? 1 : 2;
            }
        });
        if (result == test::kNoOrdinaryUser) GTEST_SKIP() << "cannot become an ordinary user";
        EXPECT_EQ(result, 1);
        EXPECT_EQ(ReadWholeFile(real), "old");
        EXPECT_TRUE(fs::is_symlink(link));
        // Looks in real/ because a temporary for either path would be created beside the file, not
        // beside the link.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir / "real"), {}), 1) << "no temporary left";
    }
}

// Failures are worded as the other file functions word them: the file's
// path, what failed, and the reason in German.
TEST(AtomicFileFailure, NamesThePathAndTheReason) {
    TempDir dir;
    fs::create_directory(dir / "a folder");
    const struct {
        const char* Case;
        std::string Path;
        std::string Reason;
        std::string LinkTo = {};
    } cases[] = {
        {"folder missing", dir / "missing/conf.ini", "Datei oder Ordner nicht gefunden"},
        {"a folder in its place", dir / "a folder", "Ist ein Ordner"},
        {"a file in the folder's place", dir / "conf.ini/x", "Ein Teil des Pfades ist kein Ordner"},
        {"a link into a missing folder", dir / "dangling", "Datei oder Ordner nicht gefunden",
         dir / "missing/item_db2.txt"},
    };
    // The link can be created although its folder is missing; the error shows up only when the
    // write follows it.
    fs::create_symlink(dir / "missing/item_db2.txt", dir / "dangling");
    // Makes conf.ini a regular file, so the path conf.ini/x has a file where a folder is needed.
    WriteFileAtomically(dir / "conf.ini", "a file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        try {
            Replace(c.Path, "bytes");
            ADD_FAILURE() << "no error";
        } catch (const VeltrikError& e) {
            // Only a path that is a link gets the part in brackets; for the other cases it is
            // empty.
            const std::string linked = c.LinkTo.empty() ? "" : " (Verkn\xFCpfung auf \"" + c.LinkTo + "\")";
            EXPECT_EQ(std::string(e.what()),
                      "Die Datei \"" + c.Path + "\"" + linked + " kann nicht geschrieben werden: " + c.Reason);
        }
    }
}

TEST(AtomicFileTemp, NamedByTagAndRemovedWithoutCommit) {
    TempDir dir;
    const std::string path = dir / "t.bin";
    struct Case {
        const char* tag;
        const char* pattern;
    };
    const Case cases[] = {{AtomicFile::kTempTag, R"(t\.bin\.part[0-9a-f]{8})"},
                          {".update.part", R"(t\.bin\.update\.part[0-9a-f]{8})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        {
            AtomicFile file(path, c.tag);
            file.Write("half");
            const std::string name = fs::path(file.TempPath()).filename().string();
            // regex_match must cover the whole name: the target's name, the tag and exactly eight
            // lower-case hex digits.
            EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << name;
            EXPECT_TRUE(fs::exists(file.TempPath()));
        }
        // Empty means both that the temporary was removed and that the target never appeared.
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
}

// A file of any legal name length is replaced: beyond 255 bytes in all, the
// temporary name keeps only the longest prefix of the target's name that fits
// beside the tag and the digits (never half a UTF-8 sequence), in the
// target's folder.
TEST(AtomicFileTemp, LongNamesAreReplaced) {
    // The prefix kept is 255 minus 8 digits minus the tag: 242 bytes beside a tag of 5, 235 beside
    // ".update.part" with its 12. In the two-byte name, byte 235 would be the first half of an é,
    // so 234 bytes are kept, that is 117 whole letters.
    TempDir dir;
    const std::string update = ".update.part";
    const std::string e = "\xC3\xA9"; // é in UTF-8
    std::string twoByteName;
    for (int i = 0; i < 125; ++i) twoByteName += e;
    twoByteName += ".bin"; // 254 bytes
    struct Case {
        std::string name;
        std::string tag;
        std::size_t kept; // bytes of the name in the temporary name
    };
    const auto Name = [](std::size_t length) {
        std::string s;
        // Fills up to four bytes short of length and leaves those for ".bin". A length below 4
        // would wrap around, as the type is unsigned.
        for (std::size_t i = 0; s.size() < length - 4; ++i) s += static_cast<char>('a' + i % 26);
        return s + ".bin";
    };
    const Case cases[] = {
        {Name(242), AtomicFile::kTempTag, 242},
        {Name(243), AtomicFile::kTempTag, 242},
        {Name(250), AtomicFile::kTempTag, 242},
        {Name(255), AtomicFile::kTempTag, 242},
        {Name(235), update, 235},
        {Name(236), update, 235},
        {Name(250), update, 235},
        {Name(255), update, 235},
        {twoByteName, update, 234},
        {twoByteName, AtomicFile::kTempTag, 242},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.name.size()) + " bytes, " + c.tag);
        const std::string path = dir / c.name;
        WriteFileAtomically(path, "old content");
        {
            AtomicFile file(path, c.tag);
            file.Write("new ");
            const std::string temp = fs::path(file.TempPath()).filename().string();
            // The same folder means the same file system, without which a rename could not replace
            // the target in one step.
            EXPECT_EQ(fs::path(file.TempPath()).parent_path(), fs::path(path).parent_path());
            EXPECT_LE(temp.size(), 255u);
            // Fatal on purpose: the substr calls below would throw on a name that is too short.
            ASSERT_EQ(temp.size(), c.kept + c.tag.size() + 8) << temp;
            EXPECT_EQ(temp.substr(0, c.kept), c.name.substr(0, c.kept));
            EXPECT_EQ(temp.substr(c.kept, c.tag.size()), c.tag);
            EXPECT_TRUE(std::regex_match(temp.substr(c.kept + c.tag.size()), std::regex("[0-9a-f]{8}"))) << temp;
            // Checked between two writes: until Commit a reader of the target sees the complete
            // old content.
            EXPECT_EQ(ReadWholeFile(path), "old content");
            file.Write("content");
            file.Commit();
        }
        EXPECT_EQ(ReadWholeFile(path), "new content");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path())) names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{c.name});
        fs::remove(path);
    }
}
