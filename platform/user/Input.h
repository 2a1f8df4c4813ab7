#pragma once
// Input as the backends hand it to the message queue: the SDL backend translates its events into
// these calls, the headless backend's tests call them directly. Each call targets the message at
// once (capture window, else the window under the mouse; keys to a menu dropped down (Menu.h),
// else the focus, else the active window), updates the key state that GetAsyncKeyState reads,
// and queues the message as input.
// Main thread only.

#include "platform/base/WinTypes.h"

#include <string>

namespace platform {

enum class MouseButton { Left, Right, Middle };

// Screen coordinates (0..639, 0..479); points outside reach only a capture window.
void InputMouseMove(int x, int y);
// A press on a top-level window that is not active activates it first. Two presses of the same
// button within the double-click time (500 ms) and 4 pixels on the same window of a CS_DBLCLKS
// class make the second a WM_xBUTTONDBLCLK.
void InputMouseButton(MouseButton button, bool down, int x, int y);
// vk: a VK_ code or an upper-case letter/digit. Keys held while VK_MENU is down come as
// WM_SYSKEYDOWN/UP.
void InputKey(int vk, bool down);
// Text typed on the host keyboard as its input method composed it (UTF-8: an accented letter, a
// dead key's result, a character typed with AltGr). The keys' own WM_KEYDOWN already types ASCII
// (TranslateMessage), so only the characters beyond it are queued here: each as WM_CHAR with its
// byte in the machine's code page (CodePage.h), to where keys go, in turn with the keys around
// it. A character the code page cannot hold (or text that is not UTF-8) types nothing and beeps,
// as a key the program cannot take does.
void InputText(const std::string& utf8);
// The program gained or lost the foreground (the window manager's focus).
void InputAppActive(bool active);
// The user asked to close the program's window (window manager close button): WM_CLOSE is posted
// to the active top-level window's topmost owner, else to the first unowned top-level window.
void InputCloseRequest();
// The desktop session is ending (on this system: the session manager's SIGTERM or SIGHUP, which
// the backend turns into this call on the main thread). The next GetMessage (a message loop, never
// a bare PeekMessage in the middle of other work) asks every unowned top-level window with
// WM_QUERYENDSESSION in turn, stopping at the first that answers FALSE; then each of them hears
// WM_ENDSESSION with wParam TRUE when all agreed, FALSE otherwise. When all agreed the program is
// asked to end: WM_QUIT is posted, so it leaves its message loop and runs its own exit. A message
// box up meanwhile closes first (MessageBox.h).
void InputSessionEnd();
// Whether a session end asked for by InputSessionEnd still waits for the next GetMessage.
bool SessionEndRequested();

inline constexpr uint32_t kDoubleClickMs = 500;

} // namespace platform
