/*
 * Turns item lines into table rows and back, and refuses what the other side could not hold.
 * DescribeColumn and MatchTableShape make from the server's column data a shape in the order of
 * ItemColumnTable, so that one index serves field, column and value. On the way in, PushPlan hands
 * item lines to ItemLineToRow, which checks their fields against that shape, and InsertStatement
 * gives the statement whose placeholders take the values. On the way out, RowFieldsToCp1252 goes
 * before RowToItemLine, which joins the fields and reads the result back as the server would. Bad
 * data throws VeltrikError with a German message; PushPlan collects those by line number.
 */
#include "database/ItemRows.h"

#include "common/Counted.h"
#include "common/Encoding.h"
#include "common/Error.h"
#include "common/Integer.h"
#include "common/LineFile.h"
#include "generate/ColumnIndex.h"
#include "generate/ItemColumns.h"
#include "generate/ItemLine.h"
#include "generate/SqlStatement.h"
#include "lists/ServerReading.h"

#include <algorithm>
#include <array>
#include <limits>

namespace veltrik {
namespace {

bool IsBlank(std::string_view s) { return TrimBlanks(s).empty(); }

// Folds ASCII letters alone, whatever the locale; bytes from 0x80 on stay as they are.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A decimal integer with an optional sign, or with `hex` also "0x" and
// hexadecimal digits (a mask as the server reads it: the bits of an
// unsigned number, so "0xFFFFFFFF" is 4294967295). None when the text is no
// number or lies beyond 64 signed bits.
std::optional<std::int64_t> ParseNumber(std::string_view s, bool hex) {
    if (hex && HexPrefixLength(s, HexPrefix::ZeroX) > 0) {
        const std::optional<std::uint64_t> mask = ReadHexMask<std::uint64_t>(s, HexPrefix::ZeroX);
        // TSqlValue keeps a signed integer, so a mask with the 64th bit set is refused here
        // instead of turning negative in the cast.
        if (!mask || *mask > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(*mask);
    }
    return ReadDecimal<std::int64_t>(s);
}

std::string Column(const TTableColumn& c) { return QuoteIdentifier(c.Name) + ": "; }

// Into `out`, keeping its text's storage for the next row.
void SetNull(TSqlValue& out) {
    out.Is = TSqlValue::Kind::Null;
    out.Integer = 0;
    out.Text.clear();
}
void SetInteger(TSqlValue& out, std::int64_t v) {
    out.Is = TSqlValue::Kind::Integer;
    out.Integer = v;
    out.Text.clear();
}
void SetText(TSqlValue& out, std::string_view text) {
    out.Is = TSqlValue::Kind::Text;
    out.Integer = 0;
    out.Text.assign(text.data(), text.size());
}

// The value of an empty field.
void EmptyValue(const TTableColumn& column, TSqlValue& out) {
    // NULL wins over a default where the column allows it. DescribeColumn gives integer and text
    // columns that are NOT NULL a default, so that for these the second test does not apply.
    if (column.Nullable || !column.Default) return SetNull(out);
    // A default that is no plain number, such as an expression, falls through and goes out as
    // text.
    if (column.Type == SqlColumnType::Integer)
        if (const auto v = ParseNumber(TrimBlanks(*column.Default), false)) return SetInteger(out, *v);
    SetText(out, *column.Default);
}

// The bytes the text (Windows-1252, one byte a character) takes in the
// character set: in UTF-8 each byte from 0x80 on takes two or three.
std::uint64_t BytesIn(std::string_view charset, std::string_view text) {
    // The prefix covers utf8, utf8mb3 and utf8mb4 alike: no Windows-1252 character needs four
    // bytes, so they agree on the size.
    if (charset.starts_with("utf8")) return Cp1252ToUtf8(text).size();
    // Every Windows-1252 character lies in the Basic Multilingual Plane, so UTF-16 needs no
    // surrogate pairs and two bytes a character is exact.
    if (charset == "ucs2" || charset == "utf16" || charset == "utf16le") return 2 * text.size();
    if (charset == "utf32") return 4 * text.size();
    return text.size();
}

// Checks a text against the column's limits before it is taken over; a limit of 0 means none is
// known and is not checked. Columns that are not of type Text take the text unchecked.
void TextValue(const TTableColumn& column, std::string_view text, TSqlValue& out) {
    if (column.Type != SqlColumnType::Text) return SetText(out, text);
    if (column.MaxLength > 0 && text.size() > column.MaxLength)
        throw VeltrikError(Column(column) + std::to_string(text.size()) + " Zeichen, die Spalte fasst " +
                           std::to_string(column.MaxLength) + ".");
    // A character takes at most four bytes in the sets BytesIn knows, so a text up to a quarter of
    // the limit fits without being converted. With MaxBytes 65535 the quarter is 16383, and 16383
    // characters take at most 65532 bytes.
    if (column.MaxBytes > 0 && text.size() > column.MaxBytes / 4) {
        const std::uint64_t bytes = BytesIn(column.Charset, text);
        if (bytes > column.MaxBytes)
            throw VeltrikError(Column(column) + Counted(bytes, "Byte", "Bytes") +
                               (column.Charset.empty() ? "" : " in " + column.Charset) + ", die Spalte fasst " +
                               std::to_string(column.MaxBytes) + ".");
    }
    SetText(out, text);
}

// Reads a field that ItemColumnTable does not quote. Blanks around a number are dropped and a
// blank field becomes the column's empty value, but a column that is no integer gets the field
// with its blanks, as text. `mask` allows the 0x form. For a tinyint unsigned column "300" is
// refused, as its range is 0 to 255.
void NumberValue(const TTableColumn& column, std::string_view field, bool mask, TSqlValue& out) {
    const std::string_view text = TrimBlanks(field);
    if (text.empty()) return EmptyValue(column, out);
    if (column.Type != SqlColumnType::Integer) return TextValue(column, field, out);
    const auto v = ParseNumber(text, mask);
    if (!v) throw VeltrikError(Column(column) + "\"" + std::string(text) + "\" ist keine Zahl.");
    const bool below = *v < column.Min;
    // The sign is tested first because -1 cast to unsigned would be 18446744073709551615 and count
    // as above the range; negative numbers are left to the test against Min.
    const bool above = *v >= 0 && static_cast<std::uint64_t>(*v) > column.Max;
    if (below || above)
        throw VeltrikError(Column(column) + std::string(text) + " passt nicht in " + column.ColumnType + " (" +
                           std::to_string(column.Min) + " bis " + std::to_string(column.Max) + ").");
    SetInteger(out, *v);
}

// The default as an SQL expression gives: a quoted text unquoted, NULL none.
std::optional<std::string> DefaultText(std::string_view expr) {
    // The bare word is no default at all, while the quoted 'NULL' goes on to the next test and
    // stays a four-letter text.
    if (expr == "NULL") return std::nullopt;
    if (expr.size() >= 2 && expr.front() == '\'' && expr.back() == '\'') {
        std::string out;
        const std::string_view inner = expr.substr(1, expr.size() - 2);
        for (std::size_t i = 0; i < inner.size(); ++i) {
            // A quote or backslash inside the quotes drops out and the character after it is kept
            // as it is, so 'it''s' gives it's. A last one with nothing after it is kept.
            if ((inner[i] == '\'' || inner[i] == '\\') && i + 1 < inner.size()) ++i;
            out += inner[i];
        }
        return out;
    }
    return std::string(expr);
}

// "ID 502, `name_japanese`: why", for a row of the table no line can hold.
[[noreturn]] void RefuseRow(const std::vector<std::optional<std::string>>& fields, std::size_t column,
                            std::string_view why) {
    // The ID is looked up in the row itself; when it is NULL or absent the message has nothing
    // after "ID". A column beyond ItemColumnTable is named by its number, counted from 1.
    const std::size_t idColumn = ColumnPositions().Id;
    const std::string id = idColumn < fields.size() && fields[idColumn] ? *fields[idColumn] : std::string();
    const std::string name = column < ItemColumnTable.size() ? QuoteIdentifier(ItemColumnTable[column].SqlName)
                                                             : "Spalte " + std::to_string(column + 1);
    throw VeltrikError("ID " + id + ", " + name + ": " + std::string(why));
}

} // namespace

// Builds the limits that TextValue and NumberValue check later from the server's description of
// one column. A data type found in none of the lists below gets no range or length here and keeps
// the Type a new TTableColumn starts with.
TTableColumn DescribeColumn(std::string_view name, std::string_view dataType, std::string_view columnType,
                            std::string_view isNullable, std::optional<std::uint64_t> maxLength,
                            std::optional<std::string_view> columnDefault, std::optional<std::uint64_t> octetLength,
                            std::string_view charset) {
    TTableColumn c;
    c.Name = std::string(name);
    c.ColumnType = std::string(columnType);
    c.Nullable = isNullable == "YES";
    const std::string type = Lower(dataType);
    constexpr std::array<std::pair<std::string_view, int>, 6> kIntegers{
        {{"tinyint", 8}, {"smallint", 16}, {"mediumint", 24}, {"int", 32}, {"integer", 32}, {"bigint", 64}}};
    for (const auto& [typeName, bits] : kIntegers) {
        if (type != typeName) continue;
        c.Type = SqlColumnType::Integer;
        // The data type is the bare name, so the sign has to be found in the full column type,
        // e.g. "int(10) unsigned".
        const bool isUnsigned = Lower(columnType).find("unsigned") != std::string::npos;
        if (isUnsigned) {
            c.Min = 0;
            // Values above the largest signed 64-bit number are not read.
            c.Max = bits == 64 ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                               : (std::uint64_t{1} << bits) - 1;
        } else {
            // For n bits the signed range is -2^(n-1) to 2^(n-1)-1, so smallint gives -32768 to
            // 32767. 64 bits take the limits directly, since 2^63 does not fit the signed type
            // that is shifted here.
            c.Min = bits == 64 ? std::numeric_limits<std::int64_t>::min() : -(std::int64_t{1} << (bits - 1));
            c.Max = bits == 64 ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())
                               : (std::uint64_t{1} << (bits - 1)) - 1;
        }
    }
    // CHAR and VARCHAR hold so many characters; the TEXT types and the
    // binary ones so many bytes.
    constexpr std::array<std::string_view, 3> kCharacters{"char", "varchar", "string"};
    constexpr std::array<std::string_view, 10> kBytes{"tinytext",  "text",     "mediumtext", "longtext",   "binary",
                                                      "varbinary", "tinyblob", "blob",       "mediumblob", "longblob"};
    const bool characters = std::find(kCharacters.begin(), kCharacters.end(), type) != kCharacters.end();
    if (characters || std::find(kBytes.begin(), kBytes.end(), type) != kBytes.end()) {
        c.Type = SqlColumnType::Text;
        if (characters) c.MaxLength = maxLength.value_or(0);
        // The byte length the server states comes first. Without one the byte types fall back on
        // maxLength, which counts bytes for them; for character types it counts characters, so
        // their byte limit stays 0, unchecked.
        c.MaxBytes = octetLength.value_or(characters ? 0 : maxLength.value_or(0));
        c.Charset = Lower(charset);
    }
    if (columnDefault) c.Default = DefaultText(*columnDefault);
    // Without this step EmptyValue would send NULL to a column that does not take it. A default of
    // NULL arrives here as none, because DefaultText has already dropped it.
    if (!c.Nullable && !c.Default) {
        // No default of its own: the type's implicit one.
        if (c.Type == SqlColumnType::Integer)
            c.Default = "0";
        else if (c.Type == SqlColumnType::Text)
            c.Default = "";
    }
    return c;
}

// Picks the item columns by name from the table's own, whatever their order there; others are
// ignored, except "comment", which is optional. The first item column missing throws.
TTableShape MatchTableShape(std::string table, std::string engine, bool transactional,
                            const std::vector<TTableColumn>& columns) {
    TTableShape shape;
    shape.Table = std::move(table);
    shape.Engine = std::move(engine);
    shape.Transactional = transactional;
    auto find = [&](std::string_view name) -> const TTableColumn* {
        for (const TTableColumn& c : columns)
            if (Lower(c.Name) == name) return &c;
        return nullptr;
    };
    for (const TItemColumn& item : ItemColumnTable) {
        const TTableColumn* c = find(item.SqlName);
        if (!c)
            throw VeltrikError("Die Tabelle " + shape.Table + " hat keine Spalte " + QuoteIdentifier(item.SqlName) +
                               ".");
        shape.Item.push_back(*c);
    }
    if (const TTableColumn* c = find("comment")) shape.Comment = *c;
    return shape;
}

// Fills `row` in place, so that a caller can use one row for many lines and keep its storage.
// After an exception the row may hold parts of this line and parts of the one before, and must not
// be used. `shape` has to come from MatchTableShape, as its columns are taken by field index.
void ItemLineToRow(std::string_view line, const TTableShape& shape, TItemRow& row) {
    const TLineFields fields = SplitLineFields(line);
    if (fields.Count < kLineFieldCount || fields.Closed < kFirstBlockField)
        throw VeltrikError("keine Itemzeile: " + std::to_string(fields.Count) + " statt 22 Felder.");
    // The blocks: braces around each, nothing but blanks after the last.
    std::array<std::string_view, 3> scripts{};
    for (std::size_t i = kFirstBlockField; i < kLineFieldCount; ++i) {
        const std::string_view raw = fields.Raw[i];
        // A field of nothing but blanks gives npos; the min turns that into an empty view, where
        // substr would throw.
        const std::string_view lead = raw.substr(std::min(raw.find_first_not_of(" \t"), raw.size()));
        const std::size_t end = BlockEnd(raw);
        if (!lead.starts_with('{') || end == std::string_view::npos)
            throw VeltrikError(Column(shape.Item[i]) + "kein Block in geschweiften Klammern.");
        if (!IsBlank(raw.substr(end + 1))) {
            // Behind the last block a comma means further fields, which gets a message of its own;
            // elsewhere, or without a comma, it is stray text.
            if (i + 1 == kLineFieldCount && raw.find(',', end) != std::string_view::npos)
                throw VeltrikError("keine Itemzeile: mehr als 22 Felder.");
            throw VeltrikError(Column(shape.Item[i]) + "Text nach der schlie\xDF"
                                                       "enden Klammer.");
        }
        scripts[i - kFirstBlockField] = BlockScript(raw);
    }

    const TColumnPositions& at = ColumnPositions();
    const std::string_view idText = fields.Raw[at.Id];
    // Read before the other values so that a missing ID has its own message; the 0x form is not
    // accepted for it.
    const auto id = ParseNumber(TrimBlanks(idText), false);
    if (!id) {
        if (TrimBlanks(idText).empty()) throw VeltrikError("Die ID fehlt.");
        throw VeltrikError(Column(shape.Item[at.Id]) + "\"" + std::string(idText) + "\" ist keine Zahl.");
    }
    row.Id = *id;
    // The line number is not known here; PushPlan::AddLine sets it afterwards.
    row.Line = 0;
    row.Name.assign(fields.Raw[at.DisplayName].data(), fields.Raw[at.DisplayName].size());
    row.Values.resize(shape.WrittenCount());
    // The checks run in field order, so the first bad field is the one reported. Only the two mask
    // kinds may be written as 0x numbers.
    for (std::size_t i = 0; i < kLineFieldCount; ++i) {
        const TTableColumn& column = shape.Item[i];
        const ColumnKind kind = ItemColumnTable[i].Kind;
        if (kind == ColumnKind::Script)
            TextValue(column, scripts[i - kFirstBlockField], row.Values[i]);
        else if (ItemColumnTable[i].SqlQuoted)
            TextValue(column, fields.Raw[i], row.Values[i]);
        else
            NumberValue(column, fields.Raw[i], kind == ColumnKind::JobMask || kind == ColumnKind::LocationMask,
                        row.Values[i]);
    }
    // The value does not come from the line: each row gets the same constant, placed right after
    // the item fields.
    if (shape.Comment) TextValue(*shape.Comment, kSqlComment, row.Values[kLineFieldCount]);
}

TItemRow ItemLineToRow(std::string_view line, const TTableShape& shape) {
    TItemRow row;
    ItemLineToRow(line, shape, row);
    return row;
}

// The reverse of ItemLineToRow: `fields` stand in the order of ItemColumnTable, in Windows-1252. A
// field that would change how the line splits is refused, not altered. The ID and column named in
// the error lead to the row to correct.
std::string RowToItemLine(const std::vector<std::optional<std::string>>& fields) {
    const auto value = [&](std::size_t i) {
        // NULL and a field missing at the end both become an empty field, so the line keeps its
        // count of commas.
        return i < fields.size() && fields[i] ? std::string_view(*fields[i]) : std::string_view();
    };
    // The rules of a generated line: scripts written on one line, whole
    // blocks; no other field splits the line or shifts the fields after it.
    std::string line;
    std::size_t longest = 0; // the column a line too long names
    for (std::size_t i = 0; i < kLineFieldCount; ++i) {
        if (i > 0) line += ',';
        const std::string_view text = value(i);
        if (text.size() > value(longest).size()) longest = i;
        if (text.find('\0') != std::string_view::npos)
            RefuseRow(fields, i, "ein NUL-Byte beendete die Itemzeile f\xFCr den Server.");
        if (ItemColumnTable[i].Kind == ColumnKind::Script) {
            // The two comment tests look at the text as stored, the tests for balance and for "},"
            // at the script as it will stand in the line.
            if (LineCommentHidesTheRest(text)) RefuseRow(fields, i, kCommentHides);
            const std::string script = ScriptAsWritten(text);
            if (!ScriptBalanced(script)) RefuseRow(fields, i, kUnbalanced);
            if (LineCommentHidesTheBrace(text)) RefuseRow(fields, i, kCommentHidesBrace);
            // The OnUnequip block takes the rest of the line, whatever it holds.
            if (i + 1 < kLineFieldCount && script.find("},") != std::string::npos)
                RefuseRow(fields, i, kEndsBlockEarly);
            line += "{" + script + "}";
            continue;
        }
        if (text.find_first_of("\r\n") != std::string_view::npos)
            RefuseRow(fields, i, "ein Zeilenumbruch w\xFCrde die Itemzeile teilen.");
        if (text.find(',') != std::string_view::npos) RefuseRow(fields, i, kNoComma);
        line += text;
    }
    // No single field is at fault for the total length, so the longest one is named, the first of
    // them when several are equal.
    if (line.size() > kMaxServerLine)
        RefuseRow(fields, longest,
                  "die Itemzeile h\xE4tte " + std::to_string(line.size()) + " Bytes; der Server liest nur " +
                      std::to_string(kMaxServerLine) + " und den Rest als weitere Zeile.");
    // The last check takes the finished line as a whole and catches what the tests field by field
    // let through. When the reason for skipping belongs to no column, the ID column is named
    // instead.
    const TServerReading server = ReadAsServer(line);
    if (server.Verdict != ServerVerdict::Read) {
        const std::size_t column = SkipColumn(server.Reason);
        RefuseRow(fields, column < kLineFieldCount ? column : ColumnPositions().Id,
                  server.Verdict == ServerVerdict::Skipped
                      ? "der Server \xFC"
                        "berspr\xE4nge die Itemzeile: " +
                            SkipReasonText(server, line) + "."
                      : std::string("der Server l\xE4se die Itemzeile als Kommentar."));
    }
    return line;
}

// Converts the fields in place. NULL fields and those marked in `stored` stay untouched; where
// `stored` is shorter than the row, the rest counts as unmarked. The first field that cannot be
// converted throws, with the fields before it already changed.
void RowFieldsToCp1252(std::vector<std::optional<std::string>>& fields, const std::vector<bool>& stored) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (!fields[i] || (i < stored.size() && stored[i])) continue;
        try {
            *fields[i] = EncodeText(kServerCodePage, *fields[i]);
        } catch (const UnwritableCharacter& e) {
            RefuseRow(fields, i, LacksCharacterText(e.Character(), e.Page()) + ".");
        } catch (const VeltrikError&) {
            RefuseRow(fields, i, "kein g\xFCltiges UTF-8.");
        }
    }
}

