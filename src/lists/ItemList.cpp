#include "lists/ItemList.h"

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
    // A failing generation throws here, before the list changes. Only the
    // item line is written, so the client's tables are not generated.
    (void)client;
    GenerateItemLine(item, state, texts);
    if (selected_) {
        lines_[*selected_] = texts.ItemLine;
    } else {
        lines_.push_back(texts.ItemLine);
        ends_.push_back(newLineEnd_);
    }
    unsaved_ = true;
    changedBeyondAdded_ = true;
    // A failing save keeps the replaced line in memory and skips the reload.
    SaveList(dbFolder);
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

void SaveUnsavedLists(std::span<ItemList* const> lists, const std::string& dbFolder) {
    for (ItemList* list : lists)
        if (list && list->Unsaved()) {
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
