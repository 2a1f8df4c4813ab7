#pragma once
// Inside the window system: the one state behind the window and queue calls, and the tree walks
// their parts share. Not for use outside platform/user.

#include "platform/base/WinTypes.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::user {

struct Window {
    HWND handle = nullptr;
    std::string className;
    UINT classStyle = 0;
    HCURSOR classCursor = nullptr;
    WNDPROC proc;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect;
    HWND parent = nullptr;
    HWND owner = nullptr;
    std::vector<HWND> children; // top first
    UINT_PTR id = 0;
    void* user = nullptr;
    std::vector<RECT> update;
    bool erase = false;
    bool destroying = false;
    bool iconic = false;
};

struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT period;
    uint32_t due;
    TIMERPROC callback;
};

struct LastClick {
    HWND hwnd = nullptr;
    UINT button = 0;
    uint32_t time = 0;
    POINT pt;
};

constexpr size_t kMaxUpdateRects = 32;
constexpr uintptr_t kDesktopHandle = 0x0F00;
constexpr uintptr_t kFirstHandle = 0x1000;
constexpr UINT_PTR kFirstThreadTimer = 0x7F00;

struct State {
    std::map<std::string, WNDCLASS> classes; // by lower-case name
    std::unordered_map<uintptr_t, std::unique_ptr<Window>> windows;
    std::vector<HWND> topLevels; // top first
    uintptr_t nextHandle = kFirstHandle;
    std::deque<MSG> input;
    bool quit = false;
    int quitCode = 0;
    bool sessionEnding = false; // InputSessionEnd asked; the next GetMessage asks the windows
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimer = kFirstThreadTimer;
    HWND capture = nullptr;
    HWND focus = nullptr;
    HWND active = nullptr;
    HWND lastActive = nullptr;
    bool appActive = false;
    uint8_t async[256] = {}; // 0x80 down, 0x01 pressed since last asked
    uint8_t sync[256] = {};  // 0x80 down, 0x01 toggled
    POINT cursorPos;
    LastClick lastClick;
    HCURSOR cursor = nullptr;
    int showCount = 0;
    std::string shownTitle;
};

State& S();

// Window handles are looked up, never dereferenced: a stale handle gives null.
Window* W(HWND h);
inline bool IsChildWindow(const Window* w) { return (w->style & WS_CHILD) != 0; }
std::string Lower(const std::string& s);
// The list a window is kept in, top first: its parent's children, or the top-level windows.
std::vector<HWND>& SiblingList(Window* w);
HWND TopLevelOf(HWND h);
HWND RootOwnerOf(HWND h);
bool IsDescendant(HWND parent, HWND h);
bool InTree(HWND root, HWND h);
// Calls the window's procedure, if the window is still there.
LRESULT CallProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam);
// Puts h on top of its list, below the WS_EX_TOPMOST windows unless it is one (topmost).
void InsertInZOrder(std::vector<HWND>& list, HWND h, bool topmost);
// The window and every ancestor are WS_VISIBLE.
bool VisibleChain(Window* w);

// WindowData.cpp: tells the backend the main window's title when it changed.
void UpdateMainTitle();

// UpdateArea.cpp
void AddUpdate(Window* w, const RECT& rect, bool erase);
void InvalidateTree(HWND h, bool erase);
void ExposeArea(Window* w, RECT area /* in the coordinates of w->rect */);

// WindowGeometry.cpp
Window* DeepestChildAt(Window* w, POINT pt, bool skipDisabled);

// Activation.cpp: a leaving window hands activation on to its owner or the next top-level window.
void ActivateAnotherThan(HWND leaving);

// Timers.cpp
void KillTimersOf(HWND h);
bool TimerMatches(const Timer& t, HWND filter);

// Menu.cpp: a destroyed window's bar menu goes with it (and a popup it shows); the fresh start.
void ForgetWindowMenu(HWND hwnd);
void ResetMenus();

// MessageQueue.cpp: drops every posted message (fresh start).
void ClearPostedMessages();

// WindowDC.cpp: from the first window on, a realization that changes the system palette sends
// WM_PALETTECHANGED to every top-level window.
void ListenForPaletteChanges();

} // namespace platform::user

namespace platform {

// SharedWindows.cpp: the top-level windows of other programs (SharedWindows.h).
// Rewrites this program's list (after a top-level window is made, renamed or destroyed).
void PublishTopLevelWindows();
// A window of another running program matching FindWindow's filters, or null.
HWND FindForeignWindow(const char* className, const char* title);
bool IsForeignWindow(HWND hwnd);
bool ForeignWindowAlive(HWND hwnd);
// Asks the program owning the window to raise it; false when it is gone.
bool RaiseForeignWindow(HWND hwnd);
// A raise request from another program waiting for us (checked at most every 250 ms): the local
// window to raise, or null.
HWND TakeRaiseRequest();
// Asks every other program that shares its windows on this machine to end, as the desktop
// session's end does (SIGTERM: each may still ask its user, e.g. to save), and waits up to
// timeoutMs for all of them to be gone. True when none is left; at once without sharing.
bool EndOtherPrograms(uint32_t timeoutMs);

// Input.cpp: the session's end that InputSessionEnd asked for, run by GetMessage (Input.h).
void RunRequestedSessionEnd();

} // namespace platform
