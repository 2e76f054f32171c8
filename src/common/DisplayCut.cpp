/*
 * Shortens a text in one pass over its UTF-8 characters, under three limits at once. An overlong
 * word loses only its tail and the pass goes on behind it, while reaching the line or character
 * limit ends the pass.
 */
#include "common/DisplayCut.h"

namespace veltrik {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6"; // U+2026

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Bytes of the character that starts at `at`.
std::size_t CharacterEnd(std::string_view text, std::size_t at) {
    // Moves on by at least one byte, so malformed text cannot stall the loop.
    std::size_t end = at + 1;
    while (end < text.size() && IsContinuation(text[end])) ++end;
    return end;
}

void DropTrailingBlanks(std::string& text) {
    while (!text.empty() && IsBlank(text.back())) text.pop_back();
}

} // namespace

TDisplayCut CutForDisplay(std::string_view utf8, const TDisplayLimits& limits) {
    TDisplayCut out;
    out.Text.reserve(utf8.size() < limits.Characters * 4 ? utf8.size() : limits.Characters * 4);
    std::size_t characters = 0;
    std::size_t lines = 1;
    std::size_t word = 0;      // characters of the current word so far
    bool skippingWord = false; // the rest of a word cut short
    std::size_t at = 0;
    while (at < utf8.size()) {
        const char c = utf8[at];
        const std::size_t end = CharacterEnd(utf8, at);
        if (c == '\n') {
            // With 12 lines allowed, the twelfth line break stops the text.
            if (lines == limits.Lines) {
                out.Cut = true;
                break;
            }
            ++lines;
        }
        if (IsBlank(c)) {
            word = 0;
            skippingWord = false;
        } else if (skippingWord) {
            at = end;
            continue;
        } else if (word == limits.Word) {
            // With a limit of 80, a run of 100 characters shows 80 and the mark; the rest is
            // skipped up to the next blank.
            DropTrailingBlanks(out.Text);
            out.Text += kEllipsis;
            ++characters;
            out.Cut = true;
            skippingWord = true;
            at = end;
            continue;
        } else {
            ++word;
        }
        if (characters >= limits.Characters) {
            out.Cut = true;
            break;
        }
        out.Text.append(utf8.substr(at, end - at));
        ++characters;
        at = end;
    }
    // at is short of the end only after a break, so a cut word alone adds no second mark.
    if (out.Cut && at < utf8.size()) {
        DropTrailingBlanks(out.Text);
        if (!out.Text.ends_with(kEllipsis)) out.Text += kEllipsis;
    }
    return out;
}

} // namespace veltrik
