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
//   caption. A template with a MENU line has that menu as its bar (platform/user/Menu.h), a strip
//   below the caption that makes the dialog taller; its commands come to the dialog as WM_COMMAND.
//   The dialog is placed at the template's point relative to its owner's top-left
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

// Edit controls (class "Edit"): one line of text, kept as the window's text. The caret and the
// selection are character positions (EM_GETSEL answers MAKELONG(start, end)); typing replaces the
// selection, never beyond the limit (EM_LIMITTEXT; 0 means the default of 30000), which is
// refused with EN_MAXTEXT and a beep. EN_UPDATE and EN_CHANGE follow every change of the text by
// the user, EM_REPLACESEL or WM_SETTEXT; EN_SETFOCUS and EN_KILLFOCUS the focus. Tabbing into an
// edit selects its whole text. Left, Right, Home and End move the caret (with Shift they extend
// the selection), Backspace and Delete delete; a click places the caret, a drag selects. The text
// scrolls sideways to keep the caret in view (ES_AUTOHSCROLL; without it typing stops at the
// right edge).
inline constexpr UINT EM_GETSEL = 0x00B0;
inline constexpr UINT EM_SETSEL = 0x00B1;     // wParam start, lParam end; start -1 removes the selection, end -1 is the end
inline constexpr UINT EM_REPLACESEL = 0x00C2; // lParam: const char*
inline constexpr UINT EM_LIMITTEXT = 0x00C5;
inline constexpr UINT EM_GETLIMITTEXT = 0x00D5;
inline constexpr UINT EM_SCROLLCARET = 0x00B7;
inline constexpr WORD EN_SETFOCUS = 0x0100;
inline constexpr WORD EN_KILLFOCUS = 0x0200;
inline constexpr WORD EN_CHANGE = 0x0300;
inline constexpr WORD EN_UPDATE = 0x0400;
inline constexpr WORD EN_MAXTEXT = 0x0501;
inline constexpr DWORD ES_LEFT = 0x0000;
inline constexpr DWORD ES_AUTOHSCROLL = 0x0080;

// List boxes (class "ListBox"): items of text with a value each (item data), one selected or
// none. LBS_SORT keeps them in order without regard to case (a new item goes after its equals);
// LB_FINDSTRING finds the first item that begins with the text, LB_FINDSTRINGEXACT one that equals
// it (both without regard to case), searching after the index given (-1: from the top) and round;
// LB_SELECTSTRING selects what LB_FINDSTRING finds. Items are the font's height; WS_VSCROLL adds a
// scroll bar at the right when they do not all fit. With LBS_NOTIFY the parent gets LBN_SELCHANGE
// when the user changes the selection (a click, Up, Down, Home, End, Page Up, Page Down, a letter
// that selects the next item beginning with it) and LBN_DBLCLK on a double-click. An item is
// refused (LB_ERRSPACE) when the list holds platform::ListItemCapacity() items.
inline constexpr UINT LB_ADDSTRING = 0x0180;
inline constexpr UINT LB_INSERTSTRING = 0x0181;
inline constexpr UINT LB_DELETESTRING = 0x0182;
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETCURSEL = 0x0186;
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_SELECTSTRING = 0x018C;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_FINDSTRING = 0x018F;
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMRECT = 0x0198;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
inline constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;
inline constexpr LRESULT LB_ERR = -1;
inline constexpr LRESULT LB_ERRSPACE = -2;
inline constexpr WORD LBN_SELCHANGE = 1;
inline constexpr WORD LBN_DBLCLK = 2;
inline constexpr WORD LBN_SETFOCUS = 4;
inline constexpr WORD LBN_KILLFOCUS = 5;
inline constexpr DWORD LBS_NOTIFY = 0x0001;
inline constexpr DWORD LBS_SORT = 0x0002;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_HSCROLL = 0x00100000;

