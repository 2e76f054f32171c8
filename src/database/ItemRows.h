#pragma once
// Item database lines and the rows of the server's item table: the table's
// shape as the server describes it, an item line turned into typed column
// values for that shape (checked against the column types), a row turned
// back into a line, and the plan of a push (a later line for an ID wins).
// Texts are the bytes of the files (Windows-1252). A push sends them in
// latin1, so they go in unchanged; a pull reads them in utf8mb4 and turns
// them into Windows-1252 strictly (RowFieldsToCp1252), so that a character
// Windows-1252 lacks refuses the pull instead of coming back as '?'.
#include "generate/LineFields.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veltrik {

enum class SqlColumnType : std::uint8_t { Integer, Text, Other };

// One column as information_schema.COLUMNS describes it.
struct TTableColumn {
    std::string Name;
    std::string ColumnType; // "smallint(5) unsigned", "varchar(50)", ...
    SqlColumnType Type = SqlColumnType::Other;
    std::int64_t Min = 0; // Integer: the range the column holds
    std::uint64_t Max = 0;
    std::uint64_t MaxLength = 0; // Text: characters (bytes in latin1); 0 for no limit known
    std::uint64_t MaxBytes = 0;  // Text: bytes in the column's character set; 0 for no limit known
    std::string Charset;         // "latin1", "utf8mb4", ...; empty for binary columns
    bool Nullable = true;
    // The value an empty field gives in a NOT NULL column: the column's
    // default, else the type's implicit one (0, '').
    std::optional<std::string> Default;
};

// A column from the fields of information_schema.COLUMNS: COLUMN_NAME,
// DATA_TYPE, COLUMN_TYPE, IS_NULLABLE ("YES"/"NO"), CHARACTER_MAXIMUM_LENGTH,
// COLUMN_DEFAULT (an SQL expression: NULL, 0, 'text'; none when absent),
// CHARACTER_OCTET_LENGTH and CHARACTER_SET_NAME. The binary types (BINARY,
// VARBINARY, the BLOBs) are texts too, their limits in bytes.
TTableColumn DescribeColumn(std::string_view name, std::string_view dataType, std::string_view columnType,
                            std::string_view isNullable, std::optional<std::uint64_t> maxLength,
                            std::optional<std::string_view> columnDefault,
                            std::optional<std::uint64_t> octetLength = std::nullopt, std::string_view charset = {});

// The table as Veltrik writes it: the 22 item columns in line order, and
// `comment` when the table has one.
struct TTableShape {
    std::string Table;
    std::string Engine;
    bool Transactional = false;
    std::vector<TTableColumn> Item; // 22, in the order of the line
    std::optional<TTableColumn> Comment;

    // Every column written, item columns first: 22 or 23.
    std::size_t WrittenCount() const { return Item.size() + (Comment ? 1 : 0); }
    const TTableColumn& Written(std::size_t i) const { return i < Item.size() ? Item[i] : *Comment; }
};

// Picks the item columns from the table's columns (any order, other columns
// ignored). Throws VeltrikError naming a missing item column.
TTableShape MatchTableShape(std::string table, std::string engine, bool transactional,
                            const std::vector<TTableColumn>& columns);

// A value bound to a placeholder.
struct TSqlValue {
    enum class Kind : std::uint8_t { Null, Integer, Text };
    Kind Is = Kind::Null;
    std::int64_t Integer = 0;
    std::string Text;

    static TSqlValue Null() { return {}; }
    static TSqlValue Of(std::int64_t v) { return {Kind::Integer, v, {}}; }
    static TSqlValue Of(std::string_view t) { return {Kind::Text, 0, std::string(t)}; }
    bool operator==(const TSqlValue&) const = default;
};

// The written values of one item line, in the shape's written order.
struct TItemRow {
    std::int64_t Id = 0;
    std::size_t Line = 0; // where the line stood in the input (from 1)
    std::string Name;     // name_japanese, for messages
    std::vector<TSqlValue> Values;
};

// An item line as the shape's values: numbers parsed (blanks around them
// allowed; the job and location masks also as 0x and hexadecimal digits),
// empty numbers NULL or the NOT NULL column's default, names as written,
// the three scripts without their braces, the comment column the fixed
// comment of the SQL statement. Throws VeltrikError naming the column and
// the value when the line is no item line or a value does not fit its
// column (out of range, too long in characters or, in the column's
// character set, in bytes).
TItemRow ItemLineToRow(std::string_view line, const TTableShape& shape);
// The same into `row`, whose storage the next line reuses (a push reads
// its lines into the rows of one batch after another).
void ItemLineToRow(std::string_view line, const TTableShape& shape, TItemRow& row);

// A row of the table (the 22 item columns in line order, NULL as none) as
// an item database line: NULL an empty field, the scripts in braces with
// their line breaks as blanks (ScriptAsWritten). Throws VeltrikError naming
// the row's ID, the column and why when the line cannot hold a value: a line
// break or comma in another column, a NUL anywhere, a script whose braces
// or strings do not close, a script with a "//" comment that would hide
// more of it or the block's closing brace on the line, a script or OnEquip
// script holding "}," (the server ends the block there), a line of more
// than 1,023 bytes (naming the longest column), or one the server would
// skip (an ID below 1).
std::string RowToItemLine(const std::vector<std::optional<std::string>>& fields);

// The 22 fields of a row as the server sends them over a utf8mb4
// connection, turned into Windows-1252 bytes in place; a field flagged in
// `stored` (a binary column, which the server sends as stored) stays as it
// is. Throws VeltrikError naming the row's ID, the column and the character
// when Windows-1252 lacks one (or the text is no UTF-8).
void RowFieldsToCp1252(std::vector<std::optional<std::string>>& fields, const std::vector<bool>& stored);

// A line a push refuses.
struct TPushProblem {
    std::size_t Line = 0;
    std::string Message; // Windows-1252
};

// Comment lines ("//") and blank lines are no items.
bool IsItemLine(std::string_view line);

// The rows of one push. Lines come in input order; a later line for an ID
// replaces the earlier one, as the server loads its files.
class PushPlan {
public:
    explicit PushPlan(const TTableShape& shape) : shape_(shape) {}

    void AddLine(std::size_t lineNumber, std::string_view text);

    const std::vector<TItemRow>& Rows() const { return rows_; }
    const std::vector<TPushProblem>& Problems() const { return problems_; }
    const TTableShape& Shape() const { return shape_; }

private:
    const TTableShape& shape_;
    std::vector<TItemRow> rows_;
    std::unordered_map<std::int64_t, std::size_t> byId_;
    std::vector<TPushProblem> problems_;
};

// "ID 501 steht schon in item_db2 (Red Potion)."
std::string ClashMessage(std::int64_t id, std::string_view table, std::string_view name);

// `name` with every backtick doubled, between backticks.
std::string QuoteIdentifier(std::string_view name);

// The statement of one batch: `rows` rows of placeholders, with `replace`
// existing rows updated (ON DUPLICATE KEY UPDATE every written column).
std::string InsertStatement(const TTableShape& shape, std::size_t rows, bool replace);

} // namespace veltrik
