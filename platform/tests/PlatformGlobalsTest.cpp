// The platform's reset puts back what tests change: the clock, tracing, windows and classes, the
// system facts, the backend, the settings, the error mode and the last error.

#include "platform/testing/PlatformGlobals.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Settings.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/SystemInfo.h"
#include "platform/user/Backend.h"
#include "platform/user/Window.h"

namespace {

// Changes each piece of state first, resets once, then compares with what was noted at the start,
// so the reset has to undo them all together.
TEST(PlatformGlobals, ResetPutsBackAFreshProgramsState) {
    const platform::WindowsClass startClass = platform::CurrentWindowsClass();
    const bool startTracing = platform::IsTraceEnabled();
    const std::string startBackend = platform::Settings().backend;

    // Changed as tests change them, without undoing anything.
    platform::VirtualClock clock(500);
    // The platform now points at a local clock, and the trace sink below holds a reference to a
    // local vector. The reset has to let go of both before this test returns.
    platform::SetClockSource(&clock);
    std::vector<std::string> traced;
    platform::SetTraceSink([&traced](platform::TraceChannel, const std::string& line) { traced.push_back(line); });
    platform::SetTraceEnabled(!startTracing);
    // Picks a class that differs from the starting one whichever that is, so the later comparison
    // cannot pass by accident.
    platform::SetWindowsVersion(startClass == platform::WindowsClass::Win32s ? platform::WindowsClass::WindowsNT
                                                                             : platform::WindowsClass::Win32s);
    platform::InstallBackend(std::make_unique<platform::HeadlessBackend>());
    WNDCLASS wc{};
    wc.lpszClassName = "LeftBehind";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND window = CreateWindow("LeftBehind", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0, nullptr);
    ASSERT_TRUE(IsWindow(window));
    platform::Settings().backend = "changed";
    SetErrorMode(5);
    SetLastError(7);

    platform::ResetPlatformGlobals();

    EXPECT_EQ(platform::GetClockSource(), nullptr) << "the real clock";
    EXPECT_EQ(platform::IsTraceEnabled(), startTracing) << "tracing as the setting says";
    // Tracing is turned on so that the line really is printed: a sink left in place would put it
    // in traced.
    platform::SetTraceEnabled(true);
    platform::DebugPrint("to standard error, not the old sink");
    platform::SetTraceEnabled(startTracing);
    EXPECT_TRUE(traced.empty());
    EXPECT_EQ(platform::CurrentWindowsClass(), startClass);
    EXPECT_FALSE(platform::HasBackend());
    EXPECT_FALSE(IsWindow(window));
    // Registering a name that is already taken returns 0, so success shows that the first
    // registration has gone.
    EXPECT_NE(RegisterClass(&wc), 0) << "the class was forgotten";
    EXPECT_EQ(platform::Settings().backend, startBackend) << "read from the environment again";
    // SetErrorMode returns the previous mode, so 0 here means the 5 was cleared.
    EXPECT_EQ(SetErrorMode(0), 0u);
    EXPECT_EQ(GetLastError(), 0u);
}

} // namespace
