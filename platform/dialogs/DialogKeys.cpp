#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/DialogsInternal.h"
#include "platform/user/Menu.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// The dialog's controls in the order they were made (the tab order): new windows go on top of
// their siblings, so the first made is the last in Z order.
std::vector<HWND> ControlsInOrder(HWND dialog) {
    std::vector<HWND> controls;
    HWND top = GetWindow(dialog, GW_CHILD);
    for (HWND c = top ? GetWindow(top, GW_HWNDLAST) : nullptr; c; c = GetWindow(c, GW_HWNDPREV))
        if (GetDlgCtrlID(c) != kMenuBarId) // the menu bar is no control of the dialog
            controls.push_back(c);
    return controls;
}

// Its own visibility: while WM_INITDIALOG runs, the dialog itself is not shown yet.
bool Usable(HWND control) { return (GetWindowStyle(control) & WS_VISIBLE) && IsWindowEnabled(control); }

// The index of `control` among `controls`, or -1.
int IndexOf(const std::vector<HWND>& controls, HWND control) {
    for (size_t i = 0; i < controls.size(); ++i)
        if (controls[i] == control)
            return static_cast<int>(i);
    return -1;
}

void PressButton(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

// Focus to a control as the keys give it: an edit's whole text is selected.
void FocusControl(HWND control) {
    SetFocus(control);
    if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessage(control, EM_SETSEL, 0, -1);
}

// The control whose text has the mnemonic `letter`, searched from after the focus and round.
// A static gives the focus to the next tab stop after it; a button is clicked (a radio button or
// check box takes the focus too). FALSE when no control has the mnemonic.
bool Mnemonic(HWND dialog, HWND focus, char letter) {
    const std::vector<HWND> controls = ControlsInOrder(dialog);
    const int n = static_cast<int>(controls.size());
    const int at = IndexOf(controls, focus);
    for (int step = 1; step <= n; ++step) {
        HWND c = controls[static_cast<size_t>(((at + step) % n + n) % n)];
        if (!(GetWindowStyle(c) & WS_VISIBLE) || platform::MnemonicOf(GetWindowTextString(c)) != letter)
            continue;
        const LRESULT code = SendMessage(c, WM_GETDLGCODE, 0, 0);
        if (code & DLGC_STATIC) { // a label: the control after it
            const int i = IndexOf(controls, c);
            for (int k = i + 1; k < n; ++k) {
                if ((GetWindowStyle(controls[k]) & WS_TABSTOP) && Usable(controls[k])) {
                    FocusControl(controls[k]);
                    return true;
                }
            }
            return true;
        }
        if (!IsWindowEnabled(c))
            continue;
        if (code & DLGC_BUTTON) {
            if (!(code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                SetFocus(c);
            SendMessage(c, BM_CLICK, 0, 0);
            return true;
        }
        FocusControl(c);
        return true;
    }
    return false;
}

} // namespace

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> controls = ControlsInOrder(dialog);
    const int n = static_cast<int>(controls.size());
    int start = IndexOf(controls, control);
    if (start < 0)
        start = previous ? 0 : n - 1;
    for (int step = 1; step <= n; ++step) {
        const int i = ((previous ? start - step : start + step) % n + n) % n;
        if ((GetWindowStyle(controls[i]) & WS_TABSTOP) && Usable(controls[i]))
            return controls[i];
    }
    return nullptr;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    const std::vector<HWND> controls = ControlsInOrder(dialog);
    const int at = IndexOf(controls, control);
    if (at < 0)
        return nullptr;
    int first = at; // the group runs from a WS_GROUP control to before the next one
    while (first > 0 && !(GetWindowStyle(controls[first]) & WS_GROUP))
        --first;
    int end = at + 1;
    while (end < static_cast<int>(controls.size()) && !(GetWindowStyle(controls[end]) & WS_GROUP))
        ++end;
    const int n = end - first;
    for (int step = 1; step <= n; ++step) {
        const int i = first + (((previous ? at - first - step : at - first + step) % n) + n) % n;
        if (Usable(controls[i]))
            return controls[i];
    }
    return control;
}

BOOL IsDialogMessage(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    if (msg->message == WM_KEYDOWN) {
        HWND focus = GetFocus();
        if (focus != dialog && !IsChild(dialog, focus))
            focus = nullptr;
        const LRESULT code = focus ? SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
        const int key = static_cast<int>(msg->wParam);
        if (!(code & DLGC_WANTALLKEYS)) {
            if (key == VK_TAB && !(code & DLGC_WANTTAB)) {
                const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
                if (HWND next = GetNextDlgTabItem(dialog, focus, back ? TRUE : FALSE))
                    FocusControl(next);
                return TRUE;
            }
            if ((key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) && focus && !(code & DLGC_WANTARROWS)) {
                HWND next = GetNextDlgGroupItem(dialog, focus, key == VK_LEFT || key == VK_UP);
                if (next && next != focus) {
                    SetFocus(next);
                    const LRESULT nextCode = SendMessage(next, WM_GETDLGCODE, 0, 0);
                    if ((nextCode & DLGC_RADIOBUTTON) && (GetWindowStyle(next) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                        SendMessage(next, BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            if (key == VK_RETURN) {
                int id = LOWORD(static_cast<uintptr_t>(SendMessage(dialog, DM_GETDEFID, 0, 0)));
                if (focus && (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                    id = static_cast<int>(GetDlgCtrlID(focus));
                PressButton(dialog, id);
                return TRUE;
            }
            if (key == VK_ESCAPE) {
                PressButton(dialog, IDCANCEL);
                return TRUE;
            }
        }
    }
    // Alt+Space: the dialog's system menu, under the left end of its caption.
    if (msg->message == WM_SYSKEYDOWN && msg->wParam == static_cast<WPARAM>(VK_SPACE)) {
        platform::OpenDialogSystemMenu(dialog, POINT{0, 0});
        return TRUE;
    }
    // Mnemonics: Alt with the letter, or the letter alone while the focus takes no characters.
    if (msg->message == WM_SYSKEYDOWN && msg->wParam != static_cast<WPARAM>(VK_MENU)) {
        const int key = static_cast<int>(msg->wParam);
        if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
            HWND focus = GetFocus();
            if (Mnemonic(dialog, IsChild(dialog, focus) ? focus : nullptr, static_cast<char>(key)))
                return TRUE;
            MessageBeep(0);
            return TRUE;
        }
    }
    if (msg->message == WM_CHAR) {
        HWND focus = GetFocus();
        const bool inDialog = focus && IsChild(dialog, focus);
        const LRESULT code = inDialog ? SendMessage(focus, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)) : 0;
        const int ch = std::toupper(static_cast<int>(msg->wParam & 0xFF));
        if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) && ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))) {
            if (Mnemonic(dialog, inDialog ? focus : nullptr, static_cast<char>(ch)))
                return TRUE;
        }
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

BOOL SetDlgItemText(HWND dialog, int id, const char* text) {
    HWND control = GetDlgItem(dialog, id);
    if (!control || !SetWindowText(control, text))
        return FALSE;
    SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
    return TRUE;
}

UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size) {
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowText(control, buffer, size));
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessage(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) { return static_cast<UINT>(SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0)); }

BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
    BOOL found = FALSE;
    for (int id = first; id <= last; ++id) {
        HWND control = GetDlgItem(dialog, id);
        if (!control)
            continue;
        found = TRUE;
        SendMessage(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return found;
}
