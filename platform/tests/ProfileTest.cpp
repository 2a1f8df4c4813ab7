/*
 * Writes INI entries through the profile calls and reads them back through the same calls, through
 * the platform's own helpers, or as raw file bytes where the layout matters. Each test gets a
 * machine of its own, so a file made in one test is not there in the next. The tests check
 * returned lengths as closely as text, because callers use the length to tell a cut result from a
 * whole one. Refused paths are checked on both sides: writes return false and reads fall back to
 * the caller's default.
 */
#include "platform/machine/Profile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

namespace {

class ProfileTest : public ::testing::Test {
protected:
    // Goes round the INI parser, so a test can compare line order, quotes and line ends exactly as
    // they are on the disk.
    std::string FileText(const char* path) {
        const auto bytes = platform::ReadWholeFile(path);
        return std::string(bytes.begin(), bytes.end());
    }
    // GoogleTest builds a new fixture object for each test, so this machine starts before the test
    // body and ends after it.
    platform::ScopedTestMachine machine;
};

TEST_F(ProfileTest, StringsAndIntsRoundTripAndKeepOtherLines) {
    const char* file = "C:\\TSQ\\TSQ.INI";
    CreateDirectory("C:\\TSQ", nullptr);
    platform::SafeSaveBytes(file, [] {
        const char text[] = "; written by hand\r\n[General]\r\nName = \"  Ann  \"\r\n\r\n[Other]\r\nx=1\r\n";
        // The minus one leaves out the literal's closing NUL, which would otherwise become a stray
        // byte at the end of the INI file.
        return std::vector<uint8_t>(text, text + sizeof text - 1);
    }());
    char buffer[64];
    // Section and key match without case, the blanks around the equals sign are dropped and the
    // quotes are taken off: two blanks, Ann and two blanks make 7.
    EXPECT_EQ(GetPrivateProfileString("general", "NAME", "", buffer, sizeof buffer, file), 7u);
    EXPECT_STREQ(buffer, "  Ann  ") << "quotes keep the blanks inside";

    ASSERT_TRUE(WritePrivateProfileString("General", "Level", "7", file));
    ASSERT_TRUE(WritePrivateProfileString("New", "Key", "value", file));
    EXPECT_EQ(GetPrivateProfileInt("General", "Level", 0, file), 7u);
    // The call returns an unsigned number, so a default of -3 comes back as 4294967293 and the
    // expected value needs the same cast.
    EXPECT_EQ(GetPrivateProfileInt("General", "Missing", -3, file), UINT(-3));
    // Number reading stops at the first character that is not a digit, so -12abc gives -12, while
    // the file keeps the full text.
    ASSERT_TRUE(WritePrivateProfileString("General", "Neg", "-12abc", file));
    EXPECT_EQ(int(GetPrivateProfileInt("General", "Neg", 0, file)), -12);
    EXPECT_EQ(GetPrivateProfileString("New", "Key", "", buffer, sizeof buffer, file), 5u);
    EXPECT_STREQ(buffer, "value");

    const std::string text = FileText(file);
    // Searching backwards from position 0 can only match at the start, so this compares a prefix.
    // New entries go after the section's last entry and before the blank line that parts it from
    // the next section.
    EXPECT_EQ(text.rfind("; written by hand\r\n[General]\r\nName = \"  Ann  \"\r\nLevel=7\r\nNeg=-12abc\r\n\r\n[Other]", 0), 0u)
        << text;

    // Key null removes the section, value null the key.
    ASSERT_TRUE(WritePrivateProfileString("Other", nullptr, nullptr, file));
    ASSERT_TRUE(WritePrivateProfileString("General", "Level", nullptr, file));
    EXPECT_EQ(GetPrivateProfileString("Other", "x", "gone", buffer, sizeof buffer, file), 4u);
    EXPECT_STREQ(buffer, "gone");
    EXPECT_EQ(GetPrivateProfileInt("General", "Level", 42, file), 42u);
    EXPECT_TRUE(WritePrivateProfileString(nullptr, nullptr, nullptr, file));
}

TEST_F(ProfileTest, ListsOfSectionsAndKeys) {
    const char* file = "LIST.INI"; // in the Windows folder
    WritePrivateProfileString("A", "one", "1", file);
    WritePrivateProfileString("B", "two", "2", file);
    WritePrivateProfileString("B", "three", "3", file);
    EXPECT_TRUE(platform::FileExists("C:\\WINDOWS\\LIST.INI"));
    char buffer[32];
    // A null section asks for the section names, each ended by a NUL, with one more NUL closing
    // the list. The count leaves out that last one: A, NUL, B, NUL is 4.
    const DWORD n = GetPrivateProfileString(nullptr, nullptr, nullptr, buffer, sizeof buffer, file);
    EXPECT_EQ(n, 4u);
    EXPECT_EQ(std::memcmp(buffer, "A\0B\0\0", 5), 0);
    EXPECT_EQ(GetPrivateProfileString("b", nullptr, nullptr, buffer, sizeof buffer, file), 10u);
    EXPECT_EQ(std::memcmp(buffer, "two\0three\0\0", 11), 0);
    // A list that does not fit returns the size less two, 6 - 2 = 4, and ends in two NULs. The
    // buffer still held the t and h of "three" at places 4 and 5, so the zeros there must come
    // from this call.
    EXPECT_EQ(GetPrivateProfileString("B", nullptr, nullptr, buffer, 6, file), 4u) << "a cut list";
    EXPECT_EQ(buffer[4], '\0');
    EXPECT_EQ(buffer[5], '\0');
}

TEST_F(ProfileTest, LongValuesAreKeptWholeAndBuffersAlwaysTerminated) {
    const std::string longValue(1000, 'v');
    const char* file = "C:\\LONG.INI";
    ASSERT_TRUE(WritePrivateProfileString("S", "K", longValue.c_str(), file));
    EXPECT_EQ(platform::ReadProfileString("S", "K", "", file), longValue);
    char small[8];
    // A single value that is cut returns the size less one: 7 characters and a NUL fill the 8
    // bytes.
    EXPECT_EQ(GetPrivateProfileString("S", "K", "", small, sizeof small, file), 7u);
    EXPECT_STREQ(small, "vvvvvvv");
    // The line break is stored as a blank. Kept as it is, it would end the line, and b=c would be
    // read back as an entry of its own.
    ASSERT_TRUE(WritePrivateProfileString("S", "Lines", "a\nb=c", file));
    EXPECT_EQ(platform::ReadProfileString("S", "Lines", "", file), "a b=c") << "a value cannot add an entry";
    EXPECT_FALSE(platform::ProfileHasKey("S", "b", file));
}

TEST_F(ProfileTest, PathsOf260CharactersOrMoreAreRefusedNotCut) {
    const std::string longPath = "C:\\" + std::string(253, 'd') + "\\X.INI"; // 262 characters
    ASSERT_GE(longPath.size(), 260u);
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", longPath.c_str()));
    char buffer[16];
    EXPECT_EQ(GetPrivateProfileString("S", "K", "dflt", buffer, sizeof buffer, longPath.c_str()), 4u);
    EXPECT_STREQ(buffer, "dflt");
    EXPECT_EQ(GetPrivateProfileInt("S", "K", 5, longPath.c_str()), 5u);
    EXPECT_FALSE(platform::FileExists("C:\\" + std::string(253, 'd').substr(0, 200)));
    // A drive that is not mounted and a path that climbs above the drive's root are refused in the
    // same way as a path that is too long.
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", "Q:\\NODRIVE.INI"));
    EXPECT_FALSE(WritePrivateProfileString("S", "K", "v", "C:\\..\\..\\ESCAPE.INI"));
}

TEST_F(ProfileTest, PresenceAndWinIni) {
    ASSERT_TRUE(WriteProfileString("Windows", "Empty", ""));
    EXPECT_TRUE(platform::ProfileHasKey("windows", "EMPTY", "WIN.INI"));
    EXPECT_FALSE(platform::ProfileHasKey("windows", "Other", "WIN.INI"));
    char buffer[8];
    // The default stands in for a missing key only. This key is there with no text, so the result
    // is length 0 and not "x".
    EXPECT_EQ(GetProfileString("Windows", "Empty", "x", buffer, sizeof buffer), 0u);
    EXPECT_EQ(GetProfileInt("Windows", "Missing", 9), 9u);
    EXPECT_TRUE(platform::FileExists("C:\\WINDOWS\\WIN.INI"));
}

} // namespace
