// The run, delete and restart steps, and the guard every delete path passes.
#include "setup/installer/DeleteGuard.h"
#include "setup/installer/InstallPaths.h"
#include "setup/installer/ScriptText.h"
#include "setup/installer/SetstoneApp.h"
#include "setup/installer/SetstoneStrings.h"

#include "platform/base/DebugPrint.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/user/ExitWindows.h"
#include "platform/user/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

// Lists the folders that no delete step may remove, as full paths without a closing backslash. It
// is built anew at each call from the current settings.
std::vector<std::string> CSetstoneApp::ProtectedFolders() const {
    char system[kMaxPathChars] = {};
    // A result as large as the buffer means the path did not fit; the name is then emptied so that
    // no partial path enters the list.
    if (GetSystemDirectory(system, sizeof system) >= sizeof system)
        system[0] = '\0';
    std::string temp = TempDir();
    while (!temp.empty() && temp.back() == '\\')
        temp.pop_back();
    // The two Start Menu entries are built on this name, so an unknown Windows folder gets a fixed
    // default instead of yielding "\Start Menu".
    const std::string windows = WindowsDir().empty() ? std::string("C:\\WINDOWS") : WindowsDir();
    std::vector<std::string> folders = {
        windows, system, temp, ProgramFilesDir(), windows + "\\Start Menu", windows + "\\Start Menu\\Programs"};
    // Folders that could not be found are empty strings by now and name nothing to protect.
    folders.erase(std::remove(folders.begin(), folders.end(), std::string()), folders.end());
    return folders;
}

// Made fresh for each question, because mInstallDir can change while the script runs.
CDeleteGuard CSetstoneApp::DeleteGuard() const { return CDeleteGuard(ProtectedFolders(), MakerStartMenuGroup(), mInstallDir); }

bool CSetstoneApp::IsProtectedFolder(const std::string& folder) const { return DeleteGuard().Keeps(folder); }

// Each refusal in these steps is told here, in the trace and in a box, so callers only have to
// skip the delete when they get false.
bool CSetstoneApp::DeleteAllowed(const std::string& path, const CDeleteVerdict& verdict) {
    if (verdict.Allowed())
        return true;
    platform::DebugPrintOn(platform::TraceChannel::Setup, "delete refused: %s: %s\n", path.c_str(), verdict.Why().c_str());
    ShowMessage(kMessageError, LoadText(IDS_DELETE_REFUSED, path.empty() ? std::string("(nothing)") : path, verdict.Why()), 0);
    return false;
}

// Checks a single path. mEmptyMacro belongs to the statement being run: "[InstallDir]\Data" with
// no install folder expands to "\Data", a quite different place, so such a statement deletes
// nothing, whatever its path looks like.
bool CSetstoneApp::GuardDelete(const std::string& path) {
    return DeleteAllowed(path, mEmptyMacro ? CDeleteVerdict(EDeleteRefusal::kEmptyMacro) : CDeleteGuard::Path(path));
}

// Uses the guard with the protected folders and the install folder, as a whole tree is at stake,
// where GuardDelete needs only the path itself.
bool CSetstoneApp::GuardTreeDelete(const std::string& folder) {
    return DeleteAllowed(folder, mEmptyMacro ? CDeleteVerdict(EDeleteRefusal::kEmptyMacro) : DeleteGuard().Tree(folder));
}

// Returns true only when the folder was really removed; protected, absent and non-empty folders
// give false without a message.
bool CSetstoneApp::RemoveEmptyFolder(const std::string& folder) {
    if (IsProtectedFolder(folder) || !::FileExists(folder.c_str()) || !IsEmptyFolder(folder))
        return false;
    // A folder that cannot go keeps the attributes it had.
    const DWORD attributes = GetFileAttributes(folder.c_str());
    // RemoveDirectory refuses a read-only folder, so the attributes go first.
    ClearFileAttributes(folder.c_str());
    if (RemoveDirectory(folder.c_str()))
        return true;
    if (attributes != INVALID_FILE_ATTRIBUTES)
        SetFileAttributes(folder.c_str(), attributes);
    return false;
}

