#pragma once
// What the game server's text loader makes of one line of an item database
// file: a comment, a blank line, a line it skips (and why), or an item, with
// each column as the loader cuts it and the value it stores. The check, the
// generation and the database pull all ask this one model, so that they
// agree with the server and with each other.
//
// The loader, as this model follows it:
// - it reads with fgets into a 1,024-byte buffer: a line of more than 1,023
//   bytes is read as two, and only LF ends a line (a lone CR is an ordinary
//   byte); a NUL ends the line where it stands;
// - a line that is blank, or starts with "//" after blanks, is no item;
// - the first 19 columns end at plain commas; the script column must start
//   with "{" right after its comma and ends at the first "},", the OnEquip
//   column likewise; the OnUnequip column must start with "{" and its braces
//   must balance; a script whose "//" comment reaches the block's closing
//   brace is lost;
// - numbers are read with atoi (leading blanks skipped, the first non-digit
//   ends them), the job mask with strtoul base 0 ("0x" hexadecimal, a leading
//   "0" octal); each is stored in its field's width;
// - an ID of 0 or less skips the line; a type the server does not know, and
//   equipment without a location, become etc items; the upper-class field
//   keeps its low three bits; names keep 49 bytes.
#include "generate/LineFields.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltrik {

// The longest line the server reads whole (its buffer less the NUL); the
// rest becomes another line.
inline constexpr std::size_t kMaxServerLine = 1023;
// The bytes of a name the server keeps.
inline constexpr std::size_t kServerNameBytes = 49;
// The type the server makes of an item whose type it does not take.
inline constexpr std::int64_t kEtcType = 3;

enum class ServerVerdict : std::uint8_t { Comment, Blank, Skipped, Read };

enum class SkipReason : std::uint8_t {
    None,
    Split,           // over 1,023 bytes, and the rest is no comment or blank
    MissingColumns,  // fewer than 19 commas before the scripts
    IdNotPositive,   // the ID reads as 0 or less
    ScriptNoBrace,   // the script column does not start with "{"
    ScriptNotClosed, // no "}," ends it
    EquipNoBrace,    // the same for the OnEquip column
    EquipNotClosed,
    UnequipNoBrace,    // the OnUnequip column does not start with "{"
    UnequipUnbalanced, // its braces do not balance
};

// Why the server's script parser would not take a block.
enum class ScriptLoss : std::uint8_t {
    None,
    CommentHidesBrace, // a "//" comment runs over the closing brace
    Unbalanced,        // braces, strings or a /* */ comment do not close
    TextAfterBlock,    // more than blanks after the block's closing brace
};

// How a column reads against what its text says.
enum class ColumnReading : std::uint8_t {
    AsWritten,   // the value the text says (or an empty field)
    Blanks,      // the same, with blanks around the number
    Differently, // another value, or the text is no value of its kind
};

struct TServerReading {
    ServerVerdict Verdict = ServerVerdict::Blank;
    SkipReason Reason = SkipReason::None;
    // Where a NUL cut the line the server reads (npos: none).
    std::size_t NulAt = std::string_view::npos;
    // Read (and a skip past the first 19 columns): each column as the
    // server cuts it, views into the line. The OnUnequip column runs to the
    // end of the server's line, without a CR before the LF.
    // (Left unset past ColumnCount, and for a comment or blank line: the
    // reading of every line of a large file starts here.)
    std::array<std::string_view, kLineFieldCount> Columns;
    std::size_t ColumnCount = 0; // columns cut
    // Read: the value each numeric column stores (type after its
    // corrections, the upper field its three bits); 0 for the names and
    // scripts.
    std::array<std::int64_t, kLineFieldCount> Values;
    // Read: the scripts the server's parser would lose.
    std::array<ScriptLoss, 3> Lost{};
    // Read: each column against its text (the names by their length, the
    // scripts by their loss).
    std::array<ColumnReading, kLineFieldCount> Readings{};

    // Read: no block holds quotes or slashes, and each one's braces first
    // close at its end: cut by counting braces, the line gives the
    // server's columns.
    bool BlocksPlain = false;

    bool IsItem() const { return Verdict == ServerVerdict::Read; }
    // The name columns as stored: their first 49 bytes.
    std::string_view Stored(std::size_t column) const;
};

// The reading of one line: its bytes as the file holds them up to its LF
// (which is not passed; a CR before it is).
TServerReading ReadAsServer(std::string_view line);

// Why the server skips the line (a reading of `line`, without its line end),
// as messages say it after "...: " (Windows-1252).
std::string SkipReasonText(const TServerReading& server, std::string_view line);

// The column a skip is about (the ID, a block); kLineFieldCount for the
// whole line (a split, missing columns).
std::size_t SkipColumn(SkipReason reason);


// atoi as the server's C library does it: leading white space skipped, an
// optional sign, decimal digits to the first other byte; the value as a
// 32-bit int (a longer number keeps its low 32 bits).
std::int32_t ServerAtoi(std::string_view text);
// strtoul(text, nullptr, 0) kept in 32 bits.
std::uint32_t ServerJobMask(std::string_view text);

// The value a numeric text says as written, blanks around it allowed: a
// decimal integer (sign allowed), for the job mask also "0x" and hexadecimal
// digits. None for any other text, or past 64 bits.
std::optional<std::int64_t> WrittenNumber(std::string_view text, bool jobMask);

// Whether the server's script parser takes `block` ("{...}" as the server
// cut it), and why not.
ScriptLoss BlockLoss(std::string_view block);

// The column's name in messages ("ID", "Buy", "Script", ...).
std::string_view ServerColumnName(std::size_t column);

} // namespace veltrik
