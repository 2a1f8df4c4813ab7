// A small program over the platform layer and its palette display: an 8-bit picture of colour
// bands in a DIB section, shown in a window through a logical palette whose reserved entry cycles
// on a timer with AnimatePalette (no redraw). Escape or closing the window quits. Options:
//   --frames N       quit after N timer ticks
//   --screenshot F   save the screen as an 8-bit BMP file F before quitting
//   --message        show a message box first
#include "platform/backends/sdl/SdlBackend.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/user/Backend.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr UINT_PTR kCycleTimer = 1;
constexpr int kFirstColour = 10;                // the first entry after the low static colours
constexpr int kCycledEntry = kFirstColour + 32; // after the sixteen hues and the grey ramp

struct Options {
    long frames = -1;
    std::string screenshot;
    bool message = false;
};

Options gOptions;
long gTicks = 0;
HPALETTE gPalette = nullptr;
HDC gPictureDC = nullptr;
HBITMAP gPicture = nullptr;
HGDIOBJ gOldBitmap = nullptr;

uint8_t Wave(double x) { return static_cast<uint8_t>(127 + 127 * std::cos(x)); }

// An identity palette, as the game uses: the system's static colours at both ends, animatable
// entries between them (sixteen hues, a grey ramp and the cycled entry), so that picture indices
// are screen indices and blits pass them straight through.
std::vector<PALETTEENTRY> DemoColours(HDC screen) {
    std::vector<PALETTEENTRY> colours(256, PALETTEENTRY{0, 0, 0, PC_RESERVED});
    GetSystemPaletteEntries(screen, 0, 10, colours.data());
    GetSystemPaletteEntries(screen, 246, 10, colours.data() + 246);
    for (int i = 0; i < 16; ++i) {
        const double angle = i * 2.0 * M_PI / 16.0;
        colours[kFirstColour + i] = {Wave(angle), Wave(angle - 2.094), Wave(angle + 2.094), PC_RESERVED};
        const auto grey = static_cast<uint8_t>(i * 17);
        colours[kFirstColour + 16 + i] = {grey, grey, grey, PC_RESERVED};
    }
    colours[kCycledEntry] = {255, 255, 255, PC_RESERVED};
    return colours;
}

void CreateDemoPalette(const std::vector<PALETTEENTRY>& colours) {
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + colours.size() * sizeof(PALETTEENTRY));
    auto* logPalette = reinterpret_cast<LOGPALETTE*>(block.data());
    logPalette->palVersion = 0x300;
    logPalette->palNumEntries = static_cast<WORD>(colours.size());
    std::memcpy(logPalette->palPalEntry, colours.data(), colours.size() * sizeof(PALETTEENTRY));
    gPalette = CreatePalette(logPalette);
}

// The picture: an 8-bit DIB section whose colour table is the palette's colours.
void CreatePicture(HDC windowDC, const std::vector<PALETTEENTRY>& colours) {
    std::vector<uint8_t> block(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    BITMAPINFOHEADER& header = info->bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = platform::kScreenWidth;
    header.biHeight = -platform::kScreenHeight; // top-down rows
    header.biPlanes = 1;
    header.biBitCount = 8;
    header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i)
        info->bmiColors[i] = {colours[i].peBlue, colours[i].peGreen, colours[i].peRed, 0};
    void* bits = nullptr;
    gPicture = CreateDIBSection(windowDC, info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!gPicture)
        throw CException("the picture could not be made");
    auto* pixels = static_cast<uint8_t*>(bits);
    const int pitch = (platform::kScreenWidth + 3) & ~3;
    auto fill = [&](int left, int top, int width, int height, int entry) {
        for (int y = top; y < top + height; ++y)
            std::memset(pixels + y * pitch + left, entry, static_cast<size_t>(width));
    };
    fill(0, 0, platform::kScreenWidth, platform::kScreenHeight, 0); // static black
    for (int i = 0; i < 16; ++i) {
        fill(i * 40, 0, 40, 300, kFirstColour + i);
        fill(i * 40, 300, 40, 80, kFirstColour + 16 + i);
    }
    fill(40, 400, 560, 60, kCycledEntry);
    gPictureDC = CreateCompatibleDC(windowDC);
    gOldBitmap = SelectObject(gPictureDC, gPicture);
    SelectPalette(gPictureDC, gPalette, FALSE);
}

void CycleEntry() {
    const double phase = gTicks * 0.15;
    const PALETTEENTRY entry{Wave(phase), Wave(phase + 2.094), Wave(phase + 4.189), PC_RESERVED};
    AnimatePalette(gPalette, kCycledEntry, 1, &entry);
    platform::PresentScreen(); // the colour changes without any redraw
}

void DestroyDemoObjects() {
    if (gPictureDC) {
        SelectObject(gPictureDC, gOldBitmap);
        DeleteDC(gPictureDC);
    }
    if (gPicture)
        DeleteObject(gPicture);
    if (gPalette)
        DeleteObject(gPalette);
}

LRESULT DemoProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: {
        HDC dc = GetDC(hwnd);
        const std::vector<PALETTEENTRY> colours = DemoColours(dc);
        CreateDemoPalette(colours);
        SelectPalette(dc, gPalette, FALSE);
        RealizePalette(dc);
        CreatePicture(dc, colours);
        ReleaseDC(hwnd, dc);
        SetTimer(hwnd, kCycleTimer, 40, nullptr);
        return 0;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        SelectPalette(dc, gPalette, FALSE);
        RealizePalette(dc);
        BitBlt(dc, 0, 0, platform::kScreenWidth, platform::kScreenHeight, gPictureDC, 0, 0, SRCCOPY);
        EndPaint(hwnd, &ps);
        platform::PresentScreen();
        return 0;
    }
    case WM_TIMER:
        ++gTicks;
        CycleEntry();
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
        DestroyDemoObjects();
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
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
        HWND frame = CreateWindow("PlatformDemo", "Platform demo", WS_POPUP | WS_VISIBLE, 0, 0, platform::kScreenWidth,
                                  platform::kScreenHeight, nullptr, 0, nullptr);
        if (!frame) {
            std::fprintf(stderr, "platform_demo: the window could not be made\n");
            return 1;
        }
        UpdateWindow(frame);
        if (gOptions.message)
            MessageBox(frame, "The platform layer is running.\nPress OK to watch the palette cycle.", "Platform demo",
                       MB_OK | MB_ICONINFORMATION);
        MSG msg;
        while (GetMessage(&msg, nullptr, 0, 0)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        return static_cast<int>(msg.wParam);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "platform_demo: %s\n", e.what());
        return 1;
    }
}
