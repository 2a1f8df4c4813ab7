/*
 * Carries out a restart request in a fixed order: the other programs end first, then the simulated
 * restart makes the waiting file changes, and last a message box reports the counts, so a failure
 * in either of the first two steps returns FALSE with no message shown.
 */
#include "platform/user/ExitWindows.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/Restart.h"
#include "platform/user/MessageBox.h"
#include "platform/user/WindowSystemInternal.h"

#include <string>

BOOL ExitWindowsEx(UINT flags, DWORD /*reserved*/) {
    if ((flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) == 0)
        return TRUE;
    if (!platform::EndOtherPrograms(kProgramsEndMs))
        return FALSE; // a program would not let its session end: no restart, as on Windows
    platform::RestartReport report;
    try {
        report = platform::SimulateRestart();
    } catch (const CFileException&) {
        return FALSE;
    }
    // An action whose text begins with "failed" was not made: 5 actions with 2 of those read as 3
    // made and 2 that could not be.
    size_t failed = 0;
    for (const std::string& action : report.actions)
        failed += action.rfind("failed", 0) == 0 ? 1 : 0;
    std::string text = "Windows has been restarted.\n\nThis computer is simulated, so nothing was switched off. " +
                       std::to_string(report.actions.size() - failed) + " waiting file change(s) were made";
    text += failed ? ", " + std::to_string(failed) + " could not be made." : ".";
    MessageBox(nullptr, text.c_str(), "Windows", MB_OK | MB_ICONINFORMATION);
    return TRUE;
}
