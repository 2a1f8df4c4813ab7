#pragma once
// Ending the Windows session. The host is never shut down or restarted: a restart or shut-down
// runs the machine's simulated restart (platform/machine/Restart.h) and then tells the user in a
// message box that Windows was restarted and how many waiting file changes were made. Log-off
// does nothing. Main thread only.

#include "platform/base/WinTypes.h"

inline constexpr UINT EWX_LOGOFF = 0x0;
inline constexpr UINT EWX_SHUTDOWN = 0x1;
inline constexpr UINT EWX_REBOOT = 0x2;
inline constexpr UINT EWX_FORCE = 0x4;
inline constexpr UINT EWX_POWEROFF = 0x8;

// TRUE when the restart was carried out (always, but for a failed record write: FALSE).
BOOL ExitWindowsEx(UINT flags, DWORD reserved);
