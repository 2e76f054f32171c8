/*
 * Feeds the cursor parser with files built in memory by the fixtures and checks pictures,
 * hotspots, animation steps and limits. Input ends in one of three ways: a parsed result, an empty
 * result for damaged data, or a VeltrikError when a limit is exceeded. DecodedCursorPictures is a
 * running count, so tests take it before and after a call and compare the difference; this shows
 * whether a refusal came before the costly decoding. CheckLimits does this for whole tables of
 * cases, with Refusal turning the exception into its text.
 */
#include "common/CursorFile.h"

#include "common/Error.h"

#include "CursorFixtures.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

using namespace veltrik;
using namespace veltrik::test;

// Colours are 0xAARRGGBB and a pixel lies at y * 4 + x. Index 0 is therefore the top-left corner,
// 1 its right neighbour and 15 the point (3, 3). A picture read upside down or mirrored would put
// red elsewhere.
TEST(CursorFile, CursorTakesHotspotAndPixelsTopDown) {
    // Top-left pixel red and opaque, bottom-right transparent, the rest blue.
    const auto colour = [](int x, int y) -> std::uint32_t {
        if (x == 0 && y == 0) return 0xFFFF0000u;
        if (x == 3 && y == 3) return 0x00000000u;
        return 0xFF0000FFu;
    };
    // The leading 2 marks a cursor and 1 an icon; only for a cursor are the two numbers after the
    // size a hotspot.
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
    // The 5 and 6 sit where a cursor would have its hotspot, so zeros in the result show that they
    // were ignored.
    const std::string file = IconFile(1, 8, 5, 6, Dib1());
    const auto image = ParseCursorOrIcon(file);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->HotspotX, 0); // an icon's entry holds planes and bits there
    EXPECT_EQ(image->HotspotY, 0);
    // Left half white, right half black; the top row transparent by the mask.
    EXPECT_EQ(image->Pixels[0], 0u);
    // The picture is 8 wide, so index 8 starts the second row, the first one the mask leaves
    // visible. Palette colours come out with full alpha.
    EXPECT_EQ(image->Pixels[8 + 0], 0xFFFFFFFFu);
    EXPECT_EQ(image->Pixels[8 + 7], 0xFF000000u);
}

TEST(CursorFile, ThirtyTwoBitsWithoutAlphaTakeTheMask) {
    // All alpha bytes zero: transparency comes from the AND mask alone.
    std::string dib = Dib32(4, [](int, int) { return 0x00123456u; });
    // Mask: only pixel (0,0) transparent. Rows are bottom-up; the top row is last.
    const std::size_t maskAt = 40 + 4 * 4 * 4;
    // Pixel data starts after the 40-byte header and takes 4 * 4 * 4 = 64 bytes, so the mask
    // begins at 104. It is cleared first so that every pixel counts as opaque.
    for (std::size_t i = maskAt; i < dib.size(); ++i) dib[i] = 0;
    // Mask rows are padded to 4 bytes, which puts the top row, stored last, at 104 + 12 = 116. The
    // highest bit of its first byte is the leftmost pixel.
    dib[maskAt + 3 * 4] = static_cast<char>(0x80);
    const auto image = ParseCursorOrIcon(IconFile(2, 4, 0, 0, dib));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Pixels[0], 0u);
    // Where the mask is clear, the zero alpha is replaced by 0xFF and the colour is kept.
    EXPECT_EQ(image->Pixels[1], 0xFF123456u);
}

TEST(CursorFile, PngPayloadIsKeptForTheToolkit) {
    // What follows the header is no valid PNG data, so this passes only if the parser reads the
    // header and hands the bytes on undecoded.
    const std::string png = PngHeader(16, 12) + "rest-of-png";
    const auto image = ParseCursorOrIcon(IconFile(2, 32, 7, 8, png));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Png, png);
    // The size the toolkit will decode: the PNG's header, not the directory's.
    EXPECT_EQ(image->Width, 16);
    EXPECT_EQ(image->Height, 12);
    EXPECT_EQ(image->HotspotX, 7);
    EXPECT_TRUE(image->Pixels.empty());
}

TEST(CursorFile, OnlyTheLargestEntryIsDecoded) {
    const auto solid = [](int side, std::uint32_t argb) { return Dib32(side, [argb](int, int) { return argb; }); };
    const std::size_t before = DecodedCursorPictures();
    // Two entries share the largest size of 8; their different colours and hotspots show which of
    // them was taken.
    const auto image = ParseCursorOrIcon(IconFile(2, {{4, 0, 0, solid(4, 0xFFFF0000u)},
                                                      {8, 5, 6, solid(8, 0xFF00FF00u)},
                                                      {2, 0, 0, solid(2, 0xFF0000FFu)},
                                                      {8, 1, 1, solid(8, 0xFF0000FFu)}}));
    EXPECT_EQ(DecodedCursorPictures() - before, 1u);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width, 8);
    EXPECT_EQ(image->Pixels[0], 0xFF00FF00u); // the first of the equal ones
    EXPECT_EQ(image->HotspotX, 5);
    EXPECT_EQ(image->HotspotY, 6);

    // The chosen picture is broken: the file is unreadable, and the smaller
    // ones are not tried one by one.
    const std::size_t again = DecodedCursorPictures();
    // The broken entry claims 8 and wins over the sound one of 4. The count still rises by one, so
    // it counts attempts and not successes.
    EXPECT_FALSE(ParseCursorOrIcon(IconFile(2, {{4, 0, 0, solid(4, 0xFFFF0000u)}, {8, 0, 0, "junk"}})));
    EXPECT_EQ(DecodedCursorPictures() - again, 1u);
}