// Runs the command line and waits for it to end. False means it did not start; the user has then
// been told and *exitCode is untouched.
bool CSetstoneApp::RunProgram(const std::string& commandLine, DWORD* exitCode) {
    SetStatus(IDS_RUNNING_EXECUTABLE);
    STARTUPINFO startup;
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    // CreateProcess may write into the command line it is given, so it gets a copy of its own.
    std::string line = commandLine;
    if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        ShowMessage(kMessageWarning, LoadText(IDS_COULD_NOT_EXECUTE, commandLine), 0);
        return false;
    }
    // Waits on the process itself, so an exit code that happens to equal STILL_ACTIVE cannot
    // keep the installer waiting; the windows stay painted meanwhile.
    for (;;) {
        mHost.PumpMessages();
        // The short wait of 50 ms lets messages be pumped about twenty times a second. Any result
        // but a timeout ends the loop, a failed wait included, so an error cannot spin here
        // forever.
        const DWORD waited = WaitForSingleObject(info.hProcess, 50);
        if (waited != WAIT_TIMEOUT)
            break;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(info.hProcess, &code))
        code = 0;
    *exitCode = code;
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    // The program may have taken the focus, so an open progress dialog gets it back.
    if (mProgressOpen)
        mHost.FocusProgressDialog();
    return true;
}

// The exit code is ignored, and a program that cannot start does not stop the script.
void CSetstoneApp::DoInstallRun(char* value) {
    DWORD code = 0;
    if (*value)
        RunProgram(value, &code);
}

// The fields are message, expected exit code and command line. The question appears only when the
// program ends with the expected code.
void CSetstoneApp::DoInstallRunMsg(char* value) {
    std::vector<std::string> fields = CutFields(value, 3);
    const std::string message = QuotesTrimmed(fields[0]);
    const std::string expected = Trimmed(fields[1]);
    const std::string commandLine = Trimmed(fields[2]);
    if (commandLine.empty())
        return;
    DWORD code = 0;
    if (!RunProgram(commandLine, &code))
        return;
    // Both sides are compared as signed 32-bit numbers, so "-1" matches the exit code 0xFFFFFFFF.
    // An empty field reads as 0 and so matches a program that ended with 0.
    if (static_cast<int32_t>(code) == static_cast<int32_t>(std::atoi(expected.c_str()))) {
        if (ShowMessage(kMessagePlain, message + LoadText(IDS_CONTINUE_INSTALLATION), MB_YESNO | MB_ICONQUESTION) != IDYES) {
            // The script is closed before the run ends, as no further statement will be read.
            CloseScript();
            EndRun(0);
        }
    }
}

void CSetstoneApp::DoInstallRunDX(char* value) {
    DWORD code = 0;
    if (!*value || !RunProgram(value, &code))
        return;
    // A negative code is a failure and 1 asks for a restart; 0 and the other positive codes need
    // nothing more. The restart is only noted here, so the rest of the script still runs.
    if (static_cast<int32_t>(code) < 0)
        ShowMessage(kMessageError, LoadText(IDS_DIRECTX_FAILED), 0);
    else if (code == 1)
        mRestartNeeded = true;
}

void CSetstoneApp::DoInstallReboot(char*) { mRestartNeeded = true; }

void CSetstoneApp::DoInstallDelTree(char* value) {
    std::string folder = value;
    // "C:\Games\Old\" becomes "C:\Games\Old", the form that DeleteTree and PruneUpward append to
    // and cut from.
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    // The guard looks at the whole tree before anything is deleted; DeleteTree itself checks only
    // the path of each entry.
    if (!GuardTreeDelete(folder))
        return;
    DeleteTree(folder);
    // Parents left empty by the delete go too, up to the first one that has to stay.
    PruneUpward(folder);
}

// Empties the folder depth first, then removes it. A file that cannot be deleted is reported and
// the walk goes on; its folder is then not empty and stays, as do the folders above it.
void CSetstoneApp::DeleteTree(const std::string& folder) {
    WIN32_FIND_DATA entry;
    HANDLE find = FindFirstFile((folder + "\\*.*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            // The "." and ".." entries would send the recursion back into this folder or up into
            // its parent.
            if (IsSelfOrParent(entry.cFileName))
                continue;
            const std::string path = folder + "\\" + entry.cFileName;
            // A link is removed itself, never followed into what it leads to; an entry refused for
            // any other reason stays, and the refusal says why.
            const CDeleteVerdict verdict = CDeleteGuard::Path(path);
            const bool throughLink = verdict.Refusal() == EDeleteRefusal::kThroughLink;
            if (!throughLink && !DeleteAllowed(path, verdict))
                continue;
            if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !throughLink) {
                DeleteTree(path);
                continue;
            }
            // DeleteFile refuses read-only files. A link keeps its attributes, since clearing them
            // might reach what it leads to.
            if (!throughLink)
                ClearFileAttributes(path.c_str());
            if (!DeleteFile(path.c_str()))
                ShowMessage(kMessageError, LoadText(IDS_CANNOT_DELETE_FILE, path), 0);
        } while (FindNextFile(find, &entry));
        FindClose(find);
    }
    RemoveEmptyFolder(folder);
}

