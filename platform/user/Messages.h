#pragma once
// The message queue of the program's one UI thread: posted messages, input, WM_QUIT, WM_PAINT
// and WM_TIMER, retrieved with PeekMessage/GetMessage and handed to window procedures with
// DispatchMessage. Window management itself is in Window.h.
//
// Contract
// - Main thread only, except PostMessage, which any thread may call (a mixer callback may post).
// - Retrieval order, as the programs expect it: messages sent to a window run at once (SendMessage
//   never queues); then posted messages in posting order; then input (mouse and keys) in arrival
//   order; then WM_QUIT once PostQuitMessage was called and nothing posted remains; then WM_PAINT
//   for a visible window with a non-empty update area; then WM_TIMER for a due timer. WM_PAINT and
//   WM_TIMER are made when asked for, never queued, so there is at most one pending per window or
//   timer.
// - Filters: a window filter matches that window and its descendant windows; null matches every
//   message (thread messages included). A range [min, max] with both 0 matches every message;
//   otherwise min <= message <= max. WM_QUIT is returned whatever the filter.
// - Times in MSG::time are timeGetTime milliseconds (wrapping); points in MSG::pt are screen
//   coordinates of the mouse when the message was made.
// - The loop may re-enter: a window procedure may run its own PeekMessage loop (a modal box does).

#include "platform/base/WinTypes.h"

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_WININICHANGE = 0x001A;
inline constexpr UINT WM_QUERYENDSESSION = 0x0011;
inline constexpr UINT WM_ENDSESSION = 0x0016;
inline constexpr UINT WM_ACTIVATEAPP = 0x001C;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_GETMINMAXINFO = 0x0024;
inline constexpr UINT WM_ICONERASEBKGND = 0x0027;
inline constexpr UINT WM_QUERYDRAGICON = 0x0037;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NCCREATE = 0x0081;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
inline constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
inline constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
inline constexpr UINT WM_SYSDEADCHAR = 0x0107;
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSELAST = 0x0209;
inline constexpr UINT WM_CAPTURECHANGED = 0x0215;
inline constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
inline constexpr UINT WM_PALETTEISCHANGING = 0x0310;
inline constexpr UINT WM_PALETTECHANGED = 0x0311;
inline constexpr UINT WM_USER = 0x0400;

// Key and button flags in the wParam of mouse messages.
inline constexpr WPARAM MK_LBUTTON = 0x0001;
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// WM_ACTIVATE's low word.
inline constexpr WPARAM WA_INACTIVE = 0;
inline constexpr WPARAM WA_ACTIVE = 1;
inline constexpr WPARAM WA_CLICKACTIVE = 2;

// WM_SETCURSOR's hit-test code (low word of lParam): the layer has no non-client areas.
inline constexpr int HTCLIENT = 1;

// WM_SYSCOMMAND ids.
inline constexpr WPARAM SC_SIZE = 0xF000;
inline constexpr WPARAM SC_MOVE = 0xF010;
inline constexpr WPARAM SC_MINIMIZE = 0xF020;
inline constexpr WPARAM SC_MAXIMIZE = 0xF030;
inline constexpr WPARAM SC_NEXTWINDOW = 0xF040;
inline constexpr WPARAM SC_PREVWINDOW = 0xF050;
inline constexpr WPARAM SC_CLOSE = 0xF060;
inline constexpr WPARAM SC_VSCROLL = 0xF070;
inline constexpr WPARAM SC_HSCROLL = 0xF080;
inline constexpr WPARAM SC_MOUSEMENU = 0xF090;
inline constexpr WPARAM SC_KEYMENU = 0xF100;
inline constexpr WPARAM SC_RESTORE = 0xF120;
inline constexpr WPARAM SC_TASKLIST = 0xF130;
inline constexpr WPARAM SC_SCREENSAVE = 0xF140;
inline constexpr WPARAM SC_HOTKEY = 0xF150;

