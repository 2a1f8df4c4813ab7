/*
 * Builds windows from dialog templates, gives them the standard dialog behaviour and runs them
 * modeless or in a nested message loop. MakeDialog does the building for both kinds and records a
 * DialogState per window in one global map; DialogProc looks that state up for every message,
 * offers the message to the caller's procedure first and falls back to its own handling. EndDialog
 * only marks the state as ended, and the loop in DialogBoxParam sees the mark and returns the
 * result. The state has to be in the map before DialogProc is installed, and it leaves the map at
 * WM_NCDESTROY. The functions use this map without a lock.
 */
#include "platform/dialogs/Dialogs.h"

#include "platform/base/TestChannel.h"

#include "platform/dialogs/DialogsInternal.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Backend.h"
#include "platform/user/Menu.h"
#include "platform/user/WindowDC.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace platform {
namespace {

constexpr const char* kDialogClass = "#32770";

// Shared ownership matters here: a message handler or the modal loop can still be using the state
// after the window is destroyed and its map entry erased.
struct DialogState {
    UINT templateId = 0;
    DLGPROC proc;
    HFONT font = nullptr;
    SIZE baseUnits;
    int defId = IDOK;
    HWND focusWhenLeft = nullptr; // the control with the focus when the dialog was last deactivated
    bool ended = false;
    INT_PTR result = 0;
};

struct DialogsGlobals {
    std::map<HWND, std::shared_ptr<DialogState>> dialogs;
    DialogOpenedHook hook;
};

DialogsGlobals& Globals() {
    static DialogsGlobals globals;
    return globals;
}

std::shared_ptr<DialogState> DialogStateOf(HWND hwnd) {
    auto it = Globals().dialogs.find(hwnd);
    return it == Globals().dialogs.end() ? nullptr : it->second;
}

// A negative height asks for a character height rather than a cell height. At 96 pixels per inch 8
// points give MulDiv(8, 96, 72) = 11, so lfHeight is -11. The caller owns the font and must delete
// it.
HFONT MakeFont(const DialogTemplate& t) {
    LOGFONT lf;
    lf.lfHeight = -MulDiv(t.pointSize, 96, 72);
    lf.lfWeight = FW_NORMAL;
    std::strncpy(lf.lfFaceName, t.faceName.c_str(), LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

SIZE MeasureFont(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE extent;
    GetTextExtentPoint32(dc, kLetters, 52, &extent);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The old object goes back in before the DC is deleted, so the caller's font is not left
    // selected anywhere and can be deleted later.
    SelectObject(dc, old);
    DeleteDC(dc);
    SIZE units;
    // The 52 letters divided by 26 give twice the average, and adding 1 before halving rounds it.
    // An extent of 338 gives 13, then 14 / 2 = 7 for an average of 6.5.
    units.cx = (extent.cx / 26 + 1) / 2; // the average of the letters, rounded
    units.cy = tm.tmHeight;
    return units;
}

// WS_CAPTION is a combination of two style bits, so both must be set; a window with only a border
// has no caption.
int CaptionHeight(DWORD style) { return (style & WS_CAPTION) == WS_CAPTION ? kDialogCaptionHeight : 0; }

// The light edges stop one pixel short, which leaves the top right and bottom left corners to the
// dark edges.
void DrawEdgeRect(HDC dc, RECT r, COLORREF topLeft, COLORREF bottomRight) {
    HBRUSH light = CreateSolidBrush(topLeft);
    HBRUSH dark = CreateSolidBrush(bottomRight);
    RECT top = {r.left, r.top, r.right - 1, r.top + 1};
    RECT left = {r.left, r.top, r.left + 1, r.bottom - 1};
    RECT bottom = {r.left, r.bottom - 1, r.right, r.bottom};
    RECT right = {r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &top, light);
    FillRect(dc, &left, light);
    FillRect(dc, &bottom, dark);
    FillRect(dc, &right, dark);
    DeleteObject(light);
    DeleteObject(dark);
}

void PaintDialog(HWND hwnd, const DialogState& state) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    FillRect(dc, &client, face);
    DeleteObject(face);
    RECT outer = client;
    DrawEdgeRect(dc, outer, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    RECT inner = {outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    DrawEdgeRect(dc, inner, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    const int caption = CaptionHeight(GetWindowStyle(hwnd));
    if (caption > 0) {
        // The bar is one pixel shorter than the caption: with a frame of 3 and a caption of 18 it
        // fills rows 3 to 19 and leaves row 20 in the face colour.
        RECT bar = {kDialogFrame, kDialogFrame, client.right - kDialogFrame, kDialogFrame + caption - 1};
        HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_ACTIVECAPTION));
        FillRect(dc, &bar, brush);
        DeleteObject(brush);
        LOGFONT lf;
        lf.lfHeight = -11;
        lf.lfWeight = FW_BOLD;
        std::strncpy(lf.lfFaceName, "MS Sans Serif", LF_FACESIZE - 1);
        HFONT bold = CreateFontIndirect(&lf);
        HGDIOBJ old = SelectObject(dc, bold);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_CAPTIONTEXT));
        RECT text = {bar.left + 3, bar.top, bar.right - 3, bar.bottom};
        const std::string title = GetWindowTextString(hwnd);
        DrawText(dc, title.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        SelectObject(dc, old);
        DeleteObject(bold);
    }
    (void)state;
    EndPaint(hwnd, &ps);
}

LRESULT DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    std::shared_ptr<DialogState> state = DialogStateOf(hwnd); // kept alive through the call
    if (!state)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // Handled ahead of the normal path so that the procedure's answer cannot skip the cleanup. The
    // procedure still hears the message while the font and the map entry exist.
    if (message == WM_NCDESTROY) {
        if (state->proc)
            state->proc(hwnd, message, wParam, lParam);
        DeleteObject(state->font);
        Globals().dialogs.erase(hwnd);
        return 0;
    }
    if (state->proc && state->proc(hwnd, message, wParam, lParam))
        return TRUE;
    switch (message) {
    case WM_INITDIALOG: return state->proc ? FALSE : TRUE; // without a procedure: focus to the first tab stop
    case WM_CLOSE: {
        HWND cancel = GetDlgItem(hwnd, IDCANCEL);
        // A disabled Cancel button blocks closing, while a dialog without one still gets the
        // command, with a null lParam. It is posted, so the procedure handles it after this
        // message has returned.
        if (!cancel || IsWindowEnabled(cancel))
            PostMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_RBUTTONUP: {
        // A right click on the caption shows the system menu there.
        const POINT at{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
        const int caption = CaptionHeight(GetWindowStyle(hwnd));
        if (caption > 0 && at.y >= kDialogFrame && at.y < kDialogFrame + caption)
            OpenDialogSystemMenu(hwnd, at);
        return 0;
    }
    case WM_ACTIVATE: {
        // The keys go on where the user left them: the control that had the focus when another
        // window or program came to the front has it again (else the first tab stop), never the
        // dialog itself, where Enter would press only the default button.
        HWND focus = GetFocus();
        if (LOWORD(wParam) == WA_INACTIVE) {
            if (focus && IsChild(hwnd, focus))
                state->focusWhenLeft = focus;
            return 0;
        }
        // A disabled dialog, such as one that owns an open modal box, must not take the focus, and
        // a focus already inside the dialog is left where it is.
        if (!IsWindowEnabled(hwnd) || (focus && IsChild(hwnd, focus)))
            return 0;
        HWND back = state->focusWhenLeft;
        // The remembered control may have been destroyed, hidden or disabled since the dialog was
        // left, so it is checked again before use.
        if (!back || !IsChild(hwnd, back) || !IsWindowVisible(back) || !IsWindowEnabled(back))
            back = GetNextDlgTabItem(hwnd, nullptr, FALSE);
        SetFocus(back ? back : hwnd);
        return 0;
    }
    case WM_PAINT: PaintDialog(hwnd, *state); return 0;
    // PaintDialog fills the whole client area, so erasing first would only add flicker.
    case WM_ERASEBKGND: return TRUE;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case DM_GETDEFID: return MAKELPARAM(state->defId, DC_HASDEFID);
    case DM_SETDEFID: {
        // The old default is looked up before defId changes, and demoted before the new one is
        // promoted. If both are the same button, the later message leaves it as the default.
        HWND oldDefault = GetDlgItem(hwnd, state->defId);
        state->defId = static_cast<int>(wParam);
        if (oldDefault)
            SendMessage(oldDefault, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
        if (HWND newDefault = GetDlgItem(hwnd, state->defId))
            SendMessage(newDefault, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
        return TRUE;
    }
    default: return DefWindowProc(hwnd, message, wParam, lParam);
    }
}

// Climbs from a control to the window that holds it. A null or destroyed window gives null, which
// callers treat as having no owner.
HWND TopLevel(HWND hwnd) {
    while (hwnd && (GetWindowStyle(hwnd) & WS_CHILD))
        hwnd = GetParent(hwnd);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Returns null if the template is missing, the window cannot be created or the procedure destroys
// the dialog during WM_INITDIALOG. Otherwise the dialog is already shown on return, but the opened
// hook has not run; that is left to the callers.
HWND MakeDialog(UINT templateId, HWND owner, DLGPROC proc, LPARAM param) {
    const DialogTemplate* t = FindDialogTemplate(templateId);
    if (!t)
        return nullptr;
    RegisterDialogControlClasses();
    WNDCLASS wc;
    if (!GetClassInfo(kDialogClass, &wc)) {
        wc.lpszClassName = kDialogClass;
        // Messages sent during creation get default handling, because DialogProc is put on the
        // single window later, once its state is registered.
        wc.lpfnWndProc = DefWindowProc;
        RegisterClass(&wc);
    }
    auto state = std::make_shared<DialogState>();
    state->templateId = templateId;
    state->proc = std::move(proc);
    state->font = MakeFont(*t);
    state->baseUnits = MeasureFont(state->font);
    const SIZE units = state->baseUnits;
    // With base units of 6 by 13, 50 horizontal units become 75 pixels and 14 vertical units
    // become 22.75, rounded to 23.
    auto px = [&](int du) { return MulDiv(du, units.cx, 4); };
    auto py = [&](int du) { return MulDiv(du, units.cy, 8); };

    const int caption = CaptionHeight(t->style);
    HMENU menu = t->menu ? LoadMenu(nullptr, t->menu) : nullptr;
    const int menuBar = menu ? kMenuBarHeight : 0; // the bar sits below the caption
    const int width = px(t->cx) + 2 * kDialogFrame;
    // With 13-pixel units, a template height of 80 gives 130 pixels; a caption of 18 and two
    // frames of 3 make the window 154 high.
    const int height = py(t->cy) + caption + menuBar + 2 * kDialogFrame;
    HWND ownerTop = TopLevel(owner);
    // Without an owner, positions and centring refer to a 640 by 480 screen. A dialog 306 wide is
    // then centred at x = 167.
    RECT area = {0, 0, 640, 480};
    if (ownerTop)
        GetWindowRect(ownerTop, &area);
    int x = area.left + px(t->x);
    int y = area.top + py(t->y);
    if (t->style & DS_CENTER) {
        x = area.left + (area.right - area.left - width) / 2;
        y = area.top + (area.bottom - area.top - height) / 2;
    }
    // WS_VISIBLE is held back so that the dialog appears only after WM_INITDIALOG has set it up.
    // WS_CLIPCHILDREN keeps the background fill in PaintDialog from covering the controls.
    const DWORD style = (t->style & ~WS_VISIBLE & ~WS_CHILD) | WS_POPUP | WS_CLIPCHILDREN;
    HWND dialog = CreateWindowEx(0, kDialogClass, t->caption.c_str(), style, x, y, width, height, ownerTop, 0, nullptr);
    if (!dialog) {
        // The state is not in the map yet, so no WM_NCDESTROY handling will free the font.
        DeleteObject(state->font);
        if (menu)
            DestroyMenu(menu);
        return nullptr;
    }
    Globals().dialogs[dialog] = state;
    SetWindowProc(dialog, DialogProc);
    if (menu && SetMenu(dialog, menu)) {
        // The bar is an ordinary child window here, so it has to be placed inside the frame and
        // under the caption by hand.
        if (HWND bar = GetDlgItem(dialog, static_cast<int>(kMenuBarId)))
            MoveWindow(bar, kDialogFrame, kDialogFrame + caption, width - 2 * kDialogFrame, kMenuBarHeight, FALSE);
    } else if (menu) {
        DestroyMenu(menu);
    }

    const int originX = kDialogFrame;
    const int originY = kDialogFrame + caption + menuBar;
    for (const DialogControl& c : t->controls) {
        // Negative template ids, as used for controls nobody addresses, all become 0xFFFF, so such
        // controls share one id and cannot be told apart by it.
        const UINT_PTR id = c.id < 0 ? static_cast<UINT_PTR>(0xFFFF) : static_cast<UINT_PTR>(c.id);
        HWND control = CreateWindowEx(0, c.className.c_str(), c.text.c_str(), (c.style | WS_CHILD) & ~WS_POPUP, originX + px(c.x),
                                      originY + py(c.y), px(c.cx), py(c.cy), dialog, id, nullptr);
        // The controls share the dialog's font and must not delete it; DialogProc does that once
        // at WM_NCDESTROY. A control that could not be created is skipped and the dialog opens
        // without it.
        if (control)
            SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
    }
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The style bits alone are not enough, since they mean something else in other classes: a
        // centred static (SS_CENTER) also has the value 1. Only a real default button confirms it
        // through WM_GETDLGCODE. The first match wins, and without one defId stays IDOK.
        if ((GetWindowStyle(child) & BS_TYPEMASK) == BS_DEFPUSHBUTTON &&
            (SendMessage(child, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)) {
            state->defId = static_cast<int>(GetDlgCtrlID(child));
            break;
        }
    }

    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    const BOOL setFocus = SendMessage(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) != 0;
    if (!IsWindow(dialog))
        return nullptr;
    ShowWindow(dialog, SW_SHOW);
    // The procedure may have made, moved or removed controls: the focus goes to the first tab
    // stop as the dialog now stands.
    first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (setFocus && first) {
        SetFocus(first);
        // A control with a selection, such as an edit, gets its whole text selected, so that
        // typing replaces it.
        if (SendMessage(first, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
            SendMessage(first, EM_SETSEL, 0, -1);
    }
    return dialog;
}

void RunOpenedHook(HWND dialog, UINT templateId) {
    DialogOpenedHook hook = Globals().hook; // a hook may replace itself
    if (hook)
        hook(dialog, templateId);
}

} // namespace

void OpenDialogSystemMenu(HWND dialog, POINT client) {
    // The point (0, 0) stands for no particular place and becomes the lower left end of the
    // caption, (3, 21) for a dialog with a caption.
    if (client.x == 0 && client.y == 0)
        client = POINT{kDialogFrame, kDialogFrame + CaptionHeight(GetWindowStyle(dialog))};
    ClientToScreen(dialog, &client);
    OpenSystemMenu(dialog, client);
}

SIZE DialogBaseUnits(const DialogTemplate& dialogTemplate) {
    HFONT font = MakeFont(dialogTemplate);
    SIZE units = MeasureFont(font);
    DeleteObject(font);
    return units;
}

UINT DialogTemplateId(HWND dialog) {
    auto state = DialogStateOf(dialog);
    return state ? state->templateId : 0;
}

HWND FindOpenDialog(UINT templateId) {
    HWND found = nullptr;
    // Returning FALSE stops the enumeration, so the first match is kept. Hidden dialogs do not
    // count, which leaves out one that EndDialog has just hidden.
    EnumWindows([&](HWND hwnd) {
        if (IsWindowVisible(hwnd) && DialogTemplateId(hwnd) == templateId) {
            found = hwnd;
            return FALSE;
        }
        return TRUE;
    });
    return found;
}

DialogOpenedHook SetDialogOpenedHook(DialogOpenedHook hook) {
    DialogOpenedHook previous = std::move(Globals().hook);
    Globals().hook = std::move(hook);
    return previous;
}

void ResetDialogs() {
    // The windows themselves are not destroyed. One that is still open finds no state from here
    // on, and DialogProc passes its messages to DefWindowProc.
    Globals().dialogs.clear();
    Globals().hook = nullptr;
    ResetDialogControls();
}

} // namespace platform

COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_ACTIVECAPTION: return RGB(0, 0, 128);
    case COLOR_WINDOW: return RGB(255, 255, 255);
    case COLOR_HIGHLIGHT: return RGB(0, 0, 128);
    case COLOR_HIGHLIGHTTEXT: return RGB(255, 255, 255);
    case COLOR_CAPTIONTEXT: return RGB(255, 255, 255);
    case COLOR_BTNFACE: return RGB(192, 192, 192);
    case COLOR_BTNSHADOW: return RGB(128, 128, 128);
    case COLOR_GRAYTEXT: return RGB(128, 128, 128);
    case COLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
    case COLOR_3DLIGHT: return RGB(192, 192, 192);
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT:
    case COLOR_3DDKSHADOW:
    default: return RGB(0, 0, 0);
    }
}

HWND CreateDialogParam(void* /*instance*/, UINT templateId, HWND owner, DLGPROC proc, LPARAM param) {
    HWND dialog = platform::MakeDialog(templateId, owner, std::move(proc), param);
    if (dialog)
        platform::RunOpenedHook(dialog, templateId);
    // The hook may have destroyed the dialog, so the handle is checked again before it is handed
    // out.
    return IsWindow(dialog) ? dialog : nullptr;
}

HWND CreateDialog(void* instance, UINT templateId, HWND owner, DLGPROC proc) {
    return CreateDialogParam(instance, templateId, owner, std::move(proc), 0);
}

INT_PTR DialogBoxParam(void* /*instance*/, UINT templateId, HWND owner, DLGPROC proc, LPARAM param) {
    // Checked before the owner is touched, so a missing template does not disable and enable it
    // for nothing.
    if (!platform::FindDialogTemplate(templateId))
        return -1;
    HWND ownerTop = platform::TopLevel(owner);
    // EnableWindow answers whether the window was disabled before. With nested boxes on one owner,
    // the inner box finds it disabled already and leaves it so, and only the outer one enables it
    // again.
    const bool ownerWasDisabled = ownerTop && EnableWindow(ownerTop, FALSE) != FALSE;
    struct OwnerBack { // the owner is enabled again on every way out, also when a procedure throws
        HWND owner;
        bool wasDisabled;
        HWND dialog = nullptr;
        // The owner comes first: if it were still disabled when the dialog goes, the system could
        // not activate it and might bring another window to the front.
        ~OwnerBack() {
            if (owner && !wasDisabled && IsWindow(owner))
                EnableWindow(owner, TRUE);
            if (dialog && IsWindow(dialog))
                DestroyWindow(dialog);
        }
    } back{ownerTop, ownerWasDisabled};
    HWND dialog = platform::MakeDialog(templateId, ownerTop, std::move(proc), param);
    if (!dialog)
        return -1;
    back.dialog = dialog;
    // Taken before the hook runs, because the hook may destroy the dialog. The loop and the final
    // return read ended and result from this copy even when the map entry is gone.
    std::shared_ptr<platform::DialogState> state = platform::DialogStateOf(dialog);
    platform::RunOpenedHook(dialog, templateId);
    // The test channel hears the box once it stands painted, and again when it goes.
    char title[256] = "";
    // Read once here, since the window may no longer exist when the closing line is sent. Both
    // lines carry this text even if the caption changes meanwhile.
    GetWindowText(dialog, title, sizeof title);
    bool announced = false;
    // Declared after the owner guard and so destroyed before it: the closing line goes out while
    // the owner is still disabled. It holds a reference because announced is set later, in the
    // loop.
    struct Closed {
        const char* title;
        bool& announced;
        ~Closed() {
            if (announced)
                platform::TestSay("box-closed %s", title);
        }
    } closed{title, announced};
    // A hook or a WM_INITDIALOG handler that already called EndDialog makes the loop end before
    // its first message. A dialog destroyed without EndDialog ends it too, with the result still
    // 0.
    while (IsWindow(dialog) && !state->ended) {
        MSG msg;
        if (!GetMessage(&msg, nullptr, 0, 0)) {
            // GetMessage has removed the WM_QUIT, so it is posted again with its exit code;
            // otherwise the outer loop would never learn that the program should end.
            PostQuitMessage(static_cast<int>(msg.wParam));
            state->ended = true;
            state->result = IDCANCEL;
            break;
        }
        if (!IsDialogMessage(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // The loop's own paints are seen at once, but only once every window has painted: a
        // dialog is never shown with controls still unpainted.
        MSG next;
        if (msg.message == WM_PAINT && !PeekMessage(&next, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE)) {
            platform::PresentScreen();
            // Dispatching the message may have ended or destroyed the dialog, so it is announced
            // only if it is still open, and only once.
            if (!announced && IsWindow(dialog) && !state->ended) {
                announced = true;
                platform::TestSay("box %s", title);
            }
        }
    }
    return state->result;
}

INT_PTR DialogBox(void* instance, UINT templateId, HWND owner, DLGPROC proc) {
    return DialogBoxParam(instance, templateId, owner, std::move(proc), 0);
}

// Does not destroy the window: for a modal dialog the guard in DialogBoxParam does that after the
// loop. A modeless dialog is merely hidden, and its creator still has to destroy it.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    auto state = platform::DialogStateOf(dialog);
    if (!state)
        return FALSE;
    state->ended = true;
    state->result = result;
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
    auto state = platform::DialogStateOf(dialog);
    if (!state || !rect)
        return FALSE;
    // Each edge is converted and rounded on its own. With base units of 6 by 13, left 4, top 8,
    // right 54, bottom 22 become 6, 13, 81, 36.
    rect->left = MulDiv(rect->left, state->baseUnits.cx, 4);
    rect->right = MulDiv(rect->right, state->baseUnits.cx, 4);
    rect->top = MulDiv(rect->top, state->baseUnits.cy, 8);
    rect->bottom = MulDiv(rect->bottom, state->baseUnits.cy, 8);
    return TRUE;
}
