// The integer readers: each one's prefix, sign, blank and range rules.
#include "common/Integer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace veltrik {
namespace {

constexpr std::optional<std::int64_t> kNone = std::nullopt;

// Each row is read four ways. "2147483648" is one above INT32_MAX: both int32_t columns refuse it,
// while uint32_t and int64_t take it. The range goes by value, not by length, so the long run of
// zeros before 42 does no harm.
TEST(Integer, ReadDecimalTakesTheWholeTextAndRefusesWhatItsTypeCannotHold) {
    const struct {
        // A view carries its length, which the row with a NUL after the 1 needs: as a plain C
        // string it would end at the NUL and read as a good 1.
        std::string_view Text;
        std::optional<std::int64_t> AsInt32, AsInt32Unsigned, AsUint32, AsInt64;
    } cases[] = {
        // (Unsigned: Sign::None.)
        {"0", 0, 0, 0, 0},
        {"12", 12, 12, 12, 12},
        {"007", 7, 7, 7, 7},
        {"+7", 7, kNone, 7, 7},
        {"-1", -1, kNone, kNone, -1},
        {"-0", 0, kNone, kNone, 0},
        {"2147483647", 2147483647, 2147483647, 2147483647, 2147483647},
        {"2147483648", kNone, kNone, 2147483648, 2147483648},
        {"-2147483648", INT32_MIN, kNone, kNone, INT32_MIN},
        {"-2147483649", kNone, kNone, kNone, -2147483649},
        {"4294967295", kNone, kNone, 4294967295, 4294967295},
        {"4294967296", kNone, kNone, kNone, 4294967296},
        {"00000000000000000000000042", 42, 42, 42, 42},
        {"9223372036854775807", kNone, kNone, kNone, INT64_MAX},
        {"9223372036854775808", kNone, kNone, kNone, kNone},
        {"-9223372036854775808", kNone, kNone, kNone, INT64_MIN},
        {"99999999999999999999", kNone, kNone, kNone, kNone},
        // Nothing but a sign and digits.
        {"", kNone, kNone, kNone, kNone},
        {"+", kNone, kNone, kNone, kNone},
        {"-", kNone, kNone, kNone, kNone},
        {"+-1", kNone, kNone, kNone, kNone},
        {"-+1", kNone, kNone, kNone, kNone},
        {"++1", kNone, kNone, kNone, kNone},
        {"--1", kNone, kNone, kNone, kNone},
        {" 1", kNone, kNone, kNone, kNone},
        {"1 ", kNone, kNone, kNone, kNone},
        {"\t1", kNone, kNone, kNone, kNone},
        {"1a", kNone, kNone, kNone, kNone},
        {"0x10", kNone, kNone, kNone, kNone},
        {"1.0", kNone, kNone, kNone, kNone},
        {std::string_view("1\0", 2), kNone, kNone, kNone, kNone},
    };
    const auto widen = [](auto v) { return v ? std::optional<std::int64_t>(*v) : kNone; };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text));
        EXPECT_EQ(widen(ReadDecimal<std::int32_t>(c.Text)), c.AsInt32);
        EXPECT_EQ(widen(ReadDecimal<std::int32_t>(c.Text, Sign::None)), c.AsInt32Unsigned);
        // An unsigned type still takes a plus by default; Sign::None above refuses that too. A
        // minus is refused for its own sake: "-0" fails although 0 would fit.
        EXPECT_EQ(widen(ReadDecimal<std::uint32_t>(c.Text)), c.AsUint32);
        EXPECT_EQ(widen(ReadDecimal<std::int64_t>(c.Text)), c.AsInt64);
    }
}

