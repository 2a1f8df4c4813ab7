// Window rectangles, coordinates, moving, sizing and Z order.

#include "platform/user/WindowSystemInternal.h"

#include <algorithm>

using namespace platform::user;

namespace {

// Turns parent-relative rectangles into screen coordinates, finds the window under a point, and
// moves, sizes and restacks windows. A child's rect is relative to its parent's rect and a
// top-level one is in screen coordinates, so ScreenOrigin adds up the ancestors and the other
// conversions build on GetWindowRect. A client area is the whole window rectangle, without a
// frame. MoveWindow and BringWindowToTop are SetWindowPos with different flags; the messages it
// sends may destroy the window, so it looks the handle up again before using the pointer.
POINT ScreenOrigin(Window* w) {
    POINT p{w->rect.left, w->rect.top};
    while (IsChildWindow(w)) {
        Window* parent = W(w->parent);
        if (!parent)
            break;
        p.x += parent->rect.left;
        p.y += parent->rect.top;
        w = parent;
    }
    return p;
}

} // namespace

namespace platform::user {

// The deepest visible descendant of a top-level window under a screen point (children in Z
// order, topmost first); with skipDisabled a disabled child leaves the point to its parent.
Window* DeepestChildAt(Window* w, POINT pt, bool skipDisabled) {
    // Child rects are relative to their parent, so the point is shifted once per level: screen
    // (130, 90) in a window at (100, 50) is (30, 40), and in its child at (10, 20) it is (20, 20).
    POINT local{pt.x - w->rect.left, pt.y - w->rect.top};
    for (bool descended = true; descended;) {
        descended = false;
        for (HWND c : w->children) {
            Window* child = W(c);
            if (child && (child->style & WS_VISIBLE) && !(skipDisabled && (child->style & WS_DISABLED)) &&
                PtInRect(child->rect, local)) {
                local.x -= child->rect.left;
                local.y -= child->rect.top;
                w = child;
                descended = true;
                // The point now belongs to the child's coordinates, so the remaining siblings must
                // not be tested with it; the outer loop starts over with the child's own children.
                break;
            }
        }
    }
    return w;
}

} // namespace platform::user

BOOL GetWindowRect(HWND h, RECT* out) {
    if (!out)
        return FALSE;
    // The desktop has no entry in the window table, so it is answered before the lookup; its
    // handle lies below kFirstHandle and cannot clash with a created window.
    if (reinterpret_cast<uintptr_t>(h) == kDesktopHandle) {
        *out = RECT{0, 0, 640, 480};
        return TRUE;
    }
    Window* w = W(h);
    if (!w)
        return FALSE;
    POINT o = ScreenOrigin(w);
    *out = RECT{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
    return TRUE;
}

BOOL GetClientRect(HWND h, RECT* out) {
    RECT r;
    if (!out || !GetWindowRect(h, &r))
        return FALSE;
    *out = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* pt) {
    RECT r;
    if (!pt || !GetWindowRect(h, &r))
        return FALSE;
    pt->x += r.left;
    pt->y += r.top;
    return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* pt) {
    RECT r;
    if (!pt || !GetWindowRect(h, &r))
        return FALSE;
    pt->x -= r.left;
    pt->y -= r.top;
    return TRUE;
}

BOOL SetWindowPos(HWND h, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    // WM_WINDOWPOSCHANGING gets the values that will apply, with the current ones filled in for
    // SWP_NOMOVE and SWP_NOSIZE. The handler may edit them, so the code below reads pos, not the
    // arguments.
    WINDOWPOS pos;
    pos.hwnd = h;
    pos.hwndInsertAfter = insertAfter;
    pos.x = (flags & SWP_NOMOVE) ? w->rect.left : x;
    pos.y = (flags & SWP_NOMOVE) ? w->rect.top : y;
    pos.cx = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(0, width);
    pos.cy = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(0, height);
    pos.flags = flags;
    SendMessage(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!(w = W(h)))
        return FALSE;
    flags = pos.flags;

    RECT old = w->rect;
    // Clamped a second time because the handler may have put a negative size into pos.
    RECT now{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
    bool moved = now.left != old.left || now.top != old.top;
    // Widths and heights are compared, not edges, so going from 10..110 to 30..130 counts as moved
    // but not sized.
    bool sized = (now.right - now.left) != (old.right - old.left) || (now.bottom - now.top) != (old.bottom - old.top);
    w->rect = now;

    if (!(flags & SWP_NOZORDER)) {
        std::vector<HWND>& list = SiblingList(w);
        if (pos.hwndInsertAfter == HWND_TOPMOST) {
            w->exStyle |= WS_EX_TOPMOST;
            InsertInZOrder(list, h, true);
        } else if (pos.hwndInsertAfter == HWND_NOTOPMOST) {
            w->exStyle &= ~WS_EX_TOPMOST;
            InsertInZOrder(list, h, false);
        } else if (pos.hwndInsertAfter == HWND_TOP) {
            // The window keeps its rank: a normal one stops below the WS_EX_TOPMOST windows, a
            // topmost one goes to the very front.
            InsertInZOrder(list, h, (w->exStyle & WS_EX_TOPMOST) != 0);
        } else if (pos.hwndInsertAfter == HWND_BOTTOM) {
            list.erase(std::remove(list.begin(), list.end(), h), list.end());
            list.push_back(h);
        } else if (pos.hwndInsertAfter != h) {
            // A window outside this sibling list leaves the order unchanged.
            auto it = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
            if (it != list.end()) {
                list.erase(std::remove(list.begin(), list.end(), h), list.end());
                // Taking h out shifts the list and invalidates the iterator, hence the second
                // search. Moving A behind C in A B C gives B C, then B C A.
                it = std::find(list.begin(), list.end(), pos.hwndInsertAfter);
                list.insert(it + 1, h);
            }
        }
    }
    if (!(flags & SWP_NOREDRAW) && (moved || sized || !(flags & SWP_NOZORDER)) && (w->style & WS_VISIBLE)) {
        // The old rectangle is passed because w->rect already holds the new one.
        ExposeArea(w, old);
        InvalidateTree(h, true);
    }
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(h, SW_HIDE);
    if ((w = W(h)) && !(flags & SWP_NOACTIVATE) && !IsChildWindow(w) && (w->style & WS_VISIBLE) && !(flags & SWP_HIDEWINDOW))
        SetActiveWindow(h);
    SendMessage(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
    // The rectangle is read afresh, since an earlier handler may have moved the window again.
    if (moved && (w = W(h)))
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    if (sized && (w = W(h)))
        SendMessage(h, WM_SIZE, 0, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
    return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int width, int height, BOOL repaint) {
    // SWP_NOZORDER keeps the null insertAfter from having any effect.
    return SetWindowPos(h, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL BringWindowToTop(HWND h) {
    // Another program's window has no entry here, so SetWindowPos would just fail on it.
    if (platform::IsForeignWindow(h))
        return platform::RaiseForeignWindow(h) ? TRUE : FALSE;
    // The zeros are ignored because of the flags. Without SWP_NOACTIVATE, a visible top-level
    // window is activated as well.
    return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

HWND WindowFromPoint(POINT pt) {
    for (HWND t : S().topLevels) {
        Window* w = W(t);
        if (!w || !(w->style & WS_VISIBLE) || !PtInRect(w->rect, pt))
            continue;
        // Disabled children are reported too.
        return DeepestChildAt(w, pt, /*skipDisabled=*/false)->handle;
    }
    return nullptr;
}
