/*
 * Implements the ScrollBar control and the scroll functions that act on it. Range and position are
 * kept per window; Measure, ThumbAt and PosAt convert between positions and pixels for painting
 * and for the mouse. Keys and mouse only send WM_HSCROLL or WM_VSCROLL to the parent and leave the
 * position alone. The parent has to set the new position itself, by SBM_SETPOS or SetScrollPos, or
 * the thumb stays where it was.
 */
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/DialogsInternal.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <map>

namespace platform {
namespace {

constexpr int kMinThumb = 8;

struct ScrollState {
    int minPos = 0;
    int maxPos = 100;
    int pos = 0;
    bool pressed = false;
    bool dragging = false;
    int grab = 0;          // where on the thumb it was grabbed
    // Kept apart from pos, which changes only when the program sets it. The thumb is painted here
    // during a drag and at pos again afterwards.
    int dragPos = 0;       // the position the dragged thumb stands for
    int pressedArrow = -1; // 0 the first arrow, 1 the second
};

// The first access creates the state with the range 0 to 100; WM_NCDESTROY removes it.
std::map<HWND, ScrollState>& ScrollStates() {
    static std::map<HWND, ScrollState> states;
    return states;
}

bool Vertical(HWND hwnd) { return (GetWindowStyle(hwnd) & SBS_VERT) != 0; }

// Lengths along the bar: the whole, the arrow buttons (square) and the thumb.
struct Geometry {
    int length, arrow, thumb, trackStart, trackLength;
};

// A horizontal bar of 100 by 16 has arrows of 16, a track of 68 starting at 16 and a thumb of 16.
// In a short bar the arrows share the length: at 20 by 16 they are 10 each, and track and thumb
// are 0.
Geometry Measure(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    Geometry g;
    g.length = Vertical(hwnd) ? r.bottom : r.right;
    const int across = Vertical(hwnd) ? r.right : r.bottom;
    g.arrow = std::min(across, g.length / 2);
    g.trackStart = g.arrow;
    g.trackLength = std::max(0, g.length - 2 * g.arrow);
    g.thumb = std::min(g.trackLength, std::max(kMinThumb, across));
    return g;
}

int ThumbAt(HWND hwnd, const Geometry& g, int pos) {
    const ScrollState& s = ScrollStates()[hwnd];
    const int range = s.maxPos - s.minPos;
    // An empty or reversed range would divide by zero or run backwards; the thumb then rests at
    // the start.
    if (range <= 0)
        return g.trackStart;
    // Only the track less the thumb is available for travel. In the 100 by 16 bar with the range 0
    // to 100, position 50 gives 16 + 50 * 52 / 100 = 42.
    return g.trackStart + MulDiv(pos - s.minPos, g.trackLength - g.thumb, range);
}

// The inverse of ThumbAt: a thumb starting at 42 gives 26 * 100 / 52 = 50. Clamping the offset
// lets a drag beyond the track stop at the ends of the range.
int PosAt(HWND hwnd, const Geometry& g, int thumbStart) {
    const ScrollState& s = ScrollStates()[hwnd];
    const int free = g.trackLength - g.thumb;
    if (free <= 0)
        return s.minPos;
    const int offset = std::clamp(thumbStart - g.trackStart, 0, free);
    return s.minPos + MulDiv(offset, s.maxPos - s.minPos, free);
}

// Turns a stretch along the bar into a rectangle over its full width, so that callers need not
// care about the direction.
RECT Along(HWND hwnd, int from, int to) {
    RECT r;
    GetClientRect(hwnd, &r);
    return Vertical(hwnd) ? RECT{0, from, r.right, to} : RECT{from, 0, to, r.bottom};
}

void PaintScrollBar(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const ScrollState& s = ScrollStates()[hwnd];
    const Geometry g = Measure(hwnd);
    // A bar with nothing to scroll is drawn as disabled, without a thumb.
    const bool enabled = IsWindowEnabled(hwnd) && s.maxPos > s.minPos;
    const RECT track = Along(hwnd, g.trackStart, g.trackStart + g.trackLength);
    for (int y = track.top; y < track.bottom; ++y)
        for (int x = track.left; x < track.right; ++x)
            SetPixel(dc, x, y, (x + y) % 2 ? GetSysColor(COLOR_BTNHIGHLIGHT) : GetSysColor(COLOR_BTNFACE));
    const bool v = Vertical(hwnd);
    ArrowButton(dc, Along(hwnd, 0, g.arrow), v ? 2 : 0, s.pressedArrow == 0, enabled);
    ArrowButton(dc, Along(hwnd, g.length - g.arrow, g.length), v ? 3 : 1, s.pressedArrow == 1, enabled);
    if (enabled && g.trackLength >= g.thumb) {
        const int at = ThumbAt(hwnd, g, s.dragging ? s.dragPos : s.pos);
        RECT t = Along(hwnd, at, at + g.thumb);
        Fill(dc, t, GetSysColor(COLOR_BTNFACE));
        Edge(dc, t, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        Edge(dc, Inset(t, 1), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
        if (GetFocus() == hwnd)
            FocusRect(dc, Inset(t, 2));
    }
    EndPaint(hwnd, &ps);
}

// The position travels in the high word, so only its low 16 bits arrive. The control's handle in
// lParam tells the parent which bar is speaking.
void Report(HWND hwnd, WORD code, int pos = 0) {
    SendMessage(GetParent(hwnd), Vertical(hwnd) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), reinterpret_cast<LPARAM>(hwnd));
}

LRESULT ScrollBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ScrollState& s = ScrollStates()[hwnd];
    switch (message) {
    case WM_NCDESTROY: ScrollStates().erase(hwnd); return 0;
    case WM_PAINT: PaintScrollBar(hwnd); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_ENABLE:
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case SBM_SETPOS: {
        const int previous = s.pos;
        // std::clamp needs a lower bound no greater than the upper, hence the inner max: with a
        // reversed range the position becomes minPos.
        s.pos = std::clamp(static_cast<int>(static_cast<intptr_t>(wParam)), s.minPos, std::max(s.minPos, s.maxPos));
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case SBM_GETPOS: return s.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
        // The answer is the old position, taken before the new range may clamp it.
        const int previous = s.pos;
        s.minPos = static_cast<int>(static_cast<intptr_t>(wParam));
        s.maxPos = static_cast<int>(lParam);
        s.pos = std::clamp(s.pos, s.minPos, std::max(s.minPos, s.maxPos));
        if (message == SBM_SETRANGEREDRAW)
            InvalidateRect(hwnd, nullptr, TRUE);
        return previous;
    }
    case SBM_GETRANGE:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = s.minPos;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = s.maxPos;
        return 0;
    case WM_KEYDOWN:
        switch (static_cast<int>(wParam)) {
        case VK_LEFT:
        // The LEFT and RIGHT codes have the same values as UP and DOWN, so one set serves both
        // directions.
        case VK_UP: Report(hwnd, SB_LINELEFT); break;
        case VK_RIGHT:
        case VK_DOWN: Report(hwnd, SB_LINERIGHT); break;
        case VK_PRIOR: Report(hwnd, SB_PAGELEFT); break;
        case VK_NEXT: Report(hwnd, SB_PAGERIGHT); break;
        case VK_HOME: Report(hwnd, SB_LEFT); break;
        case VK_END: Report(hwnd, SB_RIGHT); break;
        // Returns at once, so that keys which do not scroll send no SB_ENDSCROLL either.
        default: return 0;
        }
        Report(hwnd, SB_ENDSCROLL);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        if (s.maxPos <= s.minPos)
            return 0;
        // Takes the focus only when the bar is a tab stop.
        if ((GetWindowStyle(hwnd) & WS_TABSTOP) && GetFocus() != hwnd)
            SetFocus(hwnd);
        const Geometry g = Measure(hwnd);
        const int at = Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        const int thumb = ThumbAt(hwnd, g, s.pos);
        // Pressed and captured before anything is reported, so that the release comes here
        // wherever the mouse is by then. There is no timer: holding the button on an arrow or the
        // track reports one step only.
        s.pressed = true;
        SetCapture(hwnd);
        if (at < g.arrow) {
            s.pressedArrow = 0;
            Report(hwnd, SB_LINELEFT);
        } else if (at >= g.length - g.arrow) {
            s.pressedArrow = 1;
            Report(hwnd, SB_LINERIGHT);
        } else if (at < thumb) {
            Report(hwnd, SB_PAGELEFT);
        } else if (at >= thumb + g.thumb) {
            Report(hwnd, SB_PAGERIGHT);
        } else {
            s.dragging = true;
            // Remembers the point held, so that the thumb does not jump to the mouse. With the
            // thumb at 42, a press at 50 gives 8; moving to 63 then puts the thumb at 55, which is
            // position 39 * 100 / 52 = 75.
            s.grab = at - thumb;
            s.dragPos = s.pos;
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.dragging) {
            const Geometry g = Measure(hwnd);
            const int at = Vertical(hwnd) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            const int pos = PosAt(hwnd, g, at - s.grab);
            // Moves that stay within one position are not reported again.
            if (pos != s.dragPos) {
                s.dragPos = pos;
                InvalidateRect(hwnd, nullptr, TRUE);
                Report(hwnd, SB_THUMBTRACK, pos);
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        // Cleared before ReleaseCapture, so that the WM_CAPTURECHANGED it causes finds nothing
        // left to do. Losing the capture to another window ends a drag in the same way, reporting
        // the last dragged position.
        if (s.pressed) {
            s.pressed = false;
            s.pressedArrow = -1;
            const bool dragged = s.dragging;
            s.dragging = false;
            if (message == WM_LBUTTONUP)
                ReleaseCapture();
            if (dragged)
                Report(hwnd, SB_THUMBPOSITION, s.dragPos);
            Report(hwnd, SB_ENDSCROLL);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

bool IsScrollBar(HWND hwnd, int bar) {
    char name[16];
    // Accepts only SB_CTL on a window of this class; a window's own bars are refused. A longer
    // class name is cut to fit the buffer but still cannot equal "ScrollBar".
    return bar == SB_CTL && GetClassName(hwnd, name, sizeof name) && std::string(name) == "ScrollBar";
}

} // namespace

void RegisterScrollBarClass() {
    WNDCLASS wc;
    // Keeps a class already registered under this name.
    if (GetClassInfo("ScrollBar", &wc))
        return;
    wc.lpszClassName = "ScrollBar";
    wc.lpfnWndProc = ScrollBarProc;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

void ResetScrollBarControls() { ScrollStates().clear(); }

} // namespace platform

// The range and position live in the control's own state, so they are kept while a program
// class that took the control over draws it its own way.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    if (!platform::IsScrollBar(hwnd, bar))
        return FALSE;
    platform::ScrollStates()[hwnd].minPos = minPos;
    platform::ScrollStates()[hwnd].maxPos = maxPos;
    auto& s = platform::ScrollStates()[hwnd];
    // The same clamping as for SBM_SETRANGE, so that the position stays within the new range.
    s.pos = std::clamp(s.pos, minPos, std::max(minPos, maxPos));
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    if (!platform::IsScrollBar(hwnd, bar))
        return FALSE;
    // Either pointer may be null when only one end is wanted.
    if (minPos)
        *minPos = platform::ScrollStates()[hwnd].minPos;
    if (maxPos)
        *maxPos = platform::ScrollStates()[hwnd].maxPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    // The 0 answered for a refused window cannot be told from a previous position of 0.
    if (!platform::IsScrollBar(hwnd, bar))
        return 0;
    auto& s = platform::ScrollStates()[hwnd];
    const int previous = s.pos;
    s.pos = std::clamp(pos, s.minPos, std::max(s.minPos, s.maxPos));
    if (redraw)
        InvalidateRect(hwnd, nullptr, TRUE);
    return previous;
}

int GetScrollPos(HWND hwnd, int bar) { return platform::IsScrollBar(hwnd, bar) ? platform::ScrollStates()[hwnd].pos : 0; }
