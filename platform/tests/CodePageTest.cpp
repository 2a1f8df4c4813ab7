#include "platform/base/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CodePage, ConvertsBetweenWindows1252AndUtf8BothWays) {
    struct Case {
        std::string ansi;
        std::string utf8;
    };
    const Case cases[] = {
        {"", ""},
        {"C:\\Games\\Morris", "C:\\Games\\Morris"},
        {"Spiele f\xFCr Kinder", "Spiele für Kinder"},
        {"Zo\xEB", "Zoë"},
        {"J\xFCrgen", "Jürgen"},
        {"\xC5se \xE6\xF8\xE5 \xDF", "Åse æøå ß"},
        {"\x80 \x8A\x9A \x8C\x9C \x9F \x92s \x93quoted\x94", "€ Šš Œœ Ÿ ’s “quoted”"}, // the code page's own 0x80-0x9F
        {"\xA0\xFF", "\u00A0ÿ"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::Utf8FromAnsi(c.ansi), c.utf8) << c.utf8;
        EXPECT_EQ(platform::AnsiFromUtf8(c.utf8), c.ansi) << c.utf8;
    }
}

TEST(CodePage, EveryByteWithACharacterComesBackAsItWas) {
    for (int b = 0; b < 256; ++b) {
        const std::string ansi(1, static_cast<char>(b));
        const char32_t unicode = platform::UnicodeOfAnsi(static_cast<unsigned char>(b));
        const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
        EXPECT_EQ(unicode == 0 && b != 0, undefined) << b;
        if (undefined) {
            EXPECT_EQ(platform::Utf8FromAnsi(ansi), std::nullopt) << b;
            continue;
        }
        EXPECT_EQ(platform::AnsiOfUnicode(unicode), static_cast<unsigned char>(b)) << b;
        const std::optional<std::string> utf8 = platform::Utf8FromAnsi(ansi);
        ASSERT_TRUE(utf8) << b;
        EXPECT_EQ(platform::AnsiFromUtf8(*utf8), ansi) << b;
    }
}

// What one side cannot hold is answered with nothing, never replaced or dropped.
TEST(CodePage, RefusesWhatTheOtherSideCannotHold) {
    const char* const utf8Refused[] = {
        "Łódź", // letters outside the code page
        "日本", // the same, three bytes each
        "emoji \U0001F600",
        "\xC3",             // a cut sequence
        "f\xFCr",           // Windows-1252 bytes are not UTF-8
        "\xC0\xAF",         // an overlong '/'
        "\xED\xA0\x80",     // a surrogate
        "\xF4\x90\x80\x80", // past U+10FFFF
        "\xC2\x81",         // U+0081, which no byte stands for
    };
    for (const char* text : utf8Refused)
        EXPECT_EQ(platform::AnsiFromUtf8(text), std::nullopt) << text;
    EXPECT_EQ(platform::Utf8FromAnsi("Name\x81"), std::nullopt);
    EXPECT_EQ(platform::AnsiOfUnicode(0x0141), std::nullopt);

    EXPECT_TRUE(platform::IsUtf8("Spiele für Kinder"));
    EXPECT_TRUE(platform::IsUtf8("Łódź"));
    EXPECT_FALSE(platform::IsUtf8("Spiele f\xFCr Kinder"));
    EXPECT_FALSE(platform::IsUtf8("\xE2\x82"));
}

} // namespace
