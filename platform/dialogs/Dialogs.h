#pragma once
// Dialog boxes made from the program's dialog templates (platform/base/Resources.h: DIALOG), and
// the simplest controls they hold: static text and buttons (push, default, check box, radio
// button), drawn in the 3-D look in system colours.
//
// Contract
// - Main thread only. A template's rectangles are dialog units: x units are a quarter and y units
//   an eighth of the dialog font's average character width and height (DialogBaseUnits). The
//   font is the template's face and point size at 96 pixels per inch, drawn with the layer's
//   fonts (Liberation Sans for the sans-serif faces, as the message boxes).
// - The dialog window has no non-client area: a WS_CAPTION dialog is taller by the caption bar
//   and a frame is drawn inside the window; the template's rectangle is the area below the
//   caption. The dialog is placed at the template's point relative to its owner's top-left
//   corner, or centred on the owner (the screen without one) with DS_CENTER.
// - Creation: the controls are made in template order (the tab order); WM_INITDIALOG goes to the
//   dialog procedure (wParam = the first tab stop, lParam = the caller's parameter); when it
//   answers TRUE the focus goes to that first tab stop. The hook (SetDialogOpenedHook) runs after
//   the dialog is shown, before any of its messages are handled.
// - The dialog procedure answers TRUE for a message it handled; otherwise the dialog's own
//   processing runs: WM_CLOSE becomes WM_COMMAND IDCANCEL, painting draws the frame and caption.
// - Keys (IsDialogMessage): Tab and Shift+Tab move the focus among the WS_TABSTOP controls that
//   are visible and enabled, wrapping; arrows move within a group (a control with WS_GROUP starts
//   one) and check an automatic radio button they reach; Enter sends WM_COMMAND for the focused
//   push button, else for the default button (DM_GETDEFID, IDOK unless set), unless that control
//   is disabled; Esc sends WM_COMMAND IDCANCEL; a focused button takes Space.
// - DialogBoxParam runs a modal loop: the owner's top-level window is disabled, every message of
//   the program keeps being dispatched (timers, paints, other windows' posts), and the loop ends
//   when EndDialog was called; the owner is enabled again before the dialog is destroyed. A
//   WM_QUIT met in the loop ends the dialog with IDCANCEL and is posted again for the outer loop.
//   Returns -1 when the template is missing.

#include "platform/base/Resources.h"
#include "platform/base/Seam.h"
#include "platform/gdi/GdiTypes.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Window.h"

#include <cstdint>
#include <functional>
#include <string>

using INT_PTR = intptr_t;

// Messages.
inline constexpr UINT WM_SETFONT = 0x0030;
inline constexpr UINT WM_GETFONT = 0x0031;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_CTLCOLORBTN = 0x0135;
inline constexpr UINT WM_DRAWITEM = 0x002B;
inline constexpr UINT DM_GETDEFID = 0x0400;
inline constexpr UINT DM_SETDEFID = 0x0401;
inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_GETSTATE = 0x00F2;
inline constexpr UINT BM_SETSTATE = 0x00F3;
inline constexpr UINT BM_SETSTYLE = 0x00F4;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD DC_HASDEFID = 0x534B;

// Dialog styles.
inline constexpr DWORD DS_SETFONT = 0x0040;
inline constexpr DWORD DS_MODALFRAME = 0x0080;
inline constexpr DWORD DS_CENTER = 0x0800;

// Button styles (the low nibble is the kind) and states.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_OWNERDRAW = 0xB;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr UINT BST_UNCHECKED = 0x0;
inline constexpr UINT BST_CHECKED = 0x1;
inline constexpr UINT BST_PUSHED = 0x4;
inline constexpr UINT BST_FOCUS = 0x8;

// Static styles.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3; // the text names the icon: "#1014" or "1014"
inline constexpr DWORD SS_BLACKFRAME = 0x7;
inline constexpr DWORD SS_GRAYFRAME = 0x8;
inline constexpr DWORD SS_WHITEFRAME = 0x9;
inline constexpr DWORD SS_TYPEMASK = 0x1F;

