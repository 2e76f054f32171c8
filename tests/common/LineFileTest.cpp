#include "common/Error.h"
#include "common/LineFile.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace veltrik;
namespace fs = std::filesystem;

namespace {
using test::AsOrdinaryUser;
using test::GetFile;
using test::PutFile;
using test::TempDir;

TEST(LineSplitter, PiecesSplitAsTheWholeText) {
    for (const std::string text :
         {std::string("a\r\nb"), std::string("a\r\n\r\nb\r\n"), std::string("\r\r\n\n"), std::string("x\ry\nz\r"),
          std::string(""), std::string("one line"), std::string("\xE4\r\n\x81\n")}) {
        SCOPED_TRACE(::testing::PrintToString(text));
        // Every cut into two pieces, and a byte at a time.
        std::vector<std::vector<std::size_t>> cuttings{{}};
        for (std::size_t at = 0; at <= text.size(); ++at) cuttings.push_back({at});
        std::vector<std::size_t> bytes;
        for (std::size_t at = 1; at < text.size(); ++at) bytes.push_back(at);
        cuttings.push_back(bytes);
        for (const auto& cuts : cuttings) {
            LineSplitter splitter;
            std::vector<std::string> lines;
            const LineSplitter::Each take = [&lines](std::string_view line) { lines.emplace_back(line); };
            std::size_t from = 0;
            for (std::size_t at : cuts) {
                splitter.Feed(std::string_view(text).substr(from, at - from), take);
                from = at;
            }
            splitter.Feed(std::string_view(text).substr(from), take);
            splitter.Finish(take);
            EXPECT_EQ(lines, SplitLines(text));
        }
    }
}

} // namespace

