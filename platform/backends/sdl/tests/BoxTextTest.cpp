// The drawn message box's text: lines wrapped to the box, long paths broken where they can be read.
#include "platform/backends/sdl/BoxText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace box_text_test {

struct WrapCase {
    const char* name;
    std::string text;
    int width;
    std::vector<std::string> expected; // empty: only the general rules are checked
};

std::string Joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines)
        all += line;
    return all;
}

class BoxTextWrap : public testing::TestWithParam<WrapCase> {
protected:
    platform::sdl::BoxText text{14};
};

TEST_P(BoxTextWrap, EveryLineFitsAndNothingIsLost) {
    const WrapCase& c = GetParam();
    const std::vector<std::string> lines = text.Wrap(c.text, c.width);
    for (const std::string& line : lines)
        EXPECT_LE(text.Width(line), c.width) << line;
    if (!c.expected.empty()) {
        EXPECT_EQ(lines, c.expected);
    }
    // Breaking a word adds nothing and drops nothing; wrapping at a space drops only that space.
    std::string spaceless = c.text;
    std::erase(spaceless, ' ');
    std::erase(spaceless, '\n');
    std::string joined = Joined(lines);
    std::erase(joined, ' ');
    EXPECT_EQ(joined, spaceless);
}

// One word: no spaces to wrap at.
const std::string kLongFolder = "C:\\Games\\AFolderWithALongName\\AnotherQuiteLongFolderName\\"
                                "TessaryForTheWholeFamilyAndFriends\\Games";

INSTANTIATE_TEST_SUITE_P(
    Texts, BoxTextWrap,
    testing::Values(WrapCase{"WordsWrapAtSpaces", "Please insert the Tessary CD into any CD-ROM drive", 200, {}},
                    WrapCase{"ShortTextStaysOnOneLine", "OK to go on?", 380, {"OK to go on?"}},
                    WrapCase{"NewLinesEndLines", "One\nTwo", 380, {"One", "Two"}},
                    WrapCase{"LongPathBreaksAfterBackslashes", "Could not create [" + kLongFolder + "]", 300, {}},
                    WrapCase{"WordWithoutSeparatorsBreaksBetweenCharacters", std::string(120, 'W'), 150, {}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST(BoxText, ALongPathIsBrokenAfterItsBackslashes) {
    platform::sdl::BoxText text(14);
    const std::vector<std::string> lines = text.Wrap("[" + kLongFolder + "]", 300);
    ASSERT_GT(lines.size(), 1u);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].back(), '\\') << lines[i];
}

TEST(BoxText, TheWidestWordIsMeasured) {
    platform::sdl::BoxText text(14);
    EXPECT_EQ(text.WidestWord("a " + kLongFolder + " b"), text.Width(kLongFolder));
    EXPECT_EQ(text.WidestWord(""), 0);
}

// The box's text is in the machine's code page: 0x80 is the euro sign and 0x93/0x94 are curly
// quotes, not control characters without a glyph (as 0x81, which stands for nothing, is).
TEST(BoxTextCodePage, UpperHalfBytesAreDrawnAsTheirCharacters) {
    const platform::sdl::BoxText text{14};
    auto drawn = [&](const std::string& s) {
        std::vector<uint32_t> pixels(40 * 20, 0);
        text.Draw(platform::sdl::Argb{pixels.data(), 40, 20, 40}, 2, 15, s, 0xFFFFFFFFu);
        return pixels;
    };
    const std::vector<uint32_t> none = drawn("\x81");
    for (const char* s : {"\x80", "\x93", "\x94", "\xE9"}) {
        SCOPED_TRACE(int(static_cast<unsigned char>(s[0])));
        EXPECT_NE(drawn(s), none);
    }
    EXPECT_NE(drawn("\x93"), drawn("\x94"));
}

} // namespace box_text_test
