#pragma once
// Top-level windows seen across programs: a program that shares its windows lists them in the
// machine root ("windows/<pid>.txt"), so another program's FindWindow finds them and its
// BringWindowToTop / SetForegroundWindow raises them (a second copy of a program brings the first
// to the front). Tests leave sharing off unless they test it, so they never touch a real machine.
// Main thread only.

#include "platform/base/WinTypes.h"

#include <string>

namespace platform {

// Turned on by the real programs at start (StartProgramBackend) and by tests of this feature.
void ShareTopLevelWindows(bool on);
bool SharingTopLevelWindows();

// Internal to the window system:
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

} // namespace platform
