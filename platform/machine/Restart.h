#pragma once
// The machine's simulated restart. Nothing on the host restarts: what a start of Windows 95 does
// before anything runs is done at once, and the restart is recorded.
//
// - WinInit.ini in the Windows folder: the lines of its [rename] section (the header compared
//   without regard to case and surrounding blanks) are carried out in file order. "NUL=<path>"
//   deletes the file at the path; "<destination>=<source>" moves the source file to the
//   destination, replacing a file that is there. Attributes are made normal first, so read-only
//   files go too. A line that cannot be carried out is recorded as failed and the rest go on.
//   Afterwards the file is renamed to WinInit.bak (replacing an older one), as Windows does.
// - Every volatile registry key is forgotten (Registry.h).
// - The record "restarts.txt" in the machine root gets a line "restart <n>" and one indented line
//   per [rename] line with what became of it.
// Main thread only.

#include <string>
#include <vector>

namespace platform {

struct RestartReport {
    int number = 0;                   // 1 for the machine's first restart
    std::vector<std::string> actions; // "deleted <path>", "moved <source> to <destination>", "failed: ..."
};

RestartReport SimulateRestart();
// How many restarts the machine has had, and the record's whole text.
int RestartCount();
std::string RestartRecord();

} // namespace platform