namespace {

// The message of the refusal, or "" when parse did not throw.
template <typename Parse>
std::string Refusal(Parse parse) {
    // Only VeltrikError is caught; anything else escapes and fails the test.
    try {
        parse();
    } catch (const VeltrikError& e) {
        return e.what();
    }
    return {};
}

std::string WithHeaderSteps(std::string ani, std::uint32_t steps) {
    std::string value;
    Put32(value, steps);
    // Steps lie at 28: 12 bytes up to "ACON", 8 for the chunk's name and size, then cbSize at 20
    // and frames at 24. Four bytes replace four, so the chunk sizes in the file stay right.
    ani.replace(28, 4, value); // "RIFF" size "ACON" "anih" size, then cbSize and frames
    return ani;
}

// Decoded is checked for refused files too. It tells a refusal made from the counts alone (0) from
// one made on opening a picture (1 or more).
struct LimitCase {
    const char* Name;
    std::string Bytes;
    std::string Refused; // part of the message; empty when the file is read
    std::size_t Decoded; // pictures decoded on the way
};

void CheckLimits(const std::vector<LimitCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::size_t before = DecodedCursorPictures();
        std::optional<TCursorFile> file;
        const std::string message = Refusal([&] { file = ParseCursorFile(c.Bytes, "cur\\crafted.anis"); });
        EXPECT_EQ(DecodedCursorPictures() - before, c.Decoded);
        if (c.Refused.empty()) {
            EXPECT_EQ(message, "");
            // Needed beside the empty message, because damaged data gives an empty result without
            // any exception.
            EXPECT_TRUE(file);
        } else {
            EXPECT_NE(message.find("Die Cursordatei \"cur\\crafted.anis\" wird nicht geladen: "), std::string::npos)
                << message;
            EXPECT_NE(message.find(c.Refused), std::string::npos) << message;
        }
    }
}

} // namespace

// All entries share one picture, so the file stays small while its directory promises a huge
// amount of work. The limit is tested on both sides: 65 entries are refused with nothing decoded,
// while 64 pass and a single picture is decoded.
TEST(CursorFile, CursorOfManyEntriesIsRefusedUndecoded) {
    // The crafted file: 65,535 entries of 256 x 256, all naming one picture.
    const std::string big = Dib32(256, [](int, int) { return 0xFF112233u; });
    CheckLimits({
        {"65535 entries", ManyPictureCursor(65535, 256, big), "65535 Bilder, erlaubt sind 64.", 0},
        {"one entry too many", ManyPictureCursor(65, 256, big), "65 Bilder", 0},
        {"as many as allowed: one decoded", ManyPictureCursor(64, 256, big), "", 1},
    });
}

TEST(CursorFile, AnimationHasLimitsOnFramesAndSteps) {
    // Repeats one valid cursor n times, so these cases differ only in their counts.
    const auto frames = [](std::size_t n) { return std::vector<std::string>(n, SolidCursor(0xFFFF0000u)); };
    const std::string crowded = ManyPictureCursor(65535, 256, Dib32(4, [](int, int) { return 0xFF000000u; }));
    // Decoding follows the steps: 0, 63, 0, 63 decodes two frames, and 1024 steps that all name
    // frame 1 decode one. Each refusal expects 0, so the counts, including those inside a frame's
    // own directory, must be checked before the first picture is decoded.
    CheckLimits({
        {"64 frames", Ani(frames(64), 5, {}, {}), "", 64},
        {"only the frames shown are decoded", Ani(frames(64), 5, {}, {0, 63, 0, 63}), "", 2},
        {"65 frames", Ani(frames(65), 5, {}, {}), "mehr als 64 Einzelbilder.", 0},
        // Eight frames of 65,535 entries each.
        {"crowded frames", Ani(std::vector<std::string>(8, crowded), 5, {}, {}), "Einzelbild 0: 65535 Bilder", 0},
        {"1024 steps", Ani(frames(2), 5, {}, std::vector<std::uint32_t>(1024, 1)), "", 1},
        {"1025 steps", Ani(frames(2), 5, {}, std::vector<std::uint32_t>(1025, 1)), "1025 Schritte, erlaubt sind 1024.",
         0},
        {"1025 rates", Ani(frames(2), 5, std::vector<std::uint32_t>(1025, 1), {}),
         "1025 Anzeigedauern, erlaubt sind 1024.", 0},
        {"header claims 70000 steps", WithHeaderSteps(Ani(frames(2), 5, {}, {}), 70000), "70000 Schritte", 0},
    });
}