// Virtual-key codes; letters and digits are their upper-case ASCII codes ('A', '0').
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F12 = 0x7B;
// The punctuation keys of a US keyboard (unshifted / shifted character).
inline constexpr int VK_OEM_1 = 0xBA;      // ; :
inline constexpr int VK_OEM_PLUS = 0xBB;   // = +
inline constexpr int VK_OEM_COMMA = 0xBC;  // , <
inline constexpr int VK_OEM_MINUS = 0xBD;  // - _
inline constexpr int VK_OEM_PERIOD = 0xBE; // . >
inline constexpr int VK_OEM_2 = 0xBF;      // / ?
inline constexpr int VK_OEM_3 = 0xC0;      // ` ~
inline constexpr int VK_OEM_4 = 0xDB;      // [ {
inline constexpr int VK_OEM_5 = 0xDC;      // \ |
inline constexpr int VK_OEM_6 = 0xDD;      // ] }
inline constexpr int VK_OEM_7 = 0xDE;      // ' "

// PeekMessage flags.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;
inline constexpr UINT PM_NOYIELD = 0x0002; // accepted, no effect

struct MSG {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DWORD time = 0;
    POINT pt;
};

// A timer callback; when given to SetTimer, DispatchMessage of the WM_TIMER calls it instead of
// the window procedure (time = timeGetTime at dispatch).
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);

// Looks for a message that matches the filters (see the contract). Returns TRUE and fills *msg
// when one was found; with PM_REMOVE it leaves the queue (a WM_PAINT is not removed by this: the
// window stays invalid until it validates itself). Input waiting in the backend (SDL events) is
// taken into the queue first. Never blocks.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Waits until a matching message exists and removes it. Returns FALSE for WM_QUIT (the message
// is filled too), TRUE otherwise. Headless: when nothing is pending, the virtual clock is moved
// on to the next due timer; with no timer at all it throws CNotSupportedException rather than
// hanging the test.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
// Queues a message. hwnd null makes a thread message (MSG::hwnd null, given to no procedure).
// FALSE when hwnd is not a window. Any thread.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once and returns its result; 0 when hwnd is not a window.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Makes GetMessage return FALSE (WM_QUIT with wParam = exitCode) once posted messages are gone.
void PostQuitMessage(int exitCode);
// Hands a retrieved message to its window's procedure (or to the timer callback); returns the
// procedure's result. Thread messages and messages for destroyed windows return 0.
LRESULT DispatchMessage(const MSG* msg);
// For a WM_KEYDOWN of a key that types a character, queues the WM_CHAR right behind the input
// being processed (a letter by the shift state, digits and the punctuation of a US keyboard by
// the shift state, space, return, backspace, escape, tab). TRUE when a WM_CHAR was made.
BOOL TranslateMessage(const MSG* msg);

namespace platform {
// The character a key types on a US keyboard, with or without Shift (letters upper case without
// Caps Lock taken into account); 0 for a key that types none of these.
char CharacterOfKey(int vk, bool shift);
// The key (and whether Shift is held) that types the printable character; false for a character
// no key of a US keyboard types.
bool KeyOfCharacter(char ch, int* vk, bool* shift);
} // namespace platform

// Timers: the period is in ms (0 counts as 1). hwnd null makes a fresh id and ignores the given
// one. Setting an existing (hwnd, id) again restarts it with the new period. A due timer yields
// one WM_TIMER (wParam = id, lParam = the callback) and is then due again one period after it was
// retrieved, so a slow program sees fewer timer messages, never a burst. Returns the id, or 0
// when hwnd is not a window.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT periodMs, TIMERPROC callback);
// FALSE when there is no such timer. Destroying a window kills its timers.
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Mouse capture: while set, every mouse message goes to this window wherever the mouse is
// (coordinates relative to its client area, possibly negative). Setting or releasing it sends
// WM_CAPTURECHANGED (lParam = the new owner) to the window that loses it. Returns the previous one.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();

// Keyboard focus: key messages go to the focus window (or, without one, the active window).
// Sends WM_KILLFOCUS (wParam = new) to the old window, then WM_SETFOCUS (wParam = old) to the
// new one. Null takes the focus away. A window that is not a window is refused (returns null
// and changes nothing). Returns the previous focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Key state now (from the input the backend has seen, including input not yet retrieved): bit 15
// set while the key is down; bit 0 set when it was pressed since the previous call for that key.
// Mouse buttons answer under VK_LBUTTON, VK_RBUTTON, VK_MBUTTON.
int16_t GetAsyncKeyState(int vk);
// Key state as of the last key or mouse message retrieved: bit 15 down, bit 0 toggled.
int16_t GetKeyState(int vk);

// The mouse position in screen coordinates (last input seen).
BOOL GetCursorPos(POINT* pt);

// A short sound for a refused action; the headless backend counts them.
BOOL MessageBeep(UINT type);
