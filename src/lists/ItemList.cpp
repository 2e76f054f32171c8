#include "lists/ItemList.h"

#include "common/LineFile.h"
#include "common/Path.h"
#include "generate/ItemLine.h"

#include <algorithm>
#include <array>
#include <cstring>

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
    holdsFile_ = true;
}

void ItemList::SaveList(const std::string& dbFolder) {
    // A list never loaded holds only the lines added to it: they go after
    // the file's lines, which are read first, so the save loses none of them.
    if (!holdsFile_ && FileExists(FilePath(dbFolder))) {
        const std::vector<std::string> added = lines_;
        LoadList(dbFolder);
        for (const std::string& line : added) {
            lines_.push_back(line);
            ends_.push_back(newLineEnd_);
        }
        unsaved_ = true;
    }
    // Temporary file and rename: a failed save keeps the old file whole.
    WriteFileAtomically(FilePath(dbFolder), JoinLinesKeepingEnds(lines_, ends_, newLineEnd_));
    added_.clear();
    unsaved_ = false;
    holdsFile_ = true;
}

void ItemList::OpenList(const std::string& dbFolder) {
    if (ListInstance(kind_).CreateWhenMissing && !FileExists(FilePath(dbFolder))) {
        SaveList(dbFolder);
        return;
    }
    LoadList(dbFolder);
    // Lines added while the window was closed are not lost by its opening.
    for (const std::string& line : added_) {
        lines_.push_back(line);
        ends_.push_back(newLineEnd_);
    }
    unsaved_ = !added_.empty();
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
    holdsFile_ = true; // the new lines are the whole list
}

void ItemList::OverwriteSelected(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts,
                                 const std::string& dbFolder, CodePage client) {
    // A failing generation throws here, before the list changes.
    GenerateItemTexts(item, state, texts, client);
    if (selected_) {
        lines_[*selected_] = texts.ItemLine;
    } else {
        lines_.push_back(texts.ItemLine);
        ends_.push_back(newLineEnd_);
    }
    unsaved_ = true;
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
        if (list && list->Unsaved()) list->SaveList(dbFolder);
}

void ItemList::CloseList(bool save, const std::string& dbFolder) {
    if (save) SaveList(dbFolder);
}

} // namespace veltrik