// Starts at the parent, never at the path itself: "C:\Games\Old" first tries "C:\Games", then
// stops at "C:", whose two characters mark a drive's root.
void CSetstoneApp::PruneUpward(std::string path) {
    for (size_t slash = path.rfind('\\'); slash != std::string::npos && slash > 0; slash = path.rfind('\\')) {
        path.erase(slash);
        if (path.size() <= 2)
            return; // a drive's root stays
        // The system's and the products' shared folders stay, however empty.
        if (IsProtectedFolder(path))
            return;
        // A parent that is already gone is stepped over and the climb goes on; one that exists but
        // cannot be removed ends it.
        if (::FileExists(path.c_str()) && !RemoveEmptyFolder(path))
            return;
    }
}

// The first field is a path with an optional pattern, the rest holds flag letters in either case:
// S runs through the subfolders, D removes folders left empty.
void CSetstoneApp::DoInstallErase(char* value) {
    std::string rest;
    std::vector<std::string> fields = CutFields(value, 1, &rest);
    const std::string path = Trimmed(fields[0]);
    std::string flags = Trimmed(rest);
    for (char& c : flags)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const size_t slash = path.rfind('\\');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string pattern = slash == std::string::npos ? path : path.substr(slash + 1);
    // A pattern that may match many files, or a run through the subfolders, is a delete of the
    // folder's contents: it is guarded as a tree delete.
    const bool wide = pattern.find_first_of("*?") != std::string::npos || flags.find('S') != std::string::npos;
    const std::string target = folder.empty() ? path : folder;
    // The guard is asked even when the path ends in a backslash and leaves no pattern, so a
    // refused folder is still reported; otherwise such a line erases nothing.
    if (!(wide ? GuardTreeDelete(target) : GuardDelete(target)) || pattern.empty())
        return;
    EraseFiles(folder, pattern, flags);
}

void CSetstoneApp::EraseFiles(const std::string& folder, const std::string& pattern, const std::string& flags) {
    WIN32_FIND_DATA entry;
    // Subfolders come before this folder's own files, so with D they can be gone by the time this
    // folder is tested for being empty. Each level keeps its own entry and search handle.
    if (flags.find('S') != std::string::npos) {
        HANDLE find = FindFirstFile((folder + "\\*.*").c_str(), &entry);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                if (IsSelfOrParent(entry.cFileName) || !(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    continue;
                // A linked folder is not followed; one refused for any other reason is reported.
                const std::string sub = folder + "\\" + entry.cFileName;
                const CDeleteVerdict verdict = CDeleteGuard::Path(sub);
                if (verdict.Refusal() != EDeleteRefusal::kThroughLink && DeleteAllowed(sub, verdict))
                    EraseFiles(sub, pattern, flags);
            } while (FindNextFile(find, &entry));
            FindClose(find);
        }
    }
    HANDLE find = FindFirstFile((folder + "\\" + pattern).c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            if (IsSelfOrParent(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            const std::string path = folder + "\\" + entry.cFileName;
            ClearFileAttributes(path.c_str());
            if (!DeleteFile(path.c_str()))
                ShowMessage(kMessageError, LoadText(IDS_CANNOT_DELETE_FILE, path), 0);
        } while (FindNextFile(find, &entry));
        FindClose(find);
    }
    // The pattern is added only as a last part for PruneUpward to cut off, so the first folder it
    // tries is this one.
    if (flags.find('D') != std::string::npos)
        PruneUpward(folder + "\\" + pattern);
}

void CSetstoneApp::AskRestart() {
    // The source drive was stored in upper case, so two letters are enough. The floppy text names
    // the drive to empty.
    const char first = mSourceDrive.empty() ? '\0' : mSourceDrive[0];
    const bool floppy = first == 'A' || first == 'B';
    const std::string text = floppy ? LoadText(IDS_RESTART_FLOPPY, std::string(1, first)) : LoadText(IDS_RESTART);
    if (ShowMessage(kMessagePlain, text, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    RestartWithoutFloppy();
}

// Restarts only once drive A: no longer answers, because a disk left there could be started from
// instead of the hard disk.
void CSetstoneApp::RestartWithoutFloppy() {
    int warnings = 0;
    char label[13];
    while (GetVolumeInformation("a:\\", label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0)) {
        // Three boxes are shown; if a disk is still found on the fourth look, the run ends without
        // a restart.
        if (warnings == 3)
            FatalExit(LoadText(IDS_FLOPPY_NOT_REMOVED));
        ShowMessage(kMessageWarning, LoadText(IDS_FLOPPY_IN_DRIVE), MB_ICONEXCLAMATION);
        ++warnings;
    }
    if (!ExitWindowsEx(EWX_REBOOT, 0))
        ShowMessage(kMessageError, LoadText(IDS_RESTART_FAILED), 0);
}
