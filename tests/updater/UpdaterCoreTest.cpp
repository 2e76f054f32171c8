/*
 * Tests the updater's core without a network or a window. Tables check the pure functions for
 * sizes, speed, progress, list entries, versions and answer heads; the fixtures then work on real
 * files in a temporary current directory. Whole runs drive an Updater against FakePort, which
 * serves bodies from a map and records what it is asked. Such a test fills port.files, calls
 * CheckForUpdate and then RunUpdate, and looks at the recorded calls, the files on disk, the
 * version line of conf.ini and the view. The check has to come first, as a run without a server
 * version throws.
 */
#include "common/Error.h"
#include "common/LineFile.h"
#include "common/SettingsFile.h"
#include "updater/DownloadList.h"
#include "updater/HttpResponse.h"
#include "updater/TargetFile.h"
#include "updater/UpdateText.h"
#include "updater/Updater.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace veltrik;
using namespace veltrik;

namespace {

// Each test runs in a fresh temporary current directory.
class InTempDir : public ::testing::Test {
protected:
    // The tests and the code under test name conf.ini, update.ini and the targets relative to the
    // current directory, so the folder has to be entered before the first file is touched.
    void SetUp() override { dir_.EnterAsCurrentDirectory(); }
    // Sorted, because a directory iterator gives no fixed order. Folders are listed too, names
    // start with "./" as in "./f.bin", and links to folders are listed but not entered.
    static std::vector<std::string> Entries() {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(".")) names.push_back(e.path().generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }
    veltrik::test::TempDir dir_;
};

} // namespace

TEST(UpdaterFormatByteSize, TableWithBothSeparators) {
    struct Case {
        std::int64_t size;
        const char* dot;
        const char* comma;
    };
    // The unit is chosen from the size before rounding, so 1048575 bytes stay in KB and read "1024
    // KB" although 1023.999 rounds up to a full MB. Two decimals are kept and zeros at the end
    // dropped: 1536 / 1024 = 1.5 gives "1.5 KB", 5000000000 / 1073741824 = 4.6566 gives "4.66 GB".
    // Of the negative sizes, -1 is the mark of an unknown length and gives the error word, while
    // -2 is printed as a number.
    const Case cases[] = {
        {-1, "Fehler", "Fehler"},
        {-2, "-2 Byte", "-2 Byte"},
        {0, "0 Byte", "0 Byte"},
        {512, "512 Byte", "512 Byte"},
        {1023, "1023 Byte", "1023 Byte"},
        {1024, "1 KB", "1 KB"},
        {1536, "1.5 KB", "1,5 KB"},
        {1280, "1.25 KB", "1,25 KB"},
        {1152, "1.12 KB", "1,12 KB"}, // 112.5 hundredths go to the even 112
        {1167, "1.14 KB", "1,14 KB"}, // 113.96...
        {1049, "1.02 KB", "1,02 KB"}, // 102.44...: a leading zero decimal
        {1034, "1.01 KB", "1,01 KB"},
        {1048575, "1024 KB", "1024 KB"},
        {1048576, "1 MB", "1 MB"},
        {3145728, "3 MB", "3 MB"},
        {1073741823, "1024 MB", "1024 MB"},
        {1073741824, "1 GB", "1 GB"},
        {1073741824LL * 3 / 2, "1.5 GB", "1,5 GB"},
        {5000000000LL, "4.66 GB", "4,66 GB"},
        {INT64_MAX, "8589934592 GB", "8589934592 GB"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatByteSize(c.size, '.'), c.dot) << c.size;
        EXPECT_EQ(FormatByteSize(c.size, ','), c.comma) << c.size;
    }
}

// The cases together pin the rounding rule: rounding halves up would turn 112.5 into "1.13",
// rounding them down would turn 137.5 into "1.37". Going to the even neighbour gives 112 and 138.
TEST(UpdaterFormatByteSize, HalvesGoToEven) {
    // x.xx5 exactly: 1024 * (n + 0.5) / 100 bytes are exact halves only where
    // the division is exact; 0.125 * 1024 = 128 and 0.375 * 1024 = 384.
    EXPECT_EQ(FormatByteSize(1024 + 128, '.'), "1.12 KB"); // 112.5 -> 112
    EXPECT_EQ(FormatByteSize(1024 + 384, '.'), "1.38 KB"); // 137.5 -> 138
    // 131072 / 1048576 is 0.125 as well, so the same half comes up in the next unit.
    EXPECT_EQ(FormatByteSize(1048576 + 131072, '.'), "1.12 MB");
    EXPECT_EQ(FormatByteSize(2048 + 640, '.'), "2.62 KB"); // 262.5 -> 262
}

// Each side picks its own unit, and an unknown total shows the error word after the slash while
// the received bytes still count up.
TEST(UpdaterSizeText, ReceivedOverTotal) {
    EXPECT_EQ(SizeText(1536, 3145728, ','), "1,5 KB/3 MB");
    EXPECT_EQ(SizeText(100, -1, '.'), "100 Byte/Fehler");
}

TEST(UpdaterSpeedMeter, RateOverTheIntervalSincePreviousReport) {
    struct Step {
        std::uint32_t tick;
        std::int64_t bytes;
        // No value means that the report gives no new text and the one shown before should stay.
        std::optional<std::string> text;
    };
    struct Case {
        const char* name;
        std::uint32_t begin;
        std::vector<Step> steps;
        char sep;
    };
    // The rate is the bytes since the previous report over the milliseconds since then, with 1000
    // bytes to the KB: 150000 / 100 = 1500. In the interval case the second step is (1500 - 1000)
    // / 10 = 50, where an average since the start would be 75. A report in the same tick has no
    // interval to divide by, but its byte count is kept, so the next step is (6000 - 5000) / 10 =
    // 100. Across the wrap, 0x10 - 0xFFFFFFF0 is 0x20 in 32-bit arithmetic, and 3200 / 32 = 100.
    const Case cases[] = {
        {"150000 bytes in 100 ms", 1000, {{1100, 150000, "1500.00 KB/s"}}, '.'},
        {"comma separator", 1000, {{1100, 150000, "1500,00 KB/s"}}, ','},
        {"interval, not average", 0, {{10, 1000, "100.00 KB/s"}, {20, 1500, "50.00 KB/s"}}, '.'},
        {"same tick leaves the text and drops its bytes",
         0,
         {{10, 1000, "100.00 KB/s"}, {10, 5000, std::nullopt}, {20, 6000, "100.00 KB/s"}},
         '.'},
        {"report in the begin tick", 7, {{7, 4096, std::nullopt}, {9, 8192, "2048.00 KB/s"}}, '.'},
        {"two decimals", 0, {{3, 1000, "333.33 KB/s"}}, '.'},
        {"tick counter wraps", 0xFFFFFFF0u, {{0x00000010u, 3200, "100.00 KB/s"}}, '.'},
        {"beyond 2 GiB", 0, {{1000, 3000000000LL, "3000000.00 KB/s"}}, '.'},
    };
    for (const auto& c : cases) {
        SpeedMeter meter;
        meter.Begin(c.begin);
        // The steps of a case share one meter and must run in order, since each rate depends on
        // the report before it.
        for (const auto& s : c.steps) EXPECT_EQ(meter.Report(s.tick, s.bytes, c.sep), s.text) << c.name;
    }
}

TEST(UpdaterSpeedMeter, BeginStartsAnew) {
    SpeedMeter meter;
    meter.Begin(0);
    EXPECT_EQ(meter.Report(10, 100000, '.'), "10000.00 KB/s");
    // Begin has to reset the byte count along with the tick. With the old count of 100000 kept,
    // the next report of 1000 bytes would give a negative rate instead of 1000 / 10 = 100.
    meter.Begin(100);
    EXPECT_EQ(meter.Report(110, 1000, '.'), "100.00 KB/s");
}

TEST(UpdaterProgressRange, ScalesLargeTotalsAndMarksUnknownAsBusy) {
    const auto unknown = ProgressRangeFor(-1);
    EXPECT_TRUE(unknown.Busy);
    const auto small = ProgressRangeFor(3145728);
    EXPECT_FALSE(small.Busy);
    EXPECT_EQ(small.Maximum, 3145728);
    EXPECT_EQ(small.Position(1000), 1000);
    EXPECT_EQ(small.Position(9999999), 3145728); // never beyond the maximum
    // The largest total that fits an int is still counted byte by byte; from one byte more on, the
    // range has to be divided.
    const auto exact = ProgressRangeFor(2147483647);
    EXPECT_EQ(exact.Maximum, 2147483647);
    EXPECT_EQ(exact.Divisor, 1);
    // For divided ranges the exact divisor is left open. What counts is that the whole total lands
    // on the maximum in spite of integer division, so the bar fills, and that half the total lies
    // no more than a step past the middle.
    for (std::int64_t total : {std::int64_t{2147483648LL}, std::int64_t{5000000000LL}, std::int64_t{INT64_MAX}}) {
        const auto r = ProgressRangeFor(total);
        EXPECT_GT(r.Maximum, 0) << total;
        EXPECT_EQ(r.Position(total), r.Maximum) << total;
        EXPECT_EQ(r.Position(0), 0) << total;
        EXPECT_LE(r.Position(total / 2), r.Maximum / 2 + 1) << total;
    }
    // An empty file gets the maximum 1, because a maximum of 0 is how the look of a transfer shows
    // a busy bar.
    EXPECT_EQ(ProgressRangeFor(0).Maximum, 1);
}

