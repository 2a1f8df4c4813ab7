#pragma once
// Shortcuts: the shell's link files, which the platform writes, reads back and starts.
//
// A link file ("*.lnk" on the machine's drives) is a small text file of our own kind (lines end in
// CR LF):
//     TSQ-LINK 1
//     target C:\Program Files\Corvane\Tessary\TSQ.EXE
//     description Play Tessary        (optional)
//     icon C:\...\TSQ.EXE,0           (optional: path, comma, index)
//     arguments -demo                 (optional)
//     folder C:\Program Files\...     (optional: the working folder)
// Values run to the line's end and cannot hold a line break; the file is at most 4096 bytes. A file
// without the mark, with an unknown or repeated key, or without a target is damaged.
//
// Desktop entries: a link saved inside the machine's Start Menu folder (<Windows>\Start Menu) also
// appears in the host's application menu as an XDG desktop entry that starts the same emulated
// program on the same machine through "tsq_machine --machine <root> start <link>" (the tool beside
// the project's programs), whatever machine the desktop would otherwise choose. The entries
// live in the desktop-entry folder (ChooseDesktopEntryFolder): the folder TSQ_DESKTOP_ENTRIES names,
// for any machine; else $XDG_DATA_HOME/applications (~/.local/share/applications) when the machine
// in use is the per-user machine, whoever started the program, and the backend is not headless;
// else nowhere. Tests install a scratch folder. An entry is named after the link's place in the
// Start Menu, so two links keep two entries, and shows the link's name with its program group in
// front ("Tessary Settings"). DeleteShellLink removes the link and its entry. Main thread only.

#include "platform/base/Seam.h"
#include "platform/base/WinTypes.h"
#include "platform/machine/Process.h"

#include <optional>
#include <string>

namespace platform {

struct ShellLink {
    std::string target; // the program's Windows path
    std::string description;
    std::string iconPath; // empty: no icon location
    int iconIndex = 0;
    std::string arguments;
    std::string workingFolder; // empty: not set (the target's folder when started)
};

// Writes the link file whole or not at all (and its desktop entry, when entries are on). Throws
// CFileException; a value holding a line break is refused (invalidFile).
void SaveShellLink(const std::string& linkPath, const ShellLink& link);
// The link; throws CFileException when the file cannot be read or is damaged.
ShellLink ReadShellLink(const std::string& linkPath);
// Starts the link's target with its arguments in its working folder (else the target's folder),
// as CreateProcess does; FALSE with the last error when the link or the program cannot be started.
BOOL StartShellLink(const std::string& linkPath, PROCESS_INFORMATION* info);
// Deletes the link file and its desktop entry; FALSE with the last error when the file could not
// be deleted (the entry is removed whenever the file is gone).
BOOL DeleteShellLink(const std::string& linkPath);

// What decides where desktop entries go.
struct DesktopEntryPlace {
    bool headless = false;
    bool perUserMachine = false;
    std::string explicitFolder; // TSQ_DESKTOP_ENTRIES
    std::string dataHome;       // XDG_DATA_HOME
    std::string home;           // HOME
};
std::string ChooseDesktopEntryFolder(const DesktopEntryPlace& place);
// The host folder the desktop entries go to now; empty when none are written.
std::string DesktopEntryFolder();
// The host path of the desktop entry of the link (whether or not it exists); empty when entries
// are off or the link lies outside the Start Menu folder.
std::string DesktopEntryPath(const std::string& linkPath);
// Installs the desktop-entry folder (empty: the default rule above); returns the previous one.
std::string SetDesktopEntryFolder(std::string hostFolder);
using ScopedDesktopEntryFolder = ScopedSeam<&SetDesktopEntryFolder>;

} // namespace platform
