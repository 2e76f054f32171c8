#pragma once
// The colour codes of the client's descriptions: "^RRGGBB" (hex digits in
// either case) colours the text after it, "^000000" is black again; the
// codes themselves are not shown.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

struct TColouredRun {
    std::uint32_t Colour = 0; // 0xRRGGBB
    std::string Text;

    bool operator==(const TColouredRun&) const = default;
};

// The text in runs of one colour each, starting black; empty runs left out.
// A "^" not followed by six hex digits is text.
std::vector<TColouredRun> ColourRuns(std::string_view text);

} // namespace veltrik
