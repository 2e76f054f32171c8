#include "lists/ItemList.h"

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
}

void ItemList::PickLine(std::string& pickBuffer) const {
    if (selected_) pickBuffer = lines_[*selected_];
}

void ItemList::AddLine(std::string line) {
    added_.push_back(line);
    lines_.push_back(std::move(line));
    ends_.push_back(newLineEnd_);
    unsaved_ = true;
}

void ItemList::ReplaceLines(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    ends_.assign(lines_.size(), newLineEnd_);
    added_.clear();
    selected_.reset();
    unsaved_ = true;
    changedBeyondAdded_ = true;
    holdsFile_ = true; // the new lines are the whole list
    heldPath_.reset(); // and no file's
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
    if (selected_) {
        lines_[*selected_] = texts.ItemLine;
    } else {
        lines_.push_back(texts.ItemLine);
        ends_.push_back(newLineEnd_);
    }
    unsaved_ = true;
    changedBeyondAdded_ = true;
    // A failing or cancelled save keeps the replaced line in memory and
    // skips the reload.
    if (!SaveList(dbFolder)) return;
    const std::optional<std::size_t> noted = selected_;
    LoadList(dbFolder);
    Select(noted);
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

bool SaveUnsavedLists(std::span<ItemList* const> lists, const std::string& dbFolder) {
    for (ItemList* list : lists)
        if (list && list->Unsaved()) {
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
