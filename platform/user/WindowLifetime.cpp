// Creating and destroying windows.

#include "platform/user/WindowSystemInternal.h"

#include <algorithm>

using namespace platform::user;

namespace {

// Creates and destroys windows while keeping the handle table, the sibling lists and the shared
// State in step. A new window is registered and linked before WM_NCCREATE and WM_CREATE, so its
// procedure can already use the handle, and either message can refuse it. DestroyWindow first
// deals with owned windows, activation, focus and capture; DestroyTree then sends WM_DESTROY from
// the parent down and WM_NCDESTROY from the children up before it frees the entry. Handlers may
// destroy windows themselves, so pointers are looked up again after messages.
void DestroyTree(HWND h) {
    Window* w = W(h);
    if (!w)
        return;
    CallProc(h, WM_DESTROY, 0, 0);
    w = W(h);
    if (!w)
        return;
    // A copy, because destroying a child removes it from w->children.
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        if (Window* child = W(c)) {
            // Makes a DestroyWindow call on the child from its own handler return FALSE instead of
            // starting a second teardown.
            child->destroying = true;
            DestroyTree(c);
        }
    }
    CallProc(h, WM_NCDESTROY, 0, 0);
    w = W(h);
    if (!w)
        return;
    State& s = S();
    std::vector<HWND>& siblings = SiblingList(w);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
    KillTimersOf(h);
    ForgetWindowMenu(h);
    if (s.capture == h)
        s.capture = nullptr;
    if (s.focus == h)
        s.focus = nullptr;
    if (s.active == h)
        s.active = nullptr;
    if (s.lastActive == h)
        s.lastActive = nullptr;
    if (s.lastClick.hwnd == h)
        s.lastClick = LastClick{};
    // Frees the Window, so this comes last; SiblingList above still needed its parent.
    s.windows.erase(reinterpret_cast<uintptr_t>(h));
}

} // namespace

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                    HWND parent, UINT_PTR id, void* createParams) {
    State& s = S();
    WNDCLASS wc;
    if (!GetClassInfo(className, &wc))
        return nullptr;
    ListenForPaletteChanges();
    Window* parentWindow = W(parent);
    if ((style & WS_CHILD) && !parentWindow)
        return nullptr;
    // A null parent is fine for a window without WS_CHILD, but a stale one is refused.
    if (parent && !parentWindow)
        return nullptr;

    auto window = std::make_unique<Window>();
    // Handles only count up, so a stale one never matches a newer window.
    HWND h = reinterpret_cast<HWND>(s.nextHandle++);
    window->handle = h;
    window->className = wc.lpszClassName;
    window->classStyle = wc.style;
    window->classCursor = wc.hCursor;
    window->proc = wc.lpfnWndProc;
    window->title = title ? title : "";
    // WS_VISIBLE is held back so that the final ShowWindow sees a change and sends WM_SHOWWINDOW.
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    window->id = id;
    if (style & WS_CHILD) {
        window->parent = parent;
    } else if (parent) {
        // Owners are top-level windows: given a button inside a dialog, the dialog becomes the
        // owner.
        window->owner = TopLevelOf(parent);
    }
    Window* raw = window.get();
    s.windows.emplace(reinterpret_cast<uintptr_t>(h), std::move(window));
    InsertInZOrder(SiblingList(raw), h, (exStyle & WS_EX_TOPMOST) != 0);

    CREATESTRUCT cs;
    cs.lpCreateParams = createParams;
    cs.hwndParent = parent;
    cs.id = id;
    cs.x = x;
    cs.y = y;
    // The procedure sees the size as requested: a width of -5 arrives as -5, while the rect has
    // width 0.
    cs.cx = width;
    cs.cy = height;
    cs.style = style;
    cs.lpszName = title ? title : "";
    cs.lpszClass = className;
    cs.dwExStyle = exStyle;
    if (!CallProc(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(h);
        return nullptr;
    }
    // Only -1 refuses here, whereas WM_NCCREATE refuses with 0.
    if (IsWindow(h) && CallProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    Window* w = W(h);
    if (!w)
        return nullptr;
    SendMessage(h, WM_SIZE, 0, MAKELPARAM(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top));
    if ((w = W(h)))
        SendMessage(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    if (IsWindow(h) && (style & WS_VISIBLE))
        ShowWindow(h, (style & WS_CHILD) ? SW_SHOWNA : SW_SHOW);
    if (!(style & WS_CHILD)) {
        platform::PublishTopLevelWindows();
        UpdateMainTitle();
    }
    return IsWindow(h) ? h : nullptr;
}

HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height, HWND parent,
                  UINT_PTR id, void* createParams) {
    return CreateWindowEx(0, className, title, style, x, y, width, height, parent, id, createParams);
}

BOOL DestroyWindow(HWND h) {
    Window* w = W(h);
    if (!w || w->destroying)
        return FALSE;
    w->destroying = true;
    // Noted now, since w is gone after DestroyTree.
    const bool topLevel = !IsChildWindow(w);
    State& s = S();

    // Owned windows go first, as with the system.
    std::vector<HWND> owned;
    // Collected first, because DestroyWindow changes topLevels during the walk.
    for (HWND t : s.topLevels)
        if (Window* o = W(t); o && o->owner == h)
            owned.push_back(t);
    for (HWND o : owned)
        DestroyWindow(o);

    if ((w = W(h)) && (w->style & WS_VISIBLE)) {
        w->style &= ~WS_VISIBLE;
        ExposeArea(w, w->rect);
    }
    if (s.active == h)
        ActivateAnotherThan(h);
    // Focus may be on a descendant, and InTree can only tell while the tree is still linked.
    if (s.focus && InTree(h, s.focus))
        SetFocus(nullptr);
    if (s.capture && InTree(h, s.capture))
        ReleaseCapture();
    DestroyTree(h);
    if (topLevel) {
        platform::PublishTopLevelWindows();
        UpdateMainTitle();
    }
    return TRUE;
}

BOOL IsWindow(HWND h) {
    if (platform::IsForeignWindow(h))
        return platform::ForeignWindowAlive(h) ? TRUE : FALSE;
    return W(h) ? TRUE : FALSE;
}
