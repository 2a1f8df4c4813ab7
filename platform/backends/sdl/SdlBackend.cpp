/*
 * Runs the program's window on SDL2: it opens the display, turns SDL's events into the platform's
 * input calls, and draws the program's 8-bit frames and its cursors. Input goes from PumpEvents
 * through HandleEvent to the Input functions, while a finished wait only means that there is
 * something to pump. Output goes the other way: Present converts changed pixels into mFrame, and
 * Show copies that to the texture and then to the window, so a redraw needs nothing from the
 * program. RegisterSdlBackend only stores a factory; the window, then printing and sound, come up
 * when the factory is called.
 */
#include "platform/backends/sdl/SdlBackend.h"

#include "platform/backends/sdl/SdlAudio.h"
#include "platform/backends/sdl/SdlBackendImpl.h"
#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "platform/base/TestChannel.h"
#include "platform/gdi/Screen.h"
#include "platform/mmsystem/PlaySound.h"
#include "platform/printing/DesktopPrintSpooler.h"
#include "platform/user/Input.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdarg>

namespace platform {
namespace sdl {

namespace {

// SDL would quietly fall back to a window in memory when there is no display; a program must say
// so instead, so only drivers that reach a screen are tried (or the one SDL_VIDEODRIVER names).
void StartVideo() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); // the backend catches them itself
    if (SDL_Init(SDL_INIT_EVENTS) != 0)
        throw CNotSupportedException(std::string("cannot start SDL: ") + SDL_GetError());
    // A driver named by the user is the only candidate, so its failure is reported instead of
    // another display being opened.
    std::string asked = EnvironmentValue("SDL_VIDEODRIVER");
    std::vector<std::string> candidates;
    if (!asked.empty())
        candidates.push_back(asked);
    else {
        // Each display server only where its address is set; the console's own display last.
        if (!EnvironmentValue("DISPLAY").empty())
            candidates.push_back("x11");
        // With both addresses set, x11 is tried before wayland, and the first driver that starts
        // ends the search.
        if (!EnvironmentValue("WAYLAND_DISPLAY").empty())
            candidates.push_back("wayland");
        candidates.push_back("kmsdrm");
    }
    std::string reasons;
    for (const std::string& name : candidates) {
        // A driver this SDL was built without is passed over at once: no retries, and no entry in
        // the reasons.
        bool available = false;
        for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
            available = available || name == SDL_GetVideoDriver(i);
        if (!available)
            continue;
        // A display server under load now and then refuses a new client for a moment (seen with a
        // virtual X server on a busy machine): a few more tries before giving up on it.
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (SDL_VideoInit(name.c_str()) == 0)
                return;
            // Five tries 200 ms apart cost a dead display about one second before the next
            // candidate has its turn.
            SDL_Delay(200);
        }
        // SDL_GetError holds the last attempt's error here; it is copied into the text now because
        // the next candidate would overwrite it.
        reasons += (reasons.empty() ? "" : "; ") + name + ": " + SDL_GetError();
    }
    SDL_Quit();
    throw CNotSupportedException("cannot open a window: no display available" +
                                 (reasons.empty() ? std::string() : " (" + reasons + ")"));
}

} // namespace

