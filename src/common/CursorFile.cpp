/*
 * Turns the bytes of cursor and icon files into pictures, hotspots and timed steps.
 * ParseCursorFile tells the kind by the first bytes; an animation is first split into chunks, and
 * the frames its steps show then go through ReadCursorOrIcon, the same path a still file takes.
 * That picks one directory entry and hands its payload to TakePng or DecodeDib. Two outcomes are
 * kept apart: content that cannot be read yields nullopt, while a crossed limit throws through
 * RefuseCursorFile. The parsers work on views into the caller's bytes, and the only shared state
 * is a counter of pictures.
 */
#include "common/CursorFile.h"

#include "common/Error.h"
#include "common/Path.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>

namespace veltrik {
namespace {

// Atomic because files may be parsed on several threads. Relaxed order is enough, since no other
// data is published through this number.
std::atomic<std::size_t> decodedPictures{0};

// Little-endian readers that never run past the end.
class Reader {
public:
    // The view is kept, not copied, so the bytes must outlive the Reader and the slices taken from
    // it.
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool Has(std::size_t offset, std::size_t count) const {
        // Subtracting after the first test avoids the overflow that offset + count could have.
        // With 100 bytes, offset 90 and a count of 4294967295 from a file, 10 bytes remain and the
        // answer is false.
        return offset <= bytes_.size() && count <= bytes_.size() - offset;
    }
    // The number readers index without a check of their own: a caller must have established the
    // range with Has, or by a bound derived from it, before it calls them.
    std::uint32_t U8(std::size_t at) const { return static_cast<unsigned char>(bytes_[at]); }
    std::uint32_t U16(std::size_t at) const { return U8(at) | (U8(at + 1) << 8); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | (U16(at + 2) << 16); }
    // PNG stores its numbers with the high byte first, unlike the icon and RIFF structures: 00 00
    // 01 00 is 256 here, but 65536 through U32.
    std::uint32_t BigU32(std::size_t at) const {
        return (U8(at) << 24) | (U8(at + 1) << 16) | (U8(at + 2) << 8) | U8(at + 3);
    }
    // A value with the top bit set comes out negative, which lets DecodeDib reject it together
    // with zero.
    std::int32_t S32(std::size_t at) const { return static_cast<std::int32_t>(U32(at)); }
    std::string_view Slice(std::size_t at, std::size_t count) const { return bytes_.substr(at, count); }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::string_view bytes_;
};

// Which file, and which frame of it, a refusal names.
struct Where {
    // A view of the caller's name, so a Where must not outlive the call it was made for.
    std::string_view File;
    std::string Frame; // "Einzelbild 3: " inside an animation
    [[noreturn]] void Refuse(const std::string& why) const { RefuseCursorFile(File, Frame + why); }
};

// The sides are 64 bits wide so that an unsigned 32-bit PNG width such as 4294967295 arrives as it
// is and not as -1, which would pass the limit.
void CheckSide(const Where& where, std::int64_t width, std::int64_t height) {
    if (width > kMaxCursorSide || height > kMaxCursorSide)
        where.Refuse("ein Bild von " + std::to_string(width) + " x " + std::to_string(height) +
                     " Pixeln, erlaubt sind " + std::to_string(kMaxCursorSide) + " x " +
                     std::to_string(kMaxCursorSide));
}

bool IsPng(std::string_view bytes) {
    return bytes.size() >= 8 && bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8);
}

// A DIB as stored in icon files: BITMAPINFOHEADER with doubled height (XOR
// picture above the AND mask), uncompressed 1, 4, 8, 24 or 32 bits.
std::optional<TCursorImage> DecodeDib(std::string_view dib, const Where& where) {
    const Reader r(dib);
    if (!r.Has(0, 40)) return std::nullopt;
    // The size the header states, not the 40 bytes read here, decides where the palette starts, so
    // longer headers work too.
    const std::uint32_t headerSize = r.U32(0);
    const std::int32_t width = r.S32(4);
    const std::int32_t doubledHeight = r.S32(8);
    const std::uint32_t bits = r.U16(14);
    const std::uint32_t compression = r.U32(16);
    std::uint32_t colours = r.U32(32);
    if (headerSize < 40 || width <= 0 || doubledHeight <= 0) return std::nullopt;
    // A stored height of 64 means a picture 32 rows high. A stored height of 1 halves to 0 and is
    // rejected below.
    const int height = doubledHeight / 2;
    if (height <= 0) return std::nullopt;
    // Must come before the size arithmetic and the allocation: with both sides at most 256, the
    // products below stay small and Pixels holds at most 65536 values.
    CheckSide(where, width, height);
    if (compression != 0) return std::nullopt;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
    // Zero in the header stands for a full palette: 2, 16 or 256 colours for 1, 4 or 8 bits.
    if (bits <= 8 && colours == 0) colours = 1u << bits;
    // Pictures of 24 and 32 bits are read as having no palette, so a colour count in their header
    // does not shift the pixel data.
    if (bits > 8) colours = 0;
    if (colours > 256) return std::nullopt;

    const std::size_t paletteAt = headerSize;
    if (!r.Has(paletteAt, colours * 4)) return std::nullopt;
    const std::size_t xorAt = paletteAt + colours * 4;
    // Rows are padded to whole 4-byte units. 17 pixels of 4 bits are 68 bits, (68 + 31) / 32 = 3
    // units, so 12 bytes; the mask row of the same picture has 17 bits and takes 4 bytes.
    const std::size_t xorStride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    const std::size_t maskStride = ((static_cast<std::size_t>(width) + 31) / 32) * 4;
    const std::size_t maskAt = xorAt + xorStride * static_cast<std::size_t>(height);
    if (!r.Has(xorAt, xorStride * static_cast<std::size_t>(height))) return std::nullopt;
    // A missing or truncated mask is no error: the picture is then read without one, and the mask
    // bytes are not touched.
    const bool hasMask = r.Has(maskAt, maskStride * static_cast<std::size_t>(height));

    TCursorImage image;
    image.Width = width;
    image.Height = height;
    image.Pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    bool anyAlpha = false;
    for (int y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const std::size_t row = xorAt + xorStride * static_cast<std::size_t>(height - 1 - y);
        const std::size_t mrow = maskAt + maskStride * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            std::uint32_t argb = 0;
            const auto ux = static_cast<std::size_t>(x);
            if (bits == 32) {
                const std::size_t p = row + ux * 4;
                argb = (r.U8(p + 3) << 24) | (r.U8(p + 2) << 16) | (r.U8(p + 1) << 8) | r.U8(p);
                // One pixel with a non-zero alpha byte is enough to take the alpha channel as
                // meant; only when there is none does the mask decide, after the loop.
                if (r.U8(p + 3) != 0) anyAlpha = true;
            } else if (bits == 24) {
                const std::size_t p = row + ux * 3;
                argb = 0xFF000000u | (r.U8(p + 2) << 16) | (r.U8(p + 1) << 8) | r.U8(p);
            } else {
                const std::size_t bitPos = ux * bits;
                const std::uint32_t byte = r.U8(row + bitPos / 8);
                // The leftmost pixel sits in the highest bits of a byte. With 4 bits, x = 2 gives
                // bit position 8 and shift 4, the high half of byte 1; x = 3 gives position 12 and
                // shift 0, its low half.
                const std::uint32_t shift = 8 - bits - static_cast<std::uint32_t>(bitPos % 8);
                const std::uint32_t index = (byte >> shift) & ((1u << bits) - 1);
                // An index beyond the palette would read bytes that belong to the pixels. Such a
                // pixel keeps the 0 set above and is transparent.
                if (index < colours) {
                    const std::size_t p = paletteAt + index * 4;
                    argb = 0xFF000000u | (r.U8(p + 2) << 16) | (r.U8(p + 1) << 8) | r.U8(p);
                }
            }
            bool transparent = false;
            if (hasMask) {
                const std::uint32_t m = r.U8(mrow + ux / 8);
                transparent = ((m >> (7 - ux % 8)) & 1u) != 0;
            }
            // A set mask bit hides the pixel. 32-bit pixels are left alone here, because whether
            // their mask counts is known only once the whole picture has been seen.
            if (bits != 32 && transparent) argb = 0;
            image.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + ux] = argb;
        }
    }
    // A 32-bit picture without any alpha takes its transparency from the mask.
    if (bits == 32 && !anyAlpha) {
        for (int y = 0; y < height; ++y) {
            const std::size_t mrow = maskAt + maskStride * static_cast<std::size_t>(height - 1 - y);
            for (int x = 0; x < width; ++x) {
                const auto ux = static_cast<std::size_t>(x);
                auto& px = image.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + ux];
                // hasMask has to be tested first, as mrow may lie past the end without a mask. In
                // that case the whole picture becomes opaque.
                const bool transparent = hasMask && ((r.U8(mrow + ux / 8) >> (7 - ux % 8)) & 1u) != 0;
                px = transparent ? 0u : (px | 0xFF000000u);
            }
        }
    }
    return image;
}

} // namespace

