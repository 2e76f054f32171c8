#include "lists/ItemList.h"

#include "common/Counted.h"
#include "common/Error.h"
#include "common/LineFile.h"
#include "common/LineMerge.h"
#include "common/Path.h"
#include "generate/ItemLine.h"
#include "lists/ItemFiles.h"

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
    std::string bytes = ReadWholeFile(FilePath(dbFolder));
    SplitLinesKeepingEnds(bytes, lines_, ends_);
    newLineEnd_ = FirstLineEnd(bytes);
    selected_.reset();
    unsaved_ = false;
    changedBeyondAdded_ = false;
    holdsFile_ = true;
    heldPath_ = FilePath(dbFolder);
    fileBytes_ = std::move(bytes);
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
    // Read under the lock, written whole, held only then.
    std::vector<std::string> lines;
    std::vector<LineEnd> ends;
    LineEnd newLineEnd = LineEnd::CrLf;
    std::string bytes;
    ReplaceItemFile(
        path,
        [&](const std::optional<std::string>& current) -> const std::string* {
            lines.clear();
            ends.clear();
            newLineEnd = LineEnd::CrLf;
            if (current) {
                SplitLinesKeepingEnds(*current, lines, ends);
                newLineEnd = FirstLineEnd(*current);
            }
            for (const std::string& line : own) {
                lines.push_back(line);
                ends.push_back(newLineEnd);
            }
            bytes = JoinLinesKeepingEnds(lines, ends, newLineEnd);
            if (current && *current == bytes) return nullptr; // nothing to add
            return &bytes;
        },
        lockWaiting_);
    lines_ = std::move(lines);
    ends_ = std::move(ends);
    newLineEnd_ = newLineEnd;
    selected_.reset();
    added_.clear();
    unsaved_ = false;
    changedBeyondAdded_ = false;
    holdsFile_ = true;
    heldPath_ = path;
    fileBytes_ = std::move(bytes);
    MetFile();
}

namespace {

// The contents of the lines, their ends left aside.
bool SameContents(const std::vector<std::string>& a, const std::vector<std::string>& b, std::size_t bFrom,
                  std::size_t bCount, const std::vector<std::string>& c, std::size_t cFrom, std::size_t cCount) {
    if (a.size() != bCount + cCount) return false;
    return std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(bCount),
                      b.begin() + static_cast<std::ptrdiff_t>(bFrom)) &&
           std::equal(a.begin() + static_cast<std::ptrdiff_t>(bCount), a.end(),
                      c.begin() + static_cast<std::ptrdiff_t>(cFrom));
}

std::string ShownLines(const std::vector<std::string>& lines) {
    constexpr std::size_t kShownLines = 5, kShownBytes = 200;
    if (lines.empty()) return "  (keine)\n";
    std::string out;
    for (std::size_t i = 0; i < lines.size() && i < kShownLines; ++i)
        out += "  " + ShownText(lines[i], kShownBytes) + "\n";
    if (lines.size() > kShownLines) out += "  ... und " + std::to_string(lines.size() - kShownLines) + " weitere\n";
    return out;
}

// Which lines both changed, and how.
std::string ConflictText(const TLineConflict& conflict) {
    const std::size_t count = std::max(conflict.Mine.size(), conflict.File.size());
    return std::string(count > 1 ? "Die Zeilen ab " : "Die Zeile ") + std::to_string(conflict.Line) + " wurde" +
           (count > 1 ? "n" : "") + " in der Liste und in der Datei \"" + PathText(conflict.Path) +
           "\" ge\xE4ndert.\n\nIn der Liste:\n" + ShownLines(conflict.Mine) + "\nIn der Datei:\n" +
           ShownLines(conflict.File);
}

} // namespace

std::string ConflictQuestionText(const TLineConflict& conflict) {
    return ConflictText(conflict) + "\nWelche Fassung soll bleiben?";
}

