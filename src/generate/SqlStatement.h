#pragma once
// The INSERT statement for the table item_db2.
#include "generate/ItemLine.h"
#include "model/ItemDefinition.h"

#include <string>
#include <string_view>

namespace veltrik {

// The value of the column `comment` in every row Veltrik writes.
inline constexpr std::string_view kSqlComment = "erstellt mit veltrik by Kaldo";

std::string BuildSqlStatement(const TItemDefinition& item, const TGeneratorState& state);
// The same from the line's field texts of this generation (BuildLineTexts).
std::string BuildSqlStatement(const TItemDefinition& item, const TGeneratorState& state, const TLineTexts& line);

// 'text' with every apostrophe and every backslash doubled.
std::string SqlQuoted(std::string_view text);

// A number (blanks around it kept) stays bare; an empty or all-blank text is
// NULL; any other text is written as SqlQuoted.
std::string SqlBare(std::string_view text);

} // namespace veltrik
