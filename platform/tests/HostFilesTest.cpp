#include "platform/base/HostFiles.h"

#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Arguments reach the program as they are: quotes, semicolons and dollar signs are never read by a
// shell, so a name from a source file cannot turn into a second command.
TEST(HostProgram, ArgumentsArePassedWordForWordWithoutAShell) {
    std::string output;
    const std::string tricky = "it's; echo hacked $(id) `id` > /dev/null";
    ASSERT_EQ(platform::RunHostProgram({"printf", "%s|%s", tricky, "two words"}, output), 0);
    EXPECT_EQ(output, tricky + "|two words");
}

TEST(HostProgram, AnswersTheExitStatusOrMinusOneWhenNothingRan) {
    std::string output = "stale";
    EXPECT_EQ(platform::RunHostProgram({"false"}, output), 1);
    EXPECT_EQ(output, "");
    EXPECT_EQ(platform::RunHostProgram({"tsq-no-such-program-anywhere"}, output), -1);
    EXPECT_EQ(platform::RunHostProgram({}, output), -1);
}

TEST(HostProgram, GathersLongOutputWhole) {
    std::string output;
    // More than a pipe holds at once, so the reader must keep draining while the program writes.
    ASSERT_EQ(platform::RunHostProgram({"head", "-c", "300000", "/dev/zero"}, output), 0);
    EXPECT_EQ(output.size(), 300000u);
}

TEST(HostDirectory, ListsNamesSortedOrFilesBelowWithRelativePaths) {
    const std::string root = platform::MakeHostTempDirectory("hostlist");
    platform::MakeHostDirectories(root + "/b/deep");
    platform::WriteHostFileAtomic(root + "/c.txt", std::vector<uint8_t>{1});
    platform::WriteHostFileAtomic(root + "/a.txt", std::vector<uint8_t>{2});
    platform::WriteHostFileAtomic(root + "/b/deep/x.bin", std::vector<uint8_t>{3});
    ASSERT_TRUE(platform::MakeHostSymbolicLink(root + "/b", root + "/link"));
    EXPECT_EQ(platform::ListHostDirectory(root), (std::vector<std::string>{"a.txt", "b", "c.txt", "link"}));
    EXPECT_EQ(platform::ListHostDirectory(root, true), (std::vector<std::string>{"a.txt", "b/deep/x.bin", "c.txt"}))
        << "links are not followed";
    EXPECT_TRUE(platform::RemoveHostFile(root + "/a.txt"));
    EXPECT_FALSE(platform::RemoveHostFile(root + "/a.txt"));
    EXPECT_FALSE(platform::HostPathExists(root + "/a.txt"));
    EXPECT_THROW(platform::ListHostDirectory(root + "/missing"), CFileException);
    platform::RemoveHostTree(root);
}

} // namespace