CursorFormat DetectCursorFormat(std::string_view bytes) {
    const Reader r(bytes);
    if (r.Has(0, 12) && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "ACON")
        return CursorFormat::AnimatedCursor;
    // A reserved zero, the type (1 icon, 2 cursor) and the number of entries, 2 bytes each: 00 00
    // 02 00 01 00 is a cursor with one picture. A directory without entries counts as Other.
    if (r.Has(0, 6) && r.U16(0) == 0 && (r.U16(2) == 1 || r.U16(2) == 2) && r.U16(4) > 0)
        return CursorFormat::CursorOrIcon;
    return CursorFormat::Other;
}

namespace {

// A PNG payload is handed on whole; its header tells the size the toolkit
// will allocate.
std::optional<TCursorImage> TakePng(std::string_view png, const Where& where) {
    const Reader r(png);
    // 24 bytes cover the signature (8), the chunk's length (4) and its name (4), then width and
    // height at 16 and 20. PNG requires IHDR to be the first chunk, so its place is fixed.
    if (!r.Has(0, 24) || r.Slice(12, 4) != "IHDR") return std::nullopt;
    const std::uint32_t width = r.BigU32(16);
    const std::uint32_t height = r.BigU32(20);
    if (width == 0 || height == 0) return std::nullopt;
    CheckSide(where, width, height);
    TCursorImage image;
    image.Width = static_cast<int>(width);
    image.Height = static_cast<int>(height);
    image.Png = std::string(png);
    return image;
}

std::optional<TCursorImage> ReadCursorOrIcon(std::string_view bytes, const Where& where) {
    const Reader r(bytes);
    if (DetectCursorFormat(bytes) != CursorFormat::CursorOrIcon) return std::nullopt;
    const bool isCursor = r.U16(2) == 2;
    const std::size_t count = r.U16(4);
    if (count > kMaxCursorPictures)
        where.Refuse(std::to_string(count) + " Bilder, erlaubt sind " + std::to_string(kMaxCursorPictures));
    // Entries are 16 bytes each after the 6-byte header, so the largest permitted directory ends
    // at 6 + 64 * 16 = 1030.
    if (!r.Has(6, count * 16)) return std::nullopt;

    // The entry shown is chosen by the directory alone: the largest, the
    // first of equal ones. Only that one is decoded.
    std::optional<std::size_t> chosen;
    int chosenArea = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t e = 6 + i * 16;
        // A side is one byte in the directory, with 0 standing for 256.
        const int width = r.U8(e) == 0 ? 256 : static_cast<int>(r.U8(e));
        const int height = r.U8(e + 1) == 0 ? 256 : static_cast<int>(r.U8(e + 1));
        const std::uint32_t size = r.U32(e + 8);
        // Entries with no data or data outside the file are passed over, so a damaged entry does
        // not hide a usable one. The Slice below relies on this check.
        if (size == 0 || !r.Has(r.U32(e + 12), size)) continue;
        // Strictly greater keeps the first of equal areas. For 32 x 32, 0 x 0 and 48 x 48 the
        // areas are 1024, 65536 and 2304, and the second entry is chosen.
        if (!chosen || width * height > chosenArea) {
            chosen = i;
            chosenArea = width * height;
        }
    }
    if (!chosen) return std::nullopt;

