// Input from the backends: targeted at once, queued as messages, and the key and mouse state it
// leaves for GetAsyncKeyState, GetKeyState and GetCursorPos.

#include "platform/user/WindowSystemInternal.h"

#include "platform/base/Clock.h"
#include "platform/base/CodePage.h"
#include "platform/user/Backend.h"
#include "platform/user/Input.h"
#include "platform/user/Menu.h"

#include <cstdlib>
#include <optional>
#include <string_view>

using namespace platform::user;

namespace {

// The flags come from the async table, so a press or release has to be stored there before its
// message is built; InputMouseButton keeps that order.
WPARAM MouseKeyFlags() {
    const State& s = S();
    WPARAM flags = 0;
    if (s.async[VK_LBUTTON] & 0x80)
        flags |= MK_LBUTTON;
    if (s.async[VK_RBUTTON] & 0x80)
        flags |= MK_RBUTTON;
    if (s.async[VK_MBUTTON] & 0x80)
        flags |= MK_MBUTTON;
    if (s.async[VK_SHIFT] & 0x80)
        flags |= MK_SHIFT;
    if (s.async[VK_CONTROL] & 0x80)
        flags |= MK_CONTROL;
    return flags;
}

// The deepest visible window under the point that takes mouse input; a disabled child passes the
// mouse to its parent, a disabled top-level window swallows it (a modal box's owner).
HWND MouseTargetAt(POINT pt, bool* swallowed) {
    *swallowed = false;
    for (HWND t : S().topLevels) {
        Window* w = W(t);
        if (!w || !(w->style & WS_VISIBLE) || !PtInRect(w->rect, pt))
            continue;
        // The first visible window hit in list order decides, so a disabled one hides those after
        // it in the list instead of letting the mouse through.
        if (w->style & WS_DISABLED) {
            *swallowed = true;
            return nullptr;
        }
        return DeepestChildAt(w, pt, /*skipDisabled=*/true)->handle;
    }
    return nullptr;
}

// Where keys and typed text go: a menu that drops down takes them all while it shows (Escape
// closes it and nothing else hears that key), else the focus, else the active window.
HWND KeyTarget() {
    if (HWND popup = platform::MenuPopupWindow())
        return popup;
    const State& s = S();
    return s.focus ? s.focus : s.active;
}

// A move replaces only the entry directly before it, and only for the same window and the same
// held buttons, so a click or key between two moves keeps its place.
void QueueInput(const MSG& m) {
    auto& input = S().input;
    if (m.message == WM_MOUSEMOVE && !input.empty()) {
        MSG& last = input.back();
        if (last.message == WM_MOUSEMOVE && last.hwnd == m.hwnd && last.wParam == m.wParam) {
            last = m; // only the newest position of a run of moves matters
            return;
        }
    }
    input.push_back(m);
}

// The client position is packed into two 16-bit halves and can be negative while a window has the
// capture, so readers must sign-extend each half; pt keeps the screen position.
MSG MakeMouseMessage(HWND target, UINT message, POINT screenPt) {
    MSG m;
    m.hwnd = target;
    m.message = message;
    m.wParam = MouseKeyFlags();
    POINT client = screenPt;
    ScreenToClient(target, &client);
    m.lParam = MAKELPARAM(client.x, client.y);
    m.time = timeGetTime();
    m.pt = screenPt;
    return m;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Keys and mouse

int16_t GetAsyncKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    // Bit 0x80 means held and bit 0x01 pressed since the last call, which this read clears: a
    // fresh press (0x81) answers 0x8001 once, then 0x8000 while the key stays down.
    uint8_t& state = S().async[vk];
    int16_t result = static_cast<int16_t>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
    state &= 0x80;
    return result;
}

// Reads the separate sync table and, unlike GetAsyncKeyState, leaves the low bit as it was.
int16_t GetKeyState(int vk) {
    if (vk < 0 || vk > 255)
        return 0;
    uint8_t state = S().sync[vk];
    return static_cast<int16_t>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt)
        return FALSE;
    *pt = S().cursorPos;
    return TRUE;
}

BOOL MessageBeep(UINT type) {
    platform::CurrentBackend().Beep(type);
    return TRUE;
}

