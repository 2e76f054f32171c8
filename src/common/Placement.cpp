/*
 * Clamps a window's corner into an area, each axis on its own.
 */
#include "common/Placement.h"

#include <algorithm>

namespace veltrik {
namespace {

int FitAlong(int at, int length, int start, int room) {
    // Without this return clamp's bounds would cross: length 800 in room 600 puts the upper one at
    // start - 200.
    if (length >= room) return start;
    return std::clamp(at, start, start + room - length);
}

} // namespace

TScreenPoint FitIntoArea(const TScreenRect& window, const TScreenRect& area) {
    return {FitAlong(window.X, window.Width, area.X, area.Width),
            FitAlong(window.Y, window.Height, area.Y, area.Height)};
}

} // namespace veltrik
