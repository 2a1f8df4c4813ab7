/*
 * Checks the Windows version, memory, display and message box answers that programs get from the
 * emulated system. Most of the system tests change a shared set of facts, through the setter
 * functions or directly, then ask through the Windows calls and see what comes back. Since those
 * facts outlive a test, such tests end with ResetSystemInfo, and the version test also clears its
 * environment variable and reloads the settings. The message box tests script their answers in a
 * headless session before each box opens. The last test covers how a backend is chosen.
 */
#include "platform/machine/SystemInfo.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "platform/machine/GlobalMemory.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Window.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(SystemInfoTest, VersionClassesFromTheSetting) {
    struct Case {
        const char* setting;
        platform::WindowsClass kind;
        // The top bit of the GetVersion word is clear for the NT class and set for the other two.
        bool highBit;
        int major;
        int minor;
        DWORD platformId;
    };
    const Case cases[] = {
        {"95", platform::WindowsClass::Windows95, true, 4, 0, VER_PLATFORM_WIN32_WINDOWS},
        {"nt", platform::WindowsClass::WindowsNT, false, 4, 0, VER_PLATFORM_WIN32_NT},
        {"win32s", platform::WindowsClass::Win32s, true, 3, 10, VER_PLATFORM_WIN32s},
        {"", platform::WindowsClass::Windows95, true, 4, 0, VER_PLATFORM_WIN32_WINDOWS}, // the default
    };
    for (const Case& c : cases) {
        if (*c.setting)
            ::setenv("TSQ_WINDOWS_VERSION", c.setting, 1);
        else
            ::unsetenv("TSQ_WINDOWS_VERSION");
        // The settings take in the environment first and the facts are reset after that, so the
        // facts start from this case's version.
        platform::ReloadSettings();
        platform::ResetSystemInfo();
        DWORD word = GetVersion();
        EXPECT_EQ((word & 0x80000000u) != 0, c.highBit) << c.setting;
        // The major version is in the lowest byte and the minor one above it, so 3.10 makes the
        // low word 0x0A03.
        EXPECT_EQ(LOBYTE(word), c.major) << c.setting;
        EXPECT_EQ(HIBYTE(LOWORD(word)), c.minor) << c.setting;
        EXPECT_EQ(platform::CurrentWindowsClass(), c.kind) << c.setting;
        OSVERSIONINFO info;
        ASSERT_TRUE(GetVersionEx(&info));
        EXPECT_EQ(info.dwPlatformId, c.platformId);
    }
    ::unsetenv("TSQ_WINDOWS_VERSION");
    platform::ReloadSettings();
    platform::ResetSystemInfo();
}

TEST(SystemInfoTest, ExplicitVersionsCarryTheirBuildNumbers) {
    platform::SetWindowsVersion(platform::WindowsClass::WindowsNT, 3, 51, 1057);
    // Build 1057 is 0x0421 in the high word; minor 51 is 0x33 and major 3 is the lowest byte.
    EXPECT_EQ(GetVersion(), 0x04213303u);
    OSVERSIONINFO info;
    ASSERT_TRUE(GetVersionEx(&info));
    EXPECT_EQ(info.dwBuildNumber, 1057u);

    platform::SetWindowsVersion(platform::WindowsClass::Windows95, 4, 0, 950);
    ASSERT_TRUE(GetVersionEx(&info));
    // On the 95 class the build field also carries the version, so only its low word is the build
    // number.
    EXPECT_EQ(info.dwBuildNumber & 0xFFFF, 950u);
    EXPECT_EQ(info.dwBuildNumber >> 16, 0x0400u) << "the version in the high word";

    info.dwOSVersionInfoSize = 10;
    EXPECT_FALSE(GetVersionEx(&info)) << "a record of another size";
    // Puts back the record's right size, so that the next refusal can only come from the missing
    // call.
    info.dwOSVersionInfoSize = 148;
    platform::Facts().hasVersionEx = false;
    EXPECT_FALSE(GetVersionEx(&info)) << "a system without the call";
    platform::ResetSystemInfo();
}

