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
// Sharing off as at start, without asking the machine: removes the list this program published
// (tests, where the machine may be gone already).
void ResetSharedWindows();

} // namespace platform
