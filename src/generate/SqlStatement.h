#pragma once
// The INSERT statement for the table item_db2.
#include "generate/ItemLine.h"
#include "model/ItemDefinition.h"

#include <string>
#include <string_view>

namespace veltrik {

// The value of the column `comment` in every row Veltrik writes.
inline constexpr std::string_view kSqlComment = "erstellt mit veltrik by Kaldo";

// The first line of a statements file Veltrik creates: the statements hold
// Windows-1252 bytes (MariaDB's latin1), which a client reading the file in
// its own default character set (utf8mb4) would take for other characters
// or refuse.
inline constexpr std::string_view kSqlFileFirstLine = "SET NAMES latin1;";

std::string BuildSqlStatement(const TItemDefinition& item, const TGeneratorState& state);
// The same from the line's field texts of this generation (BuildLineTexts).
std::string BuildSqlStatement(const TItemDefinition& item, const TGeneratorState& state, const TLineTexts& line);

// 'text' with every apostrophe and every backslash doubled. A text holding
// both a backslash and a byte above 0x7F is written as its bytes in
// hexadecimal instead, _latin1 X'...': a client reading the statement in a
// multi-byte character set (GBK, Big5, Shift-JIS) can take such a byte and
// the backslash after it for one character, and the doubled backslash would
// then escape the closing apostrophe and end the value early. A text holding
// a NUL is written so too: the SQL client stops reading a file at a NUL.
std::string SqlQuoted(std::string_view text);

// A number (blanks around it kept) stays bare; an empty or all-blank text is
// DEFAULT (the column's default: a NOT NULL column's value, else NULL); any
// other text is written as SqlQuoted.
std::string SqlBare(std::string_view text);

} // namespace veltrik
