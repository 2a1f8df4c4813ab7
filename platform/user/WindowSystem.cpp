// The window system's state and the tree walks its parts share. The calls themselves are spread
// over the files named after the sections of Window.h and Messages.h: WindowClasses,
// WindowLifetime, WindowData, WindowTree, WindowVisibility, WindowGeometry, Activation,
// UpdateArea, WindowCursor, MessageQueue, Timers and Input.

#include "platform/user/WindowSystemInternal.h"

#include <algorithm>
#include <cctype>

using namespace platform::user;

namespace platform::user {

State& S() {
    static State state;
    return state;
}

std::string Lower(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

Window* W(HWND h) {
    if (!h)
        return nullptr;
    auto& windows = S().windows;
    auto it = windows.find(reinterpret_cast<uintptr_t>(h));
    return it == windows.end() ? nullptr : it->second.get();
}

std::vector<HWND>& SiblingList(Window* w) {
    if (w->parent) {
        if (Window* p = W(w->parent))
            return p->children;
    }
    return S().topLevels;
}

HWND TopLevelOf(HWND h) {
    Window* w = W(h);
    while (w && IsChildWindow(w) && W(w->parent))
        w = W(w->parent);
    return w ? w->handle : nullptr;
}

HWND RootOwnerOf(HWND h) {
    h = TopLevelOf(h);
    Window* w = W(h);
    while (w && W(w->owner))
        w = W(w->owner);
    return w ? w->handle : nullptr;
}

bool IsDescendant(HWND parent, HWND h) {
    Window* w = W(h);
    while (w && IsChildWindow(w)) {
        if (w->parent == parent)
            return true;
        w = W(w->parent);
    }
    return false;
}

bool InTree(HWND root, HWND h) { return h == root || IsDescendant(root, h); }

LRESULT CallProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(h);
    if (!w || !w->proc)
        return 0;
    WNDPROC proc = w->proc; // the procedure may replace itself or destroy the window meanwhile
    return proc(h, message, wParam, lParam);
}

void InsertInZOrder(std::vector<HWND>& list, HWND h, bool topmost) {
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
    auto pos = list.begin();
    if (!topmost) {
        while (pos != list.end()) {
            Window* w = W(*pos);
            if (!w || !(w->exStyle & WS_EX_TOPMOST))
                break;
            ++pos;
        }
    }
    list.insert(pos, h);
}

bool VisibleChain(Window* w) {
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (!IsChildWindow(w))
            return true;
        w = W(w->parent);
    }
    return false;
}

} // namespace platform::user

namespace platform {

void ResetWindowSystem() {
    State& s = S();
    uintptr_t nextHandle = s.nextHandle; // handles stay unique for the whole run
    s = State{};
    s.nextHandle = nextHandle;
    ClearPostedMessages();
    user::ResetMenus();
}

} // namespace platform
