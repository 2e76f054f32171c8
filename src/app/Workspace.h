#pragma once
// What the main program works on for its whole run, and the operations a
// user runs on it: the item being edited, the generator's codes, the
// generated texts, the script page's state, the heal page's settings, the
// picked line, the settings file, the file index of the duplicate warning,
// and the three lists item_db, item_db2 and "Erstellte Items".
//
// The windows show the workspace and call its operations. An operation asks
// its questions through the Asker it is given (the windows put them through
// their prompt), reports what changed through the watches, and returns what
// the window has to show; it never touches a widget.
#include "app/Questions.h"
#include "lists/DataFiles.h"
#include "lists/DuplicateLookup.h"
#include "lists/ItemList.h"
#include "model/ItemDefinition.h"
#include "scripts/HealCommands.h"
#include "scripts/ScriptCommands.h"
#include "settings/Settings.h"

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veltrik {

// What a window shows after an operation: an information or an error box.
struct TNotice {
    enum class Kind { Information, Error };
    Kind Box = Kind::Information;
    std::string Text;

    bool operator==(const TNotice&) const = default;
};

// Who shows the workspace learns of its changes here.
struct TWorkspaceWatch {
    // The item is new (read back from a line, put back to its start): every
    // page shows it anew.
    std::function<void()> ItemChanged;
    // New generated texts: every page that shows them shows them anew.
    std::function<void()> TextsChanged;
};

// The window of a list learns of the list's changes here. An append is
// bracketed, so that a view can keep its place; any other change is told
// after it (also after one that failed halfway).
struct TListWatch {
    std::function<void()> BeforeAppend;
    std::function<void()> AfterAppend;
    std::function<void()> Changed;
};

class Workspace {
public:
    explicit Workspace(std::string settingsPath = {});
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    TItemDefinition Item;
    TGeneratorState State;
    TItemTexts Texts;
    TScriptState Script;
    HealSettings Heal;
    std::string PickBuffer;  // the line picked last in any list
    std::string CodeScratch; // the line reader's scratch field
    veltrik::Settings Config;
    ItemFileIndex Files; // item_db.txt and item_db2.txt, for the duplicate warning

    ItemList& List(ListKind kind);
    const ItemList& List(ListKind kind) const;

    // Carries what was typed into the form into the item; run before every
    // operation that reads the item. May throw VeltrikError naming a field.
    void SetFormSync(std::function<void()> sync) { formSync_ = std::move(sync); }
    void SetWatch(TWorkspaceWatch watch) { watch_ = std::move(watch); }
    void SetListWatch(ListKind kind, TListWatch watch);
    // Appends a line to a list, its window told.
    void AddLine(ListKind kind, std::string line);

    // "ERSTELLEN": the item's texts.
    void Generate();
    // "ERSTELLEN2": generates, shows the new texts, and adds the line to the
    // "Erstellte Items" list after the duplicate warning (Nein adds
    // nothing). A failing generation adds nothing.
    void GenerateAndAdd(const Asker& ask);
    // "IN ITEM_DB2": the line of the last generation into the item_db2 list,
    // after the duplicate warning.
    void AddToItemDb2(const Asker& ask);
    // "IN TXT DATEN EINFÜGEN": after kDataFilesQuestion, the chosen data
    // files. When item_db2.txt is among them (the line lands there) the
    // duplicate warning asks first, counting the lines waiting in the
    // item_db2 list; the list then takes the written line. Returns the box
    // to show, none when a question was answered Nein.
    std::optional<TNotice> WriteChosenDataFiles(const DataFileChoice& chosen, const Asker& ask);
    // "NEU": the item back to its start, after kResetFormQuestion when the
    // form differs from it (a field the item cannot take differs anyway).
    // Returns whether the item was put back (and the watch was told).
    bool ResetItem(const Asker& ask);
    // The settings dialog's "Client:" changed: the item's client texts and
    // the generated tables go over to the new code page, all or none (a text
    // the new page cannot hold throws VeltrikError naming the field).
    void ChangeClientCodePage(CodePage page);

    // A detail box of page "Extras" switched: the form carried over first,
    // then the line proposed from the item's texts in the client's code
    // page (SetDetailEnabled). A refused field throws, the line unswitched.
    void SetDetailEnabled(DetailKind kind, bool on);

    // A line picked in a list (a click, the find's Enter, a problem): the
    // list selects it and its text becomes the picked line.
    void PickLine(ListKind kind, std::size_t position);
    // "Einfügen": the picked line read back into the item.
    void ReadPickedLine();
    // "überschreiben": the list saves after asking its ReplaceQuestion (Nein
    // leaves list and file as they are). The item's line replaces the
    // selected line, or is added when none is selected; a selection the
    // window does not show (`selectionHidden`: a find hides it) counts as
    // none, and the hidden line stays. The texts are new also when the save
    // fails afterwards. Returns whether the overwrite ran.
    bool Overwrite(ListKind kind, bool selectionHidden, const Asker& ask);
    // Closing a list's window: kSaveListQuestion, Ja saves (after the
    // list's ReplaceQuestion: Nein keeps the window open, unsaved). Returns
    // whether the window may close; a failed save throws and the window
    // stays.
    bool CloseList(ListKind kind, const Asker& ask);
    // Ending the program: when a list holds unsaved changes,
    // kUnsavedListsQuestion; Ja saves them all (each save that would write
    // the table's rows over its file asks first), Nein ends without saving,
    // Abbrechen keeps the program. Returns whether the program may end; a
    // failed save throws, and the program stays with its lines.
    bool ConfirmEnd(const Asker& ask);

    // The database entries. The line of the last generation for "IN
    // DATENBANK" (throws before any generation), the lines of a list for its
    // push (the selected one, else all), the question before the table's
    // rows replace the list (none: nothing to lose), and the rows put in.
    std::vector<std::string> GeneratedLineToPush() const;
    std::vector<std::string> LinesToPush(ListKind kind) const;
    std::optional<TQuestion> PullQuestion(ListKind kind) const;
    void TakeTableRows(ListKind kind, std::vector<std::string> rows);

    // "Sicherungen…": the question before the backup replaces the list's
    // file; it says when changes the list holds would be lost.
    TQuestion RestoreQuestion(ListKind kind, const TBackup& backup) const;

private:
    // The three lists in their order: item_db, item_db2, "Erstellte Items".
    std::array<ItemList*, 3> Lists();
    // Runs the form's sync (nothing without one).
    void SyncForm();
    // The duplicate warning of `line` against the db folder's files and
    // `target`; true goes on.
    bool ConfirmNoClash(const std::string& line, const ItemList* target, const Asker& ask);
    void ItemChanged() const;
    void TextsChanged() const;
    void ListChanged(ListKind kind) const;
    // Runs `change` on a list and tells its window afterwards, also when the
    // change throws.
    template <typename Change>
    void ChangeList(ListKind kind, Change&& change);

    std::array<ItemList, 3> lists_;
    std::array<TListWatch, 3> listWatches_;
    std::function<void()> formSync_;
    TWorkspaceWatch watch_;
};

} // namespace veltrik
