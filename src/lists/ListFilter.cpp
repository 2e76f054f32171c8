/*
 * Finds the positions of the lines that contain a text, ignoring case, and returns indexes into
 * the caller's list. Both overloads run the same template, which folds the searched text once and
 * then tests each line through Contains. Lines are folded byte by byte during the comparison, so
 * none is copied. When the text is a number, a last pass moves the lines with that ID to the
 * front.
 */
#include "lists/ListFilter.h"

#include "common/Integer.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace veltrik {
namespace {

// Lower case of every Windows-1252 byte.
constexpr std::array<unsigned char, 256> MakeFold() {
    std::array<unsigned char, 256> fold{};
    for (int c = 0; c < 256; ++c) fold[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) fold[c] = static_cast<unsigned char>(c + 32);
    // 0xD7 and the byte 32 above it, 0xF7, are the multiplication and division signs, not a letter
    // pair. The range ends before 0xDF (ß), which has no capital in this code page.
    for (int c = 0xC0; c <= 0xDE; ++c)
        if (c != 0xD7) fold[c] = static_cast<unsigned char>(c + 32);
    // These pairs are not 32 apart (the first three differ by 16, the last by 96), so they are set
    // singly.
    fold[0x8A] = 0x9A; // Š
    fold[0x8C] = 0x9C; // Œ
    fold[0x8E] = 0x9E; // Ž
    fold[0x9F] = 0xFF; // Ÿ
    return fold;
}
constexpr std::array<unsigned char, 256> kFold = MakeFold();

unsigned char Fold(char c) { return kFold[static_cast<unsigned char>(c)]; }

// The first byte of the needle in either case, found with memchr; the rest
// compared folded.
bool Contains(std::string_view hay, std::string_view foldedNeedle, char first, char firstOther) {
    // Without this check the subtraction below would wrap around for a line shorter than the
    // needle.
    if (foldedNeedle.size() > hay.size()) return false;
    const char* p = hay.data();
    // The last place where the needle still fits: with 10 bytes and a needle of 3 it is offset 7,
    // so the first search covers 8 starts and hit[k] stays inside the line.
    const char* const last = hay.data() + (hay.size() - foldedNeedle.size());
    while (p <= last) {
        const auto left = static_cast<std::size_t>(last - p) + 1;
        const char* a = static_cast<const char*>(std::memchr(p, first, left));
        const char* b = first == firstOther ? nullptr : static_cast<const char*>(std::memchr(p, firstOther, left));
        const char* hit = !a ? b : !b ? a : std::min(a, b);
        if (!hit) return false;
        std::size_t k = 1;
        while (k < foldedNeedle.size() && Fold(hit[k]) == static_cast<unsigned char>(foldedNeedle[k])) ++k;
        if (k == foldedNeedle.size()) return true;
        p = hit + 1;
    }
    return false;
}

// The other case of a byte, when it has one.
char OtherCase(char folded) {
    // 'a' gives 'A', while a digit gives itself, which spares Contains its second memchr.
    for (int c = 0; c < 256; ++c)
        if (c != static_cast<unsigned char>(folded) && kFold[c] == static_cast<unsigned char>(folded))
            return static_cast<char>(c);
    return folded;
}

template <typename Lines>
std::vector<std::size_t> Filter(const Lines& lines, std::string_view text) {
    std::vector<std::size_t> out;
    // Returning here also keeps needle.front() below from being called on an empty string.
    if (text.empty()) {
        out.resize(lines.size());
        for (std::size_t i = 0; i < lines.size(); ++i) out[i] = i;
        return out;
    }
    std::string needle(text);
    for (char& c : needle) c = static_cast<char>(Fold(c));
    const char first = needle.front();
    const char other = OtherCase(first);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Contains(lines[i], needle, first, other)) out.push_back(i);

    if (AllDecimalDigits(text)) {
        // The item with that ID first, the rest in file order.
        const auto isId = [&](std::size_t i) {
            const std::string_view line = lines[i];
            // The comma must follow directly: "501" takes "501,x" but not "5010,x". The size is
            // compared first so that the index stays in range.
            return line.size() > text.size() && line.starts_with(text) && line[text.size()] == ',';
        };
        std::stable_partition(out.begin(), out.end(), isId);
    }
    return out;
}

} // namespace

std::vector<std::size_t> FilterLines(const std::vector<std::string>& lines, std::string_view text) {
    return Filter(lines, text);
}

std::vector<std::size_t> FilterLines(std::span<const std::string_view> lines, std::string_view text) {
    return Filter(lines, text);
}

} // namespace veltrik
