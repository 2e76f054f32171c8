#include "common/Integer.h"

#include <algorithm>
#include <limits>

namespace veltrik {
namespace {

// isspace of the C locale.
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The start of a text as strtol and strtoul read it, before they fit the
// value into their type.
struct TLeadingNumber {
    std::uint64_t Magnitude = 0;
    bool Negative = false;
    bool TooLarge = false; // beyond 64 bits
    std::size_t End = 0;   // 0: no digits
};

TLeadingNumber ReadLeading(std::string_view text, CBase base) {
    TLeadingNumber n;
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) n.Negative = text[i++] == '-';
    int radix = 10;
    if (base == CBase::Detect && i < text.size() && text[i] == '0') {
        // "0x" counts as the prefix only before a digit; "0xg" reads as 0.
        if (i + 2 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X') && HexDigitValue(text[i + 2]) >= 0) {
            radix = 16;
            i += 2;
        } else {
            radix = 8; // the "0" is an octal digit itself
        }
    }
    const char* const first = text.data() + i;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), n.Magnitude, radix);
    if (end == first) return {}; // no digits (a second sign among them)
    n.TooLarge = error == std::errc::result_out_of_range;
    if (n.TooLarge) n.Magnitude = 0;
    n.End = static_cast<std::size_t>(end - text.data());
    return n;
}

} // namespace

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool AllDecimalDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool AllHexDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return HexDigitValue(c) >= 0; });
}

std::size_t HexPrefixLength(std::string_view text, HexPrefix prefixes) {
    if (prefixes == HexPrefix::None) return 0;
    if (text.starts_with("0x") || text.starts_with("0X")) return 2;
    if (prefixes == HexPrefix::Typed && (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')))
        return 1;
    return 0;
}

std::int64_t ReadAsStrtol(std::string_view text, CBase base, std::size_t* end) {
    const TLeadingNumber n = ReadLeading(text, base);
    if (end) *end = n.End;
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (n.Negative) {
        // -2^63 is LONG_MIN itself; anything larger clamps to it.
        if (n.TooLarge || n.Magnitude > kMax) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(n.Magnitude);
    }
    if (n.TooLarge || n.Magnitude > kMax) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(n.Magnitude);
}

std::uint64_t ReadAsStrtoul(std::string_view text, CBase base, std::size_t* end) {
    const TLeadingNumber n = ReadLeading(text, base);
    if (end) *end = n.End;
    if (n.TooLarge) return std::numeric_limits<std::uint64_t>::max();
    return n.Negative ? 0 - n.Magnitude : n.Magnitude;
}

} // namespace veltrik