namespace platform {

// ---------------------------------------------------------------------------------------------
// Input from the backends

void InputMouseMove(int x, int y) {
    // The position is stored even when no window takes the move, so GetCursorPos stays current.
    State& s = S();
    s.cursorPos = POINT{x, y};
    bool swallowed = false;
    HWND target = s.capture ? s.capture : MouseTargetAt(s.cursorPos, &swallowed);
    if (!target)
        return;
    QueueInput(MakeMouseMessage(target, WM_MOUSEMOVE, s.cursorPos));
}

void InputMouseButton(MouseButton button, bool down, int x, int y) {
    State& s = S();
    s.cursorPos = POINT{x, y};
    int vk = button == MouseButton::Left ? VK_LBUTTON : button == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
    // A release keeps the low bit, so a press and release between two polls are still seen once by
    // GetAsyncKeyState.
    if (down)
        s.async[vk] = 0x81;
    else
        s.async[vk] &= 0x01;
    UINT base = button == MouseButton::Left ? WM_LBUTTONDOWN : button == MouseButton::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    // Each button's down, up and double-click messages are consecutive numbers (left: 0x201,
    // 0x202, 0x203), hence base + 1 here and base + 2 below.
    UINT message = down ? base : base + 1;
    bool swallowed = false;
    HWND target = s.capture ? s.capture : MouseTargetAt(s.cursorPos, &swallowed);
    if (!target) {
        // Only a press stopped by a disabled top-level window beeps; a click that hits no window
        // at all is silent.
        if (swallowed && down)
            MessageBeep(0);
        return;
    }
    if (down && !s.capture) {
        HWND top = TopLevelOf(target);
        if (top != s.active) {
            // The target answers 1 (activate), 2 (activate and drop the click), 3 (do not
            // activate) or 4 (neither activate nor click). Its handler and the activation run at
            // once and may destroy it, hence the IsWindow test before going on.
            LRESULT how = SendMessage(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                      MAKELPARAM(HTCLIENT, static_cast<int>(message)));
            if (how == 1 || how == 2)
                SetActiveWindow(top);
            if (how == 2 || how == 4 || !IsWindow(target))
                return; // the click only activated
        }
    }
    if (down) {
        Window* w = W(target);
        uint32_t now = timeGetTime();
        const LastClick& last = s.lastClick;
        // The unsigned difference stays right when the millisecond clock wraps. With the last
        // press at 1000, one at 1500 still counts as a double click and one at 1501 does not; each
        // axis may be off by 2 pixels.
        bool dbl = w && (w->classStyle & CS_DBLCLKS) && last.hwnd == target && last.button == base &&
                   now - last.time <= kDoubleClickMs && std::abs(last.pt.x - x) <= 2 && std::abs(last.pt.y - y) <= 2;
        if (dbl) {
            message = base + 2;
            // Forgetting the pair makes a third quick press a plain one again: down, double click,
            // down.
            s.lastClick = LastClick{};
        } else {
            s.lastClick = LastClick{target, base, now, POINT{x, y}};
        }
    }
    QueueInput(MakeMouseMessage(target, message, s.cursorPos));
}

void InputKey(int vk, bool down) {
    if (vk <= 0 || vk > 255)
        return;
    State& s = S();
    // The old state is read before it is overwritten, since it tells a held key's repeat from a
    // first press. The table changes even when no window takes the key, so polling works without
    // one.
    bool wasDown = (s.async[vk] & 0x80) != 0;
    if (down)
        s.async[vk] = 0x81;
    else
        s.async[vk] &= 0x01;
    HWND target = KeyTarget();
    if (!target)
        return;
    // Testing vk as well makes the release of Alt itself a system key, although its held bit has
    // just been cleared.
    bool sys = vk == VK_MENU || (s.async[VK_MENU] & 0x80);
    MSG m;
    m.hwnd = target;
    m.message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    m.wParam = static_cast<WPARAM>(vk);
    uint32_t flags = 1; // repeat count
    // The top bits tell the key's history: a first press is 0x00000001, a repeat 0x40000001, a
    // release 0xC0000001, and a key pressed with Alt held adds 0x20000000.
    if (down && wasDown)
        flags |= 0x40000000u;
    if (!down)
        flags |= 0xC0000000u;
    if (sys && vk != VK_MENU)
        flags |= 0x20000000u;
    m.lParam = static_cast<LPARAM>(static_cast<int32_t>(flags));
    m.time = timeGetTime();
    m.pt = s.cursorPos;
    QueueInput(m);
}

void InputText(const std::string& utf8) {
    State& s = S();
    const HWND target = KeyTarget();
    if (!target)
        return;
    // Character by character, so one the code page cannot hold leaves the others typed.
    for (size_t at = 0; at < utf8.size();) {
        // Bytes of the form 10xxxxxx continue a character, so C3 A9 is cut out and converted as
        // one piece.
        size_t end = at + 1;
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            ++end;
        const std::optional<std::string> ansi = platform::AnsiFromUtf8(std::string_view(utf8).substr(at, end - at));
        at = end;
        if (!ansi) {
            MessageBeep(0);
            continue;
        }
        const auto byte = static_cast<unsigned char>((*ansi)[0]);
        if (byte < 0x80)
            continue; // typed by its key
        MSG m;
        m.hwnd = target;
        m.message = WM_CHAR;
        m.wParam = byte;
        m.lParam = 1; // repeat count
        m.time = timeGetTime();
        m.pt = s.cursorPos;
        QueueInput(m);
    }
}

void InputAppActive(bool active) {
    State& s = S();
    if (active == s.appActive)
        return;
    if (active) {
        // The window that was active last is preferred; if it is gone, the first visible one in
        // the list is taken. With neither, the flag and the WM_ACTIVATEAPP messages are handled
        // here directly.
        HWND target = IsWindow(s.lastActive) ? s.lastActive : nullptr;
        if (!target) {
            for (HWND t : s.topLevels)
                if (Window* w = W(t); w && (w->style & WS_VISIBLE)) {
                    target = t;
                    break;
                }
        }
        if (target) {
            SetActiveWindow(target);
        } else {
            s.appActive = true;
            // The list is copied because handlers may create or destroy windows while it is
            // walked.
            std::vector<HWND> tops = s.topLevels;
            for (HWND t : tops)
                SendMessage(t, WM_ACTIVATEAPP, TRUE, 0);
        }
        return;
    }
    HWND old = s.active;
    // Cleared before the message goes out, so code run by the handler already finds no active
    // window.
    s.active = nullptr;
    if (IsWindow(old))
        SendMessage(old, WM_ACTIVATE, WA_INACTIVE, 0);
    s.appActive = false;
    std::vector<HWND> tops = s.topLevels;
    for (HWND t : tops)
        SendMessage(t, WM_ACTIVATEAPP, FALSE, 0);
    if (s.focus)
        SetFocus(nullptr);
    for (int vk = 0; vk < 256; ++vk)
        s.async[vk] &= 0x01; // keys released elsewhere never come back to us
}

void InputCloseRequest() {
    State& s = S();
    // An owned window, such as a dialog, passes the request up to its root owner. Posting lets the
    // close run from the message loop and not inside the backend's call.
    HWND target = s.active ? RootOwnerOf(s.active) : nullptr;
    if (!target) {
        for (HWND t : s.topLevels)
            if (Window* w = W(t); w && !w->owner) {
                target = t;
                break;
            }
    }
    if (target)
        PostMessage(target, WM_CLOSE, 0, 0);
}

void InputSessionEnd() { S().sessionEnding = true; }

bool SessionEndRequested() { return S().sessionEnding; }

void RunRequestedSessionEnd() {
    State& s = S();
    if (!s.sessionEnding)
        return;
    // Cleared before any window is asked, so a message loop run inside a handler does not start a
    // second round.
    s.sessionEnding = false;
    // The windows are fixed before the first question, so all of them hear the outcome: if the
    // second of three refuses, the third is never asked but still gets WM_ENDSESSION with FALSE.
    // IsWindow skips those destroyed meanwhile.
    std::vector<HWND> asked;
    for (HWND t : std::vector<HWND>(s.topLevels))
        if (Window* w = W(t); w && !w->owner && !w->destroying)
            asked.push_back(t);
    bool agreed = true;
    for (HWND t : asked) {
        if (IsWindow(t) && !SendMessage(t, WM_QUERYENDSESSION, 0, 0)) {
            agreed = false;
            break;
        }
    }
    for (HWND t : asked)
        if (IsWindow(t))
            SendMessage(t, WM_ENDSESSION, agreed ? TRUE : FALSE, 0);
    if (agreed)
        PostQuitMessage(0);
}

} // namespace platform
