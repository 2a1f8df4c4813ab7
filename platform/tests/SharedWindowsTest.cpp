#include "platform/user/SharedWindows.h"
#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Window.h"

#include <csignal>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Shares this process's windows and shows one titled "TSQ", as a first copy of the program does.
void ShowSharedWindow() {
    platform::ShareTopLevelWindows(true);
    WNDCLASS wc;
    wc.lpszClassName = "MainFrame";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(&wc);
    CreateWindow("MainFrame", "TSQ", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
}

// A second process over the same machine root: it shows a window titled "TSQ" and waits to be
// raised by the test process, exiting 0 when it was.
[[noreturn]] void RunFirstCopy() {
    int code = 1;
    try {
        platform::HeadlessSession session(1000);
        ShowSharedWindow();
        for (int i = 0; i < 400 && session.Backend().RaiseCount() == 0; ++i) {
            session.Clock().Advance(300);
            session.DispatchPending();
            ::usleep(10000);
        }
        code = session.Backend().RaiseCount() == 1 ? 0 : 2;
        platform::ShareTopLevelWindows(false);
    } catch (...) {
        code = 3;
    }
    ::_exit(code);
}

// The first copy's window once it is up (it starts in its own process), or null after 4 s.
HWND WaitForFirstCopy() {
    HWND found = nullptr;
    for (int i = 0; i < 400 && !found; ++i) {
        found = FindWindow(nullptr, "TSQ");
        if (!found)
            ::usleep(10000);
    }
    return found;
}

TEST(SharedWindowsTest, ASecondCopyFindsTheFirstByTitleAndRaisesIt) {
    platform::ScopedTestMachine machine;
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0)
        RunFirstCopy();

    platform::HeadlessSession session;
    platform::ShareTopLevelWindows(true);
    HWND found = WaitForFirstCopy();
    ASSERT_NE(found, nullptr) << "the first copy's window was not found";
    EXPECT_TRUE(IsWindow(found));
    EXPECT_EQ(FindWindow("mainframe", "TSQ"), found) << "class names ignore case across programs too";
    EXPECT_EQ(FindWindow(nullptr, "Other"), nullptr);
    EXPECT_TRUE(BringWindowToTop(found));

    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the first copy was not raised";
    EXPECT_FALSE(IsWindow(found)) << "its program has ended";
    EXPECT_EQ(FindWindow(nullptr, "TSQ"), nullptr);
    platform::ShareTopLevelWindows(false);
}

// A copy killed while its window was up, not yet reaped by its parent (a zombie): its window is
// gone with it, so the next copy starts instead of raising a window nobody shows.
TEST(SharedWindowsTest, ACopyKilledAndNotYetReapedHasNoWindows) {
    platform::ScopedTestMachine machine;
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0)
        RunFirstCopy();

    platform::HeadlessSession session;
    platform::ShareTopLevelWindows(true);
    HWND found = WaitForFirstCopy();
    ASSERT_NE(found, nullptr) << "the first copy's window was not found";
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    siginfo_t info{};
    // Wait for its end without reaping it: it stays a zombie meanwhile.
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(first), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(FindWindow(nullptr, "TSQ"), nullptr) << "a zombie's window was taken for a running copy";
    EXPECT_FALSE(IsWindow(found));
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    platform::ShareTopLevelWindows(false);
}

// A copy whose main thread has ended while another of its threads is still being torn down still
// holds its files (its program file among them) and its windows: it has not ended yet. Only once
// its last thread is gone, reaped or not, has it.
TEST(SharedWindowsTest, ACopyWhoseMainThreadEndedFirstHasNotEndedYet) {
    platform::ScopedTestMachine machine;
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    pid_t first = ::fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        ::close(release[1]);
        platform::HeadlessSession session(1000);
        ShowSharedWindow();
        static int fd = release[0];
        pthread_t lingering;
        pthread_create(
            &lingering, nullptr,
            [](void*) -> void* {
                char byte;
                (void)!::read(fd, &byte, 1);
                ::_exit(0);
            },
            nullptr);
        ::syscall(SYS_exit, 0); // the leader thread alone ends, first, its objects left as they are
    }
    ::close(release[0]);
    platform::HeadlessSession session;
    platform::ShareTopLevelWindows(true);
    HWND found = WaitForFirstCopy();
    ASSERT_NE(found, nullptr) << "the first copy's window was not found";
    std::string state;
    for (int i = 0; i < 400 && state != "Z"; ++i) { // the leader's end
        std::vector<uint8_t> stat = platform::ReadHostFile("/proc/" + std::to_string(first) + "/stat");
        const std::string text(stat.begin(), stat.end());
        state = text.substr(text.rfind(')') + 2, 1);
        if (state != "Z")
            ::usleep(10000);
    }
    ASSERT_EQ(state, "Z");
    EXPECT_EQ(FindWindow(nullptr, "TSQ"), found) << "a copy still running its last thread was taken for ended";
    ASSERT_EQ(::write(release[1], "x", 1), 1);
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(first), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(FindWindow(nullptr, "TSQ"), nullptr);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    ::close(release[1]);
    platform::ShareTopLevelWindows(false);
}

TEST(SharedWindowsTest, WithoutSharingOnlyThisProgramsWindowsAreSeen) {
    platform::HeadlessSession session;
    ASSERT_FALSE(platform::SharingTopLevelWindows());
    EXPECT_EQ(FindWindow(nullptr, "TSQ"), nullptr);
    EXPECT_FALSE(BringWindowToTop(reinterpret_cast<HWND>(uintptr_t{1} << 62 | (uintptr_t{1} << 32) | 0x1000)));
}

namespace shared_windows_link_test {

// A link planted where the window list's temporary file used to be: the list is still written and
// the link's target is untouched.
TEST(SharedWindowsTest, ALinkBesideTheListIsNeverWrittenThrough) {
    platform::ScopedTestMachine machine;
    const std::string folder = machine.Root() + "/windows";
    platform::MakeHostDirectories(folder);
    const std::string victim = machine.Root() + "/victim.txt";
    const std::string text = "someone else's file\n";
    platform::WriteHostFileAtomic(victim, text.data(), text.size());
    const std::string list = folder + "/" + std::to_string(::getpid()) + ".txt";
    ASSERT_TRUE(platform::MakeHostSymbolicLink(victim, list + ".tmp"));

    platform::HeadlessSession session;
    platform::ShareTopLevelWindows(true);
    WNDCLASS wc;
    wc.lpszClassName = "MainFrame";
    wc.lpfnWndProc = DefWindowProc;
    RegisterClass(&wc);
    HWND window = CreateWindow("MainFrame", "Listed", WS_POPUP | WS_VISIBLE, 0, 0, 64, 48, nullptr, 0, nullptr);
    ASSERT_NE(window, nullptr);
    const std::vector<uint8_t> written = platform::ReadHostFile(list);
    EXPECT_NE(std::string(written.begin(), written.end()).find("Listed"), std::string::npos);
    const std::vector<uint8_t> after = platform::ReadHostFile(victim);
    EXPECT_EQ(std::string(after.begin(), after.end()), text);
    DestroyWindow(window);
    platform::ShareTopLevelWindows(false);
}

} // namespace shared_windows_link_test

} // namespace