TEST(SystemInfoTest, MemoryFiguresAbove4GBClampInTheOldRecord) {
    const uint64_t big = 8ull << 30;
    // 8 GB in all with 6 GB free. Both exceed 32 bits and are clamped in the old record, but its
    // load of 25 percent must come from the full figures: the clamped ones are equal and would
    // give 0.
    platform::SetMemoryFigures(big, big / 4 * 3, 64ull << 20, 32ull << 20);
    MEMORYSTATUS old;
    GlobalMemoryStatus(&old);
    EXPECT_EQ(old.dwTotalPhys, 0xFFFFFFFFu);
    EXPECT_EQ(old.dwAvailPhys, 0xFFFFFFFFu);
    EXPECT_EQ(old.dwTotalPageFile, 64u << 20);
    EXPECT_EQ(old.dwMemoryLoad, 25u);
    MEMORYSTATUSEX full;
    ASSERT_TRUE(GlobalMemoryStatusEx(&full));
    EXPECT_EQ(full.ullTotalPhys, big);
    EXPECT_EQ(full.ullAvailPhys, big / 4 * 3);

    platform::SetMemoryFigures(8u << 20, 5u << 20, 4u << 20, 1u << 20);
    GlobalMemoryStatus(&old);
    // Figures that fit are passed on unclamped: 5 MB of memory and 1 MB of page file make 6 MB.
    EXPECT_EQ(old.dwAvailPhys + old.dwAvailPageFile, 6u << 20);
    platform::ResetSystemInfo();
    GlobalMemoryStatusEx(&full);
    EXPECT_GT(full.ullTotalPhys, 0u) << "the host's figures by default";
}

