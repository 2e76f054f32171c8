/*
 * Converts text between UTF-8 and the code pages of CodePageTable by means of iconv. DecodeText
 * and Encode share one pattern: Run converts as far as it can, the caller deals with the one
 * sequence that stopped it, and the loop resumes behind that. Decoding replaces what it cannot
 * map, whereas encoding either throws or writes '?', depending on the strict flag. The descriptors
 * are kept per thread, so conversions on different threads share no state.
 */
#include "common/Encoding.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <iconv.h>

namespace veltrik {
namespace {

// The value iconv_open returns on failure, used here also for "not opened yet".
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);

// The enum value is the row number, so the order of CodePageTable must follow the order of
// CodePage.
std::size_t IndexOf(CodePage page) { return static_cast<std::size_t>(page); }

// One open descriptor per code page and direction and thread, closed when
// the thread ends; iconv_open is far dearer than a conversion of one text.
class Descriptors {
public:
    Descriptors() {
        toUtf8_.fill(kNoDescriptor);
        fromUtf8_.fill(kNoDescriptor);
    }
    ~Descriptors() {
        for (auto* table : {&toUtf8_, &fromUtf8_})
            for (iconv_t cd : *table)
                if (cd != kNoDescriptor) iconv_close(cd);
    }
    // A copy would close the same descriptors a second time.
    Descriptors(const Descriptors&) = delete;
    Descriptors& operator=(const Descriptors&) = delete;

    // A descriptor in its initial state.
    iconv_t Get(CodePage page, bool toUtf8) {
        // A reference into the table, so the descriptor opened below is kept for later calls.
        // After a failed open the slot still holds kNoDescriptor, and the next call tries again.
        iconv_t& cd = (toUtf8 ? toUtf8_ : fromUtf8_)[IndexOf(page)];
        if (cd == kNoDescriptor) {
            const char* name = CodePageRow(page).IconvName;
            cd = toUtf8 ? iconv_open("UTF-8", name) : iconv_open(name, "UTF-8");
            if (cd == kNoDescriptor)
                throw VeltrikError("die C-Bibliothek wandelt " + std::string(CodePageRow(page).Name) + " nicht um (" +
                                   SystemReason(errno) + ")");
        } else {
            // Clears shift state that an earlier text, perhaps one broken off by an error, left in
            // the descriptor.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        return cd;
    }

private:
    std::array<iconv_t, CodePageTable.size()> toUtf8_;
    std::array<iconv_t, CodePageTable.size()> fromUtf8_;
};

iconv_t Descriptor(CodePage page, bool toUtf8) {
    thread_local Descriptors descriptors;
    return descriptors.Get(page, toUtf8);
}

// Lets the converters return plain ASCII untouched, without iconv. This holds only while the code
// pages in the table agree with ASCII below 0x80.
bool IsAscii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The bytes Windows-1252 leaves undefined; they stand for the C1 controls of
// the same value, which the C library's table does not map.
bool IsUndefinedIn1252(std::uint32_t value) {
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

// Writes at most three bytes, enough up to U+FFFF; the caller passes a single byte's value or
// U+FFFD. 0x81 becomes C2 81, U+FFFD becomes EF BF BD.
void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

struct TUtf8Char {
    std::uint32_t Value = 0;
    std::size_t Length = 0; // 0: no valid UTF-8 sequence starts here
};

// The character at the start of text, for naming it in a message.
TUtf8Char ReadUtf8(std::string_view text) {
    if (text.empty()) return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 0;
    std::uint32_t value = 0;
    std::uint32_t least = 0;
    if (lead < 0x80) return {lead, 1};
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        least = 0x10000;
    } else {
        return {};
    }
    if (text.size() < length) return {};
    for (std::size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(text[k]);
        if ((c & 0xC0) != 0x80) return {};
        value = (value << 6) | (c & 0x3F);
    }
    // The least value per length rejects overlong forms: C0 80 decodes to 0, below the 0x80 a
    // two-byte sequence must reach. Surrogates and values above U+10FFFF are no characters either.
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {value, length};
}

std::string Hex(std::uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(value));
    return buf;
}

// Runs iconv over the whole of `in`, appending to `out`; returns how many
// bytes of `in` it took before a sequence it could not convert (all of them
// when there was none).
std::size_t Run(iconv_t cd, std::string_view in, std::string& out) {
    char* inPtr = const_cast<char*>(in.data());
    std::size_t inLeft = in.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
        // E2BIG only means that the buffer is full, so the loop goes on with an empty one. Other
        // errors leave the input pointer at the offending sequence, and what was converted before
        // it is already in out.
        if (result == static_cast<std::size_t>(-1) && errno != E2BIG) break;
    }
    return in.size() - inLeft;
}

