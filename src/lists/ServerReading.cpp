#include "lists/ServerReading.h"

#include "common/Error.h"
#include "common/Integer.h"
#include "common/LineFile.h"
#include "generate/ColumnIndex.h"
#include "generate/ScriptScan.h"

#include <bit>
#include <cstring>
#include <limits>
#include <string>

namespace veltrik {
namespace {

// isspace of the C locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

std::size_t SkipSpace(std::string_view s, std::size_t i = 0) {
    while (i < s.size() && IsSpace(s[i])) ++i;
    return i;
}

// The types the server takes as they are.
bool KnownType(std::int64_t type) {
    switch (type) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 10:
    case 11:
    case 18: return true;
    default: return false;
    }
}

// Weapons, armour and ammunition: without a location the server makes them
// etc items.
bool IsEquipment(std::int64_t type) { return type == 4 || type == 5 || type == 10; }

// A piece of a line the server reads after a split: harmless when it is
// blank or a comment.
bool HarmlessPiece(std::string_view piece) {
    piece = piece.substr(0, piece.find('\0'));
    const std::size_t at = SkipSpace(piece);
    return at == piece.size() || piece.substr(at).starts_with("//");
}

constexpr std::array<std::string_view, kLineFieldCount> kColumnNames{"ID",
                                                                     "AegisName",
                                                                     "Name",
                                                                     "Type",
                                                                     "Buy",
                                                                     "Sell",
                                                                     "Weight",
                                                                     "ATK",
                                                                     "DEF",
                                                                     "Range",
                                                                     "Slots",
                                                                     "Job",
                                                                     "Upper",
                                                                     "Gender",
                                                                     "Loc",
                                                                     "wLV",
                                                                     "eLV",
                                                                     "Refineable",
                                                                     "View",
                                                                     "Script",
                                                                     "OnEquip_Script",
                                                                     "OnUnequip_Script"};

ColumnReading NumberReading(std::string_view text, std::int64_t stored, bool jobMask) {
    if (text.empty()) return ColumnReading::AsWritten;
    std::size_t from = 0, to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
    const bool blanks = from > 0 || to < text.size();
    if (from == to) return ColumnReading::Blanks; // reads as 0, says nothing
    const std::optional<std::int64_t> written = WrittenNumber(text.substr(from, to - from), jobMask);
    if (!written) return ColumnReading::Differently;
    std::int64_t says = *written;
    if (jobMask) {
        // A mask is a pattern of 32 bits; a negative one says its two's
        // complement.
        if (says < std::numeric_limits<std::int32_t>::min() || says > std::numeric_limits<std::uint32_t>::max())
            return ColumnReading::Differently;
        if (says < 0) says += std::int64_t{1} << 32;
    }
    if (says != stored) return ColumnReading::Differently;
    return blanks ? ColumnReading::Blanks : ColumnReading::AsWritten;
}

// A numeric column as the server stores it, and how it reads against its
// text, in one pass for the usual texts: empty, the digits of an int, or
// for the job mask "0x" and hexadecimal digits of 32 bits.
ColumnReading ReadNumberColumn(std::string_view text, bool jobMask, std::int64_t& stored) {
    stored = 0;
    if (text.empty()) return ColumnReading::AsWritten;
    if (jobMask) {
        if (const std::optional<std::uint32_t> mask = ReadHexMask<std::uint32_t>(text, HexPrefix::ZeroX)) {
            stored = *mask;
            return ColumnReading::AsWritten;
        }
        stored = ServerJobMask(text);
    } else {
        if (const std::optional<std::int32_t> digits = ReadDecimal<std::int32_t>(text, Sign::None)) {
            stored = *digits;
            return ColumnReading::AsWritten;
        }
        stored = ServerAtoi(text);
    }
    return NumberReading(text, stored, jobMask);
}

// How the bytes of a block matter to its scans.
enum : unsigned char { kPlainByte = 0, kOpen = 1, kClose = 2, kQuote = 4, kSlash = 8, kSpace = 16 };
struct TByteClasses {
    std::array<unsigned char, 256> Of{};
    constexpr TByteClasses() {
        Of['{'] = kOpen;
        Of['}'] = kClose;
        Of['"'] = kQuote;
        Of['/'] = kSlash;
        for (const unsigned char c : {' ', '\t', '\n', '\v', '\f', '\r'}) Of[c] = kSpace;
    }
};
constexpr TByteClasses kClasses;

// A block without quotes or slashes whose braces first close at its last
// brace, blanks after it at most: the server's parser takes it, and a
// count of its braces cuts it where the server cuts it.
// The high bit of each byte of `word` that is `c`, and no other bit.
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;
std::uint64_t BytesOf(std::uint64_t word, unsigned char c) {
    const std::uint64_t x = word ^ (kEveryByte * c);
    return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// How many of the eight bytes of `text` from `at` on come before the first
// of the marks { } " / (8 when none is one); they must all lie in `text`.
std::size_t UnmarkedBytes(std::string_view text, std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof word);
    const std::uint64_t marks = BytesOf(word, '{') | BytesOf(word, '}') | BytesOf(word, '"') | BytesOf(word, '/');
    return marks ? static_cast<std::size_t>(std::countr_zero(marks)) / 8 : 8;
}

bool PlainBlock(std::string_view block) {
    int depth = 0;
    std::size_t i = 0;
    for (; i < block.size(); ++i) {
        // Most of a script is none of the four marks: eight bytes at a time.
        if constexpr (std::endian::native == std::endian::little) {
            while (i + 8 <= block.size()) {
                const std::size_t unmarked = UnmarkedBytes(block, i);
                i += unmarked;
                if (unmarked < 8) break;
            }
            if (i >= block.size()) break;
        }
        const unsigned char k = kClasses.Of[static_cast<unsigned char>(block[i])];
        if (k == kPlainByte || k == kSpace) continue;
        if (k & (kQuote | kSlash)) return false;
        if (k == kOpen)
            ++depth;
        else if (--depth <= 0)
            break;
    }
    if (depth != 0 || i == block.size()) return false;
    for (++i; i < block.size(); ++i)
        if (kClasses.Of[static_cast<unsigned char>(block[i])] != kSpace) return false;
    return true;
}

// Eight bytes at a time, as the first 19 columns are short.
std::uint64_t CommasIn(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return BytesOf(word, ',');
}

} // namespace


