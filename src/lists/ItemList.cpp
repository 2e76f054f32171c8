#include "lists/ItemList.h"

#include "common/Counted.h"
#include "common/Error.h"
#include "common/LineFile.h"
#include "common/Path.h"
#include "generate/ItemLine.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

namespace veltrik {
namespace {

constexpr std::array<TListInstance, 3> kInstances{{
    {ListKind::ItemDb, "item_db", "\\item_db.txt", true, false},
    {ListKind::ItemDb2, "item_db2", "\\item_db2.txt", true, false},
    {ListKind::Created, "Erstellte Items", "created.txt", false, true},
}};

} // namespace

const TListInstance& ListInstance(ListKind kind) {
    for (const auto& row : kInstances)
        if (row.Kind == kind) return row;
    return kInstances[0];
}

std::string ItemList::FilePath(const std::string& dbFolder) const {
    const TListInstance& inst = ListInstance(kind_);
    return inst.InDbFolder ? BuildPath(dbFolder, inst.FileName) : BuildPath(inst.FileName);
}

void ItemList::Select(std::optional<std::size_t> position) {
    if (position && *position < lines_.size())
        selected_ = position;
    else
        selected_.reset();
}

void ItemList::LoadList(const std::string& dbFolder) {
    // Read first: a failure leaves the list as it was.
    const std::string bytes = ReadWholeFile(FilePath(dbFolder));
    SplitLinesKeepingEnds(bytes, lines_, ends_);
    newLineEnd_ = FirstLineEnd(bytes);
    selected_.reset();
    unsaved_ = false;
    changedBeyondAdded_ = false;
    holdsFile_ = true;
    heldPath_ = FilePath(dbFolder);
    MetFile();
}

namespace {

// Two spellings of one file ("/srv/db/item_db.txt", "/srv/db//item_db.txt",
// a folder reached through a link).
bool SameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return std::filesystem::path(a).lexically_normal() == std::filesystem::path(b).lexically_normal();
}

} // namespace

bool ItemList::HoldsOtherFile(const std::string& path) const {
    return holdsFile_ && heldPath_ && !SameFile(*heldPath_, path);
}

void ItemList::SaveAfterFileLines(const std::string& path, const std::vector<std::string>& own) {
    // Read first, written whole, held only then.
    std::vector<std::string> lines;
    std::vector<LineEnd> ends;
    LineEnd newLineEnd = LineEnd::CrLf;
    if (FileExists(path)) {
        const std::string bytes = ReadWholeFile(path);
        SplitLinesKeepingEnds(bytes, lines, ends);
        newLineEnd = FirstLineEnd(bytes);
    }
    for (const std::string& line : own) {
        lines.push_back(line);
        ends.push_back(newLineEnd);
    }
    WriteFileAtomically(path, JoinLinesKeepingEnds(lines, ends, newLineEnd));
    lines_ = std::move(lines);
    ends_ = std::move(ends);
    newLineEnd_ = newLineEnd;
    selected_.reset();
    added_.clear();
    unsaved_ = false;
    changedBeyondAdded_ = false;
    holdsFile_ = true;
    heldPath_ = path;
    MetFile();
}

void ItemList::SaveList(const std::string& dbFolder) {
    const std::string path = FilePath(dbFolder);
    // A list never loaded holds only the lines added to it; a list loaded
    // from another file (DbFolder changed since) holds that file's lines,
    // which must not replace this one's, and its own added lines. Either
    // writes its own lines after the file's, so the save loses none of them.
    if (!holdsFile_ || HoldsOtherFile(path)) {
        SaveAfterFileLines(path, holdsFile_ ? added_ : lines_);
        return;
    }
    // Temporary file and rename: a failed save keeps the old file whole.
    WriteFileAtomically(path, JoinLinesKeepingEnds(lines_, ends_, newLineEnd_));
    added_.clear();
    unsaved_ = false;
    changedBeyondAdded_ = false;
    holdsFile_ = true;
    heldPath_ = path;
    MetFile();
}

void ItemList::SaveAddedLines(const std::string& dbFolder) {
    // The lines held are the file's of the last opening; the file may have
    // gained lines since, which a closed window does not show.
    const std::string path = FilePath(dbFolder);
    if (holdsFile_ && FileExists(path))
        SaveAfterFileLines(path, added_);
    else
        SaveList(dbFolder);
}