// Combo boxes (class "ComboBox"), the drop-down list kind (CBS_DROPDOWNLIST): a box showing the
// selected item with a button; a click or F4 or Alt+Down drops the list below it (a click on an
// item selects it, a click elsewhere or Escape closes it, Enter takes the item under the
// keyboard). While closed, Up, Down, Home, End and letters change the selection. Items behave as
// a list box's (CBS_SORT sorts, same capacity). The parent gets CBN_SELCHANGE for the user's
// changes, CBN_DROPDOWN and CBN_CLOSEUP.
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_FINDSTRING = 0x014C;
inline constexpr UINT CB_SELECTSTRING = 0x014D;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr UINT CB_SHOWDROPDOWN = 0x014F;
inline constexpr UINT CB_GETITEMDATA = 0x0150;
inline constexpr UINT CB_SETITEMDATA = 0x0151;
inline constexpr UINT CB_GETDROPPEDSTATE = 0x0157;
inline constexpr UINT CB_FINDSTRINGEXACT = 0x0158;
inline constexpr LRESULT CB_ERR = -1;
inline constexpr LRESULT CB_ERRSPACE = -2;
inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
inline constexpr DWORD CBS_SORT = 0x0100;

// Scroll bar controls (class "ScrollBar", SBS_HORZ or SBS_VERT): a range and a position the
// program sets; the control only reports what the user does, to its parent as WM_HSCROLL or
// WM_VSCROLL (wParam = MAKEWPARAM(code, position for the thumb codes), lParam = the control): a
// click on an arrow SB_LINELEFT / SB_LINERIGHT, on the track beside the thumb SB_PAGELEFT /
// SB_PAGERIGHT, a drag of the thumb SB_THUMBTRACK while it moves and SB_THUMBPOSITION where it is
// let go, each press ending with SB_ENDSCROLL; the arrow keys, Page Up and Down, Home and End do
// the same while it has the focus. A program class that takes the control over (subclassing
// through SetWindowProc) keeps the range and position in it through these calls.
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT SBM_SETPOS = 0x00E0; // lParam TRUE redraws; answers the previous position
inline constexpr UINT SBM_GETPOS = 0x00E1;
inline constexpr UINT SBM_SETRANGE = 0x00E2; // wParam min, lParam max
inline constexpr UINT SBM_GETRANGE = 0x00E3; // wParam int* min, lParam int* max
inline constexpr UINT SBM_SETRANGEREDRAW = 0x00E6;
inline constexpr int SB_CTL = 2;
inline constexpr WORD SB_LINELEFT = 0;
inline constexpr WORD SB_LINEUP = 0;
inline constexpr WORD SB_LINERIGHT = 1;
inline constexpr WORD SB_LINEDOWN = 1;
inline constexpr WORD SB_PAGELEFT = 2;
inline constexpr WORD SB_PAGERIGHT = 3;
inline constexpr WORD SB_PAGEUP = 2;
inline constexpr WORD SB_PAGEDOWN = 3;
inline constexpr WORD SB_THUMBPOSITION = 4;
inline constexpr WORD SB_THUMBTRACK = 5;
inline constexpr WORD SB_LEFT = 6;
inline constexpr WORD SB_RIGHT = 7;
inline constexpr WORD SB_TOP = 6;
inline constexpr WORD SB_BOTTOM = 7;
inline constexpr WORD SB_ENDSCROLL = 8;
inline constexpr DWORD SBS_HORZ = 0x0000;
inline constexpr DWORD SBS_VERT = 0x0001;
// For a scroll bar control (which must be SB_CTL); FALSE / 0 for other windows.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw);
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos);
int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw); // the previous position
int GetScrollPos(HWND hwnd, int bar);

// WM_GETDLGCODE answers.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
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

// How many items a list box or combo box holds before it refuses more (LB_ERRSPACE /
// CB_ERRSPACE); 32767 unless a test sets fewer. Returns the previous capacity.
int SetListItemCapacity(int capacity);
int ListItemCapacity();

// Forgets the hook and the dialog classes' state.
void ResetDialogs();

// The caption bar's height and the frame's width in pixels.
inline constexpr int kDialogCaptionHeight = 18;
inline constexpr int kDialogFrame = 3;

} // namespace platform
