#include "common/Encoding.h"
#include "common/Error.h"

#include <gtest/gtest.h>

using namespace veltrik;

TEST(Encoding, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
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
        EXPECT_EQ(Utf8ToCp1252Lossy("a" + bad + "b").front(), 'a');
    }
    try {
        Utf8ToCp1252("x\xE4\xB8\xAD");
        FAIL();
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find("U+4E2D"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Utf8ToCp1252Lossy("a\xE4\xB8\xAD"
                                "b"),
              "a?b");
}
