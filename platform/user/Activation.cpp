// The active window, the focus and the mouse capture.

#include "platform/user/WindowSystemInternal.h"

using namespace platform::user;

namespace platform::user {

// Hands activation on when `leaving` gives it up. A visible owner comes first, even a disabled
// one; otherwise the first visible, enabled window in `topLevels` order that does not have
// `leaving` as its root owner. SetActiveWindow then does the switch and sends the messages.
void ActivateAnotherThan(HWND leaving) {
    Window* w = W(leaving);
    HWND candidate = nullptr;
    if (w && w->owner) {
        Window* o = W(w->owner);
        if (o && !o->destroying && (o->style & WS_VISIBLE))
            candidate = o->handle;
    }
    if (!candidate) {
        for (HWND t : S().topLevels) {
            Window* other = W(t);
            if (other && t != leaving && !other->destroying && (other->style & WS_VISIBLE) && !(other->style & WS_DISABLED) &&
                RootOwnerOf(t) != leaving) {
                candidate = t;
                break;
            }
        }
    }
    if (candidate) {
        SetActiveWindow(candidate);
    } else {
        State& s = S();
        // Cleared before the message goes out, so a handler that asks GetActiveWindow gets null
        // rather than the window being left.
        s.active = nullptr;
        SendMessage(leaving, WM_ACTIVATE, WA_INACTIVE, 0);
        // A null focus skips the activation step in SetFocus, so this cannot make a window active
        // again.
        if (s.focus && InTree(leaving, TopLevelOf(s.focus)))
            SetFocus(nullptr);
    }
}

} // namespace platform::user

HWND SetActiveWindow(HWND h) {
    State& s = S();
    HWND previous = s.active;
    HWND top = TopLevelOf(h);
    if (!top || top == s.active)
        return previous;
    if (!s.appActive) {
        s.appActive = true;
        // A copy, because a WM_ACTIVATEAPP handler may create or destroy top-level windows and so
        // change the list during the loop.
        std::vector<HWND> tops = s.topLevels;
        for (HWND t : tops)
            SendMessage(t, WM_ACTIVATEAPP, TRUE, 0);
    }
    // Set before any WM_ACTIVATE is sent: a handler that activates the same window again then
    // returns early instead of recursing.
    s.active = top;
    s.lastActive = top;
    if (IsWindow(previous))
        SendMessage(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(top));
    // The handler of the previous window may have activated another window or destroyed this one;
    // the message is then dropped.
    if (IsWindow(top) && s.active == top)
        SendMessage(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(previous));
    return previous;
}

HWND GetActiveWindow() { return S().active; }

BOOL SetForegroundWindow(HWND h) {
    if (platform::IsForeignWindow(h))
        return platform::RaiseForeignWindow(h) ? TRUE : FALSE;
    HWND top = TopLevelOf(h);
    if (!top)
        return FALSE;
    BringWindowToTop(top);
    SetActiveWindow(top);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Capture and focus

HWND SetCapture(HWND h) {
    State& s = S();
    HWND old = s.capture;
    if (!IsWindow(h))
        return old;
    s.capture = h;
    // Setting the capture to the window that already has it sends nothing.
    if (old && old != h && IsWindow(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
    return old;
}

BOOL ReleaseCapture() {
    State& s = S();
    HWND old = s.capture;
    // Released before the message, so GetCapture is already null inside the WM_CAPTURECHANGED
    // handler.
    s.capture = nullptr;
    if (old && IsWindow(old))
        SendMessage(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() { return S().capture; }

HWND SetFocus(HWND h) {
    State& s = S();
    HWND previous = s.focus;
    if (h && !IsWindow(h))
        return nullptr;
    if (h == previous)
        return previous;
    if (h) {
        HWND top = TopLevelOf(h);
        if (top != s.active)
            SetActiveWindow(top); // may move the focus itself
    }
    // Read again because activation sends messages whose handlers may call SetFocus. If that
    // already put the focus on `h`, nothing is left to send; the result is still the focus from
    // before the call.
    HWND old = s.focus;
    if (old == h)
        return previous;
    s.focus = h;
    if (old && IsWindow(old))
        SendMessage(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    // A WM_KILLFOCUS handler may move the focus on or destroy `h`, so both are checked again.
    if (h && s.focus == h && IsWindow(h))
        SendMessage(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return previous;
}

HWND GetFocus() { return S().focus; }