std::string_view ServerColumnName(std::size_t column) {
    return column < kColumnNames.size() ? kColumnNames[column] : std::string_view("?");
}

std::int32_t ServerAtoi(std::string_view text) {
    // strtol with a 64-bit long, then the int's low 32 bits.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadAsStrtol(text, CBase::Decimal)));
}

std::uint32_t ServerJobMask(std::string_view text) {
    return static_cast<std::uint32_t>(ReadAsStrtoul(text, CBase::Detect));
}

std::optional<std::int64_t> WrittenNumber(std::string_view text, bool jobMask) {
    std::string_view s = TrimBlanks(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    const std::optional<std::uint64_t> magnitude = jobMask && HexPrefixLength(s, HexPrefix::ZeroX) > 0
                                                       ? ReadHexMask<std::uint64_t>(s, HexPrefix::ZeroX)
                                                       : ReadDecimal<std::uint64_t>(s, Sign::None);
    if (!magnitude || *magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    const auto value = static_cast<std::int64_t>(*magnitude);
    return negative ? -value : value;
}
ScriptLoss BlockLoss(std::string_view block) {
    ScriptIn in = ScriptIn::Code;
    int depth = 0;
    for (std::size_t i = 0; i < block.size(); ++i) {
        if (in == ScriptIn::Code) {
            if constexpr (std::endian::native == std::endian::little) {
                // Script text between the marks, eight bytes at a time.
                if (i + 8 <= block.size()) {
                    const std::size_t unmarked = UnmarkedBytes(block, i);
                    if (unmarked > 0) {
                        i += unmarked - 1;
                        continue;
                    }
                }
            }
            if (block[i] == '{') {
                ++depth;
            } else if (block[i] == '}') {
                if (--depth == 0)
                    return SkipSpace(block, i + 1) == block.size() ? ScriptLoss::None : ScriptLoss::TextAfterBlock;
                if (depth < 0) return ScriptLoss::Unbalanced;
            }
        }
        // A line comment runs to the end: only a LF would end it, and the
        // block is one line.
        i = ScriptStep(block, i, in, LineCommentEnd::Lf);
    }
    return in == ScriptIn::LineComment && depth > 0 ? ScriptLoss::CommentHidesBrace : ScriptLoss::Unbalanced;
}

std::string_view TServerReading::Stored(std::size_t column) const {
    const std::string_view text = Columns[column];
    return ColumnPositions().IsName(column) ? text.substr(0, kServerNameBytes) : text;
}

std::string SkipReasonText(const TServerReading& server, std::string_view text) {
    std::string why;
    switch (server.Reason) {
    case SkipReason::None: break;
    case SkipReason::Split:
        why = "sie hat " + std::to_string(text.size()) + " Bytes; der Server liest nur " +
              std::to_string(kMaxServerLine) + " und den Rest als weitere Zeile";
        break;
    case SkipReason::MissingColumns:
        why = "sie hat nur " + std::to_string(server.ColumnCount) + " der " + std::to_string(kFirstBlockField) +
              " durch Kommas getrennten Felder vor den Scripts";
        break;
    case SkipReason::IdNotPositive:
        why = "die ID \"" + ShownText(server.Columns[ColumnPositions().Id], 80) + "\" liest er als " +
              std::to_string(ServerAtoi(server.Columns[ColumnPositions().Id])) + ", und eine ID unter 1 nimmt er nicht";
        break;
    case SkipReason::ScriptNoBrace: why = "das Feld Script beginnt nicht direkt nach dem Komma mit \"{\""; break;
    case SkipReason::ScriptNotClosed: why = "das Feld Script endet nirgends mit \"},\""; break;
    case SkipReason::EquipNoBrace:
        why = "das Feld OnEquip_Script beginnt nicht direkt nach dem \"},\" des Scripts mit \"{\"";
        break;
    case SkipReason::EquipNotClosed: why = "das Feld OnEquip_Script endet nirgends mit \"},\""; break;
    case SkipReason::UnequipNoBrace:
        why = "das Feld OnUnequip_Script beginnt nicht direkt nach dem \"},\" davor mit \"{\"";
        break;
    case SkipReason::UnequipUnbalanced:
        why = "die geschweiften Klammern des Felds OnUnequip_Script sind nicht ausgeglichen";
        break;
    }
    if (server.NulAt != std::string_view::npos)
        why += " (ein NUL-Byte an Byte " + std::to_string(server.NulAt + 1) + " beendet die Zeile f\xFCr den Server)";
    return why;
}

std::size_t SkipColumn(SkipReason reason) {
    switch (reason) {
    case SkipReason::IdNotPositive: return ColumnPositions().Id;
    case SkipReason::ScriptNoBrace:
    case SkipReason::ScriptNotClosed: return kFirstBlockField;
    case SkipReason::EquipNoBrace:
    case SkipReason::EquipNotClosed: return kFirstBlockField + 1;
    case SkipReason::UnequipNoBrace:
    case SkipReason::UnequipUnbalanced: return kFirstBlockField + 2;
    case SkipReason::None:
    case SkipReason::Split:
    case SkipReason::MissingColumns: break;
    }
    return kLineFieldCount;
}

TServerReading ReadAsServer(std::string_view line) {
    TServerReading r;
    // fgets: at most 1,023 bytes a read, the LF with them; the rest of a
    // longer line comes in the reads after.
    std::string_view first = line;
    bool restHarmful = false;
    if (line.size() >= kMaxServerLine) {
        first = line.substr(0, kMaxServerLine);
        for (std::size_t at = kMaxServerLine; at < line.size() && !restHarmful; at += kMaxServerLine)
            restHarmful = !HarmlessPiece(line.substr(at, kMaxServerLine));
    }
    const std::size_t nul = first.find('\0');
    if (nul != std::string_view::npos) {
        r.NulAt = nul;
        first = first.substr(0, nul);
    }
    const std::size_t start = SkipSpace(first);
    if (start == first.size() || first.substr(start).starts_with("//")) {
        r.Verdict = start == first.size() ? ServerVerdict::Blank : ServerVerdict::Comment;
        if (restHarmful) {
            r.Verdict = ServerVerdict::Skipped;
            r.Reason = SkipReason::Split;
        }
        return r;
    }
    // Every return gives `r` itself, so that it is built in place.
    const auto skip = [&](SkipReason why) {
        r.Verdict = ServerVerdict::Skipped;
        r.Reason = why;
    };
    if (restHarmful) {
        skip(SkipReason::Split);
        return r;
    }
    // A CR before the LF belongs to no column.
    const std::string_view text =
        first.size() == line.size() && first.ends_with('\r') ? first.substr(0, first.size() - 1) : first;

    std::size_t from = 0, column = 0, pos = 0;
    const auto take = [&](std::size_t comma) {
        r.Columns[column] = text.substr(from, comma - from);
        from = comma + 1;
        return ++column == kFirstBlockField;
    };
    bool done = false;
    if constexpr (std::endian::native == std::endian::little) {
        for (; !done && pos + 8 <= text.size(); pos += 8)
            for (std::uint64_t commas = CommasIn(text.data() + pos); commas && !done; commas &= commas - 1)
                done = take(pos + static_cast<std::size_t>(std::countr_zero(commas)) / 8);
        pos = done ? from : pos;
    }
    for (; !done && pos < text.size(); ++pos)
        if (text[pos] == ',') done = take(pos);
    r.ColumnCount = column;
    if (!done) {
        r.Columns[column] = text.substr(from);
        r.ColumnCount = column + 1;
        skip(SkipReason::MissingColumns);
        return r;
    }
    if (ServerAtoi(r.Columns[ColumnPositions().Id]) <= 0) {
        skip(SkipReason::IdNotPositive);
        return r;
    }
    std::string_view rest = text.substr(from);
    // The script and OnEquip columns: "{" right after the comma, to the
    // first "},".
    constexpr std::array<std::pair<SkipReason, SkipReason>, 2> kBlockFaults{
        {{SkipReason::ScriptNoBrace, SkipReason::ScriptNotClosed},
         {SkipReason::EquipNoBrace, SkipReason::EquipNotClosed}}};
    for (std::size_t i = 0; i < 2; ++i) {
        if (!rest.starts_with('{')) {
            skip(kBlockFaults[i].first);
            return r;
        }
        const std::size_t end = rest.find("},");
        if (end == std::string_view::npos) {
            skip(kBlockFaults[i].second);
            return r;
        }
        r.Columns[kFirstBlockField + i] = rest.substr(0, end + 1);
        r.ColumnCount = kFirstBlockField + i + 1;
        rest = rest.substr(end + 2);
    }
    if (!rest.starts_with('{')) {
        skip(SkipReason::UnequipNoBrace);
        return r;
    }
    int depth = 0;
    for (const char c : rest) {
        if (c == '{')
            ++depth;
        else if (c == '}' && --depth < 0)
            break;
    }
    if (depth != 0) {
        skip(SkipReason::UnequipUnbalanced);
        return r;
    }
    r.Columns[kLineFieldCount - 1] = rest;
    r.ColumnCount = kLineFieldCount;
    r.Verdict = ServerVerdict::Read;

    const TColumnPositions& columns = ColumnPositions();
    for (std::size_t c = kFirstBlockField; c < kLineFieldCount; ++c) r.Values[c] = 0;
    for (std::size_t c = 0; c < kFirstBlockField; ++c) {
        if (columns.IsName(c)) {
            r.Values[c] = 0;
            r.Readings[c] =
                r.Columns[c].size() > kServerNameBytes ? ColumnReading::Differently : ColumnReading::AsWritten;
        } else {
            r.Readings[c] = ReadNumberColumn(r.Columns[c], c == columns.Job, r.Values[c]);
        }
    }
    // The corrections of the server's, each a value other than written.
    const auto corrected = [&](std::size_t c, std::int64_t value) {
        if (r.Values[c] == value) return;
        r.Values[c] = value;
        if (!r.Columns[c].empty()) r.Readings[c] = ColumnReading::Differently;
    };
    corrected(columns.Upper, r.Values[columns.Upper] & 7);
    const std::int64_t type = r.Values[columns.Type];
    if (!KnownType(type) || (IsEquipment(type) && r.Values[columns.Location] == 0)) corrected(columns.Type, kEtcType);

    // A line the server cut (at a NUL, or after 1,023 bytes) is read
    // otherwise than written, whatever its blocks.
    r.BlocksPlain = r.NulAt == std::string_view::npos && line.size() < kMaxServerLine;
    for (std::size_t c = kFirstBlockField; c < kLineFieldCount; ++c) {
        ScriptLoss& lost = r.Lost[c - kFirstBlockField];
        const bool plain = PlainBlock(r.Columns[c]);
        r.BlocksPlain = r.BlocksPlain && plain;
        lost = plain ? ScriptLoss::None : BlockLoss(r.Columns[c]);
        r.Readings[c] = lost == ScriptLoss::None ? ColumnReading::AsWritten : ColumnReading::Differently;
    }
    return r;
}

} // namespace veltrik