// Gets window, renderer and texture in that order, then the state that Show and Wake rely on. A
// constructor that throws never reaches its destructor, so a failure up to the texture is undone
// here by hand.
SdlBackend::SdlBackend() {
    StartVideo();
    Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    // Desktop full screen keeps the display's current mode and lets the renderer scale, instead of
    // switching the monitor to the program's size.
    if (Settings().fullScreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    mWindow = SDL_CreateWindow("Tessary", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth, kScreenHeight, flags);
    if (mWindow)
        mRenderer = SDL_CreateRenderer(mWindow, -1, 0); // no vsync: a frame may present several times
    if (mRenderer)
        mTexture =
            SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kScreenWidth, kScreenHeight);
    // Each object is made only if the one before it exists, so a null texture stands for a failure
    // of any of the three.
    if (!mTexture) {
        // Copied before the clean-up calls, which may change SDL's error text.
        std::string why = SDL_GetError();
        if (mRenderer)
            SDL_DestroyRenderer(mRenderer);
        if (mWindow)
            SDL_DestroyWindow(mWindow);
        SDL_Quit();
        throw CNotSupportedException("cannot open a window: " + why);
    }
    // Scaled, with bars, when the window is larger than the screen (full screen).
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The logical size also makes SDL report mouse positions in screen coordinates, which is why
    // HandleEvent passes them on without scaling.
    SDL_RenderSetLogicalSize(mRenderer, kScreenWidth, kScreenHeight);
    // Must be registered before mSignals exists, since its callback pushes this event type through
    // Wake.
    mWakeEvent = SDL_RegisterEvents(1);
    SDL_StartTextInput(); // characters beyond the keys' own (accented letters) come as text
    // Opaque black, so that Show has a complete frame to draw before the program's first Present.
    mFrame.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0xFF000000u);
    mSignals = std::make_unique<TSessionSignals>([this] { Wake(); });
    Show();
    // Opened for appending, so earlier runs' lines stay; if it cannot be opened, mFrameLog stays
    // null and LogFrameEvent does nothing.
    if (!Settings().frameLogPath.empty())
        mFrameLog = std::fopen(Settings().frameLogPath.c_str(), "a");
    LogFrameEvent("window");
    SayWindow();
}

void SdlBackend::SayWindow() {
    if (!TestChannelOn())
        return;
    // A test knows the window by the program's own word, not by an id X may give to a newer window.
    SDL_SysWMinfo info;
    // SDL compares this version with its own before it fills the structure, so it has to be set
    // before the query.
    SDL_VERSION(&info.version);
    // Stays 0 when the window is not an X11 one; the line is still sent.
    unsigned long id = 0;
    if (SDL_GetWindowWMInfo(mWindow, &info) && info.subsystem == SDL_SYSWM_X11)
        id = static_cast<unsigned long>(info.info.x11.window);
    TestSay("window %lu", id);
}

// Reports input before it is acted on. Held keys' repeats are left out, and text counts only when
// its first UTF-8 byte is 0x80 or more: "é" (C3 A9) is reported, while "a" (61) is not, its key
// press having been told already.
void SdlBackend::SayInput(const SDL_Event& event) {
    if (event.type == SDL_MOUSEBUTTONDOWN)
        TestSay("input click %d %d", event.button.x, event.button.y);
    else if (event.type == SDL_KEYDOWN && !event.key.repeat)
        TestSay("input key %d", VirtualKeyOf(event.key.keysym.sym));
    else if (event.type == SDL_TEXTINPUT && static_cast<unsigned char>(event.text.text[0]) >= 0x80)
        TestSay("input text %s", event.text.text); // a character beyond the keys' own (InputText)
}

// The order matters: whatever calls into SDL, or belongs to it, ends before SDL_Quit.
SdlBackend::~SdlBackend() {
    TestSay("window-gone");
    mSignals.reset(); // no wake-up after SDL is gone
    RemoveSdlAudio(); // the program's sound device is closed by now; a stream still open ends here
    if (mFrameLog)
        std::fclose(mFrameLog);
    FreeImageCursor();
    for (auto& [id, cursor] : mCursors)
        SDL_FreeCursor(cursor);
    SDL_DestroyTexture(mTexture);
    SDL_DestroyRenderer(mRenderer);
    SDL_DestroyWindow(mWindow);
    SDL_Quit();
}

// Writes one line such as "1700000000000 present 2" and flushes it, so a reader sees it at once
// and a crash does not lose it.
void SdlBackend::LogFrameEvent(const char* format, ...) {
    if (!mFrameLog)
        return;
    using namespace std::chrono;
    std::fprintf(mFrameLog, "%lld ",
                 static_cast<long long>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count()));
    va_list args;
    va_start(args, format);
    std::vfprintf(mFrameLog, format, args);
    va_end(args);
    std::fputc('\n', mFrameLog);
    std::fflush(mFrameLog);
}