TEST(UpdaterTransferLook, BarAndTextOfEachState) {
    struct Case {
        std::int64_t total;
        bool receiving;
        bool complete;
        std::int64_t received;
        int maximum;
        int position;
        const char* text;
        bool done;
    };
    // The two flags make three states: receiving, complete, and stopped when both are false. With
    // an unknown length the position does not follow the bytes: the bar is 0 of 0 while receiving,
    // 1 of 1 when complete and 0 of 1 when stopped. Completion replaces the size text, even where
    // the total was unknown. The last case takes its maximum from ProgressRangeFor, so it checks a
    // full bar and not a particular divisor.
    const Case cases[] = {
        {3145728, true, false, 1536, 3145728, 1536, "1,5 KB/3 MB", false},
        {3145728, false, true, 3145728, 3145728, 3145728, "Done", true},
        // Cut short: the bar stays where the bytes got to.
        {3145728, false, false, 1536, 3145728, 1536, "1,5 KB/3 MB", false},
        // Unknown length: busy while it comes, full once it is whole.
        {-1, true, false, 4096, 0, 0, "4 KB/Fehler", false},
        {-1, false, true, 4096, 1, 1, "Done", true},
        {-1, false, false, 4096, 1, 0, "4 KB/Fehler", false},
        // An empty file is full when done.
        {0, false, true, 0, 1, 1, "Done", true},
        // Past 2 GiB the bar counts in larger steps and still fills.
        {5000000000LL, false, true, 5000000000LL, ProgressRangeFor(5000000000LL).Maximum,
         ProgressRangeFor(5000000000LL).Maximum, "Done", true},
    };
    for (const Case& c : cases) {
        const TTransferLook look =
            LookAtTransfer(ProgressRangeFor(c.total), c.receiving, c.complete, c.received, c.total, ',');
        EXPECT_EQ(look.Maximum, c.maximum) << c.total << " " << c.receiving << c.complete;
        EXPECT_EQ(look.Position, c.position) << c.total << " " << c.receiving << c.complete;
        EXPECT_EQ(look.TransferText, c.text) << c.total << " " << c.receiving << c.complete;
        EXPECT_EQ(look.Done, c.done) << c.total << " " << c.receiving << c.complete;
    }
}

TEST(UpdaterDownloadEntry, NamesAndTargets) {
    struct Case {
        const char* line;
        const char* name;
        const char* target;
    };
    // The name ends at the first "**"; whatever follows is dropped and the target moves into
    // "other/", so "C d.txt**one**two" gives "other/C d.txt". The name keeps the list's own bytes
    // and separators, while the target has slashes and UTF-8: the single byte E4 becomes C3 A4.
    const Case cases[] = {
        {"A.txt", "A.txt", "A.txt"},
        {"data\\sub.grf", "data\\sub.grf", "data/sub.grf"},
        {"B.txt**x", "B.txt", "other/B.txt"},
        {"B.txt**", "B.txt", "other/B.txt"},
        {"C d.txt**one**two", "C d.txt", "other/C d.txt"},
        {" spaced ", " spaced ", " spaced "}, // taken exactly
        {"..name", "..name", "..name"},       // not a ".." part
        // Stored under the name the file system shows: a Windows-1252 text
        // in UTF-8, a list written in UTF-8 as it is.
        {"Tr\xE4nke.txt", "Tr\xE4nke.txt", "Tr\xC3\xA4nke.txt"},
        {"Tr\xC3\xA4nke.txt**", "Tr\xC3\xA4nke.txt", "other/Tr\xC3\xA4nke.txt"},
    };
    for (const auto& c : cases) {
        const auto e = ResolveEntry(c.line);
        EXPECT_EQ(e.Name, c.name) << c.line;
        EXPECT_EQ(e.TargetPath, c.target) << c.line;
    }
}

TEST(UpdaterDownloadEntry, EntriesOutsideTheFolderAreRefusedByName) {
    // Covers absolute paths with either separator, drive letters, ".." parts at the start, middle
    // and end, and an empty name before "**". The marker does not excuse a bad name: "../x**y" is
    // refused although its target would lie in "other/".
    for (const char* line : {"/etc/passwd", "\\evil.txt", "C:evil.txt", "c:\\x.txt", "..", "..\\evil.txt",
                             "../evil.txt", "sub/../../evil", "sub\\..", "**x", "../x**y", "/abs**"}) {
        try {
            ResolveEntry(line);
            ADD_FAILURE() << "accepted " << line;
        } catch (const VeltrikError& e) {
            // The message quotes the name without its marker: "../x**y" has to show "../x".
            // Without a "**", find gives npos and substr keeps the whole line.
            const std::string name = std::string(line).substr(0, std::string(line).find("**"));
            EXPECT_NE(std::string(e.what()).find("\"" + name + "\""), std::string::npos) << e.what();
        }
    }
}

// An update may bring any file but the settings the programs read from
// their folder, however the entry spells it; the same names elsewhere are
// other files.
TEST(UpdaterDownloadEntry, SettingsFilesOfTheFolderAreRefusedInEverySpelling) {
    // These spellings all lead to one of the three files on some system: letter case, "." parts
    // and doubled separators, and dots or spaces at the end, which Windows drops from a file name.
    // A plain comparison of names would let them through.
    for (const char* line :
         {"conf.ini", "client.ini", "update.ini", "CONF.INI", "Client.Ini", "upDATE.ini", ".\\conf.ini", "./client.ini",
          ".\\.\\update.ini", ".\\\\conf.ini", "././/CONF.INI", "conf.ini.", "client.ini ", "update.ini. ."}) {
        SCOPED_TRACE(line);
        try {
            ResolveEntry(line);
            ADD_FAILURE() << "accepted";
        } catch (const VeltrikError& e) {
            const std::string text = e.what();
            // The entry is quoted as the list spells it, not in its reduced form, so that it can
            // be found in the list.
            EXPECT_NE(text.find("\"" + std::string(line) + "\""), std::string::npos) << text;
            EXPECT_NE(text.find("settings files"), std::string::npos) << text;
        }
    }
    // ".." parts and folder names are refused before the name is looked at.
    for (const char* line : {"sub\\..\\CONF.INI", "..\\conf.ini", "sub\\", "sub\\.", ".", "a/"})
        EXPECT_THROW(ResolveEntry(line), VeltrikError) << line;
    // The near misses show how narrow the refusal is. The marker puts "conf.ini**" into "other/",
    // a sub-folder makes it another file, and a name that merely contains or resembles a settings
    // name is an ordinary file.
    const std::pair<const char*, const char*> accepted[] = {
        {"conf.ini**", "other/conf.ini"},
        {"update.ini**x", "other/update.ini"},
        {"sub\\conf.ini", "sub/conf.ini"},
        {"cur\\client.ini", "cur/client.ini"},
        {"cur\\cursor.anis", "cur/cursor.anis"},
        {"conf.ini.bak", "conf.ini.bak"},
        {"myconf.ini", "myconf.ini"},
        {"conf.in", "conf.in"},
        {".conf.ini", ".conf.ini"},
    };
    for (const auto& [line, target] : accepted) EXPECT_EQ(ResolveEntry(line).TargetPath, target) << line;
}

TEST(UpdaterDownloadEntry, ControlCharactersAreRefusedAndShownEscaped) {
    struct Case {
        std::string line;
        const char* shown;
    };
    // Strings holding a NUL are built with an explicit length, as a literal alone would end at it:
    // "a.txt", the NUL and "/../../x" make 14 bytes. That entry also has ".." parts, yet the
    // control character has to be the reason given, so it is looked for first. A system call would
    // take such a path for plain "a.txt". In the last case the name is shown without its "**"
    // part.
    const Case cases[] = {
        {std::string("a.txt\0/../../x", 14), "a.txt\\x00/../../x"},
        {std::string("\0", 1), "\\x00"},
        {"a\rb.txt", "a\\x0db.txt"},
        {"tab\there", "tab\\x09here"},
        {"del\x7f", "del\\x7f"},
        {std::string("x\x1f**y"), "x\\x1f"},
    };
    for (const auto& c : cases) {
        try {
            ResolveEntry(c.line);
            ADD_FAILURE() << "accepted " << c.shown;
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.shown + "\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("control character"), std::string::npos) << e.what();
        }
    }
    // Windows-1252 letters are names, not control characters.
    EXPECT_EQ(ResolveEntry("\xe4\x80.txt").Name, "\xe4\x80.txt");
}

