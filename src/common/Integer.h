#pragma once
// Integers read from text. Every number the program reads goes through
// these, all built on std::from_chars; each reader names what it takes
// around and before the digits:
// - ReadWholeDigits: the whole text is digits of a base, what the two
//   below are built on;
// - ReadDecimal: the whole text is decimal digits, a sign before them as
//   allowed;
// - ReadHexMask: the whole text is a hexadecimal prefix and digits, the
//   bits of a mask;
// - ReadAsStrtol / ReadAsStrtoul: what the C library's strtol and strtoul
//   (with a 64-bit long, as on the game server) make of the text's start,
//   decimal or detecting the base from its prefix.
#include <charconv>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace veltrik {

// The value of a hexadecimal digit (0-9, a-f, A-F); -1 for any other byte.
int HexDigitValue(char c);

// Whether the text is one or more decimal digits and nothing else.
bool AllDecimalDigits(std::string_view text);
// Whether the text is one or more hexadecimal digits (either case) and
// nothing else.
bool AllHexDigits(std::string_view text);

enum class Sign : std::uint8_t {
    None,    // digits only
    Allowed, // an optional "+", or for a signed type "-", before them
};

// The whole text as digits of `base` (for a signed T after an optional
// "-") that make a value of T: from_chars read to the text's end. The
// readers below say what else may stand before the digits.
template <std::integral T>
std::optional<T> ReadWholeDigits(std::string_view text, int base) {
    T value{};
    const char* const last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, value, base);
    if (error != std::errc() || end != last) return std::nullopt;
    return value;
}

// The whole text as a decimal integer of type T: digits, a sign before them
// as `sign` allows, no blanks. Leading zeros count for nothing. None for
// any other text, and for a value T does not hold.
template <std::integral T>
std::optional<T> ReadDecimal(std::string_view text, Sign sign = Sign::Allowed) {
    if (text.starts_with('+')) {
        if (sign == Sign::None) return std::nullopt;
        // from_chars takes a "-" (for a signed type) but no "+".
        text.remove_prefix(1);
        if (text.starts_with('-')) return std::nullopt;
    } else if (text.starts_with('-') && sign == Sign::None) {
        return std::nullopt;
    }
    return ReadWholeDigits<T>(text, 10);
}

// The prefixes a hexadecimal mask may be written with.
enum class HexPrefix : std::uint8_t {
    None,  // digits only (a colour code)
    ZeroX, // "0x" or "0X"
    Typed, // those, "$", "x" or "X", as the item form takes them
};

// The length of the text's hexadecimal prefix as `prefixes` allows; 0 when
// it starts with none (always for HexPrefix::None).
std::size_t HexPrefixLength(std::string_view text, HexPrefix prefixes);

// The whole text as a mask: a prefix as `prefixes` asks for, then one or
// more hexadecimal digits (either case) whose value T holds; leading zeros
// count for nothing. No sign, no blanks. None for any other text.
template <std::unsigned_integral T>
std::optional<T> ReadHexMask(std::string_view text, HexPrefix prefixes) {
    const std::size_t prefix = HexPrefixLength(text, prefixes);
    if (prefix == 0 && prefixes != HexPrefix::None) return std::nullopt;
    text.remove_prefix(prefix);
    // (from_chars takes no sign and no prefix for an unsigned type.)
    return ReadWholeDigits<T>(text, 16);
}

// The bases the C library's readers are asked for.
enum class CBase : std::uint8_t {
    Decimal, // base 10
    Detect,  // base 0: "0x" or "0X" before a hexadecimal digit reads
             // hexadecimal, another leading "0" octal, else decimal
};

// What strtol(text, &end, base) gives with a 64-bit long: white space
// (isspace of the C locale) skipped, an optional sign, then the base's
// digits up to the first other byte; a value beyond the long's range
// clamps to its nearer end, no digits read as 0. `end`, when given, is
// where the number ends: 0 when the text holds none.
std::int64_t ReadAsStrtol(std::string_view text, CBase base, std::size_t* end = nullptr);
// What strtoul(text, &end, base) gives with a 64-bit long: the same
// reading, a "-" negating the value modulo 2^64, and any value beyond 64
// bits (either sign) ULONG_MAX.
std::uint64_t ReadAsStrtoul(std::string_view text, CBase base, std::size_t* end = nullptr);

} // namespace veltrik
