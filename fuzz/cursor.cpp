// Cursor files: any bytes are read, refused with a VeltrikError or found
// unreadable, never more. Only the pictures shown are decoded (one for a
// .cur/.ico, at most one per frame for an animation) and what comes out is
// within the limits. A picture for the toolkit is refused exactly when it
// is compressed (gzip).
#include "FuzzSupport.h"

#include "common/CursorFile.h"
#include "common/Error.h"

#include <optional>

namespace {

using namespace veltrik;

void CheckImage(const TCursorImage& image) {
    VELTRIK_FUZZ_CHECK(image.Width >= 1 && image.Width <= kMaxCursorSide);
    VELTRIK_FUZZ_CHECK(image.Height >= 1 && image.Height <= kMaxCursorSide);
    if (image.Png.empty())
        VELTRIK_FUZZ_CHECK(image.Pixels.size() ==
                           static_cast<std::size_t>(image.Width) * static_cast<std::size_t>(image.Height));
    else
        VELTRIK_FUZZ_CHECK(image.Pixels.empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes = veltrik::fuzz::AsText(data, size);
    const CursorFormat format = DetectCursorFormat(bytes);
    const std::size_t before = DecodedCursorPictures();
    std::optional<TCursorFile> file;
    try {
        file = ParseCursorFile(bytes, "fuzz.ani");
    } catch (const VeltrikError& e) {
        VELTRIK_FUZZ_CHECK(std::string_view(e.what()).find("\"fuzz.ani\"") != std::string_view::npos);
    }
    const std::size_t decoded = DecodedCursorPictures() - before;
    if (format == CursorFormat::Other) {
        bool refused = false;
        try {
            CheckPictureNotCompressed(bytes, "fuzz.ani");
        } catch (const VeltrikError& e) {
            refused = true;
            VELTRIK_FUZZ_CHECK(std::string_view(e.what()).find("\"fuzz.ani\"") != std::string_view::npos);
        }
        VELTRIK_FUZZ_CHECK(refused == (bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b'));
    }
    switch (format) {
    case CursorFormat::Other: VELTRIK_FUZZ_CHECK(!file && decoded == 0); break;
    case CursorFormat::CursorOrIcon: VELTRIK_FUZZ_CHECK(decoded <= 1); break;
    case CursorFormat::AnimatedCursor: VELTRIK_FUZZ_CHECK(decoded <= kMaxCursorFrames); break;
    }
    if (!file) return 0;

    VELTRIK_FUZZ_CHECK(!file->Steps.empty() && file->Steps.size() <= kMaxCursorSteps);
    VELTRIK_FUZZ_CHECK(file->Frames.size() <= kMaxCursorFrames);
    if (format == CursorFormat::AnimatedCursor) VELTRIK_FUZZ_CHECK(decoded <= file->Frames.size());
    for (const TCursorStep& step : file->Steps) {
        VELTRIK_FUZZ_CHECK(step.Frame < file->Frames.size());
        VELTRIK_FUZZ_CHECK(step.Jiffies >= 1);
        CheckImage(file->Frames[step.Frame]);
    }
    return 0;
}
