/*
 * Runs the settings object against real files in a temporary folder and compares exact bytes,
 * messages and fields. The first group covers conf.ini, which holds the two folders, the option
 * code, the version and further lines that are carried along; the second covers client.ini beside
 * it, which names the code page. A typical test writes a file, builds a Settings, loads, then
 * stores or closes. File and fields are checked separately, because new values are in force for
 * the run even when writing them fails. A second object on the same path stands for the next start
 * or for a parallel run.
 */
#include "settings/Settings.h"

#include "support/Files.h"
#include "support/TempDir.h"
#include "common/Error.h"
#include "common/LineFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace veltrik {
namespace {

using test::GetFile;
using test::PutFile;
using test::TempDir;
using Lines = std::vector<std::string>;

// The code is compared as a whole text, without trimming or number parsing. Codes 0 and 3 ask, 2
// and 3 set the border; a text that is none of these, such as "03" or "2" with a tab, acts like
// code 1: no question, no border.
TEST(OptionCode, WholeExactTexts) {
    const struct {
        const char* Code;
        bool Ask, Border;
    } cases[] = {
        {"0", true, false},   {"1", false, false}, {"2", false, true},  {"3", true, true},    {"1 ", false, false},
        {" 3", false, false}, {"", false, false},  {"4", false, false}, {"03", false, false}, {"2\t", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.Code + "\"");
        EXPECT_EQ(AskAtStart(c.Code), c.Ask);
        EXPECT_EQ(BorderAtStart(c.Code), c.Border);
    }
    EXPECT_EQ(ProgramVersion, "4.0.0");
}

// GoogleTest builds a new fixture object for each test, so no conf.ini passes from one test to
// another. Within a test the folder is shared, which is why the table tests must reset the file
// for each row. Make gives an independent object on the same path each time.
class SettingsFile : public ::testing::Test {
protected:
    std::string File() const { return dir / "conf.ini"; }
    Settings Make() const { return Settings(File()); }
    void Put(const std::string& bytes) const { PutFile(File(), bytes); }
    std::string Get() const { return GetFile(File()); }
    TempDir dir;
};

TEST_F(SettingsFile, DefaultIsConfIniInTheCurrentDirectory) {
    EXPECT_EQ(Settings().Path(), "conf.ini");
    // The default path is relative, so the working directory has to change before the store;
    // otherwise conf.ini would be written wherever the tests were started.
    dir.EnterAsCurrentDirectory();
    Settings s;
    s.StoreSettings("db", "data", true, false);
    EXPECT_EQ(GetFile(dir / "conf.ini"), "db\r\ndata\r\n1\r\n4.0.0\r\n");
}

// A missing file is the normal first start: the load returns true (ask) and does not throw. An
// empty file is different and is reported as an error, as the next test shows.
TEST_F(SettingsFile, LoadWithoutAFileAsksAndFillsNothing) {
    Settings s = Make();
    EXPECT_TRUE(s.LoadSettings());
    EXPECT_EQ(s.SettingsList.Count(), 0u);
    EXPECT_EQ(s.DbFolder, "");
    EXPECT_EQ(s.DataFolder, "");
}

TEST_F(SettingsFile, LoadFillsWhatTheFileHolds) {
    const struct {
        const char* Name;
        std::string File;
        std::optional<bool> Ask; // nullopt: the short file is reported
        const char* Missing;     // the message's end after the file name
        const char* Db;
        const char* Data;
        std::size_t Count;
    } cases[] = {
        {"empty file", "", std::nullopt, " ist leer: Zeile 1 (Pfad zum DB Ordner) fehlt.", "", "", 0},
        {"one line", "C:\\db\r\n", std::nullopt, " hat nur 1 Zeile: Zeile 2 (Pfad zum Data Ordner) fehlt.", "C:\\db",
         "", 1},
        {"two lines", "C:\\db\r\nC:\\data", std::nullopt, " hat nur 2 Zeilen: Zeile 3 (Optionscode) fehlt.", "C:\\db",
         "C:\\data", 2},
        {"code 1", "a\r\nb\r\n1\r\n", false, "", "a", "b", 3},
        {"code 2, LF ends", "a\nb\n2\n4.0.0\n", false, "", "a", "b", 4},
        {"code 0", "a\rb\r0\r4.0.0\r", true, "", "a", "b", 4},
        {"code 3, six lines", "a\r\nb\r\n3\r\n3.9\r\nx\r\ny\r\n", true, "", "a", "b", 6},
        {"code with a blank", "a\r\nb\r\n0 \r\n", false, "", "a", "b", 3},
        {"empty folders", "\r\n\r\n0\r\n", true, "", "", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Put(c.File);
        Settings s = Make();
        // This asks whether the row expects an answer at all, not whether the answer is true. The
        // "code 1" row holds false and still takes this branch; only the rows with nullopt expect
        // the error.
        if (c.Ask) {
            EXPECT_EQ(s.LoadSettings(), *c.Ask);
        } else {
            try {
                s.LoadSettings();
                ADD_FAILURE() << "no error";
            } catch (const VeltrikError& e) {
                EXPECT_EQ(std::string(e.what()), "Die Einstellungsdatei \"" + File() + "\"" + c.Missing);
            }
        }
        // Checked after the error as well: ADD_FAILURE and the catch both let the row run on to
        // here, so the partly filled fields of a short file are covered too.
        EXPECT_EQ(s.DbFolder, c.Db);
        EXPECT_EQ(s.DataFolder, c.Data);
        EXPECT_EQ(s.SettingsList.Count(), c.Count);
    }
}

// Keeping replaces the first four lines, carries the later ones along and writes CRLF throughout.
// The code written is 2 with border and 1 without, and neither asks at the next start. In the
// six-line row, code 0 and version 3.1 become 2 and 4.0.0, while "four" and "five" stay. Without
// keeping, neither the file nor the loaded lines change.
TEST_F(SettingsFile, StoreWritesTheFourLinesAndKeepsTheRest) {
    const struct {
        const char* Name;
        std::string Before; // empty: no file
        bool Keep, Border;
        std::string After; // empty: no file
    } cases[] = {
        {"no file, kept", "", true, false, "D\r\nA\r\n1\r\n4.0.0\r\n"},
        {"no file, kept with border", "", true, true, "D\r\nA\r\n2\r\n4.0.0\r\n"},
        {"no file, not kept", "", false, false, ""},
        {"no file, not kept with border", "", false, true, ""},
        {"three lines", "d\r\na\r\n0\r\n", true, false, "D\r\nA\r\n1\r\n4.0.0\r\n"},
        {"four lines, border code replaced", "d\na\n2\n3.1\n", true, false, "D\r\nA\r\n1\r\n4.0.0\r\n"},
        {"six lines", "d\r\na\r\n0\r\n3.1\r\nfour\r\nfive\r\n", true, true, "D\r\nA\r\n2\r\n4.0.0\r\nfour\r\nfive\r\n"},
        // Not kept: the file stays byte for byte, LF ends and all.
        {"six lines, not kept", "d\na\n1\n3.1\nfour\n\n", false, false, "d\na\n1\n3.1\nfour\n\n"},
        {"code 0, not kept with border", "d\r\na\r\n0\r\n3.1\r\n", false, true, "d\r\na\r\n0\r\n3.1\r\n"},
        {"short file, not kept", "d\r\n", false, false, "d\r\n"},
        {"short file, kept", "d\r\n", true, false, "D\r\nA\r\n1\r\n4.0.0\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // All rows share one folder, so the file of the row before has to go first; a "no file"
        // row would otherwise load that one. Removing a file that does not exist is no error.
        std::filesystem::remove(File());
        if (!c.Before.empty()) Put(c.Before);
        Settings s = Make();
        // The two short-file rows make the load throw. That is expected here: the point is that a
        // store still works on the object afterwards.
        try {
            s.LoadSettings();
        } catch (const VeltrikError&) {}
        // A copy, taken between load and store, because the store may change the list. It is what
        // the list must still equal when nothing is kept.
        const Lines loaded = s.SettingsList.Lines();
        s.StoreSettings("D", "A", c.Keep, c.Border);
        if (c.After.empty())
            EXPECT_FALSE(std::filesystem::exists(File()));
        else
            EXPECT_EQ(Get(), c.After);
        // The folders hold for the run in every case.
        EXPECT_EQ(s.DbFolder, "D");
        EXPECT_EQ(s.DataFolder, "A");
        // The list in memory has to match the file after a kept store, since later calls on the
        // same object work with it.
        EXPECT_EQ(s.SettingsList.Lines(), c.Keep ? SplitLines(c.After) : loaded);
        // The file is replaced whole; no temporary file stays beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), c.After.empty() ? 0 : 1);
    }
}

// conf.ini kept elsewhere and linked into the program's folder, with rights
// of its own: a store writes the linked file and keeps the link and the mode.
TEST_F(SettingsFile, StoreThroughALinkWritesItsFileAndKeepsLinkAndMode) {
    // The real file gets a folder of its own, so that a temporary file left beside it can be told
    // from the link in the outer folder.
    std::filesystem::create_directory(dir / "shared");
    const std::string real = dir / "shared/conf.ini";
    PutFile(real, "d\r\na\r\n0\r\n3.1\r\n");
    // Set explicitly because the mode of a new file depends on the umask. With 0640, a replacement
    // file created with the usual default rights would show up in the check below.
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    // A relative link target is resolved from the folder that holds the link, so this leads to the
    // real file whatever the working directory is.
    std::filesystem::create_symlink("shared/conf.ini", File());
    Settings s = Make();
    s.LoadSettings();
    s.StoreSettings("D", "A", true, false);
    EXPECT_EQ(GetFile(real), "D\r\nA\r\n1\r\n4.0.0\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(File()));
    EXPECT_EQ(std::filesystem::status(real).permissions(), std::filesystem::perms::owner_read |
                                                               std::filesystem::perms::owner_write |
                                                               std::filesystem::perms::group_read);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "shared"), {}), 1);
}

// The second store replaces the lines of the first instead of adding to them, and its option code
// counts as well: 2 from the first OK becomes 1.
TEST_F(SettingsFile, OkPressedTwiceLeavesFourLines) {
    Settings s = Make();
    EXPECT_TRUE(s.LoadSettings());
    s.StoreSettings("first db", "first data", true, true);
    s.StoreSettings("second db", "second data", true, false);
    EXPECT_EQ(Get(), "second db\r\nsecond data\r\n1\r\n4.0.0\r\n");
    // The next start finds the folders and shows no dialog.
    Settings next = Make();
    EXPECT_FALSE(next.LoadSettings());
    EXPECT_EQ(next.DbFolder, "second db");
    EXPECT_EQ(next.DataFolder, "second data");
}

TEST_F(SettingsFile, LookingWithoutKeepingChangesNoLaterStart) {
    // A kept file: OK without the box, other folders, then the close.
    Put("db\r\ndata\r\n1\r\n3.9\r\n");
    Settings s = Make();
    EXPECT_FALSE(s.LoadSettings());
    // Only the fields change here. The file keeps code 1 although the border is ticked, and the
    // close below must update the version without letting the other folders slip into the file.
    s.StoreSettings("other db", "other data", false, true);
    s.WriteVersionOnClose();
    EXPECT_EQ(Get(), "db\r\ndata\r\n1\r\n4.0.0\r\n");
    Settings next = Make();
    EXPECT_FALSE(next.LoadSettings()); // no dialog at the next start
    EXPECT_EQ(next.DbFolder, "db");

    // No file: nothing is written, so the next start asks as this one did.
    std::filesystem::remove(File());
    Settings first = Make();
    EXPECT_TRUE(first.LoadSettings());
    first.StoreSettings("db", "data", false, false);
    first.WriteVersionOnClose();
    EXPECT_FALSE(std::filesystem::exists(File()));
}

TEST_F(SettingsFile, WriteVersionOnClose) {
    const struct {
        const char* Name;
        std::string Before;               // empty: no file
        std::optional<std::string> After; // nullopt: no file
    } cases[] = {
        {"no file", "", std::nullopt},
        {"one line", "db\r\n", "db\r\n"},
        {"two lines", "db\ndata\n", "db\ndata\n"},
        {"three lines", "db\ndata\n1\n", "db\r\ndata\r\n1\r\n4.0.0\r\n"},
        {"updater's version", "db\r\ndata\r\n2\r\n4.1.0\r\n", "db\r\ndata\r\n2\r\n4.0.0\r\n"},
        {"six lines", "db\r\ndata\r\n0\r\n1\r\nx\r\ny", "db\r\ndata\r\n0\r\n4.0.0\r\nx\r\ny\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(File());
        if (!c.Before.empty()) Put(c.Before);
        Settings s = Make();
        // The rows with one and two lines throw at the load. The close has to cope with such an
        // object without an error of its own.
        try {
            s.LoadSettings();
        } catch (const VeltrikError&) {}
        EXPECT_NO_THROW(s.WriteVersionOnClose());
        if (c.After)
            EXPECT_EQ(Get(), *c.After);
        else
            EXPECT_FALSE(std::filesystem::exists(File()));
    }
}

// Two runs in one working folder (the menu entry clicked twice): the run
// that changed nothing does not undo, at its close, what the other stored.
TEST_F(SettingsFile, CloseKeepsWhatAnotherRunStored) {
    Put("old/db\r\nold/data\r\n1\r\n4.0.0\r\n");
    Settings first = Make(), second = Make();
    EXPECT_FALSE(first.LoadSettings()); // option code "1": no question
    EXPECT_FALSE(second.LoadSettings());
    first.StoreSettings("new/db", "new/data", true, true);
    first.WriteVersionOnClose();
    // This run loaded the old folders and code 1. Its close has to start from the lines now in the
    // file and change the version alone; writing its own loaded lines would bring "old/db" back.
    second.WriteVersionOnClose();
    EXPECT_EQ(Get(), "new/db\r\nnew/data\r\n2\r\n4.0.0\r\n");
    // A file cut short since is no settings file: the run's own lines.
    Put("x\r\n");
    // With one line the file falls below the three needed, so the run writes the lines it holds.
    // The result is "new/db" with code 2, not the "old/db" loaded at the start: the close before
    // has also refreshed the lines in memory.
    second.WriteVersionOnClose();
    EXPECT_EQ(Get(), "new/db\r\nnew/data\r\n2\r\n4.0.0\r\n");
}

// Store and close follow each other on one object. The store has already written version 4.0.0,
// and the close must neither repeat a line nor drop the two after the version.
TEST_F(SettingsFile, VersionAfterStoreAndClose) {
    Put("db\r\ndata\r\n0\r\n3.0\r\nfour\r\nfive\r\n");
    Settings s = Make();
    EXPECT_TRUE(s.LoadSettings());
    s.StoreSettings("db2", "data2", true, false);
    s.WriteVersionOnClose();
    EXPECT_EQ(Get(), "db2\r\ndata2\r\n1\r\n4.0.0\r\nfour\r\nfive\r\n");
}

// Reported in German, naming the file, as a conf.ini that cannot be read is.
TEST_F(SettingsFile, FailedWriteNamesThePathAndTheReason) {
    // A directory under the file's name makes the write fail without relying on access rights,
    // which would not stop a test run as root.
    std::filesystem::create_directory(File());
    const struct {
        const char* Case;
        std::string Path;
        const char* Reason;
    } cases[] = {
        {"folder missing", dir / "missing/conf.ini", "Datei oder Ordner nicht gefunden"},
        {"a folder in its place", File(), "Ist ein Ordner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        // Built outside the try block: a path that cannot be written must not throw until
        // something is stored. The store does not create the missing folder either.
        Settings s(c.Path);
        try {
            s.StoreSettings("db", "data", true, false);
            ADD_FAILURE() << "no error";
        } catch (const VeltrikError& e) {
            EXPECT_EQ(std::string(e.what()), "Die Datei \"" + c.Path + "\" kann nicht geschrieben werden: " + c.Reason);
        }
        // The fields are in force all the same.
        EXPECT_EQ(s.DbFolder, "db");
        EXPECT_EQ(s.DataFolder, "data");
    }
}

// Picking changes the one field in memory and writes nothing; it takes a kept store to bring the
// folders into conf.ini.
TEST_F(SettingsFile, PickFolderSetsOneField) {
    Settings s = Make();
    s.PickFolder(FolderKind::Db, "/srv/db");
    s.PickFolder(FolderKind::Data, "/srv/data");
    EXPECT_EQ(s.DbFolder, "/srv/db");
    EXPECT_EQ(s.DataFolder, "/srv/data");
    // Nothing selected: the field keeps its folder.
    s.PickFolder(FolderKind::Data, "");
    s.PickFolder(FolderKind::Db, "");
    EXPECT_EQ(s.DataFolder, "/srv/data");
    EXPECT_EQ(s.DbFolder, "/srv/db");
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// Two readers run one after the other at start-up, and each may set the box or, with nullopt,
// leave it. For code 1 the first gives true and the second false, so the box ends unchecked; for
// code 2 the first leaves it and the second checks it.
TEST_F(SettingsFile, BorderAtStartUp) {
    const std::optional<bool> leave;
    const struct {
        const char* Name;
        std::string File; // empty: no file
        std::optional<bool> Created, Amount;
        bool Net; // the box after both, starting unchecked
    } cases[] = {
        {"no file", "", leave, leave, false},
        {"code 0", "a\nb\n0\n", false, false, false},
        {"code 1", "a\nb\n1\n", true, false, false},
        {"code 2", "a\nb\n2\n", leave, true, true},
        {"code 3", "a\nb\n3\n4.0.0\n", leave, true, true},
        {"other code", "a\nb\n1 \n", leave, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::filesystem::remove(File());
        if (!c.File.empty()) Put(c.File);
        Settings s = Make();
        s.LoadSettings();
        EXPECT_EQ(s.BorderFromCreatedWindow(), c.Created);
        EXPECT_EQ(s.BorderFromAmountDialog(), c.Amount);
        bool box = false;
        // Applied in calling order, so a later value overrides an earlier one. The condition tests
        // whether there is a value, and an answer of false therefore still clears the box.
        for (auto step : {s.BorderFromCreatedWindow(), s.BorderFromAmountDialog()})
            if (step) box = *step;
        EXPECT_EQ(box, c.Net);
    }
}

TEST_F(SettingsFile, BorderReadersLeaveAShortFileToTheLoad) {
    // LoadSettings has reported the short file; the two later readers leave
    // the box as it is, until an OK has stored an option code.
    for (const std::string file : {"", "a\r\n", "a\r\nb\r\n"}) {
        SCOPED_TRACE(file);
        // Also done for the empty text, unlike in the table tests above: an empty file makes the
        // load throw, while a missing one would only ask.
        Put(file);
        Settings s = Make();
        EXPECT_THROW(s.LoadSettings(), VeltrikError);
        EXPECT_EQ(s.BorderFromCreatedWindow(), std::nullopt);
        EXPECT_EQ(s.BorderFromAmountDialog(), std::nullopt);
        // Storing without keeping adds no option code to the loaded lines, so the reader still has
        // nothing to go by, although the border was passed as true. The kept store below puts code
        // 2 there.
        s.StoreSettings("a", "b", false, true);
        EXPECT_EQ(s.BorderFromAmountDialog(), std::nullopt);
        s.StoreSettings("a", "b", true, true);
        EXPECT_EQ(s.BorderFromCreatedWindow(), std::nullopt);
        EXPECT_EQ(s.BorderFromAmountDialog(), true);
    }
}

} // namespace
} // namespace veltrik

namespace veltrik {
namespace {

class ClientFile : public ::testing::Test {
protected:
    std::string Conf() const { return dir / "conf.ini"; }
    std::string Client() const { return dir / "client.ini"; }
    TempDir dir;
};

// The path comes from the folder part of conf.ini's path. A bare file name has none and gives a
// bare "client.ini", with no "./" in front.
TEST_F(ClientFile, LiesBesideConfIni) {
    EXPECT_EQ(Settings(Conf()).ClientPath(), Client());
    EXPECT_EQ(Settings().ClientPath(), "client.ini");
}

TEST_F(ClientFile, EachKnownCodePageIsRead) {
    // Driven by the program's own table, so a row added there is tested without a change here.
    for (const TCodePageRow& row : CodePageTable) {
        SCOPED_TRACE(std::string(row.Number));
        PutFile(Client(), "; client of the server\r\nClientCodePage=" + std::string(row.Number) + "\r\n");
        Settings s(Conf());
        s.ClientCodePage = CodePage::Cp936; // whatever held before
        s.LoadClientSettings();
        EXPECT_EQ(s.ClientCodePage, row.Page);
    }
}

TEST_F(ClientFile, MissingGivesWindows1252WithoutMessage) {
    Settings s(Conf());
    // Set to another page first, so that the check proves the load resets the field and does not
    // merely leave it alone.
    s.ClientCodePage = CodePage::Cp949;
    EXPECT_NO_THROW(s.LoadClientSettings());
    EXPECT_EQ(s.ClientCodePage, CodePage::Cp1252);
}

// The fallback page is set even though the load throws, so a caller may report the message and go
// on. The message has to name the fault, the file, the page now in force and the numbers allowed.
// The key must match whole: "CodePage=949" does not count as ClientCodePage.
TEST_F(ClientFile, DamagedOrUnknownGivesWindows1252AndAClearMessage) {
    struct Case {
        const char* Name;
        // A std::string and not a C string, because the binary row starts with a zero byte and
        // needs its length of 4 given.
        std::string Bytes;
        const char* Says;
    };
    const Case cases[] = {
        {"empty", "", "nennt keine Codepage"},
        {"no key", "CodePage=949\r\n", "nennt keine Codepage"},
        {"binary", std::string("\x00\xFF\xFE\x01", 4), "nennt keine Codepage"},
        {"unknown number", "ClientCodePage=65001\r\n", "unbekannte Codepage \"65001\""},
        {"a name, not a number", "ClientCodePage=CP949\r\n", "unbekannte Codepage \"CP949\""},
        {"empty value", "ClientCodePage=\r\n", "unbekannte Codepage \"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        PutFile(Client(), c.Bytes);
        Settings s(Conf());
        s.ClientCodePage = CodePage::Cp949;
        try {
            s.LoadClientSettings();
            ADD_FAILURE() << "no message";
        } catch (const VeltrikError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(c.Says), std::string::npos) << message;
            EXPECT_NE(message.find(Client()), std::string::npos) << message;
            EXPECT_NE(message.find("es gilt Windows-1252"), std::string::npos) << message;
            EXPECT_NE(message.find(CodePageNumbers()), std::string::npos) << message;
        }
        EXPECT_EQ(s.ClientCodePage, CodePage::Cp1252);
    }
    // A folder in the file's place cannot be read.
    std::filesystem::remove(Client());
    // The file had to be removed first, as a directory cannot be created where a file of that name
    // exists.
    std::filesystem::create_directory(Client());
    Settings s(Conf());
    s.ClientCodePage = CodePage::Cp949;
    EXPECT_THROW(s.LoadClientSettings(), VeltrikError);
    EXPECT_EQ(s.ClientCodePage, CodePage::Cp1252);
}

// Blanks around the value are dropped, and of two lines with the same key the first wins: " 1251 "
// is taken and 949 ignored.
TEST_F(ClientFile, BlanksAroundTheNumberAndTheFirstLineCount) {
    PutFile(Client(), "ClientCodePage= 1251 \nClientCodePage=949\n");
    Settings s(Conf());
    s.LoadClientSettings();
    EXPECT_EQ(s.ClientCodePage, CodePage::Cp1251);
}

TEST_F(ClientFile, StoreWritesOnlyClientIniAndKeepsItsOtherLines) {
    PutFile(Conf(), "/db\r\n/data\r\n1\r\n4.0.0\r\n");
    Settings s(Conf());
    s.StoreClientCodePage(CodePage::Cp949);
    EXPECT_EQ(GetFile(Client()), "ClientCodePage=949\r\n");
    EXPECT_EQ(GetFile(Conf()), "/db\r\n/data\r\n1\r\n4.0.0\r\n");

    PutFile(Client(), "; mine\r\nClientCodePage=949\r\nOther=x\r\n");
    // The object has not loaded this file, which was put there after its first store. The other
    // lines can only survive if the store reads the file afresh and replaces just the line with
    // the key.
    s.StoreClientCodePage(CodePage::Cp932);
    EXPECT_EQ(GetFile(Client()), "; mine\r\nClientCodePage=932\r\nOther=x\r\n");
    Settings again(Conf());
    again.LoadClientSettings();
    EXPECT_EQ(again.ClientCodePage, CodePage::Cp932);
}

// conf.ini and client.ini over 64 KiB are no settings files: each is
// refused with a message naming it, the program goes on as without it, and
// no store or close writes over it.
TEST_F(ClientFile, OverSixtyFourKiBIsRefusedAndNeverWrittenOver) {
    const std::string conf = "db\r\ndata\r\n2\r\n3.0.0\r\n";
    for (const bool confTooBig : {true, false}) {
        SCOPED_TRACE(confTooBig ? "conf.ini" : "client.ini");
        std::string big = confTooBig ? conf : "ClientCodePage=949\r\n";
        // One byte over the limit, 65,537 in all. The filler follows a complete last line, so the
        // settings in front stay well formed and only the size can be the reason for the refusal.
        big.resize(64 * 1024 + 1, 'x');
        const std::string path = confTooBig ? Conf() : Client();
        PutFile(path, big);
        if (!confTooBig) PutFile(Conf(), conf);
        Settings s(Conf());
        try {
            s.LoadClientSettings();
            // In the conf.ini turn there is no client.ini, so loading it quietly is right; in the
            // other turn, getting here is a failure.
            EXPECT_TRUE(confTooBig) << "client.ini read";
        } catch (const VeltrikError& e) {
            // The message is in a single-byte encoding, where F6 and DF are the two German
            // letters. The literal is split because the "e" that follows is a hex digit and would
            // be read as part of the escape.
            EXPECT_NE(std::string(e.what()).find("client.ini\" ist gr\xF6\xDF"
                                                 "er als 64 KiB"),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("Windows-1252"), std::string::npos) << e.what();
        }
        EXPECT_EQ(s.ClientCodePage, CodePage::Cp1252);
        if (confTooBig) {
            try {
                s.LoadSettings();
                ADD_FAILURE() << "conf.ini read";
            } catch (const VeltrikError& e) {
                EXPECT_NE(std::string(e.what()).find("conf.ini\" ist gr\xF6\xDF"
                                                     "er als 64 KiB"),
                          std::string::npos)
                    << e.what();
            }
            // As without the file: nothing filled, no border from it.
            EXPECT_EQ(s.SettingsList.Count(), 0u);
            EXPECT_EQ(s.DbFolder, "");
            // Tests that the optional is empty. One holding false would count as true here and
            // fail the check.
            EXPECT_FALSE(s.BorderFromCreatedWindow());
            EXPECT_THROW(s.StoreSettings("db2", "data2", true, false), VeltrikError);
            EXPECT_EQ(s.DbFolder, "db2"); // in force for the run all the same
            // Called bare, so it has to pass quietly: the start never took lines from the refused
            // file. Further down, after a good load, a file that has grown too large makes the
            // close throw.
            s.WriteVersionOnClose();
        } else {
            EXPECT_FALSE(s.LoadSettings());
            EXPECT_THROW(s.StoreClientCodePage(CodePage::Cp949), VeltrikError);
            EXPECT_EQ(s.ClientCodePage, CodePage::Cp949);
        }
        // Compared inside EXPECT_TRUE so that a failure does not print two texts of 64 KiB.
        EXPECT_TRUE(GetFile(path) == big);
        std::filesystem::remove(Conf());
        std::filesystem::remove(Client());
    }
    // A file grown past the limit since the start is not written over at
    // close either.
    PutFile(Conf(), conf);
    // Loaded while the file is still small. The size at the start is therefore no guide, and the
    // close has to check the file as it is when it writes.
    Settings s(Conf());
    s.LoadSettings();
    std::string grown = conf;
    grown.resize(100000, 'y');
    PutFile(Conf(), grown);
    EXPECT_THROW(s.WriteVersionOnClose(), VeltrikError);
    EXPECT_TRUE(GetFile(Conf()) == grown);
    // Exactly 64 KiB is read.
    std::string full = conf;
    // Exactly 65,536 bytes, the largest size accepted, with a last line that has no line end.
    full.resize(64 * 1024, 'z');
    PutFile(Conf(), full);
    Settings at(Conf());
    EXPECT_FALSE(at.LoadSettings());
    EXPECT_EQ(at.DbFolder, "db");
    // A write that would take it past the limit (the last line gets its
    // line end) is refused: the next start would refuse the file.
    try {
        // The new version is as long as the old one, so only the added CRLF counts: 65,536 + 2 =
        // 65,538 bytes, over the limit.
        at.WriteVersionOnClose();
        ADD_FAILURE() << "written";
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find("w\xFCrde gr\xF6\xDF"
                                             "er als 64 KiB"),
                  std::string::npos)
            << e.what();
    }
    // The folders, code and version keep their lengths here too, so the store meets the same two
    // extra bytes and must also leave the file untouched.
    EXPECT_THROW(at.StoreSettings("db", "data", true, false), VeltrikError);
    EXPECT_TRUE(GetFile(Conf()) == full);
}

// The missing folder is not created, so the write fails, yet the chosen page is in force, just as
// the folders are after a failed StoreSettings.
TEST_F(ClientFile, FailedStoreIsReportedAndThePageHoldsForTheRun) {
    Settings s(dir / "missing-folder/conf.ini");
    EXPECT_THROW(s.StoreClientCodePage(CodePage::Cp1250), VeltrikError);
    EXPECT_EQ(s.ClientCodePage, CodePage::Cp1250);
}

} // namespace
} // namespace veltrik
