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

} // namespace
} // namespace veltrik