std::optional<std::string> ItemList::MergeWithFile(const std::string& path, const std::string& base,
                                                   const std::string& mine, const std::string& file) const {
    const LineEnd newEnd = FirstLineEnd(file);
    std::string out;
    std::size_t outLines = 0; // counted only where a question needs the number
    std::size_t counted = 0;  // bytes of out counted so far
    // A last line without an end gets one when more follows.
    const auto add = [&](std::string_view bytes) {
        if (bytes.empty()) return;
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += LineEndText(newEnd);
        out.append(bytes);
    };
    std::vector<TMergePart> parts = MergeLineTexts(base, mine, file);
    // Most often one stretch without a conflict: taken as it is.
    if (parts.size() == 1 && !parts[0].Conflict) return std::move(parts[0].Merged);
    const auto addLines = [&](const TMergeLines& from, std::size_t first, std::size_t end) {
        std::vector<std::string> lines(from.Lines.begin() + static_cast<std::ptrdiff_t>(first),
                                       from.Lines.begin() + static_cast<std::ptrdiff_t>(end));
        std::vector<LineEnd> ends(from.Ends.begin() + static_cast<std::ptrdiff_t>(first),
                                  from.Ends.begin() + static_cast<std::ptrdiff_t>(end));
        add(JoinLinesKeepingEnds(lines, ends, newEnd));
    };
    for (const TMergePart& part : parts) {
        if (!part.Conflict) {
            add(part.Merged);
            continue;
        }
        // What both sides made alike at the start and the end of the
        // stretch is no conflict.
        const TMergeLines& m = part.Mine;
        const TMergeLines& t = part.Theirs;
        std::size_t head = 0;
        while (head < m.Lines.size() && head < t.Lines.size() && m.Lines[head] == t.Lines[head] &&
               m.Ends[head] == t.Ends[head])
            ++head;
        std::size_t tail = 0;
        while (tail < m.Lines.size() - head && tail < t.Lines.size() - head &&
               m.Lines[m.Lines.size() - 1 - tail] == t.Lines[t.Lines.size() - 1 - tail] &&
               m.Ends[m.Lines.size() - 1 - tail] == t.Ends[t.Lines.size() - 1 - tail])
            ++tail;
        addLines(m, 0, head);
        // Lines both only added at one place (such as both appending, the
        // old last line getting its line end on both sides) are all kept:
        // the file's first, as a save after the file's lines has it.
        const bool bothOnlyAdded =
            part.Base.Lines.empty() ||
            SameContents(part.Base.Lines, m.Lines, 0, head, m.Lines, m.Lines.size() - tail, tail);
        if (bothOnlyAdded) {
            addLines(t, head, t.Lines.size() - tail);
            addLines(m, head, m.Lines.size() - tail);
        } else {
            std::vector<std::string> counting;
            std::vector<LineEnd> ends;
            // The number of the line: the lines put together so far, and one.
            SplitLinesKeepingEnds(std::string_view(out).substr(counted), counting, ends);
            outLines += counting.size();
            counted = out.size();
            TLineConflict conflict;
            conflict.Path = path;
            conflict.Line = outLines + 1;
            conflict.Mine.assign(m.Lines.begin() + static_cast<std::ptrdiff_t>(head),
                                 m.Lines.end() - static_cast<std::ptrdiff_t>(tail));
            conflict.File.assign(t.Lines.begin() + static_cast<std::ptrdiff_t>(head),
                                 t.Lines.end() - static_cast<std::ptrdiff_t>(tail));
            if (!resolver_) throw VeltrikError(ConflictText(conflict) + "\nNichts geschrieben.");
            switch (resolver_(conflict)) {
            case ConflictChoice::KeepMine: addLines(m, head, m.Lines.size() - tail); break;
            case ConflictChoice::KeepFile: addLines(t, head, t.Lines.size() - tail); break;
            case ConflictChoice::Cancel: return std::nullopt;
            }
        }
        addLines(m, m.Lines.size() - tail, m.Lines.size());
    }
    return out;
}

