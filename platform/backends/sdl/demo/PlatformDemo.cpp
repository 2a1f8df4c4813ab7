// A small program over the platform layer and its palette display: an 8-bit picture of colour
// bands in a DIB section, shown in a window through a logical palette whose reserved entry cycles
// on a timer with AnimatePalette (no redraw). Escape or closing the window quits. Options:
//   --frames N       quit after N timer ticks
//   --screenshot F   save the screen as an 8-bit BMP file F before quitting
//   --message        show a message box first
//   --movie          instead of the bands, write a test movie (RLE8 video, PCM sound) with the
//                    AVI writer to C:\platform-demo.avi of the emulated machine and play it
//   --avi PATH       instead of the bands, play the movie at PATH (a Windows path of the machine)
// A movie plays centred with its own colours and sound; the program quits at its end (after
// saving the screenshot, when asked).
#include "platform/backends/sdl/ProgramBackend.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/mmsystem/AudioOutput.h"
#include "platform/mmsystem/AviWriter.h"
#include "platform/mmsystem/Mci.h"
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
    std::string movie; // a Windows path; empty: the palette bands
    bool makeMovie = false;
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

// The test movie: 160 x 120, 4 seconds at 15 frames a second, colour bands drifting under a
// bouncing square, over a rising tone.
constexpr char kDemoMovie[] = "C:\\platform-demo.avi";

void WriteDemoMovie() {
    constexpr int w = 160, h = 120, frames = 60;
    platform::AviWriterSettings settings;
    settings.width = w;
    settings.height = h;
    settings.rle8 = true;
    settings.microSecondsPerFrame = 66667;
    for (int i = 10; i < 246; ++i) {
        const double angle = (i - 10) * 2.0 * M_PI / 236.0;
        settings.colors[size_t(i)] = RGBQUAD{Wave(angle + 2.094), Wave(angle - 2.094), Wave(angle), 0};
    }
    WAVEFORMATEX pcm;
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 1;
    pcm.nSamplesPerSec = 22050;
    pcm.wBitsPerSample = 8;
    settings.sound = pcm;
    platform::AviWriter writer(settings);
    double phase = 0;
    for (int k = 0; k < frames; ++k) {
        std::vector<uint8_t> pixels(size_t(w) * h);
        const int bx = 10 + std::abs((k * 5) % 260 - 130), by = 10 + std::abs((k * 3) % 160 - 80);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool square = x >= bx && x < bx + 20 && y >= by && y < by + 20;
                pixels[size_t(y) * w + size_t(x)] = uint8_t(square ? 10 + (k * 17) % 236 : 10 + (x + y / 4 + k * 4) % 236);
            }
        writer.AddFrame(pixels);
        std::vector<uint8_t> sound(22050 / 15);
        for (uint8_t& sample : sound) {
            phase += 2 * M_PI * (220.0 + 6.0 * k) / 22050;
            sample = uint8_t(128 + 40 * std::sin(phase));
        }
        writer.AddSound(sound);
    }
    writer.Save(kDemoMovie);
}

MCIDEVICEID gMovie = 0;

// Opens the movie into the window, centred, with its own colours, and plays it to the end.
void StartMovie(HWND hwnd) {
    if (gOptions.makeMovie)
        WriteDemoMovie();
    MCI_ANIM_OPEN_PARMS open;
    open.lpstrDeviceType = "avivideo";
    open.lpstrElementName = gOptions.movie.c_str();
    if (const MCIERROR error = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open))
        throw CException("the movie " + gOptions.movie + " cannot be played (error " + std::to_string(error) + ")");
    gMovie = open.wDeviceID;
    MCI_ANIM_WINDOW_PARMS window;
    window.hWnd = hwnd;
    mciSendCommand(gMovie, MCI_WINDOW, MCI_ANIM_WINDOW_HWND, &window);
    MCI_ANIM_RECT_PARMS where;
    mciSendCommand(gMovie, MCI_WHERE, MCI_ANIM_WHERE_SOURCE, &where);
    MCI_ANIM_RECT_PARMS put;
    put.rc = RECT{(platform::kScreenWidth - where.rc.right) / 2, (platform::kScreenHeight - where.rc.bottom) / 2, where.rc.right,
                  where.rc.bottom};
    mciSendCommand(gMovie, MCI_PUT, MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION, &put);
    mciSendCommand(gMovie, MCI_REALIZE, MCI_ANIM_REALIZE_NORM, nullptr);
    MCI_PLAY_PARMS play;
    play.dwCallback = reinterpret_cast<DWORD_PTR>(hwnd);
    if (const MCIERROR error = mciSendCommand(gMovie, MCI_PLAY, MCI_NOTIFY, &play))
        throw CException("the movie cannot be played (error " + std::to_string(error) + ")");
}

void Finish(HWND hwnd) {
    if (!gOptions.screenshot.empty())
        platform::SaveScreenBmp(gOptions.screenshot);
    DestroyWindow(hwnd);
}

LRESULT MovieProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: SetTimer(hwnd, kCycleTimer, 40, nullptr); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        PatBlt(dc, 0, 0, platform::kScreenWidth, platform::kScreenHeight, BLACKNESS);
        EndPaint(hwnd, &ps);
        if (!gMovie)
            StartMovie(hwnd);
        platform::PresentScreen();
        return 0;
    }
    case WM_TIMER:
        if (gOptions.frames >= 0 && ++gTicks >= gOptions.frames)
            Finish(hwnd);
        return 0;
    case MM_MCINOTIFY:
        if (wParam == MCI_NOTIFY_SUCCESSFUL || wParam == MCI_NOTIFY_FAILURE)
            Finish(hwnd);
        return 0;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_ESCAPE))
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        KillTimer(hwnd, kCycleTimer);
        if (gMovie)
            mciSendCommand(gMovie, MCI_CLOSE, 0, nullptr);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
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
        else if (!std::strcmp(argv[i], "--movie")) {
            gOptions.makeMovie = true;
            gOptions.movie = kDemoMovie;
        } else if (!std::strcmp(argv[i], "--avi") && i + 1 < argc)
            gOptions.movie = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--frames N] [--screenshot FILE.bmp] [--message] [--movie | --avi PATH]\n", argv[0]);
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
        wc.lpfnWndProc = gOptions.movie.empty() ? WNDPROC(DemoProc) : WNDPROC(MovieProc);
        if (!gOptions.movie.empty() && !platform::CurrentAudioOutput())
            std::fprintf(stderr, "platform_demo: no sound card, the movie plays silently\n");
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
