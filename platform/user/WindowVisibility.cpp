// Showing, hiding, minimizing, enabling and disabling windows.

#include "platform/user/WindowSystemInternal.h"

using namespace platform::user;

// Shows, hides, enables and disables windows by changing their style bits, then updates what
// depends on them: painting, activation, focus and capture. ShowWindow and EnableWindow return the
// earlier state rather than success, so FALSE from ShowWindow can simply mean the window was
// hidden. For another program's window, ShowWindow can only ask for a raise.
BOOL ShowWindow(HWND h, int command) {
    if (platform::IsForeignWindow(h))
        return command != SW_HIDE && platform::RaiseForeignWindow(h) ? TRUE : FALSE;
    Window* w = W(h);
    if (!w)
        return FALSE;
    bool was = (w->style & WS_VISIBLE) != 0;
    bool show = command != SW_HIDE;
    // Minimizing only sets this flag; the window still counts as shown and keeps WS_VISIBLE.
    if (command == SW_MINIMIZE || command == SW_SHOWMINIMIZED)
        w->iconic = true;
    else if (command == SW_RESTORE || command == SW_SHOWNORMAL || command == SW_SHOWMAXIMIZED)
        w->iconic = false;
    if (show != was) {
        if (show)
            w->style |= WS_VISIBLE;
        else
            w->style &= ~WS_VISIBLE;
        SendMessage(h, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!(w = W(h)))
            return was ? TRUE : FALSE;
        if (show)
            InvalidateTree(h, true);
        else
            ExposeArea(w, w->rect);
    }
    if (!(w = W(h)))
        return was ? TRUE : FALSE;
    // Checked even when visibility did not change, so SW_SHOW on a visible window still activates
    // it.
    bool activating = command == SW_SHOW || command == SW_SHOWNORMAL || command == SW_RESTORE || command == SW_SHOWMAXIMIZED;
    if (show && activating && !IsChildWindow(w) && !(w->style & WS_DISABLED))
        SetActiveWindow(h);
    else if (!show && !IsChildWindow(w) && S().active == h)
        ActivateAnotherThan(h);
    else if (!show && S().focus && InTree(h, S().focus))
        SetFocus(nullptr);
    return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND h) { return VisibleChain(W(h)) ? TRUE : FALSE; }

BOOL IsIconic(HWND h) {
    Window* w = W(h);
    return w && w->iconic ? TRUE : FALSE;
}

BOOL EnableWindow(HWND h, BOOL enable) {
    Window* w = W(h);
    if (!w)
        return FALSE;
    bool wasDisabled = (w->style & WS_DISABLED) != 0;
    // Nothing to do if the state already fits: enabling an enabled window compares false with
    // false and sends no WM_ENABLE.
    if (wasDisabled == !enable)
        return wasDisabled ? TRUE : FALSE;
    if (enable) {
        w->style &= ~WS_DISABLED;
    } else {
        w->style |= WS_DISABLED;
        // Focus or capture may be on a descendant, so the whole tree is checked.
        if (S().focus && InTree(h, S().focus))
            SetFocus(nullptr);
        if (S().capture && InTree(h, S().capture))
            ReleaseCapture();
    }
    SendMessage(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND h) {
    Window* w = W(h);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}
