#include "platform/base/HostFiles.h"

#include "platform/base/Exceptions.h"
#include "platform/tests/support/NamedPipe.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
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

// Only a plain file is read: a folder, a pipe, a socket or a device is refused at once, the
// exception naming the file and saying what it is instead.
TEST(HostFiles, OnlyPlainFilesAreRead) {
    const std::string root = platform::MakeHostTempDirectory("hostplain");
    platform::MakeHostDirectories(root + "/folder");
    platform::WriteHostFileAtomic(root + "/plain", std::vector<uint8_t>{7});
    ScopedNamedPipe pipe(root + "/pipe");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = root + "/socket";
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::string path;
        const char* detail;
    } cases[] = {
        {root + "/folder", "a folder, not a file"},
        {root + "/pipe", "a pipe, not a file"},
        {socketPath, "a socket, not a file"},
        {"/dev/null", "a device, not a file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            platform::ReadHostFile(c.path);
            ADD_FAILURE() << "read";
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, CFileException::accessDenied);
            EXPECT_EQ(e.m_strFileName, c.path);
            EXPECT_EQ(e.m_strDetail, c.detail);
        }
    }
    EXPECT_EQ(platform::ReadHostFile(root + "/plain"), std::vector<uint8_t>{7});
    EXPECT_FALSE(pipe.Waited()) << "the read waited for the pipe's other end";
    ::close(listener);
    platform::RemoveHostTree(root);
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
