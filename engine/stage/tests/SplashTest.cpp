// The splash window on the virtual clock (its minimum and maximum times, input, the right button's
// extra second), the credits scroller (what it shows, what stops it, what it passes on, the quit it
// meets) and the standard colours.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/GdiHelpers.h"
#include "engine/stage/Splash.h"
#include "engine/stage/SystemProbes.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Resources.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/SystemInfo.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/Input.h"
#include "platform/user/WindowDC.h"

namespace {

// The width is even, so rows packed at one byte per pixel already meet the 16-bit row alignment
// CreateBitmap expects, and SplashBitmap can fill them without padding.
constexpr int kSplashWidth = 20, kSplashHeight = 10;
// The splash bitmap's pixel at (x, y): system palette indices, a pattern of the static colours.
uint8_t SplashPixel(int x, int y) { return uint8_t((x / 2 + y) % 2 ? 249 + (x + y) % 6 : 1 + (x * 3 + y) % 8); }

// Answers for id 1021 alone. Any other id gives null, which is how IsNotMadeWithoutItsBitmap gets
// a missing picture by asking for 999.
HBITMAP SplashBitmap(int32_t id) {
    if (id != 1021)
        return nullptr;
    std::vector<uint8_t> bits(size_t(kSplashWidth) * kSplashHeight);
    // The pattern stays within 1 to 8 and 249 to 254. For example (0, 0) gives 1, and (2, 0) gives
    // 249 + 2 = 251, so a shifted or blank picture does not match.
    for (int y = 0; y < kSplashHeight; ++y)
        for (int x = 0; x < kSplashWidth; ++x)
            bits[size_t(y) * kSplashWidth + size_t(x)] = SplashPixel(x, y);
    // CreateBitmap copies the pixels into the bitmap, so the vector may go when the function
    // returns.
    return CreateBitmap(kSplashWidth, kSplashHeight, 1, 8, bits.data());
}

// The loader is declared after the session, so it is destroyed first, while the session still
// exists. The tests take their splash picture from it by id.
class Splash : public testing::Test {
protected:
    platform::HeadlessSession session;
    ScopedBitmapResourceLoader loader{SplashBitmap};

