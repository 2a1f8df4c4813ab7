// Device contexts over windows: the screen surface seen through a window's rectangle; and the
// windows told when a realization changed the system palette.

#include "platform/user/WindowDC.h"

#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/gdi/ScreenDC.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "platform/user/WindowSystemInternal.h"

using namespace platform;
using namespace platform::gdi;

namespace {

Region ScreenRectOf(HWND hwnd) {
    RECT r;
    return GetWindowRect(hwnd, &r) ? Region(r) : Region();
}

// The screen area a window may draw on: its rectangle inside every ancestor's, without the
// top-level windows above it, the siblings above it when it clips siblings and its children
// when it clips children.
Region VisibleScreenArea(HWND hwnd) {
    Region area = ScreenRectOf(hwnd);
    HWND top = hwnd;
    for (HWND p = hwnd; p && (GetWindowStyle(p) & WS_CHILD); p = GetParent(p)) {
        HWND parent = GetParent(p);
        if (!parent)
            break;
        area = area.And(ScreenRectOf(parent));
        top = parent;
    }
    if (GetWindowStyle(hwnd) & WS_CLIPSIBLINGS) {
        for (HWND s = GetWindow(hwnd, GW_HWNDPREV); s; s = GetWindow(s, GW_HWNDPREV))
            if (IsWindowVisible(s))
                area = area.Diff(ScreenRectOf(s));
    }
    for (HWND s = GetWindow(top, GW_HWNDPREV); s; s = GetWindow(s, GW_HWNDPREV))
        if (IsWindowVisible(s))
            area = area.Diff(ScreenRectOf(s));
    if (GetWindowStyle(hwnd) & WS_CLIPCHILDREN) {
        for (HWND c = GetWindow(hwnd, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (IsWindowVisible(c))
                area = area.Diff(ScreenRectOf(c));
    }
    return area;
}

HDC WindowDC(HWND hwnd, const std::vector<RECT>* paintRects) {
    if (!hwnd || hwnd == GetDesktopWindow())
        return CreateScreenDC(nullptr, POINT{0, 0}, Region(RECT{0, 0, kScreenWidth, kScreenHeight}));
    RECT r;
    if (!IsWindow(hwnd) || !GetWindowRect(hwnd, &r))
        return nullptr;
    Region area = IsWindowVisible(hwnd) ? VisibleScreenArea(hwnd) : Region();
    area.Offset(-r.left, -r.top);
    if (paintRects) {
        Region update;
        for (const RECT& u : *paintRects)
            update = update.Or(Region(u));
        area = area.And(update);
    }
    return CreateScreenDC(hwnd, POINT{r.left, r.top}, area);
}

// Every top-level window hears that the system palette changed (wParam: the window whose
// realization changed it).
void BroadcastPaletteChanged(HWND source) {
    std::vector<HWND> windows;
    EnumWindows([&](HWND h) {
        windows.push_back(h);
        return TRUE;
    });
    // A window may be destroyed by an earlier one's answer.
    for (HWND h : windows)
        if (IsWindow(h))
            SendMessage(h, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(source), 0);
}

} // namespace

HDC GetDC(HWND hwnd) { return WindowDC(hwnd, nullptr); }

int ReleaseDC(HWND, HDC hdc) {
    if (!IsScreenDC(hdc))
        return 0;
    return DeleteDC(hdc);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
    if (!ps || !IsWindow(hwnd))
        return nullptr;
    RECT box{};
    BOOL erase = FALSE;
    std::vector<RECT> rects;
    platform::TakeUpdateArea(hwnd, &box, &erase, &rects);
    HDC hdc = WindowDC(hwnd, &rects);
    ps->hdc = hdc;
    ps->rcPaint = box;
    ps->fErase = erase;
    if (erase && hdc && SendMessage(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) != 0)
        ps->fErase = FALSE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
    if (!ps)
        return FALSE;
    return ReleaseDC(hwnd, ps->hdc) != 0;
}

void platform::user::ListenForPaletteChanges() {
    static const bool listening = [] {
        SetPaletteChangedHook(BroadcastPaletteChanged);
        return true;
    }();
    (void)listening;
}
