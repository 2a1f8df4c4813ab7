#pragma once
// Ending the Windows session. The host is never shut down or restarted: a restart or shut-down
// first ends the machine's other running programs (those sharing their windows, SharedWindows.h)
// as the session's end does and waits for them (at most kProgramsEndMs), then runs the machine's
// simulated restart (platform/machine/Restart.h) and tells the user in a message box that Windows
// was restarted and how many waiting file changes were made. A program still running then calls the restart off:
// nothing is changed and the call answers FALSE. Log-off does nothing. Main thread only.

#include "platform/base/WinTypes.h"

inline constexpr UINT EWX_LOGOFF = 0x0;
inline constexpr UINT EWX_SHUTDOWN = 0x1;
inline constexpr UINT EWX_REBOOT = 0x2;
inline constexpr UINT EWX_FORCE = 0x4;
inline constexpr UINT EWX_POWEROFF = 0x8;

inline constexpr uint32_t kProgramsEndMs = 20000;

// TRUE when the restart was carried out; FALSE when a program did not end or the record could not
// be written.
BOOL ExitWindowsEx(UINT flags, DWORD reserved);
