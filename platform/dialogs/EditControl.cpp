/*
 * Implements a one-line text edit control that keeps a selection, a caret and a scroll position
 * beside the window's own text. EditProc receives the messages; keys go on to KeyDown and Char,
 * while mouse presses and drags pass through PositionAt to MoveCaret. Typing, deleting and
 * EM_REPLACESEL meet in ReplaceSelection, which rewrites the window text and informs the parent
 * through Changed. The state map holds no text, so its positions must be kept in step with the
 * window text. Code that moves the caret has to call ScrollToCaret before the next paint, because
 * Paint measures from firstVisible to the caret.
 */
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/DialogsInternal.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Input.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <map>
#include <string>

namespace platform {
namespace {

constexpr size_t kDefaultLimit = 30000;
constexpr int kMargin = 3; // border and a pixel of space before the text

struct EditState {
    HFONT font = nullptr;
    size_t anchor = 0; // the selection runs from anchor to caret
    size_t caret = 0;
    size_t limit = kDefaultLimit;
    size_t firstVisible = 0; // the first character shown at the left edge
    bool dragging = false;
};

std::map<HWND, EditState>& EditStates() {
    static std::map<HWND, EditState> states;
    return states;
}

// Creates a default state on first access, so no creation message needs handling. The reference
// stays valid while other edits are added to the map, but not once this window's entry is erased.
EditState& EditStateOf(HWND hwnd) { return EditStates()[hwnd]; }

// The anchor may lie on either side of the caret: after Shift+Left from 5 the anchor is 5 and the
// caret 4, which selects [4, 5).
size_t SelStart(const EditState& s) { return std::min(s.anchor, s.caret); }
size_t SelEnd(const EditState& s) { return std::max(s.anchor, s.caret); }

// Measures text[from, to) in the control's own font, on a DC borrowed for this one call. An empty
// or reversed range is 0 wide and takes no DC.
int Width(HWND hwnd, const std::string& text, size_t from, size_t to) {
    if (to <= from)
        return 0;
    HDC dc = GetDC(hwnd);
    const int w = TextWidth(dc, EditStateOf(hwnd).font, text.substr(from, to - from), to - from);
    ReleaseDC(hwnd, dc);
    return w;
}

// The width left for text between the two margins: a client width of 100 gives 94. A window
// narrower than its margins gives 0, not a negative width.
int InnerWidth(HWND hwnd) {
    RECT r;
    GetClientRect(hwnd, &r);
    return std::max<int>(0, r.right - 2 * kMargin);
}

// Scrolls so that the caret is inside the visible width.
void ScrollToCaret(HWND hwnd) {
    EditState& s = EditStateOf(hwnd);
    const std::string text = GetWindowTextString(hwnd);
    if (s.caret < s.firstVisible)
        s.firstVisible = s.caret;
    const int width = InnerWidth(hwnd);
    // Drops characters from the left until the stretch up to the caret fits. With 8-pixel
    // characters, a width of 94 and the caret at 20, firstVisible stops at 9, as 11 characters
    // take 88 pixels. It ends at the caret at the latest, even when the width is 0.
    while (s.firstVisible < s.caret && Width(hwnd, text, s.firstVisible, s.caret) > width)
        ++s.firstVisible;
}

// The character position nearest to x (client coordinates).
size_t PositionAt(HWND hwnd, int x) {
    const EditState& s = EditStateOf(hwnd);
    const std::string text = GetWindowTextString(hwnd);
    // The search starts at the left edge, so the result is never a character scrolled out on the
    // left.
    size_t best = s.firstVisible;
    int bestDistance = std::abs(x - kMargin);
    for (size_t i = s.firstVisible + 1; i <= text.size(); ++i) {
        const int d = std::abs(x - kMargin - Width(hwnd, text, s.firstVisible, i));
        // A tie keeps the earlier position. With 8-pixel characters and x = 12, the text offset is
        // 9; the distances are 9, 1 and 7, so position 1 wins.
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

// Follows every text change. The scroll position is settled before the parent hears EN_UPDATE, and
// EN_CHANGE comes after the repaint has been requested.
void Changed(HWND hwnd) {
    ScrollToCaret(hwnd);
    Notify(hwnd, EN_UPDATE);
    InvalidateRect(hwnd, nullptr, TRUE);
    Notify(hwnd, EN_CHANGE);
}

// Replaces the selection with text, cut to what the limit leaves room for. With `byUser`, a cut
// reports EN_MAXTEXT and beeps. FALSE when nothing could be put in at all.
bool ReplaceSelection(HWND hwnd, std::string insert, bool byUser) {
    EditState& s = EditStateOf(hwnd);
    std::string text = GetWindowTextString(hwnd);
    const size_t start = SelStart(s), end = SelEnd(s);
    const size_t kept = text.size() - (end - start);
    // The selected characters make room for the new ones: with limit 10, 8 characters and 2 of
    // them selected, 6 are kept and 4 may go in. The comparison comes first because the unsigned
    // subtraction would wrap when the text is already over the limit.
    const size_t room = kept >= s.limit ? 0 : s.limit - kept;
    bool cut = false;
    if (insert.size() > room) {
        insert.resize(room);
        cut = true;
    }
    if (cut && byUser) {
        Notify(hwnd, EN_MAXTEXT);
        MessageBeep(0);
    }
    // With nothing to insert or remove, no change is reported. The result is true if the caller
    // passed an empty text and false if the limit cut it all away.
    if (insert.empty() && start == end)
        return !cut;
    text.replace(start, end - start, insert);
    SetWindowText(hwnd, text.c_str());
    // Set after SetWindowText, because the WM_SETTEXT handler puts both positions at 0. The
    // selection collapses behind the inserted text.
    s.anchor = s.caret = start + insert.size();
    Changed(hwnd);
    return true;
}

// With extend the anchor stays where it was and the selection grows or shrinks; without it the
// selection collapses at the new position. The caller must pass a position within the text.
void MoveCaret(HWND hwnd, size_t to, bool extend) {
    EditState& s = EditStateOf(hwnd);
    s.caret = to;
    if (!extend)
        s.anchor = to;
    ScrollToCaret(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
}

void KeyDown(HWND hwnd, int key) {
    EditState& s = EditStateOf(hwnd);
    const size_t length = GetWindowTextString(hwnd).size();
    const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (key) {
    case VK_LEFT:
        // Without Shift, an arrow key first collapses a selection to the end it points at and
        // moves no further.
        if (!shift && s.anchor != s.caret)
            MoveCaret(hwnd, SelStart(s), false);
        else
            MoveCaret(hwnd, s.caret > 0 ? s.caret - 1 : 0, shift);
        break;
    case VK_RIGHT:
        if (!shift && s.anchor != s.caret)
            MoveCaret(hwnd, SelEnd(s), false);
        else
            MoveCaret(hwnd, std::min(s.caret + 1, length), shift);
        break;
    case VK_HOME: MoveCaret(hwnd, 0, shift); break;
    case VK_END: MoveCaret(hwnd, length, shift); break;
    case VK_DELETE:
        if (s.anchor == s.caret) {
            if (s.caret >= length)
                return;
            // Selects the character after the caret, so that ReplaceSelection with an empty text
            // deletes it. An existing selection is deleted as it is.
            s.anchor = s.caret + 1;
        }
        ReplaceSelection(hwnd, "", true);
        break;
    default: break;
    }
}

void Char(HWND hwnd, unsigned char ch) {
    EditState& s = EditStateOf(hwnd);
    if (ch == '\b') {
        if (s.anchor == s.caret) {
            if (s.caret == 0)
                return;
            // Backspace selects the character before the caret: from caret 3 the anchor becomes 2,
            // character 2 is removed and the caret ends at 2.
            s.anchor = s.caret - 1;
        }
        ReplaceSelection(hwnd, "", true);
        return;
    }
    if (ch < 0x20 || ch == 0x7F) // Return, Escape, Tab and control characters type nothing
        return;
    if (!(GetWindowStyle(hwnd) & ES_AUTOHSCROLL)) { // the text must fit the width
        std::string text = GetWindowTextString(hwnd);
        // Tries the character on a copy, with the selection already replaced, so a narrower result
        // is accepted even in a full field.
        text.replace(SelStart(s), SelEnd(s) - SelStart(s), 1, static_cast<char>(ch));
        if (Width(hwnd, text, 0, text.size()) > InnerWidth(hwnd)) {
            Notify(hwnd, EN_MAXTEXT);
            MessageBeep(0);
            return;
        }
    }
    ReplaceSelection(hwnd, std::string(1, static_cast<char>(ch)), true);
}

// Draws the whole control from the window text and the state: background, border, up to three text
// runs, then the caret.
void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const EditState& s = EditStateOf(hwnd);
    RECT r;
    GetClientRect(hwnd, &r);
    const bool enabled = IsWindowEnabled(hwnd);
    const bool focused = GetFocus() == hwnd;
    Fill(dc, r, enabled ? GetSysColor(COLOR_WINDOW) : GetSysColor(COLOR_BTNFACE));
    if (GetWindowStyle(hwnd) & WS_BORDER)
        SunkenBorder(dc, r);
    const std::string text = GetWindowTextString(hwnd);
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    const int top = (r.bottom - tm.tmHeight) / 2;
    // Keeps text that is wider than the field off the two-pixel border.
    RECT inner = {2, 2, r.right - 2, r.bottom - 2};
    IntersectClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
    SetBkMode(dc, TRANSPARENT);
    int x = kMargin;
    // Draws one stretch and moves x to its end, so the runs must be called from left to right. The
    // null font makes TextWidth use the one selected into dc above.
    auto run = [&](size_t from, size_t to, bool selected) {
        if (to <= from)
            return;
        const std::string part = text.substr(from, to - from);
        const int w = TextWidth(dc, nullptr, part, part.size());
        if (selected)
            Fill(dc, {x, top, x + w, top + tm.tmHeight}, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, !enabled   ? GetSysColor(COLOR_GRAYTEXT)
                         : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                    : GetSysColor(COLOR_WINDOWTEXT));
        RECT at = {x, top, x + w + 1, top + tm.tmHeight};
        DrawText(dc, part.c_str(), static_cast<int>(part.size()), &at,
                 DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP);
        x += w;
    };
    // The selection shows only while the edit has the focus.
    const size_t a = focused ? std::max(SelStart(s), s.firstVisible) : text.size();
    const size_t b = focused ? std::max(SelEnd(s), s.firstVisible) : text.size();
    run(s.firstVisible, a, false);
    run(a, b, true);
    run(b, text.size(), false);
    if (focused && enabled) { // the caret: a one-pixel line before the caret's character
        // The unsigned subtraction relies on the caret not being before firstVisible, which
        // ScrollToCaret ensures.
        const int cx = kMargin + TextWidth(dc, nullptr, text.substr(s.firstVisible), s.caret - s.firstVisible);
        Fill(dc, {cx, top, cx + 1, top + tm.tmHeight}, GetSysColor(COLOR_WINDOWTEXT));
    }
    // The control's font must leave the DC before EndPaint gives it back.
    if (old)
        SelectObject(dc, old);
    EndPaint(hwnd, &ps);
}

LRESULT EditProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    EditState& s = EditStateOf(hwnd);
    switch (message) {
    case WM_NCDESTROY: EditStates().erase(hwnd); return 0;
    case WM_SETFONT: s.font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_PAINT: Paint(hwnd); return 0;
    // Paint fills the whole client area itself, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETTEXT: // the text was set from outside: the caret goes to its start
        s.anchor = s.caret = s.firstVisible = 0;
        Changed(hwnd);
        return TRUE;
    // Asks the dialog manager to leave characters and arrow keys to the edit. Tab is not claimed
    // and can still move the focus.
    case WM_GETDLGCODE: return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        s.dragging = false;
        InvalidateRect(hwnd, nullptr, TRUE);
        Notify(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN: KeyDown(hwnd, static_cast<int>(wParam)); return 0;
    case WM_CHAR: Char(hwnd, static_cast<unsigned char>(wParam)); return 0;
    case WM_LBUTTONDOWN:
    // A double click acts like a single press; no word is selected.
    case WM_LBUTTONDBLCLK: {
        if (GetFocus() != hwnd)
            SetFocus(hwnd);
        const bool shift = (wParam & MK_SHIFT) != 0;
        MoveCaret(hwnd, PositionAt(hwnd, GET_X_LPARAM(lParam)), shift);
        s.dragging = true;
        // Capture keeps the mouse moves coming when the drag leaves the window.
        SetCapture(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (s.dragging)
            MoveCaret(hwnd, PositionAt(hwnd, GET_X_LPARAM(lParam)), true);
        return 0;
    case WM_LBUTTONUP:
        if (s.dragging) {
            // Cleared before ReleaseCapture, so the drag is already over when the capture change
            // is reported.
            s.dragging = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED: s.dragging = false; return 0;
    case EM_GETSEL: {
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(SelStart(s));
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(SelEnd(s));
        // The return value has 16 bits for each end; the pointers receive the full values.
        return MAKELPARAM(static_cast<int>(SelStart(s)), static_cast<int>(SelEnd(s)));
    }
    case EM_SETSEL: {
        const size_t length = GetWindowTextString(hwnd).size();
        const auto start = static_cast<int32_t>(wParam);
        const auto end = static_cast<int32_t>(lParam);
        if (start < 0) { // no selection; the caret stays
            s.anchor = s.caret;
        } else {
            s.anchor = std::min<size_t>(static_cast<size_t>(start), length);
            // A negative end means the end of the text, so (0, -1) selects everything and leaves
            // the caret behind the last character.
            s.caret = end < 0 ? length : std::min<size_t>(static_cast<size_t>(end), length);
        }
        ScrollToCaret(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    }
    case EM_SCROLLCARET:
        ScrollToCaret(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    case EM_REPLACESEL: ReplaceSelection(hwnd, lParam ? reinterpret_cast<const char*>(lParam) : "", false); return 0;
    // Zero restores the default limit. Text already longer than the new limit is not shortened.
    case EM_LIMITTEXT: s.limit = wParam == 0 ? kDefaultLimit : static_cast<size_t>(wParam); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(s.limit);
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

} // namespace

void RegisterEditClass() {
    WNDCLASS wc;
    if (GetClassInfo("Edit", &wc))
        return;
    // Needed for WM_LBUTTONDBLCLK to be sent at all.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "Edit";
    wc.lpfnWndProc = EditProc;
    wc.hCursor = LoadCursor(nullptr, IDC_IBEAM);
    RegisterClass(&wc);
}

// An edit that still exists starts again with default state at its next message.
void ResetEditControls() { EditStates().clear(); }

} // namespace platform
