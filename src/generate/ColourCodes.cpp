#include "generate/ColourCodes.h"

namespace veltrik {
namespace {

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<TColouredRun> ColourRuns(std::string_view text) {
    std::vector<TColouredRun> runs;
    TColouredRun current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '^' && i + 7 <= text.size()) {
            std::uint32_t colour = 0;
            bool code = true;
            for (std::size_t k = 1; k <= 6 && code; ++k) {
                const int d = Hex(text[i + k]);
                if (d < 0)
                    code = false;
                else
                    colour = (colour << 4) | static_cast<std::uint32_t>(d);
            }
            if (code) {
                if (!current.Text.empty()) runs.push_back(current);
                current = {colour, {}};
                i += 6;
                continue;
            }
        }
        current.Text += text[i];
    }
    if (!current.Text.empty()) runs.push_back(std::move(current));
    return runs;
}

} // namespace veltrik
