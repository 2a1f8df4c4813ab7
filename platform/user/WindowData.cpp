// What each window holds: its procedure, user data, styles, id, title and class name.

#include "platform/user/WindowSystemInternal.h"

#include "platform/user/Backend.h"

#include <algorithm>
#include <cstring>

using namespace platform::user;

namespace platform::user {

// The backend shows the title of the first unowned top-level window still there.
void UpdateMainTitle() {
    State& s = S();
    const Window* main = nullptr;
    for (HWND t : s.topLevels) {
        const Window* w = W(t);
        // The list is in Z order, which changes as windows are raised, so the lowest handle value
        // decides and the title stays put.
        bool older = !main || reinterpret_cast<uintptr_t>(t) < reinterpret_cast<uintptr_t>(main->handle);
        if (w && !w->owner && !w->destroying && older)
            main = w;
    }
    std::string title = main ? main->title : std::string();
    // shownTitle is left alone while there is no backend, so the title is still sent by a later
    // call once one exists.
    if (title == s.shownTitle || !platform::HasBackend())
        return;
    s.shownTitle = title;
    platform::CurrentBackend().SetWindowTitle(title);
}

} // namespace platform::user

LRESULT DefWindowProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = W(h);
    if (!w)
        return 0;
    switch (message) {
    // FALSE would make CreateWindowEx fail.
    case WM_NCCREATE: return TRUE;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_CLOSE: DestroyWindow(h); return 0;
    case WM_PAINT: ValidateRect(h, nullptr); return 0;
    case WM_SYSCOMMAND:
        // The low four bits are masked off before comparing, so 0xF063 still counts as SC_CLOSE
        // (0xF060).
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessage(h, WM_CLOSE, 0, 0);
        return 0;
    case WM_SETCURSOR:
        // The parent is asked first, and through its own default processing so are its ancestors;
        // a nonzero answer keeps this window's class cursor from replacing theirs.
        if (IsChildWindow(w) && w->parent && SendMessage(w->parent, WM_SETCURSOR, wParam, lParam))
            return TRUE;
        // Looked up again because the parent's procedure may have destroyed this window during the
        // send.
        if ((w = W(h)) && LOWORD(static_cast<uintptr_t>(lParam)) == HTCLIENT && w->classCursor) {
            SetCursor(w->classCursor);
            return TRUE;
        }
        return FALSE;
    case WM_MOUSEACTIVATE:
        if (IsChildWindow(w) && w->parent) {
            // A nonzero answer from the parent wins; 0 falls through to plain activation.
            LRESULT r = SendMessage(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
            if (r)
                return r;
        }
        return 1; // activate
    case WM_ACTIVATE:
        // Focus already inside this top-level window stays where it is, so activation does not
        // pull it from a child control to the frame.
        if (LOWORD(wParam) != WA_INACTIVE && !(w->style & WS_DISABLED)) {
            HWND focus = GetFocus();
            if (!focus || TopLevelOf(focus) != h)
                SetFocus(h);
        }
        return 0;
    default: return 0;
    }
}

WNDPROC SetWindowProc(HWND h, WNDPROC proc) {
    Window* w = W(h);
    if (!w)
        return {};
    // Moved out before the new procedure goes in, so the caller holds the only copy this call
    // leaves and must keep it to chain. A stale handle gives back an empty function.
    WNDPROC old = std::move(w->proc);
    w->proc = std::move(proc);
    return old;
}

WNDPROC GetWindowProc(HWND h) {
    Window* w = W(h);
    return w ? w->proc : WNDPROC{};
}

void* SetWindowUserData(HWND h, void* data) {
    Window* w = W(h);
    if (!w)
        return nullptr;
    void* old = w->user;
    w->user = data;
    return old;
}

void* GetWindowUserData(HWND h) {
    Window* w = W(h);
    return w ? w->user : nullptr;
}

DWORD GetWindowStyle(HWND h) {
    Window* w = W(h);
    return w ? w->style : 0;
}

UINT_PTR GetDlgCtrlID(HWND h) {
    Window* w = W(h);
    // A top-level window answers 0 even if it was created with an id.
    return w && IsChildWindow(w) ? w->id : 0;
}

HWND GetDlgItem(HWND parent, int id) {
    Window* p = W(parent);
    if (!p)
        return nullptr;
    // Only direct children are searched; when ids repeat, the topmost child wins.
    for (HWND c : p->children)
        if (Window* w = W(c); w && w->id == static_cast<UINT_PTR>(id))
            return c;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Text

BOOL SetWindowText(HWND h, const char* text) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    w->title = text ? text : "";
    // Child titles are neither published to other programs nor used as the main title.
    if (!IsChildWindow(w)) {
        platform::PublishTopLevelWindows();
        UpdateMainTitle();
    }
    return TRUE;
}

int GetWindowText(HWND h, char* buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    std::string text = GetWindowTextString(h);
    // One byte is kept for the terminator: with size 5, "Window" is copied as "Wind" and 4 is
    // returned.
    int n = std::min<int>(static_cast<int>(text.size()), size - 1);
    std::memcpy(buffer, text.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

std::string GetWindowTextString(HWND h) {
    Window* w = W(h);
    return w ? w->title : std::string();
}

int GetClassName(HWND h, char* buffer, int size) {
    Window* w = W(h);
    if (!w || !buffer || size <= 0)
        return 0;
    // Cut the same way as in GetWindowText; the name is copied with its stored spelling, not
    // lowered.
    int n = std::min<int>(static_cast<int>(w->className.size()), size - 1);
    std::memcpy(buffer, w->className.data(), static_cast<size_t>(n));
    buffer[n] = '\0';
    return n;
}

HWND FindWindow(const char* className, const char* title) {
    std::string cls = className ? Lower(className) : std::string();
    for (HWND t : S().topLevels) {
        Window* w = W(t);
        // A window being destroyed can still be in the list but must not be handed out.
        if (!w || w->destroying)
            continue;
        if (!cls.empty() && Lower(w->className) != cls)
            continue;
        if (title && *title && w->title != title)
            continue;
        return t;
    }
    // This program's own windows take precedence; other programs' lists are consulted only when
    // none of them matches.
    return platform::FindForeignWindow(className, title);
}