// HexPrefix::ZeroX wants 0x or 0X, Typed also takes $, x or X, and None wants bare digits. So "10"
// is 16 under None and refused by the others, and "$ff" is 255 under Typed alone.
TEST(Integer, ReadHexMaskTakesAPrefixAndTheDigitsOfTheMask) {
    const struct {
        std::string_view Text;
        // 0x100000000 is 2^32: too big for the uint32_t columns, but As64 takes it. 0x000000000001
        // has twelve digits and still fits 32 bits, as its value is 1.
        std::optional<std::int64_t> ZeroX, Typed, As64, Bare;
    } cases[] = {
        // (As64: std::uint64_t with HexPrefix::ZeroX; Bare: HexPrefix::None.)
        {"0x0", 0, 0, 0, kNone},
        {"0x1f", 31, 31, 31, kNone},
        {"0X1F", 31, 31, 31, kNone},
        {"0xaBc", 0xABC, 0xABC, 0xABC, kNone},
        {"0xFFFFFFFF", 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, kNone},
        {"0x100000000", kNone, kNone, 0x100000000, kNone},
        {"0x000000000001", 1, 1, 1, kNone}, // leading zeros count for nothing
        {"0x7FFFFFFFFFFFFFFF", kNone, kNone, INT64_MAX, kNone},
        {"0x10000000000000000", kNone, kNone, kNone, kNone},
        // The form's own prefixes.
        {"$ff", kNone, 255, kNone, kNone},
        {"x1A", kNone, 26, kNone, kNone},
        {"X1a", kNone, 26, kNone, kNone},
        // Digits alone.
        {"1f", kNone, kNone, kNone, 31},
        {"10", kNone, kNone, kNone, 16},
        {"FFFFFF", kNone, kNone, kNone, 0xFFFFFF},
        {"00000000FFFFFFFF", kNone, kNone, kNone, 0xFFFFFFFF},
        {"100000000", kNone, kNone, kNone, kNone},
        {"0", kNone, kNone, kNone, 0},
        // A prefix and digits, nothing else.
        {"", kNone, kNone, kNone, kNone},
        {"0x", kNone, kNone, kNone, kNone},
        {"$", kNone, kNone, kNone, kNone},
        {"x", kNone, kNone, kNone, kNone},
        {"0xG", kNone, kNone, kNone, kNone},
        {"0x1g", kNone, kNone, kNone, kNone},
        {"0x-1", kNone, kNone, kNone, kNone},
        {"0x+1", kNone, kNone, kNone, kNone},
        {"-0x1", kNone, kNone, kNone, kNone},
        {"-1", kNone, kNone, kNone, kNone},
        {"+1", kNone, kNone, kNone, kNone},
        {"0x0x1", kNone, kNone, kNone, kNone},
        {" 0x1", kNone, kNone, kNone, kNone},
        {"0x1 ", kNone, kNone, kNone, kNone},
        {" 1", kNone, kNone, kNone, kNone},
        {"0 x1", kNone, kNone, kNone, kNone},
        {"$0x1", kNone, kNone, kNone, kNone},
    };
    // The cast would turn a uint64_t above INT64_MAX negative. The largest value the table expects
    // is INT64_MAX itself, so no expected result depends on that wrap.
    const auto widen = [](auto v) { return v ? std::optional<std::int64_t>(static_cast<std::int64_t>(*v)) : kNone; };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Text));
        EXPECT_EQ(widen(ReadHexMask<std::uint32_t>(c.Text, HexPrefix::ZeroX)), c.ZeroX);
        EXPECT_EQ(widen(ReadHexMask<std::uint32_t>(c.Text, HexPrefix::Typed)), c.Typed);
        EXPECT_EQ(widen(ReadHexMask<std::uint64_t>(c.Text, HexPrefix::ZeroX)), c.As64);
        EXPECT_EQ(widen(ReadHexMask<std::uint32_t>(c.Text, HexPrefix::None)), c.Bare);
    }
}

