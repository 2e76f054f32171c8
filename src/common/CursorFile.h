#pragma once
// Reading cursor files without any window toolkit: Windows animated cursors
// (RIFF "ACON"), Windows cursors and icons (.cur/.ico). The window side turns
// the frames into the toolkit's cursors.
//
// A real cursor holds a handful of small pictures. Files beyond the limits
// below are refused with a VeltrikError naming the file, before any picture
// of them is decoded, so a crafted file costs neither time nor memory.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik {

inline constexpr std::size_t kMaxCursorFileBytes = 16 * 1024 * 1024;
// Directory entries of one .cur/.ico (and of each frame of an animation).
inline constexpr std::size_t kMaxCursorPictures = 64;
// Frames of an animation, and its steps ("seq ", "rate" or the header's count).
inline constexpr std::size_t kMaxCursorFrames = 64;
inline constexpr std::size_t kMaxCursorSteps = 1024;
// Width and height of one picture, as its own header gives them.
inline constexpr int kMaxCursorSide = 256;

// One picture of a cursor. Either Pixels holds Width x Height ARGB values
// (0xAARRGGBB, rows top to bottom), or the payload was a PNG image, kept in
// Png for the toolkit to decode (Width and Height from its header).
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
    // Only the frames some step shows are decoded; the others stay empty.
    std::vector<TCursorImage> Frames;
    std::vector<TCursorStep> Steps; // one step per frame for a still cursor
    bool Animated() const { return Steps.size() > 1; }
};

// The kinds of file told apart by their first bytes.
enum class CursorFormat { AnimatedCursor, CursorOrIcon, Other };
CursorFormat DetectCursorFormat(std::string_view bytes);

// fileName only names the file in the refusals.

// A .cur or .ico file: the largest picture by its directory entry, and only
// that one is decoded; hotspot from the entry (icons: 0, 0, as Windows does
// for .ico; cursors: the entry's values). nullopt when the bytes are no such
// file or that picture cannot be read.
std::optional<TCursorImage> ParseCursorOrIcon(std::string_view bytes, std::string_view fileName = {});

// A RIFF "ACON" file: the frames of "LIST fram", the steps of "seq " (or the
// frames in order) with the rates of "rate" (or the header's rate).
// nullopt when the file is damaged or holds no readable frame.
std::optional<TCursorFile> ParseAnimatedCursor(std::string_view bytes, std::string_view fileName = {});

// Either kind by its first bytes; nullopt for other files.
std::optional<TCursorFile> ParseCursorFile(std::string_view bytes, std::string_view fileName = {});

// A picture that is no cursor file goes to the toolkit, which decodes it
// within the size limit of a cursor's picture. A compressed one (gzip, as a
// compressed SVG ".svgz" is) would be inflated whole before its size is
// known, a few MB to some GB: throws VeltrikError naming the file for such
// bytes. Cursors are no place for compression.
void CheckPictureNotCompressed(std::string_view bytes, std::string_view fileName);

// The bytes of a cursor file. Throws VeltrikError naming the path when it
// cannot be read or holds more than kMaxCursorFileBytes.
std::string ReadCursorBytes(const std::string& path);

// The one wording of a refused cursor file, also for the window side's own
// checks of the pictures it decodes.
[[noreturn]] void RefuseCursorFile(std::string_view fileName, const std::string& why);

// Pictures taken out of cursor files by this process so far: each DIB
// decoded and each PNG handed on to the toolkit. Lets tests see that only
// the pictures shown are decoded, and each file once.
std::size_t DecodedCursorPictures();

// Milliseconds of a step (1/60 s per jiffy).
inline int JiffiesToMs(int jiffies) { return jiffies * 1000 / 60; }

} // namespace veltrik