TEST(LineFile, SplitsAtEveryKindOfBreak) {
    using V = std::vector<std::string>;
    struct Case {
        std::string text;
        V lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb", {"a", "b"}},
        {"a\rb\r", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\n\r\nb\n", {"a", "", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
    EXPECT_EQ(JoinLines({"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(JoinLines({}), "");
}

// Split keeping the ends and joined again, a text comes back byte for byte;
// lines added after the split, or an end-less line no longer last, get the
// new end.
TEST(LineFile, JoinKeepingEndsGivesTheSplitTextBack) {
    for (const std::string text : {"", "a", "a\r\nb", "a\nb\n", "a\rb\r\n\n", "\r\n\r", "a\n\r\nb\rc"}) {
        std::vector<std::string> lines;
        std::vector<LineEnd> ends;
        SplitLinesKeepingEnds(text, lines, ends);
        EXPECT_EQ(JoinLinesKeepingEnds(lines, ends, LineEnd::Cr), text) << text;
    }
    EXPECT_EQ(JoinLinesKeepingEnds({"a", "b", "c"}, {LineEnd::Lf, LineEnd::None}, LineEnd::CrLf), "a\nb\r\nc\r\n");
    EXPECT_EQ(JoinLinesKeepingEnds({"a", "b"}, {LineEnd::Lf, LineEnd::None}, LineEnd::CrLf), "a\nb");
}

// Lines of every length up to well past a block of the break search, each
// break kind at every place in it (a CR LF also split across two blocks),
// and a last line with and without an end: the three splits agree with the
// lines and ends the text was made of, and give it back byte for byte.
TEST(LineFile, SplitsFindEveryBreakWhereverItFalls) {
    const LineEnd kinds[] = {LineEnd::Lf, LineEnd::CrLf, LineEnd::Cr};
    for (std::size_t last : {0, 1, 15, 16, 17, 40}) {
        std::string text;
        std::vector<std::string> lines;
        std::vector<LineEnd> ends;
        for (std::size_t length = 0; length < 40; ++length) {
            for (const LineEnd kind : kinds) {
                std::string line(length, 'x');
                // A byte above 0x7F too (a char below zero).
                if (length > 2) line[length / 2] = '\xE4';
                text += line;
                text += LineEndText(kind);
                lines.push_back(std::move(line));
                ends.push_back(kind);
            }
        }
        if (last > 0) {
            text += std::string(last, 'y');
            lines.push_back(std::string(last, 'y'));
            ends.push_back(LineEnd::None);
        }
        SCOPED_TRACE(last);
        std::vector<std::string> split;
        std::vector<LineEnd> splitEnds;
        SplitLinesKeepingEnds(text, split, splitEnds);
        EXPECT_EQ(split, lines);
        EXPECT_EQ(splitEnds, ends);
        EXPECT_EQ(SplitLines(text), lines);
        std::vector<std::string_view> views;
        std::vector<LineEnd> viewEnds;
        SplitLineViews(text, views, viewEnds);
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), lines);
        EXPECT_EQ(viewEnds, ends);
        EXPECT_EQ(JoinLinesKeepingEnds(std::span<const std::string_view>(views), viewEnds, LineEnd::Lf), text);
    }
}

TEST(LineFile, WriteReplacesWholeAndFailureKeepsOldFile) {
    TempDir t;
    const auto path = t / "list.txt";
    PutFile(path, "old\n");
    WriteLineFile(path, {"x", "y"});
    EXPECT_EQ(ReadWholeFile(path), "x\r\ny\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1) << "no temporary left";

    const auto missing = t / "nofolder/list.txt";
    try {
        WriteLineFile(missing, {"a"});
        FAIL();
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
    }
    if (geteuid() != 0) {
        chmod(t.Path().c_str(), 0500);
        EXPECT_THROW(WriteLineFile(path, {"new"}), VeltrikError);
        chmod(t.Path().c_str(), 0700);
        EXPECT_EQ(ReadWholeFile(path), "x\r\ny\r\n");
    }
}

TEST(LineFile, WriteRefusesAReadOnlyFileAndKeepsIt) {
    TempDir t;
    ASSERT_EQ(chmod(t.Path().c_str(), 0777), 0);
    const auto path = t / "conf.ini";
    PutFile(path, "old\r\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    // 0: written, 1: refused with the path named, 2: refused without it
    const int result = AsOrdinaryUser([&] {
        try {
            WriteLineFile(path, {"new"});
            return 0;
        } catch (const VeltrikError& e) {
            return std::string(e.what()).find(path) != std::string::npos ? 1 : 2;
        }
    });
    if (result == test::kNoOrdinaryUser) GTEST_SKIP() << "cannot become an ordinary user";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(GetFile(path), "old\r\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1) << "no temporary left";
}

TEST(LineFile, ReadAndAppendErrorsNameThePath) {
    TempDir t;
    const auto path = t / "absent.txt";
    try {
        ReadLineFile(path);
        FAIL();
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    }
    EXPECT_THROW(ReadLineFile(t.Path()), VeltrikError) << "a folder is no file";
    AppendTextLine(path, "one");
    AppendTextLine(path, "");
    AppendTextLine(path, "t\xE4");
    EXPECT_EQ(ReadWholeFile(path), "one\r\n\r\nt\xE4\r\n");
    EXPECT_THROW(AppendTextLine(t / "none/x.txt", "a"), VeltrikError);
    EXPECT_FALSE(FileExists(t / "none/x.txt"));
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists(t.Path()));
}

// A pipe in a file's place would block every reader until something writes
// into it, and a NUL byte in a path names another file to the system: each
// file function refuses both at once, naming the path, and writes nothing.
TEST(LineFile, PipesAndPathsWithANulByteAreRefused) {
    TempDir t;
    const std::string pipe = t / "item_db.txt";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string nul = t / "server" + std::string(1, '\0') + "/item_db.txt";
    const struct {
        const char* Name;
        std::function<void(const std::string&)> Use;
    } uses[] = {
        {"ReadWholeFile", [](const std::string& p) { ReadWholeFile(p); }},
        {"ForEachLineOfFile", [](const std::string& p) { ForEachLineOfFile(p, [](std::size_t, std::string_view) {}); }},
        {"AppendTextLine", [](const std::string& p) { AppendTextLine(p, "1,a"); }},
        {"WriteFileAtomically", [](const std::string& p) { WriteFileAtomically(p, "1,a\r\n"); }},
    };
    for (const auto& use : uses) {
        SCOPED_TRACE(use.Name);
        // The atomic writer replaces the pipe by a file, as it replaces a link.
        if (std::string_view(use.Name) != "WriteFileAtomically") {
            // In a child, so that a reader that blocks fails the test instead of hanging it.
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                ::alarm(5);
                try {
                    use.Use(pipe);
                } catch (const VeltrikError& e) {
                    ::_exit(std::string(e.what()).find(pipe) != std::string::npos ? 0 : 2);
                }
                ::_exit(1);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        }
        try {
            use.Use(nul);
            ADD_FAILURE() << "no error";
        } catch (const VeltrikError&) {}
        EXPECT_FALSE(std::filesystem::exists(t / "server")) << "written where the path ends at the NUL";
    }
    EXPECT_FALSE(FileExists(nul));
}