bool IsItemLine(std::string_view line) {
    const std::string_view t = TrimBlanks(line);
    return !t.empty() && !t.starts_with("//");
}

// Plans one line. A bad line is noted with its number and does not stop the plan, so a single run
// can report all of them.
void PushPlan::AddLine(std::size_t lineNumber, std::string_view text) {
    if (!IsItemLine(text)) return;
    TItemRow row;
    try {
        row = ItemLineToRow(text, shape_);
    } catch (const VeltrikError& e) {
        problems_.push_back({lineNumber, e.what()});
        return;
    }
    row.Line = lineNumber;
    // For an ID given twice the later line wins but keeps the place of the first: with 501, 502
    // and 501 again, rows_ holds the second 501, then 502. The map keeps indexes, which stay valid
    // when rows_ grows and moves its rows.
    const auto [at, added] = byId_.try_emplace(row.Id, rows_.size());
    if (added)
        rows_.push_back(std::move(row));
    else
        rows_[at->second] = std::move(row);
}

std::string ClashMessage(std::int64_t id, std::string_view table, std::string_view name) {
    return "ID " + std::to_string(id) + " steht schon in " + std::string(table) + " (" + std::string(name) + ").";
}

std::string QuoteIdentifier(std::string_view name) {
    std::string out = "`";
    for (char c : name) {
        // A backtick within the name is doubled, as SQL asks: a`b becomes `a``b`. Otherwise it
        // would end the identifier.
        if (c == '`') out += c;
        out += c;
    }
    return out + "`";
}

