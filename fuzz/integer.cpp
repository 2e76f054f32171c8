// ParseInteger and TryParseInteger agree on every text, and both follow the
// grammar they document, checked against the standard library's arithmetic:
// blanks, an optional sign, then decimal digits or a hexadecimal prefix
// ("$", "x", "X", "0x", "0X") and one to eight hex digits. The readings as
// strtol and strtoul give what the C library gives, value and end.
#include "FuzzSupport.h"

#include "common/Error.h"
#include "common/Integer.h"
#include "generate/ItemLine.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

bool AllOf(std::string_view text, bool (*pred)(char)) {
    for (char c : text)
        if (!pred(c)) return false;
    return true;
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::optional<std::int32_t> Expected(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::size_t prefix = 0;
    if (text.starts_with("0x") || text.starts_with("0X"))
        prefix = 2;
    else if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X'))
        prefix = 1;
    if (prefix > 0) {
        const std::string_view digits = text.substr(prefix);
        if (digits.empty() || digits.size() > 8 || !AllOf(digits, IsHexDigit)) return std::nullopt;
        std::uint32_t pattern = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), pattern, 16);
        // A sign before a bit pattern negates it modulo 2^32.
        if (negative) pattern = ~pattern + 1u;
        return static_cast<std::int32_t>(pattern);
    }
    if (text.empty() || !AllOf(text, IsDigit)) return std::nullopt;
    const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
    if (digits.size() > 11) return std::nullopt;
    std::int64_t magnitude = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = veltrik::fuzz::AsText(data, size);
    const std::optional<std::int32_t> tried = veltrik::TryParseInteger(text);

    std::optional<std::int32_t> parsed;
    try {
        parsed = veltrik::ParseInteger(text);
    } catch (const veltrik::VeltrikError& e) {
        // The refusal names the text (as far as a C string can hold it).
        const std::string_view shown = text.substr(0, text.find('\0'));
        VELTRIK_FUZZ_CHECK(std::string_view(e.what()).find(shown) != std::string_view::npos);
    }
    VELTRIK_FUZZ_CHECK(tried == parsed);
    VELTRIK_FUZZ_CHECK(tried == Expected(text));

    // The C library reads to the first NUL.
    const std::string cText(text.substr(0, text.find('\0')));
    for (const auto& [base, cBase] : {std::pair{10, veltrik::CBase::Decimal}, std::pair{0, veltrik::CBase::Detect}}) {
        char* cEnd = nullptr;
        std::size_t end = 0;
        VELTRIK_FUZZ_CHECK(veltrik::ReadAsStrtol(cText, cBase, &end) == std::strtol(cText.c_str(), &cEnd, base));
        VELTRIK_FUZZ_CHECK(end == static_cast<std::size_t>(cEnd - cText.c_str()));
        VELTRIK_FUZZ_CHECK(veltrik::ReadAsStrtoul(cText, cBase, &end) == std::strtoul(cText.c_str(), &cEnd, base));
        VELTRIK_FUZZ_CHECK(end == static_cast<std::size_t>(cEnd - cText.c_str()));
    }

    if (tried) {
        // Its own decimal and hexadecimal spellings read back as the same value.
        VELTRIK_FUZZ_CHECK(veltrik::TryParseInteger(std::to_string(*tried)) == tried);
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%X", static_cast<unsigned>(static_cast<std::uint32_t>(*tried)));
        VELTRIK_FUZZ_CHECK(veltrik::TryParseInteger(hex) == tried);
    }
    return 0;
}
