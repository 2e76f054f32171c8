#include "generate/SqlStatement.h"

#include "common/Integer.h"
#include "generate/ColumnIndex.h"
#include "generate/ItemColumns.h"
#include "generate/ItemLine.h"

#include <algorithm>
#include <cstdint>

namespace veltrik {
namespace {

constexpr std::string_view kHead =
    "INSERT INTO `item_db2` (`id`, `name_english`, `name_japanese`, `type`, `price_buy`, `price_sell`, "
    "`weight`, `attack`, `defence`, `range`, `slots`, `equip_jobs`,`equip_upper`, `equip_genders`, "
    "`equip_locations`, `weapon_level`, `equip_level`, `refineable`, `view`, `script`, `equip_script`, "
    "`unequip_script`, `comment`) VALUES (";

bool IsBlank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// A decimal number with an optional sign, or "0x" (as SQL spells a
// hexadecimal number) and hexadecimal digits; any number of digits.
bool IsNumber(std::string_view core) {
    if (core.starts_with("0x")) return AllHexDigits(core.substr(2));
    if (core.starts_with('+') || core.starts_with('-')) core.remove_prefix(1);
    return AllDecimalDigits(core);
}

// Written without quotes by SqlBare: empty, all blanks, or a number with
// blanks around it.
bool IsBare(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return true;
    const auto last = text.find_last_not_of(' ');
    return IsNumber(text.substr(first, last - first + 1));
}

// A job field read from a line that SQL takes for no number ("0X1F", "$1F")
// is written as the bits of its mask, in decimal, as the server reads it;
// quoted, the column would refuse it.
std::string JobOrBare(const TItemColumn& column, std::string_view field) {
    if (column.Kind == ColumnKind::JobMask && !IsBare(field))
        if (const auto mask = TryParseInteger(field)) return std::to_string(static_cast<std::uint32_t>(*mask));
    return SqlBare(field);
}

} // namespace

std::string SqlQuoted(std::string_view text) {
    const bool highByte =
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 0x7F; });
    // A NUL would stop the SQL client reading the statement.
    if ((highByte && text.find('\\') != std::string_view::npos) || text.find('\0') != std::string_view::npos) {
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string out = "_latin1 X'";
        for (char c : text) {
            const auto byte = static_cast<unsigned char>(c);
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
        out += '\'';
        return out;
    }
    std::string out;
    out.reserve(text.size() + 2);
    out += '\'';
    for (char c : text) {
        if (c == '\'' || c == '\\') out += c;
        out += c;
    }
    out += '\'';
    return out;
}

std::string SqlBare(std::string_view text) {
    if (IsBlank(text)) return "DEFAULT"; // empty or all blanks
    if (IsBare(text)) return std::string(text);
    return SqlQuoted(text);
}

std::string BuildSqlStatement(const TItemDefinition& item, const TGeneratorState& state) {
    return BuildSqlStatement(item, state, BuildLineTexts(item, state));
}

std::string BuildSqlStatement(const TItemDefinition& item, const TGeneratorState& state, const TLineTexts& line) {
    // The same field texts as the line, so the two always agree.
    std::string sql(kHead);
    for (std::size_t index = 0; index < ItemColumnTable.size(); ++index) {
        const TItemColumn& column = ItemColumnTable[index];
        if (index > 0) sql += ',';
        // A missing ID stays NULL: the key's default (0) would store a row
        // for no item, NULL makes the server refuse the statement.
        if (index == ColumnPositions().Id && IsBlank(line.Fields[index]))
            sql += "NULL";
        else if (column.Kind == ColumnKind::Script)
            sql += SqlQuoted(ScriptAsWritten(item.*column.Text));
        else if (column.SqlQuoted)
            sql += SqlQuoted(line.Fields[index]);
        else if (column.Kind == ColumnKind::LocationMask && !line.Fields[index].empty() &&
                 TryParseInteger(line.Fields[index]))
            sql += std::to_string(state.LocationMask); // the mask's value, in decimal
        else
            sql += JobOrBare(column, line.Fields[index]);
    }
    sql += ",'";
    sql += kSqlComment;
    sql += "');";
    return sql;
}

} // namespace veltrik
