/*
 * Builds a fixed-size window in the constructor, routes its messages to the object through a
 * lambda, and draws stored pictures on a black ground. AddImage fills the next slot of three
 * parallel arrays and invalidates the window; OnPaint later walks the filled slots in the order
 * they were added. The first picture also yields the palette, which OnPaint and the palette
 * messages select into a DC. The handle turns null when the window is destroyed, and the methods
 * that need a window test for that.
 */
#include "setup/installer/BackgroundWnd.h"

#include "setup/installer/InstallPaths.h"

#include "platform/gdi/Gdi.h"
#include "platform/user/WindowDC.h"

namespace {

constexpr const char* kBackgroundClass = "SetstoneBackground";
constexpr int kWidth = 640;
constexpr int kHeight = 480;

RECT DesktopRect() {
    RECT desktop;
    GetWindowRect(GetDesktopWindow(), &desktop);
    return desktop;
}

} // namespace

CBackgroundWnd::CBackgroundWnd() {
    WNDCLASS wc;
    // A second object finds the class already registered and goes straight to creating its window.
    if (!GetClassInfo(kBackgroundClass, &wc)) {
        wc.lpszClassName = kBackgroundClass;
        wc.lpfnWndProc = DefWindowProc;
        RegisterClass(&wc);
    }
    const RECT desktop = DesktopRect();
    const int x = (desktop.right - desktop.left - kWidth) / 2;
    const int y = (desktop.bottom - desktop.top - kHeight) / 2;
    mHwnd = CreateWindowEx(0, kBackgroundClass, (std::string("Welcome To ") + kMakerName).c_str(), 0, x, y, kWidth, kHeight,
                           nullptr, 0, nullptr);
    if (!mHwnd)
        return;
    // Messages sent during creation went to DefWindowProc; from here on they reach this object.
    SetWindowProc(mHwnd, [this](HWND h, UINT m, WPARAM w, LPARAM l) { return WindowProc(h, m, w, l); });
    ShowWindow(mHwnd, SW_SHOW);
}

CBackgroundWnd::~CBackgroundWnd() {
    if (mHwnd && IsWindow(mHwnd)) {
        // The default procedure goes back first, so the messages of destruction do not enter an
        // object that is being destroyed.
        SetWindowProc(mHwnd, DefWindowProc);
        DestroyWindow(mHwnd);
    }
}

bool CBackgroundWnd::AddImage(int xPercent, int yPercent, std::unique_ptr<CDIB> picture) {
    if (!picture || mCount >= kMaxImages)
        return false;
    const size_t at = static_cast<size_t>(mCount);
    if (mCount == 0) {
        mPalette = std::make_unique<CDIBPalette>();
        if (!mPalette->CreateFromDIB(*picture))
            mPalette.reset();
        if (mHwnd)
            SendMessage(mHwnd, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(mHwnd), 0);
    }
    const RECT desktop = DesktopRect();
    const int16_t xp = static_cast<int16_t>(xPercent);
    const int16_t yp = static_cast<int16_t>(yPercent);
    // On a 1024 by 768 desktop a 200 by 100 picture at 50, 50 gets x = 824 * 50 / 100 = 412 and y
    // = 668 * 50 / 100 - 20 = 314.
    mX[at] = static_cast<int16_t>((desktop.right - desktop.left - picture->GetWidth()) * xp / 100);
    mY[at] = static_cast<int16_t>((desktop.bottom - desktop.top - picture->GetHeight()) * yp / 100 - 20);
    mPictures[at] = std::move(picture);
    ++mCount;
    if (mHwnd)
        InvalidateRect(mHwnd, nullptr, TRUE);
    return true;
}

UINT CBackgroundWnd::RealizeOwnPalette(bool asBackground) {
    if (!mPalette || !mHwnd)
        return 0;
    HDC dc = GetDC(mHwnd);
    HPALETTE previous = SelectPalette(dc, *mPalette, asBackground);
    const UINT changed = RealizePalette(dc);
    // The DC gets its former palette back before release; the count to return was taken before
    // this.
    SelectPalette(dc, previous, TRUE);
    RealizePalette(dc);
    ReleaseDC(mHwnd, dc);
    if (changed > 0 || asBackground)
        InvalidateRect(mHwnd, nullptr, TRUE);
    return changed;
}

void CBackgroundWnd::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(mHwnd, &ps);
    HPALETTE previous = nullptr;
    if (mPalette) {
        previous = SelectPalette(dc, *mPalette, FALSE);
        RealizePalette(dc);
    }
    RECT client;
    GetClientRect(mHwnd, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    for (size_t i = 0; i < static_cast<size_t>(mCount); ++i)
        mPictures[i]->Draw(dc, mX[i], mY[i]);
    if (previous)
        SelectPalette(dc, previous, FALSE);
    EndPaint(mHwnd, &ps);
}

LRESULT CBackgroundWnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_ERASEBKGND: return TRUE; // the paint fills the whole window
    case WM_QUERYNEWPALETTE:
        if (mPalette)
            return static_cast<LRESULT>(RealizeOwnPalette(false));
        break;
    case WM_PALETTECHANGED:
        if (mPalette) {
            // A change this window caused itself is not answered, or realising would set off the
            // next change message without end.
            if (reinterpret_cast<HWND>(wParam) != hwnd)
                RealizeOwnPalette(true);
            return 0;
        }
        break;
    case WM_NCDESTROY: mHwnd = nullptr; break;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