// The host's memory: the page file figures are what the system lets programs commit, so a machine
// without swap still has them.
TEST(SystemInfoTest, TheHostsMemoryFiguresComeFromMemInfo) {
    constexpr uint64_t MB = 1ull << 20;
    // With commit figures, the page file total is CommitLimit and the free part is CommitLimit
    // less Committed_AS: 1024 - 512 = 512 MB in the first case. In the second, 768 MB are
    // committed against a limit of 512, and the answer must be 0 and not an unsigned wrap to a
    // huge number.
    struct Case {
        const char* what;
        const char* text;
        // On the old kernel, available memory is free, buffers and cache: 128 + 64 + 256 = 448 MB.
        // The page file figures then add swap to memory: 1024 + 512 = 1536 in all and 448 + 384 =
        // 832 free. Without MemTotal there is no answer at all.
        std::optional<platform::MemoryFigures> expected;
    } cases[] = {
        {"no swap",
         "MemTotal:       2097152 kB\nMemFree:          262144 kB\nMemAvailable:   1572864 kB\nBuffers:     1024 kB\n"
         "SwapTotal:            0 kB\nSwapFree:             0 kB\nCommitLimit:    1048576 kB\nCommitted_AS:    524288 kB\n",
         platform::MemoryFigures{2048 * MB, 1536 * MB, 1024 * MB, 512 * MB}},
        {"overcommitted", "MemTotal: 1048576 kB\nMemAvailable: 524288 kB\nCommitLimit: 524288 kB\nCommitted_AS: 786432 kB\n",
         platform::MemoryFigures{1024 * MB, 512 * MB, 512 * MB, 0}},
        {"an old kernel: no MemAvailable, no commit figures",
         "MemTotal: 1048576 kB\nMemFree: 131072 kB\nBuffers: 65536 kB\nCached: 262144 kB\nSwapTotal: 524288 kB\n"
         "SwapFree: 393216 kB\n",
         platform::MemoryFigures{1024 * MB, 448 * MB, 1536 * MB, 832 * MB}},
        {"no MemTotal", "MemFree: 131072 kB\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<platform::MemoryFigures> m = platform::MemoryFiguresFromMemInfo(c.text);
        // Stops the test on a mismatch, so both values are present when the fields are compared
        // below.
        ASSERT_EQ(m.has_value(), c.expected.has_value());
        if (!m)
            continue;
        EXPECT_EQ(m->totalPhys, c.expected->totalPhys);
        EXPECT_EQ(m->availPhys, c.expected->availPhys);
        EXPECT_EQ(m->totalPageFile, c.expected->totalPageFile);
        EXPECT_EQ(m->availPageFile, c.expected->availPageFile);
    }

    // This machine's own figures, read again at each question.
    platform::ResetSystemInfo();
    MEMORYSTATUSEX status;
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_GT(status.ullTotalPhys, 0u);
    EXPECT_GT(status.ullAvailPhys, 0u);
    EXPECT_LE(status.ullAvailPhys, status.ullTotalPhys);
    EXPECT_GT(status.ullTotalPageFile, 0u) << "with or without swap";
    EXPECT_LE(status.ullAvailPageFile, status.ullTotalPageFile);
    EXPECT_TRUE(platform::Facts().memoryFromHost);
    // Figures set by a test replace the host's until the next reset, so they aren't overwritten
    // when the host would be read again.
    platform::SetMemoryFigures(16 * MB, 4 * MB, 32 * MB, 8 * MB);
    ASSERT_TRUE(GlobalMemoryStatusEx(&status));
    EXPECT_EQ(status.ullTotalPhys, 16 * MB) << "a test's figures stay";
    platform::ResetSystemInfo();
}

TEST(SystemInfoTest, GlobalBlocksFailWhenTheMachinesMemoryIsUsedUp) {
    platform::SetMemoryFigures(16u << 20, 6u << 20, 8u << 20, 4u << 20); // 10 MB available
    std::vector<HGLOBAL> blocks;
    // Thirty blocks would need 15 MB, so the loop has to end by a refusal and not by its count.
    for (int i = 0; i < 30; ++i) {
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 512u << 10);
        if (!block)
            break;
        blocks.push_back(block);
    }
    EXPECT_EQ(blocks.size(), 20u) << "ten megabytes hold twenty half-megabyte blocks";
    // Counts the requested sizes alone, with nothing added for bookkeeping.
    EXPECT_EQ(platform::GlobalBytesInUse(), 10u << 20);
    EXPECT_EQ(GlobalSize(blocks.front()), 512u << 10);
    EXPECT_NE(GlobalLock(blocks.front()), nullptr);
    // GlobalFree returns null on success and hands the handle back on failure, as it does for the
    // address of a local variable below.
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        EXPECT_EQ(GlobalFree(*it), nullptr);
    EXPECT_EQ(platform::GlobalBytesInUse(), 0u);
    int local = 0;
    EXPECT_EQ(GlobalFree(&local), &local) << "not one of ours";
    HGLOBAL zeroed = GlobalAlloc(GHND, 64);
    ASSERT_NE(zeroed, nullptr);
    // GHND asks for zeroed memory; the last of the 64 bytes shows that the clearing reaches the
    // end.
    EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(zeroed))[63], 0);
    GlobalFree(zeroed);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 0), nullptr);
    platform::ResetSystemInfo();
}

