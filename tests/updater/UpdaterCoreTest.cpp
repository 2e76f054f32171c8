#include "common/Error.h"
#include "common/LineFile.h"
#include "updater/DownloadList.h"
#include "updater/TargetFile.h"
#include "updater/UpdateText.h"
#include "updater/Updater.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace veltrik;
using namespace veltrik::updater;

namespace {

// Each test runs in a fresh temporary current directory.
class InTempDir : public ::testing::Test {
protected:
    void SetUp() override { dir_.EnterAsCurrentDirectory(); }
    static std::vector<std::string> Entries() {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(".")) names.push_back(e.path().generic_string());
        std::sort(names.begin(), names.end());
        return names;
    }
    veltrik::testing_support::TempDir dir_;
};

} // namespace

TEST(UpdaterFormatByteSize, TableWithBothSeparators) {
    struct Case { std::int64_t size; const char* dot; const char* comma; };
    const Case cases[] = {
        {-1, "Fehler", "Fehler"},
        {-2, "-2 Byte", "-2 Byte"},
        {0, "0 Byte", "0 Byte"},
        {512, "512 Byte", "512 Byte"},
        {1023, "1023 Byte", "1023 Byte"},
        {1024, "1 KB", "1 KB"},
        {1536, "1.5 KB", "1,5 KB"},
        {1280, "1.25 KB", "1,25 KB"},
        {1152, "1.12 KB", "1,12 KB"},    // 112.5 hundredths go to the even 112
        {1167, "1.14 KB", "1,14 KB"},    // 113.96...
        {1049, "1.02 KB", "1,02 KB"},    // 102.44...: a leading zero decimal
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

TEST(UpdaterFormatByteSize, HalvesGoToEven) {
    // x.xx5 exactly: 1024 * (n + 0.5) / 100 bytes are exact halves only where
    // the division is exact; 0.125 * 1024 = 128 and 0.375 * 1024 = 384.
    EXPECT_EQ(FormatByteSize(1024 + 128, '.'), "1.12 KB");   // 112.5 -> 112
    EXPECT_EQ(FormatByteSize(1024 + 384, '.'), "1.38 KB");   // 137.5 -> 138
    EXPECT_EQ(FormatByteSize(1048576 + 131072, '.'), "1.12 MB");
    EXPECT_EQ(FormatByteSize(2048 + 640, '.'), "2.62 KB");   // 262.5 -> 262
}

TEST(UpdaterSizeText, ReceivedOverTotal) {
    EXPECT_EQ(SizeText(1536, 3145728, ','), "1,5 KB/3 MB");
    EXPECT_EQ(SizeText(100, -1, '.'), "100 Byte/Fehler");
}

TEST(UpdaterSpeedMeter, RateOverTheIntervalSincePreviousReport) {
    struct Step { std::uint32_t tick; std::int64_t bytes; std::optional<std::string> text; };
    struct Case { const char* name; std::uint32_t begin; std::vector<Step> steps; char sep; };
    const Case cases[] = {
        {"150000 bytes in 100 ms", 1000, {{1100, 150000, "1500.00 KB/s"}}, '.'},
        {"comma separator", 1000, {{1100, 150000, "1500,00 KB/s"}}, ','},
        {"interval, not average", 0, {{10, 1000, "100.00 KB/s"}, {20, 1500, "50.00 KB/s"}}, '.'},
        {"same tick leaves the text and drops its bytes",
         0, {{10, 1000, "100.00 KB/s"}, {10, 5000, std::nullopt}, {20, 6000, "100.00 KB/s"}}, '.'},
        {"report in the begin tick", 7, {{7, 4096, std::nullopt}, {9, 8192, "2048.00 KB/s"}}, '.'},
        {"two decimals", 0, {{3, 1000, "333.33 KB/s"}}, '.'},
        {"tick counter wraps", 0xFFFFFFF0u, {{0x00000010u, 3200, "100.00 KB/s"}}, '.'},
        {"beyond 2 GiB", 0, {{1000, 3000000000LL, "3000000.00 KB/s"}}, '.'},
    };
    for (const auto& c : cases) {
        SpeedMeter meter;
        meter.Begin(c.begin);
        for (const auto& s : c.steps) EXPECT_EQ(meter.Report(s.tick, s.bytes, c.sep), s.text) << c.name;
    }
}

TEST(UpdaterSpeedMeter, BeginStartsAnew) {
    SpeedMeter meter;
    meter.Begin(0);
    EXPECT_EQ(meter.Report(10, 100000, '.'), "10000.00 KB/s");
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
    EXPECT_EQ(small.Position(9999999), 3145728);  // never beyond the maximum
    const auto exact = ProgressRangeFor(2147483647);
    EXPECT_EQ(exact.Maximum, 2147483647);
    EXPECT_EQ(exact.Divisor, 1);
    for (std::int64_t total : {std::int64_t{2147483648LL}, std::int64_t{5000000000LL}, std::int64_t{INT64_MAX}}) {
        const auto r = ProgressRangeFor(total);
        EXPECT_GT(r.Maximum, 0) << total;
        EXPECT_EQ(r.Position(total), r.Maximum) << total;
        EXPECT_EQ(r.Position(0), 0) << total;
        EXPECT_LE(r.Position(total / 2), r.Maximum / 2 + 1) << total;
    }
    EXPECT_EQ(ProgressRangeFor(0).Maximum, 1);
}

TEST(UpdaterDownloadEntry, NamesAndTargets) {
    struct Case { const char* line; const char* name; const char* target; };
    const Case cases[] = {
        {"A.txt", "A.txt", "A.txt"},
        {"data\\sub.grf", "data\\sub.grf", "data/sub.grf"},
        {"B.txt**x", "B.txt", "other/B.txt"},
        {"B.txt**", "B.txt", "other/B.txt"},
        {"C d.txt**one**two", "C d.txt", "other/C d.txt"},
        {" spaced ", " spaced ", " spaced "},  // taken exactly
        {"..name", "..name", "..name"},        // not a ".." part
    };
    for (const auto& c : cases) {
        const auto e = ResolveEntry(c.line);
        EXPECT_EQ(e.Name, c.name) << c.line;
        EXPECT_EQ(e.TargetPath, c.target) << c.line;
    }
}

TEST(UpdaterDownloadEntry, EntriesOutsideTheFolderAreRefusedByName) {
    for (const char* line : {"/etc/passwd", "\\evil.txt", "C:evil.txt", "c:\\x.txt", "..", "..\\evil.txt",
                             "../evil.txt", "sub/../../evil", "sub\\..", "**x", "../x**y", "/abs**"}) {
        try {
            ResolveEntry(line);
            ADD_FAILURE() << "accepted " << line;
        } catch (const VeltrikError& e) {
            const std::string name = std::string(line).substr(0, std::string(line).find("**"));
            EXPECT_NE(std::string(e.what()).find("\"" + name + "\""), std::string::npos) << e.what();
        }
    }
}

TEST(UpdaterVersions, ExactComparison) {
    EXPECT_FALSE(UpdateAvailable("4.0.0", "4.0.0"));
    EXPECT_TRUE(UpdateAvailable("4.0.0", "4.0.0 "));
    EXPECT_TRUE(UpdateAvailable("4.0.0", "3.9.9"));
    EXPECT_TRUE(UpdateAvailable("4.0.0", "4.0.1"));
    EXPECT_TRUE(UpdateAvailable("4.0.0", ""));
    EXPECT_TRUE(UpdateAvailable("v4.0.0", "V4.0.0"));
}

using UpdaterUpdateIni = InTempDir;

TEST_F(UpdaterUpdateIni, BaseUrlFromFileElseDefault) {
    EXPECT_EQ(UpdateBaseUrl(), DefaultUpdateBaseUrl());
    WriteLineFile("update.ini", {"# test", "UpdateBaseUrl=http://127.0.0.1:9/v/", "UpdateBaseUrl=http://x/"});
    EXPECT_EQ(UpdateBaseUrl(), "http://127.0.0.1:9/v/");
    WriteLineFile("update.ini", {"Other=1"});
    EXPECT_EQ(UpdateBaseUrl(), DefaultUpdateBaseUrl());
}

using UpdaterTargetFile = InTempDir;

TEST_F(UpdaterTargetFile, CommitReplacesDiscardKeepsTheOldFile) {
    WriteFileAtomically("f.bin", "old");
    {
        TTargetFile file("f.bin");
        file.Write("new ");
        file.Write("body");
        EXPECT_EQ(file.Size(), 8);
        EXPECT_EQ(ReadWholeFile("f.bin"), "old");
        file.Commit();
    }
    EXPECT_EQ(ReadWholeFile("f.bin"), "new body");
    {
        TTargetFile file("f.bin");
        file.Write("half");
    }  // gone without Commit
    EXPECT_EQ(ReadWholeFile("f.bin"), "new body");
    EXPECT_EQ(Entries(), std::vector<std::string>{"./f.bin"});
}

TEST_F(UpdaterTargetFile, MissingFolderOrFolderTargetFailsNamingTheTarget) {
    fs::create_directory("dir");
    for (const char* target : {"nofolder/x.txt", "dir"}) {
        try {
            TTargetFile file(target);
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
    std::vector<std::string> failing;          // urls that fail
    std::vector<std::string> calls;
    std::vector<std::string> errors;
    std::string lastError;
    TUpdater* updater = nullptr;  // to try re-entering during a transfer
    int reentered = 0;

    bool Fails(const std::string& url) const {
        return std::find(failing.begin(), failing.end(), url) != failing.end() || !files.count(url);
    }
    bool DownloadToStrings(const std::string& url, LineList& lines) override {
        calls.push_back("GET " + url);
        if (Fails(url)) {
            lastError = "HTTP/1.1 404 Not Found (" + url + ")";
            return false;
        }
        lines.Assign(SplitLines(files[url]));
        return true;
    }
    std::string LastErrorText() override { return lastError; }
    std::int64_t HeadTotalSize(const std::string& url) override {
        calls.push_back("HEAD " + url);
        if (Fails(url)) throw VeltrikError("HEAD failed " + url);
        return static_cast<std::int64_t>(files[url].size());
    }
    void GetInto(const std::string& url, TTargetFile& file) override {
        calls.push_back("GET " + url);
        if (updater) {
            updater->RunUpdate();  // must do nothing
            ++reentered;
        }
        const std::string& body = files[url];
        file.Write(body.substr(0, body.size() / 2));
        if (std::find(failing.begin(), failing.end(), "GET " + url) != failing.end())
            throw VeltrikError("connection closed " + url);
        file.Write(body.substr(body.size() / 2));
    }
    void TransferStarted(std::int64_t total, const TTargetFile&) override {
        calls.push_back("start " + std::to_string(total));
    }
    void TransferEnded(bool complete) override { calls.push_back(complete ? "done" : "stopped"); }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    void ViewChanged(const TUpdaterView&) override {}
};

const std::string kBase = "http://h/veltrik/";

class UpdaterRun : public InTempDir {
protected:
    void SetUp() override {
        InTempDir::SetUp();
        fs::create_directory("other");
        conf = "db\r\ndata\r\n1\r\n4.0.0\r\nline4\r\n\r\nline6\r\n";
        WriteFileAtomically("conf.ini", conf);
        port.files[kBase + "info.txt"] = "4.1.0\r\nignored\r\n";
        port.files[kBase + "A.txt"] = "alpha";
        port.files[kBase + "B.txt"] = "bravo!";
    }
    FakePort port;
    std::string conf;
};

} // namespace

TEST_F(UpdaterRun, CompleteRunRewritesOnlyLineThree) {
    port.files[kBase + "down.txt"] = "A.txt\r\n\r\nB.txt**x**y\n";
    TUpdater u(port, kBase);
    u.CheckForUpdate();
    EXPECT_EQ(u.View().Version, "4.0.0");
    EXPECT_EQ(u.View().Version2, "4.1.0");
    EXPECT_EQ(u.View().Update1, "Yes");
    EXPECT_TRUE(u.View().UpdateVisible);
    port.calls.clear();
    port.updater = &u;
    u.RunUpdate();
    EXPECT_EQ(port.reentered, 2);
    const std::vector<std::string> expected = {
        "GET " + kBase + "down.txt",
        "HEAD " + kBase + "A.txt", "start 5", "GET " + kBase + "A.txt", "done",
        "HEAD " + kBase + "B.txt", "start 6", "GET " + kBase + "B.txt", "done",
        "GET " + kBase + "info.txt"};
    EXPECT_EQ(port.calls, expected);
    EXPECT_EQ(ReadWholeFile("A.txt"), "alpha");
    EXPECT_EQ(ReadWholeFile("other/B.txt"), "bravo!");
    EXPECT_EQ(ReadWholeFile("conf.ini"), "db\r\ndata\r\n1\r\n4.1.0\r\nline4\r\n\r\nline6\r\n");
    EXPECT_EQ(u.View().Version, "4.1.0");
    EXPECT_EQ(u.View().Update1, "No");
    EXPECT_FALSE(u.View().UpdateVisible);
    EXPECT_TRUE(port.errors.empty());
    EXPECT_FALSE(u.Busy());
}

TEST_F(UpdaterRun, EmptyListStillRecordsTheVersion) {
    port.files[kBase + "down.txt"] = "\r\n\r\n";
    TUpdater u(port, kBase);
    u.CheckForUpdate();
    u.RunUpdate();
    EXPECT_EQ(ReadLineFile("conf.ini")[3], "4.1.0");
    EXPECT_EQ(u.View().Update1, "No");
}

TEST_F(UpdaterRun, FailedEntryEndsTheRunAndKeepsEverything) {
    struct Case { const char* name; std::string list; std::string fail; std::string message; };
    const Case cases[] = {
        {"HEAD fails", "A.txt\nB.txt\nA.txt\n", kBase + "B.txt", "HEAD failed"},
        {"GET fails midway", "A.txt\nB.txt\nA.txt\n", "GET " + kBase + "B.txt", "connection closed"},
        {"entry refused", "A.txt\n..\\B.txt\nA.txt\n", "", "\"..\\B.txt\""},
        {"folder missing", "A.txt\nB.txt**\nA.txt\n", "", "other/B.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "folder missing") fs::remove_all("other");
        WriteFileAtomically("B.txt", "old B");
        fs::remove("A.txt");
        port.files[kBase + "down.txt"] = c.list;
        port.failing = {c.fail};
        TUpdater u(port, kBase);
        u.CheckForUpdate();
        port.calls.clear();
        try {
            u.RunUpdate();
            ADD_FAILURE() << "no error";
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
        EXPECT_FALSE(u.Busy());
        EXPECT_EQ(ReadWholeFile("conf.ini"), conf);
        EXPECT_EQ(ReadWholeFile("B.txt"), "old B");
        EXPECT_EQ(ReadWholeFile("A.txt"), "alpha");
        // The third entry is never asked for.
        EXPECT_EQ(std::count(port.calls.begin(), port.calls.end(), "HEAD " + kBase + "A.txt"), 1);
        EXPECT_EQ(u.View().Update1, "Yes");
        for (const auto& e : Entries()) EXPECT_EQ(e.find(".part"), std::string::npos) << e;
    }
}

TEST_F(UpdaterRun, FailedDownloadListEndsTheRun) {
    TUpdater u(port, kBase);
    u.CheckForUpdate();
    port.calls.clear();
    u.RunUpdate();
    EXPECT_EQ(port.calls, std::vector<std::string>{"GET " + kBase + "down.txt"});
    ASSERT_EQ(port.errors.size(), 1u);
    EXPECT_NE(port.errors[0].find("down.txt"), std::string::npos);
    EXPECT_EQ(ReadWholeFile("conf.ini"), conf);
    EXPECT_EQ(u.View().Update1, "Yes");
    EXPECT_TRUE(u.View().UpdateVisible);
}

TEST_F(UpdaterRun, SettingsAndInfoFailures) {
    {
        SCOPED_TRACE("info.txt fails: its error, then the missing line 0");
        port.files.erase(kBase + "info.txt");
        TUpdater u(port, kBase);
        EXPECT_THROW(u.CheckForUpdate(), VeltrikError);
        ASSERT_EQ(port.errors.size(), 1u);
        EXPECT_NE(port.errors[0].find("info.txt"), std::string::npos);
        EXPECT_EQ(u.View().Version, "4.0.0");
        EXPECT_EQ(u.View().Version2, "");
        EXPECT_EQ(u.View().Update1, "");
        EXPECT_FALSE(u.View().UpdateVisible);
        EXPECT_FALSE(u.Busy());
        port.files[kBase + "info.txt"] = "4.1.0";
    }
    {
        SCOPED_TRACE("short conf.ini");
        WriteFileAtomically("conf.ini", "db\r\ndata\r\n1\r\n");
        TUpdater u(port, kBase);
        try {
            u.CheckForUpdate();
            ADD_FAILURE();
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find('3'), std::string::npos) << e.what();
        }
        EXPECT_EQ(u.View().Version, "");
        EXPECT_FALSE(u.View().UpdateVisible);
    }
    {
        SCOPED_TRACE("no conf.ini");
        fs::remove("conf.ini");
        port.calls.clear();
        TUpdater u(port, kBase);
        try {
            u.CheckForUpdate();
            ADD_FAILURE();
        } catch (const VeltrikError& e) {
            EXPECT_NE(std::string(e.what()).find("conf.ini"), std::string::npos) << e.what();
        }
        EXPECT_TRUE(port.calls.empty());
        EXPECT_EQ(u.View().Update1, "");
        EXPECT_FALSE(fs::exists("conf.ini"));
    }
}

TEST_F(UpdaterRun, InfoFailingInTheFinalCheckKeepsTheShownServerVersion) {
    port.files[kBase + "down.txt"] = "";
    TUpdater u(port, kBase);
    u.CheckForUpdate();
    port.files.erase(kBase + "info.txt");
    EXPECT_THROW(u.RunUpdate(), VeltrikError);
    EXPECT_EQ(ReadLineFile("conf.ini")[3], "4.1.0");
    EXPECT_EQ(u.View().Version, "4.1.0");
    EXPECT_EQ(u.View().Version2, "4.1.0");
    EXPECT_EQ(u.View().Update1, "Yes");
    EXPECT_EQ(port.errors.size(), 1u);
}
