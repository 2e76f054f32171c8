#pragma once
// Before an item lands in a file or a list: is its ID or AegisName there
// already? Each file is indexed once and indexed again only when it changed
// (size or modification time), so a lookup costs no full read per click.
#include "lists/ItemList.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veltrik {

// Where a line with the same ID or AegisName stands.
struct TClash {
    bool ById = true;        // else by AegisName
    std::string Where;       // "item_db.txt", or "der Liste \"item_db2\""
    std::size_t Line = 0;    // from 1
    std::string DisplayName; // of the line found
    std::string Id;          // of the line found

    bool operator==(const TClash&) const = default;
};

class ItemFileIndex {
public:
    struct TEntry {
        std::size_t Line;
        std::string Id;
        std::string DisplayName;
    };
    struct TIndex {
        std::unordered_map<std::string, std::vector<TEntry>> ById;
        std::unordered_map<std::string, std::vector<TEntry>> ByName;
    };

    // The index of the file, built anew when the file changed since the last
    // call; a missing file has no entries. Throws VeltrikError naming a file
    // that exists but cannot be read.
    const TIndex& Of(const std::string& path);
    // How many times a file was read (for tests and benchmarks).
    std::size_t Builds() const { return builds_; }

private:
    struct TCached {
        bool Seen = false;
        bool Exists = false;
        std::int64_t Size = -1;
        std::int64_t ModifiedNs = -1;
        TIndex Index;
    };
    std::unordered_map<std::string, TCached> files_;
    std::size_t builds_ = 0;
};

// The ID and AegisName of `line` (an item database line) looked up in
// item_db.txt and item_db2.txt of the db folder and in the target list.
std::vector<TClash> FindClashes(std::string_view line, ItemFileIndex& files, const std::string& dbFolder,
                                const ItemList* target);

// The "Warnung" question: one line per clash ("ID 1201 steht schon in
// item_db.txt, Zeile 57 (Knife)."), a line for an empty ID, and the
// question; empty when there is nothing to warn of.
std::string ClashQuestion(std::string_view line, const std::vector<TClash>& clashes);

} // namespace veltrik