    const std::size_t e = 6 + *chosen * 16;
    const std::string_view payload = r.Slice(r.U32(e + 12), r.U32(e + 8));
    // Counted before the attempt, so a payload that turns out unreadable counts as well. There is
    // no second try with a smaller entry.
    decodedPictures.fetch_add(1, std::memory_order_relaxed);
    std::optional<TCursorImage> image = IsPng(payload) ? TakePng(payload, where) : DecodeDib(payload, where);
    if (image && isCursor) {
        // Only cursors keep a hotspot in these two fields; icons use them for colour planes and
        // bit depth, so an icon's hotspot stays 0, 0.
        image->HotspotX = static_cast<int>(r.U16(e + 4));
        image->HotspotY = static_cast<int>(r.U16(e + 6));
    }
    return image;
}

} // namespace

std::optional<TCursorImage> ParseCursorOrIcon(std::string_view bytes, std::string_view fileName) {
    return ReadCursorOrIcon(bytes, Where{fileName, {}});
}

std::optional<TCursorFile> ParseAnimatedCursor(std::string_view bytes, std::string_view fileName) {
    const Reader r(bytes);
    if (DetectCursorFormat(bytes) != CursorFormat::AnimatedCursor) return std::nullopt;
    const Where where{fileName, {}};
    // The RIFF size may disagree with the file; never read past either.
    const std::size_t end = std::min<std::size_t>(r.Size(), std::size_t{8} + r.U32(4));

    std::uint32_t headerSteps = 0, headerRate = 0, flags = 0;
    bool haveHeader = false;
    std::vector<std::uint32_t> rates, sequence;
    std::vector<std::string_view> frames;

    // Chunk sizes are counted before anything is kept, so no list grows past
    // its limit.
    const auto numbers = [&](std::size_t data, std::size_t size, const char* what) {
        const std::size_t count = size / 4;
        if (count > kMaxCursorSteps)
            where.Refuse(std::to_string(count) + " " + what + ", erlaubt sind " + std::to_string(kMaxCursorSteps));
        std::vector<std::uint32_t> values;
        values.reserve(count);
        for (std::size_t i = 0; i < count; ++i) values.push_back(r.U32(data + i * 4));
        return values;
    };

    std::size_t at = 12;
    while (at + 8 <= end) {
        const std::string_view tag = r.Slice(at, 4);
        const std::size_t size = r.U32(at + 4);
        const std::size_t data = at + 8;
        // The loop condition guarantees data <= end, so the subtraction cannot wrap. A chunk that
        // overruns the file makes the whole file unreadable, whereas an overrun inside the frame
        // list only ends that list.
        if (size > end - data) return std::nullopt;
        if (tag == "anih" && size >= 36) {
            headerSteps = r.U32(data + 8);
            headerRate = r.U32(data + 28);
            flags = r.U32(data + 32);
            haveHeader = true;
        } else if (tag == "rate") {
            rates = numbers(data, size, "Anzeigedauern");
        } else if (tag == "seq ") {
            sequence = numbers(data, size, "Schritte");
        } else if (tag == "LIST" && size >= 4 && r.Slice(data, 4) == "fram") {
            std::size_t f = data + 4;
            const std::size_t listEnd = data + size;
            while (f + 8 <= listEnd) {
                const std::size_t fsize = r.U32(f + 4);
                if (fsize > listEnd - (f + 8)) break;
                if (r.Slice(f, 4) == "icon") {
                    if (frames.size() == kMaxCursorFrames)
                        where.Refuse("mehr als " + std::to_string(kMaxCursorFrames) + " Einzelbilder");
                    // Only the view is stored; nothing is decoded until a step asks for the frame.
                    frames.push_back(r.Slice(f + 8, fsize));
                }
                f += 8 + fsize + (fsize & 1);
            }
        }
        // RIFF pads chunks to an even length without counting the padding: a chunk of 5 bytes
        // moves on by 8 + 5 + 1 = 14.
        at = data + size + (size & 1);
    }
    // Frames stored as raw bitmaps (no icon flag) are not read.
    if (!haveHeader || (flags & 1u) == 0 || frames.empty()) return std::nullopt;

    // An explicit sequence wins over the header's count, and without either the frames play once
    // in order. The header's count is an unchecked 32-bit number until the limit below.
    const std::size_t steps = !sequence.empty() ? sequence.size() : headerSteps > 0 ? headerSteps : frames.size();
    if (steps > kMaxCursorSteps)
        where.Refuse(std::to_string(steps) + " Schritte, erlaubt sind " + std::to_string(kMaxCursorSteps));

    // Each frame a step shows is decoded once, on its first step.
    enum class Frame { Untried, Good, Bad };
    std::vector<Frame> state(frames.size(), Frame::Untried);
    TCursorFile file;
    // Sized to the full frame count, so that a step's Frame indexes it directly even where
    // neighbours stay empty.
    file.Frames.resize(frames.size());
    for (std::size_t s = 0; s < steps; ++s) {
        TCursorStep step;
        // Without a sequence the frames repeat: 3 frames and 5 steps show 0, 1, 2, 0, 1.
        step.Frame = !sequence.empty() ? sequence[s] : s % frames.size();
        if (step.Frame >= frames.size()) continue;
        if (state[step.Frame] == Frame::Untried) {
            // An unreadable frame only loses its steps, but a frame beyond a limit throws and ends
            // the whole file.
            auto image = ReadCursorOrIcon(frames[step.Frame],
                                          Where{fileName, "Einzelbild " + std::to_string(step.Frame) + ": "});
            state[step.Frame] = image ? Frame::Good : Frame::Bad;
            if (image) file.Frames[step.Frame] = std::move(*image);
        }
        if (state[step.Frame] == Frame::Bad) continue;
        // Rates go by the step's number in the file, so a dropped step does not shift the timing
        // of those after it.
        const std::uint32_t rate = s < rates.size() ? rates[s] : headerRate;
        // Keeps a step between 1/60 s and one minute; a rate of 0 becomes 1, so no step lasts no
        // time at all.
        step.Jiffies = static_cast<int>(std::clamp<std::uint32_t>(rate, 1, 60 * 60));
        file.Steps.push_back(step);
    }
    if (file.Steps.empty()) return std::nullopt;
    return file;
}

