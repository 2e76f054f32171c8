/*
 * Checks how CutForDisplay shortens a UTF-8 text to limits on characters, lines and word length.
 * The tests look at both results: the text to show, with an ellipsis where something was left out,
 * and the flag telling whether anything was. The helpers build long inputs and count code points,
 * not bytes, so the limits also hold outside ASCII.
 */
#include "common/DisplayCut.h"

#include <gtest/gtest.h>

#include <string>

using namespace veltrik;

namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

std::string Repeat(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// Characters (code points) of a UTF-8 text.
std::size_t Characters(const std::string& utf8) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped: the two bytes C3 A4 count as 1.
    for (const char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::size_t Lines(const std::string& text) {
    std::size_t n = 1;
    for (const char c : text) n += c == '\n';
    return n;
}

} // namespace

TEST(DisplayCut, CutsAndMarksWhatIsLeftOut) {
    // 20 characters, 3 lines, 8 characters per word. In the case with dropped blanks the first 20
    // characters are "abcd efgh ijkl mnop "; the last blank goes and the ellipsis follows the p.
    const TDisplayLimits small{20, 3, 8};
    const struct Case {
        const char* Name;
        std::string Text;
        std::string Shown;
        bool Cut;
    } cases[] = {
        {"short text untouched", "ab cd", "ab cd", false},
        {"empty", "", "", false},
        {"exactly at the limits", "abcdefgh abcdefgh ab", "abcdefgh abcdefgh ab", false},
        {"whole text cut, blanks before the cut dropped", "abcd efgh ijkl mnop qrst", "abcd efgh ijkl mnop" + kEllipsis,
         true},
        {"long word cut, the words after it shown", "x abcdefghijk y", "x abcdefgh" + kEllipsis + " y", true},
        {"line limit", "a\nb\nc\nd\ne", "a\nb\nc" + kEllipsis, true},
        {"CR LF lines", "a\r\nb\r\nc\r\nd", "a\r\nb\r\nc" + kEllipsis, true},
        {"never inside a character", Repeat("\xC3\xA4", 12), Repeat("\xC3\xA4", 8) + kEllipsis, true},
        {"four-byte characters", "\xF0\x9F\x98\x80 " + Repeat("\xF0\x9F\x98\x80", 9),
         "\xF0\x9F\x98\x80 " + Repeat("\xF0\x9F\x98\x80", 8) + kEllipsis, true},
    };
    for (const Case& c : cases) {
        const TDisplayCut cut = CutForDisplay(c.Text, small);
        EXPECT_EQ(cut.Text, c.Shown) << c.Name;
        EXPECT_EQ(cut.Cut, c.Cut) << c.Name;
    }
}

TEST(DisplayCut, AWordCutAtTheEndOfTheTextEndsIt) {
    // The word fills the text to its limit: the words after it are left out.
    const TDisplayCut cut = CutForDisplay("abcdefghij k l", {8, 3, 8});
    // Word limit and text limit are both 8, so no room is left for " k l". Under the wider limit
    // above, the word after a cut one is still shown.
    EXPECT_EQ(cut.Text, "abcdefgh" + kEllipsis);
    EXPECT_TRUE(cut.Cut);
}

// The texts a hostile server or file sends: the message limits hold for
// each, and the start of the text is what is shown.
TEST(DisplayCut, HostileTextsStayWithinTheMessageLimits) {
    const struct Case {
        const char* Name;
        std::string Text;
    } cases[] = {
        {"nested tables", "x" + Repeat("<table><tr><td>", 10000)},
        {"100 KB of words", Repeat("lorem ipsum ", 100 * 1024 / 12)},
        {"100 KB of one word", Repeat("a", 100 * 1024)},
        {"10,000 lines", Repeat("a\n", 10000)},
        {"10,000 blank lines", Repeat("\r\n", 10000)}, // only "…" is left
        {"a word, then a reason", "\"http://h/veltrik/" + Repeat("<td>", 5000) + "\": HTTP/1.1 404 Not Found"},
    };
    for (const Case& c : cases) {
        const TDisplayCut cut = CutForDisplay(c.Text);
        EXPECT_TRUE(cut.Cut) << c.Name;
        // The ellipsis comes on top of the character limit, hence + 1. It joins the last line
        // kept, so the line limit needs no such allowance.
        EXPECT_LE(Characters(cut.Text), kMessageLimits.Characters + 1) << c.Name;
        EXPECT_LE(Lines(cut.Text), kMessageLimits.Lines) << c.Name;
        EXPECT_TRUE(cut.Text.ends_with(kEllipsis) || cut.Text.ends_with("Not Found")) << c.Name;
        if (c.Text.front() != '\r') EXPECT_EQ(cut.Text.substr(0, 1), c.Text.substr(0, 1)) << c.Name;
    }
    // The reason after an overlong word stays in sight.
    const TDisplayCut url = CutForDisplay(cases[5].Text);
    // The 5000 tags belong to one word of over 20,000 characters; it is cut at the word limit,
    // which leaves room for the reason. The text is picked by index, so its row must stay the
    // sixth.
    EXPECT_TRUE(url.Text.ends_with(kEllipsis + " HTTP/1.1 404 Not Found")) << url.Text;
}

TEST(DisplayCut, RealItemLinesFitACell) {
    // Real item database lines reach several hundred characters.
    const std::string line = "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,63,2,,,,,,{" +
                             Repeat("bonus bStr,1; ", 60) + "},{},{}";
    const TDisplayCut cut = CutForDisplay(line, kCellLimits);
    EXPECT_FALSE(cut.Cut);
    EXPECT_EQ(cut.Text, line);
    const TDisplayCut huge = CutForDisplay(Repeat("a,", 50000), kCellLimits);
    EXPECT_TRUE(huge.Cut);
    // 100,000 characters without a blank are one word. The exact count means the whole character
    // limit is used, so a cell's word limit must not be the smaller one.
    EXPECT_EQ(Characters(huge.Text), kCellLimits.Characters + 1);
}
