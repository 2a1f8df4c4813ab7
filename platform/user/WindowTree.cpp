// Walking the tree: parents, owners, siblings in Z order, enumeration.

#include "platform/user/WindowSystemInternal.h"

#include <algorithm>

using namespace platform::user;

// Answers questions about parents, owners and Z order from the window table without changing it.
// GetWindow gets its list from SiblingList, so children and top-level windows are walked the same
// way, topmost first.
HWND GetParent(HWND h) {
    Window* w = W(h);
    if (!w)
        return nullptr;
    return IsChildWindow(w) ? w->parent : w->owner;
}

HWND GetWindow(HWND h, UINT relation) {
    Window* w = W(h);
    if (!w)
        return nullptr;
    if (relation == GW_OWNER)
        return IsChildWindow(w) ? nullptr : w->owner;
    if (relation == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front();
    const std::vector<HWND>& list = SiblingList(w);
    auto it = std::find(list.begin(), list.end(), h);
    switch (relation) {
    case GW_HWNDFIRST: return list.empty() ? nullptr : list.front();
    case GW_HWNDLAST: return list.empty() ? nullptr : list.back();
    // Next means further down: in A B C, the next of B is C, and C has none.
    case GW_HWNDNEXT: return (it == list.end() || it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list.end() || it == list.begin()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

// Ownership does not count, and a window is not its own child.
BOOL IsChild(HWND parent, HWND h) { return W(parent) && IsDescendant(parent, h) ? TRUE : FALSE; }

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(kDesktopHandle); }

BOOL EnumWindows(const std::function<BOOL(HWND)>& fn) {
    // The callback may create or destroy windows, so a copy is walked; windows destroyed meanwhile
    // are skipped and new ones are not visited.
    std::vector<HWND> tops = S().topLevels;
    for (HWND t : tops)
        if (IsWindow(t) && !fn(t))
            return FALSE;
    return TRUE;
}