bool ItemList::SaveHeldFile(const std::string& path) {
    // What the list read of this file; lines that replaced the whole list
    // (from the database) are no file's and are written as they are.
    const std::string* base = fileBytes_ && heldPath_ && SameFile(*heldPath_, path) ? &*fileBytes_ : nullptr;
    std::optional<std::string> result; // the file's bytes after a merge
    std::string mine = JoinLinesKeepingEnds(lines_, ends_, newLineEnd_);
    bool cancelled = false;
    ReplaceItemFile(
        path,
        [&](const std::optional<std::string>& current) -> const std::string* {
            result.reset();
            cancelled = false;
            // Missing (written anew), or as the list read it: the list's lines.
            if (!current || !base || *current == *base) {
                if (current && *current == mine) return nullptr;
                return &mine;
            }
            // Changed since by another program: its changes stay.
            if (mine == *base) {
                result = *current;
                return nullptr;
            }
            std::optional<std::string> merged = MergeWithFile(path, *base, mine, *current);
            if (!merged) {
                cancelled = true;
                return nullptr;
            }
            result = std::move(merged);
            if (*result == *current) return nullptr;
            return &*result;
        },
        lockWaiting_);
    if (cancelled) return false;
    if (result) {
        // Merged: the list shows the file as it now is.
        SplitLinesKeepingEnds(*result, lines_, ends_);
        newLineEnd_ = FirstLineEnd(*result);
        Select(selected_);
        fileBytes_ = std::move(result);
    } else {
        fileBytes_ = std::move(mine);
    }
    return true;
}

bool ItemList::SaveList(const std::string& dbFolder) {
    const std::string path = FilePath(dbFolder);
    // A list never loaded holds only the lines added to it; a list loaded
    // from another file (DbFolder changed since) holds that file's lines,
    // which must not replace this one's, and its own added lines. Either
    // writes its own lines after the file's, so the save loses none of them.
    if (!holdsFile_ || HoldsOtherFile(path)) {
        SaveAfterFileLines(path, holdsFile_ ? added_ : lines_);
        return true;
    }
    // Temporary file and rename: a failed save keeps the old file whole.
    if (!SaveHeldFile(path)) return false;
    added_.clear();
    unsaved_ = false;
    changedBeyondAdded_ = false;
    holdsFile_ = true;
    heldPath_ = path;
    MetFile();
    return true;
}

bool ItemList::SaveAddedLines(const std::string& dbFolder) {
    // The lines held are the file's of the last opening; the file may have
    // gained lines since, which a closed window does not show.
    const std::string path = FilePath(dbFolder);
    if (!holdsFile_ || !FileExists(path)) return SaveList(dbFolder);
    SaveAfterFileLines(path, added_);
    return true;
}

std::vector<TBackup> ItemList::Backups(const std::string& dbFolder) const { return ListBackups(FilePath(dbFolder)); }

void ItemList::RestoreBackup(const std::string& dbFolder, const TBackup& backup) {
    veltrik::RestoreBackup(FilePath(dbFolder), backup, lockWaiting_);
    added_.clear();
    LoadList(dbFolder);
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
    // The file as the append left it, unless another program changed it too.
    if (fileBytes_) {
        if (!fileBytes_->empty() && fileBytes_->back() != '\n' && fileBytes_->back() != '\r')
            *fileBytes_ += LineEndText(newLineEnd_);
        *fileBytes_ += line;
        *fileBytes_ += LineEndText(newLineEnd_);
    }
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
    // A failing generation throws here, before the list changes. Only the
    // item line is written, so the client's tables are not generated.
    (void)client;
    GenerateItemLine(item, state, texts);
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
    // A failing or cancelled save keeps the replaced line in memory and
    // skips the reload.
    if (!SaveList(dbFolder)) return;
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

bool SaveUnsavedLists(std::span<ItemList* const> lists, const std::string& dbFolder,
                      const std::function<bool(const std::string& question)>& confirmReplace) {
    for (ItemList* list : lists)
        if (list && list->Unsaved()) {
            if (const auto question = list->ReplaceQuestion(); question && confirmReplace && !confirmReplace(*question))
                continue;
            // A closed window's list whose only changes are lines added:
            // what its next opening would show. Else the list as it is.
            const bool saved = list->Shown() || list->ChangedBeyondAdded() ? list->SaveList(dbFolder)
                                                                          : list->SaveAddedLines(dbFolder);
            if (!saved) return false;
        }
    return true;
}

bool ItemList::CloseList(bool save, const std::string& dbFolder) {
    if (save && !SaveList(dbFolder)) return false; // cancelled: the window stays open
    shown_ = false; // a failed save keeps the window open
    return true;
}

} // namespace veltrik