void SdlBackend::PumpEvents() {
    if (mInBox)
        return; // the box reads the input itself
    // Signals leave flags that are taken here, in the normal course of the loop; Wake ends a wait
    // so that this point is reached soon.
    if (mSignals) {
        if (mSignals->TakeCloseRequest())
            InputCloseRequest();
        if (mSignals->TakeSessionEnd())
            InputSessionEnd();
    }
    LogFrameEvent("pump");
    SDL_Event event;
    while (SDL_PollEvent(&event))
        HandleEvent(event);
    // Nothing else advances an animated cursor, so it stands still while nobody pumps.
    AnimateCursor();
}

// Passing null leaves the event in SDL's queue, where PumpEvents then finds it. The cap is needed
// because SDL takes an int: 3,000,000,000 ms would turn negative, so it becomes 2,147,483,647.
void SdlBackend::WaitEvents(uint32_t timeoutMs) {
    if (timeoutMs == kWaitForever)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX)));
}

// The event carries no data and HandleEvent ignores its type; its arrival alone ends WaitEvents.
// SDL_PushEvent may be called from any thread.
void SdlBackend::Wake() {
    SDL_Event event{};
    event.type = mWakeEvent;
    SDL_PushEvent(&event);
}

void SdlBackend::HandleEvent(const SDL_Event& event) {
    // Both times are milliseconds on SDL's clock: an event stamped 1238 and handled at 1250 logs
    // "input 12".
    if (mFrameLog && (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_KEYDOWN))
        LogFrameEvent("input %u", SDL_GetTicks() - event.common.timestamp);
    SayInput(event);
    switch (event.type) {
    case SDL_QUIT: InputCloseRequest(); break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: InputAppActive(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: InputAppActive(false); break;
        case SDL_WINDOWEVENT_EXPOSED:
        // The window's contents may be lost or out of size, so the whole kept frame is drawn again
        // without asking the program.
        case SDL_WINDOWEVENT_SIZE_CHANGED: Show(); break;
        default: break;
        }
        break;
    case SDL_MOUSEMOTION: InputMouseMove(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        MouseButton button = event.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                             : event.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                        : MouseButton::Left;
        // The mapping above yields Left for every other button, so this test keeps the extra side
        // buttons from acting as left clicks.
        if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT ||
            event.button.button == SDL_BUTTON_MIDDLE)
            InputMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN, event.button.x, event.button.y);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // A key without a virtual-key code gives 0 and is dropped here; any character it types
        // still arrives as SDL_TEXTINPUT.
        if (int vk = VirtualKeyOf(event.key.keysym.sym))
            InputKey(vk, event.type == SDL_KEYDOWN);
        break;
    case SDL_TEXTINPUT: InputText(event.text.text); break;
    default: break;
    }
}

// Converts only the changed rectangles through the palette. Pixels outside them keep the colours
// of an earlier call, so after a palette change the caller must list every area that should show
// it.
void SdlBackend::Present(const Surface8& surface, const Palette256& palette, const std::vector<RECT>& changed) {
    uint32_t lut[256];
    // Opaque 0xAARRGGBB: red 0x12, green 0x34, blue 0x56 becomes 0xFF123456.
    for (size_t i = 0; i < 256; ++i)
        lut[i] = 0xFF000000u | (uint32_t{palette[i].r} << 16) | (uint32_t{palette[i].g} << 8) | palette[i].b;
    const int width = std::min(surface.Width(), kScreenWidth);
    const int height = std::min(surface.Height(), kScreenHeight);
    std::vector<RECT> clipped;
    for (const RECT& rect : changed) {
        // Cut to what both surface and screen have: on a 640x480 surface, left -10, top 5, right
        // 50, bottom 500 becomes 0, 5, 50, 480. Show relies on this, as it does no clipping
        // itself.
        const RECT part{std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, width),
                        std::min<LONG>(rect.bottom, height)};
        if (part.left >= part.right || part.top >= part.bottom)
            continue;
        for (LONG y = part.top; y < part.bottom; ++y) {
            const uint8_t* src = surface.Row(y);
            uint32_t* dst = mFrame.data() + static_cast<size_t>(y) * kScreenWidth;
            for (LONG x = part.left; x < part.right; ++x)
                dst[x] = lut[src[x]];
        }
        clipped.push_back(part);
    }
    // When nothing visible changed, there is no redraw, no log line and no frame number used. The
    // first frame saved is number 1.
    if (!clipped.empty()) {
        LogFrameEvent("present %zu", clipped.size());
        Show(&clipped);
        SavePresentedFrame(++mFramesPresented, surface, palette);
    }
}