// Two rows of three columns give "VALUES (?,?,?),(?,?,?)", so the values must be bound row by row,
// in the order of shape.Written. `rows` must be at least 1, since otherwise nothing follows
// VALUES.
std::string InsertStatement(const TTableShape& shape, std::size_t rows, bool replace) {
    std::string sql = "INSERT INTO " + QuoteIdentifier(shape.Table) + " (";
    std::string placeholders = "(";
    for (std::size_t i = 0; i < shape.WrittenCount(); ++i) {
        if (i > 0) {
            sql += ',';
            placeholders += ',';
        }
        sql += QuoteIdentifier(shape.Written(i).Name);
        placeholders += '?';
    }
    placeholders += ')';
    sql += ") VALUES ";
    // The 64 bytes a column are an estimate for the update clause; should they not suffice, the
    // string just grows.
    sql.reserve(sql.size() + rows * (placeholders.size() + 1) + 64 * shape.WrittenCount());
    for (std::size_t r = 0; r < rows; ++r) {
        if (r > 0) sql += ',';
        sql += placeholders;
    }
    if (replace) {
        sql += " ON DUPLICATE KEY UPDATE ";
        // Starts at the second column: the first keeps the value the table holds. VALUES(name)
        // stands for what the clashing row would have inserted, so one clause without placeholders
        // serves the whole batch.
        for (std::size_t i = 1; i < shape.WrittenCount(); ++i) {
            if (i > 1) sql += ',';
            const std::string name = QuoteIdentifier(shape.Written(i).Name);
            sql += name + "=VALUES(" + name + ")";
        }
    }
    return sql;
}

} // namespace veltrik
