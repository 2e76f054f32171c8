#pragma once
// The one converter between the bytes of the files and UTF-8, for the edges
// of the program (GUI, JSON). The logic keeps bytes throughout: the server's
// texts in Windows-1252, the client's texts in the client's code page, and
// the resource names in CP949 (the client's own file names are Korean).
// Conversions go through the C library's iconv.
#include "common/Error.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veltrik {

enum class CodePage { Cp1252, Cp949, Cp936, Cp950, Cp932, Cp874, Cp1250, Cp1251 };

struct TCodePageRow {
    CodePage Page;
    std::string_view Number;  // "949": client.ini and --client-codepage
    std::string_view Name;    // "CP949", as messages name it
    std::string_view Caption; // entry of the settings dialog's "Client:" list (Windows-1252)
    const char* IconvName;
};

inline constexpr std::array<TCodePageRow, 8> CodePageTable{{
    {CodePage::Cp1252, "1252", "Windows-1252", "1252 Westeurop\xE4isch", "CP1252"},
    {CodePage::Cp949, "949", "CP949", "949 Koreanisch", "CP949"},
    {CodePage::Cp936, "936", "CP936 (GBK)", "936 Chinesisch (GBK)", "CP936"},
    {CodePage::Cp950, "950", "CP950 (Big5)", "950 Chinesisch (Big5)", "CP950"},
    {CodePage::Cp932, "932", "CP932 (Shift-JIS)", "932 Japanisch (Shift-JIS)", "CP932"},
    {CodePage::Cp874, "874", "CP874", "874 Thail\xE4ndisch", "CP874"},
    {CodePage::Cp1250, "1250", "Windows-1250", "1250 Mitteleurop\xE4isch", "CP1250"},
    {CodePage::Cp1251, "1251", "Windows-1251", "1251 Kyrillisch", "CP1251"},
}};

// The server's files (item database lines, the SQL statement).
inline constexpr CodePage kServerCodePage = CodePage::Cp1252;
// The resource names of the two resource-name tables, whatever the client's
// other texts use.
inline constexpr CodePage kResourceNameCodePage = CodePage::Cp949;

// Which files a text goes to, and so its code page.
enum class TextTarget {
    Server,       // the server's line and statement: Windows-1252
    Client,       // the client's tables: the client's code page
    ResourceName, // the resource-name tables: CP949
};

constexpr CodePage PageOf(TextTarget target, CodePage client) {
    switch (target) {
    case TextTarget::Server: return kServerCodePage;
    case TextTarget::Client: return client;
    case TextTarget::ResourceName: return kResourceNameCodePage;
    }
    return kServerCodePage;
}

const TCodePageRow& CodePageRow(CodePage page);
// The page of a number of CodePageTable ("949"), exactly; nullopt for any
// other text.
std::optional<CodePage> CodePageOfNumber(std::string_view number);
// "1252, 949, 936, 950, 932, 874, 1250, 1251", for messages.
std::string CodePageNumbers();

// A character the code page cannot hold. The message names the character
// as U+XXXX, its byte offset in the UTF-8 text and the code page.
class UnwritableCharacter : public VeltrikError {
public:
    UnwritableCharacter(char32_t character, std::size_t offset, CodePage page);
    char32_t Character() const { return character_; }
    CodePage Page() const { return page_; }

private:
    char32_t character_;
    CodePage page_;
};

// "das Zeichen U+4E00 gibt es in Windows-1252 nicht" (Windows-1252 bytes),
// for the messages of the logic.
std::string LacksCharacterText(char32_t character, CodePage page);

// Bytes to UTF-8; never fails. Windows-1252 gives every byte a character:
// the five bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to
// the C1 controls of the same value, so any file survives a round trip. In
// the other pages a byte that begins no character becomes U+FFFD.
std::string DecodeText(CodePage page, std::string_view bytes);

// UTF-8 to bytes. Strict: a character the page lacks throws
// UnwritableCharacter; text that is not valid UTF-8 throws VeltrikError.
std::string EncodeText(CodePage page, std::string_view utf8);
// Lenient: such characters, and each byte of invalid UTF-8, become '?'.
std::string EncodeTextLossy(CodePage page, std::string_view utf8);

// Bytes of one page as bytes of another, strictly (UnwritableCharacter).
std::string RecodeText(CodePage from, CodePage to, std::string_view bytes);

// Whether the text is valid UTF-8 (ASCII is).
bool IsValidUtf8(std::string_view text);

// The Windows-1252 conversions of the server's texts.
inline std::string Cp1252ToUtf8(std::string_view bytes) { return DecodeText(CodePage::Cp1252, bytes); }
inline std::string Utf8ToCp1252(std::string_view utf8) { return EncodeText(CodePage::Cp1252, utf8); }
inline std::string Utf8ToCp1252Lossy(std::string_view utf8) { return EncodeTextLossy(CodePage::Cp1252, utf8); }
// A name as UTF-8: kept when it is valid UTF-8 already (a file written on
// Linux), else read as Windows-1252.
inline std::string NameAsUtf8(std::string_view name) {
    return IsValidUtf8(name) ? std::string(name) : Cp1252ToUtf8(name);
}

} // namespace veltrik