std::string Encode(CodePage page, std::string_view utf8, bool strict) {
    if (IsAscii(utf8)) return std::string(utf8);
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        // Fetched anew in each round, since that also resets the descriptor after a failed
        // sequence.
        const iconv_t cd = Descriptor(page, false);
        at += Run(cd, utf8.substr(at), out);
        if (at == utf8.size()) break;
        const TUtf8Char c = ReadUtf8(utf8.substr(at));
        if (c.Length == 0) {
            if (strict) throw VeltrikError("bei Byte " + std::to_string(at) + " beginnt kein UTF-8-Zeichen");
            // Bytes that form no character are replaced one by one, but a valid character the page
            // lacks gets a single '?' whatever its length.
            out.push_back('?');
            ++at;
        } else if (page == CodePage::Cp1252 && IsUndefinedIn1252(c.Value)) {
            // The counterpart to DecodeText: byte 0x81 is read as U+0081 and written back as 0x81,
            // so such bytes survive a round trip.
            out.push_back(static_cast<char>(c.Value));
            at += c.Length;
        } else {
            if (strict) throw UnwritableCharacter(c.Value, at, page);
            out.push_back('?');
            at += c.Length;
        }
    }
    return out;
}

} // namespace

UnwritableCharacter::UnwritableCharacter(char32_t character, std::size_t offset, CodePage page)
    : VeltrikError("das Zeichen " + Hex(character) + " bei Byte " + std::to_string(offset) + " gibt es in " +
                   std::string(CodePageRow(page).Name) + " nicht"),
      character_(character), page_(page) {}

std::string LacksCharacterText(char32_t character, CodePage page) {
    return "das Zeichen " + Hex(character) + " gibt es in " + std::string(CodePageRow(page).Name) + " nicht";
}

const TCodePageRow& CodePageRow(CodePage page) { return CodePageTable[IndexOf(page)]; }

// Compares the text exactly as it is spelled in the table; no number is parsed.
std::optional<CodePage> CodePageOfNumber(std::string_view number) {
    for (const TCodePageRow& row : CodePageTable)
        if (row.Number == number) return row.Page;
    return std::nullopt;
}

std::string CodePageNumbers() {
    std::string out;
    for (const TCodePageRow& row : CodePageTable) {
        if (!out.empty()) out += ", ";
        out += row.Number;
    }
    return out;
}

std::string DecodeText(CodePage page, std::string_view bytes) {
    if (IsAscii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t at = 0;
    while (at < bytes.size()) {
        const iconv_t cd = Descriptor(page, true);
        at += Run(cd, bytes.substr(at), out);
        if (at == bytes.size()) break;
        const auto byte = static_cast<unsigned char>(bytes[at]);
        // One U+FFFD per byte that cannot be converted; decoding then resumes at the very next
        // byte.
        AppendUtf8(out, page == CodePage::Cp1252 && IsUndefinedIn1252(byte) ? byte : 0xFFFD);
        ++at;
    }
    return out;
}

// Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = ReadUtf8(text.substr(at)).Length;
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string EncodeText(CodePage page, std::string_view utf8) { return Encode(page, utf8, true); }
std::string EncodeTextLossy(CodePage page, std::string_view utf8) { return Encode(page, utf8, false); }

std::string RecodeText(CodePage from, CodePage to, std::string_view bytes) {
    if (from == to || IsAscii(bytes)) return std::string(bytes);
    // Strict: throws when the target lacks a character, which may be a U+FFFD that the decoding
    // put in. The offset in that message counts bytes of the UTF-8 in between, not of the input.
    return EncodeText(to, DecodeText(from, bytes));
}

} // namespace veltrik
