// The flows a user runs, on the workspace alone: what each operation asks,
// what it changes in the lists and files, and what it tells the windows.
#include "app/Workspace.h"

#include "common/Error.h"
#include "common/Path.h"
#include "generate/ItemLine.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

namespace veltrik {
namespace {

using Lines = std::vector<std::string>;
using test::GetFile;
using test::PutFile;

// Answers the questions from a queue and keeps them; a question nobody
// expected fails the test and is answered Abbrechen.
struct Answers {
    std::deque<TAnswer> Queue;
    std::vector<TQuestion> Asked;

    Asker Ask() {
        return [this](const TQuestion& question) {
            Asked.push_back(question);
            if (Queue.empty()) {
                ADD_FAILURE() << "unexpected question: " << question.Text;
                return TAnswer::Cancel;
            }
            const TAnswer answer = Queue.front();
            Queue.pop_front();
            return answer;
        };
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const TQuestion& q : Asked) texts.push_back(q.Text);
        return texts;
    }
};

// A workspace on a fresh folder that is db folder, data folder and current
// directory (created.txt lies there), recording what the windows are told.
struct WorkspaceTest : ::testing::Test {
    test::TempDir dir;
    Workspace ws{"conf.ini"};
    Answers answers;
    std::vector<std::string> told; // "item", "texts", "sync", "<list> before|after|changed"

    WorkspaceTest() {
        dir.EnterAsCurrentDirectory();
        ws.Config.DbFolder = dir.Path();
        ws.Config.DataFolder = dir.Path();
        ws.SetFormSync([this] { told.push_back("sync"); });
        ws.SetWatch({[this] { told.push_back("item"); }, [this] { told.push_back("texts"); }});
        for (const auto& [kind, name] :
             {std::pair{ListKind::ItemDb, "item_db"}, std::pair{ListKind::ItemDb2, "item_db2"},
              std::pair{ListKind::Created, "created"}}) {
            const std::string n = name;
            ws.SetListWatch(kind,
                            {[this, n] { told.push_back(n + " before"); }, [this, n] { told.push_back(n + " after"); },
                             [this, n] { told.push_back(n + " changed"); }});
        }
    }

