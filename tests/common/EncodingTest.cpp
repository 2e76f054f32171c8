/*
 * Checks the conversion between UTF-8 and the client code pages in both directions. The strict
 * encoders throw on a character the page lacks and name it; the lossy ones put a question mark in
 * its place and go on. Decoding replaces bytes that begin no character by U+FFFD. One table with a
 * sample name per page serves both directions.
 */
#include "common/Encoding.h"
#include "common/Error.h"

#include <gtest/gtest.h>

using namespace veltrik;

TEST(Encoding, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    // Holds for the bytes Windows-1252 leaves undefined as well, since they decode to C1 controls
    // of the same value and encode back.
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Encoding, KnownCharacters) {
    struct Case {
        std::string cp1252;
        std::string utf8;
    };
    const Case cases[] = {
        {"M\xE4nnlich", "M\xC3\xA4nnlich"},
        {"\x80", "\xE2\x82\xAC"}, // euro sign
        {"\x9F", "\xC5\xB8"},     // Y with diaeresis
        {"Ben\xF6tigter", "Ben\xC3\xB6tigter"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Cp1252ToUtf8(c.cp1252), c.utf8);
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252);
    }
}

TEST(Encoding, StrictRejectsWhatWindows1252CannotHold) {
    for (const std::string bad : {"\xE4\xB8\xAD" /* CJK */, "\xF0\x9F\x98\x80" /* emoji */, "\xC3" /* cut */, "\xFF"}) {
        EXPECT_THROW(Utf8ToCp1252(bad), VeltrikError) << bad;
        // Only the first character is compared: how many marks a broken sequence yields is left
        // open, but the text before it must survive.
        EXPECT_EQ(Utf8ToCp1252Lossy("a" + bad + "b").front(), 'a');
    }
    try {
        Utf8ToCp1252("x\xE4\xB8\xAD");
        FAIL();
    } catch (const VeltrikError& e) {
        // The three bytes carry the bits 0x4, 0x38 and 0x2D: 0x4000 + 0x38 * 64 + 0x2D = 0x4E2D.
        EXPECT_NE(std::string(e.what()).find("U+4E2D"), std::string::npos) << e.what();
    }
    // The literal is split because a b right after \xAD would be read as a further hex digit. The
    // three bytes of one character give one question mark.
    EXPECT_EQ(Utf8ToCp1252Lossy("a\xE4\xB8\xAD"
                                "b"),
              "a?b");
}

// One name per client code page, with the bytes a client of that language
// holds for it.
struct PageCase {
    CodePage Page;
    const char* Utf8;
    const char* Bytes;
};
const PageCase kPageCases[] = {
    {CodePage::Cp1252, "Po\xC3\xA7\xC3\xA3o", "Po\xE7\xE3o"},
    {CodePage::Cp949, "\xEC\x9D\xB4\xEB\xA6\x84\xEC\x97\x86\xEB\x8A\x94\xEC\xB9\xB4\xEB\x93\x9C", // 이름없는카드
     "\xC0\xCC\xB8\xA7\xBE\xF8\xB4\xC2\xC4\xAB\xB5\xE5"},
    {CodePage::Cp936, "\xE7\xBA\xA2\xE8\x89\xB2\xE8\x8D\xAF\xE6\xB0\xB4",
     "\xBA\xEC\xC9\xAB\xD2\xA9\xCB\xAE"}, // 红色药水
    {CodePage::Cp950, "\xE7\xB4\x85\xE8\x89\xB2\xE8\x97\xA5\xE6\xB0\xB4",
     "\xAC\xF5\xA6\xE2\xC3\xC4\xA4\xF4"},                                                         // 紅色藥水
    {CodePage::Cp932, "\xE8\xB5\xA4\xE3\x83\x9D\xE3\x83\xBC\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3", // 赤ポーション
     "\x90\xD4\x83\x7C\x81\x5B\x83\x56\x83\x87\x83\x93"},
    {CodePage::Cp874, "\xE0\xB8\xA2\xE0\xB8\xB2\xE0\xB9\x81\xE0\xB8\x94\xE0\xB8\x87", "\xC2\xD2\xE1\xB4\xA7"}, // ยาแดง
    {CodePage::Cp1250, "\xC5\xBB\xC3\xB3\xC5\x82ty", "\xAF\xF3\xB3ty"},                     // Żółty
    {CodePage::Cp1251, "\xD0\x97\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xB5", "\xC7\xE5\xEB\xFC\xE5"}, // Зелье
};

TEST(Encoding, OneNamePerClientCodePage) {
    for (const PageCase& c : kPageCases) {
        const std::string_view number = CodePageRow(c.Page).Number;
        EXPECT_EQ(EncodeText(c.Page, c.Utf8), c.Bytes) << number;
        EXPECT_EQ(DecodeText(c.Page, c.Bytes), c.Utf8) << number;
        EXPECT_EQ(CodePageOfNumber(number), c.Page);
        // Markup and digits around the text are the same bytes in every page.
        EXPECT_EQ(EncodeText(c.Page, std::string("12#^777777") + c.Utf8 + "#\r\n"),
                  std::string("12#^777777") + c.Bytes + "#\r\n")
            << number;
    }
    // A page added to CodePageTable fails here until it gets a row above.
    EXPECT_EQ(CodePageTable.size(), std::size(kPageCases));
}

