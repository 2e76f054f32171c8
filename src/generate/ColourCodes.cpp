/*
 * Splits a description into coloured runs and picks out the colours that are hard to read on the
 * client's background. UnreadableColours takes its runs from ColourRuns and measures each visible
 * one with ContrastRatio.
 */
#include "generate/ColourCodes.h"

#include "common/Integer.h"

#include <algorithm>
#include <cmath>

namespace veltrik {
namespace {

// The weights add up to 1, so black gives 0 and white 1. `channel` masks the low byte, so the
// shifted colour needs no mask.
double Luminance(std::uint32_t colour) {
    const auto channel = [](std::uint32_t byte) {
        const double c = static_cast<double>(byte & 0xFF) / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour >> 16) + 0.7152 * channel(colour >> 8) + 0.0722 * channel(colour);
}

} // namespace

std::vector<TColouredRun> ColourRuns(std::string_view text) {
    std::vector<TColouredRun> runs;
    TColouredRun current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 7 <= text.size()) {
            if (const std::optional<std::uint32_t> colour =
                    ReadHexMask<std::uint32_t>(text.substr(i + 1, 6), HexPrefix::None)) {
                // Codes directly after one another leave no empty run; the last colour wins.
                if (!current.Text.empty()) runs.push_back(current);
                current = {*colour, {}};
                // Skips the six digits; the loop's own step passes the "^".
                i += 6;
                continue;
            }
        }
        current.Text += text[i];
    }
    if (!current.Text.empty()) runs.push_back(std::move(current));
    return runs;
}

// The order of the colours does not matter: black and white give 1.05 / 0.05 = 21 either way.
double ContrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<std::uint32_t> UnreadableColours(std::string_view text) {
    std::vector<std::uint32_t> colours;
    for (const TColouredRun& run : ColourRuns(text)) {
        const bool shows = run.Text.find_first_not_of(" \t\r\n") != std::string::npos;
        if (!shows || ContrastRatio(run.Colour, kClientBackground) >= kReadableContrast) continue;
        if (std::find(colours.begin(), colours.end(), run.Colour) == colours.end()) colours.push_back(run.Colour);
    }
    return colours;
}

} // namespace veltrik
