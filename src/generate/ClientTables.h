#pragma once
// The entries of the client's seven item tables.
#include "model/ItemDefinition.h"

#include <string>
#include <string_view>

namespace veltrik {

void BuildClientTables(const TItemDefinition& item, const TGeneratorState& state, TItemTexts& texts);

// label + value + "^000000"
std::string DescriptionLine(std::string_view label, std::string_view value);

} // namespace veltrik
