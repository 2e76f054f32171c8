/*
 * Feeds cursor files built in memory to the parser and compares the decoded result with known
 * values. Single pictures go through ParseCursorOrIcon, and animations through ParseCursorFile,
 * which yields frames plus the steps that play them. Damaged input has to come back as an empty
 * result. The last case reads the shipped cursors from the source tree, so it needs
 * VELTRIK_SOURCE_DIR from the build.
 */
#include "common/CursorFile.h"

#include "CursorFixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace veltrik;
using namespace fixtures;

TEST(CursorFile, CursorTakesHotspotAndPixelsTopDown) {
    // Top-left pixel red and opaque, bottom-right transparent, the rest blue.
    const auto colour = [](int x, int y) -> std::uint32_t {
        if (x == 0 && y == 0) return 0xFFFF0000u;
        if (x == 3 && y == 3) return 0x00000000u;
        return 0xFF0000FFu;
    };
    // Pixels are expected row by row from the top, so index 1 is (1,0) and index 15 is (3,3),
    // although a DIB stores its bottom row first.
    const std::string file = IconFile(2, 4, 3, 1, Dib32(4, colour));
    ASSERT_EQ(DetectCursorFormat(file), CursorFormat::CursorOrIcon);
    const auto image = ParseCursorOrIcon(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, 4);
    EXPECT_EQ(image->Height, 4);
    EXPECT_EQ(image->HotspotX, 3);
    EXPECT_EQ(image->HotspotY, 1);
    ASSERT_EQ(image->Pixels.size(), 16u);
    EXPECT_EQ(image->Pixels[0], 0xFFFF0000u);
    EXPECT_EQ(image->Pixels[1], 0xFF0000FFu);
    EXPECT_EQ(image->Pixels[15], 0u);
}

TEST(CursorFile, IconHasNoHotspotAndPalettedPicturesUseTheMask) {
    const std::string file = IconFile(1, 8, 5, 6, Dib1());
    const auto image = ParseCursorOrIcon(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->HotspotX, 0); // an icon's entry holds planes and bits there
    EXPECT_EQ(image->HotspotY, 0);
    // Left half white, right half black; the top row transparent by the mask.
    EXPECT_EQ(image->Pixels[0], 0u);
    EXPECT_EQ(image->Pixels[8 + 0], 0xFFFFFFFFu);
    EXPECT_EQ(image->Pixels[8 + 7], 0xFF000000u);
}

TEST(CursorFile, ThirtyTwoBitsWithoutAlphaTakeTheMask) {
    // All alpha bytes zero: transparency comes from the AND mask alone.
    std::string dib = Dib32(4, [](int, int) { return 0x00123456u; });
    // Mask: only pixel (0,0) transparent. Rows are bottom-up; the top row is last.
    const std::size_t maskAt = 40 + 4 * 4 * 4;
    // The mask starts after the 40-byte header and 64 bytes of colour, at 104. Its four rows take
    // 4 bytes each through padding, so the top row starts at 104 + 12, and 0x80 is its leftmost
    // pixel.
    for (std::size_t i = maskAt; i < dib.size(); ++i) dib[i] = 0;
    dib[maskAt + 3 * 4] = static_cast<char>(0x80);
    const auto image = ParseCursorOrIcon(IconFile(2, 4, 0, 0, dib));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Pixels[0], 0u);
    EXPECT_EQ(image->Pixels[1], 0xFF123456u);
}

TEST(CursorFile, PngPayloadIsKeptForTheToolkit) {
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest-of-png";
    // The payload holds no real PNG header, so width 16 can come only from the directory entry.
    const auto image = ParseCursorOrIcon(IconFile(2, 16, 7, 8, png));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Png, png);
    EXPECT_EQ(image->Width, 16);
    EXPECT_EQ(image->HotspotX, 7);
    EXPECT_TRUE(image->Pixels.empty());
}

TEST(CursorFile, AnimationUsesRatesAndSequence) {
    const std::vector<std::string> frames{SolidCursor(0xFFFF0000u), SolidCursor(0xFF00FF00u)};
    struct Case {
        const char* Name;
        std::uint32_t HeaderRate;
        std::vector<std::uint32_t> Rates;
        std::vector<std::uint32_t> Sequence;
        std::vector<std::size_t> ExpectFrames;
        std::vector<int> ExpectJiffies;
    };
    const std::vector<Case> cases{
        {"header rate only", 6, {}, {}, {0, 1}, {6, 6}},
        {"rate per step", 6, {3, 12}, {}, {0, 1}, {3, 12}},
        {"sequence with rates", 6, {2, 4, 8}, {1, 0, 1}, {1, 0, 1}, {2, 4, 8}},
        {"zero rate becomes one jiffy", 0, {}, {}, {0, 1}, {1, 1}},
        {"sequence naming a missing frame skips it", 5, {}, {0, 9, 1}, {0, 1}, {5, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto file = ParseCursorFile(Ani(frames, c.HeaderRate, c.Rates, c.Sequence));
        ASSERT_TRUE(file);
        ASSERT_EQ(file->Frames.size(), 2u);
        ASSERT_EQ(file->Steps.size(), c.ExpectFrames.size());
        for (std::size_t i = 0; i < c.ExpectFrames.size(); ++i) {
            EXPECT_EQ(file->Steps[i].Frame, c.ExpectFrames[i]);
            EXPECT_EQ(file->Steps[i].Jiffies, c.ExpectJiffies[i]);
        }
        EXPECT_TRUE(file->Animated());
        // Frames keep their order in the file whatever the sequence says, so the green one stays
        // at index 1.
        EXPECT_EQ(file->Frames[1].Pixels[0], 0xFF00FF00u);
    }
    // A jiffy is a sixtieth of a second, so 6 of them last 100 ms.
    EXPECT_EQ(JiffiesToMs(6), 100);
}

TEST(CursorFile, DamagedFilesGiveNothing) {
    const std::string good = Ani({SolidCursor(0xFFFFFFFFu)}, 10, {}, {});
    std::string lyingChunk = good;
    // anih claims a size far beyond the file.
    lyingChunk[16] = static_cast<char>(0xFF);
    lyingChunk[17] = static_cast<char>(0xFF);
    const std::vector<std::pair<const char*, std::string>> cases{
        {"empty", ""},
        {"text", "hello, this is no cursor"},
        {"truncated RIFF", good.substr(0, 30)},
        {"lying chunk size", lyingChunk},
        {"raw bitmap frames", Ani({SolidCursor(0xFFFFFFFFu)}, 10, {}, {}, 0)},
        {"no frames", Ani({}, 10, {}, {})},
        {"frame is no cursor", Ani({"junk"}, 10, {}, {})},
        {"icon directory past the end", IconFile(2, 4, 0, 0, "").substr(0, 10)},
        {"payload cut short", SolidCursor(0xFFFFFFFFu).substr(0, 40)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ParseCursorFile(bytes));
    }
    // The undamaged file must still parse, or the cases above would pass for the wrong reason.
    EXPECT_TRUE(ParseCursorFile(good));
}

TEST(CursorFile, ShippedCursorsAreAnimated) {
    for (const char* name : {"cursor.anis", "cursor2.anis", "move.anis"}) {
        SCOPED_TRACE(name);
        std::ifstream in(std::string(VELTRIK_SOURCE_DIR) + "/resources/cur/" + name, std::ios::binary);
        ASSERT_TRUE(in);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto file = ParseCursorFile(bytes);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->Animated());
        EXPECT_EQ(file->Frames.front().Width, 32);
    }
}