    std::string File(const char* name) const { return dir / name; }
    void Example(const char* id = "30001", const char* name = "Red_Ribbon") {
        ws.Item.Id = id;
        ws.Item.ItemName = name;
        ws.Item.DisplayName = "Red Ribbon";
    }
    // The line the example generates, worked out apart from the workspace.
    std::string ExampleLine() const {
        TGeneratorState state;
        TItemTexts texts;
        GenerateItemTexts(ws.Item, state, texts);
        return texts.ItemLine;
    }
};

TEST_F(WorkspaceTest, GenerateSyncsTheFormAndTellsTheNewTexts) {
    Example();
    ws.Generate();
    EXPECT_EQ(ws.Texts.ItemLine, ExampleLine());
    EXPECT_EQ(told, (Lines{"sync", "texts"}));
    EXPECT_TRUE(answers.Asked.empty());

    // A form the item cannot take stops before anything is generated.
    ws.SetFormSync([] { throw VeltrikError("Feld \"Name:\""); });
    told.clear();
    EXPECT_THROW(ws.Generate(), VeltrikError);
    EXPECT_TRUE(told.empty());
}

// "ERSTELLEN2" and "IN ITEM_DB2": the duplicate warning names what holds the
// ID already; Nein adds nothing, Ja and no warning add the line.
TEST_F(WorkspaceTest, AddingALineAsksAboutDuplicatesFirst) {
    const struct {
        const char* Name;
        ListKind Target;
        std::string ItemDb; // item_db.txt
        Lines Waiting;      // lines in the target list already
        std::deque<TAnswer> Answers;
        std::string Warning; // how the warning starts; empty: none
        bool Added;
    } cases[] = {
        {"nowhere", ListKind::Created, "", {}, {}, "", true},
        {"in item_db.txt, Nein",
         ListKind::Created,
         "// head\n30001,Red_Ribbon,Old Ribbon,5\n",
         {},
         {TAnswer::No},
         "ID 30001 steht schon in item_db.txt, Zeile 2 (Old Ribbon).\n@item Name Red_Ribbon steht schon in "
         "item_db.txt, "
         "Zeile 2",
         false},
        {"in item_db.txt, Ja",
         ListKind::Created,
         "30001,Red_Ribbon,Old Ribbon,5\n",
         {},
         {TAnswer::Yes},
         "ID 30001 steht schon in item_db.txt, Zeile 1",
         true},
        {"in the created list",
         ListKind::Created,
         "",
         {"30001,Other"},
         {TAnswer::No},
         "ID 30001 steht schon in der Liste \"Erstellte Items\", Zeile 1",
         false},
        {"in the item_db2 list",
         ListKind::ItemDb2,
         "",
         {"30001,Other"},
         {TAnswer::No},
         "ID 30001 steht schon in der Liste \"item_db2\", Zeile 1",
         false},
        {"in item_db.txt, into item_db2",
         ListKind::ItemDb2,
         "30001,Red_Ribbon,Old Ribbon,5\n",
         {},
         {TAnswer::Yes},
         "ID 30001 steht schon in item_db.txt, Zeile 1",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Workspace fresh{"conf.ini"};
        fresh.Config.DbFolder = dir.Path();
        if (!c.ItemDb.empty())
            PutFile(File("item_db.txt"), c.ItemDb);
        else
            std::filesystem::remove(File("item_db.txt"));
        for (const std::string& line : c.Waiting) fresh.List(c.Target).AddLine(line);
        fresh.Item.Id = "30001";
        fresh.Item.ItemName = "Red_Ribbon";
        Answers asked{c.Answers, {}};
        if (c.Target == ListKind::Created) {
            fresh.GenerateAndAdd(asked.Ask());
        } else {
            fresh.Generate();
            fresh.AddToItemDb2(asked.Ask());
        }
        ASSERT_EQ(asked.Asked.size(), c.Warning.empty() ? 0u : 1u);
        if (!c.Warning.empty()) {
            EXPECT_EQ(asked.Asked[0].Text.rfind(c.Warning, 0), 0u) << asked.Asked[0].Text;
            EXPECT_FALSE(asked.Asked[0].Cancellable);
        }
        Lines expected = c.Waiting;
        if (c.Added) expected.push_back(fresh.Texts.ItemLine);
        EXPECT_EQ(fresh.List(c.Target).Lines(), expected);
        EXPECT_TRUE(asked.Queue.empty());
    }
}

// The window hears of the new texts before the warning shows, and of the
// added line in brackets, so that its view keeps its place.
TEST_F(WorkspaceTest, GenerateAndAddTellsTheTextsBeforeTheWarningAndBracketsTheAppend) {
    Example();
    ws.List(ListKind::Created).AddLine("30001,Waiting");
    ws.SetWatch({{}, [this] {
                     told.push_back("texts");
                     EXPECT_TRUE(answers.Asked.empty()); // not asked yet
                 }});
    answers.Queue = {TAnswer::Yes};
    ws.GenerateAndAdd(answers.Ask());
    EXPECT_EQ(told, (Lines{"sync", "texts", "created before", "created after"}));
    EXPECT_EQ(ws.List(ListKind::Created).Lines(), (Lines{"30001,Waiting", ExampleLine()}));

    // A failing generation adds nothing and asks nothing.
    ws.Item.UseLocationMaskFromFile = true;
    ws.Item.LocationMaskFromFile = "abc";
    told.clear();
    EXPECT_THROW(ws.GenerateAndAdd(answers.Ask()), VeltrikError);
    EXPECT_EQ(told, Lines{"sync"});
    EXPECT_EQ(ws.List(ListKind::Created).Lines().size(), 2u);
}

TEST_F(WorkspaceTest, AddToItemDb2BeforeAnyGenerationTakesTheEmptyLineAfterAsking) {
    answers.Queue = {TAnswer::Yes};
    ws.AddToItemDb2(answers.Ask());
    EXPECT_EQ(answers.Texts(), Lines{"Das Item hat keine ID.\n\nTrotzdem fortfahren?"});
    EXPECT_EQ(ws.List(ListKind::ItemDb2).Lines(), Lines{""});
    EXPECT_EQ(told, (Lines{"item_db2 before", "item_db2 after"}));
}

// "IN TXT DATEN EINFÜGEN": the first question, then the duplicate warning
// only when item_db2.txt (row 0) is chosen, counting the item_db2 list's
// waiting lines; the box to show afterwards.
TEST_F(WorkspaceTest, WritingTheDataFilesAsksThenReports) {
    const std::string question = "Wirklich alle daten in die txt files schreiben?";
    const struct {
        const char* Name;
        bool IntoItemDb2; // row 0 chosen, else only item_db2.sql (row 1)
        bool LineWaits;   // the line waits in the item_db2 list
        std::deque<TAnswer> Answers;
        std::size_t Questions;
        bool Written;
    } cases[] = {
        {"Nein at the question", true, false, {TAnswer::No}, 1, false},
        {"no duplicate", true, false, {TAnswer::Yes}, 1, true},
        {"waiting line, Nein", true, true, {TAnswer::Yes, TAnswer::No}, 2, false},
        {"waiting line, Ja", true, true, {TAnswer::Yes, TAnswer::Yes}, 2, true},
        {"waiting line, item_db2.txt not chosen", false, true, {TAnswer::Yes}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TempDir folder;
        Workspace fresh{"conf.ini"};
        fresh.Config.DbFolder = folder.Path();
        fresh.Config.DataFolder = folder.Path();
        PutFile(folder / "item_db2.txt", "old line\r\n");
        fresh.Item.Id = "30001";
        fresh.Item.ItemName = "Red_Ribbon";
        fresh.Generate();
        if (c.LineWaits) fresh.List(ListKind::ItemDb2).AddLine(fresh.Texts.ItemLine);
        DataFileChoice chosen;
        chosen[c.IntoItemDb2 ? 0 : 1] = true;
        Answers asked{c.Answers, {}};
        const std::optional<TNotice> notice = fresh.WriteChosenDataFiles(chosen, asked.Ask());
        ASSERT_EQ(asked.Asked.size(), c.Questions);
        EXPECT_EQ(asked.Asked[0].Text, question);
        if (c.Questions > 1) {
            EXPECT_EQ(asked.Asked[1].Text.rfind("ID 30001 steht schon in der Liste \"item_db2\", Zeile 1", 0), 0u);
        }
        if (!c.Written) {
            EXPECT_EQ(notice, std::nullopt);
            EXPECT_EQ(GetFile(folder / "item_db2.txt"), "old line\r\n");
            continue;
        }
        EXPECT_EQ(notice, (TNotice{TNotice::Kind::Information, "Files wurde erfolgreich geschrieben."}));
        EXPECT_EQ(GetFile(folder / "item_db2.txt"),
                  c.IntoItemDb2 ? "old line\r\n" + fresh.Texts.ItemLine + "\r\n" : std::string("old line\r\n"));
    }
}

// The item_db2 list showing the file takes the appended line before its
// added ones, so that its save keeps it; a failure is the error box.
TEST_F(WorkspaceTest, WrittenLineJoinsTheItemDb2ListAndAFailureIsTheErrorBox) {
    PutFile(File("item_db2.txt"), "1,Old\r\n");
    ItemList& list = ws.List(ListKind::ItemDb2);
    list.OpenList(ws.Config.DbFolder);
    Example();
    ws.Generate();
    DataFileChoice chosen;
    chosen[0] = true;
    told.clear();
    answers.Queue = {TAnswer::Yes};
    EXPECT_EQ(ws.WriteChosenDataFiles(chosen, answers.Ask())->Box, TNotice::Kind::Information);
    EXPECT_EQ(list.Lines(), (Lines{"1,Old", ws.Texts.ItemLine}));
    EXPECT_EQ(told, Lines{"item_db2 changed"});
    ASSERT_TRUE(list.CloseList(true, ws.Config.DbFolder));
    EXPECT_EQ(GetFile(File("item_db2.txt")), "1,Old\r\n" + ws.Texts.ItemLine + "\r\n");

    // A data folder that does not exist: "Flascher Pfad!", which file, and
    // the db rows written before it.
    ws.Config.DataFolder = File("nowhere");
    chosen[2] = true;                             // idnum2itemdesctable.txt
    answers.Queue = {TAnswer::Yes, TAnswer::Yes}; // the ID stands in item_db2.txt now
    const std::optional<TNotice> failed = ws.WriteChosenDataFiles(chosen, answers.Ask());
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->Box, TNotice::Kind::Error);
    EXPECT_EQ(failed->Text.rfind("Flascher Pfad!\n\n", 0), 0u) << failed->Text;
    EXPECT_NE(failed->Text.find("idnum2itemdesctable.txt"), std::string::npos) << failed->Text;
    EXPECT_NE(failed->Text.find("Schon geschrieben:"), std::string::npos) << failed->Text;
    EXPECT_EQ(GetFile(File("item_db2.txt")), "1,Old\r\n" + ws.Texts.ItemLine + "\r\n" + ws.Texts.ItemLine + "\r\n");
}

// "NEU": a form at its start goes back without a question; one that differs
// (or holds a field the item cannot take) only after Ja.
TEST_F(WorkspaceTest, ResetAsksOnlyWhenTheFormDiffers) {
    const std::string question = "Das Formular auf den Anfang zur\xFC"
                                 "cksetzen? Alle Eingaben gehen verloren.";
    const struct {
        const char* Name;
        bool Changed;
        bool FormRefuses;
        std::deque<TAnswer> Answers;
        bool Asks;
        bool Reset;
    } cases[] = {
        {"at its start", false, false, {}, false, true},
        {"changed, Nein", true, false, {TAnswer::No}, true, false},
        {"changed, Ja", true, false, {TAnswer::Yes}, true, true},
        {"a refused field, Nein", false, true, {TAnswer::No}, true, false},
        {"a refused field, Ja", false, true, {TAnswer::Yes}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        told.clear();
        ws.Item = TItemDefinition{};
        if (c.Changed) Example();
        ws.SetFormSync([&c] {
            if (c.FormRefuses) throw VeltrikError("Feld \"Name:\"");
        });
        const TItemDefinition before = ws.Item;
        Answers asked{c.Answers, {}};
        EXPECT_EQ(ws.ResetItem(asked.Ask()), c.Reset);
        EXPECT_EQ(asked.Texts(), c.Asks ? Lines{question} : Lines{});
        EXPECT_EQ(ws.Item == TItemDefinition{}, c.Reset || before == TItemDefinition{});
        // The pages learn of the item put back as of one read from a line.
        EXPECT_EQ(told, c.Reset ? Lines{"item"} : Lines{});
    }
}

// A detail box of page "Extras": what is typed reaches the item before the
// line is proposed from it, in the client's code page; a refused field
// leaves the line off.
TEST_F(WorkspaceTest, DetailSwitchTakesTheFormFirstAndProposesInTheClientsPage) {
    ws.Config.ClientCodePage = CodePage::Cp1251;
    ws.SetFormSync([this] {
        told.push_back("sync");
        ws.Item.Attack = "Caf\xE9"; // typed since: CP1251 has no 0xE9 character
    });
    ws.SetDetailEnabled(DetailKind::DetailAttack, true);
    EXPECT_TRUE(ws.Item.Detail(DetailKind::DetailAttack).Enabled);
    EXPECT_EQ(ws.Item.Detail(DetailKind::DetailAttack).Text, "Caf?");
    EXPECT_EQ(told, Lines{"sync"});

    ws.SetFormSync([] { throw VeltrikError("Feld \"Name:\""); });
    EXPECT_THROW(ws.SetDetailEnabled(DetailKind::DetailDefense, true), VeltrikError);
    EXPECT_FALSE(ws.Item.Detail(DetailKind::DetailDefense).Enabled);
}

// A pick copies the line; "Einfügen" reads it into the item after the form's
// sync and tells the pages.
TEST_F(WorkspaceTest, PickedLineIsReadBackIntoTheItem) {
    const std::string line = "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}";
    PutFile(File("item_db.txt"), "first,line\r\n" + line + "\r\n");
    ws.List(ListKind::ItemDb).OpenList(ws.Config.DbFolder);
    ws.PickLine(ListKind::ItemDb, 1);
    EXPECT_EQ(ws.PickBuffer, line);
    EXPECT_EQ(ws.List(ListKind::ItemDb).Selected(), std::optional<std::size_t>(1));
    // A position past the end selects nothing and leaves the picked line.
    ws.PickLine(ListKind::ItemDb, 7);
    EXPECT_EQ(ws.List(ListKind::ItemDb).Selected(), std::nullopt);
    EXPECT_EQ(ws.PickBuffer, line);
    ws.ReadPickedLine();
    EXPECT_EQ(told, (Lines{"sync", "item"}));
    EXPECT_EQ(ws.Item.Id, "1234");
    EXPECT_EQ(ws.Item.ItemName, "My_Item");
    EXPECT_EQ(ws.Item.Script, " bonus bStr,2; ");
    EXPECT_TRUE(ws.Item.UseJobMaskFromFile);
    EXPECT_EQ(ws.Item.JobMaskFromFile, "0x01");
}

// "überschreiben": the selected line is replaced and the file saved; with
// none selected, or one the window hides, the line is added.
TEST_F(WorkspaceTest, OverwriteReplacesTheShownSelectionElseAdds) {
    const Lines file{"1,A", "2,B", "3,C"};
    const struct {
        const char* Name;
        std::optional<std::size_t> Selected;
        bool Hidden;
        std::optional<std::size_t> Replaced; // none: appended
    } cases[] = {
        {"selected and shown", 1, false, 1},
        {"selected, hidden by a find", 1, true, std::nullopt},
        {"none selected", std::nullopt, false, std::nullopt},
        {"none selected, nothing shown", std::nullopt, true, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        PutFile(File("item_db.txt"), "1,A\r\n2,B\r\n3,C\r\n");
        ItemList& list = ws.List(ListKind::ItemDb);
        list.OpenList(ws.Config.DbFolder);
        list.Select(c.Selected);
        Example();
        told.clear();
        EXPECT_TRUE(ws.Overwrite(ListKind::ItemDb, c.Hidden, answers.Ask()));
        EXPECT_TRUE(answers.Asked.empty());
        EXPECT_EQ(told, (Lines{"sync", "item_db changed", "texts"}));
        Lines expected = file;
        if (c.Replaced)
            expected[*c.Replaced] = ExampleLine();
        else
            expected.push_back(ExampleLine());
        EXPECT_EQ(list.Lines(), expected);
        std::string bytes;
        for (const std::string& l : expected) bytes += l + "\r\n";
        EXPECT_EQ(GetFile(File("item_db.txt")), bytes);
        EXPECT_EQ(list.Selected(), c.Replaced);
        EXPECT_TRUE(ws.PickBuffer.empty()); // selected again by the program: no pick
    }
}

// A failed save keeps the replaced line; window and pages hear of it all the
// same. The table's rows ask before they replace the file; Nein does nothing.
TEST_F(WorkspaceTest, OverwriteTellsAfterAFailedSaveAndAsksBeforeTheTableRows) {
    std::filesystem::create_directory(File("db"));
    ws.Config.DbFolder = File("db");
    PutFile(File("db/item_db.txt"), "1,A\r\n2,B\r\n");
    ItemList& list = ws.List(ListKind::ItemDb);
    list.OpenList(ws.Config.DbFolder);
    list.Select(1);
    Example("77");
    std::filesystem::rename(File("db"), File("away"));
    told.clear();
    EXPECT_THROW(ws.Overwrite(ListKind::ItemDb, false, answers.Ask()), VeltrikError);
    EXPECT_EQ(told, (Lines{"sync", "item_db changed", "texts"}));
    EXPECT_EQ(list.Lines(), (Lines{"1,A", ws.Texts.ItemLine}));
    EXPECT_EQ(list.Selected(), std::optional<std::size_t>(1));
    EXPECT_EQ(GetFile(File("away/item_db.txt")), "1,A\r\n2,B\r\n");

    std::filesystem::rename(File("away"), File("db"));
    ws.TakeTableRows(ListKind::ItemDb, {"909,Jellopy"});
    told.clear();
    answers.Queue = {TAnswer::No};
    EXPECT_FALSE(ws.Overwrite(ListKind::ItemDb, false, answers.Ask()));
    EXPECT_EQ(answers.Texts(), Lines{"item_db.txt durch die 1 Zeile der Tabelle ersetzen? Kommentare und die "
                                     "Schreibweise der Datei gehen verloren."});
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(GetFile(File("db/item_db.txt")), "1,A\r\n2,B\r\n");
}

// Closing a list window: "Speichern?"; Ja saves, Nein keeps the lines in
// memory; the table's rows ask once more, and Nein keeps the window open.
TEST_F(WorkspaceTest, ClosingAListAsksWhetherToSave) {
    const struct {
        const char* Name;
        bool TableRows;
        std::deque<TAnswer> Answers;
        std::size_t Questions;
        bool Closes;
        std::string File; // item_db2.txt afterwards
    } cases[] = {
        {"Nein", false, {TAnswer::No}, 1, true, "1,A\r\n"},
        {"Ja", false, {TAnswer::Yes}, 1, true, "1,A\r\n2,added\r\n"},
        {"table rows, Nein", true, {TAnswer::No}, 1, true, "1,A\r\n"},
        {"table rows, Ja then Nein", true, {TAnswer::Yes, TAnswer::No}, 2, false, "1,A\r\n"},
        {"table rows, Ja then Ja", true, {TAnswer::Yes, TAnswer::Yes}, 2, true, "909,Jellopy\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Workspace fresh{"conf.ini"};
        fresh.Config.DbFolder = dir.Path();
        PutFile(File("item_db2.txt"), "1,A\r\n");
        ItemList& list = fresh.List(ListKind::ItemDb2);
        list.OpenList(fresh.Config.DbFolder);
        if (c.TableRows)
            fresh.TakeTableRows(ListKind::ItemDb2, {"909,Jellopy"});
        else
            fresh.AddLine(ListKind::ItemDb2, "2,added");
        Answers asked{c.Answers, {}};
        EXPECT_EQ(fresh.CloseList(ListKind::ItemDb2, asked.Ask()), c.Closes);
        ASSERT_EQ(asked.Asked.size(), c.Questions);
        EXPECT_EQ(asked.Asked[0], TQuestion{"Speichern?"});
        EXPECT_EQ(GetFile(File("item_db2.txt")), c.File);
        EXPECT_EQ(list.Shown(), !c.Closes);
    }
}

TEST_F(WorkspaceTest, AFailedSaveAtCloseThrowsAndTheListStays) {
    PutFile(File("item_db.txt"), "1,A\r\n");
    ItemList& list = ws.List(ListKind::ItemDb);
    list.OpenList(ws.Config.DbFolder);
    ws.AddLine(ListKind::ItemDb, "2,added");
    ws.Config.DbFolder = File("gone");
    answers.Queue = {TAnswer::Yes};
    EXPECT_THROW(ws.CloseList(ListKind::ItemDb, answers.Ask()), VeltrikError);
    EXPECT_TRUE(list.Shown());
    EXPECT_TRUE(list.Unsaved());
    answers.Queue = {TAnswer::No};
    EXPECT_TRUE(ws.CloseList(ListKind::ItemDb, answers.Ask()));
}

// Ending the program: one question when a list holds unsaved changes.
TEST_F(WorkspaceTest, EndingWithUnsavedListsAsksOnce) {
    const struct {
        const char* Name;
        bool Unsaved;
        bool FileWritable;
        std::deque<TAnswer> Answers;
        std::size_t Questions;
        bool Ends;        // false with a failed save: it throws
        std::string File; // created.txt afterwards
    } cases[] = {
        {"nothing unsaved", false, true, {}, 0, true, "1,old\n"},
        {"Abbrechen keeps running", true, true, {TAnswer::Cancel}, 1, false, "1,old\n"},
        {"Nein ends without saving", true, true, {TAnswer::No}, 1, true, "1,old\n"},
        {"Ja saves and ends", true, true, {TAnswer::Yes}, 1, true, "1,old\n30001,added\n"},
        {"a failed save keeps running", true, false, {TAnswer::Yes}, 1, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        test::TempDir folder;
        folder.EnterAsCurrentDirectory();
        Workspace fresh{"conf.ini"};
        fresh.Config.DbFolder = folder.Path();
        PutFile(folder / "created.txt", "1,old\n");
        ItemList& created = fresh.List(ListKind::Created);
        created.OpenList(fresh.Config.DbFolder);
        if (c.Unsaved) fresh.AddLine(ListKind::Created, "30001,added");
        if (!c.FileWritable) {
            std::filesystem::remove(folder / "created.txt");
            std::filesystem::create_directory(folder / "created.txt");
        }
        Answers asked{c.Answers, {}};
        if (c.FileWritable) {
            EXPECT_EQ(fresh.ConfirmEnd(asked.Ask()), c.Ends);
            EXPECT_EQ(GetFile(folder / "created.txt"), c.File);
        } else {
            EXPECT_THROW(fresh.ConfirmEnd(asked.Ask()), VeltrikError);
        }
        ASSERT_EQ(asked.Asked.size(), c.Questions);
        if (c.Questions) {
            EXPECT_EQ(asked.Asked[0], (TQuestion{"Ungespeicherte Listen speichern?", true}));
        }
        if (!c.Ends) {
            EXPECT_TRUE(created.Unsaved());
        }
        dir.EnterAsCurrentDirectory();
    }
}

// Lines added to lists never opened go after their files' lines; the
// shown lists are shown anew after the save (a merge may have changed them).
TEST_F(WorkspaceTest, EndingSavesListsNeverOpenedAfterTheirFiles) {
    PutFile(File("item_db2.txt"), "501,Red_Potion\r\n502,Orange_Potion\r\n");
    PutFile(File("created.txt"), "1,old\n");
    PutFile(File("item_db.txt"), "1,A\n");
    ws.List(ListKind::ItemDb).OpenList(ws.Config.DbFolder);
    ws.AddLine(ListKind::ItemDb2, "30001,added");
    ws.AddLine(ListKind::Created, "30002,added");
    told.clear();
    answers.Queue = {TAnswer::Yes};
    EXPECT_TRUE(ws.ConfirmEnd(answers.Ask()));
    EXPECT_EQ(answers.Texts(), Lines{"Ungespeicherte Listen speichern?"});
    EXPECT_EQ(GetFile(File("item_db2.txt")), "501,Red_Potion\r\n502,Orange_Potion\r\n30001,added\r\n");
    EXPECT_EQ(GetFile(File("created.txt")), "1,old\n30002,added\n");
    EXPECT_EQ(told, Lines{"item_db changed"});
}

// The table's rows: Ja at the end asks once more before they replace the
// file; Nein ends and leaves it byte for byte.
TEST_F(WorkspaceTest, EndingSaveOfTheTableRowsAsksFirst) {
    const std::string file = "// Tr\xE4nke\r\n501,Red_Potion\r\n";
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace);
        Workspace fresh{"conf.ini"};
        fresh.Config.DbFolder = dir.Path();
        PutFile(File("item_db2.txt"), file);
        fresh.List(ListKind::ItemDb2).OpenList(fresh.Config.DbFolder);
        fresh.TakeTableRows(ListKind::ItemDb2, {"909,Jellopy", "910,Garlet"});
        Answers asked{{TAnswer::Yes, replace ? TAnswer::Yes : TAnswer::No}, {}};
        EXPECT_TRUE(fresh.ConfirmEnd(asked.Ask()));
        EXPECT_EQ(asked.Texts(), (Lines{"Ungespeicherte Listen speichern?",
                                        "item_db2.txt durch die 2 Zeilen der Tabelle ersetzen? Kommentare und die "
                                        "Schreibweise der Datei gehen verloren."}));
        EXPECT_EQ(GetFile(File("item_db2.txt")), replace ? std::string("909,Jellopy\r\n910,Garlet\r\n") : file);
    }
}

// What the database entries send and ask.
TEST_F(WorkspaceTest, DatabaseEntriesSendTheGeneratedOrTheListsLines) {
    try {
        ws.GeneratedLineToPush();
        ADD_FAILURE() << "pushed before any generation";
    } catch (const VeltrikError& error) {
        EXPECT_STREQ(error.what(), "Noch kein Item erstellt: erst ERSTELLEN.");
    }
    Example();
    ws.Generate();
    EXPECT_EQ(ws.GeneratedLineToPush(), Lines{ws.Texts.ItemLine});

    ws.AddLine(ListKind::ItemDb2, "1,A");
    ws.AddLine(ListKind::ItemDb2, "2,B");
    EXPECT_EQ(ws.LinesToPush(ListKind::ItemDb2), (Lines{"1,A", "2,B"}));
    ws.List(ListKind::ItemDb2).Select(1);
    EXPECT_EQ(ws.LinesToPush(ListKind::ItemDb2), Lines{"2,B"});

    // Unsaved lines: the rows ask before they replace them.
    const std::optional<TQuestion> question = ws.PullQuestion(ListKind::ItemDb2);
    ASSERT_TRUE(question);
    EXPECT_FALSE(question->Cancellable);
    EXPECT_EQ(ws.PullQuestion(ListKind::ItemDb), std::nullopt);
    told.clear();
    ws.TakeTableRows(ListKind::ItemDb2, {"909,Jellopy"});
    EXPECT_EQ(ws.List(ListKind::ItemDb2).Lines(), Lines{"909,Jellopy"});
    EXPECT_TRUE(ws.List(ListKind::ItemDb2).HoldsTableRows());
    EXPECT_EQ(told, Lines{"item_db2 changed"});
}

// "Sicherungen…" names the file and the backup's time, and warns when the
// list's unsaved changes would go.
TEST_F(WorkspaceTest, RestoringABackupAsksNamingFileAndTime) {
    const TBackup backup{File("backup"), "20261221-134510", 1, 10};
    const std::string asked = "Die Datei \"" + PathText(BuildPath(dir.Path(), "\\item_db.txt")) +
                              "\" durch die Sicherung vom 21.12.2026 13:45:10 ersetzen?";
    EXPECT_EQ(ws.RestoreQuestion(ListKind::ItemDb, backup), TQuestion{asked});
    ws.AddLine(ListKind::ItemDb, "1,A");
    EXPECT_EQ(ws.RestoreQuestion(ListKind::ItemDb, backup),
              TQuestion{asked + "\nDie ungespeicherten \xC4nderungen der Liste gehen verloren."});
}

} // namespace
} // namespace veltrik
