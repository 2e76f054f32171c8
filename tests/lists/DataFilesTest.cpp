#include "lists/DataFiles.h"

#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <optional>
#include <vector>
#include <sys/resource.h>
#include <unistd.h>
#include <string>

namespace veltrik {
namespace {

using test::GetFile;
using test::PutFile;
using test::TempDir;

// Texts that tell the rows apart; the description tables end with CR LF as
// the generation leaves them.
TItemTexts SampleTexts() {
    TItemTexts t;
    t.ItemLine = "30001,Red_Ribbon";
    t.SqlStatement = "INSERT x;";
    t.IdNum2ItemDescTable = "30001#\r\nline\r\n#\r\n";
    t.IdNum2ItemDisplayNameTable = "30001#Red Ribbon#\r\n";
    t.IdNum2ItemResNameTable = "30001#res#\r\n";
    t.Num2ItemDescTable = "30001#\r\nu\r\n#\r\n";
    t.Num2ItemDisplayNameTable = "30001#u#\r\n";
    t.Num2ItemResNameTable = "30001#ures#\r\n";
    t.ItemSlotCountTable = "30001#1#";
    return t;
}

struct Folders {
    TempDir dir;
    std::string db = dir / "db";
    std::string data = dir / "data";
    Folders() {
        std::filesystem::create_directory(db);
        std::filesystem::create_directory(data);
    }
    std::string Of(std::size_t row) { return DataFilePath(DataFileTable[row], db, data); }
};

// Which file each row writes, named here in full, and which text: each row
// chosen alone on fresh folders writes that one file and no other.
TEST(WriteDataFiles, EachRowAppendsItsTextToItsOwnFile) {
    const struct {
        const char* File; // below the test's folder: the db folder "db", the data folder "data"
        std::string TItemTexts::*Text;
    } rows[] = {
        {"db/item_db2.txt", &TItemTexts::ItemLine},
        {"db/item_db2.sql", &TItemTexts::SqlStatement},
        {"data/idnum2itemdesctable.txt", &TItemTexts::IdNum2ItemDescTable},
        {"data/idnum2itemdisplaynametable.txt", &TItemTexts::IdNum2ItemDisplayNameTable},
        {"data/idnum2itemresnametable.txt", &TItemTexts::IdNum2ItemResNameTable},
        {"data/num2itemdesctable.txt", &TItemTexts::Num2ItemDescTable},
        {"data/num2itemdisplaynametable.txt", &TItemTexts::Num2ItemDisplayNameTable},
        {"data/num2itemresnametable.txt", &TItemTexts::Num2ItemResNameTable},
        {"data/itemslotcounttable.txt", &TItemTexts::ItemSlotCountTable},
    };
    static_assert(std::size(rows) == DataFileTable.size());
    const TItemTexts texts = SampleTexts();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].File);
        Folders f;
        const TDataFilesResult r = WriteDataFiles(texts, DataFileChoice().set(i), f.db, f.data);
        ASSERT_TRUE(r.Ok) << r.Error;
        EXPECT_EQ(r.WrittenRows, std::vector<std::size_t>{i});
        // A new item_db2.sql begins by naming its bytes' character set.
        const std::string first = rows[i].Text == &TItemTexts::SqlStatement ? "SET NAMES latin1;\r\n" : "";
        EXPECT_EQ(GetFile(f.dir / rows[i].File), first + texts.*rows[i].Text + "\r\n");
        // No other file, but the item database file's lock.
        std::size_t files = 0;
        for (const std::string& folder : {f.db, f.data})
            files += static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
        EXPECT_EQ(files, i == 0 ? 2u : 1u);
    }
    // All chosen: written in that order.
    Folders f;
    EXPECT_EQ(WriteDataFiles(texts, DataFileChoice().set(), f.db, f.data).WrittenRows,
              (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The folder text and the name are joined as they stand.
    EXPECT_EQ(DataFilePath(DataFileTable[0], "", "/data"), "/item_db2.txt");
    EXPECT_EQ(DataFilePath(DataFileTable[8], "/db", "/data"), "/data/itemslotcounttable.txt");
}

TEST(WriteDataFiles, AppendsEveryChosenTextAndCreatesMissingFiles) {
    Folders f;
    PutFile(f.Of(0), "old\nlines");
    const TItemTexts texts = SampleTexts();
    const TDataFilesResult r = WriteDataFiles(texts, DataFileChoice().set(), f.db, f.data);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.RowsWritten, 9u);
    EXPECT_FALSE(r.FailedRow);
    // Earlier bytes stay as they were; the last line gets its end first, in
    // the file's own form, so no two entries are glued together.
    EXPECT_EQ(GetFile(f.Of(0)), "old\nlines\n30001,Red_Ribbon\n");
    EXPECT_EQ(GetFile(f.Of(1)), "SET NAMES latin1;\r\nINSERT x;\r\n");
    EXPECT_EQ(GetFile(f.Of(2)), "30001#\r\nline\r\n#\r\n\r\n");
    EXPECT_EQ(GetFile(f.Of(8)), "30001#1#\r\n");
    EXPECT_EQ(GetFile(f.Of(5)), "30001#\r\nu\r\n#\r\n\r\n");
}