std::optional<TCursorFile> ParseCursorFile(std::string_view bytes, std::string_view fileName) {
    switch (DetectCursorFormat(bytes)) {
    case CursorFormat::AnimatedCursor: return ParseAnimatedCursor(bytes, fileName);
    case CursorFormat::CursorOrIcon: {
        auto image = ParseCursorOrIcon(bytes, fileName);
        if (!image) return std::nullopt;
        TCursorFile file;
        file.Frames.push_back(std::move(*image));
        // Frame 0 for one jiffy. With a single step Animated() is false.
        file.Steps.push_back(TCursorStep{0, 1});
        return file;
    }
    case CursorFormat::Other: break;
    }
    return std::nullopt;
}

void CheckPictureNotCompressed(std::string_view bytes, std::string_view fileName) {
    // 1F 8B are the two bytes a gzip stream starts with. Shorter input passes.
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
        static_cast<unsigned char>(bytes[1]) == 0x8B)
        RefuseCursorFile(fileName, "ein komprimiertes Bild (gzip), wie es ein komprimiertes SVG ist");
}

std::string ReadCursorBytes(const std::string& path) {
    errno = 0;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    // The literal is split after \xF6 because a hex escape takes as many digits as follow, and the
    // "ff" of the word would become part of it.
    if (!f)
        throw VeltrikError("Die Datei \"" + PathText(path) +
                           "\" kann nicht ge\xF6"
                           "ffnet werden: " +
                           SystemReason(errno ? errno : ENOENT) + ".");
    // Counted while it is read, so a file that grows meanwhile is refused too.
    std::string data;
    char buf[1 << 16];
    std::size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f.get())) > 0) {
        // data never exceeds the limit, so the difference cannot wrap, and the check comes before
        // the append. A file of exactly the limit is accepted.
        if (got > kMaxCursorFileBytes - data.size())
            RefuseCursorFile(path, "mehr als " + std::to_string(kMaxCursorFileBytes) + " Bytes");
        data.append(buf, got);
    }
    // fread returns 0 at the end of the file and on an error alike; without this test a failed
    // read would pass as a shorter file.
    if (std::ferror(f.get()))
        throw VeltrikError("Die Datei \"" + PathText(path) +
                           "\" kann nicht gelesen werden: " + SystemReason(errno ? errno : EIO) + ".");
    return data;
}

void RefuseCursorFile(std::string_view fileName, const std::string& why) {
    std::string message = "Die Cursordatei";
    if (!fileName.empty()) message += " \"" + std::string(fileName) + "\"";
    throw VeltrikError(message + " wird nicht geladen: " + why + ".");
}

std::size_t DecodedCursorPictures() { return decodedPictures.load(std::memory_order_relaxed); }

} // namespace veltrik
