/*
 * Shows a bitmap in a splash window that closes by time or input, and scrolls a text resource
 * through a window. Create makes the window and enters it in a live list; the timer, or input
 * passed to PreTranslateAppMessage, destroys it, and when the list empties the callbacks queued by
 * WhenGone run. The scroller is independent: Run blocks in its own message loop and draws frame by
 * frame until the text has passed or input ends it. The live list and the queue are statics shared
 * by all splash windows.
 */
#include "engine/stage/Splash.h"

#include <algorithm>
#include <vector>

#include "engine/foundation/GdiHelpers.h"
#include "engine/stage/SystemProbes.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/base/Clock.h"
#include "platform/base/Resources.h"
#include "platform/classlib/GdiClasses.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WindowDC.h"

std::array<COLORREF, 8> gStandardColors;

// Run by a constant's initializer below, so static initializers in other sources cannot count on
// the colours yet.
void InitStandardColors() {
    // COLORREF keeps red in the low byte: rgb(0, 0, 255) is 0xFF0000.
    auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return COLORREF(r | g << 8 | b << 16); };
    gStandardColors = {rgb(128, 128, 128), rgb(255, 0, 0),     rgb(0, 255, 0),     rgb(0, 0, 0),
                       rgb(0, 0, 255),     rgb(197, 197, 197), rgb(255, 255, 255), rgb(0, 255, 255)};
}

namespace {

// Set at program start, like the rest of the static data.
[[maybe_unused]] const bool kStandardColorsSet = (InitStandardColors(), true);

constexpr LRESULT kNoActivate = 3; // MA_NOACTIVATE

// The splash windows that are up (one in practice).
std::vector<CSplashWnd*>& LiveSplashes() {
    static std::vector<CSplashWnd*> live;
    return live;
}

// What waits for the last splash window to go, by number.
struct TWaiting {
    uint32_t number;
    std::function<void()> then;
};
std::vector<TWaiting>& WaitingForSplash() {
    static std::vector<TWaiting> waiting;
    return waiting;
}
uint32_t gNextWaiting = 1;

// A splash window left the live list: once none is up, what waited runs (each may wait again).
void SplashGone(CSplashWnd* splash) {
    // An auto-deleted splash gets here twice, from WM_NCDESTROY and from its destructor; the
    // second time there is no entry to erase.
    std::erase(LiveSplashes(), splash);
    if (!LiveSplashes().empty())
        return;
    // Moved out first, because a callback may put up a new splash and wait again; that entry goes
    // into the emptied queue, not the one being walked.
    std::vector<TWaiting> due = std::move(WaitingForSplash());
    WaitingForSplash().clear();
    for (TWaiting& waiting : due)
        waiting.then();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CSplashWnd

CSplashWnd::~CSplashWnd() {
    // The owner's pointer may already hold another splash, which must stay.
    if (mOwnerSlot && *mOwnerSlot == this)
        *mOwnerSlot = nullptr;
    SplashGone(this);
    // Reached with a window only when the object is deleted directly. Dropping the user data first
    // sends the closing messages to DefWindowProc, so WindowProc does not run on an object being
    // destroyed.
    if (mWindow && IsWindow(mWindow)) {
        mAutoDelete = 0; // already being deleted
        HWND window = mWindow;
        SetWindowUserData(window, nullptr);
        DestroyWindow(window);
    }
}

BOOL CSplashWnd::Create(HWND parent, int32_t bitmapId, uint32_t minimumMs, uint32_t maximumMs) {
    mMinimum = minimumMs;
    // The maximum is never below the minimum: 3000 and 1000 give 3000 for both.
    mMaximum = std::max(minimumMs, maximumMs);

    WNDCLASS wc;
    // Only the first splash registers the class; registering the same name again would fail.
    if (!GetClassInfo(kSplashClassName, &wc)) {
        wc.style = CS_VREDRAW | CS_HREDRAW;
        wc.lpfnWndProc = ClassProc;
        wc.hCursor = LoadCursor(nullptr, IDC_WAIT);
        wc.lpszClassName = kSplashClassName;
        if (!RegisterClass(&wc))
            return FALSE;
    }
    mClassName = kSplashClassName;

    // Loaded here only for its size; WM_PAINT draws from the resource by mBitmapId.
    CBitmap bitmap;
    if (!bitmap.Attach(LoadBitmapResource(bitmapId)))
        return FALSE;
    mBitmapId = bitmapId;
    BITMAP info;
    if (!GetObject(bitmap.GetSafeHandle(), sizeof info, &info))
        return FALSE;
    const int width = info.bmWidth, height = info.bmHeight;
    if (width == 0 && height == 0)
        return FALSE;

    // Windows here have no frame, so the adjusted rectangle is the client's.
    RECT screen;
    GetWindowRect(GetDesktopWindow(), &screen);
    const int x = (screen.right - screen.left - width) / 2;
    const int y = (screen.bottom - screen.top - height) / 2;
    // The last argument carries this object to ClassProc. WM_CREATE runs before the call returns
    // and reads both times, so they are set at the top.
    mWindow = CreateWindowEx(0, kSplashClassName, "Splash", WS_POPUP | WS_BORDER, x, y, width, height, parent, 0, this);
    if (!mWindow)
        return FALSE;
    LiveSplashes().push_back(this);
    SetWindowPos(mWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return TRUE;
}

BOOL CSplashWnd::PreTranslateMessage(MSG* msg) {
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        // The unsigned difference survives a wrap of the tick count: from 0xFFFFFF00 to 0x100 is
        // 512 ms. With a minimum of 0, input does not close the splash.
        if (mMinimum != 0 && int32_t(GetTickCount() - mStart) >= int32_t(mMinimum)) {
            DestroyWindow(mWindow); // may delete this object
            return TRUE;
        }
        return FALSE;
    case WM_RBUTTONDOWN:
        // A right click keeps the splash up a second longer; a maximum of 0 means no timeout and
        // stays 0.
        if (mMaximum != 0)
            mMaximum += 1000;
        return FALSE;
    default: return FALSE;
    }
}

BOOL CSplashWnd::PreTranslateAppMessage(MSG* msg) {
    if (LiveSplashes().empty())
        return FALSE;
    // The message's window is not looked at, so a key or click elsewhere in the application counts
    // too.
    return LiveSplashes().back()->PreTranslateMessage(msg);
}

uint32_t CSplashWnd::WhenGone(std::function<void()> then) {
    // With no splash up the callback runs inside this call. Numbering starts at 1, so 0 tells that
    // nothing was queued.
    if (LiveSplashes().empty()) {
        then();
        return 0;
    }
    const uint32_t number = gNextWaiting++;
    WaitingForSplash().push_back({number, std::move(then)});
    return number;
}

void CSplashWnd::CancelWhenGone(uint32_t waiting) {
    std::erase_if(WaitingForSplash(), [waiting](const TWaiting& w) { return w.number == waiting; });
}

LRESULT CSplashWnd::ClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCT*>(lParam);
        auto* self = static_cast<CSplashWnd*>(create->lpCreateParams);
        // Set here because WindowProc uses mWindow before CreateWindowEx has returned. Messages
        // that come before WM_NCCREATE find no object and get the default handling.
        self->mWindow = hwnd;
        SetWindowUserData(hwnd, self);
    }
    auto* self = static_cast<CSplashWnd*>(GetWindowUserData(hwnd));
    if (!self)
        return DefWindowProc(hwnd, message, wParam, lParam);
    return self->WindowProc(message, wParam, lParam);
}