// item_db2.sql names its bytes' character set in its first line, so the
// client imports the Windows-1252 names whatever its own default: written
// when the statement creates the file or fills an empty one, never again,
// and never into a file that already holds lines.
TEST(WriteDataFiles, ANewStatementsFileBeginsWithSetNames) {
    const struct {
        const char* Case;
        std::optional<std::string> Before; // none: no file
        std::string After;                 // after two appends
    } cases[] = {
        {"no file", std::nullopt, "SET NAMES latin1;\r\nINSERT x;\r\nINSERT x;\r\n"},
        {"an empty file", "", "SET NAMES latin1;\r\nINSERT x;\r\nINSERT x;\r\n"},
        {"a file of statements", "INSERT old;\n", "INSERT old;\nINSERT x;\nINSERT x;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        Folders f;
        if (c.Before) PutFile(f.Of(1), *c.Before);
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(WriteDataFiles(SampleTexts(), DataFileChoice().set(1), f.db, f.data).Ok);
        EXPECT_EQ(GetFile(f.Of(1)), c.After);
    }
    // The other files get no such line.
    Folders f;
    WriteDataFiles(SampleTexts(), DataFileChoice().set(0), f.db, f.data);
    EXPECT_EQ(GetFile(f.Of(0)), "30001,Red_Ribbon\r\n");
}

TEST(WriteDataFiles, OnlyChosenRowsAndTwiceGivesTwice) {
    Folders f;
    const TItemTexts texts = SampleTexts();
    DataFileChoice chosen;
    chosen.set(4).set(8);
    WriteDataFiles(texts, chosen, f.db, f.data);
    const TDataFilesResult r = WriteDataFiles(texts, chosen, f.db, f.data);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.RowsWritten, 2u);
    EXPECT_EQ(GetFile(f.Of(4)), "30001#res#\r\n\r\n30001#res#\r\n\r\n");
    EXPECT_EQ(GetFile(f.Of(8)), "30001#1#\r\n30001#1#\r\n");
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 7}) EXPECT_FALSE(std::filesystem::exists(f.Of(i))) << i;
}

TEST(WriteDataFiles, BeforeAnyGenerationEachFileGainsAnEmptyLine) {
    Folders f;
    const TDataFilesResult r = WriteDataFiles(TItemTexts{}, DataFileChoice().set(0).set(6), f.db, f.data);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(GetFile(f.Of(0)), "\r\n");
    EXPECT_EQ(GetFile(f.Of(6)), "\r\n");
}

TEST(WriteDataFiles, NothingChosenWritesNothing) {
    Folders f;
    const TDataFilesResult r = WriteDataFiles(SampleTexts(), DataFileChoice(), f.db, f.data);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(r.RowsWritten, 0u);
    EXPECT_TRUE(std::filesystem::is_empty(f.db));
    EXPECT_TRUE(std::filesystem::is_empty(f.data));
}

