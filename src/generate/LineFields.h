#pragma once
// The 22 fields of an item database line as the line holds them. The first
// nineteen end at commas; the three script blocks end at the comma after
// their closing brace, found by counting braces, so nested blocks and braces
// inside quoted strings stay whole.
#include <array>
#include <cstddef>
#include <string_view>

namespace veltrik {

inline constexpr std::size_t kLineFieldCount = 22;
// Index (from 0) of the script block; the equip and unequip blocks follow.
inline constexpr std::size_t kFirstBlockField = 19;

struct TLineFields {
    // Views into the line. Joined with single commas they give the line back
    // exactly: the last field present takes whatever the line holds after it
    // (extra fields, an unclosed block).
    std::array<std::string_view, kLineFieldCount> Raw{};
    // How many fields the line holds (1 to 22; a short line holds fewer).
    std::size_t Count = 0;
    // How many of the first nineteen fields a comma closes.
    std::size_t Closed = 0;
};

// How the script and equip blocks close, seen in the same pass that splits
// them off (the unequip block, which takes the rest of the line, is not
// scanned).
struct TBlockCloses {
    struct TBlock {
        bool Open = false;                          // the block has a "{"
        std::size_t Close = std::string_view::npos; // in its raw text: the brace closing the first "{"
        bool BraceAfter = false;                    // a brace after that one
    };
    std::array<TBlock, 2> Blocks{};
};

TLineFields SplitLineFields(std::string_view line, TBlockCloses* closes = nullptr);

// A comment ("//" at its start) or a line of blanks: the server reads no
// item from it.
bool IsSkippedLine(std::string_view line);

// The text of field `index` as a reader takes it: a simple field only when a
// comma closes it (a short line's last piece reads as empty), a block as its
// script (BlockScript). Absent fields read as empty.
std::string_view FieldValue(const TLineFields& fields, std::size_t index);

// The script of a raw block: the text between its first "{" and the brace
// that closes it (to the end when none does); empty without a "{".
std::string_view BlockScript(std::string_view rawBlock);

// Where the brace closing the block's first "{" stands; npos when there is
// none.
std::size_t BlockEnd(std::string_view rawBlock);

// The script's braces balance outside quoted strings, and every string is
// closed, so the script can stand inside a block and be read back whole.
bool ScriptBalanced(std::string_view script);

} // namespace veltrik
