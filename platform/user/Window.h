#pragma once
// Windows of the program: a tree of handles with a window procedure each, parent and children in
// Z order, owner, title, class, visibility, enabled state and rectangle; activation, the update
// area that makes WM_PAINT, and the cursor shown over them. The queue calls are in Messages.h.
//
// Contract
// - Main thread only. Every call takes a handle that may be stale: a destroyed or null handle is
//   answered with FALSE / 0 / null and changes nothing.
// - Coordinates: a child's rectangle is in its parent's client coordinates; a top-level window's
//   in screen coordinates (the screen is the 640x480 surface of Screen.h). Windows have no
//   non-client area, so the client area is the whole window (client rect = (0,0,w,h)).
// - Z order: children are kept top first; a new window goes on top of its siblings. Top-level
//   windows likewise, with WS_EX_TOPMOST windows above the others.
// - Top-level windows created with a parent handle are owned by (the top-level ancestor of) that
//   handle: GetWindow(GW_OWNER) and GetParent name the owner, as the class library expects.
// - Window procedures may re-enter the layer freely (send messages, create and destroy windows,
//   even destroy their own window); the layer keeps no iterator across a call into a procedure.

#include "platform/base/WinTypes.h"
#include "platform/user/Messages.h"

#include <functional>
#include <string>
#include <vector>

using WNDPROC = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_MINIMIZE = 0x20000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
inline constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
inline constexpr DWORD WS_MAXIMIZE = 0x01000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_BORDER = 0x00800000;
inline constexpr DWORD WS_DLGFRAME = 0x00400000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_THICKFRAME = 0x00040000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
inline constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;
inline constexpr DWORD WS_EX_TOPMOST = 0x00000008;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr UINT CS_DBLCLKS = 0x0008; // only such windows get WM_xBUTTONDBLCLK
inline constexpr UINT CS_BYTEALIGNCLIENT = 0x1000;

// ShowWindow commands.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// GetWindow relations.
inline constexpr UINT GW_HWNDFIRST = 0;
inline constexpr UINT GW_HWNDLAST = 1;
inline constexpr UINT GW_HWNDNEXT = 2;
inline constexpr UINT GW_HWNDPREV = 3;
inline constexpr UINT GW_OWNER = 4;
inline constexpr UINT GW_CHILD = 5;

// SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(1);
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(-1);
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(-2);
inline constexpr UINT SWP_NOSIZE = 0x0001;
inline constexpr UINT SWP_NOMOVE = 0x0002;
inline constexpr UINT SWP_NOZORDER = 0x0004;
inline constexpr UINT SWP_NOREDRAW = 0x0008;
inline constexpr UINT SWP_NOACTIVATE = 0x0010;
inline constexpr UINT SWP_SHOWWINDOW = 0x0040;
inline constexpr UINT SWP_HIDEWINDOW = 0x0080;

// Cursor ids of the system's cursors (LoadCursor(nullptr, id)).
inline constexpr UINT IDC_ARROW = 32512;
inline constexpr UINT IDC_IBEAM = 32513;
inline constexpr UINT IDC_WAIT = 32514;
inline constexpr UINT IDC_CROSS = 32515;
inline constexpr UINT IDC_UPARROW = 32516;
inline constexpr UINT IDC_SIZEALL = 32646;
inline constexpr UINT IDC_NO = 32648;
inline constexpr UINT IDC_HAND = 32649;
inline constexpr UINT IDC_APPSTARTING = 32650;

struct WNDCLASS {
    UINT style = 0;
    WNDPROC lpfnWndProc;       // required
    HCURSOR hCursor = nullptr; // shown by DefWindowProc's WM_SETCURSOR; null keeps the current one
    std::string lpszClassName; // compared without regard to case
};

// What WM_NCCREATE and WM_CREATE receive (lParam points at it during the call).
struct CREATESTRUCT {
    void* lpCreateParams = nullptr;
    HWND hwndParent = nullptr;
    UINT_PTR id = 0;
    int cy = 0, cx = 0, y = 0, x = 0;
    DWORD style = 0;
    const char* lpszName = "";
    const char* lpszClass = "";
    DWORD dwExStyle = 0;
};

// Registers a class. Returns 0 (and changes nothing) when a class of that name exists or the
// class has no procedure or name; else a nonzero atom.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL GetClassInfo(const char* className, WNDCLASS* out);

// Creates a window of a registered class. Sends WM_NCCREATE (FALSE fails the creation), then
// WM_CREATE (-1 fails it; the window is destroyed again and null returned). WS_VISIBLE shows it
// after WM_CREATE. parent: for WS_CHILD the parent window (required), otherwise the owner (may be
// null). Returns null for an unknown class or a bad parent.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width, int height,
                    HWND parent, UINT_PTR id, void* createParams);
HWND CreateWindow(const char* className, const char* title, DWORD style, int x, int y, int width, int height, HWND parent,
                  UINT_PTR id, void* createParams);
