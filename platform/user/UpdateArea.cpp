// The update area of each window, from which WM_PAINT is made.

#include "platform/user/WindowSystemInternal.h"

#include <algorithm>

using namespace platform::user;

namespace platform::user {

void AddUpdate(Window* w, const RECT& rect, bool erase) {
    RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    RECT r;
    if (!IntersectRect(&r, &rect, &client))
        return;
    if (w->update.size() >= kMaxUpdateRects) {
        RECT box = w->update.front();
        for (const RECT& u : w->update)
            UnionRect(&box, &box, &u);
        w->update.assign(1, box);
    }
    bool covered = false;
    for (const RECT& u : w->update) {
        if (u.left <= r.left && u.top <= r.top && u.right >= r.right && u.bottom >= r.bottom) {
            covered = true;
            break;
        }
    }
    if (!covered)
        w->update.push_back(r);
    w->erase = w->erase || erase;
}

void InvalidateTree(HWND h, bool erase) {
    Window* w = W(h);
    if (!w)
        return;
    RECT all{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    AddUpdate(w, all, erase);
    std::vector<HWND> children = w->children;
    for (HWND c : children)
        InvalidateTree(c, erase);
}

// Adds the area (in w's client coordinates) to w's update and to that of every shown descendant
// it overlaps: what lay on top of a window lay on top of its children too.
void InvalidateAreaInTree(Window* w, RECT area, bool erase) {
    AddUpdate(w, area, erase);
    std::vector<HWND> children = w->children;
    for (HWND c : children) {
        Window* child = W(c);
        if (!child || !(child->style & WS_VISIBLE))
            continue;
        RECT r;
        if (!IntersectRect(&r, &area, &child->rect))
            continue;
        OffsetRect(&r, -child->rect.left, -child->rect.top);
        InvalidateAreaInTree(child, r, erase);
    }
}

// Invalidates what a window's old area uncovered: on its parent and the parent's other children,
// or on the top-level windows below and their children.
void ExposeArea(Window* w, RECT area /* in the coordinates of w->rect */) {
    if (IsChildWindow(w)) {
        if (Window* parent = W(w->parent))
            InvalidateAreaInTree(parent, area, true);
        return;
    }
    std::vector<HWND> tops = S().topLevels;
    for (HWND t : tops) {
        Window* other = W(t);
        if (!other || other == w || !(other->style & WS_VISIBLE))
            continue;
        RECT r = area;
        OffsetRect(&r, -other->rect.left, -other->rect.top);
        InvalidateAreaInTree(other, r, true);
    }
}

} // namespace platform::user

BOOL InvalidateRect(HWND h, const RECT* rect, BOOL erase) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    RECT all{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    AddUpdate(w, rect ? *rect : all, erase != FALSE);
    return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* rect) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    if (!rect) {
        w->update.clear();
        w->erase = false;
        return TRUE;
    }
    // Rectangles entirely inside the validated one go; others stay whole (a safe over-estimate).
    auto inside = [&](const RECT& u) {
        return u.left >= rect->left && u.top >= rect->top && u.right <= rect->right && u.bottom <= rect->bottom;
    };
    w->update.erase(std::remove_if(w->update.begin(), w->update.end(), inside), w->update.end());
    if (w->update.empty())
        w->erase = false;
    return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* out, BOOL /*erase*/) {
    Window* w = W(h);
    RECT box{};
    if (w)
        for (const RECT& u : w->update)
            UnionRect(&box, &box, &u);
    if (out)
        *out = box;
    return IsRectEmpty(box) ? FALSE : TRUE;
}

BOOL UpdateWindow(HWND h) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    if (!w->update.empty() && VisibleChain(w))
        SendMessage(h, WM_PAINT, 0, 0);
    return TRUE;
}

namespace platform {

BOOL TakeUpdateArea(HWND h, RECT* paintRect, BOOL* erase, std::vector<RECT>* rects) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    RECT box{};
    for (const RECT& u : w->update)
        UnionRect(&box, &box, &u);
    if (paintRect)
        *paintRect = box;
    if (erase)
        *erase = w->erase ? TRUE : FALSE;
    if (rects)
        *rects = w->update;
    bool had = !w->update.empty();
    w->update.clear();
    w->erase = false;
    return had ? TRUE : FALSE;
}

} // namespace platform