LRESULT CSplashWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND hwnd = mWindow;
    switch (message) {
    case WM_CREATE:
        if (mMinimum == 0 && mMaximum == 0)
            return 0;
        mTimer = SetTimer(hwnd, kSplashTimerId, kSplashTimerPeriod, nullptr);
        if (!mTimer)
            return -1;
        mStart = GetTickCount();
        return 0;
    case WM_TIMER:
        // Tested once per timer period, so the splash may outstay its maximum by about that long.
        if (mMaximum != 0 && int32_t(GetTickCount() - mStart) >= int32_t(mMaximum))
            DestroyWindow(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        CDC dc;
        dc.Attach(BeginPaint(hwnd, &ps));
        DrawBitmapResource(dc, TPoint(0, 0), mBitmapId, SRCCOPY, nullptr);
        // The DC belongs to BeginPaint and EndPaint, so the wrapper must let go of it before its
        // destructor runs.
        dc.Detach();
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_MOUSEACTIVATE: return kNoActivate;
    case WM_DESTROY:
        DefWindowProc(hwnd, message, wParam, lParam);
        if (mTimer)
            KillTimer(hwnd, mTimer);
        mTimer = 0;
        mStart = 0;
        return 0;
    case WM_NCDESTROY: {
        const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
        // With the user data and mWindow cleared, the destructor will not destroy the window
        // again. PostNcDestroy may delete this object, so only locals are used after it.
        SetWindowUserData(hwnd, nullptr);
        mWindow = nullptr;
        SplashGone(this);
        PostNcDestroy();
        return result;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void CSplashWnd::PostNcDestroy() {
    if (mAutoDelete)
        delete this;
    RedrawWindowTree(nullptr, kRedrawUpdate, -1);
}

// ---------------------------------------------------------------------------------------------
// TCreditsScroller

TCreditsScroller::TCreditsScroller(uint32_t stepDelayMs) : mStepDelay(stepDelayMs) {
    GetObject(GetStockObject(DEVICE_DEFAULT_FONT), sizeof mFont, &mFont);
}

std::optional<std::string> TCreditsScroller::LoadText(const char* resourceName) {
    const std::vector<uint8_t>* data = resourceName ? platform::FindResourceData(resourceName) : nullptr;
    if (!data)
        return std::nullopt;
    // The resource need not end with a zero byte: the text stops at its end.
    std::string text(data->begin(), data->end());
    // Without a zero byte find gives npos, the largest size_t, and min keeps the full length;
    // "ab", a zero and "cd" are cut to 2.
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

namespace {

// Everything Run makes, freed in the reverse order whatever happens.
struct ScrollTools {
    HWND window = nullptr;
    HDC windowDC = nullptr;
    HDC memoryDC = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HFONT font = nullptr;
    HGDIOBJ oldFont = nullptr;
    ~ScrollTools() {
        // A font or bitmap cannot be deleted properly while selected, so the old objects go back
        // first. Null members are skipped, which lets Run return at any stage.
        if (oldFont)
            SelectObject(memoryDC, oldFont);
        if (font)
            DeleteObject(font);
        if (oldBitmap)
            SelectObject(memoryDC, oldBitmap);
        if (bitmap)
            DeleteObject(bitmap);
        if (memoryDC)
            DeleteDC(memoryDC);
        if (windowDC)
            ReleaseDC(window, windowDC);
    }
};

bool IsStopInput(UINT message) {
    // The key range includes key releases, so letting go of a key held at the start ends the
    // scroll too.
    return message == WM_LBUTTONDOWN || message == WM_MBUTTONDOWN || message == WM_RBUTTONDOWN ||
           (message >= WM_KEYDOWN && message <= WM_KEYLAST);
}

} // namespace

int32_t TCreditsScroller::Run(const char* resourceName, HWND window) {
    // The loop below dispatches messages, whose handlers could call Run again; mRunning turns such
    // a call away.
    if (mRunning || !IsWindow(window))
        return 0;
    const std::optional<std::string> text = LoadText(resourceName);
    if (!text)
        return 0;

    RECT client;
    GetClientRect(window, &client);
    // Shown before its DC is taken: a window DC sees what of the window is visible when it is made.
    const BOOL wasVisible = ShowWindow(window, SW_SHOWNOACTIVATE);
    ScrollTools tools;
    tools.window = window;
    tools.windowDC = GetDC(window);
    auto fail = [&] {
        if (!wasVisible)
            ShowWindow(window, SW_HIDE);
        return 0;
    };
    if (!tools.windowDC)
        return fail();
    // The off-screen bitmap has one bit per pixel. BitBlt paints its 0 bits in the window DC's
    // text colour and its 1 bits in the background colour, so the colours are set here.
    SetTextColor(tools.windowDC, mTextColor);
    SetBkColor(tools.windowDC, mBackgroundColor);
    tools.bitmap = CreateBitmap(client.right, client.bottom, 1, 1, nullptr);
    tools.memoryDC = CreateCompatibleDC(tools.windowDC);
    tools.font = CreateFontIndirect(&mFont);
    if (!tools.bitmap || !tools.memoryDC || !tools.font)
        return fail();
    tools.oldBitmap = SelectObject(tools.memoryDC, tools.bitmap);
    tools.oldFont = SelectObject(tools.memoryDC, tools.font);

    const UINT format = DT_CENTER | DT_EXPANDTABS | DT_NOPREFIX;
    RECT textRect = client;
    DrawText(tools.memoryDC, text->c_str(), int(text->size()), &textRect, DT_CALCRECT | format);
    // Measuring may change the width too; the full width is restored for DT_CENTER to centre in.
    textRect.right = client.right;
    const int clientHeight = client.bottom - client.top;
    // The text starts just below the client area. With a height of 200 and 500 of text it spans
    // 200 to 700, and at one pixel a frame it is gone after 701 steps.
    textRect.top += clientHeight;
    textRect.bottom += clientHeight;

    InitSystemInfo();
    const int step = gSystemInfo.dwProcessorType <= 486 ? 2 : 1;
    mRunning = 1;
    while (mRunning) {
        MSG msg;
        // Waiting messages come first: a frame is drawn only when the queue is empty.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // A button press or a key ends the scroll and goes no further.
            if (IsStopInput(msg.message))
                break;
            if (msg.message == WM_QUIT) {
                // The loop outside must see the quit too.
                PostQuitMessage(int(msg.wParam));
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            // A handler may have destroyed the window, which leaves nothing to draw on.
            if (!IsWindow(window))
                break;
            continue;
        }
        // Sets all bits to 1, the background, wiping the last frame off screen so that the window
        // receives only finished ones.
        PatBlt(tools.memoryDC, 0, 0, client.right, client.bottom, WHITENESS);
        RECT drawRect = textRect;
        DrawText(tools.memoryDC, text->c_str(), int(text->size()), &drawRect, format);
        BitBlt(tools.windowDC, 0, 0, client.right, client.bottom, tools.memoryDC, 0, 0, SRCCOPY);
        textRect.top -= step;
        textRect.bottom -= step;
        if (textRect.bottom < client.top)
            break;
        // Paced by the clock, so that the speed is the same on slow and fast machines.
        const uint32_t started = timeGetTime();
        // waited stays below the delay inside the loop, so the subtraction cannot wrap: a delay of
        // 40 with 25 gone sleeps 15. A delay of 0 skips the wait.
        for (uint32_t waited = 0; waited < mStepDelay; waited = timeGetTime() - started)
            Sleep(mStepDelay - waited);
    }
    mRunning = 0;
    // After a scroll the window is hidden even if it was visible before; only the early failures
    // restore its earlier state.
    if (IsWindow(window))
        ShowWindow(window, SW_HIDE);
    return 1;
}