// The path asked for is the name the file is stored under, in ASCII: a
// backslash names a sub-folder, letters are their UTF-8 bytes encoded
// whether the list was written in Windows-1252 or in UTF-8.
TEST(UpdaterDownloadEntry, UrlPathIsTheStoredNameEncoded) {
    // The percent sign is encoded itself, so "%2e%2e" goes out as "%252e%252e" and a server
    // decoding it once gets the literal name back, not "..". An unencoded "#" or "?" would end the
    // path and start a fragment or a query. The marks in the "keep-" case may stand in a path as
    // they are.
    const std::pair<const char*, const char*> cases[] = {
        {"plain.txt", "plain.txt"},
        {"%2e%2e/x", "%252e%252e/x"},
        {"a#b?c.txt", "a%23b%3Fc.txt"},
        {"100%", "100%25"},
        {"C d.txt", "C%20d.txt"},
        {" lead", "%20lead"},
        {"a\"<>[]^`{|}b", "a%22%3C%3E%5B%5D%5E%60%7B%7C%7Db"},
        {"keep-_.~!$&'()*+,;=:@", "keep-_.~!$&'()*+,;=:@"},
        {"data\\sub.grf", "data/sub.grf"},
        {"Tr\xe4nke.txt", "Tr%C3%A4nke.txt"},
        {"Tr\xc3\xa4nke.txt", "Tr%C3%A4nke.txt"},
    };
    for (const auto& [name, path] : cases) EXPECT_EQ(EntryUrlPath(name), path) << name;
}

TEST(UpdaterVersions, ServerVersionThatMayBeRecorded) {
    // The bounds of what is accepted: nothing at all, exactly 64 bytes, and a byte above ASCII,
    // which is not a control character.
    for (const std::string& ok : {std::string("4.0.0"), std::string(""), std::string(64, '9'), std::string("4.0 \xe9")})
        EXPECT_NO_THROW(CheckServerVersion(ok)) << ok;
    struct Case {
        std::string version;
        const char* message;
    };
    // The version becomes a line of conf.ini, so a carriage return in it cannot be allowed. The 64
    // MiB case (64 << 20 bytes) has to fail by its length just as the one of 65 bytes does.
    const Case cases[] = {
        {std::string(65, '9'), "longer than 64 bytes"},
        {std::string(64 << 20, 'x'), "longer than 64 bytes"},
        {std::string("4.1\0.0", 6), "control character"},
        {"4.1\r", "control character"},
        {"4.1\t0", "control character"},
    };
    for (const auto& c : cases) {
        try {
            CheckServerVersion(c.version);
            ADD_FAILURE() << c.message;
        } catch (const VeltrikError& e) {
            const std::string text = e.what();
            EXPECT_NE(text.find(c.message), std::string::npos) << text;
            EXPECT_NE(text.find("info.txt"), std::string::npos) << text;
            // Keeps the rejected version from being copied whole into the message: with the 64 MiB
            // case that would be a text of 67108864 characters.
            EXPECT_LT(text.size(), 200u);
        }
    }
}

