#include "generate/ItemLine.h"

#include "common/Error.h"
#include "generate/ClientTables.h"
#include "generate/SqlStatement.h"

#include <cstdio>

namespace veltrik {
namespace {

[[noreturn]] void RejectInteger(std::string_view text) {
    throw VeltrikError("'" + std::string(text) + "' is not a valid integer value");
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Keeps the code of a choice whose index lies outside its table.
void UpdateCode(std::string& code, CodeTable table, int index) {
    if (auto found = LookupCode(table, index)) code = std::move(*found);
}

std::string UpperHex(std::int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
    return buf;
}

} // namespace

std::int32_t ParseInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view rest = text.substr(i);
    std::size_t prefix = 0;
    if (rest.starts_with('$') || rest.starts_with('x') || rest.starts_with('X')) prefix = 1;
    else if (rest.starts_with("0x") || rest.starts_with("0X")) prefix = 2;

    if (prefix > 0) {
        const std::string_view digits = rest.substr(prefix);
        if (digits.empty() || digits.size() > 8) RejectInteger(text);
        std::uint32_t pattern = 0;
        for (char c : digits) {
            const int d = HexDigitValue(c);
            if (d < 0) RejectInteger(text);
            pattern = (pattern << 4) | static_cast<std::uint32_t>(d);
        }
        if (negative) pattern = 0u - pattern; // two's complement, no overflow
        return static_cast<std::int32_t>(pattern);
    }

    if (rest.empty()) RejectInteger(text);
    // Accumulated as a magnitude; the limit of a negative number is one larger.
    const std::uint64_t limit = negative ? 2147483648ull : 2147483647ull;
    std::uint64_t magnitude = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') RejectInteger(text);
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(c - '0');
        if (magnitude > limit) RejectInteger(text);
    }
    const auto value = static_cast<std::int64_t>(magnitude);
    return static_cast<std::int32_t>(negative ? -value : value);
}

std::string JobFieldText(const TItemDefinition& item, const TGeneratorState& state) {
    if (item.UseJobMaskFromFile) return item.JobMaskFromFile;
    if (item.JobsAsHex) return "0x" + state.JobMaskHex;
    return std::to_string(state.JobMask);
}

std::string BuildItemLine(const TItemDefinition& item, const TGeneratorState& state) {
    std::string line;
    const auto field = [&line](std::string_view value) {
        line += value;
        line += ',';
    };
    field(item.Id);
    field(item.ItemName);
    field(item.DisplayName);
    field(state.TypeCode);
    field(item.Price);
    field(item.Sell);
    field(item.Weight);
    field(item.Attack);
    field(item.Defence);
    field(item.Range);
    field(state.SlotsCode);
    field(JobFieldText(item, state));
    field(item.Upper);
    field(state.GenderCode);
    field(std::to_string(state.LocationMask));
    field(state.WeaponLevelCode);
    field(item.EquipLevel);
    field(state.RefineCode);
    field(item.ViewId);
    line += '{';
    line += item.Script;
    line += "},{";
    line += item.EquipScript;
    line += "},{";
    line += item.UnequipScript;
    line += '}';
    return line;
}

void GenerateItemTexts(const TItemDefinition& item, TGeneratorState& state, TItemTexts& texts) {
    // 1. masks
    state.JobMask = 0;
    state.LocationMask = 0;
    // 2. client table texts; the line and the statement keep their old texts for now
    texts.IdNum2ItemDescTable.clear();
    texts.IdNum2ItemDisplayNameTable.clear();
    texts.IdNum2ItemResNameTable.clear();
    texts.Num2ItemDescTable.clear();
    texts.Num2ItemDisplayNameTable.clear();
    texts.Num2ItemResNameTable.clear();
    texts.ItemSlotCountTable.clear();
    // 3. detail proposals
    state.ClassText.clear();
    state.PositionText.clear();
    // 4. codes
    UpdateCode(state.SlotsCode, CodeTable::Slots, item.Slots);
    UpdateCode(state.GenderCode, CodeTable::Gender, item.Gender);
    UpdateCode(state.RefineCode, CodeTable::Refine, item.Refineable);
    UpdateCode(state.WeaponLevelCode, CodeTable::WeaponLevel, item.WeaponLevel);
    UpdateCode(state.TypeCode, CodeTable::ItemType, item.ItemType);
    // 5. masks: distinct powers of two, so the sums cannot carry
    std::uint32_t jobs = 0;
    for (std::size_t row = 0; row < JobMaskTable.size(); ++row)
        if (item.Jobs.test(row)) jobs += static_cast<std::uint32_t>(JobMaskTable[row].Bit);
    std::uint32_t locations = 0;
    for (std::size_t row = 0; row < EquipLocationTable.size(); ++row)
        if (item.Locations.test(row)) locations += static_cast<std::uint32_t>(EquipLocationTable[row].Bit);
    state.JobMask = static_cast<std::int32_t>(jobs);
    state.LocationMask = static_cast<std::int32_t>(locations);
    // 6.
    state.JobMaskHex = UpperHex(state.JobMask);
    // 7. a rejected text ends the generation here
    if (item.UseLocationMaskFromFile)
        state.LocationMask = item.LocationMaskFromFile.empty() ? 0 : ParseInteger(item.LocationMaskFromFile);
    // 8. - 10.
    texts.ItemLine = BuildItemLine(item, state);
    texts.SqlStatement = BuildSqlStatement(item, state);
    BuildClientTables(item, state, texts);
}

} // namespace veltrik
