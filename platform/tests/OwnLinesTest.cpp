// The one reader of the machine's own line files: numbering, byte-order mark and CR, the damage a
// parser notes, and the end of a reading a parser asks for.
#include "platform/machine/OwnLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct LinesRead {
    std::vector<std::string> lines;
    std::vector<platform::DamagedLine> damage;
};

// Every line as "number:text"; a line starting with '!' is damaged (twice when it starts "!!"),
// and the line "stop" ends the reading.
LinesRead ReadText(const std::string& text) {
    LinesRead seen;
    seen.damage = platform::ReadOwnLines(text, [&](platform::OwnLine& line) {
        seen.lines.push_back(std::to_string(line.Number()) + ":" + line.Text());
        if (line.Text().rfind("!", 0) == 0)
            line.Damaged("bad " + line.Text());
        if (line.Text().rfind("!!", 0) == 0)
            line.Damaged("worse");
        if (line.Text() == "stop")
            line.EndReading();
    });
    return seen;
}

TEST(OwnLinesTest, NumbersLinesWithoutTheirEnds) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", {}},
        {"one line end", "\n", {"1:"}},
        {"LF", "a\nb\n", {"1:a", "2:b"}},
        {"CR LF", "a\r\nb\r\n", {"1:a", "2:b"}},
        {"a last line without LF", "a\nb", {"1:a", "2:b"}},
        {"a last line with a CR alone", "a\r\nb\r", {"1:a", "2:b"}},
        {"blank lines count", "a\n\n\nb\n", {"1:a", "2:", "3:", "4:b"}},
        {"a CR inside a line stays", "a\rb\n", {"1:a\rb"}},
        {"only the one CR before LF goes", "a\r\r\n", {"1:a\r"}},
        {"a byte-order mark at the start",
         "\xEF\xBB\xBF"
         "a\r\nb\n",
         {"1:a", "2:b"}},
        {"a byte-order mark elsewhere is text",
         "a\n\xEF\xBB\xBF"
         "b\n",
         {"1:a", "2:\xEF\xBB\xBF"
                 "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const LinesRead seen = ReadText(c.text);
        EXPECT_EQ(seen.lines, c.lines);
        EXPECT_TRUE(seen.damage.empty());
    }
}

TEST(OwnLinesTest, CollectsTheDamageTheParserNotes) {
    const LinesRead seen = ReadText("good\n!one\r\ngood\n!!two\n");
    ASSERT_EQ(seen.damage.size(), 3u);
    EXPECT_EQ(seen.damage[0].line, 2);
    EXPECT_EQ(seen.damage[0].why, "bad !one");
    EXPECT_EQ(seen.damage[1].line, 4);
    EXPECT_EQ(seen.damage[1].why, "bad !!two");
    EXPECT_EQ(seen.damage[2].line, 4);
    EXPECT_EQ(seen.damage[2].why, "worse");
}

TEST(OwnLinesTest, AParserMayEndTheReading) {
    const LinesRead seen = ReadText("a\n!b\nstop\n!never read\nc\n");
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"1:a", "2:!b", "3:stop"}));
    ASSERT_EQ(seen.damage.size(), 1u);
    EXPECT_EQ(seen.damage[0].line, 2);
}

} // namespace