// Most directory entries here claim 32 while the picture's own header says otherwise, so trusting
// the directory would let the large ones through. The picture is already counted when its header
// is refused, hence 1; in the animation the sound frame 0 comes first, hence 2.
TEST(CursorFile, PictureSizeIsCappedByItsOwnHeader) {
    const std::string full = Dib32(256, [](int, int) { return 0xFF445566u; });
    CheckLimits({
        {"DIB of 65536 x 65536", IconFile(2, 32, 0, 0, DibHeader(65536, 65536)),
         "ein Bild von 65536 x 65536 Pixeln, erlaubt sind 256 x 256.", 1},
        {"DIB one pixel too wide", IconFile(2, 32, 0, 0, DibHeader(257, 1)), "257 x 1", 1},
        {"DIB one pixel too high", IconFile(2, 32, 0, 0, DibHeader(1, 257)), "1 x 257", 1},
        {"DIB of 256 x 256", IconFile(2, 256, 0, 0, full), "", 1},
        {"PNG of 100000 x 100000", IconFile(2, 32, 0, 0, PngHeader(100000, 100000)), "100000 x 100000", 1},
        {"PNG of 256 x 256", IconFile(2, 32, 0, 0, PngHeader(256, 256)), "", 1},
        {"PNG one pixel too wide", IconFile(2, 32, 0, 0, PngHeader(257, 16)), "257 x 16", 1},
        {"inside an animation",
         Ani({SolidCursor(0xFFFF0000u), IconFile(2, 32, 0, 0, DibHeader(4096, 4096))}, 5, {}, {}),
         "Einzelbild 1: ein Bild von 4096 x 4096", 2},
    });
}

TEST(CursorFile, FileSizeIsCappedBeforeParsing) {
    test::TempDir dir;
    const std::string path = dir / "cursor.anis";
    test::PutFile(path, "");
    // resize_file fills up with zero bytes. They are no cursor, but ReadCursorBytes looks only at
    // the size: exactly the limit is read, one byte more is refused.
    std::filesystem::resize_file(path, kMaxCursorFileBytes);
    EXPECT_EQ(ReadCursorBytes(path).size(), kMaxCursorFileBytes);
    std::filesystem::resize_file(path, kMaxCursorFileBytes + 1);
    const std::string message = Refusal([&] { ReadCursorBytes(path); });
    EXPECT_NE(message.find("Die Cursordatei \"" + path + "\" wird nicht geladen: mehr als 16777216 Bytes."),
              std::string::npos)
        << message;
    const std::string missing = Refusal([&] { ReadCursorBytes(dir / "none.anis"); });
    // The literal is split after \xF6 because the following f is a hex digit and would be taken
    // into the escape.
    EXPECT_EQ(missing, "Die Datei \"" + (dir / "none.anis") +
                           "\" kann nicht ge\xF6"
                           "ffnet werden: Datei oder Ordner nicht gefunden.");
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
    // Rates belong to steps, not frames: with the sequence 1, 0, 1 and the rates 2, 4, 8, frame 1
    // is shown for 2 jiffies first and for 8 the second time. Without rates the header's value
    // holds for each step, raised to 1 if it is 0. A step naming frame 9 of 2 is dropped, leaving
    // two steps.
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
        // Fatal, since the loop below indexes Steps by the expected length.
        ASSERT_EQ(file->Steps.size(), c.ExpectFrames.size());
        for (std::size_t i = 0; i < c.ExpectFrames.size(); ++i) {
            EXPECT_EQ(file->Steps[i].Frame, c.ExpectFrames[i]);
            EXPECT_EQ(file->Steps[i].Jiffies, c.ExpectJiffies[i]);
        }
        EXPECT_TRUE(file->Animated());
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
        // Damage must give an empty result and not an exception; one thrown here would fail the
        // test.
        EXPECT_FALSE(ParseCursorFile(bytes));
    }
    // The undamaged base file parses, so the cases derived from it fail because of their damage
    // alone.
    EXPECT_TRUE(ParseCursorFile(good));
}

TEST(CursorFile, ShippedCursorsAreAnimated) {
    for (const char* name : {"cursor.anis", "cursor2.anis", "move.anis"}) {
        SCOPED_TRACE(name);
        // Read from the source tree, so the test does not depend on the working directory. Binary
        // mode keeps the bytes unchanged on every platform.
        std::ifstream in(std::string(VELTRIK_SOURCE_DIR) + "/resources/cur/" + name, std::ios::binary);
        ASSERT_TRUE(in);
        // The extra brackets around the first iterator keep this from being parsed as a function
        // declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const auto file = ParseCursorFile(bytes);
        ASSERT_TRUE(file);
        EXPECT_TRUE(file->Animated());
        EXPECT_EQ(file->Frames.front().Width, 32);
    }
}
