#include "generate/ColourCodes.h"

#include <gtest/gtest.h>

namespace veltrik {
namespace {

TEST(ColourRuns, CodesSwitchTheColourAndAreNotShown) {
    using Runs = std::vector<TColouredRun>;
    const struct {
        const char* Text;
        Runs Expected;
    } cases[] = {
        {"plain", {{0, "plain"}}},
        {"Weight : ^777777100^000000", {{0, "Weight : "}, {0x777777, "100"}}},
        {"^ff0000red^00FF00green", {{0xFF0000, "red"}, {0x00FF00, "green"}}},
        {"^ffffff_^000000", {{0xFFFFFF, "_"}}},
        {"a ^12345 b", {{0, "a ^12345 b"}}}, // five digits: text
        {"^GGGGGGx", {{0, "^GGGGGGx"}}},     // no hex: text
        {"end^", {{0, "end^"}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(ColourRuns(c.Text), c.Expected);
    }
}

// The measure of the web accessibility guidelines, with its known points.
TEST(ContrastRatio, MatchesTheGuidelinesMeasure) {
    const struct {
        std::uint32_t A, B;
        double Ratio;
    } cases[] = {
        {0x000000, 0xFFFFFF, 21.0}, {0x777777, 0x777777, 1.0},  {0x767676, 0xFFFFFF, 4.54},
        {0xFF0000, 0xFFFFFF, 4.0},  {0xFFFF00, 0xFFFFFF, 1.07}, {0x777777, 0xFFFFFF, 4.48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.A);
        EXPECT_NEAR(ContrastRatio(c.A, c.B), c.Ratio, 0.01);
        EXPECT_NEAR(ContrastRatio(c.B, c.A), c.Ratio, 0.01);
    }
}

// Colours that read on the client's white window pass; those that do not
// are named once each, in the order met, and only where they colour more
// than blanks.
TEST(UnreadableColours, NamesTheColoursTheClientsWindowHides) {
    using Colours = std::vector<std::uint32_t>;
    const struct {
        const char* Text;
        Colours Expected;
    } cases[] = {
        {"Weight : ^777777100^000000", {}},
        {"^FF0000red^0000FFblue", {}},
        {"^FFFF00yellow^000000", {0xFFFF00}},
        {"^ffff00a^00ff00b^FFFF00c^ffffffd", {0xFFFF00, 0x00FF00, 0xFFFFFF}},
        {"^FFFF00 \r\n^000000text", {}}, // yellow blanks show nothing
        {"^00FF00", {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(UnreadableColours(c.Text), c.Expected);
    }
    EXPECT_EQ(kClientBackground, 0xFFFFFFu);
}

} // namespace
} // namespace veltrik
