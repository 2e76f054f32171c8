#pragma once
// The generation ("ERSTELLEN") and its first product, the item database line.
#include "model/ItemDefinition.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace veltrik {

// Runs the ten steps of a generation. On success every field of texts is
// replaced. When LocationMaskFromFile is no integer it throws VeltrikError
// naming the text, leaving what the earlier steps did.
void GenerateItemTexts(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts);

// The 22 comma-separated fields.
std::string BuildItemLine(const TItemDefinition& item, const TGeneratorState& state);

// The job field shared by the line and the statement.
std::string JobFieldText(const TItemDefinition& item, const TGeneratorState& state);

// A 32-bit signed integer: leading blanks, optional sign, decimal digits or a
// hexadecimal prefix ("$", "x", "X", "0x", "0X") and up to eight hex digits.
// Throws VeltrikError naming the text when it is no such integer.
std::int32_t ParseInteger(std::string_view text);

} // namespace veltrik