// Only a 200 of a version the client speaks is the file; every other answer
// fails with its status line, as a 404 does. (Whole answers against raw
// servers: tests/updater/UpdaterWindowTest.cpp.)
TEST(UpdaterFileAnswer, OnlyA200IsTheFile) {
    struct Case {
        THttpHead head;
        const char* message; // nullptr: the file
    };
    // A head is the major and minor version, the status and the reason. Versions 1.0, 1.1, 2.0 and
    // 3.0 are spoken; 1.2, 2.1 and 0.9 are not, even with a 200. A 206 is refused like the other
    // codes, since its body is a part that would be stored as the whole file. The text leaves out
    // an empty reason, and a zero minor version from HTTP/2 on: "HTTP/2 404".
    const Case cases[] = {
        {{1, 1, 200, "OK"}, nullptr},
        {{1, 0, 200, "OK"}, nullptr},
        {{1, 1, 200, ""}, nullptr},
        {{2, 0, 200, ""}, nullptr},
        {{3, 0, 200, ""}, nullptr},
        {{1, 1, 204, "No Content"}, "HTTP/1.1 204 No Content"},
        {{1, 1, 206, "Partial Content"}, "HTTP/1.1 206 Partial Content"},
        {{1, 1, 201, "Created"}, "HTTP/1.1 201 Created"},
        {{1, 1, 203, ""}, "HTTP/1.1 203"},
        {{1, 1, 299, "Whatever"}, "HTTP/1.1 299 Whatever"},
        {{1, 1, 302, "Found"}, "HTTP/1.1 302 Found"},
        {{1, 1, 304, "Not Modified"}, "HTTP/1.1 304"},
        {{1, 0, 404, "Not Found"}, "HTTP/1.0 404 Not Found"},
        {{2, 0, 404, ""}, "HTTP/2 404"},
        {{9, 9, 299, "Fine"}, "HTTP/9.9 299 Fine: unknown HTTP version"},
        {{9, 9, 200, "OK"}, "unknown HTTP version"},
        {{1, 2, 200, "OK"}, "unknown HTTP version"},
        {{2, 1, 200, ""}, "unknown HTTP version"},
        {{0, 9, 200, "OK"}, "unknown HTTP version"},
        {{0, 0, 200, ""}, "unknown HTTP version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(StatusLineText(c.head));
        try {
            RequireFileAnswer(c.head);
            // Reached when the head was accepted, so it fails for a case that names a message.
            EXPECT_EQ(c.message, nullptr);
        } catch (const HttpProtocolError& e) {
            // Has to end the test here and not just note a failure, because the next line hands
            // the message to find, which must not get a null pointer.
            ASSERT_NE(c.message, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

// Versions are compared as bytes and not ordered. Any difference offers the update: an older
// "3.9.9", an empty version, a space at the end or another letter case. A server can therefore
// also lead its clients back to an earlier version.
TEST(UpdaterVersions, ExactComparison) {
    EXPECT_FALSE(UpdateAvailable("4.0.0", "4.0.0"));
    EXPECT_TRUE(UpdateAvailable("4.0.0", "4.0.0 "));
    EXPECT_TRUE(UpdateAvailable("4.0.0", "3.9.9"));
    EXPECT_TRUE(UpdateAvailable("4.0.0", "4.0.1"));
    EXPECT_TRUE(UpdateAvailable("4.0.0", ""));
    EXPECT_TRUE(UpdateAvailable("v4.0.0", "V4.0.0"));
}

using UpdaterUpdateIni = InTempDir;

// Three ways to the default or the file's address: without update.ini the default holds, with two
// address lines the first one counts, and a file lacking the key falls back to the default again.
// An oversized file is an error and not a fallback, even though its first line holds a usable
// address.
TEST_F(UpdaterUpdateIni, BaseUrlFromFileElseDefault) {
    EXPECT_EQ(UpdateBaseUrl(), DefaultUpdateBaseUrl());
    WriteLineFile("update.ini", {"# test", "UpdateBaseUrl=http://127.0.0.1:9/v/", "UpdateBaseUrl=http://x/"});
    EXPECT_EQ(UpdateBaseUrl(), "http://127.0.0.1:9/v/");
    WriteLineFile("update.ini", {"Other=1"});
    EXPECT_EQ(UpdateBaseUrl(), DefaultUpdateBaseUrl());
    // A file far larger than a few settings lines is none to take a server from.
    WriteLineFile("update.ini", {"UpdateBaseUrl=http://127.0.0.1:9/v/", std::string(kMaxSettingsFileBytes, 'x')});
    try {
        (void)UpdateBaseUrl();
        ADD_FAILURE() << "an oversized update.ini was read";
    } catch (const VeltrikError& e) {
        // The message has to name the file, as it is the user's only hint at what to put right.
        EXPECT_NE(std::string(e.what()).find("update.ini"), std::string::npos) << e.what();
    }
}

using UpdaterTargetFile = InTempDir;

TEST_F(UpdaterTargetFile, CommitReplacesDiscardKeepsTheOldFile) {
    WriteFileAtomically("f.bin", "old");
    {
        // Writes go to a temporary file beside the target, and Commit puts it in the target's
        // place. A reader meanwhile finds the old content, which the check before Commit confirms.
        TargetFile file("f.bin");
        file.Write("new ");
        file.Write("body");
        EXPECT_EQ(file.Size(), 8);
        EXPECT_EQ(ReadWholeFile("f.bin"), "old");
        file.Commit();
    }
    EXPECT_EQ(ReadWholeFile("f.bin"), "new body");
    {
        // Going out of scope without Commit is how a failed transfer ends: the destructor drops
        // the temporary file and the target keeps its last committed content.
        TargetFile file("f.bin");
        file.Write("half");
    } // gone without Commit
    EXPECT_EQ(ReadWholeFile("f.bin"), "new body");
    // Neither the committed nor the discarded write may leave its temporary file behind.
    EXPECT_EQ(Entries(), std::vector<std::string>{"./f.bin"});
}

TEST_F(UpdaterTargetFile, MissingFolderOrFolderTargetFailsNamingTheTarget) {
    fs::create_directory("dir");
    // Both faults have to show when the object is made, before any byte is asked of a server. A
    // missing folder is not created, which is why other tests make "other" and "sub" themselves.
    for (const char* target : {"nofolder/x.txt", "dir"}) {
        try {
            TargetFile file(target);
            ADD_FAILURE() << target;
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"./dir"});
}

namespace {

// The server and the window, played by the test.
class FakePort : public IUpdaterPort {
public:
    std::map<std::string, std::string> files;  // url -> body
    std::map<std::string, std::int64_t> heads; // url -> length HEAD gives, else the body's
    // A plain url fails its HEAD, or its fetch as a list of lines; one written as "GET " and the
    // url fails midway through GetInto, after a HEAD that succeeded.
    std::vector<std::string> failing;          // urls that fail
    std::vector<std::string> calls;
    std::vector<std::string> errors;
    // The fake does not enforce the limit in GetInto but records it, so a body that is too long
    // has to be caught by the code under test.
    std::vector<std::int64_t> limits; // maxBytes of every GetInto
    Updater* updater = nullptr;       // to try re-entering during a transfer
    int reentered = 0;

    // A url without a body counts as failing too, so erasing an entry of files is enough to play a
    // 404.
    bool Fails(const std::string& url) const {
        return std::find(failing.begin(), failing.end(), url) != failing.end() || !files.count(url);
    }
    // Used for down.txt and info.txt. It makes no check against inWork, since the placement rules
    // kept below concern the transfers of the entries and the calls to the window.
    void DownloadToStrings(const std::string& url, LineList& lines) override {
        calls.push_back("GET " + url);
        if (Fails(url)) throw VeltrikError("HTTP/1.1 404 Not Found (" + url + ")");
        lines.Assign(SplitLines(files[url]));
    }
    // Called at every HEAD, before its answer: the folder changing meanwhile.
    std::function<void(const std::string&)> onHead;
    // The order matters: the call is recorded even when it fails, and onHead runs before the
    // answer, so a test can change the folder at the moment the updater waits. A value in heads
    // overrides the body's length; -1 there plays a server that gives none.
    std::int64_t HeadTotalSize(const std::string& url) override {
        calls.push_back("HEAD " + url);
        OutsideWork("HEAD");
        if (onHead) onHead(url);
        if (Fails(url)) throw VeltrikError("HEAD failed " + url);
        if (heads.count(url)) return heads[url];
        return static_cast<std::int64_t>(files[url].size());
    }
    void GetInto(const std::string& url, TargetFile& file, std::int64_t maxBytes) override {
        limits.push_back(maxBytes);
        calls.push_back("GET " + url);
        OutsideWork("GET");
        if (updater) {
            // A run started while another is under way has to return without effect. If it did
            // anything, its requests would turn up in calls and break the expected order.
            updater->RunUpdate(); // must do nothing
            ++reentered;
        }
        const std::string& body = files[url];
        // The body comes in two halves so that a failure in between leaves a partly written
        // temporary file: of "bravo!" three bytes have arrived by then.
        file.Write(body.substr(0, body.size() / 2));
        if (std::find(failing.begin(), failing.end(), "GET " + url) != failing.end())
            throw VeltrikError("connection closed " + url);
        file.Write(body.substr(body.size() / 2));
    }
    void TransferStarted(std::int64_t total, const TargetFile&) override {
        calls.push_back("start " + std::to_string(total));
        OutsideWork("start");
    }
    void TransferEnded(bool complete) override {
        // The end is recorded as one of two words, which the tests pick out of calls to see how
        // each started transfer ended.
        calls.push_back(complete ? "done" : "stopped");
        OutsideWork("end");
    }
    // Errors, notices and changes of the view belong to the window, so they are noted as misplaced
    // when they come from inside the transfer work.
    void ShowError(const std::string& text) override {
        errors.push_back(text);
        InsideWork("error");
    }
    void ShowNotice(const std::string& text) override {
        notices.push_back(text);
        InsideWork("notice");
    }
    void ViewChanged(const TUpdaterView&) override { InsideWork("view"); }
    std::vector<std::string> notices;

    // RunTransfers: how often it ran, and the calls made where they do not
    // belong (transfers outside it, anything else inside it).
    int works = 0;
    bool inWork = false;
    std::vector<std::string> misplaced;
    // Runs the work at once on the calling thread; only the flag plays the part of a transfer
    // thread. An exception has to clear the flag and then go on to the caller, otherwise the error
    // shown afterwards would be counted as inside the work and the run would seem to have
    // succeeded.
    void RunTransfers(const std::function<void()>& work) override {
        ++works;
        inWork = true;
        try {
            work();
        } catch (...) {
            inWork = false;
            throw;
        }
        inWork = false;
    }
    // Misplaced calls are collected and not failed on the spot, so that a test can compare the
    // whole list with an empty one.
    void OutsideWork(const char* what) {
        if (!inWork) misplaced.push_back(std::string(what) + " outside the work");
    }
    void InsideWork(const char* what) {
        if (inWork) misplaced.push_back(std::string(what) + " inside the work");
    }
};

// Ends in a slash, since the entries' paths are appended to it directly.
const std::string kBase = "http://h/veltrik/";

class UpdaterRun : public InTempDir {
protected:
    // The base's SetUp has to come first, or the files would land in the directory the test
    // program was started in. The settings hold an empty line and more lines after the version, to
    // show that rewriting keeps them, and info.txt has a second line that must not matter.
    void SetUp() override {
        InTempDir::SetUp();
        fs::create_directory("other");
        conf = "db\r\ndata\r\n1\r\n4.0.0\r\nline4\r\n\r\nline6\r\n";
        WriteFileAtomically("conf.ini", conf);
        port.files[kBase + "info.txt"] = "4.1.0\r\nignored\r\n";
        port.files[kBase + "A.txt"] = "alpha";
        port.files[kBase + "B.txt"] = "bravo!";
    }
    // The error of a run after a check (port.calls then holds the run's
    // calls alone); none, and a failure, when the run succeeds.
    std::optional<std::string> FailedRun(Updater& u) {
        u.CheckForUpdate();
        port.calls.clear();
        try {
            u.RunUpdate();
            ADD_FAILURE() << "no error";
        } catch (const VeltrikError& e) {
            return e.what();
        }
        return std::nullopt;
    }

    FakePort port;
    std::string conf;
};

} // namespace

TEST_F(UpdaterRun, CompleteRunRewritesOnlyLineThree) {
    // Mixes line ends, an empty line to be skipped and an entry with two markers, of which the
    // first decides.
    port.files[kBase + "down.txt"] = "A.txt\r\n\r\nB.txt**x**y\n";
    Updater u(port, kBase);
    u.CheckForUpdate();
    EXPECT_EQ(u.View().InstalledVersion, "4.0.0");
    EXPECT_EQ(u.View().ServerVersion, "4.1.0");
    EXPECT_EQ(u.View().UpdateAvailable, "Yes");
    EXPECT_TRUE(u.View().UpdateVisible);
    port.calls.clear();
    port.updater = &u;
    u.RunUpdate();
    // One attempt for each of the two files fetched, made from within GetInto.
    EXPECT_EQ(port.reentered, 2);
    // An entry is carried through to its end before the next one is asked about, and the length
    // from HEAD is known before the transfer starts: 5 bytes for "alpha", 6 for "bravo!". The last
    // request is the check that follows the run, and it turns the view to "No".
    const std::vector<std::string> expected = {"GET " + kBase + "down.txt",
                                               "HEAD " + kBase + "A.txt",
                                               "start 5",
                                               "GET " + kBase + "A.txt",
                                               "done",
                                               "HEAD " + kBase + "B.txt",
                                               "start 6",
                                               "GET " + kBase + "B.txt",
                                               "done",
                                               "GET " + kBase + "info.txt"};
    EXPECT_EQ(port.calls, expected);
    EXPECT_EQ(ReadWholeFile("A.txt"), "alpha");
    EXPECT_EQ(ReadWholeFile("other/B.txt"), "bravo!");
    // The fourth line alone changes; the empty line and the lines after it are kept byte for byte.
    EXPECT_EQ(ReadWholeFile("conf.ini"), "db\r\ndata\r\n1\r\n4.1.0\r\nline4\r\n\r\nline6\r\n");
    EXPECT_EQ(u.View().InstalledVersion, "4.1.0");
    EXPECT_EQ(u.View().UpdateAvailable, "No");
    EXPECT_FALSE(u.View().UpdateVisible);
    EXPECT_TRUE(port.errors.empty());
    EXPECT_FALSE(u.Busy());
}

// The fetches of a list reach the port as one piece of work, whole or
// failed: a port with a transfer thread hands over once per list, not once
// per request, and nothing but transfers runs on that thread.
TEST_F(UpdaterRun, TheFetchesOfAListAreOneWork) {
    struct Case {
        const char* name;
        std::string list;
        std::vector<std::string> failing;
        std::vector<std::string> ends; // TransferEnded, in order
        bool fails;
    };
    // A failing HEAD comes before TransferStarted, so B.txt has no end to report there, while a
    // failing GET ends its started transfer as "stopped". A list without entries still hands over
    // one piece of work, an empty one.
    const Case cases[] = {
        {"complete", "A.txt\r\nB.txt**\r\n", {}, {"done", "done"}, false},
        {"GET fails", "A.txt\r\nB.txt\r\n", {"GET " + kBase + "B.txt"}, {"done", "stopped"}, true},
        {"HEAD fails", "A.txt\r\nB.txt\r\n", {kBase + "B.txt"}, {"done"}, true},
        {"empty list", "\r\n", {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port.files[kBase + "down.txt"] = c.list;
        port.failing = c.failing;
        port.works = 0;
        port.misplaced.clear();
        Updater u(port, kBase);
        u.CheckForUpdate();
        port.calls.clear();
        bool failed = false;
        try {
            u.RunUpdate();
        } catch (const VeltrikError&) {
            failed = true;
        }
        EXPECT_EQ(failed, c.fails);
        EXPECT_EQ(port.works, 1);
        EXPECT_EQ(port.misplaced, std::vector<std::string>{});
        std::vector<std::string> ends;
        for (const std::string& call : port.calls)
            if (call == "done" || call == "stopped") ends.push_back(call);
        EXPECT_EQ(ends, c.ends);
        EXPECT_EQ(ReadLineFile("conf.ini")[3], c.fails ? "4.0.0" : "4.1.0");
        // A successful case has recorded 4.1.0; the next one has to start from 4.0.0 again.
        WriteFileAtomically("conf.ini", conf);
    }
}

// The main program stored its folders while the update ran: they stay,
// only the version line changes.
TEST_F(UpdaterRun, FoldersStoredDuringTheRunStay) {
    port.files[kBase + "down.txt"] = "A.txt\r\n";
    Updater u(port, kBase);
    u.CheckForUpdate();
    // The rewrite has to read conf.ini afresh at the end of the run. Writing back the lines read
    // by the check would bring the old "db" and "data" back.
    WriteFileAtomically("conf.ini", "db2\r\ndata2\r\n2\r\n4.0.0\r\n");
    u.RunUpdate();
    EXPECT_EQ(ReadWholeFile("conf.ini"), "db2\r\ndata2\r\n2\r\n4.1.0\r\n");
}

TEST_F(UpdaterRun, EmptyListStillRecordsTheVersion) {
    // Two empty lines make no entries, so nothing is fetched and the run still counts as complete:
    // the version is recorded as after any other run.
    port.files[kBase + "down.txt"] = "\r\n\r\n";
    Updater u(port, kBase);
    u.CheckForUpdate();
    u.RunUpdate();
    EXPECT_EQ(ReadLineFile("conf.ini")[3], "4.1.0");
    EXPECT_EQ(u.View().UpdateAvailable, "No");
}

TEST_F(UpdaterRun, FailedEntryEndsTheRunAndKeepsEverything) {
    struct Case {
        const char* name;
        std::string list;
        std::string fail;
        std::string message;
    };
    // The failing entry stands in the middle, so that each case shows three things: the file
    // before it stays updated, its own old file is kept, and the entry after it is not reached.
    // The last case fails through the missing target folder and not through the port.
    const Case cases[] = {
        {"HEAD fails", "A.txt\nB.txt\nA.txt\n", kBase + "B.txt", "HEAD failed"},
        {"GET fails midway", "A.txt\nB.txt\nA.txt\n", "GET " + kBase + "B.txt", "connection closed"},
        {"folder missing", "A.txt\nB.txt**\nA.txt\n", "", "other/B.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This case has to come last, as the folder is not made again.
        if (std::string(c.name) == "folder missing") fs::remove_all("other");
        WriteFileAtomically("B.txt", "old B");
        // Removed so that finding "alpha" afterwards proves that this case fetched it and not an
        // earlier one.
        fs::remove("A.txt");
        port.files[kBase + "down.txt"] = c.list;
        port.failing = {c.fail};
        Updater u(port, kBase);
        if (const auto text = FailedRun(u)) {
            EXPECT_NE(text->find(c.message), std::string::npos) << *text;
        }
        EXPECT_FALSE(u.Busy());
        // The version must not be recorded for a run that stopped halfway, or the next check would
        // find nothing left to do.
        EXPECT_EQ(ReadWholeFile("conf.ini"), conf);
        EXPECT_EQ(ReadWholeFile("B.txt"), "old B");
        EXPECT_EQ(ReadWholeFile("A.txt"), "alpha");
        // The third entry is never asked for.
        EXPECT_EQ(std::count(port.calls.begin(), port.calls.end(), "HEAD " + kBase + "A.txt"), 1);
        EXPECT_EQ(u.View().UpdateAvailable, "Yes");
        // Temporary files carry ".part" in their names; none may be left, not even by the transfer
        // that broke off midway.
        for (const auto& e : Entries()) EXPECT_EQ(e.find(".part"), std::string::npos) << e;
    }
}

// A run that did not come to its end is told of at the next start, which
// offers the update again; one that did, or one that fetched nothing, is
// not.
TEST_F(UpdaterRun, AnUnfinishedRunIsToldOfAtTheNextStart) {
    // The mark depends on whether fetching had begun. A list that cannot be had or holds a refused
    // entry ends the run before that, so nothing is half updated and nothing is told.
    const struct {
        const char* Name;
        std::string List;
        std::string Fail;
        bool Unfinished;
    } cases[] = {
        {"complete", "A.txt\nB.txt\n", "", false},
        {"GET fails midway", "A.txt\nB.txt\n", "GET " + kBase + "B.txt", true},
        {"HEAD fails", "A.txt\nB.txt\n", kBase + "B.txt", true},
        {"down.txt fails", "A.txt\n", kBase + "down.txt", false},
        {"a refused entry", "A.txt\n../B.txt\n", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteFileAtomically("conf.ini", conf);
        fs::remove(kUnfinishedRunFileName);
        port.files[kBase + "down.txt"] = c.List;
        port.failing = {c.Fail};
        port.notices.clear();
        {
            // The first updater goes out of scope before the next one is made, so what the second
            // knows of the unfinished run can come only from the file on disk.
            Updater u(port, kBase);
            u.CheckForUpdate();
            EXPECT_TRUE(port.notices.empty());
            try {
                u.RunUpdate();
            } catch (const VeltrikError&) {}
        }
        EXPECT_EQ(fs::exists(kUnfinishedRunFileName), c.Unfinished);
        // The next start.
        port.failing.clear();
        Updater next(port, kBase);
        next.CheckForUpdate();
        EXPECT_EQ(port.notices,
                  c.Unfinished ? std::vector<std::string>{kUnfinishedRunNotice} : std::vector<std::string>{});
    }
}

// After an unfinished run the update is offered even where the versions
// match, and a complete run ends the telling.
TEST_F(UpdaterRun, AnUnfinishedRunIsOfferedAgainUntilItCompletes) {
    // Installed and server version are both 4.1.0 here, so a comparison alone would offer nothing.
    // The leftover file has to be what turns the answer to "Yes".
    WriteFileAtomically("conf.ini", "db\r\ndata\r\n1\r\n4.1.0\r\n");
    WriteFileAtomically(kUnfinishedRunFileName, "left by a run cut short\r\n");
    port.files[kBase + "down.txt"] = "A.txt\n";
    Updater u(port, kBase);
    u.CheckForUpdate();
    EXPECT_EQ(port.notices, std::vector<std::string>{kUnfinishedRunNotice});
    EXPECT_EQ(u.View().UpdateAvailable, "Yes");
    EXPECT_TRUE(u.View().UpdateVisible);
    u.RunUpdate();
    EXPECT_TRUE(port.errors.empty());
    // A complete run removes the mark, and without it the matching versions decide again.
    EXPECT_FALSE(fs::exists(kUnfinishedRunFileName));
    EXPECT_EQ(ReadWholeFile("A.txt"), "alpha");
    EXPECT_EQ(u.View().UpdateAvailable, "No");
    EXPECT_FALSE(u.View().UpdateVisible);
    port.notices.clear();
    Updater next(port, kBase);
    next.CheckForUpdate();
    EXPECT_TRUE(port.notices.empty());
    EXPECT_EQ(next.View().UpdateAvailable, "No");
}

// The whole list is checked before the first file is fetched: a bad entry
// at its end leaves every file as it was and nothing is asked for.
TEST_F(UpdaterRun, ABadEntryAnywhereRefusesTheRunBeforeAnyFetch) {
    veltrik::test::TempDir outside;
    fs::create_directory_symlink(outside.Path(), "lnkdir");
    // Through this link "self\client.ini" is the folder's own settings file although it reads like
    // one in a sub-folder. Looking at the entry's text cannot tell, so the folder behind it has to
    // be compared.
    fs::create_directory_symlink(".", "self"); // the folder itself, through a link
    std::string good;
    // A long list of good entries before the bad one: had fetching begun at the first entry,
    // f0.txt would no longer hold its old text and f1.txt would exist.
    for (int i = 0; i < 5000; ++i) {
        const std::string name = "f" + std::to_string(i) + ".txt";
        good += name + "\r\n";
        port.files[kBase + name] = "new " + name;
    }
    WriteFileAtomically("f0.txt", "old f0");
    WriteFileAtomically("update.ini", "UpdateBaseUrl=http://h/veltrik/\r\n");
    const std::pair<const char*, const char*> bad[] = {
        {"../x", "\"..\" part"},
        {"\\abs.txt", "absolute path"},
        {"sub\\", "folder"},
        {"CONF.INI", "settings files"},
        {".\\update.ini", "settings files"},
        {"self\\client.ini", "settings files"},
        {"self\\Update.ini.", "settings files"},
        {"lnkdir\\x.txt", "outside"},
    };
    for (const auto& [entry, message] : bad) {
        SCOPED_TRACE(entry);
        port.files[kBase + "down.txt"] = good + "\r\n" + entry + "\r\n";
        Updater u(port, kBase);
        if (const auto text = FailedRun(u)) {
            EXPECT_NE(text->find(message), std::string::npos) << *text;
            EXPECT_NE(text->find("line 5002"), std::string::npos) << *text;
        }
        // The list itself is the single request of the refused run.
        EXPECT_EQ(port.calls, std::vector<std::string>{"GET " + kBase + "down.txt"});
        EXPECT_EQ(ReadWholeFile("f0.txt"), "old f0");
        EXPECT_FALSE(fs::exists("f1.txt"));
        EXPECT_EQ(ReadWholeFile("conf.ini"), conf);
        EXPECT_EQ(ReadWholeFile("update.ini"), "UpdateBaseUrl=http://h/veltrik/\r\n");
        EXPECT_FALSE(fs::exists("client.ini"));
        EXPECT_EQ(u.View().UpdateAvailable, "Yes");
        EXPECT_FALSE(u.Busy());
    }
    // Cursor files and the settings' names in sub-folders are updated.
    fs::create_directory("cur");
    // The third entry asks the server for "conf.ini" but is stored as "other/conf.ini", so the
    // settings file in use is changed only by the recording of the version.
    port.files[kBase + "down.txt"] = "cur\\cursor.anis\r\ncur\\conf.ini\r\nconf.ini**\r\n";
    for (const char* name : {"cur/cursor.anis", "cur/conf.ini", "conf.ini"}) port.files[kBase + name] = "served";
    Updater u(port, kBase);
    u.CheckForUpdate();
    u.RunUpdate();
    EXPECT_TRUE(port.errors.empty());
    for (const char* name : {"cur/cursor.anis", "cur/conf.ini", "other/conf.ini"})
        EXPECT_EQ(ReadWholeFile(name), "served");
    EXPECT_EQ(ReadLineFile("conf.ini")[3], "4.1.0");
}

// A conf.ini over 64 KiB is no settings file: the check is refused before
// any request, and the file stays byte for byte.
TEST_F(UpdaterRun, OversizedSettingsFileIsRefusedAndLeftAlone) {
    // One byte over the bound, and 50 MiB. Padding at the end leaves the first lines as they were,
    // so the size is the one thing wrong with the file.
    for (const std::size_t size : {std::size_t{64 * 1024 + 1}, std::size_t{50} << 20}) {
        SCOPED_TRACE(size);
        std::string big = conf;
        big.resize(size, 'x');
        WriteFileAtomically("conf.ini", big);
        port.files[kBase + "down.txt"] = "A.txt\r\n";
        port.calls.clear();
        Updater u(port, kBase);
        try {
            u.CheckForUpdate();
            ADD_FAILURE() << "no error";
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find("conf.ini"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("64 KiB"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(port.calls.empty());
        // The refused check brought no server version, and without one a run does not start.
        EXPECT_THROW(u.RunUpdate(), VeltrikError);
        // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both 50 MiB strings on a
        // failure.
        EXPECT_TRUE(ReadWholeFile("conf.ini") == big);
        EXPECT_FALSE(fs::exists("A.txt"));
    }
    // Exactly 64 KiB is still read.
    std::string full = conf;
    full.resize(64 * 1024, 'x');
    WriteFileAtomically("conf.ini", full);
    Updater u(port, kBase);
    u.CheckForUpdate();
    EXPECT_EQ(u.View().InstalledVersion, "4.0.0");
}

TEST_F(UpdaterRun, FailedDownloadListEndsTheRun) {
    Updater u(port, kBase);
    u.CheckForUpdate();
    port.calls.clear();
    // No down.txt is set up, so the port answers 404. Unlike the failure of an entry, this one is
    // not thrown but shown through the port, and the run ends without recording a version.
    u.RunUpdate();
    EXPECT_EQ(port.calls, std::vector<std::string>{"GET " + kBase + "down.txt"});
    ASSERT_EQ(port.errors.size(), 1u);
    EXPECT_NE(port.errors[0].find("down.txt"), std::string::npos);
    EXPECT_EQ(ReadWholeFile("conf.ini"), conf);
    EXPECT_EQ(u.View().UpdateAvailable, "Yes");
    EXPECT_TRUE(u.View().UpdateVisible);
}

TEST_F(UpdaterRun, SettingsAndInfoFailures) {
    {
        SCOPED_TRACE("info.txt fails: its error, then the missing line 0");
        // This failure appears twice: the request's error goes to the port, and the check then
        // throws because the version line it needs is missing. The installed version was read
        // before and stays in the view.
        port.files.erase(kBase + "info.txt");
        Updater u(port, kBase);
        EXPECT_THROW(u.CheckForUpdate(), VeltrikError);
        ASSERT_EQ(port.errors.size(), 1u);
        EXPECT_NE(port.errors[0].find("info.txt"), std::string::npos);
        EXPECT_EQ(u.View().InstalledVersion, "4.0.0");
        EXPECT_EQ(u.View().ServerVersion, "");
        EXPECT_EQ(u.View().UpdateAvailable, "");
        EXPECT_FALSE(u.View().UpdateVisible);
        EXPECT_FALSE(u.Busy());
        port.files[kBase + "info.txt"] = "4.1.0";
    }
    {
        SCOPED_TRACE("short conf.ini");
        // Three lines, so the one with index 3, the version, is missing, and the message has to
        // name that index.
        WriteFileAtomically("conf.ini", "db\r\ndata\r\n1\r\n");
        Updater u(port, kBase);
        try {
            u.CheckForUpdate();
            ADD_FAILURE();
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find('3'), std::string::npos) << e.what();
        }
        EXPECT_EQ(u.View().InstalledVersion, "");
        EXPECT_FALSE(u.View().UpdateVisible);
    }
    {
        SCOPED_TRACE("no conf.ini");
        fs::remove("conf.ini");
        port.calls.clear();
        Updater u(port, kBase);
        try {
            u.CheckForUpdate();
            ADD_FAILURE();
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find("conf.ini"), std::string::npos) << e.what();
        }
        // The settings are read before anything is asked of the server, so without them there is
        // no request at all.
        EXPECT_TRUE(port.calls.empty());
        EXPECT_EQ(u.View().UpdateAvailable, "");
        // A failed check must not leave a new, empty settings file behind.
        EXPECT_FALSE(fs::exists("conf.ini"));
    }
}

TEST_F(UpdaterRun, InfoFailingInTheFinalCheckKeepsTheShownServerVersion) {
    port.files[kBase + "down.txt"] = "";
    Updater u(port, kBase);
    u.CheckForUpdate();
    // Taken away between the check and the run, so the request that fails is the one after the
    // version has been recorded. The error still leaves RunUpdate, although the update itself is
    // complete.
    port.files.erase(kBase + "info.txt");
    EXPECT_THROW(u.RunUpdate(), VeltrikError);
    EXPECT_EQ(ReadLineFile("conf.ini")[3], "4.1.0");
    EXPECT_EQ(u.View().InstalledVersion, "4.1.0");
    EXPECT_EQ(u.View().ServerVersion, "4.1.0");
    // The final check did not get as far as comparing, so the answer of the first check is still
    // shown.
    EXPECT_EQ(u.View().UpdateAvailable, "Yes");
    EXPECT_EQ(port.errors.size(), 1u);
}

TEST_F(UpdaterRun, HostileServerVersionIsNeverRecorded) {
    struct Case {
        const char* name;
        std::string version;
        const char* message;
    };
    const Case cases[] = {
        {"65 bytes", std::string(65, '7'), "longer than 64 bytes"},
        {"64 MiB line", std::string(64 << 20, '7'), "longer than 64 bytes"},
        {"NUL", std::string("4.1\0.0", 6), "control character"},
        {"escape", "4.1\x1b[0m", "control character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The version is the first line of info.txt, so each rejected text arrives the way a
        // server would send it.
        port.files[kBase + "info.txt"] = c.version + "\r\n";
        port.files[kBase + "down.txt"] = "A.txt\r\n";
        port.calls.clear();
        Updater u(port, kBase);
        try {
            u.CheckForUpdate();
            ADD_FAILURE() << "accepted";
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_EQ(u.View().InstalledVersion, "4.0.0");
        EXPECT_EQ(u.View().ServerVersion, "");
        EXPECT_FALSE(u.View().UpdateVisible);
        // Nothing can be run and recorded on that version.
        EXPECT_THROW(u.RunUpdate(), VeltrikError);
        // The one request is that of the check; the attempted run was refused before it asked for
        // down.txt.
        EXPECT_EQ(port.calls, std::vector<std::string>{"GET " + kBase + "info.txt"});
        EXPECT_EQ(ReadWholeFile("conf.ini"), conf);
        EXPECT_FALSE(u.Busy());
    }
    {
        SCOPED_TRACE("hostile in the check after a run");
        port.files[kBase + "info.txt"] = "4.1.0\r\n";
        port.files[kBase + "down.txt"] = "";
        Updater u(port, kBase);
        u.CheckForUpdate();
        // The server changes its answer between the two checks. The run records the version
        // accepted by the first, and the later one is neither recorded nor shown.
        port.files[kBase + "info.txt"] = std::string(100, 'v') + "\r\n";
        EXPECT_THROW(u.RunUpdate(), VeltrikError);
        EXPECT_EQ(ReadLineFile("conf.ini")[3], "4.1.0");
        EXPECT_EQ(u.View().ServerVersion, "4.1.0");
    }
}

TEST_F(UpdaterRun, NoRunWithoutAServerVersion) {
    port.files[kBase + "down.txt"] = "A.txt\r\n";
    {
        SCOPED_TRACE("never checked");
        Updater u(port, kBase);
        // A new updater knows no server version, so there would be nothing to record at the end of
        // a run.
        EXPECT_THROW(u.RunUpdate(), VeltrikError);
        EXPECT_TRUE(port.calls.empty());
    }
    {
        SCOPED_TRACE("the check failed");
        port.files.erase(kBase + "info.txt");
        Updater u(port, kBase);
        EXPECT_THROW(u.CheckForUpdate(), VeltrikError);
        port.calls.clear();
        try {
            u.RunUpdate();
            ADD_FAILURE();
        } catch (const VeltrikError& e) {
            // The refusal names the file whose failure stands in the way, as the run itself has
            // not asked for anything yet.
            EXPECT_NE(std::string(e.what()).find("info.txt"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(port.calls.empty());
    }
    {
        SCOPED_TRACE("a later check failed");
        port.files[kBase + "info.txt"] = "4.1.0\r\n";
        Updater u(port, kBase);
        u.CheckForUpdate();
        port.files.erase(kBase + "info.txt");
        // A failed check also takes back the version that an earlier check of the same updater had
        // brought, so the run after it is refused.
        EXPECT_THROW(u.CheckForUpdate(), VeltrikError);
        port.calls.clear();
        EXPECT_THROW(u.RunUpdate(), VeltrikError);
        EXPECT_TRUE(port.calls.empty());
    }
    EXPECT_EQ(ReadWholeFile("conf.ini"), conf);
    EXPECT_FALSE(fs::exists("A.txt"));
}

TEST_F(UpdaterRun, BodyMustMatchTheAnnouncedLength) {
    struct Case {
        const char* name;
        std::int64_t head;       // what HEAD gives
        std::string body;        // what GET delivers
        std::int64_t maxUnsized; // 0: the default
        std::int64_t limit;      // the most bytes the GET may deliver
        const char* message;     // nullptr: the file is taken
    };
    // A length from HEAD serves twice: as the most the GET may deliver and as the exact size the
    // body must have. Without one (-1) only an upper bound is left, 4 GiB by default or the one
    // set for the test. The bound is inclusive: 5 bytes pass a limit of 5, while 200 bytes against
    // 100 are refused.
    const Case cases[] = {
        {"exact", 5, "alpha", 0, 5, nullptr},
        {"shorter than announced", 10, "alpha", 0, 10, "received 5 bytes where HEAD announced 10"},
        {"longer than announced", 3, "alpha", 0, 3, "received 5 bytes where HEAD announced 3"},
        {"empty where announced", 5, "", 0, 5, "received 0 bytes where HEAD announced 5"},
        {"no length, default limit", -1, "alpha", 0, std::int64_t{4} << 30, nullptr},
        {"no length, within the limit", -1, "alpha", 5, 5, nullptr},
        {"no length, beyond the limit", -1, std::string(200, 'x'), 100, 100, "more than 100 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileAtomically("A.txt", "old A");
        port.files[kBase + "down.txt"] = "A.txt\r\nB.txt\r\n";
        port.files[kBase + "A.txt"] = c.body;
        port.heads[kBase + "A.txt"] = c.head;
        port.limits.clear();
        Updater u(port, kBase);
        if (c.maxUnsized) u.SetMaxUnsizedBody(c.maxUnsized);
        u.CheckForUpdate();
        if (c.message) {
            try {
                u.RunUpdate();
                ADD_FAILURE() << "taken";
            } catch (const VeltrikError& e) {
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("A.txt"), std::string::npos) << e.what();
            }
            // The size is judged before the target is replaced, so a body of the wrong length
            // costs nothing but its temporary file.
            EXPECT_EQ(ReadWholeFile("A.txt"), "old A");
            EXPECT_EQ(ReadWholeFile("conf.ini"), conf);
            // One limit recorded means one GET: B.txt was not asked for after A.txt had failed.
            EXPECT_EQ(port.limits, std::vector<std::int64_t>{c.limit});
        } else {
            u.RunUpdate();
            EXPECT_EQ(ReadWholeFile("A.txt"), c.body);
            EXPECT_EQ(ReadLineFile("conf.ini")[3], "4.1.0");
            // The list has two entries; the first limit belongs to A.txt, the other to B.txt,
            // whose HEAD gives its real length.
            ASSERT_EQ(port.limits.size(), 2u);
            EXPECT_EQ(port.limits[0], c.limit);
            WriteFileAtomically("conf.ini", conf);
        }
        for (const auto& e : Entries()) EXPECT_EQ(e.find(".part"), std::string::npos) << e;
    }
}

TEST_F(UpdaterRun, EntryNamesAreAskedForLiterally) {
    // A folder whose name is these six characters. Were the entry decoded anywhere on the way, it
    // would mean the parent folder instead.
    fs::create_directory("%2e%2e");
    port.files[kBase + "down.txt"] = "%2e%2e/x\r\na#b?c.txt\r\n";
    // The fake looks urls up exactly as sent, so these keys are found only if the updater encodes
    // the names.
    port.files[kBase + "%252e%252e/x"] = "literal";
    port.files[kBase + "a%23b%3Fc.txt"] = "hash";
    Updater u(port, kBase);
    u.CheckForUpdate();
    port.calls.clear();
    u.RunUpdate();
    EXPECT_TRUE(port.errors.empty());
    EXPECT_NE(std::find(port.calls.begin(), port.calls.end(), "HEAD " + kBase + "%252e%252e/x"), port.calls.end());
    EXPECT_NE(std::find(port.calls.begin(), port.calls.end(), "GET " + kBase + "a%23b%3Fc.txt"), port.calls.end());
    EXPECT_EQ(ReadWholeFile("%2e%2e/x"), "literal");
    EXPECT_EQ(ReadWholeFile("a#b?c.txt"), "hash");
}

TEST_F(UpdaterRun, NoWriteThroughALinkOutOfTheFolder) {
    veltrik::test::TempDir outside;
    const std::string out = outside.Path();
    const std::string here = fs::current_path().string();
    WriteFileAtomically(out + "/target.txt", "outside");
    fs::create_directory("real");
    fs::create_directory("sub");
    fs::create_directory_symlink(out, "lnkdir");
    fs::create_directory_symlink("../..", "sub/up"); // the folder above this one
    fs::create_directory_symlink("real", "inlnk");
    // An absolute link is judged by where it ends, just like a relative one: this one leads back
    // into the folder and is accepted.
    fs::create_directory_symlink(here + "/real", "abslnk");
    fs::create_symlink(out + "/target.txt", "file.lnk");
    struct Case {
        const char* line;
        bool refused;
        const char* stored;
    };
    // A link in the folder part of an entry is followed and has to end inside the working folder.
    // A link as the last part is not followed: committing replaces it by a plain file, so
    // "file.lnk" may be written although it points outside.
    const Case cases[] = {
        {"lnkdir/x.txt", true, nullptr},
        {"lnkdir\\x.txt", true, nullptr},
        {"sub/up/x.txt", true, nullptr},
        {"inlnk/in.txt", false, "real/in.txt"},
        {"abslnk/abs.txt", false, "real/abs.txt"},
        // The link itself is replaced; what it points to is left alone.
        {"file.lnk", false, "file.lnk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string name = c.line;
        port.files[kBase + "down.txt"] = name + "\r\n";
        port.files[kBase + name] = "server bytes";
        port.calls.clear();
        Updater u(port, kBase);
        u.CheckForUpdate();
        if (c.refused) {
            try {
                u.RunUpdate();
                ADD_FAILURE() << "written";
            } catch (const VeltrikError& e) {
                EXPECT_NE(std::string(e.what()).find("x.txt"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find("outside"), std::string::npos) << e.what();
            }
            // The refusal comes before the server is asked for the entry.
            EXPECT_EQ(std::count(port.calls.begin(), port.calls.end(), "HEAD " + kBase + name), 0);
            EXPECT_EQ(ReadWholeFile("conf.ini"), conf);
        } else {
            u.RunUpdate();
            EXPECT_EQ(ReadWholeFile(c.stored), "server bytes");
            EXPECT_FALSE(fs::is_symlink(c.stored));
            WriteFileAtomically("conf.ini", conf);
        }
    }
    std::vector<std::string> outsideNames;
    for (const auto& e : fs::recursive_directory_iterator(out)) outsideNames.push_back(e.path().filename().string());
    // The listing would also show a temporary file made on the far side of a link, which comparing
    // the target alone would miss.
    EXPECT_EQ(outsideNames, std::vector<std::string>{"target.txt"});
    EXPECT_EQ(ReadWholeFile(out + "/target.txt"), "outside");
    // This is where "sub/up/x.txt" would have landed.
    EXPECT_FALSE(fs::exists(fs::path(here).parent_path() / "x.txt"));
}

// The folders are checked once per run and then known by what they are: a
// folder that another program turns into a link while the run waits for the
// server (here at the first entry's HEAD) is checked anew, right before the
// file is made in it.
TEST_F(UpdaterRun, ALinkMadeDuringTheRunIsCheckedAnew) {
    veltrik::test::TempDir outside;
    const std::string out = outside.Path();
    fs::create_directory("real");
    struct Case {
        const char* name;
        std::string link; // what "sub" becomes at the first entry's HEAD
        const char* second;
        const char* refused; // the entry refused, nullptr for none
        const char* refusal;
        std::vector<std::string> stored; // where the entries' bytes went
    };
    // In the first case the link is found right after the HEAD, so the first entry is refused. In
    // the second it leads to the working folder: "sub/x.txt" is stored as "x.txt", but
    // "sub/conf.ini" now means the settings file and is refused. In the third both entries follow
    // the link into "real", which lies inside.
    const Case cases[] = {
        {"a link out of the folder", out, "sub/y.txt", "sub/x.txt", "outside", {}},
        {"a link to the folder itself", ".", "sub/conf.ini", "sub/conf.ini", "settings files", {"x.txt"}},
        {"a link to another folder inside", "real", "sub/y.txt", nullptr, nullptr, {"real/x.txt", "real/y.txt"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A real folder at first, so that the check of the whole list before the fetches finds
        // nothing to refuse.
        fs::create_directory("sub");
        WriteFileAtomically("conf.ini", conf);
        const std::string second = c.second;
        port.files[kBase + "down.txt"] = "sub/x.txt\r\n" + second + "\r\n";
        port.files[kBase + "sub/x.txt"] = "new";
        port.files[kBase + second] = "new";
        port.onHead = [&](const std::string& url) {
            if (url != kBase + "sub/x.txt") return;
            // Renamed and not removed, so that the old folder can be looked at afterwards: a file
            // in it would mean that the run had gone on using the folder it saw at the start.
            fs::rename("sub", "sub.old");
            fs::create_directory_symlink(c.link, "sub");
        };
        Updater u(port, kBase);
        u.CheckForUpdate();
        port.calls.clear();
        if (c.refused) {
            try {
                u.RunUpdate();
                ADD_FAILURE() << "written";
            } catch (const VeltrikError& e) {
                EXPECT_NE(std::string(e.what()).find(c.refused), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            }
            EXPECT_EQ(ReadWholeFile("conf.ini"), conf);
            // The folder is checked between HEAD and GET, so no body is asked for that could not
            // be stored.
            EXPECT_EQ(std::count(port.calls.begin(), port.calls.end(), "GET " + kBase + c.refused), 0);
        } else {
            u.RunUpdate();
            EXPECT_TRUE(port.errors.empty());
        }
        for (const auto& name : c.stored) EXPECT_EQ(ReadWholeFile(name), "new") << name;
        EXPECT_TRUE(fs::is_empty("sub.old"));
        EXPECT_TRUE(fs::is_empty(out));
        // The callback holds references to this turn's variables and must not outlive them.
        port.onHead = nullptr;
        // Removes the link itself, not the folder it points to, and makes room for the real folder
        // of the next case.
        fs::remove("sub");
        fs::remove("sub.old");
        for (const auto& name : c.stored) fs::remove(name);
    }
}

TEST_F(UpdaterRun, StaleDownloadsOfAKilledRunGoAtTheStart) {
    veltrik::test::TempDir outside;
    fs::create_directories("sub/deep");
    fs::create_directory_symlink(outside.Path(), "lnk");
    // What the sweep takes for its own: a name ending in ".update.part" and exactly eight
    // lower-case hexadecimal digits, in the folder itself or at any depth below it.
    const std::vector<std::string> stale = {"A.txt.update.part0123abcd", "other/B.txt.update.partdeadbeef",
                                            "sub/deep/c.update.part00000000"};
    // Each name misses the pattern in one respect: no ".update", no digits, capital digits, seven
    // digits, or a ninth character. The last one fits it but lies behind a link to a folder, which
    // the sweep does not enter.
    const std::vector<std::string> kept = {
        "conf.ini.part12345678",  "x.update.part", "x.update.partDEADBEEF",    "x.update.part1234567",
        "x.update.part0123abcdz", "A.txt",         "lnk/o.update.part0123abcd"};
    for (const auto& name : stale) WriteFileAtomically(name, "half");
    for (const auto& name : kept) WriteFileAtomically(name, "keep");
    port.files[kBase + "down.txt"] = "";
    Updater u(port, kBase);
    u.CheckForUpdate();
    // The files are gone once the check is over; no run is needed for the sweep.
    for (const auto& name : stale) EXPECT_FALSE(fs::exists(name)) << name;
    for (const auto& name : kept) EXPECT_EQ(ReadWholeFile(name), "keep") << name;
}

// Entries whose names are as long as a folder entry may be are replaced, so
// the update is no longer on offer afterwards; and the temporary file of such
// a name, with the target's name cut short, is one the sweep removes.
TEST_F(UpdaterRun, LongEntryNamesAreReplacedAndTheirTemporaryFilesSwept) {
    // Common Linux file systems allow 255 bytes for one name. The ending ".update.part" with eight
    // digits takes 20, so a temporary name made by appending it would be too long both for this
    // target and for the one of 250 bytes.
    const std::string longest(255, 'L');
    const std::string longish = std::string(246, 'l') + ".txt";
    port.files[kBase + "down.txt"] = longest + "\r\n" + longish + "**\r\n";
    port.files[kBase + longest] = "new L";
    port.files[kBase + longish] = "new l";
    WriteFileAtomically(longest, "old L");
    WriteFileAtomically("other/" + longish, "old l");
    Updater u(port, kBase);
    u.CheckForUpdate();
    u.RunUpdate();
    EXPECT_TRUE(port.errors.empty());
    EXPECT_EQ(ReadWholeFile(longest), "new L");
    EXPECT_EQ(ReadWholeFile("other/" + longish), "new l");
    EXPECT_EQ(u.View().UpdateAvailable, "No");
    for (const auto& e : Entries()) EXPECT_EQ(e.find(".part"), std::string::npos) << e;

    for (const std::string& target : {longest, "other/" + longish}) {
        TargetFile file(target, kDownloadTempTag);
        file.Write("half");
        ASSERT_TRUE(fs::exists(file.TempPath()));
        // Called while the TargetFile still exists, since its destructor would otherwise remove
        // the temporary file first and leave the sweep nothing to find. The count of 1 shows that
        // the shortened name still fits the pattern and that nothing else was taken.
        EXPECT_EQ(RemoveStaleDownloads("."), 1) << file.TempPath();
        EXPECT_FALSE(fs::exists(file.TempPath()));
    }
    EXPECT_EQ(ReadWholeFile(longest), "new L");
}
