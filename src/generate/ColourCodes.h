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

// The client draws the descriptions on its white window.
inline constexpr std::uint32_t kClientBackground = 0xFFFFFF;
// The least contrast a coloured text needs to be read there: that of large
// text in the web accessibility guidelines.
inline constexpr double kReadableContrast = 3.0;

// The contrast ratio of two colours (0xRRGGBB), 1 to 21, by the relative
// luminance of the web accessibility guidelines.
double ContrastRatio(std::uint32_t a, std::uint32_t b);

// The colours of the text's runs that show more than blanks and fall short
// of kReadableContrast on kClientBackground, each once, as first met.
std::vector<std::uint32_t> UnreadableColours(std::string_view text);

} // namespace veltrik
