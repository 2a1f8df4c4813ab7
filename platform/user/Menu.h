#pragma once
// Menus and accelerator tables.
// - A menu is a list of items (commands, separators, popups holding their own items), made by
//   hand (CreateMenu, AppendMenu) or from the program's resources (LoadMenu; the resource script's
//   MENU, platform/base/Resources.h). A window keeps one menu as its bar (SetMenu) and destroys it
//   with itself; other menus live until DestroyMenu.
// - Before a popup shows, its window hears WM_INITMENU (wParam = the bar) and WM_INITMENUPOPUP
//   (wParam = the popup, low word of lParam = its place in its parent), so the program can check
//   and grey the items first. A chosen item that is neither greyed nor disabled is posted to the
//   window as WM_COMMAND (wParam = its id).
// - An accelerator table (LoadAccelerators; the script's ACCELERATORS) turns key presses into
//   commands at any time, whether the bar shows or not: TranslateAccelerator sends WM_COMMAND
//   (high word of wParam 1) unless the window's menu holds the command greyed or disabled, after
//   the same two initialising messages when it holds it.
// - The bar shows as a strip of kMenuBarHeight pixels along the top of the window's client area,
//   a child window with the id kMenuBarId that the window system makes and places; a click on a
//   title drops its popup down (a top-level window above the others) and a click on an item
//   chooses it. The owner keeps the rest of its client area free of it.
// Items are addressed by command (MF_BYCOMMAND, searching nested popups too) or by place
// (MF_BYPOSITION). Main thread only; stale handles answer FALSE / -1 / null and change nothing.

#include "platform/base/Resources.h"
#include "platform/base/WinTypes.h"
#include "platform/user/Messages.h"

#include <string>

struct HMENU__;
using HMENU = HMENU__*;
struct HACCEL__;
using HACCEL = HACCEL__*;

inline constexpr UINT WM_INITMENU = 0x0116;
inline constexpr UINT WM_INITMENUPOPUP = 0x0117;

inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_GRAYED = platform::kMenuItemGrayed;
inline constexpr UINT MF_DISABLED = platform::kMenuItemDisabled;
inline constexpr UINT MF_CHECKED = platform::kMenuItemChecked;
inline constexpr UINT MF_POPUP = platform::kMenuItemPopup;
inline constexpr UINT MF_SEPARATOR = platform::kMenuItemSeparator;

// Accelerator modifiers (ACCEL::fVirt); keys are always virtual keys.
inline constexpr uint8_t FVIRTKEY = 0x01;
inline constexpr uint8_t FSHIFT = platform::kAccelShift;
inline constexpr uint8_t FCONTROL = platform::kAccelControl;
inline constexpr uint8_t FALT = platform::kAccelAlt;

// The height of a window's menu bar; the child window that shows it.
inline constexpr int kMenuBarHeight = 19;
inline constexpr UINT_PTR kMenuBarId = 0xE7FF;

HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and the popups it holds. A window's bar is destroyed with the window.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// flags: MF_STRING (idOrPopup is the command), MF_POPUP (idOrPopup is an HMENU, which the menu
// then owns), MF_SEPARATOR; with MF_GRAYED, MF_DISABLED, MF_CHECKED.
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR idOrPopup, const char* text);
int GetMenuItemCount(HMENU menu);             // -1 for a stale handle
UINT GetMenuItemID(HMENU menu, int position); // -1 for a popup or no such item, 0 for a separator
HMENU GetSubMenu(HMENU menu, int position);   // null unless a popup
// The item's state bits (MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_POPUP, MF_SEPARATOR); for a popup
// the count of its items in the high byte. -1 (0xFFFFFFFF) when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Copies the item's text (at most size - 1 characters); the length copied, 0 without an item.
int GetMenuString(HMENU menu, UINT item, char* buffer, int size, UINT flags);
std::string GetMenuStringText(HMENU menu, UINT item, UINT flags);
// MF_CHECKED or MF_UNCHECKED; the previous check state, or -1 without an item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
// MF_ENABLED, MF_GRAYED or MF_DISABLED; the previous state (MF_GRAYED | MF_DISABLED bits), or -1.
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);

// A new menu from the program's MENU resource, or null when it has none with that id. The
// instance is accepted and not used.
HMENU LoadMenu(void* instance, UINT id);

// Makes the menu the window's bar (null removes it); the previous bar is not destroyed. Top-level
// windows only. The bar window is made, shown and placed over the top of the client area.
BOOL SetMenu(HWND hwnd, HMENU menu);
HMENU GetMenu(HWND hwnd);
// The window's system menu (the menu of its caption): made on the first call with revert FALSE as
// the default one ("&Close\tAlt+F4", SC_CLOSE), which the program may then change; a chosen item
// comes to the window as WM_SYSCOMMAND with the item's id. revert TRUE goes back to the default
// (the changed menu is destroyed) and answers null. The menu goes with the window. A dialog shows
// it on Alt+Space and on a right click on its caption (platform/dialogs).
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Draws the bar again after its items changed.
BOOL DrawMenuBar(HWND hwnd);

// The program's ACCELERATORS table, or null. Tables live as long as the program; the instance is
// accepted and not used.
HACCEL LoadAccelerators(void* instance, UINT id);
// For a WM_KEYDOWN or WM_SYSKEYDOWN whose key and held modifiers (exactly Ctrl, Alt, Shift as
// GetKeyState sees them) match an entry: the command goes to the window as described above and
// the answer is TRUE (the key is used up, also when the command is greyed). FALSE otherwise.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);

namespace platform {

// What a user's choice of a menu item does, for tests and the bar: the popup that holds the
// command (searched from the window's bar) is initialised as when it drops down, then the
// command is posted unless greyed or disabled. FALSE when the window has no bar, the bar holds no
// such command or it is greyed or disabled.
BOOL ChooseMenuCommand(HWND hwnd, UINT command);
// Drops down the bar's popup at the position (the initialising messages, then the popup window
// shows); the popup, or null. CloseMenuPopup takes it away again.
HMENU OpenMenuPopup(HWND hwnd, int position);
// Drops the window's system menu down with its top-left corner at a screen point: WM_INITMENU and
// WM_INITMENUPOPUP (the high word of lParam TRUE) first, then the popup shows; the chosen item is
// posted as WM_SYSCOMMAND. The popup, or null for a window without WS_SYSMENU.
HMENU OpenSystemMenu(HWND hwnd, POINT screen);
void CloseMenuPopup();
// The popup window showing now, or null.
HWND MenuPopupWindow();

} // namespace platform
