#pragma once
// Small cursor files built in memory: .cur/.ico with a BMP or PNG payload and
// RIFF "ACON" animated cursors.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace veltrik::test {

inline void Put16(std::string& s, std::uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
inline void Put32(std::string& s, std::uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// A DIB of side x side pixels, 32 bits; pixel (x, y) gets colour(x, y).
// The AND mask marks the pixels whose alpha is 0.
template <typename Colour>
std::string Dib32(int side, Colour colour) {
    std::string d;
    Put32(d, 40);
    Put32(d, static_cast<std::uint32_t>(side));
    Put32(d, static_cast<std::uint32_t>(side * 2));
    Put16(d, 1);
    Put16(d, 32);
    for (int i = 0; i < 6; ++i) Put32(d, 0);
    for (int y = side - 1; y >= 0; --y)
        for (int x = 0; x < side; ++x) Put32(d, colour(x, y));
    const int stride = ((side + 31) / 32) * 4;
    for (int y = side - 1; y >= 0; --y) {
        std::string row(static_cast<std::size_t>(stride), '\0');
        for (int x = 0; x < side; ++x)
            if ((colour(x, y) >> 24) == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
        d += row;
    }
    return d;
}

// An 8x8 DIB of 1 bit: palette black/white, left half white, mask: top row transparent.
inline std::string Dib1() {
    std::string d;
    Put32(d, 40);
    Put32(d, 8);
    Put32(d, 16);
    Put16(d, 1);
    Put16(d, 1);
    Put32(d, 0);
    Put32(d, 0);
    Put32(d, 0);
    Put32(d, 0);
    Put32(d, 2);
    Put32(d, 0);
    Put32(d, 0x000000);
    Put32(d, 0xFFFFFF);
    for (int y = 7; y >= 0; --y) d += std::string("\xF0\0\0\0", 4);
    for (int y = 7; y >= 0; --y) d += y == 0 ? std::string("\xFF\0\0\0", 4) : std::string(4, '\0');
    return d;
}

// One entry of an icon directory; a side of 256 is written as 0.
struct IconEntry {
    int Side;
    int HotX;
    int HotY;
    std::string Payload;
};

inline void PutEntry(std::string& f, int side, int hotX, int hotY, std::size_t size, std::size_t offset) {
    f.push_back(static_cast<char>(side & 0xFF));
    f.push_back(static_cast<char>(side & 0xFF));
    f.push_back(0);
    f.push_back(0);
    Put16(f, static_cast<std::uint32_t>(hotX));
    Put16(f, static_cast<std::uint32_t>(hotY));
    Put32(f, static_cast<std::uint32_t>(size));
    Put32(f, static_cast<std::uint32_t>(offset));
}

// A .cur (type 2) or .ico (type 1) file; the payloads follow the directory.
inline std::string IconFile(int type, const std::vector<IconEntry>& entries) {
    std::string f;
    Put16(f, 0);
    Put16(f, static_cast<std::uint32_t>(type));
    Put16(f, static_cast<std::uint32_t>(entries.size()));
    std::size_t offset = 6 + 16 * entries.size();
    for (const auto& e : entries) {
        PutEntry(f, e.Side, e.HotX, e.HotY, e.Payload.size(), offset);
        offset += e.Payload.size();
    }
    for (const auto& e : entries) f += e.Payload;
    return f;
}

inline std::string IconFile(int type, int side, int hotX, int hotY, const std::string& payload) {
    return IconFile(type, {{side, hotX, hotY, payload}});
}

// A .cur whose count entries of side x side all name the one payload: a
// large directory in a small file.
inline std::string ManyPictureCursor(std::size_t count, int side, const std::string& payload) {
    std::string f;
    Put16(f, 0);
    Put16(f, 2);
    Put16(f, static_cast<std::uint32_t>(count));
    for (std::size_t i = 0; i < count; ++i) PutEntry(f, side, 0, 0, payload.size(), 6 + 16 * count);
    return f + payload;
}

// A 32-bit DIB header claiming width x height pixels; no pixels follow.
inline std::string DibHeader(std::uint32_t width, std::uint32_t height) {
    std::string d;
    Put32(d, 40);
    Put32(d, width);
    Put32(d, height * 2);
    Put16(d, 1);
    Put16(d, 32);
    for (int i = 0; i < 6; ++i) Put32(d, 0);
    return d;
}

// One PNG chunk: length, type, data, CRC.
inline std::string PngChunk(const std::string& type, const std::string& data) {
    std::string p;
    for (int shift = 24; shift >= 0; shift -= 8) p.push_back(static_cast<char>((data.size() >> shift) & 0xFF));
    std::uint32_t crc = 0xFFFFFFFFu;
    for (char c : type + data) {
        crc ^= static_cast<unsigned char>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc = ~crc;
    p += type + data;
    for (int shift = 24; shift >= 0; shift -= 8) p.push_back(static_cast<char>((crc >> shift) & 0xFF));
    return p;
}

// The start of a PNG claiming width x height: its header and an empty data
// chunk, enough for a reader to tell the size, no pixels.
inline std::string PngHeader(std::uint32_t width, std::uint32_t height) {
    std::string ihdr;
    for (std::uint32_t v : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(static_cast<char>((v >> shift) & 0xFF));
    ihdr += std::string("\x08\x06\0\0\0", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) + PngChunk("IDAT", "");
}

inline std::string Chunk(const std::string& tag, const std::string& data) {
    std::string c = tag;
    Put32(c, static_cast<std::uint32_t>(data.size()));
    c += data;
    if (data.size() % 2) c.push_back('\0');
    return c;
}

// A RIFF "ACON" file; empty rates or sequence leave their chunk out.
inline std::string Ani(const std::vector<std::string>& frames, std::uint32_t headerRate,
                       const std::vector<std::uint32_t>& rates, const std::vector<std::uint32_t>& sequence,
                       std::uint32_t flags = 1) {
    std::string anih;
    Put32(anih, 36);
    Put32(anih, static_cast<std::uint32_t>(frames.size()));
    Put32(anih, static_cast<std::uint32_t>(sequence.empty() ? frames.size() : sequence.size()));
    for (int i = 0; i < 4; ++i) Put32(anih, 0);
    Put32(anih, headerRate);
    Put32(anih, flags);
    std::string body = "ACON" + Chunk("anih", anih);
    if (!rates.empty()) {
        std::string r;
        for (auto v : rates) Put32(r, v);
        body += Chunk("rate", r);
    }
    if (!sequence.empty()) {
        std::string s;
        for (auto v : sequence) Put32(s, v);
        body += Chunk("seq ", s);
    }
    std::string fram = "fram";
    for (const auto& f : frames) fram += Chunk("icon", f);
    body += Chunk("LIST", fram);
    std::string file = "RIFF";
    Put32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// A 4x4 cursor whose every pixel has the given colour.
inline std::string SolidCursor(std::uint32_t argb, int hotX = 1, int hotY = 2) {
    return IconFile(2, 4, hotX, hotY, Dib32(4, [argb](int, int) { return argb; }));
}

} // namespace veltrik::test