TEST(SystemInfoTest, DisplayModeSwitchesAndComesBack) {
    platform::ResetSystemInfo();
    // A reference to the shared facts, so the count read near the end includes the switches made
    // by the calls in between.
    platform::SystemFacts& f = platform::Facts();
    // The registry size is the desktop's own mode, to which a null mode returns. The screen size
    // is the current one and changes with each switch.
    f.registryWidth = f.screenWidth = 1024;
    f.registryHeight = f.screenHeight = 768;
    struct Case {
        const char* what;
        DWORD width, height, bits;
        DWORD flags;
        LONG result;
        int screenWidth;
    };
    // The order matters, as each row expects the screen width left by the rows before it: the
    // first three must leave 1024 alone and only the last switches.
    const Case cases[] = {
        {"test only", 640, 480, 0, CDS_TEST, DISP_CHANGE_SUCCESSFUL, 1024},
        {"unknown size", 720, 400, 0, CDS_FULLSCREEN, DISP_CHANGE_BADMODE, 1024},
        {"other depth", 640, 480, 16, CDS_FULLSCREEN, DISP_CHANGE_BADMODE, 1024},
        {"640 by 480", 640, 480, 0, CDS_FULLSCREEN, DISP_CHANGE_SUCCESSFUL, 640},
    };
    for (const Case& c : cases) {
        DEVMODE mode;
        // The depth field is marked as given only when the case has one; 0 bits means that the
        // depth is not asked for.
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | (c.bits ? DM_BITSPERPEL : 0);
        mode.dmPelsWidth = c.width;
        mode.dmPelsHeight = c.height;
        mode.dmBitsPerPel = c.bits;
        EXPECT_EQ(ChangeDisplaySettings(&mode, c.flags), c.result) << c.what;
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), c.screenWidth) << c.what;
    }
    EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024) << "back to the desktop's mode";
    // The switch to 640 by 480 and the way back. The test-only call and the two refused modes
    // don't count.
    EXPECT_EQ(f.displayModeChanges, 2);

    platform::SetWindowsVersion(platform::WindowsClass::WindowsNT);
    EXPECT_EQ(ChangeDisplaySettings(nullptr, 0), DISP_CHANGE_FAILED) << "not there outside the 95 class";
    platform::ResetSystemInfo();
}

TEST(SystemInfoTest, DisplayFactsAreSettable) {
    platform::ResetSystemInfo();
    EXPECT_EQ(platform::DisplayBitsPerPixel(), 8);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 480);
    platform::SetDisplayBitsPerPixel(4);
    // Written straight into the facts, and the next GetSystemMetrics call sees it, so no separate
    // update is needed.
    platform::Facts().screenWidth = 800;
    EXPECT_EQ(platform::DisplayBitsPerPixel(), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwProcessorType, PROCESSOR_INTEL_PENTIUM);
    platform::ResetSystemInfo();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
}

TEST(MessageBoxTest, HeadlessAnswersAsScriptedAndRecordsTheBox) {
    platform::HeadlessSession session;
    // Answers are queued and used in order, one for each box.
    session.Backend().ScriptMessageBoxAnswer(IDNO);
    session.Backend().ScriptMessageBoxAnswer(IDOK);
    EXPECT_EQ(MessageBox(nullptr, "Save the game?", "TSQ", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBox(nullptr, "Please insert the CD-ROM.", nullptr, MB_OK | MB_ICONEXCLAMATION), IDOK);
    const auto& calls = session.Backend().MessageBoxCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "Save the game?");
    EXPECT_EQ(calls[0].flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[1].caption, "Error") << "no caption given";

    // Both answers are used up by now. A box without one throws, so a test can't hang on a
    // question nobody will answer.
    EXPECT_THROW(MessageBox(nullptr, "unscripted", "TSQ", MB_OK), platform::HeadlessScriptError);
    session.Backend().ScriptMessageBoxAnswer(IDYES);
    EXPECT_THROW(MessageBox(nullptr, "OK only", "TSQ", MB_OK), platform::HeadlessScriptError)
        << "an answer the box has no button for";
    // No button set has this type, so the call fails with 0 where a missing answer would throw.
    EXPECT_EQ(MessageBox(nullptr, "bad type", "TSQ", 0x0F), 0);
}