void ItemList::OpenList(const std::string& dbFolder) {
    if (ListInstance(kind_).CreateWhenMissing && !FileExists(FilePath(dbFolder))) {
        SaveList(dbFolder);
        shown_ = true;
        return;
    }
    LoadList(dbFolder);
    // Lines added while the window was closed are not lost by its opening.
    for (const std::string& line : added_) {
        lines_.push_back(line);
        ends_.push_back(newLineEnd_);
    }
    unsaved_ = !added_.empty();
    MetFile();
    shown_ = true;
}

void ItemList::TakeAppendedLine(const std::string& dbFolder, std::string line) {
    if (!holdsFile_ || !heldPath_ || !SameFile(*heldPath_, FilePath(dbFolder))) return;
    // The added lines follow the file's, as the file now has the line.
    const std::size_t fileLines = lines_.size() - std::min(added_.size(), lines_.size());
    if (fileLines > 0 && ends_[fileLines - 1] == LineEnd::None) ends_[fileLines - 1] = newLineEnd_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(fileLines), std::move(line));
    ends_.insert(ends_.begin() + static_cast<std::ptrdiff_t>(fileLines), newLineEnd_);
    if (selected_ && *selected_ >= fileLines) ++*selected_;
    // The file changed under the list: the steps before would not know the
    // line.
    history_.Reset(Flags());
}

void ItemList::PickLine(std::string& pickBuffer) const {
    if (selected_) pickBuffer = lines_[*selected_];
}

void ItemList::AddLine(std::string line) {
    TListStep step;
    step.Position = lines_.size();
    step.After = line;
    step.Added = true;
    if (!lines_.empty()) step.EndBefore = ends_.back();
    added_.push_back(line);
    lines_.push_back(std::move(line));
    ends_.push_back(newLineEnd_);
    unsaved_ = true;
    history_.Record(std::move(step), Flags());
}

void ItemList::ReplaceLines(std::vector<std::string> lines) {
    TListStep step;
    step.WholeBefore = Snapshot();
    lines_ = std::move(lines);
    ends_.assign(lines_.size(), newLineEnd_);
    added_.clear();
    selected_.reset();
    unsaved_ = true;
    changedBeyondAdded_ = true;
    holdsFile_ = true; // the new lines are the whole list
    heldPath_.reset(); // and no file's
    tableRows_ = lines_.size();
    step.WholeAfter = Snapshot();
    history_.Record(std::move(step), Flags());
}

void ItemList::OverwriteSelected(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts,
                                 const std::string& dbFolder, CodePage client) {
    if (const std::string path = FilePath(dbFolder); HoldsOtherFile(path))
        throw VeltrikError("Die Liste \"" + std::string(ListInstance(kind_).Caption) + "\" zeigt die Zeilen von \"" +
                           PathText(*heldPath_) + "\", nicht von \"" + PathText(path) +
                           "\": erst die Liste neu \xF6"
                           "ffnen.");
    // A failing generation throws here, before the list changes.
    GenerateItemTexts(item, state, texts, client);
    TListStep step;
    step.Position = selected_ ? *selected_ : lines_.size();
    step.After = texts.ItemLine;
    if (selected_) step.Before = lines_[*selected_];
    if (step.Position > 0) step.EndBefore = ends_[step.Position - 1];
    if (selected_) {
        lines_[*selected_] = texts.ItemLine;
    } else {
        lines_.push_back(texts.ItemLine);
        ends_.push_back(newLineEnd_);
    }
    unsaved_ = true;
    changedBeyondAdded_ = true;
    // The save and the reload are part of the step: the history goes on
    // past them (also when they fail).
    ListHistory history = std::move(history_);
    history.Record(std::move(step), Flags());
    struct KeepHistory {
        ListHistory& kept;
        ListHistory& into;
        ~KeepHistory() { into = std::move(kept); }
    } keep{history, history_};
    // A failing save keeps the replaced line in memory and skips the reload.
    SaveList(dbFolder);
    history.Saved(Flags());
    const std::optional<std::size_t> noted = selected_;
    LoadList(dbFolder);
    Select(noted);
    history.Saved(Flags());
}

std::string ItemList::WindowCaption() const {
    std::string caption(ListInstance(kind_).Caption);
    if (HoldsTableRows()) caption += kTableRowsCaption;
    return caption;
}

std::optional<std::string> ItemList::LoadRowsQuestion() const {
    if (!unsaved_) return std::nullopt;
    return "Ungespeicherte \xC4nderungen der Liste \"" + std::string(ListInstance(kind_).Caption) +
           "\" durch die Zeilen der Tabelle ersetzen?";
}