TEST(WriteDataFiles, StopsAtTheFirstFailure) {
    const struct {
        const char* Name;
        bool MissingDataFolder; // else row 3's name is taken by a folder
    } cases[] = {{"data folder missing", true}, {"file cannot be opened", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Folders f;
        if (c.MissingDataFolder)
            std::filesystem::remove(f.data);
        else
            std::filesystem::create_directory(f.Of(2));
        DataFileChoice chosen;
        chosen.set(0).set(2).set(3);
        const TDataFilesResult r = WriteDataFiles(SampleTexts(), chosen, f.db, f.data);
        EXPECT_FALSE(r.Ok);
        EXPECT_EQ(r.RowsWritten, 1u);
        EXPECT_EQ(r.FailedRow, 2u);
        EXPECT_NE(r.Error.find(f.Of(2)), std::string::npos) << r.Error;
        EXPECT_EQ(GetFile(f.Of(0)), "30001,Red_Ribbon\r\n");
        EXPECT_FALSE(std::filesystem::exists(f.Of(3))) << "row after the failure written";
    }
    EXPECT_EQ(kDataFilesFailedMessage, "Flascher Pfad!");
}

TEST(WriteDataFiles, AppendsWithTheFilesOwnLineEnd) {
    Folders f;
    PutFile(f.Of(0), "a\r\nb\r\n");
    PutFile(f.Of(2), "1#\nx\n#\n");
    PutFile(f.Of(3), "1#x#\r2#y#");
    PutFile(f.Of(8), "");
    const TDataFilesResult r =
        WriteDataFiles(SampleTexts(), DataFileChoice().set(0).set(2).set(3).set(8), f.db, f.data);
    EXPECT_TRUE(r.Ok);
    EXPECT_EQ(GetFile(f.Of(0)), "a\r\nb\r\n30001,Red_Ribbon\r\n");
    EXPECT_EQ(GetFile(f.Of(2)), "1#\nx\n#\n30001#\nline\n#\n\n");
    EXPECT_EQ(GetFile(f.Of(3)), "1#x#\r2#y#\r30001#Red Ribbon#\r\r");
    EXPECT_EQ(GetFile(f.Of(8)), "30001#1#\r\n");
}

// Writes beyond `limit` bytes fail in this process as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        old_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit l = saved_;
        l.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &l);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, old_);
    }

private:
    rlimit saved_{};
    void (*old_)(int) = nullptr;
};

TEST(WriteDataFiles, AFailingAppendIsUndoneAndTheMessageSaysWhatHappened) {
    Folders f;
    PutFile(f.Of(1), "old;\n");
    TItemTexts texts = SampleTexts();
    texts.SqlStatement = std::string(200, 'q');
    TDataFilesResult r;
    {
        const FileSizeLimit limit(100);
        r = WriteDataFiles(texts, DataFileChoice().set(0).set(1).set(2), f.db, f.data);
    }
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.FailedRow, 1u);
    EXPECT_EQ(GetFile(f.Of(0)), "30001,Red_Ribbon\r\n");
    EXPECT_EQ(GetFile(f.Of(1)), "old;\n"); // cut back to its old length
    EXPECT_FALSE(std::filesystem::exists(f.Of(2)));
    const std::string text = DataFilesFailureText(r, f.db, f.data);
    EXPECT_EQ(text.rfind("Flascher Pfad!", 0), 0u) << text;
    EXPECT_NE(text.find(f.Of(1)), std::string::npos) << text;      // which file
    EXPECT_NE(text.find("zu gro\xDF"), std::string::npos) << text; // the system's reason
    EXPECT_NE(text.find("Schon geschrieben:\n  " + f.Of(0)), std::string::npos) << text;

    // A file the failing append created is removed again.
    std::filesystem::remove(f.Of(1));
    {
        const FileSizeLimit limit(100);
        r = WriteDataFiles(texts, DataFileChoice().set(1), f.db, f.data);
    }
    EXPECT_FALSE(r.Ok);
    EXPECT_FALSE(std::filesystem::exists(f.Of(1)));
    EXPECT_NE(DataFilesFailureText(r, f.db, f.data).find("Es wurde keine Datei geschrieben."), std::string::npos);
}

TEST(WriteDataFiles, AReadOnlyFileIsReportedAndKept) {
    if (geteuid() == 0) GTEST_SKIP() << "root may write any file";
    Folders f;
    PutFile(f.Of(0), "old\r\n");
    std::filesystem::permissions(f.Of(0), std::filesystem::perms::owner_read);
    const TDataFilesResult r = WriteDataFiles(SampleTexts(), DataFileChoice().set(0), f.db, f.data);
    EXPECT_FALSE(r.Ok);
    EXPECT_NE(r.Error.find("Zugriff verweigert"), std::string::npos) << r.Error;
    EXPECT_EQ(GetFile(f.Of(0)), "old\r\n");
}

} // namespace
} // namespace veltrik