// The texture keeps what was last copied to it, an overlay included, so the first call after an
// overlay is removed must pass null to wipe it away.
void SdlBackend::Show(const std::vector<RECT>* changed) {
    const std::vector<uint32_t>* pixels = &mFrame;
    if (mOverlay) {
        // Drawn on a copy, so mFrame stays free of the overlay and Present can go on updating it
        // underneath.
        mComposite = mFrame;
        mOverlay(Argb{mComposite.data(), kScreenWidth, kScreenHeight, kScreenWidth});
        pixels = &mComposite;
        changed = nullptr; // the overlay may cover any part
    }
    if (changed) {
        for (const RECT& rect : *changed) {
            const SDL_Rect area{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
            // The source starts at the rectangle's first pixel but steps by a whole frame row:
            // left 10, top 2 starts at pixel 2 * 640 + 10 = 1290.
            SDL_UpdateTexture(mTexture, &area, pixels->data() + static_cast<size_t>(rect.top) * kScreenWidth + rect.left,
                              kScreenWidth * 4);
        }
    } else {
        SDL_UpdateTexture(mTexture, nullptr, pixels->data(), kScreenWidth * 4);
    }
    // The whole window is redrawn even for a small change, because SDL does not promise to keep
    // the back buffer after a present; the clear also blackens the bars.
    SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
    SDL_RenderClear(mRenderer);
    SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
    SDL_RenderPresent(mRenderer);
}

void SdlBackend::Beep(UINT type) {
    const bool heard = PlayMessageBeep(type);
    DebugPrintOn(TraceChannel::Events, "beep %u%s", type, heard ? "" : " (the output is busy or absent)");
}

// Emptying the steps also stops AnimateCursor. Callers set another cursor first.
void SdlBackend::FreeImageCursor() {
    for (SDL_Cursor* cursor : mImageFrames)
        SDL_FreeCursor(cursor);
    mImageFrames.clear();
    mStepMs.clear();
    mStepFrames.clear();
}

// Builds every new cursor before touching the old ones, so a failure midway only has its own to
// free. Each entry of stepFrames must index a frame, and stepMs needs an entry for each step.
void SdlBackend::SetCursorImage(const CursorImage& image) {
    std::vector<SDL_Cursor*> frames;
    for (const CursorFrame& frame : image.frames) {
        // The surface borrows the frame's pixels without copying; the colour cursor takes its own
        // copy, so the surface can go straight after.
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame.argb.data()), frame.width,
                                                                  frame.height, 32, frame.width * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Cursor* cursor = surface ? SDL_CreateColorCursor(surface, image.hotX, image.hotY) : nullptr;
        if (surface)
            SDL_FreeSurface(surface);
        if (!cursor) {
            for (SDL_Cursor* made : frames)
                SDL_FreeCursor(made);
            SetCursorShape(IDC_ARROW); // a cursor the system cannot show falls back to the arrow
            return;
        }
        frames.push_back(cursor);
    }
    SDL_SetCursor(frames.front()); // before freeing the old frames, one of which may be current
    FreeImageCursor();
    mImageFrames = std::move(frames);
    mStepMs = image.stepMs;
    mStepFrames = image.stepFrames;
    mStep = 0;
    mStepStart = timeGetTime();
    // The first step need not show frame 0, so the cursor set above may be replaced at once.
    if (!mStepFrames.empty())
        SDL_SetCursor(mImageFrames[mStepFrames[0]]);
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlBackend::AnimateCursor() {
    if (mStepFrames.size() < 2)
        return;
    uint32_t now = timeGetTime();
    // Unsigned subtraction survives the clock's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    if (now - mStepStart < mStepMs[mStep])
        return;
    mStep = (mStep + 1) % mStepFrames.size();
    // Counted from now, not from when the step was due: after a long pause the animation moves on
    // one step instead of racing to catch up.
    mStepStart = now;
    SDL_SetCursor(mImageFrames[mStepFrames[mStep]]);
}

void SdlBackend::SetCursorShape(UINT cursorId) {
    if (cursorId == 0) {
        // Hiding keeps the image cursor and its steps, so these go on advancing unseen.
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
    switch (cursorId) {
    case IDC_IBEAM: shape = SDL_SYSTEM_CURSOR_IBEAM; break;
    case IDC_WAIT: shape = SDL_SYSTEM_CURSOR_WAIT; break;
    case IDC_CROSS: shape = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
    case IDC_SIZEALL: shape = SDL_SYSTEM_CURSOR_SIZEALL; break;
    case IDC_NO: shape = SDL_SYSTEM_CURSOR_NO; break;
    case IDC_HAND: shape = SDL_SYSTEM_CURSOR_HAND; break;
    case IDC_APPSTARTING: shape = SDL_SYSTEM_CURSOR_WAITARROW; break;
    default: break;
    }
    // Each id's cursor is made once and kept until the destructor. An unknown id caches an arrow
    // of its own, and a failed creation leaves null, so the next call tries again.
    SDL_Cursor*& cursor = mCursors[cursorId];
    if (!cursor)
        cursor = SDL_CreateSystemCursor(shape);
    if (cursor)
        SDL_SetCursor(cursor);
    FreeImageCursor(); // after the switch, so SDL never holds a freed cursor
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlBackend::SetWindowTitle(const std::string& title) {
    LogFrameEvent("title %s", title.c_str());
    SDL_SetWindowTitle(mWindow, title.empty() ? "Tessary" : title.c_str());
}

void SdlBackend::RaiseWindow() {
    // Restored first, so that a minimised window is back on the screen when it is raised.
    SDL_RestoreWindow(mWindow);
    SDL_RaiseWindow(mWindow);
}

// Works from the key's meaning in the current keyboard layout, not its position. The ranges rely
// on SDL numbering those keys in sequence: SDLK_c gives 'A' + 2 = 'C', the virtual-key code of
// that letter.
int VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return VK_F1 + (key - SDLK_F1);
    // SDL numbers the keypad 1 to 9 and then 0, so 0 has its own case below; keypad 7 gives
    // VK_NUMPAD0 + 1 + 6.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return VK_NUMPAD0 + 1 + (key - SDLK_KP_1);
    switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    // Left and right modifiers share one code, so the program cannot tell them apart.
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_PAUSE: return VK_PAUSE;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    case SDLK_SEMICOLON: return VK_OEM_1;
    case SDLK_EQUALS: return VK_OEM_PLUS;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_SLASH: return VK_OEM_2;
    case SDLK_BACKQUOTE: return VK_OEM_3;
    case SDLK_LEFTBRACKET: return VK_OEM_4;
    case SDLK_BACKSLASH: return VK_OEM_5;
    case SDLK_RIGHTBRACKET: return VK_OEM_6;
    case SDLK_QUOTE: return VK_OEM_7;
    default: return 0;
    }
}

} // namespace sdl

void RegisterSdlBackend() {
    RegisterBackend("sdl", [] {
        // The constructor comes first: it starts SDL, and if it throws for want of a display,
        // neither the print spooler nor the sound is installed.
        auto backend = std::unique_ptr<Backend>(new sdl::SdlBackend());
        InstallDesktopPrintSpooler(); // a real window prints through the system's print service
        // The sound card, before the program chooses its sound device; without one the program
        // runs silently and says so.
        std::string why;
        // A failure is only logged, and the backend is returned all the same.
        if (!InstallSdlAudio(&why))
            DebugPrintOn(TraceChannel::Sound, "%s", why.c_str());
        return backend;
    });
}

} // namespace platform
