#include "generate/LineFields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrik {
namespace {

const std::string kHead = "1,a,b,4,,,,,,,,,,,,,,,,"; // the nineteen simple fields

TEST(LineFields, BlocksEndAtTheCommaAfterTheirClosingBrace) {
    struct Case {
        std::string Blocks;           // after the simple fields
        std::vector<std::string> Raw; // the three blocks as split
    };
    const Case cases[] = {
        {"{},{},{}", {"{}", "{}", "{}"}},
        {"{ if (a) { b; } },{},{}", {"{ if (a) { b; } }", "{}", "{}"}},
        {"{ x \"},{\"; },{},{}", {"{ x \"},{\"; }", "{}", "{}"}},
        // An escaped quote does not end the string; the brace after it is text.
        {"{ x \"a\\\"},\"; },{},{}", {"{ x \"a\\\"},\"; }", "{}", "{}"}},
        // A backslash before a plain character, then the string ends as usual.
        {"{ x \"\\n\"; },{ y; },{}", {"{ x \"\\n\"; }", "{ y; }", "{}"}},
        // The last block takes the rest, extra fields too.
        {"{},{},{},9,9", {"{}", "{}", "{},9,9"}},
        // A block left open swallows the fields after it.
        {"{ open,{},{}", {"{ open,{},{}", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Blocks);
        const std::string line = kHead + c.Blocks;
        const TLineFields f = SplitLineFields(line);
        EXPECT_EQ(f.Closed, kFirstBlockField);
        const std::size_t blocks = f.Count - kFirstBlockField;
        std::vector<std::string> raw;
        for (std::size_t i = 0; i < 3; ++i) raw.emplace_back(i < blocks ? f.Raw[kFirstBlockField + i] : "");
        EXPECT_EQ(raw, c.Raw);
    }
}

TEST(LineFields, ShortLinesAndWhereABlockCloses) {
    struct Short {
        std::string Line;
        std::size_t Count, Closed;
        std::string Last;
    };
    for (const Short& s :
         {Short{"", 1, 0, ""}, Short{"1,a", 2, 1, "a"}, Short{"1,a,", 3, 2, ""}, Short{kHead, 20, 19, ""}}) {
        SCOPED_TRACE(s.Line);
        const TLineFields f = SplitLineFields(s.Line);
        EXPECT_EQ(f.Count, s.Count);
        EXPECT_EQ(f.Closed, s.Closed);
        EXPECT_EQ(f.Raw[f.Count - 1], s.Last);
    }
    struct End {
        std::string Block;
        std::size_t At;
    };
    for (const End& e : {End{"{}", 1}, End{" { a { b } } c", 11}, End{"{ \"}\" }", 6}, End{"{ \"\\\"}\" }", 8},
                         End{"{ \"\\\\\" }", 7}, End{"{ open", std::string::npos}, End{"none", std::string::npos}}) {
        SCOPED_TRACE(e.Block);
        EXPECT_EQ(BlockEnd(e.Block), e.At);
    }
}

} // namespace
} // namespace veltrik
