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
    const std::string path = FilePath(dbFolder);
    auto bytes = std::make_shared<const std::string>(ReadWholeFile(path));
    lines_.AssignBytes(bytes);
    newLineEnd_ = FirstLineEnd(*bytes);
    selected_.reset();
    MetFile({path, std::move(bytes)});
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
    const std::string* held = state_.HeldPath();
    return held && !SameFile(*held, path);
}

void ItemList::SaveAfterFileLines(const std::string& path, const std::vector<std::string>& own) {
    // Read under the lock, written whole, held only then.
    ListLines lines;
    LineEnd newLineEnd = LineEnd::CrLf;
    std::shared_ptr<const std::string> bytes;
    ReplaceItemFile(
        path,
        [&](const std::optional<std::string>& current) -> const std::string* {
            lines = ListLines();
            newLineEnd = LineEnd::CrLf;
            if (current) {
                lines.AssignBytes(std::make_shared<const std::string>(*current));
                newLineEnd = FirstLineEnd(*current);
            }
            for (const std::string& line : own) lines.Append(line, newLineEnd);
            bytes = std::make_shared<const std::string>(lines.Join(newLineEnd));
            if (current && *current == *bytes) return nullptr; // nothing to add
            return bytes.get();
        },
        lockWaiting_);
    lines_ = std::move(lines);
    newLineEnd_ = newLineEnd;
    selected_.reset();
    MetFile({path, std::move(bytes)});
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
    const std::string* held = state_.HeldPath();
    const std::string* base = held && SameFile(*held, path) ? state_.File->Bytes.get() : nullptr;
    std::optional<std::string> result; // the file's bytes after a merge
    auto mine = std::make_shared<const std::string>(lines_.Join(newLineEnd_));
    bool cancelled = false;
    ReplaceItemFile(
        path,
        [&](const std::optional<std::string>& current) -> const std::string* {
            result.reset();
            cancelled = false;
            // Missing (written anew), or as the list read it: the list's lines.
            if (!current || !base || *current == *base) {
                if (current && *current == *mine) return nullptr;
                return mine.get();
            }
            // Changed since by another program: its changes stay.
            if (*mine == *base) {
                result = *current;
                return nullptr;
            }
            std::optional<std::string> merged = MergeWithFile(path, *base, *mine, *current);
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
        auto merged = std::make_shared<const std::string>(std::move(*result));
        lines_.AssignBytes(merged);
        newLineEnd_ = FirstLineEnd(*merged);
        Select(selected_);
        MetFile({path, std::move(merged)});
    } else {
        MetFile({path, std::move(mine)});
    }
    return true;
}

bool ItemList::SaveList(const std::string& dbFolder) {
    const std::string path = FilePath(dbFolder);
    // A list never loaded holds only the lines added to it; a list loaded
    // from another file (DbFolder changed since) holds that file's lines,
    // which must not replace this one's, and its own added lines. Either
    // writes its own lines after the file's, so the save loses none of them.
    if (!state_.HoldsFile() || HoldsOtherFile(path)) {
        SaveAfterFileLines(path, state_.HoldsFile() ? state_.Added : lines_.Copy());
        return true;
    }
    // Temporary file and rename: a failed save keeps the old file whole.
    return SaveHeldFile(path);
}

bool ItemList::SaveAddedLines(const std::string& dbFolder) {
    // The lines held are the file's of the last opening; the file may have
    // gained lines since, which a closed window does not show.
    const std::string path = FilePath(dbFolder);
    if (!state_.HoldsFile() || !FileExists(path)) return SaveList(dbFolder);
    SaveAfterFileLines(path, state_.Added);
    return true;
}

std::vector<TBackup> ItemList::Backups(const std::string& dbFolder) const { return ListBackups(FilePath(dbFolder)); }

void ItemList::RestoreBackup(const std::string& dbFolder, const TBackup& backup) {
    veltrik::RestoreBackup(FilePath(dbFolder), backup, lockWaiting_);
    LoadList(dbFolder);
}

void ItemList::OpenList(const std::string& dbFolder) {
    if (ListInstance(kind_).CreateWhenMissing && !FileExists(FilePath(dbFolder))) {
        SaveList(dbFolder);
        state_.Shown = true;
        return;
    }
    // Lines added while the window was closed are not lost by its opening.
    std::vector<std::string> added = state_.Added;
    LoadList(dbFolder);
    for (const std::string& line : added) lines_.Append(line, newLineEnd_);
    state_.Added = std::move(added);
    ResetHistory();
    state_.Shown = true;
}

void ItemList::TakeAppendedLine(const std::string& dbFolder, std::string line) {
    const std::string* held = state_.HeldPath();
    if (!held || !SameFile(*held, FilePath(dbFolder))) return;
    // The added lines follow the file's, as the file now has the line.
    const std::size_t fileLines = lines_.size() - std::min(state_.Added.size(), lines_.size());
    if (fileLines > 0 && lines_.End(fileLines - 1) == LineEnd::None) lines_.SetEnd(fileLines - 1, newLineEnd_);
    // The file as the append left it, unless another program changed it too.
    if (state_.File->Bytes) {
        std::string bytes = *state_.File->Bytes;
        if (!bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r') bytes += LineEndText(newLineEnd_);
        bytes += line;
        bytes += LineEndText(newLineEnd_);
        state_.File->Bytes = std::make_shared<const std::string>(std::move(bytes));
    }
    lines_.Insert(fileLines, std::move(line), newLineEnd_);
    if (selected_ && *selected_ >= fileLines) ++*selected_;
    // The file changed under the list: the steps before would not know the
    // line.
    ResetHistory();
}

void ItemList::PickLine(std::string& pickBuffer) const {
    if (selected_) pickBuffer = lines_[*selected_];
}

void ItemList::AddLine(std::string line) {
    TListStep step;
    step.Position = lines_.size();
    step.After = line;
    step.Added = true;
    if (!lines_.empty()) step.EndBefore = lines_.End(lines_.size() - 1);
    state_.Added.push_back(line);
    lines_.Append(std::move(line), newLineEnd_);
    history_.Record(std::move(step), state_.LinesChanged);
}

void ItemList::ReplaceLines(std::vector<std::string> lines) {
    TListStep step;
    step.WholeBefore = Snapshot();
    const std::size_t rows = lines.size();
    lines_ = ListLines(std::move(lines), newLineEnd_);
    selected_.reset();
    state_.TookTableRows(rows);
    step.WholeAfter = Snapshot();
    history_.Record(std::move(step), state_.LinesChanged);
}

void ItemList::OverwriteSelected(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts,
                                 const std::string& dbFolder, CodePage client) {
    if (const std::string path = FilePath(dbFolder); HoldsOtherFile(path))
        throw VeltrikError("Die Liste \"" + std::string(ListInstance(kind_).Caption) + "\" zeigt die Zeilen von \"" +
                           PathText(*state_.HeldPath()) + "\", nicht von \"" + PathText(path) +
                           "\": erst die Liste neu \xF6"
                           "ffnen.");
    // A failing generation throws here, before the list changes. Only the
    // item line is written, so the client's tables are not generated.
    (void)client;
    GenerateItemLine(item, state, texts);
    TListStep step;
    step.Position = selected_ ? *selected_ : lines_.size();
    step.After = texts.ItemLine;
    if (selected_) step.Before = std::string(lines_[*selected_]);
    if (step.Position > 0) step.EndBefore = lines_.End(step.Position - 1);
    if (selected_)
        lines_.Set(*selected_, texts.ItemLine);
    else
        lines_.Append(texts.ItemLine, newLineEnd_);
    state_.LinesChanged = true;
    // The save and the reload are part of the step: the history goes on
    // past them (also when they fail).
    ListHistory history = std::move(history_);
    history.Record(std::move(step), state_.LinesChanged);
    struct KeepHistory {
        ListHistory& kept;
        ListHistory& into;
        ~KeepHistory() { into = std::move(kept); }
    } keep{history, history_};
    // A failing or cancelled save keeps the replaced line in memory and
    // skips the reload.
    if (!SaveList(dbFolder)) return;
    history.Saved(state_.LinesChanged);
    const std::optional<std::size_t> noted = selected_;
    LoadList(dbFolder);
    Select(noted);
    history.Saved(state_.LinesChanged);
}

std::string ItemList::WindowCaption() const {
    std::string caption(ListInstance(kind_).Caption);
    if (HoldsTableRows()) caption += kTableRowsCaption;
    return caption;
}

std::optional<std::string> ItemList::LoadRowsQuestion() const {
    if (!state_.Unsaved()) return std::nullopt;
    return "Ungespeicherte \xC4nderungen der Liste \"" + std::string(ListInstance(kind_).Caption) +
           "\" durch die Zeilen der Tabelle ersetzen?";
}

std::optional<std::string> ItemList::ReplaceQuestion() const {
    if (!state_.HoldsTableRows()) return std::nullopt;
    std::string_view file = ListInstance(kind_).FileName;
    if (file.starts_with('\\')) file.remove_prefix(1);
    return std::string(file) + " durch die " + Counted(state_.TableRows, "Zeile", "Zeilen") +
           " der Tabelle ersetzen? Kommentare und die Schreibweise der Datei gehen verloren.";
}

void ItemList::MetFile(THeldFile file) {
    state_.MetFile(std::move(file));
    ResetHistory();
}

void ItemList::ResetHistory() { history_.Reset(state_.LinesChanged); }

std::shared_ptr<const TListSnapshot> ItemList::Snapshot() const {
    return std::make_shared<const TListSnapshot>(TListSnapshot{lines_, state_, selected_});
}

void ItemList::Restore(const TListSnapshot& snapshot) {
    lines_ = snapshot.Lines;
    const TListState& then = snapshot.State;
    state_.Origin = then.Origin;
    state_.Added = then.Added;
    state_.TableRows = then.TableRows;
    // The file as the list last met it stays what a save compares with
    // (a save since is not taken back in the file); only a list that met
    // another file since gets back the one its lines are of.
    if (then.File && (!state_.File || !SameFile(then.File->Path, state_.File->Path))) state_.File = then.File;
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
            lines_.Set(at, *step.Before);
            selected_ = at;
        } else {
            // Lines added since the last save or load are the list's last.
            std::vector<std::string>& added = state_.Added;
            if (step.Added && !history_.BehindSave() && !added.empty() && added.back() == step.After)
                added.pop_back();
            lines_.Erase(at);
            if (at > 0 && at == lines_.size()) lines_.SetEnd(at - 1, step.EndBefore);
            Select(selected_);
        }
    }
    SetLinesChanged(history_.Undone());
}

void ItemList::Redo() {
    if (!history_.CanRedo()) return;
    const TListStep& step = history_.ToRedo();
    if (step.WholeAfter) {
        Restore(*step.WholeAfter);
        SetLinesChanged(history_.Redone());
        return;
    }
    if (step.Before) {
        const std::size_t at = StepLine(step, *step.Before, "nichts wiederholt");
        lines_.Set(at, step.After);
        selected_ = at;
        SetLinesChanged(history_.Redone());
        return;
    }
    lines_.Append(step.After, newLineEnd_);
    const bool changed = history_.Redone();
    if (step.Added && !history_.BehindSave()) state_.Added.push_back(step.After);
    SetLinesChanged(changed);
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
    state_.Shown = false; // a failed save keeps the window open
    return true;
}

} // namespace veltrik