    // The application's loop: every message is offered to the splash window first.
    int Pump() {
        // Counts the messages the splash took. PeekMessage does not wait, so the loop ends once
        // the queue is empty and the virtual clock is left to the test.
        int consumed = 0;
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A message the splash takes is neither translated nor dispatched, so the key that
            // closes it does not also act on the window behind it.
            if (CSplashWnd::PreTranslateAppMessage(&msg)) {
                ++consumed;
                continue;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return consumed;
    }
    // The top left corner of a centred splash: (640 - 20) / 2 = 310 and (480 - 10) / 2 = 235.
    static constexpr int kX = (640 - kSplashWidth) / 2, kY = (480 - kSplashHeight) / 2;
};

// One run of the timing test. Times count in milliseconds from the splash's creation, and the
// input must be listed in ascending order because the clock runs only forwards.
struct TimingCase {
    const char* name;
    uint32_t minimum, maximum;
    // Input at these times (ms after creation): 'k' key, 'l' left click, 'r' right press.
    std::vector<std::pair<uint32_t, char>> input;
    uint32_t stillUpAt;
    std::optional<uint32_t> goneBy; // none: only the owner closes it
    // How many messages PreTranslateAppMessage must take over the whole run.
    int consumed;
};

class SplashTiming : public Splash, public testing::WithParamInterface<TimingCase> {};

TEST_P(SplashTiming, ClosesAtItsTimeAndTakesInputOnlyAfterTheMinimum) {
    const TimingCase& c = GetParam();
    // The main frame, active, as when the shell shows the splash; keys go to it.
    WNDCLASS wc;
    wc.lpszClassName = "SplashTimingFrame";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND frame = CreateWindow("SplashTimingFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
    SetActiveWindow(frame);
    // On the heap because it deletes itself with its window. After a close the raw pointer is
    // dead, so the checks use the window handle and the owner slot instead.
    auto* splash = new CSplashWnd;
    CSplashWnd* owner = splash;
    splash->SetAutoDelete(true);
    splash->SetOwnerSlot(&owner);
    ASSERT_TRUE(splash->Create(frame, 1021, c.minimum, c.maximum));
    HWND window = splash->Window();
    const uint32_t start = session.Now();
    // Turns a time since creation into what is left to run: at 400 ms, runTo(600) runs 200 more.
    // The subtraction is unsigned, so the target must not lie in the past.
    auto runTo = [&](uint32_t at) { session.RunFor(at - (session.Now() - start)); };
    // Still up at its moment, which is checked before any later input.
    bool checked = false;
    auto check = [&] {
        runTo(c.stillUpAt);
        EXPECT_TRUE(IsWindow(window)) << "closed before " << c.stillUpAt << " ms";
        checked = true;
    };
    int consumed = 0;
    for (const auto& [at, what] : c.input) {
        // Without this the clock would already be past the moment to check. With inputs at 400 and
        // 600 and stillUpAt 599, the check runs between the two, just before the key that closes
        // the splash.
        if (!checked && c.stillUpAt < at)
            check();
        runTo(at);
        // Once the splash has gone, further input would land on the frame and say nothing about
        // the splash.
        if (!IsWindow(window))
            break;
        if (what == 'k') {
            // The key goes to the active frame, not to the splash, so the splash can learn of it
            // only through the PreTranslateAppMessage call in Pump.
            session.KeyDown(VK_SPACE);
            session.KeyUp(VK_SPACE);
        } else {
            // Five pixels in from the corner is inside the 20 x 10 picture, so the click hits the
            // splash itself.
            session.Click(kX + 5, kY + 5, what == 'r' ? platform::MouseButton::Right : platform::MouseButton::Left);
        }
        // Pumped at once, before the clock moves on, so the input is handled at the time the case
        // names.
        consumed += Pump();
    }
    if (!checked)
        check();
    if (c.goneBy) {
        runTo(*c.goneBy);
        EXPECT_FALSE(IsWindow(window)) << "still up at " << *c.goneBy << " ms";
        EXPECT_EQ(owner, nullptr) << "the owner's pointer is cleared";
    } else {
        // With both times zero no timer is set. A further minute passes without a close, and then
        // destroying the window by hand must clear the owner's pointer just as a timed close does.
        EXPECT_EQ(splash->Timer(), 0u);
        session.RunFor(60000);
        EXPECT_TRUE(IsWindow(window));
        DestroyWindow(window);
        EXPECT_EQ(owner, nullptr);
    }
    EXPECT_EQ(consumed, c.consumed);
}

// The timed closes are given 250 ms after the limit to happen. Two right presses move the limit
// from 1000 to 3000 ms, hence 2999 and 3250; a maximum of 300 under a minimum of 800 counts as
// 800, hence 799 and 1050. In the input case the click at 400 comes before the minimum of 500 and
// is ignored, while the key at 600 closes the window by 601 and counts as one consumed message.
INSTANTIATE_TEST_SUITE_P(Cases, SplashTiming,
                         testing::Values(
                             // As the shell shows it: input never closes it, it goes between 1000 and 1250 ms.
                             TimingCase{"ShellsSplash", 0, 1000, {{100, 'k'}, {500, 'l'}, {990, 'k'}}, 999, 1250, 0},
                             TimingCase{"EachRightPressAddsASecond", 0, 1000, {{300, 'r'}, {600, 'r'}}, 2999, 3250, 0},
                             TimingCase{"NoTimesNoTimer", 0, 0, {{100, 'l'}, {5000, 'k'}}, 30000, std::nullopt, 0},
                             TimingCase{
                                 "InputAfterTheMinimumClosesAndIsConsumed", 500, 2000, {{400, 'l'}, {600, 'k'}}, 599, 601, 1},
                             TimingCase{"MaximumBelowMinimumTakesTheMinimum", 800, 300, {}, 799, 1050, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

class SplashGolden : public Splash {};

TEST_F(SplashGolden, ShowsItsBitmapCentredOnTopWithoutTakingActivation) {
    WNDCLASS wc;
    wc.lpszClassName = "SplashTestFrame";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND frame = CreateWindow("SplashTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
    SetActiveWindow(frame);
    CSplashWnd splash;
    ASSERT_TRUE(splash.Create(frame, 1021, 0, 1000));
    // Paints now, without running the message loop or the clock, so the screen can be read
    // straight away.
    UpdateWindow(splash.Window());
    RECT rect;
    GetWindowRect(splash.Window(), &rect);
    EXPECT_EQ(rect.left, kX);
    EXPECT_EQ(rect.top, kY);
    // The window is as wide as the bitmap although its style has a border, so the picture's pixel
    // (0, 0) is expected at the window's own corner.
    EXPECT_EQ(rect.right - rect.left, kSplashWidth);
    EXPECT_EQ(GetWindowStyle(splash.Window()), WS_POPUP | WS_BORDER | WS_VISIBLE);
    EXPECT_EQ(WindowFromPoint(POINT{kX + 1, kY + 1}), splash.Window()) << "on top of its owner";
    platform::Surface8 shown(kSplashWidth, kSplashHeight), expected(kSplashWidth, kSplashHeight);
    for (int y = 0; y < kSplashHeight; ++y)
        for (int x = 0; x < kSplashWidth; ++x) {
            // The indices are read back from the screen and compared under one palette on both
            // sides, so a difference can come only from the pixels.
            shown.At(x, y) = platform::ScreenSurface().At(kX + x, kY + y);
            expected.At(x, y) = SplashPixel(x, y);
        }
    EXPECT_EQ(platform::ExplainImageMismatch("splash", shown, platform::HardwarePalette(), expected, platform::HardwarePalette()),
              "");
    // The splash was made with a minimum of 0, so the click does not close it; it goes through the
    // normal dispatch, where activation could happen.
    session.Click(kX + 3, kY + 3);
    Pump();
    EXPECT_EQ(GetActiveWindow(), frame) << "a click on the splash does not activate it";
}

TEST_F(Splash, WhatWaitsForItRunsOnceTheLastSplashHasGoneUnlessCancelled) {
    int ranAtOnce = 0;
    // WhenGone returns 0 when it ran the call on the spot, and otherwise a non-zero id that
    // CancelWhenGone accepts.
    EXPECT_EQ(CSplashWnd::WhenGone([&] { ++ranAtOnce; }), 0u);
    EXPECT_EQ(ranAtOnce, 1) << "no splash is up: at once";

    auto* first = new CSplashWnd;
    first->SetAutoDelete(true);
    ASSERT_TRUE(first->Create(nullptr, 1021, 0, 1000));
    CSplashWnd second;
    ASSERT_TRUE(second.Create(nullptr, 1021, 0, 5000));
    int ran = 0, cancelledRan = 0;
    EXPECT_NE(CSplashWnd::WhenGone([&] { ++ran; }), 0u);
    CSplashWnd::CancelWhenGone(CSplashWnd::WhenGone([&] { ++cancelledRan; }));
    // Past the first splash's limit of 1000 ms plus the 250 ms the timing cases allow, but well
    // short of the second's 5000.
    session.RunFor(1300);
    Pump();
    EXPECT_EQ(ran, 0) << "the second splash is still up";
    // The waiting call runs inside DestroyWindow, so its effect is checked without pumping
    // messages.
    DestroyWindow(second.Window());
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(cancelledRan, 0);
    EXPECT_EQ(CSplashWnd::WhenGone([&] { ++ran; }), 0u);
    EXPECT_EQ(ran, 2);
}

TEST_F(Splash, IsNotMadeWithoutItsBitmap) {
    CSplashWnd splash;
    EXPECT_FALSE(splash.Create(nullptr, 999, 0, 1000));
    EXPECT_EQ(splash.Window(), nullptr);
    // A failed Create must leave nothing behind: no window of the splash class, and in the next
    // check no timer that could fire later.
    EXPECT_EQ(FindWindow(kSplashClassName, nullptr), nullptr);
    EXPECT_EQ(platform::TimeToNextTimer(nullptr), platform::kWaitForever);
}

// A COLORREF holds blue, green, red from the high byte down, so 0x0000FF is red, 0xFF0000 is blue
// and 0xFFFF00 is cyan.
TEST(StandardColors, AreTheEightPlainColoursInOrder) {
    EXPECT_EQ(gStandardColors,
              (std::array<COLORREF, 8>{0x808080, 0x0000FF, 0x00FF00, 0x000000, 0xFF0000, 0xC5C5C5, 0xFFFFFF, 0xFFFF00}));
}

// ---------------------------------------------------------------------------------------------
// Credits

constexpr int kCreditsWidth = 120, kCreditsHeight = 40;
constexpr uint32_t kStepDelay = 25;

// A global because the window procedure that fills it is a lambda without captures, as a plain
// function pointer requires. SetUp empties it for the next test.
std::vector<UINT> gCreditsMessages;

class Credits : public testing::Test {
protected:
    platform::HeadlessSession session;
    // Declared before the object that installs it, since that one holds its address and must be
    // destroyed first.
    platform::ResourceSet resources = platform::ParseResourceScript(
        "RCDATA CREDITS\n  \"Tessary\\n\"\n  \"made by\\n\"\n  \"the team\"\nEND\nRCDATA SHORT\n  \"Hi\"\nEND\n",
        "credits.resources");
    platform::ScopedProgramResources installed{&resources};
    HWND window = nullptr;

    void SetUp() override {
        gCreditsMessages.clear();
        WNDCLASS wc;
        wc.lpszClassName = "CreditsArea";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) {
            gCreditsMessages.push_back(m);
            return DefWindowProc(h, m, w, l);
        };
        ASSERT_NE(RegisterClass(&wc), 0);
        // Made hidden, so that a visible window during a run is the scroller's doing. Its corner
        // (50, 60) is repeated in TakeSnapshot and MoveMouseOver, which must change with it.
        window = CreateWindow("CreditsArea", "", WS_POPUP, 50, 60, kCreditsWidth, kCreditsHeight, nullptr, 0, nullptr);
        ASSERT_NE(window, nullptr);
    }
    bool Received(UINT message) const {
        return std::find(gCreditsMessages.begin(), gCreditsMessages.end(), message) != gCreditsMessages.end();
    }
    // The height DrawText gives the text in the scroller's font.
    int TextHeight(const std::string& text) {
        // Made only to ask for its font; it does not run, so the delay of 0 does not matter.
        TCreditsScroller scroller(0);
        HDC dc = CreateCompatibleDC(nullptr);
        HFONT font = CreateFontIndirect(&scroller.Font());
        HGDIOBJ old = SelectObject(dc, font);
        RECT rect{0, 0, kCreditsWidth, kCreditsHeight};
        // DT_CALCRECT draws nothing and writes the measured height into the rectangle.
        DrawText(dc, text.c_str(), int(text.size()), &rect, DT_CALCRECT | DT_CENTER | DT_EXPANDTABS | DT_NOPREFIX);
        // The font must be out of the device context before it is deleted.
        SelectObject(dc, old);
        DeleteObject(font);
        DeleteDC(dc);
        return rect.bottom - rect.top;
    }
};

// Timer callbacks that act in the middle of a scroll.
platform::Surface8 gSnapshot;
void TakeSnapshot(HWND, UINT, UINT_PTR id, DWORD) {
    // The timer would repeat, so this callback, like the ones below, kills it first and acts once.
    KillTimer(nullptr, id);
    gSnapshot = platform::Surface8(kCreditsWidth, kCreditsHeight);
    for (int y = 0; y < kCreditsHeight; ++y)
        for (int x = 0; x < kCreditsWidth; ++x)
            gSnapshot.At(x, y) = platform::ScreenSurface().At(50 + x, 60 + y);
}
void PressKey(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    platform::InputKey(VK_SPACE, true);
}
void MoveMouseOver(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    // Ten pixels right of and below the credits window's corner, so the move is sent to that
    // window.
    platform::InputMouseMove(60, 70);
}
void Quit(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    PostQuitMessage(7);
}
TCreditsScroller* gRunning = nullptr;
int32_t gNestedResult = -1;
void RunAgain(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    gNestedResult = gRunning->Run("CREDITS", FindWindow("CreditsArea", nullptr));
}

class CreditsGolden : public Credits {};

TEST_F(CreditsGolden, BlackTextOnYellowRisesFromBelow) {
    // 30 steps in: the first line has risen 30 pixels into the 40-pixel window.
    SetTimer(nullptr, 0, 30 * kStepDelay, TakeSnapshot);
    TCreditsScroller scroller(kStepDelay);
    ASSERT_EQ(scroller.Run("CREDITS", window), 1);
    ASSERT_EQ(gSnapshot.Width(), kCreditsWidth);
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, "credits-30-steps", gSnapshot), "");
    // Only yellow and black, and the top ten rows still empty.
    const uint8_t yellow = gSnapshot.At(0, 0);
    EXPECT_EQ(platform::HardwarePalette()[yellow], (platform::RGBColor{255, 255, 0}));
    EXPECT_EQ(platform::HardwarePalette()[0], (platform::RGBColor{0, 0, 0}));
    int black = 0;
    for (int y = 0; y < kCreditsHeight; ++y)
        for (int x = 0; x < kCreditsWidth; ++x) {
            const uint8_t p = gSnapshot.At(x, y);
            ASSERT_TRUE(p == 0 || p == yellow) << x << "," << y << ": " << int(p);
            black += p == 0;
            if (y < 10) {
                ASSERT_EQ(p, yellow) << x << "," << y;
            }
        }
    EXPECT_GT(black, 20);
    EXPECT_FALSE(IsWindowVisible(window)) << "hidden after the scroll";
}

TEST_F(Credits, AShortTextScrollsFromBelowTheBottomUntilItHasLeftTheTop) {
    for (DWORD processor : {DWORD(586), DWORD(486)}) {
        platform::Facts().processorType = processor;
        // The probes keep their first reading, so without this the second round would still scroll
        // with the first processor's step.
        ResetSystemProbes(); // read again at the next run
        const int step = processor <= 486 ? 2 : 1;
        TCreditsScroller scroller(kStepDelay);
        const uint32_t start = session.Now();
        ASSERT_EQ(scroller.Run("SHORT", window), 1);
        // Steps drawn: until the text's bottom (client height + text height, less a step each
        // time) is above the top; the clock waits after every step but the last.
        const int travel = kCreditsHeight + TextHeight("Hi");
        // With a text 16 pixels high the travel is 56. A step of 1 takes 57 steps and 56 waits,
        // 1400 ms; a step of 2 takes 29 steps and 28 waits, 700 ms. The extra step carries the
        // bottom from 0 to above the top.
        const int steps = travel / step + 1;
        EXPECT_EQ(session.Now() - start, uint32_t(steps - 1) * kStepDelay) << "processor " << processor;
        EXPECT_FALSE(scroller.IsRunning());
    }
}

TEST_F(Credits, AKeyStopsThemAtOnceAndIsNotPassedOnWhileAMouseMoveIs) {
    // Keys go to the active window: the dialog the credits run in.
    HWND dialog = CreateWindow("CreditsArea", "", WS_POPUP | WS_VISIBLE, 300, 300, 50, 50, nullptr, 0, nullptr);
    SetActiveWindow(dialog);
    session.DispatchPending();
    // Drops what showing and activating the dialog logged, leaving only messages from the scroll.
    gCreditsMessages.clear();
    SetTimer(nullptr, 0, 10 * kStepDelay, MoveMouseOver);
    SetTimer(nullptr, 0, 20 * kStepDelay, PressKey);
    TCreditsScroller scroller(kStepDelay);
    const uint32_t start = session.Now();
    ASSERT_EQ(scroller.Run("CREDITS", window), 1);
    // The mouse move at 250 ms did not stop the scroll; the key at 500 ms did, without waiting out
    // another step.
    EXPECT_EQ(session.Now() - start, 20 * kStepDelay) << "stopped at the key";
    EXPECT_TRUE(Received(WM_MOUSEMOVE)) << "the mouse move was dispatched";
    EXPECT_FALSE(Received(WM_KEYDOWN));
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE)) << "the key was taken off the queue";
    EXPECT_FALSE(IsWindowVisible(window));
}

TEST_F(Credits, AQuitEndsTheScrollAndIsPostedAgainForTheLoopOutside) {
    SetTimer(nullptr, 0, 5 * kStepDelay, Quit);
    TCreditsScroller scroller(kStepDelay);
    ASSERT_EQ(scroller.Run("CREDITS", window), 1);
    MSG msg;
    // GetMessage returns 0 for WM_QUIT. The exit code 7 must survive being taken by the scroller's
    // loop and posted again.
    ASSERT_FALSE(GetMessage(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(Credits, RunsOnlyWithAWindowAndTextAndNotTwiceAtOnce) {
    TCreditsScroller scroller(kStepDelay);
    EXPECT_EQ(scroller.Run("CREDITS", nullptr), 0);
    EXPECT_EQ(scroller.Run("ABOUT", window), 0);
    EXPECT_FALSE(IsWindowVisible(window)) << "nothing shown when there is nothing to scroll";
    gRunning = &scroller;
    // Starts at -1, a value Run is not expected to return, so the 0 checked below proves that the
    // nested call took place and was refused.
    gNestedResult = -1;
    SetTimer(nullptr, 0, 3 * kStepDelay, RunAgain);
    EXPECT_EQ(scroller.Run("CREDITS", window), 1);
    EXPECT_EQ(gNestedResult, 0) << "a click while a scroll runs is ignored";
    gRunning = nullptr;
}

TEST(CreditsText, EndsAtTheResourcesEndOrItsFirstZeroByte) {
    platform::ResourceSet resources;
    resources.data["PLAIN"] = {'a', 'b', 'c'}; // no terminating zero
    resources.data["CUT"] = {'a', 0, 'b'};
    platform::ScopedProgramResources installed(&resources);
    // The lower-case name finds the upper-case entry. A missing entry gives no value at all, which
    // differs from an empty text.
    EXPECT_EQ(TCreditsScroller::LoadText("plain"), std::optional<std::string>("abc"));
    EXPECT_EQ(TCreditsScroller::LoadText("CUT"), std::optional<std::string>("a"));
    EXPECT_EQ(TCreditsScroller::LoadText("MISSING"), std::nullopt);
}

} // namespace
