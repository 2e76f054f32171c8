#include "common/AtomicFile.h"
#include "common/Error.h"
#include "common/LineFile.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace veltrik;
using veltrik::test::TempDir;

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

void Replace(const std::string& path, const std::string& bytes) {
    AtomicFile file(path);
    file.Write(bytes);
    file.Commit();
}

mode_t CurrentUmask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

} // namespace

TEST(AtomicFileMode, PermissionBitsStaySpecialBitsNeverCarryOver) {
    TempDir dir;
    const mode_t modes[] = {06755, 04755, 02755, 01644, 04700, 0640, 0600, 0755};
    for (mode_t mode : modes) {
        SCOPED_TRACE(std::to_string(mode));
        const std::string path = dir / "f.bin";
        WriteFileAtomically(path, "old content");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        const mode_t before = ModeOf(path) & 07777; // what the system let the fixture have
        Replace(path, "new content");
        EXPECT_EQ(ReadWholeFile(path), "new content");
        EXPECT_EQ(ModeOf(path) & 07777, before & 0777);
        fs::remove(path);
    }
}

TEST(AtomicFileMode, ALinkInTheTargetsPlaceIsReplacedNotFollowed) {
    TempDir dir;
    TempDir outside;
    const std::string target = outside / "server-binary";
    WriteFileAtomically(target, "old program");
    ASSERT_EQ(::chmod(target.c_str(), 06755), 0);
    const mode_t targetMode = ModeOf(target) & 07777;
    const std::string link = dir / "tool";
    fs::create_symlink(target, link);
    Replace(link, "server bytes");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(link)));
    EXPECT_EQ(ReadWholeFile(link), "server bytes");
    // A new file: no bit of the link's target, only the process's umask.
    EXPECT_EQ(ModeOf(link) & 07777, 0666 & ~CurrentUmask());
    EXPECT_EQ(ReadWholeFile(target), "old program");
    EXPECT_EQ(ModeOf(target) & 07777, targetMode);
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
    } cases[] = {
        {"folder missing", dir / "missing/conf.ini", "Datei oder Ordner nicht gefunden"},
        {"a folder in its place", dir / "a folder", "Ist ein Ordner"},
        {"a file in the folder's place", dir / "conf.ini/x", "Ein Teil des Pfades ist kein Ordner"},
    };
    WriteFileAtomically(dir / "conf.ini", "a file");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        try {
            Replace(c.Path, "bytes");
            ADD_FAILURE() << "no error";
        } catch (const VeltrikError& e) {
            EXPECT_EQ(std::string(e.what()), "Die Datei \"" + c.Path + "\" kann nicht geschrieben werden: " + c.Reason);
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
            EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << name;
            EXPECT_TRUE(fs::exists(file.TempPath()));
        }
        EXPECT_TRUE(fs::is_empty(dir.Path()));
    }
}

// A file of any legal name length is replaced: beyond 255 bytes in all, the
// temporary name keeps only the longest prefix of the target's name that fits
// beside the tag and the digits (never half a UTF-8 sequence), in the
// target's folder.
TEST(AtomicFileTemp, LongNamesAreReplaced) {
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
            EXPECT_EQ(fs::path(file.TempPath()).parent_path(), fs::path(path).parent_path());
            EXPECT_LE(temp.size(), 255u);
            ASSERT_EQ(temp.size(), c.kept + c.tag.size() + 8) << temp;
            EXPECT_EQ(temp.substr(0, c.kept), c.name.substr(0, c.kept));
            EXPECT_EQ(temp.substr(c.kept, c.tag.size()), c.tag);
            EXPECT_TRUE(std::regex_match(temp.substr(c.kept + c.tag.size()), std::regex("[0-9a-f]{8}"))) << temp;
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
