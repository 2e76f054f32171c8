#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace veltrik {
namespace {

// What a reading of the elements gave: each element handed on (its place and
// its value), then the message it stopped with, if any.
struct TElements {
    std::vector<std::string> Handed;
    std::string Error;
};

// The input read by the nlohmann parser alone, or with a fast reader that
// takes nothing: every element then goes on to the nlohmann parser, for
// itself or with the rest of the input.
TElements Read(const std::string& input, bool withFastReader) {
    std::istringstream in(input);
    TElements got;
    const auto hand = [&](const nlohmann::json& element, const std::string& where) {
        got.Handed.push_back(where + " " + element.dump());
    };
    try {
        if (withFastReader)
            cli::ForEachJsonElement(
                in, "in", [](const simdjson::dom::element&) { return false; }, hand);
        else
            cli::ForEachJsonElement(in, "in", hand);
    } catch (const cli::InputError& e) {
        got.Error = e.what();
    }
    return got;
}

struct TInputCase {
    const char* Name;
    std::string Input;
};

// Lines of elements, one a line as "read --each-line" prints them, with
// `last` as the last element: more than the buffer holds at first.
std::string ManyLines(std::size_t count, const std::string& last) {
    std::string text = "[\n";
    for (std::size_t i = 0; i < count; ++i)
        text += "{\"Id\":\"" + std::to_string(i) + "\",\"Script\":\"" + std::string(100, 'x') + "\"},\r\n";
    return text + last + "\n]\n";
}

// An element whose string holds a backslash as the last byte of the first
// block the input is read in (256 KiB), the quote it escapes in the next.
std::string EscapeAtBlockEnd() {
    std::string text = "[{\"Script\":\"";
    text += std::string((1 << 18) - 1 - text.size(), 'x');
    return text + "\\\"}\"}, {\"Id\":\"2\"}]";
}

class ReadingTest : public ::testing::TestWithParam<TInputCase> {};

// Wherever the fast reader gives up, the elements, their places and the
// message are those of the nlohmann parser reading the input from its start,
// lines and columns too.
TEST_P(ReadingTest, SameElementsAndMessageAsTheNlohmannParserAlone) {
    const TElements expected = Read(GetParam().Input, false);
    const TElements got = Read(GetParam().Input, true);
    EXPECT_EQ(got.Handed, expected.Handed);
    EXPECT_EQ(got.Error, expected.Error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadingTest,
    ::testing::Values(
        TInputCase{"Empty", ""}, TInputCase{"WhiteSpace", " \r\n\t "}, TInputCase{"EmptyArray", " [ \n ] \n"},
        TInputCase{"TextAfterEmptyArray", "[]x"}, TInputCase{"TextOnALaterLine", "[\n{},\n{}\n]\n\n  x"},
        TInputCase{"SecondValue", "[{}] []"},
        // The text quoted goes back to the last string or number read.
        TInputCase{"QuotedBackOverEmptyObjects", "[{\"a\":1},\n{},{ }, x]"},
        TInputCase{"QuotedBackOverALiteral", "[{\"a\":2,\"b\":true},{]"},
        TInputCase{"QuotedBackAfterTheArray", "[{\"a\":\"b\"}\n,{}\r\n]\n {}"}, TInputCase{"TopObject", "{\"a\":[1],\"a\":2}"},
        TInputCase{"TopNumber", "5"}, TInputCase{"TopString", "\"[]\""}, TInputCase{"ByteOrderMark", "\xEF\xBB\xBF[{}]"},
        TInputCase{"Objects", "[{},{\"a\":{\"b\":[1,2,{}]}}]"}, TInputCase{"MissingComma", "[{} {}]"},
        TInputCase{"TrailingComma", "[{},]"}, TInputCase{"EndsAfterComma", "[{},"}, TInputCase{"EndsAfterElement", "[{}"},
        TInputCase{"EndsInElement", "[{},{\"a\":"}, TInputCase{"EndsInString", "[{},{\"a\":\"bc"},
        TInputCase{"BracketsInStrings", "[{\"a\":\"}]\\\"{[\"},{\"}\":\"\\\\\"}]"},
        TInputCase{"ElementNoObject", "[{},1,{}]"}, TInputCase{"ArrayElement", "[{}, [1]]"},
        TInputCase{"ClosedByBrace", "[{}}"}, TInputCase{"NumberTooLarge", "[{},{\"a\":1e400}]"},
        TInputCase{"IntegerPastUnsigned", "[{},{\"a\":18446744073709551616},{}]"},
        TInputCase{"InvalidUtf8", "[{},{\"a\":\"\xFF\"}]"}, TInputCase{"ControlInString", "[{},{\"a\":\"x\ny\"}]"},
        TInputCase{"LoneSurrogate", "[{},{\"a\":\"\\udc00\"}]"}, TInputCase{"BadLiteral", "[\n{},\n{},\n{\"a\":tru}\n]"},
        TInputCase{"MissingColonAfterCrLf", "[\r\n{},\r\n  {\"a\" 1}\r\n]"},
        TInputCase{"KeyTwice", "[{},{\"a\":1,\"a\":2},{}]"}, TInputCase{"KeyTwiceInside", "[{\"b\":{\"c\":1,\"c\":2}}]"},
        TInputCase{"NestingAtTheLimit", "[{}," + std::string(63, '[') + std::string(63, ']') + "]"},
        TInputCase{"NestingPastTheLimit", "[{}," + std::string(64, '[') + std::string(64, ']') + "]"},
        TInputCase{"NestingFarPastTheLimit", "[{},{\"a\":" + std::string(100, '[')},
        TInputCase{"ManyLinesThenAFault", ManyLines(30000, "{\"Id\":\"1\" \"Name\":1}")},
        TInputCase{"ManyLinesThenTextAfter", ManyLines(30000, "{}") + "\n\n   ]"},
        TInputCase{"ElementLargerThanTheBuffer",
                   "[{},\n{\"Script\":\"" + std::string(3 << 20, 'y') + "\"},\n{\"a\":nul}]"},
        TInputCase{"EscapeAtTheEndOfABlock", EscapeAtBlockEnd()}),
    [](const auto& info) { return std::string(info.param.Name); });

// Well-formed input, one element a line or all on one line: every element
// goes to the fast reader, and none to the parser.
TEST(Reading, EveryElementOfWellFormedInputIsOfferedOnce) {
    const std::string lines = ManyLines(30000, "{}");
    std::string oneLine = "[";
    for (int i = 0; i < 30000; ++i) oneLine += std::string(i ? "," : "") + "{\"Id\":\"" + std::to_string(i) + "\"}";
    oneLine += "]";
    for (const std::string* input : {&lines, static_cast<const std::string*>(&oneLine)}) {
        std::istringstream in(*input);
        std::size_t offered = 0, handed = 0;
        cli::ForEachJsonElement(
            in, "in",
            [&](const simdjson::dom::element&) {
                ++offered;
                return true;
            },
            [&](const nlohmann::json&, const std::string&) { ++handed; });
        EXPECT_EQ(offered, input == &lines ? 30001u : 30000u);
        EXPECT_EQ(handed, 0u);
    }
}

} // namespace
} // namespace veltrik