TEST(MessageBoxTest, TheBoxTakesActivationFromItsOwnerAndGivesItBack) {
    platform::HeadlessSession session;
    std::vector<std::pair<UINT, WPARAM>> seen;
    WNDCLASS wc;
    wc.lpszClassName = "Frame";
    // Notes activation and enabling in the order they arrive and still passes every message on, so
    // the window behaves as usual.
    wc.lpfnWndProc = [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_ACTIVATE || m == WM_ENABLE)
            seen.push_back({m, w});
        return DefWindowProc(h, m, w, l);
    };
    RegisterClass(&wc);
    HWND frame = CreateWindow("Frame", "TSQ", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
    ASSERT_EQ(GetActiveWindow(), frame);
    // Creating the window has already activated it; clearing the list leaves only what the box
    // causes.
    seen.clear();
    bool disabledDuring = false;
    session.Backend().ScriptMessageBoxAnswer(IDOK);
    EXPECT_EQ(MessageBox(frame, "text", "TSQ", MB_OK), IDOK);
    // The owner is enabled again by the time MessageBox returns, so the recorded WM_ENABLE message
    // is the evidence that it was disabled meanwhile.
    disabledDuring = std::find(seen.begin(), seen.end(), std::make_pair(WM_ENABLE, WPARAM{FALSE})) != seen.end();
    EXPECT_TRUE(disabledDuring);
    EXPECT_EQ(GetActiveWindow(), frame);
    EXPECT_TRUE(IsWindowEnabled(frame));
    std::vector<std::pair<UINT, WPARAM>> activations;
    for (auto& s : seen)
        if (s.first == WM_ACTIVATE)
            activations.push_back(s);
    // Exactly one loss and one return of activation, in that order; a repeated message would fail
    // the comparison.
    std::vector<std::pair<UINT, WPARAM>> expected = {{WM_ACTIVATE, WA_INACTIVE}, {WM_ACTIVATE, WA_ACTIVE}};
    EXPECT_EQ(activations, expected);

    // An unscripted box fails the test but still gives the owner back.
    EXPECT_THROW(MessageBox(frame, "unscripted", "TSQ", MB_OK), platform::HeadlessScriptError);
    EXPECT_TRUE(IsWindowEnabled(frame));
    EXPECT_EQ(GetActiveWindow(), frame);
}

TEST(MessageBoxTest, ButtonsDefaultsAndCancelAnswers) {
    struct Case {
        UINT flags;
        int count;
        int first;
        // 0 means that the box has no answer for being cancelled, as with yes and no alone. A box
        // with only OK answers OK.
        int cancel;
        // A default button beyond the last one falls back to the first: the third button of a box
        // with only OK gives IDOK.
        int defaultAnswer;
    };
    const Case cases[] = {
        {MB_OK, 1, IDOK, IDOK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, 2, IDOK, IDCANCEL, IDCANCEL},
        {MB_YESNO, 2, IDYES, 0, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, 3, IDYES, IDCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, 2, IDRETRY, IDCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE, 3, IDABORT, 0, IDABORT},
        {MB_OK | MB_DEFBUTTON3, 1, IDOK, IDOK, IDOK},
    };
    for (const Case& c : cases) {
        int buttons[3] = {};
        EXPECT_EQ(platform::MessageBoxButtons(c.flags, buttons), c.count) << c.flags;
        EXPECT_EQ(buttons[0], c.first) << c.flags;
        EXPECT_EQ(platform::MessageBoxCancelAnswer(c.flags), c.cancel) << c.flags;
        EXPECT_EQ(platform::MessageBoxDefaultAnswer(c.flags), c.defaultAnswer) << c.flags;
    }
}

TEST(BackendTest, ProgramsNeverFallBackToHeadlessSilently) {
    // Nothing may be running, or CurrentBackend could return the earlier backend without looking
    // at the setting.
    platform::StopBackend();
    std::string saved = platform::Settings().backend;
    platform::Settings().backend = "sdl";
    EXPECT_THROW(platform::CurrentBackend(), CNotSupportedException);
    EXPECT_THROW(platform::StartBackend("sdl"), CNotSupportedException) << "not linked into this test";
    EXPECT_THROW(platform::StartBackend("vga"), CNotSupportedException);
    // Restored before the headless backend is started by name, which shows that the name passed in
    // is enough.
    platform::Settings().backend = saved;
    EXPECT_STREQ(platform::StartBackend("headless").Name(), "headless");
    platform::StopBackend();
}

} // namespace