// Owner drawing: an owner-drawn button (BS_OWNERDRAW) paints nothing itself; its parent gets
// WM_DRAWITEM (wParam = the control id, lParam = DRAWITEMSTRUCT*) and draws it all: the whole
// button when it is painted (ODA_DRAWENTIRE), at once when it is pushed or released (ODA_SELECT)
// and when it gains or loses the focus (ODA_FOCUS). The parent answers TRUE when it drew.
inline constexpr UINT ODT_BUTTON = 4;
inline constexpr UINT ODA_DRAWENTIRE = 0x1;
inline constexpr UINT ODA_SELECT = 0x2;
inline constexpr UINT ODA_FOCUS = 0x4;
inline constexpr UINT ODS_SELECTED = 0x1;
inline constexpr UINT ODS_DISABLED = 0x4;
inline constexpr UINT ODS_CHECKED = 0x8;
inline constexpr UINT ODS_FOCUS = 0x10;
struct DRAWITEMSTRUCT {
    UINT CtlType = 0;
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    HDC hDC = nullptr;
    RECT rcItem;
    UINT_PTR itemData = 0;
};

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// System colours (GetSysColor).
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
COLORREF GetSysColor(int index); // black for an unknown index

// Answers TRUE for a message it handled (for WM_INITDIALOG: TRUE lets the focus go to the first
// tab stop).
using DLGPROC = std::function<BOOL(HWND, UINT, WPARAM, LPARAM)>;

// Modeless: the dialog stays until DestroyWindow. Null when the template is missing. The instance
// is accepted and not used.
HWND CreateDialogParam(void* instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM param);
HWND CreateDialog(void* instance, UINT templateId, HWND owner, DLGPROC proc);
// Modal (see the contract): returns what EndDialog was given.
INT_PTR DialogBoxParam(void* instance, UINT templateId, HWND owner, DLGPROC proc, LPARAM param);
INT_PTR DialogBox(void* instance, UINT templateId, HWND owner, DLGPROC proc);
// Ends a modal dialog's loop with the result and hides the dialog. FALSE for a window that is not
// a dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
// Handles the message when it is for the dialog or one of its controls: the dialog's keys (see
// the contract) are acted on, anything else is translated and dispatched. FALSE (and nothing
// done) for a message of another window.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
// The next (or previous) WS_TABSTOP control after `control` that is visible and enabled, wrapping
// round; the first one for a null control. Null when there is none.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
// The next (or previous) visible, enabled control of control's group, wrapping within the group.
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Converts a rectangle in the dialog's units into pixels.
BOOL MapDialogRect(HWND dialog, RECT* rect);

// Controls by id.
BOOL SetDlgItemText(HWND dialog, int id, const char* text);
UINT GetDlgItemText(HWND dialog, int id, char* buffer, int size);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Checks `check` and unchecks the other buttons with ids from first to last.
BOOL CheckRadioButton(HWND dialog, int first, int last, int check);

namespace platform {

// Average character width and height of the template's font, in pixels.
SIZE DialogBaseUnits(const DialogTemplate& dialogTemplate);
// The template id a dialog was made from (0 for any other window).
UINT DialogTemplateId(HWND dialog);
// The topmost visible dialog made from that template, or null.
HWND FindOpenDialog(UINT templateId);

// Runs when a dialog was made and shown (see the contract); a test steps through a program's
// dialogs with it. Returns the previous hook.
using DialogOpenedHook = std::function<void(HWND dialog, UINT templateId)>;
DialogOpenedHook SetDialogOpenedHook(DialogOpenedHook hook);
using ScopedDialogOpenedHook = ScopedSeam<&SetDialogOpenedHook>;

// Forgets the hook and the dialog classes' state.
void ResetDialogs();

// The caption bar's height and the frame's width in pixels.
inline constexpr int kDialogCaptionHeight = 18;
inline constexpr int kDialogFrame = 3;

} // namespace platform
