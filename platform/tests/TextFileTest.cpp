/*
 * Checks text-mode files on the emulated machine: CR LF reads as LF, LF is written as CR LF, and
 * Ctrl+Z ends the text. Pieces saves raw bytes and collects what repeated Gets calls return, so
 * its callers must first have a ScopedTestMachine alive. SplitTextLines is checked apart from
 * that, on bytes in memory.
 */
#include "platform/machine/TextFile.h"

#include <gtest/gtest.h>

#include "platform/machine/Machine.h"

#include <string>
#include <vector>

namespace {

// Gets returns false both at the end of the file and on failure, so Error is asked after the loop
// to tell the two apart.
std::vector<std::string> Pieces(const std::string& bytes, int size) {
    platform::SafeSaveBytes("C:\\T.TXT", std::vector<uint8_t>(bytes.begin(), bytes.end()));
    platform::TextFile file;
    EXPECT_TRUE(file.Open("C:\\T.TXT", "r"));
    std::vector<std::string> pieces;
    std::vector<char> buffer(static_cast<size_t>(size));
    while (file.Gets(buffer.data(), size))
        pieces.emplace_back(buffer.data());
    EXPECT_FALSE(file.Error());
    return pieces;
}

TEST(TextFileTest, ReadsCrLfAsLf) {
    platform::ScopedTestMachine machine;
    using V = std::vector<std::string>;
    EXPECT_EQ(Pieces("one\r\ntwo\r\n", 64), (V{"one\n", "two\n"}));
    EXPECT_EQ(Pieces("lone\rcr\r\nlast", 64), (V{"lone\rcr\n", "last"}));
    // The escape ends at "h" because that is no hex digit; a text starting with a to f would be
    // taken into the number.
    EXPECT_EQ(Pieces("stop\r\n\x1Ahidden\r\n", 64), (V{"stop\n"}));
    // A size of 4 leaves three characters and the terminating null. The line end counts as one
    // character, so "g\n" fits in the last piece.
    EXPECT_EQ(Pieces("abcdefg\r\n", 4), (V{"abc", "def", "g\n"}));
    EXPECT_EQ(Pieces("", 64), V{});
    // A CR LF split across the reader's chunks still reads as one LF.
    std::string longLine = std::string(4095, 'x') + "\r\nend";
    // The CR is at offset 4095 and the LF at 4096, either side of a 4096-byte boundary. The buffer
    // of 8192 keeps Gets itself from cutting the line.
    EXPECT_EQ(Pieces(longLine, 8192), (V{std::string(4095, 'x') + "\n", "end"}));
}

TEST(TextFileTest, WritesLfAsCrLfAndRewinds) {
    platform::ScopedTestMachine machine;
    platform::TextFile file;
    ASSERT_TRUE(file.Open("C:\\W.TXT", "w"));
    ASSERT_TRUE(file.Puts("[rename]\nNUL=C:\\X\n"));
    file.Close();
    ASSERT_TRUE(file.Open("C:\\W.TXT", "a"));
    ASSERT_TRUE(file.Puts("more\n"));
    file.Close();
    std::vector<uint8_t> bytes = platform::ReadWholeFile("C:\\W.TXT");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "[rename]\r\nNUL=C:\\X\r\nmore\r\n");
    ASSERT_TRUE(file.Open("C:\\W.TXT", "r"));
    char line[64];
    ASSERT_TRUE(file.Gets(line, sizeof line));
    ASSERT_TRUE(file.Gets(line, sizeof line));
    // Two lines have been read, so getting the first again proves the position moved back.
    file.Rewind();
    ASSERT_TRUE(file.Gets(line, sizeof line));
    EXPECT_STREQ(line, "[rename]\n");
    EXPECT_FALSE(file.Puts("x")); // opened for reading
    EXPECT_FALSE(file.Open("C:\\NO\\SUCH\\FILE.TXT", "r"));
    EXPECT_FALSE(file.Open("C:\\W.TXT", "rb+"));
}

TEST(TextFileTest, SplitTextLinesTable) {
    struct Case {
        std::string bytes;
        bool stopAtCtrlZ;
        std::vector<std::string> lines;
    };
    // A line end closes a line and does not open another, so "b\n" gives no empty last line. A CR
    // as the very last byte is dropped even without its LF.
    const std::vector<Case> cases = {
        {"", false, {}},
        {"a\r\nb\n", false, {"a", "b"}},
        {"a\nb", false, {"a", "b"}},
        {"a\nb\r", false, {"a", "b"}},
        {"a\n\nb\n", false, {"a", "", "b"}},
        {"a\rb\n", false, {"a\rb"}}, // a lone CR stays inside its line
        {"x\ny\x1Az\n", true, {"x", "y"}},
        {"x\ny\x1Az\n", false, {"x", "y\x1Az"}},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> bytes(c.bytes.begin(), c.bytes.end());
        EXPECT_EQ(platform::SplitTextLines(bytes, c.stopAtCtrlZ), c.lines) << testing::PrintToString(c.bytes);
    }
}

} // namespace
