// A small program over the platform layer: a window with palette-indexed bands, one palette entry
// cycling on a timer, Escape or closing the window to quit. Options:
//   --frames N       quit after N timer ticks
//   --screenshot F   save the screen as an 8-bit BMP file F before quitting
//   --message        show a message box first
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "platform/sdl/SdlBackend.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT_PTR kCycleTimer = 1;
// Lies outside entries 16 to 47 used by the bands, so cycling it recolours the lower bar alone.
constexpr uint8_t kCycledEntry = 250;

struct Options {
    // A negative count means no limit.
    long frames = -1;
    std::string screenshot;
    bool message = false;
};

Options gOptions;
// Advanced by timer ticks and by clicks. It sets the phase of the cycled colour and is compared
// with the frame limit, so clicks bring that limit nearer.
long gTicks = 0;

// Fills entries 16 to 31 with hues and 32 to 47 with greys, the ranges DrawBands paints with.
void SetUpPalette() {
    platform::Palette256& palette = platform::HardwarePalette();
    for (int i = 0; i < 16; ++i) {
        // Sixteen hues round the colour wheel, then a grey ramp below them.
        double angle = i * 2.0 * M_PI / 16.0;
        // The channels are cosines a third of a turn (2.094 radians) apart, scaled to 0 through
        // 254 so they fit a byte. For i = 0 this gives 254, 63, 63, a red.
        palette[16 + static_cast<size_t>(i)] = {static_cast<uint8_t>(127 + 127 * std::cos(angle)),
                                                static_cast<uint8_t>(127 + 127 * std::cos(angle - 2.094)),
                                                static_cast<uint8_t>(127 + 127 * std::cos(angle + 2.094))};
        // Steps of 17 spread sixteen greys over the full range, from 0 to 15 * 17 = 255.
        palette[32 + static_cast<size_t>(i)] = {static_cast<uint8_t>(i * 17), static_cast<uint8_t>(i * 17),
                                                static_cast<uint8_t>(i * 17)};
    }
    palette[0] = {0, 0, 0};
    palette[kCycledEntry] = {255, 255, 255};
}

// Sixteen bands of 40 pixels span 640: hues in rows 0 to 299, greys below them to row 379, and the
// cycling bar from row 400.
void DrawBands() {
    platform::Surface8& screen = platform::ScreenSurface();
    screen.Fill(0);
    for (int i = 0; i < 16; ++i) {
        screen.FillRect(i * 40, 0, 40, 300, static_cast<uint8_t>(16 + i));
        screen.FillRect(i * 40, 300, 40, 80, static_cast<uint8_t>(32 + i));
    }
    screen.FillRect(40, 400, 560, 60, kCycledEntry);
}

// Changes one palette entry from the tick count and presents again; the screen's pixel indices
// stay as drawn. At 0.15 radians a tick a full cycle takes about 42 ticks, or 1.7 seconds with the
// 40 ms timer.
void CycleEntry() {
    double phase = gTicks * 0.15;
    platform::HardwarePalette()[kCycledEntry] = {static_cast<uint8_t>(127 + 127 * std::sin(phase)),
                                                 static_cast<uint8_t>(127 + 127 * std::sin(phase + 2.094)),
                                                 static_cast<uint8_t>(127 + 127 * std::sin(phase + 4.189))};
    platform::PresentScreen(); // the colour changes without any redraw
}

// Each way of quitting ends in WM_DESTROY, which stops the timer and posts the quit message that
// ends the loop in main.
LRESULT DemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        SetTimer(hwnd, kCycleTimer, 40, nullptr);
        return 0;
    case WM_PAINT:
        DrawBands();
        platform::PresentScreen();
        // Marks the window as painted; otherwise WM_PAINT would keep coming.
        ValidateRect(hwnd, nullptr);
        return 0;
    case WM_TIMER:
        ++gTicks;
        CycleEntry();
        // Tested after the colour has changed, so the screenshot shows the final tick's colour. It
        // must be saved before the window is destroyed. A limit of 0 quits on the first tick.
        if (gOptions.frames >= 0 && gTicks >= gOptions.frames) {
            if (!gOptions.screenshot.empty())
                platform::SaveScreenBmp(gOptions.screenshot);
            DestroyWindow(hwnd);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_ESCAPE))
            DestroyWindow(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        ++gTicks; // a click jumps the colour on
        CycleEntry();
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kCycleTimer);
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

// Returns 2 for bad arguments, 1 when the backend, the window or a later call fails, and otherwise
// the quit message's code.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // An option given last without its value fails the second test and falls through to the
        // usage message.
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc)
            gOptions.frames = std::strtol(argv[++i], nullptr, 10);
        else if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
            gOptions.screenshot = argv[++i];
        else if (!std::strcmp(argv[i], "--message"))
            gOptions.message = true;
        else {
            std::fprintf(stderr, "usage: %s [--frames N] [--screenshot FILE.bmp] [--message]\n", argv[0]);
            return 2;
        }
    }
    std::string error;
    if (!platform::StartProgramBackend(&error)) {
        std::fprintf(stderr, "platform_demo: %s\n", error.c_str());
        return 1;
    }
    try {
        WNDCLASS wc;
        wc.lpszClassName = "PlatformDemo";
        wc.lpfnWndProc = DemoProc;
        wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
        RegisterClass(&wc);
        // Set before the window exists, so its first paint already has the right colours.
        SetUpPalette();
        HWND frame = CreateWindow("PlatformDemo", "Platform demo", WS_POPUP | WS_VISIBLE, 0, 0, platform::kScreenWidth,
                                  platform::kScreenHeight, nullptr, 0, nullptr);
        if (!frame) {
            std::fprintf(stderr, "platform_demo: the window could not be made\n");
            return 1;
        }
        // Paints now rather than from the loop, so the bands are on screen behind the message box.
        UpdateWindow(frame);
        if (gOptions.message)
            MessageBox(frame, "The platform layer is running.\nPress OK to watch the palette cycle.", "Platform demo",
                       MB_OK | MB_ICONINFORMATION);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // GetMessage returned zero for the quit message, whose wParam carries the value given to
        // PostQuitMessage.
        return static_cast<int>(msg.wParam);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "platform_demo: %s\n", e.what());
        return 1;
    }
}
