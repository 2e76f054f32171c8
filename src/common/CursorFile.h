#pragma once
// Reading cursor files without any window toolkit: Windows animated cursors
// (RIFF "ACON"), Windows cursors and icons (.cur/.ico). The window side turns
// the frames into the toolkit's cursors.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

// One picture of a cursor. Either Pixels holds Width x Height ARGB values
// (0xAARRGGBB, rows top to bottom), or the payload was a PNG image, kept in
// Png for the toolkit to decode (Width and Height from the directory entry).
struct TCursorImage {
    int Width = 0;
    int Height = 0;
    int HotspotX = 0;
    int HotspotY = 0;
    std::vector<std::uint32_t> Pixels;
    std::string Png;
};

// One step of an animation: which frame and how long it shows.
struct TCursorStep {
    std::size_t Frame = 0;
    int Jiffies = 0; // 1/60 s each; at least 1
};

struct TCursorFile {
    std::vector<TCursorImage> Frames;
    std::vector<TCursorStep> Steps; // one step per frame for a still cursor
    bool Animated() const { return Steps.size() > 1; }
};

// The kinds of file told apart by their first bytes.
enum class CursorFormat { AnimatedCursor, CursorOrIcon, Other };
CursorFormat DetectCursorFormat(std::string_view bytes);

// A .cur or .ico file: the largest picture, hotspot from its directory entry
// (icons: 0, 0, as Windows does for .ico; cursors: the entry's values).
// nullopt when the bytes are no such file or the picture cannot be read.
std::optional<TCursorImage> ParseCursorOrIcon(std::string_view bytes);

// A RIFF "ACON" file: the frames of "LIST fram", the steps of "seq " (or the
// frames in order) with the rates of "rate" (or the header's rate).
// nullopt when the file is damaged or holds no readable frame.
std::optional<TCursorFile> ParseAnimatedCursor(std::string_view bytes);

// Either kind by its first bytes; nullopt for other files.
std::optional<TCursorFile> ParseCursorFile(std::string_view bytes);

// Milliseconds of a step (1/60 s per jiffy).
inline int JiffiesToMs(int jiffies) { return jiffies * 1000 / 60; }

} // namespace veltrik
