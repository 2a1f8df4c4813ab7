/*
 * Draws and runs the dialog's buttons and statics, and supplies drawing helpers used by both.
 * Messages reach ButtonProc or StaticProc, which keep font, check and press state in one map keyed
 * by window handle. Most state changes only invalidate the window and the paint code later reads
 * the map; an owner-drawn button instead has its parent draw it at once. Mouse, keyboard and
 * BM_CLICK all end in Click, which updates the check mark before telling the parent. The classes
 * have to be registered before a window of them is created, and the state reset only after those
 * windows are gone.
 */
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/DialogsInternal.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Input.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <string>

namespace platform {

// The right and bottom edges are not painted, as FillRect has it: {0, 0, 1, 5} is a column one
// pixel wide and five high.
void Fill(HDC dc, RECT r, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Draws one-pixel lines just inside r. The top and left lines stop one pixel short, so the top
// right and bottom left corners belong to the bottomRight colour, which gives a bevel its mitred
// look.
void Edge(HDC dc, RECT r, COLORREF topLeft, COLORREF bottomRight) {
    Fill(dc, {r.left, r.top, r.right - 1, r.top + 1}, topLeft);
    Fill(dc, {r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
    Fill(dc, {r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    Fill(dc, {r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

RECT Inset(RECT r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// The focus rectangle: every other pixel of the outline.
void FocusRect(HDC dc, RECT r) {
    // Opposite sides start at the same coordinate, so their dots line up. The far sides are drawn
    // at right - 1 and bottom - 1, because those bounds lie outside the rectangle.
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, RGB(0, 0, 0));
        SetPixel(dc, x, r.bottom - 1, RGB(0, 0, 0));
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, RGB(0, 0, 0));
        SetPixel(dc, r.right - 1, y, RGB(0, 0, 0));
    }
}

// The text without its mnemonic marks ("&&" stays one '&').
std::string Plain(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Drops the '&' and copies what follows it unread, so "Save && E&xit" becomes "Save &
        // Exit". A lone '&' at the very end marks nothing and is kept.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Returns the character after the first single '&' in upper case, or 0 when there is none. The
// dialog's key handling compares it with an upper-case letter or digit, so the case has to match.
char MnemonicOf(const std::string& text) {
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] != '&')
            return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
        // Steps over the second half of "&&"; otherwise "R&&D" would offer 'D' as its mnemonic.
        // "R&&D &Open" gives 'O'.
        ++i;
    }
    return 0;
}

// Takes two pixels on every side, so content has to be inset by 2 to stay clear of it.
void SunkenBorder(HDC dc, RECT r) {
    Edge(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    Edge(dc, Inset(r, 1), GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
}

// The direction is 0 for left, 1 for right, 2 for up and anything else for down.
void ArrowButton(HDC dc, RECT r, int direction, bool pushed, bool enabled) {
    Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    if (pushed) {
        Edge(dc, r, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
    } else {
        Edge(dc, r, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
        Edge(dc, Inset(r, 1), GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    }
    const COLORREF ink = enabled ? GetSysColor(COLOR_BTNTEXT) : GetSysColor(COLOR_GRAYTEXT);
    const int shift = pushed ? 1 : 0;
    const int cx = (r.left + r.right) / 2 + shift;
    const int cy = (r.top + r.bottom) / 2 + shift;
    // Step i draws a strip 2 * i + 1 pixels long, starting from the tip: 1, 3, 5, 7. For direction
    // 0 with cx = 8 these are columns 6 to 9, so the tip is on the left.
    for (int i = 0; i < 4; ++i) { // a triangle four pixels deep
        switch (direction) {
        case 0: Fill(dc, {cx - 2 + i, cy - i, cx - 1 + i, cy + i + 1}, ink); break;
        case 1: Fill(dc, {cx + 1 - i, cy - i, cx + 2 - i, cy + i + 1}, ink); break;
        case 2: Fill(dc, {cx - i, cy - 2 + i, cx + i + 1, cy - 1 + i}, ink); break;
        default: Fill(dc, {cx - i, cy + 1 - i, cx + i + 1, cy + 2 - i}, ink); break;
        }
    }
}

// The parent handles the message before this returns, so a caller should expect the control's
// state to have changed, or the control to be gone.
void Notify(HWND control, WORD code) {
    SendMessage(GetParent(control), WM_COMMAND, MAKEWPARAM(static_cast<int>(GetDlgCtrlID(control)), code),
                reinterpret_cast<LPARAM>(control));
}

// Measures the first count characters, or the whole text when count is larger. Without a font the
// one already selected in the DC is used, and the DC gets its previous font back.
int TextWidth(HDC dc, HFONT font, const std::string& text, size_t count) {
    if (count == 0)
        return 0;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    SIZE extent = {0, 0};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(std::min(count, text.size())), &extent);
    if (old)
        SelectObject(dc, old);
    return extent.cx;
}

namespace {

// Shared by both classes; a static uses only the font.
struct ControlState {
    HFONT font = nullptr;
    DWORD kind = 0; // the button kind (BS_*), changed by BM_SETSTYLE
    UINT check = BST_UNCHECKED;
    // Whether the button is drawn down. It is separate from tracking because dragging off the
    // button lifts it while the mouse is still captured, and dragging back presses it again.
    bool pushed = false;
    bool tracking = false; // the left button went down on it
};

// A std::map keeps its entries in place when others are added, so a reference from StateOf stays
// valid through nested messages until that window's own entry is erased or the map is cleared.
std::map<HWND, ControlState>& States() {
    static std::map<HWND, ControlState> states;
    return states;
}

// Creates a default entry for a handle not seen before, so a lookup cannot fail.
ControlState& StateOf(HWND hwnd) { return States()[hwnd]; }

// Push kinds carry no check mark: BM_SETCHECK leaves them alone.
bool IsPushKind(DWORD kind) { return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON || kind == BS_OWNERDRAW; }
bool IsRadioKind(DWORD kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }

void Label(HWND hwnd, HDC dc, RECT r, UINT format) {
    HGDIOBJ old = StateOf(hwnd).font ? SelectObject(dc, StateOf(hwnd).font) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    // Plain has already removed the marks, hence DT_NOPREFIX below: without it DrawText would take
    // an '&' left over from "&&" for a mark again.
    const std::string text = Plain(GetWindowTextString(hwnd));
    if (IsWindowEnabled(hwnd)) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        DrawText(dc, text.c_str(), -1, &r, format | DT_NOPREFIX);
    } else { // engraved: white below right, grey on top
        RECT shifted = {r.left + 1, r.top + 1, r.right + 1, r.bottom + 1};
        SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
        DrawText(dc, text.c_str(), -1, &shifted, format | DT_NOPREFIX);
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        DrawText(dc, text.c_str(), -1, &r, format | DT_NOPREFIX);
    }
    if (old)
        SelectObject(dc, old);
}

// Asks the parent to draw an owner-drawn button.
void DrawOwnerButton(HWND hwnd, HDC dc, UINT action) {
    const ControlState& s = StateOf(hwnd);
    DRAWITEMSTRUCT item;
    item.CtlType = ODT_BUTTON;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    item.itemAction = action;
    // The flags add up: a pressed button with the focus is sent as ODS_SELECTED | ODS_FOCUS.
    item.itemState =
        (s.pushed ? ODS_SELECTED : 0) | (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED) | (GetFocus() == hwnd ? ODS_FOCUS : 0);
    item.hwndItem = hwnd;
    item.hDC = dc;
    GetClientRect(hwnd, &item.rcItem);
    // The control's font is selected for the parent's handler, so text drawn there without
    // choosing a font matches the other controls.
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    SendMessage(GetParent(hwnd), WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    if (old)
        SelectObject(dc, old);
}

// A change of an owner-drawn button's state is drawn at once; other buttons repaint.
void Redraw(HWND hwnd, UINT ownerAction) {
    // The ownerAction value tells the parent what changed (ODA_SELECT or ODA_FOCUS); for other
    // kinds it is unused.
    if (StateOf(hwnd).kind != BS_OWNERDRAW) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    if (!IsWindowVisible(hwnd))
        return;
    HDC dc = GetDC(hwnd);
    DrawOwnerButton(hwnd, dc, ownerAction);
    ReleaseDC(hwnd, dc);
}

// Fills a box's face colour where no other visible control of the dialog lies: a group box or
// frame holds other controls, which draw themselves.
void FillAroundSiblings(HWND hwnd, HDC dc, RECT r) {
    // The clipping set up below must not outlast the fill, since the caller goes on to draw its
    // frame and label in the same DC.
    const int saved = SaveDC(dc);
    RECT self;
    GetWindowRect(hwnd, &self);
    for (HWND c = GetWindow(GetParent(hwnd), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // Tests the sibling's own style bit, so a control counts as visible even while the dialog
        // itself is still hidden.
        if (c == hwnd || !(GetWindowStyle(c) & WS_VISIBLE))
            continue;
        RECT other;
        GetWindowRect(c, &other);
        // Turns screen coordinates into this window's: a sibling at 120 beside a box at 100 is cut
        // out from 20.
        ExcludeClipRect(dc, other.left - self.left, other.top - self.top, other.right - self.left, other.bottom - self.top);
    }
    Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    RestoreDC(dc, saved);
}

// An etched frame with the label breaking its top line, a few pixels from the left.
void PaintGroupBox(HWND hwnd, HDC dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    const std::string text = Plain(GetWindowTextString(hwnd));
    HFONT font = StateOf(hwnd).font;
    TEXTMETRIC tm;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    GetTextMetrics(dc, &tm);
    if (old)
        SelectObject(dc, old);
    FillAroundSiblings(hwnd, dc, r);
    // The top line runs through the middle of the label: a text height of 13 puts it 6 pixels
    // down.
    RECT frame = {r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    Edge(dc, frame, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    // The same two colours swapped, one pixel further in, turn the line into a groove.
    Edge(dc, {frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1}, GetSysColor(COLOR_BTNHIGHLIGHT),
         GetSysColor(COLOR_BTNSHADOW));
    if (text.empty())
        return;
    const int width = TextWidth(dc, font, text, text.size());
    // Two pixels of padding on each side of the text: a width of 40 clears 8 to 52 and the text
    // starts at 10. The end is held two pixels inside the box, so a long label cannot wipe out the
    // right side of the frame.
    RECT label = {r.left + 8, r.top, std::min<LONG>(r.left + 8 + width + 4, r.right - 2), r.top + tm.tmHeight};
    // Wipes the frame line behind the text, so it has to come after both edges and before the
    // label.
    Fill(dc, label, GetSysColor(COLOR_BTNFACE));
    label.left += 2;
    Label(hwnd, dc, label, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

// The label of a check box or radio button right of its mark, with the focus outline around it.
void PaintCheckLabel(HWND hwnd, HDC dc, RECT r, int markSize) {
    const ControlState& s = StateOf(hwnd);
    // Leaves four pixels after the mark: text starts at 16 beside a radio button and at 17 beside
    // a check box.
    RECT text = {markSize + 4, r.top, r.right, r.bottom};
    Label(hwnd, dc, text, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (GetFocus() != hwnd)
        return;
    SIZE extent;
    const std::string plain = Plain(GetWindowTextString(hwnd));
    HGDIOBJ old = s.font ? SelectObject(dc, s.font) : nullptr;
    GetTextExtentPoint32(dc, plain.c_str(), static_cast<int>(plain.size()), &extent);
    if (old)
        SelectObject(dc, old);
    // Centres the outline on the text as DT_VCENTER does: in a height of 20 a text 13 high starts
    // at 3, and the outline spans 2 to 17. Its right side is held within the client area.
    const int textTop = (r.bottom - extent.cy) / 2;
    FocusRect(dc, {text.left - 1, textTop - 1, std::min<LONG>(text.left + extent.cx + 1, r.right), textTop + extent.cy + 1});
}

// The radio button's round well, pixel by pixel: an outer ring grey above left and white below
// right, an inner ring black above left and light below right, the inside white (the face colour
// while pressed or disabled), and the dot when checked. The rings part along the diagonal.
constexpr int kRadioSize = 12;
// The letters are read by PaintRadioWell: 'o' outer ring, 'i' inner ring, 'w' inside, blank for
// untouched. There must be kRadioSize rows of kRadioSize characters, as the loops index them
// without a check.
constexpr const char* kRadioWell[kRadioSize] = {
    "    oooo    ", "  ooiiiioo  ", " oiiwwwwiio ", " oiwwwwwwio ", "oiwwwwwwwwio", "oiwwwwwwwwio",
    "oiwwwwwwwwio", "oiwwwwwwwwio", " oiwwwwwwio ", " oiiwwwwiio ", "  ooiiiioo  ", "    oooo    ",
};
// Drawn four pixels in from the top and left of the well, which centres it: 4 + 4 + 4 = 12.
constexpr const char* kRadioDot[4] = {" xx ", "xxxx", "xxxx", " xx "};

void PaintRadioWell(HWND hwnd, HDC dc, RECT r) {
    const ControlState& s = StateOf(hwnd);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const int top = (r.bottom - kRadioSize) / 2;
    const COLORREF inside = s.pushed || !enabled ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW);
    for (int y = 0; y < kRadioSize; ++y) {
        for (int x = 0; x < kRadioSize; ++x) {
            // Splits the well along the diagonal from bottom left to top right. Pixel (4, 0) has
            // the sum 4 and is dark, (7, 11) has 18 and is light; a sum of exactly 11 counts as
            // light.
            const bool aboveLeft = x + y < kRadioSize - 1;
            COLORREF colour;
            switch (kRadioWell[y][x]) {
            case 'o': colour = GetSysColor(aboveLeft ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT); break;
            case 'i': colour = GetSysColor(aboveLeft ? COLOR_3DDKSHADOW : COLOR_3DLIGHT); break;
            case 'w': colour = inside; break;
            // Blank corners keep the face colour PaintButton filled in before.
            default: continue;
            }
            SetPixel(dc, x, top + y, colour);
        }
    }
    if (s.check != BST_CHECKED)
        return;
    const COLORREF ink = enabled ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            if (kRadioDot[y][x] == 'x')
                SetPixel(dc, 4 + x, top + 4 + y, ink);
}

// Every way out after BeginPaint passes through EndPaint; a new early return must do the same.
void PaintButton(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    const ControlState& s = StateOf(hwnd);
    if (s.kind == BS_OWNERDRAW) {
        DrawOwnerButton(hwnd, dc, ODA_DRAWENTIRE);
        EndPaint(hwnd, &ps);
        return;
    }
    // Handled before the plain fill below, which would paint over the controls standing inside the
    // box.
    if (s.kind == BS_GROUPBOX) {
        PaintGroupBox(hwnd, dc);
        EndPaint(hwnd, &ps);
        return;
    }
    RECT r;
    GetClientRect(hwnd, &r);
    Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    if (IsPushKind(s.kind)) {
        const bool focused = GetFocus() == hwnd;
        RECT face = r;
        // A push button with the focus gets the outline as well. It uses up one pixel, so the
        // bevel, text and focus rectangle all move inward with face.
        if (s.kind == BS_DEFPUSHBUTTON || focused) { // the default button has a black outline
            Edge(dc, face, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DDKSHADOW));
            face = Inset(face, 1);
        }
        if (s.pushed) {
            Edge(dc, face, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
        } else {
            Edge(dc, face, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
            Edge(dc, Inset(face, 1), GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
        }
        RECT text = Inset(face, 2);
        // The label moves one pixel right and down with the pressed face.
        if (s.pushed)
            text = {text.left + 1, text.top + 1, text.right + 1, text.bottom + 1};
        Label(hwnd, dc, text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focused)
            FocusRect(dc, Inset(face, 3));
    } else if (IsRadioKind(s.kind)) {
        PaintRadioWell(hwnd, dc, r);
        PaintCheckLabel(hwnd, dc, r, kRadioSize);
    } else {
        const int box = 13;
        const int top = (r.bottom - box) / 2;
        RECT mark = {0, top, box, top + box};
        // The sunken well: grey and black above left, white and light below right.
        Edge(dc, mark, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
        Edge(dc, Inset(mark, 1), GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_3DLIGHT));
        Fill(dc, Inset(mark, 2), s.pushed || !IsWindowEnabled(hwnd) ? GetSysColor(COLOR_BTNFACE) : GetSysColor(COLOR_WINDOW));
        if (s.check == BST_CHECKED) {
            const COLORREF ink = IsWindowEnabled(hwnd) ? GetSysColor(COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
            for (int i = 0; i < 7; ++i) { // a tick three pixels thick
                const int x = mark.left + 3 + i;
                const int y = i < 3 ? mark.top + 5 + i : mark.top + 9 - (i - 2);
                Fill(dc, {x, y, x + 1, y + 3}, ink);
            }
        }
        PaintCheckLabel(hwnd, dc, r, box);
    }
    EndPaint(hwnd, &ps);
}

// Checks the button and unchecks the other radio buttons of its group.
void CheckInGroup(HWND hwnd) {
    // Goes round the group from the next control until it is back at hwnd. With A checked and B
    // clicked in a group A, B, C it visits C, then A, which it unchecks, and stops at B. The new
    // mark is set last, so two are not shown at once.
    HWND dialog = GetParent(hwnd);
    HWND other = hwnd;
    while ((other = GetNextDlgGroupItem(dialog, other, FALSE)) && other != hwnd) {
        if (IsRadioKind(StateOf(other).kind) && StateOf(other).check != BST_UNCHECKED)
            SendMessage(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    SendMessage(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

// The check changes before BN_CLICKED goes out, so the parent's handler reads the new state. Only
// the automatic kinds change by themselves; for a plain check box or radio button that is left to
// the parent.
void Click(HWND hwnd) {
    ControlState& s = StateOf(hwnd);
    if (s.kind == BS_AUTOCHECKBOX)
        SendMessage(hwnd, BM_SETCHECK, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    else if (s.kind == BS_AUTORADIOBUTTON)
        CheckInGroup(hwnd);
    SendMessage(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(static_cast<int>(GetDlgCtrlID(hwnd)), BN_CLICKED),
                reinterpret_cast<LPARAM>(hwnd));
}

void SetPushed(HWND hwnd, bool pushed) {
    // Mouse moves call this repeatedly; leaving early means one redraw, and one ODA_SELECT for an
    // owner-drawn button, per real change.
    if (StateOf(hwnd).pushed == pushed)
        return;
    StateOf(hwnd).pushed = pushed;
    Redraw(hwnd, ODA_SELECT);
}

LRESULT ButtonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The first message creates the entry. WM_NCDESTROY erases it, after which s must not be
    // touched.
    ControlState& s = StateOf(hwnd);
    switch (message) {
    case WM_CREATE: s.kind = GetWindowStyle(hwnd) & BS_TYPEMASK; return 0;
    case WM_NCDESTROY: States().erase(hwnd); return 0;
    case WM_SETFONT: s.font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s.font);
    case WM_PAINT: PaintButton(hwnd); return 0;
    // Reports the background as erased, because painting covers it itself; erasing first would
    // only flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_SETTEXT:
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS: Redraw(hwnd, ODA_FOCUS); return 0;
    case WM_KILLFOCUS:
        // Losing the focus cancels a press without a click: a later release of the space bar finds
        // pushed false and does nothing.
        if (s.pushed) {
            s.pushed = false;
            Redraw(hwnd, ODA_SELECT);
        }
        Redraw(hwnd, ODA_FOCUS);
        return 0;
    // The dialog's key handling acts on these codes. A group box answers as a static, so its
    // mnemonic leads to the next tab stop; a focused push button answers Enter in place of the
    // default one; other buttons take the focus when their mnemonic clicks them.
    case WM_GETDLGCODE: {
        if (s.kind == BS_GROUPBOX)
            return DLGC_STATIC;
        LRESULT code = DLGC_BUTTON;
        if (s.kind == BS_DEFPUSHBUTTON)
            code |= DLGC_DEFPUSHBUTTON;
        else if (s.kind == BS_PUSHBUTTON || s.kind == BS_OWNERDRAW)
            code |= DLGC_UNDEFPUSHBUTTON;
        else if (IsRadioKind(s.kind))
            code |= DLGC_RADIOBUTTON;
        return code;
    }
    case BM_GETCHECK: return s.check;
    case BM_SETCHECK:
        if (IsPushKind(s.kind))
            return 0;
        if (s.check != static_cast<UINT>(wParam)) {
            s.check = static_cast<UINT>(wParam);
            InvalidateRect(hwnd, nullptr, TRUE);
        }
        return 0;
    case BM_GETSTATE: return s.check | (s.pushed ? BST_PUSHED : 0) | (GetFocus() == hwnd ? BST_FOCUS : 0);
    case BM_SETSTATE: SetPushed(hwnd, wParam != 0); return 0;
    case BM_SETSTYLE:
        // Only the kind kept here changes, not the window's style bits, so painting and clicking
        // have to go by s.kind.
        s.kind = static_cast<DWORD>(wParam) & BS_TYPEMASK;
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case BM_CLICK:
        if (IsWindowEnabled(hwnd) && s.kind != BS_GROUPBOX)
            Click(hwnd);
        return 0;
    // The second press of a double click counts as an ordinary press, so fast clicking loses none.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (s.kind == BS_GROUPBOX)
            return 0;
        s.tracking = true;
        // With the capture, moves and the release arrive even when the pointer has left the
        // button.
        SetCapture(hwnd);
        if (GetWindowStyle(hwnd) & WS_TABSTOP || GetFocus() != hwnd)
            SetFocus(hwnd);
        SetPushed(hwnd, true);
        return 0;
    case WM_MOUSEMOVE:
        if (s.tracking) {
            RECT r;
            GetClientRect(hwnd, &r);
            POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // The button follows the pointer: down while over it, up while off it. Right and
            // bottom are outside, so on a button 75 wide x = 74 presses and x = 75 does not.
            SetPushed(hwnd, p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s.tracking) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED: that handler would
            // otherwise treat the finished press as a cancelled one.
            s.tracking = false;
            // Read before SetPushed clears it; a release off the button gives false and no click.
            const bool inside = s.pushed;
            SetPushed(hwnd, false);
            ReleaseCapture();
            // Redrawing and releasing the capture can run other handlers, which may have destroyed
            // the window.
            if (inside && IsWindow(hwnd))
                Click(hwnd);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // Something else took the capture in the middle of a press: the button comes up without a
        // click.
        if (s.tracking) {
            s.tracking = false;
            SetPushed(hwnd, false);
        }
        return 0;
    case WM_KEYDOWN:
        // Space presses on the way down and clicks on the way up, like the mouse.
        if (wParam == VK_SPACE && s.kind != BS_GROUPBOX)
            SetPushed(hwnd, true);
        return 0;
    case WM_KEYUP:
        if (wParam == VK_SPACE && s.pushed) {
            SetPushed(hwnd, false);
            Click(hwnd);
        }
        return 0;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// The icon a static's text names: "#1014" or "1014".
const IconImage* IconNamed(const std::string& text) {
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    // At most five digits, so std::stoul can neither throw nor overflow. Empty text, "#" alone or
    // any other character gives null.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return nullptr;
    return FindIcon(static_cast<UINT>(std::stoul(digits)));
}

void DrawIconAt(HDC dc, const IconImage& icon, int left, int top) {
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const uint32_t argb = icon.argb[static_cast<size_t>(y) * icon.width + x];
            // Alpha is all or nothing: a pixel with alpha 0 is skipped, any other is drawn solid.
            // 0xFF336699 becomes RGB(0x33, 0x66, 0x99).
            if (argb >> 24)
                SetPixel(dc, left + x, top + y, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
        }
}

void PaintStatic(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    const DWORD kind = GetWindowStyle(hwnd) & SS_TYPEMASK;
    // A frame may surround other controls, so it fills only around them; the other kinds fill
    // their whole area.
    if (kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME)
        FillAroundSiblings(hwnd, dc, r);
    else
        Fill(dc, r, GetSysColor(COLOR_BTNFACE));
    if (kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME) {
        const COLORREF ink = kind == SS_BLACKFRAME  ? GetSysColor(COLOR_WINDOWFRAME)
                             : kind == SS_GRAYFRAME ? GetSysColor(COLOR_BTNSHADOW)
                                                    : GetSysColor(COLOR_BTNHIGHLIGHT);
        Edge(dc, r, ink, ink);
        EndPaint(hwnd, &ps);
        return;
    }
    if (kind == SS_ICON) {
        // A name without an icon leaves just the filled background.
        if (const IconImage* icon = IconNamed(GetWindowTextString(hwnd)))
            DrawIconAt(dc, *icon, 0, 0);
        EndPaint(hwnd, &ps);
        return;
    }
    // Kinds other than centre and right are drawn as left-aligned text, wrapped at word breaks.
    const UINT align = kind == SS_CENTER ? DT_CENTER : kind == SS_RIGHT ? DT_RIGHT : DT_LEFT;
    Label(hwnd, dc, r, align | DT_WORDBREAK);
    EndPaint(hwnd, &ps);
}

LRESULT StaticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_NCDESTROY: States().erase(hwnd); return 0;
    case WM_SETFONT: StateOf(hwnd).font = reinterpret_cast<HFONT>(wParam); return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(StateOf(hwnd).font);
    case WM_CREATE:
        if ((GetWindowStyle(hwnd) & SS_TYPEMASK) == SS_ICON) { // sized to its icon
            if (const IconImage* icon = IconNamed(GetWindowTextString(hwnd))) {
                RECT r;
                GetWindowRect(hwnd, &r);
                // The position stays as it was: SWP_NOMOVE makes the two zeros ignored.
                SetWindowPos(hwnd, nullptr, 0, 0, icon->width, icon->height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW);
            }
        }
        return 0;
    case WM_PAINT: PaintStatic(hwnd); return 0;
    case WM_ERASEBKGND: return TRUE;
    case WM_SETTEXT:
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    // Tells the mnemonic search that this is a label, so the focus goes to the next usable tab
    // stop after it.
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

void Register(const char* name, WNDPROC proc) {
    WNDCLASS wc;
    // A class that is already registered is left as it is, so registering again does nothing.
    if (GetClassInfo(name, &wc))
        return;
    wc.lpszClassName = name;
    wc.lpfnWndProc = std::move(proc);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClass(&wc);
}

} // namespace

void RegisterDialogControlClasses() {
    Register("Button", ButtonProc);
    Register("Static", StaticProc);
    RegisterEditClass();
    RegisterListClasses();
    RegisterScrollBarClass();
}

// Call it only when the controls are gone: a button still alive would get a fresh default entry
// and lose its kind, font and check mark.
void ResetDialogControls() {
    States().clear();
    ResetEditControls();
    ResetListControls();
    ResetScrollBarControls();
}

} // namespace platform