std::optional<std::string> ItemList::ReplaceQuestion() const {
    if (!tableRows_) return std::nullopt;
    std::string_view file = ListInstance(kind_).FileName;
    if (file.starts_with('\\')) file.remove_prefix(1);
    return std::string(file) + " durch die " + Counted(*tableRows_, "Zeile", "Zeilen") +
           " der Tabelle ersetzen? Kommentare und die Schreibweise der Datei gehen verloren.";
}

void ItemList::MetFile() {
    tableRows_.reset();
    history_.Reset(Flags());
}

void ItemList::SetFlags(TListFlags flags) {
    unsaved_ = flags.Unsaved;
    changedBeyondAdded_ = flags.ChangedBeyondAdded;
}

std::shared_ptr<const TListSnapshot> ItemList::Snapshot() const {
    return std::make_shared<const TListSnapshot>(
        TListSnapshot{lines_, ends_, added_, holdsFile_, heldPath_, tableRows_, selected_});
}

void ItemList::Restore(const TListSnapshot& snapshot) {
    lines_ = snapshot.Lines;
    ends_ = snapshot.Ends;
    added_ = snapshot.Added;
    holdsFile_ = snapshot.HoldsFile;
    heldPath_ = snapshot.HeldPath;
    tableRows_ = snapshot.TableRows;
    Select(snapshot.Selected);
}

std::size_t ItemList::StepLine(const TListStep& step, const std::string& line, std::string_view notDone) const {
    if (step.Position < lines_.size() && lines_[step.Position] == line) return step.Position;
    std::optional<std::size_t> nearest;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i] == line) {
            const auto distance = [&](std::size_t at) {
                return at > step.Position ? at - step.Position : step.Position - at;
            };
            if (!nearest || distance(i) < distance(*nearest)) nearest = i;
        }
    if (nearest) return *nearest;
    throw VeltrikError("Zeile " + std::to_string(step.Position + 1) + " der Liste \"" +
                       std::string(ListInstance(kind_).Caption) +
                       "\" ist nicht mehr die ge\xE4nderte: " + std::string(notDone) + ".");
}

void ItemList::Undo() {
    if (!history_.CanUndo()) return;
    const TListStep& step = history_.ToUndo();
    if (step.WholeBefore) {
        Restore(*step.WholeBefore);
    } else {
        const std::size_t at = StepLine(step, step.After,
                                        "nichts r\xFC"
                                        "ckg\xE4ngig gemacht");
        if (step.Before) {
            lines_[at] = *step.Before;
            selected_ = at;
        } else {
            // Lines added since the last save or load are the list's last.
            if (step.Added && !history_.BehindSave() && !added_.empty() && added_.back() == step.After)
                added_.pop_back();
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(at));
            ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(at));
            if (at > 0 && at == lines_.size()) ends_[at - 1] = step.EndBefore;
            Select(selected_);
        }
    }
    SetFlags(history_.Undone());
}

void ItemList::Redo() {
    if (!history_.CanRedo()) return;
    const TListStep& step = history_.ToRedo();
    if (step.WholeAfter) {
        Restore(*step.WholeAfter);
        SetFlags(history_.Redone());
        return;
    }
    if (step.Before) {
        const std::size_t at = StepLine(step, *step.Before, "nichts wiederholt");
        lines_[at] = step.After;
        selected_ = at;
        SetFlags(history_.Redone());
        return;
    }
    lines_.push_back(step.After);
    ends_.push_back(newLineEnd_);
    const TListFlags flags = history_.Redone();
    if (step.Added && !history_.BehindSave()) added_.push_back(step.After);
    SetFlags(flags);
}

void GenerateThenAddLine(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts,
                         const std::function<void(std::string line)>& addLine, CodePage client) {
    GenerateItemTexts(item, state, texts, client);
    addLine(texts.ItemLine);
}

bool AnyUnsaved(std::span<ItemList* const> lists) {
    for (const ItemList* list : lists)
        if (list && list->Unsaved()) return true;
    return false;
}

void SaveUnsavedLists(std::span<ItemList* const> lists, const std::string& dbFolder,
                      const std::function<bool(const std::string& question)>& confirmReplace) {
    for (ItemList* list : lists)
        if (list && list->Unsaved()) {
            if (const auto question = list->ReplaceQuestion(); question && confirmReplace && !confirmReplace(*question))
                continue;
            // A closed window's list whose only changes are lines added:
            // what its next opening would show. Else the list as it is.
            if (list->Shown() || list->ChangedBeyondAdded())
                list->SaveList(dbFolder);
            else
                list->SaveAddedLines(dbFolder);
        }
}

void ItemList::CloseList(bool save, const std::string& dbFolder) {
    if (save) SaveList(dbFolder);
    shown_ = false; // a failed save keeps the window open
}

} // namespace veltrik
