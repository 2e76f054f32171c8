/*
 * Finds entries that already use the ID or name of an item line, in the db folder's files and in
 * an optional target list, and words the question put to the user. Files are read into indexes
 * cached by path, while the list in memory is scanned on each call. Both ways split lines with
 * KeyOf and compare IDs through IdKey, so a change to either function applies to both.
 * ClashQuestion then needs the same line that FindClashes was given.
 */
#include "lists/DuplicateLookup.h"

#include "common/LineFile.h"
#include "common/Path.h"
#include "generate/ColumnIndex.h"
#include "generate/LineFields.h"
#include "lists/ItemCheck.h"

#include <sys/stat.h>

namespace veltrik {
namespace {

// Views into the line passed to KeyOf, valid only as long as that text; AddTo copies them into
// strings before storing them.
struct TKey {
    std::string_view Id, Name, DisplayName;
};

// Takes raw fields, so the last piece of a short line counts although no comma closes it:
// "501,Sword" has "Sword" as field 1, where FieldValue would give an empty text. Fields beyond
// Count are empty.
TKey KeyOf(std::string_view line) {
    const TColumnPositions& at = ColumnPositions();
    const TLineFields f = SplitLineFields(line);
    const auto field = [&](std::size_t i) { return i < f.Count ? f.Raw[i] : std::string_view(); };
    return {field(at.Id), field(at.Name), field(at.DisplayName)};
}

// IDs compare by their number, as the server reads them ("0501" is 501);
// an ID that is no number compares as its text.
std::string IdKey(std::string_view id) {
    if (const auto number = ItemIdNumber(id)) return std::to_string(*number);
    return "\x01" + std::string(id); // apart from every number
}

void AddTo(ItemFileIndex::TIndex& index, std::size_t number, std::string_view line) {
    if (IsSkippedLine(line)) return;
    const TKey key = KeyOf(line);
    ItemFileIndex::TEntry entry{number, std::string(key.Id), std::string(key.DisplayName)};
    if (!key.Id.empty()) index.ById[IdKey(key.Id)].push_back(entry);
    // The move has to stay last, since the ID index above copies the same entry.
    if (!key.Name.empty()) index.ByName[std::string(key.Name)].push_back(std::move(entry));
}

// ID clashes come before name clashes, and an entry that matches on both is reported twice, once
// for each.
void Collect(const ItemFileIndex::TIndex& index, const TKey& key, const std::string& where, std::vector<TClash>& out) {
    if (!key.Id.empty())
        if (const auto it = index.ById.find(IdKey(key.Id)); it != index.ById.end())
            for (const auto& e : it->second) out.push_back({true, where, e.Line, e.DisplayName, e.Id});
    if (!key.Name.empty())
        if (const auto it = index.ByName.find(std::string(key.Name)); it != index.ByName.end())
            for (const auto& e : it->second) out.push_back({false, where, e.Line, e.DisplayName, e.Id});
}

} // namespace

// The reference points into the cache entry, whose index a later call for the same path may
// replace.
const ItemFileIndex::TIndex& ItemFileIndex::Of(const std::string& path) {
    TCached& cached = files_[path];
    struct stat st {};
    // A directory or a path that stat cannot read counts as missing. Its empty index is cached
    // too, until a file appears there and Exists differs.
    const bool exists = ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    const std::int64_t size = exists ? static_cast<std::int64_t>(st.st_size) : -1;
    const std::int64_t modified =
        exists ? static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec : -1;
    if (cached.Seen && cached.Exists == exists && cached.Size == size && cached.ModifiedNs == modified)
        return cached.Index;
    // Built apart from the cache entry, which stays as it was if reading throws. The size and time
    // stored with it were taken before the read, so a change to them during the read leads to a
    // rebuild at the next call.
    TIndex index;
    if (exists) {
        ForEachLineOfFile(path, [&](std::size_t number, std::string_view line) { AddTo(index, number, line); });
        ++builds_;
    }
    cached = {true, exists, size, modified, std::move(index)};
    return cached.Index;
}

std::vector<TClash> FindClashes(std::string_view line, ItemFileIndex& files, const std::string& dbFolder,
                                const ItemList* target) {
    const TKey key = KeyOf(line);
    std::vector<TClash> out;
    // The name + 1 below drops the leading backslash, which the path needs but the message does
    // not.
    for (const char* name : {"\\item_db.txt", "\\item_db2.txt"})
        Collect(files.Of(BuildPath(dbFolder, name)), key, std::string(name + 1), out);
    // A list never loaded holds only the lines added to it: its file is
    // looked at too ("created.txt"; the db folder's files are looked at
    // already).
    if (target && !target->HoldsFile() && !ListInstance(target->Kind()).InDbFolder)
        Collect(files.Of(target->FilePath(dbFolder)), key, std::string(ListInstance(target->Kind()).FileName), out);
    if (target) {
        // The list in memory is looked through once; no index is kept for it.
        const std::string where = "der Liste \"" + std::string(ListInstance(target->Kind()).Caption) + "\"";
        // Name clashes wait here so that the list, like Collect, reports its ID clashes first.
        std::vector<TClash> byName;
        const auto& lines = target->Lines();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (IsSkippedLine(lines[i])) continue;
            const TKey found = KeyOf(lines[i]);
            const auto clash = [&](bool byId) {
                return TClash{byId, where, i + 1, std::string(found.DisplayName), std::string(found.Id)};
            };
            if (!key.Id.empty() && IdKey(found.Id) == IdKey(key.Id)) out.push_back(clash(true));
            if (!key.Name.empty() && found.Name == key.Name) byName.push_back(clash(false));
        }
        out.insert(out.end(), byName.begin(), byName.end());
    }
    return out;
}

std::string ClashQuestion(std::string_view line, const std::vector<TClash>& clashes) {
    const TKey key = KeyOf(line);
    std::string text;
    if (key.Id.empty()) text += "Das Item hat keine ID.\n";
    for (const TClash& c : clashes) {
        if (c.ById)
            text += "ID " + std::string(key.Id) + " steht schon in " + c.Where + ", Zeile " + std::to_string(c.Line) +
                    " (" + c.DisplayName + ").\n";
        else
            text += "@item Name " + std::string(key.Name) + " steht schon in " + c.Where + ", Zeile " +
                    std::to_string(c.Line) + " (ID " + c.Id + ").\n";
    }
    // Empty means there is nothing to ask; a missing ID alone is enough for a question, even
    // without clashes.
    if (text.empty()) return text;
    return text + "\nTrotzdem fortfahren?";
}

} // namespace veltrik
