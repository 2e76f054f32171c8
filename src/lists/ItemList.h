#pragma once
// The model of a list window: the lines of an item database file.
#include "common/Encoding.h"
#include "common/LineFile.h"
#include "lists/ItemFiles.h"
#include "lists/ListHistory.h"
#include "lists/ListLines.h"
#include "lists/ListState.h"
#include "model/ItemDefinition.h"

#include <cstddef>
#include <functional>
#include <span>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

enum class ListKind { ItemDb, ItemDb2, Created };

struct TListInstance {
    ListKind Kind;
    std::string_view Caption;  // "item_db", "item_db2", "Erstellte Items"
    std::string_view FileName; // "\item_db.txt", "\item_db2.txt", "created.txt"
    bool InDbFolder;           // the path is DbFolder + FileName
    bool CreateWhenMissing;    // OpenList saves the list when the file is missing
};

const TListInstance& ListInstance(ListKind kind);

// Appended to a list window's caption while the list holds the table's rows.
inline constexpr std::string_view kTableRowsCaption = " (Zeilen der Tabelle)";

// Lines that a list and another program both changed in its file since the
// list read it: the question which of the two stays.
enum class ConflictChoice { KeepMine, KeepFile, Cancel };
struct TLineConflict {
    std::string Path;              // the file
    std::size_t Line = 0;          // from 1, in the lines as the merge puts them together
    std::vector<std::string> Mine; // the list's lines there (none: removed in the list)
    std::vector<std::string> File; // the file's (none: removed in the file)
};
using ConflictResolver = std::function<ConflictChoice(const TLineConflict&)>;
// The question's text, naming the line and both versions (each shown cut
// short to a few lines).
std::string ConflictQuestionText(const TLineConflict& conflict);

class ItemList {
public:
    explicit ItemList(ListKind kind) : kind_(kind) {}

    ListKind Kind() const { return kind_; }
    // Built anew at each use from the current DbFolder text.
    std::string FilePath(const std::string& dbFolder) const;

    // Views into the file's bytes and the list's own lines: valid until the
    // list next changes (copy what must outlive that).
    const ListLines& Lines() const { return lines_; }
    std::optional<std::size_t> Selected() const { return selected_; }
    // Selecting from the program; an out-of-range position selects nothing.
    void Select(std::optional<std::size_t> position);

    // Replaces the lines with the file's, the lines added before too; no
    // line selected afterwards. On failure throws VeltrikError (path and
    // reason) and leaves the list.
    void LoadList(const std::string& dbFolder);
    // Writes every line with the line end it was read with; lines added
    // since, and a last line that had none when more follow, get the file's
    // own (its first; CR LF for a new or empty file). A list that does not
    // hold this file's lines writes only its own after the file's lines: a
    // list never loaded (only lines added to it) all of them, a list loaded
    // from another file (DbFolder changed since) the lines added to it.
    // Throws VeltrikError (path and reason). Written to a temporary file
    // renamed over the old one, so a failed save leaves the previous file
    // whole.
    //
    // A save never undoes what another program changed in the file since the
    // list read or wrote it: the file is read again under its lock
    // (ReplaceItemFile, which also keeps the old file as a backup); when it
    // changed, the list's changes and the file's are merged line by line
    // (the list then holds the merged lines), and lines both changed are
    // asked about through the conflict resolver (none set: VeltrikError
    // naming the line). A list without changes of its own leaves the file
    // as it is. Returns false when the question was answered Cancel:
    // nothing written, the list as it was.
    bool SaveList(const std::string& dbFolder);
    // How SaveList asks about lines both changed (the window's question).
    void SetConflictResolver(ConflictResolver resolver) { resolver_ = std::move(resolver); }
    // Runs when a save waits for another program's lock on the file.
    void SetLockWaiting(std::function<void()> waiting) { lockWaiting_ = std::move(waiting); }
    // The backups of the list's file (ItemFiles), newest first.
    std::vector<TBackup> Backups(const std::string& dbFolder) const;
    // "Sicherungen…": the backup replaces the file (a write that keeps the
    // file's version before it as a backup too) and the list is loaded
    // from it anew; changes the list held are gone.
    void RestoreBackup(const std::string& dbFolder, const TBackup& backup);
    // The save of a list whose window is closed: what its next opening
    // would show, the file's current lines and after them the lines added
    // since. For a list never loaded, or whose file is missing, SaveList.
    bool SaveAddedLines(const std::string& dbFolder);
    // The file rules before a window shows: load, or for the created list a
    // save when the file is missing. Lines added and not yet saved stay,
    // after the file's lines. Throws when the window must stay closed.
    void OpenList(const std::string& dbFolder);
    // Copies the selected line into pickBuffer (a user's pick); with no line
    // selected the buffer stays as it was.
    void PickLine(std::string& pickBuffer) const;
    // Appends a last line in memory; the selection stays.
    void AddLine(std::string line);
    // Replaces every line in memory (the rows of the database), none
    // selected; the list then holds changes its file has not, and holds
    // the table's rows (HoldsTableRows) until it is loaded or saved.
    void ReplaceLines(std::vector<std::string> lines);
    // Generates the item line (GenerateItemLine: the client's tables are not
    // written, so `client` changes nothing), replaces the selected line (or
    // appends), saves, reloads and
    // selects the same position again. Refused (VeltrikError, nothing
    // changed) while the list holds another file's lines than the one
    // dbFolder names: the selected position belongs to that other file.
    void OverwriteSelected(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts,
                           const std::string& dbFolder, CodePage client = CodePage::Cp1252);
    // The line was appended to the file that dbFolder names, past the list
    // (the data files' write of "IN TXT DATEN EINFÜGEN"): a list holding
    // that file takes it as the file's last line, before the lines added
    // since, so that a save keeps it. Other lists are left alone: their
    // saves write after the file's lines anyway.
    void TakeAppendedLine(const std::string& dbFolder, std::string line);
    // The save of closing with Ja (the question is the window's). Returns
    // whether the window may close: false when the save was cancelled.
    bool CloseList(bool save, const std::string& dbFolder);
    // What the list holds with respect to its file, and its changes since:
    // what every save goes by. The accessors below read it.
    const TListState& State() const { return state_; }
    // The window shows the list: OpenList succeeded and no CloseList since.
    bool Shown() const { return state_.Shown; }
    // The list holds changes its file has not: lines added, or a replaced
    // line whose save failed.
    bool Unsaved() const { return state_.Unsaved(); }
    // Of those changes, more than lines added: a line replaced (or put at
    // the end) whose save failed, or lines that replaced the whole list.
    bool ChangedBeyondAdded() const { return state_.ChangedBeyondAdded(); }
    // The list holds its file's lines (it was loaded, saved or replaced
    // whole), not only lines added to it.
    bool HoldsFile() const { return state_.HoldsFile(); }

