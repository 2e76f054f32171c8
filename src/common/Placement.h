#pragma once
// Where a window placed at the program's fixed coordinates goes on a screen
// too small for it.

namespace veltrik {

struct TScreenRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TScreenRect&) const = default;
};

struct TScreenPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TScreenPoint&) const = default;
};

// The top-left corner of `window` (its outer rectangle, frame included)
// inside the screen's available `area`. Along each axis the coordinate stays
// where the window fits; else the window moves just far enough in, and one
// longer than the area starts at the area's start, so that its title bar and
// top-left corner stay reachable.
TScreenPoint FitIntoArea(const TScreenRect& window, const TScreenRect& area);

} // namespace veltrik