// The texts the server's loader meets in numeric columns, and worse: what
// the C library itself makes of them (this platform's long has 64 bits, as
// the server's has) is what the readers must give, value and end alike.
TEST(Integer, ReadAsStrtolAndStrtoulAgreeWithTheCLibrary) {
    // strtol clamps to the range of long. With 32 bits it would return 2147483647 for
    // "2147483648", and the readers would be held to the wrong value.
    static_assert(sizeof(long) == 8, "the server's long has 64 bits");
    // No text holds a NUL, so the terminated copy given to the C library ends where the view does.
    // One literal is written in two parts to keep the 1 out of the \xA0 escape.
    const std::string_view texts[] = {
        "",
        " ",
        "0",
        "7",
        "-7",
        "+7",
        "  \t\n\v\f\r42x",
        "12abc",
        "1,2",
        "+",
        "-",
        "+-1",
        "--1",
        "- 1",
        "0x",
        "0x1F",
        "0X1f",
        "0xg",
        "0x 1",
        "-0x10",
        "0x-1",
        "010",
        "08",
        "0009",
        "00",
        "0b1",
        "2147483647",
        "2147483648",
        "4294967295",
        "4294967296",
        "-2147483649",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775808",
        "-9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "-18446744073709551615",
        "-18446744073709551616",
        "99999999999999999999999",
        "0xFFFFFFFFFFFFFFFF",
        "0x10000000000000000",
        "-0x8000000000000000",
        "01777777777777777777777",
        "02000000000000000000000",
        "1e5",
        "\xA0"
        "1",
        "\xFF",
    };
    for (const std::string_view text : texts) {
        const std::string s(text);
        SCOPED_TRACE(s);
        // The first of each pair goes to the C library, the second to the reader. "010" is 10 in
        // decimal and 8 with detection; "08" is 8 in decimal, but with detection an octal 0 that
        // ends before the 8, at offset 1.
        for (const auto& [base, cBase] : {std::pair{10, CBase::Decimal}, std::pair{0, CBase::Detect}}) {
            SCOPED_TRACE(base);
            char* cEnd = nullptr;
            // 99 lies beyond the end of each text, so a reader that sets no end cannot pass by
            // chance. It is set again before the second reader, or the first one's end would stand
            // in for it.
            std::size_t end = 99;
            EXPECT_EQ(ReadAsStrtol(text, cBase, &end), std::strtol(s.c_str(), &cEnd, base));
            // This must be a separate statement, as cEnd is set only while the comparison above
            // evaluates its arguments. Where there is no number, as in "+-1", strtol leaves cEnd
            // at the start and the end must be 0.
            EXPECT_EQ(end, static_cast<std::size_t>(cEnd - s.c_str()));
            end = 99;
            // strtoul takes a minus and negates in 64 bits: "-7" gives 2^64 - 7 =
            // 18446744073709551609. Beyond the range it returns ULONG_MAX.
            EXPECT_EQ(ReadAsStrtoul(text, cBase, &end), std::strtoul(s.c_str(), &cEnd, base));
            EXPECT_EQ(end, static_cast<std::size_t>(cEnd - s.c_str()));
        }
    }
}

TEST(Integer, ReadAsStrtolStopsAtTheViewsEnd) {
    // A view ends where its caller says, not at a NUL.
    const std::string_view line = "501,Apple";
    std::size_t end = 0;
    // The view is "50"; the 1 lies right behind it in memory, and a reader running on would give
    // 501.
    EXPECT_EQ(ReadAsStrtol(line.substr(0, 2), CBase::Decimal, &end), 50);
    EXPECT_EQ(end, 2u);
    EXPECT_EQ(ReadAsStrtoul(std::string_view("0x1F", 3), CBase::Detect, &end), 1u);
    EXPECT_EQ(end, 3u);
    // "0x" before the view's end reads as the octal 0.
    EXPECT_EQ(ReadAsStrtoul(std::string_view("0x1F", 2), CBase::Detect, &end), 0u);
    EXPECT_EQ(end, 1u);
}

TEST(Integer, DigitsAndTheirValues) {
    // Most rows with -1 are neighbours of the digit ranges: / and : around 0 to 9, @ and G around
    // A to F, ` and g around a to f. \xFF is negative where char is signed.
    const struct {
        char C;
        int Value;
    } digits[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15}, {'A', 10}, {'F', 15},  {'g', -1},
                  {'G', -1}, {'/', -1}, {':', -1}, {'@', -1}, {'`', -1}, {'\0', -1}, {'\xFF', -1}};
    for (const auto& d : digits) EXPECT_EQ(HexDigitValue(d.C), d.Value) << d.C;

    // An empty text counts as false for both functions. They ask for digits alone, with no sign,
    // blank or prefix: "0x1" is not hex here, while "12a" is.
    const struct {
        std::string_view Text;
        bool Decimal, Hex;
    } texts[] = {{"", false, false},   {"0", true, true},     {"0123456789", true, true}, {"abcdefABCDEF", false, true},
                 {"12a", false, true}, {"-1", false, false},  {"+1", false, false},       {" 1", false, false},
                 {"1 ", false, false}, {"0x1", false, false}, {"g", false, false},        {"\xB9", false, false}};
    for (const auto& t : texts) {
        SCOPED_TRACE(std::string(t.Text));
        EXPECT_EQ(AllDecimalDigits(t.Text), t.Decimal);
        EXPECT_EQ(AllHexDigits(t.Text), t.Hex);
    }
}

} // namespace
} // namespace veltrik