// Destroys the window, its children and the windows it owns: WM_DESTROY goes to the window before
// its children, WM_NCDESTROY to each after its children are gone. Capture, focus, activation and
// timers held by a destroyed window are dropped. Safe to call from the window's own procedure.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// The default processing: WM_CLOSE destroys the window, WM_PAINT validates it, WM_SETCURSOR
// shows the class cursor over the client area (TRUE), WM_ERASEBKGND answers 0, WM_MOUSEACTIVATE
// answers "activate", WM_SYSCOMMAND SC_CLOSE sends WM_CLOSE, WM_QUERYENDSESSION answers TRUE;
// everything else answers 0.
LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Replaces the window procedure (subclassing); returns the previous one to chain to.
WNDPROC SetWindowProc(HWND hwnd, WNDPROC proc);
WNDPROC GetWindowProc(HWND hwnd);
// One pointer of the owner's choosing per window (the class library's window object).
void* SetWindowUserData(HWND hwnd, void* data);
void* GetWindowUserData(HWND hwnd);

DWORD GetWindowStyle(HWND hwnd);
UINT_PTR GetDlgCtrlID(HWND hwnd);
HWND GetDlgItem(HWND parent, int id);

// Tree.
HWND GetParent(HWND hwnd); // a child's parent, or a top-level window's owner
HWND GetWindow(HWND hwnd, UINT relation);
BOOL IsChild(HWND parent, HWND hwnd); // any depth
HWND GetDesktopWindow();              // stands for the screen: parent of no window, 640x480
// Visits the top-level windows in Z order (top first) until fn answers FALSE.
BOOL EnumWindows(const std::function<BOOL(HWND)>& fn);

// Text and class.
BOOL SetWindowText(HWND hwnd, const char* text);
int GetWindowText(HWND hwnd, char* buffer, int size); // copies at most size-1; returns the length copied
std::string GetWindowTextString(HWND hwnd);
int GetClassName(HWND hwnd, char* buffer, int size);
// First top-level window whose class and title match (null or empty matches anything; class
// names compare without regard to case, titles exactly).
HWND FindWindow(const char* className, const char* title);

// Visibility and input state. ShowWindow returns whether the window was visible before; showing
// with SW_SHOW/SW_SHOWNORMAL/SW_RESTORE/SW_SHOWMAXIMIZED also activates a top-level window.
// Showing invalidates the window; hiding invalidates what it covered on its parent.
BOOL ShowWindow(HWND hwnd, int command);
BOOL IsWindowVisible(HWND hwnd); // the window and all its ancestors
BOOL IsIconic(HWND hwnd);
// Sends WM_ENABLE; disabling the focus window takes the focus away. Returns TRUE when the window
// was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// Geometry.
BOOL GetWindowRect(HWND hwnd, RECT* out); // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* out); // (0, 0, width, height)
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
// Moves and sizes; sends WM_WINDOWPOSCHANGING (lParam = WINDOWPOS*, which the procedure may
// change), then WM_MOVE / WM_SIZE when they changed. Invalidates old and new place unless
// SWP_NOREDRAW.
struct WINDOWPOS {
    HWND hwnd = nullptr;
    HWND hwndInsertAfter = nullptr;
    int x = 0, y = 0, cx = 0, cy = 0;
    UINT flags = 0;
};
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL BringWindowToTop(HWND hwnd);
// The deepest visible window under a screen point (null over no window).
HWND WindowFromPoint(POINT screenPt);

// Activation: one top-level window is active while the program has the foreground. Changing it
// sends WM_ACTIVATE(WA_INACTIVE, new) to the old one and WM_ACTIVATE(WA_ACTIVE, old) to the new,
// and WM_ACTIVATEAPP to every top-level window when the program gains or loses the foreground.
// A child given here activates its top-level ancestor. Returns the previously active window.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
BOOL SetForegroundWindow(HWND hwnd); // also brings it to the top

// The update area: what WM_PAINT must repaint, in client coordinates. Rectangles are kept as given
// (merged into their bounding box beyond 32 of them). null invalidates or validates the whole
// client area. erase marks the area for WM_ERASEBKGND at the next paint.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rect);
// The bounding box of the update area (empty when none); TRUE when there is one.
BOOL GetUpdateRect(HWND hwnd, RECT* out, BOOL erase);
// Sends WM_PAINT at once when the window has an update area; children are not painted.
BOOL UpdateWindow(HWND hwnd);

// Cursors: LoadCursor(nullptr, IDC_x) gives a system cursor; LoadCursor(instance, id) (or an id
// below 32001 with no instance) the program's cursor resource registered under that id (Cursor.h).
// SetCursor shows it (null hides) and returns the previous one; ShowCursor counts like the
// system's display counter (shown while >= 0).
HCURSOR LoadCursor(void* instance, UINT cursorId);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
int ShowCursor(BOOL show);

namespace platform {

// Takes the update area for painting: returns its bounding box in *paintRect, whether an erase
// was asked for in *erase, and validates the window. BeginPaint (WindowDC.h) uses it.
// FALSE when there was nothing to paint.
BOOL TakeUpdateArea(HWND hwnd, RECT* paintRect, BOOL* erase, std::vector<RECT>* rects);

// Milliseconds until the next timer that the filter matches falls due (0 when one is due now),
// or kWaitForever (0xFFFFFFFF) when there is none.
uint32_t TimeToNextTimer(HWND filter);

// Destroys every window, forgets classes, timers, queued messages, capture, focus and key state:
// a fresh start for each test.
void ResetWindowSystem();

} // namespace platform