TEST(Encoding, EachPageRefusesWhatItLacksNamingCharacterAndPage) {
    struct Case {
        CodePage Page;
        const char* Utf8;
        const char* Code;
        const char* Name;
    };
    const Case cases[] = {
        {CodePage::Cp949, "\xC3\xA7\xC3\xA3o", "U+00E7", "CP949"},        // no ç in Korean
        {CodePage::Cp1251, "\xE4\xB8\x80", "U+4E00", "Windows-1251"},     // no CJK in Cyrillic
        {CodePage::Cp932, "\xEA\xB0\x80", "U+AC00", "CP932 (Shift-JIS)"}, // no Hangul in Japanese
        {CodePage::Cp874, "\xD0\x97", "U+0417", "CP874"},                 // no Cyrillic in Thai
        {CodePage::Cp1252, "\xC5\x81uk", "U+0141", "Windows-1252"},       // Ł is Central European
        {CodePage::Cp936, "\xF0\x9F\x98\x80", "U+1F600", "CP936 (GBK)"},  // emoji
    };
    for (const Case& c : cases) {
        try {
            EncodeText(c.Page, std::string("ab") + c.Utf8);
            // ADD_FAILURE, unlike FAIL, does not leave the function, so the remaining pages are
            // still tried.
            ADD_FAILURE() << c.Code << " accepted in " << c.Name;
        } catch (const UnwritableCharacter& e) {
            const std::string message = e.what();
            // "ab" fills bytes 0 and 1, so the position is a byte offset counted from 0. The CP949
            // text holds two characters that page lacks, ç and ã; the first one is named.
            EXPECT_EQ(message, "das Zeichen " + std::string(c.Code) + " bei Byte 2 gibt es in " + c.Name + " nicht");
            EXPECT_EQ(e.Page(), c.Page);
        }
        EXPECT_EQ(EncodeTextLossy(c.Page, std::string("ab") + c.Utf8 + "c").substr(0, 3), "ab?") << c.Code;
        EXPECT_NE(LacksCharacterText(0x4E00, c.Page).find(c.Name), std::string::npos);
    }
    EXPECT_THROW(EncodeText(CodePage::Cp949, "\xEC\x9D"), VeltrikError); // cut sequence
    try {
        EncodeText(CodePage::Cp949, "ab\xEC\x9D");
        ADD_FAILURE() << "a cut sequence accepted";
    } catch (const VeltrikError& e) {
        // A cut sequence is reported by its position alone: without a whole character there is no
        // code point to name.
        EXPECT_STREQ(e.what(), "bei Byte 2 beginnt kein UTF-8-Zeichen");
    }
}

TEST(Encoding, BytesThatBeginNoCharacterDecodeAsReplacement) {
    // A lead byte at the end, and a lead byte followed by no trail byte.
    EXPECT_EQ(DecodeText(CodePage::Cp949, "a\xC0"), "a\xEF\xBF\xBD");
    // The replacement stands for the lead byte alone. The # is no trail byte and stays, so markup
    // after a broken character is not swallowed.
    EXPECT_EQ(DecodeText(CodePage::Cp932, "\x81#x"), "\xEF\xBF\xBD#x");
    // Windows-1252 has no such byte: the undefined ones are C1 controls.
    EXPECT_EQ(DecodeText(CodePage::Cp1252, "\x81\x9D"), "\xC2\x81\xC2\x9D");
}

TEST(Encoding, RecodingBetweenPages) {
    // é is E9 in both pages, so the bytes stay the same. Plain ASCII passes into the Cyrillic
    // page, while the Korean one has no é, and recoding throws instead of writing a question mark.
    EXPECT_EQ(RecodeText(CodePage::Cp1252, CodePage::Cp1250, "Caf\xE9"), "Caf\xE9");
    EXPECT_EQ(RecodeText(CodePage::Cp1252, CodePage::Cp1251, "Zelie 12"), "Zelie 12");
    EXPECT_THROW(RecodeText(CodePage::Cp1252, CodePage::Cp949, "Caf\xE9"), UnwritableCharacter);
}

TEST(Encoding, CodePageNumbersAreExact) {
    // The whole text must equal a page number: "9490" and "0949" contain 949 and are refused, as
    // are blanks and prefixes.
    for (const char* text : {"", "1252 ", " 949", "cp949", "CP949", "9490", "0949", "utf-8"})
        EXPECT_FALSE(CodePageOfNumber(text).has_value()) << text;
    EXPECT_EQ(CodePageNumbers(), "1252, 949, 936, 950, 932, 874, 1250, 1251");
}