    // The lines of the table (ReplaceLines) that its file has not: the list
    // holds them until it is loaded or saved.
    bool HoldsTableRows() const { return state_.HoldsTableRows(); }
    // The caption of the list's window: the list's, and kTableRowsCaption
    // while it holds the table's rows.
    std::string WindowCaption() const;
    // The question to ask before the list's rows replace what it holds
    // (none when it holds nothing unsaved): Ja replaces.
    std::optional<std::string> LoadRowsQuestion() const;
    // The question to ask before a save writes the table's rows over the
    // file (none when the list does not hold them): comments and the file's
    // spelling of the lines are lost. Ja saves; with Nein nothing is saved.
    std::optional<std::string> ReplaceQuestion() const;

    // Undo and redo, step by step, of the changes made since the list last
    // met its file (loaded, saved, or given a line written into the file by
    // the data files): a line added, "überschreiben", the table's rows.
    // "überschreiben" is a step although it saved the file: taking it back
    // puts the old line back in memory only, and the list is unsaved then,
    // so that its next save writes the old line back to the file. A line
    // step goes back on the lines as they are, so that what a reload after
    // the save brought in stays. Throw VeltrikError (nothing changed) when
    // the line a step changed is no longer in the list.
    bool CanUndo() const { return history_.CanUndo(); }
    bool CanRedo() const { return history_.CanRedo(); }
    void Undo();
    void Redo();

private:
    // The list holds the lines of a file other than `path`.
    bool HoldsOtherFile(const std::string& path) const;
    // Writes `own` after the lines the file at `path` holds now (none when
    // it is missing) and holds the result; a failure leaves the list as it
    // was.
    void SaveAfterFileLines(const std::string& path, const std::vector<std::string>& own);
    // For the undo history.
    void SetLinesChanged(bool changed) { state_.LinesChanged = changed; }
    std::shared_ptr<const TListSnapshot> Snapshot() const;
    void Restore(const TListSnapshot& snapshot);
    // The list met the file (loaded it or saved into it) and holds its
    // lines: no changes since, the history starts anew.
    void MetFile(THeldFile file);
    // The history starts anew.
    void ResetHistory();
    // Where the line a step changed is now: its position, else the nearest
    // one that holds it. Throws when none does.
    std::size_t StepLine(const TListStep& step, const std::string& line, std::string_view notDone) const;
    // SaveList of a list that holds the lines of the file at `path`.
    bool SaveHeldFile(const std::string& path);
    // The list's lines (`mine`) and the file's now (`file`), both made from
    // what the list read (`base`), put together; none when a conflict's
    // question was answered Cancel.
    std::optional<std::string> MergeWithFile(const std::string& path, const std::string& base,
                                             const std::string& mine, const std::string& file) const;

    ListKind kind_;
    ListLines lines_;
    LineEnd newLineEnd_ = LineEnd::CrLf; // the file's own line end
    TListState state_;
    std::optional<std::size_t> selected_;
    ListHistory history_;
    ConflictResolver resolver_;
    std::function<void()> lockWaiting_;
};

// "ERSTELLEN2": generates the item's texts and, only when that succeeds,
// hands the new item line to `addLine` (the created-items list's AddLine). A
// failing generation throws VeltrikError and adds nothing.
void GenerateThenAddLine(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts,
                         const std::function<void(std::string line)>& addLine, CodePage client = CodePage::Cp1252);

// Whether any of the lists holds changes its file has not.
bool AnyUnsaved(std::span<ItemList* const> lists);
// Saves every list that holds unsaved changes (one whose window is closed
// and whose only changes are added lines by SaveAddedLines); the first failure throws VeltrikError (path and
// reason), leaving that list and the ones after it unsaved; returns false
// when a save was cancelled (SaveList), leaving it and the ones after it. A
// list whose save asks its ReplaceQuestion is saved only when
// `confirmReplace` answers it with true (none given: saved without a
// question); a Nein leaves the file and the list's rows as they are,
// unsaved.
bool SaveUnsavedLists(std::span<ItemList* const> lists, const std::string& dbFolder,
                      const std::function<bool(const std::string& question)>& confirmReplace = {});

} // namespace veltrik
