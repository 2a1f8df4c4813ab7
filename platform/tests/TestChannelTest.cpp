/*
 * Checks the line-based test channel through both of its outputs: the file named by
 * TSQ_TEST_CHANNEL and a sink installed for a scope. Each test first changes the environment
 * variable, then reloads the settings, then reopens the channel, and only after that calls
 * TestSay. ChannelFile does those steps for the tests that need a file and reads the lines back;
 * Words strips the prefix from a line so that the tests can compare the message alone.
 */
#include "platform/base/TestChannel.h"

#include "platform/base/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Points TSQ_TEST_CHANNEL at a fresh file for one test, and turns the channel off again after.
class ChannelFile {
public:
    ChannelFile() : mPath(std::filesystem::temp_directory_path() / ("tsq-channel-" + std::to_string(::getpid()))) {
        // The name depends only on the process id, so tests in one process reuse it. The channel
        // appends, and lines left from an earlier test would spoil the line counts.
        std::filesystem::remove(mPath);
        ::setenv("TSQ_TEST_CHANNEL", mPath.c_str(), 1);
        Reload();
    }
    ~ChannelFile() {
        ::unsetenv("TSQ_TEST_CHANNEL");
        // The channel is turned off before its file is removed.
        Reload();
        std::filesystem::remove(mPath);
    }
    std::vector<std::string> Lines() const {
        std::ifstream in(mPath);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    const std::filesystem::path& Path() const { return mPath; }

private:
    static void Reload() {
        platform::ReloadSettings();
        platform::ReopenTestChannel();
    }
    std::filesystem::path mPath;
};

// The words of a line, after its time, process and program.
std::string Words(const std::string& line, long long* ms = nullptr, int* pid = nullptr) {
    std::istringstream in(line);
    long long time = 0;
    int process = 0;
    std::string program;
    in >> time >> process >> program;
    if (ms)
        *ms = time;
    if (pid)
        *pid = process;
    std::string rest;
    std::getline(in, rest);
    // substr(1) on an empty string would throw, so a line with no words is returned as it is.
    return rest.empty() ? rest : rest.substr(1);
}

} // namespace

TEST(TestChannelTest, OffWithoutTheSettingAndSaysNothing) {
    ::unsetenv("TSQ_TEST_CHANNEL");
    platform::ReloadSettings();
    platform::ReopenTestChannel();
    EXPECT_FALSE(platform::TestChannelOn());
    platform::TestSay("window %d", 1); // goes nowhere, and does not fail
}

TEST(TestChannelTest, EachLineNamesTheProcessAndIsAppendedWhole) {
    ChannelFile file;
    ASSERT_TRUE(platform::TestChannelOn());
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                platform::TestSay("computer thinking %d %d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();
    platform::TestSay("box %s", "Choose User");

    const std::vector<std::string> lines = file.Lines();
    // 4 threads times 50 lines, plus the "box" line, make 201. Two lines run together would lower
    // the count, and a torn one would fail the checks on its number, process or words.
    ASSERT_EQ(lines.size(), 201u);
    for (const std::string& line : lines) {
        long long ms = 0;
        int pid = 0;
        const std::string words = Words(line, &ms, &pid);
        EXPECT_GT(ms, 0);
        EXPECT_EQ(pid, ::getpid()) << line;
        EXPECT_TRUE(words.rfind("computer thinking ", 0) == 0 || words == "box Choose User") << line;
    }
    // The threads are joined before this line is said, so it must come last.
    EXPECT_EQ(Words(lines.back()), "box Choose User");
}

TEST(TestChannelTest, AnOverlongLineIsCutAndStillEndsTheLine) {
    ChannelFile file;
    const std::string title(2000, 'x');
    platform::TestSay("box %s", title.c_str());
    platform::TestSay("box-closed short");
    const std::vector<std::string> lines = file.Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The limit covers the prefix as well as the words. That the next message stands alone in
    // lines[1] shows the cut line kept its line end.
    EXPECT_LT(lines[0].size(), 700u);
    EXPECT_EQ(Words(lines[1]), "box-closed short");
}

TEST(TestChannelTest, AnInstalledSinkHearsTheWordsAndIsPutBack) {
    ::unsetenv("TSQ_TEST_CHANNEL");
    platform::ReloadSettings();
    platform::ReopenTestChannel();
    std::vector<std::string> heard;
    {
        // With the variable unset, the sink alone turns the channel on. It receives the formatted
        // words without the time, process and program.
        platform::ScopedTestChannelSink sink([&](const std::string& words) { heard.push_back(words); });
        EXPECT_TRUE(platform::TestChannelOn());
        platform::TestSay("board %s", "idle");
    }
    EXPECT_FALSE(platform::TestChannelOn());
    platform::TestSay("board busy");
    EXPECT_EQ(heard, std::vector<std::string>{"board idle"});
}
