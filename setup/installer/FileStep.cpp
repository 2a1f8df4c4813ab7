// The File step: copying one file from the disc with its version check, the replacement of a file
// in use at the next start, attributes and shared-file counts; and the folder helpers.
#include "setup/installer/InstallPaths.h"
#include "setup/installer/ScriptText.h"
#include "setup/installer/SetstoneApp.h"
#include "setup/installer/SetstoneStrings.h"

#include "platform/machine/DiskFile.h"
#include "platform/machine/SystemInfo.h"
#include "platform/machine/Version.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// The comparison respects case: DoFile puts the flags in capitals, and anyone calling InstallFile
// directly must do the same.
bool HasFlag(const std::string& flags, char flag) { return flags.find(flag) != std::string::npos; }

// Adds a backslash only when neither side brings one: "C:\APP" and "a.dll" give "C:\APP\a.dll". An
// empty folder gives the name alone, without a leading backslash.
std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    if (folder.back() == '\\' || (!name.empty() && name.front() == '\\'))
        return folder + name;
    return folder + "\\" + name;
}

} // namespace

// Cuts at the last backslash and drops it: "C:\APP\a.dll" gives "C:\APP" and "a.dll", and
// "C:\a.dll" gives "C:". Without a backslash the folder is empty and the whole text is the name. A
// null path gives two empty strings.
void SplitPathName(const char* path, std::string* folder, std::string* name) {
    const std::string text = path ? path : "";
    const size_t slash = text.rfind('\\');
    if (slash == std::string::npos) {
        folder->clear();
        *name = text;
    } else {
        *folder = text.substr(0, slash);
        *name = text.substr(slash + 1);
    }
}

// Replaces the whole set of attributes, so read-only and hidden go together. A read-only file can
// be neither overwritten nor deleted, which is why the callers do this first.
BOOL ClearFileAttributes(const char* path) { return SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL); }

// Asks for the attributes without opening anything, so it answers for folders as well as files.
// FolderExists depends on that.
BOOL FileExists(const char* path) { return GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES; }

// Cuts at the first dot: "a.dll" gives "a.tmp", and a name without a dot just gains ".tmp".
std::string InUseName(const std::string& name) {
    const size_t dot = name.find('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + ".tmp";
}

// The value is a source, a destination and the flags, which are all that remains after two fields.
// The cast to unsigned char is needed because toupper is undefined for negative characters.
void CSetstoneApp::DoFile(char* value) {
    std::string rest;
    std::vector<std::string> fields = CutFields(value, 2, &rest);
    const std::string source = Trimmed(fields[0]);
    const std::string destination = Trimmed(fields[1]);
    std::string flags = Trimmed(rest);
    for (char& c : flags)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    InstallFile(source.c_str(), destination.c_str(), flags.c_str());
}

// Source and destination must not be null; null flags mean none. The steps after each FatalExit
// count on it not returning.
void CSetstoneApp::InstallFile(const char* source, const char* destination, const char* flagText) {
    const std::string flags = flagText ? flagText : "";
    const bool shared = HasFlag(flags, 'D');
    const bool readOnly = HasFlag(flags, 'R');
    const bool hidden = HasFlag(flags, 'H');
    // A path that does not fit the system's 260 characters is never cut to one that does.
    if (std::strlen(source) >= kMaxPathChars || std::strlen(destination) >= kMaxPathChars)
        FatalExit(LoadText(IDS_UNABLE_TO_INSTALL, source, destination));

    std::string sourceFolder, sourceName, destinationFolder, destinationName;
    SplitPathName(source, &sourceFolder, &sourceName);
    SplitPathName(destination, &destinationFolder, &destinationName);
    SetStatus(IDS_INSTALLING_FILE, destinationName);
    MakeFolderPath(destinationFolder.c_str());

    // These differ when a file is staged: installedPath is where the bytes lie now, and
    // countedPath is the name they will have after the restart.
    std::string installedPath;
    std::string countedPath;
    if (strcasecmp(destinationName.c_str(), "Product.Dat") == 0) {
        // The script copies itself without a version check; the uninstaller reads this copy.
        if (::FileExists(destination) && !ClearFileAttributes(destination))
            FatalExit(LoadText(IDS_CANNOT_SET_ATTRIBUTES, destination));
        // FALSE lets an existing file be overwritten. That fails on a read-only one, hence the
        // cleared attributes above.
        if (!CopyFile(source, destination, FALSE))
            FatalExit(LoadText(IDS_UNABLE_TO_INSTALL, source, destination));
        installedPath = destination;
        countedPath = installedPath;
    } else {
        char currentFolder[kMaxPathChars] = {};
        char recommendedFolder[kMaxPathChars] = {};
        // Both lengths go in as the buffer sizes. A folder that doesn't fit is reported by
        // VFF_BUFFTOOSMALL and ends the installation, so no cut-off path is used.
        UINT currentLength = sizeof currentFolder;
        UINT recommendedLength = sizeof recommendedFolder;
        const DWORD found =
            VerFindFile(shared ? VFFF_ISSHAREDFILE : 0, destinationName.c_str(), WindowsDir().c_str(), destinationFolder.c_str(),
                        currentFolder, &currentLength, recommendedFolder, &recommendedLength);
        if (found & VFF_BUFFTOOSMALL)
            FatalExit(LoadText(IDS_UNABLE_TO_INSTALL, source, destination));
        // From here on, paths are built on the folder the system recommends, which may differ from
        // the one in the script.
        const std::string recommended = recommendedFolder;
        // Kept aside because PrepareRestartReplacement overwrites destinationName with the in-use
        // name.
        const std::string properName = destinationName;
        if (JoinPath(recommended, properName).size() >= kMaxPathChars ||
            JoinPath(recommended, sourceName).size() >= kMaxPathChars)
            FatalExit(LoadText(IDS_UNABLE_TO_INSTALL, source, destination));

        bool prepared = false;
        // The file can't be replaced while it is open, so the first attempt already goes to the
        // in-use name.
        if (found & VFF_FILEINUSE) {
            PrepareRestartReplacement(recommended, &destinationName);
            prepared = true;
        }
        DWORD result = 0;
        // Installs under the current destination name; the temporary copy VerInstallFile leaves
        // behind is deleted at once, whatever comes next.
        auto install = [&](DWORD installFlags) {
            // The system's temporary copy may use the source's name in the target folder, so a
            // read-only file already there would be in its way.
            const std::string temporaryPath = JoinPath(recommended, sourceName);
            if (::FileExists(temporaryPath.c_str()) && !ClearFileAttributes(temporaryPath.c_str()))
                FatalExit(LoadText(IDS_CANNOT_SET_ATTRIBUTES, temporaryPath));
            char temporaryName[kMaxPathChars] = {};
            UINT temporaryLength = sizeof temporaryName;
            result = VerInstallFile(installFlags, sourceName.c_str(), destinationName.c_str(), sourceFolder.c_str(),
                                    recommended.c_str(), currentFolder, temporaryName, &temporaryLength);
            if ((result & VIF_TEMPFILE) && temporaryName[0]) {
                const std::string leftOver = JoinPath(recommended, temporaryName);
                ClearFileAttributes(leftOver.c_str());
                DeleteFile(leftOver.c_str());
            }
        };
        // The first attempt lets the system compare versions; the flag keeps an old copy found in
        // another folder.
        install(VIFF_DONTDELETEOLD);
        // Returning here also skips the messages, the attributes and the shared count.
        if (result != 0 && destinationName == UninstallExe())
            return; // a newer or busy copy of the uninstaller is kept as it is
        // Suppose a newer "a.dll" is installed. The first attempt reports a mismatch,
        // destinationName becomes "a.tmp" and the forced attempt writes the disc's file there.
        // installedPath then ends in "a.tmp" and countedPath in "a.dll". `result` is overwritten,
        // so the table below judges only the last attempt.
        if (result & (VIF_MISMATCH | VIF_ACCESSVIOLATION)) {
            // Any version difference is resolved by installing the disc's file under the in-use
            // name and replacing the old one at the next start. The in-use name is our own staging
            // file, so a stale copy of it is overwritten, and the replacement is prepared once.
            if (!prepared)
                PrepareRestartReplacement(recommended, &destinationName);
            const std::string staging = JoinPath(recommended, destinationName);
            if (::FileExists(staging.c_str()))
                ClearFileAttributes(staging.c_str());
            install(VIFF_DONTDELETEOLD | VIFF_FORCEINSTALL);
        }
        installedPath = JoinPath(recommended, destinationName);
        countedPath = JoinPath(recommended, properName);

        const struct {
            DWORD bits;
            UINT text;
            bool fatal;
            bool namesPath;
        } reactions[] = {
            {VIF_MISMATCH | VIF_DIFFTYPE | VIF_DIFFCODEPG, IDS_UNKNOWN_INSTALL_ERROR, false, false},
            {VIF_FILEINUSE, IDS_FILE_IN_USE, false, true},
            {VIF_OUTOFSPACE, IDS_OUT_OF_DISK_SPACE, true, false},
            {VIF_ACCESSVIOLATION, IDS_ACCESS_VIOLATION, true, true},
            {VIF_SHARINGVIOLATION, IDS_SHARING_VIOLATION, true, true},
            {VIF_CANNOTCREATE, IDS_CANNOT_CREATE, true, true},
            {VIF_CANNOTDELETE, IDS_CANNOT_DELETE, true, true},
            {VIF_CANNOTDELETECUR, IDS_CANNOT_DELETE, true, true},
            {VIF_CANNOTRENAME, IDS_CANNOT_RENAME, true, true},
            {VIF_OUTOFMEMORY, IDS_OUT_OF_MEMORY, true, false},
            {VIF_CANNOTREADSRC, IDS_CANNOT_READ, true, true},
            {VIF_CANNOTREADDST, IDS_CANNOT_READ, true, true},
        };
        // Several bits may be set at once. The rows are taken in order: a warning is shown and the
        // loop goes on, and the first fatal row ends the installation.
        for (const auto& reaction : reactions) {
            if (!(result & reaction.bits))
                continue;
            std::string text;
            if (reaction.text == IDS_UNKNOWN_INSTALL_ERROR)
                text = LoadText(reaction.text, destinationName);
            else
                text = LoadText(reaction.text, reaction.namesPath ? installedPath : std::string());
            if (reaction.fatal)
                FatalExit(text);
            ShowMessage(kMessageWarning, text, 0);
        }
    }

    if (readOnly || hidden) {
        // The two flags combine into one value that replaces the file's other attributes. A
        // failure is only reported, since the file itself is in place.
        const DWORD attributes = (readOnly ? FILE_ATTRIBUTE_READONLY : 0) | (hidden ? FILE_ATTRIBUTE_HIDDEN : 0);
        if (!SetFileAttributes(installedPath.c_str(), attributes))
            ShowMessage(kMessageError, LoadText(IDS_CANNOT_SET_ATTRIBUTES, installedPath), 0);
    }
    // The count is kept on the file's proper name, where it lives after a restart and where the
    // uninstaller lowers it.
    if (shared)
        RaiseCount("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\SharedDLLs", countedPath.c_str());
}

// Changes destinationName as well as queueing the work: for "a.dll" it queues a delete of "a.dll"
// and a move between "a.tmp" and "a.dll", and hands back "a.tmp". A second call would start from
// "a.tmp" and queue that file against itself, so InstallFile tracks it with `prepared`.
void CSetstoneApp::PrepareRestartReplacement(const std::string& folder, std::string* destinationName) {
    const std::string inUse = JoinPath(folder, *destinationName);
    // Queued while the name is still the proper one, and ahead of the move that fills the same
    // place.
    AddWinInitDelete(inUse.c_str());
    *destinationName = InUseName(*destinationName);
    AddWinInitMove(inUse, JoinPath(folder, *destinationName));
}

namespace {

// Removes one backslash at most, so "C:\APP\" and "C:\APP" are treated alike and "C:\" becomes
// "C:". Null gives an empty text.
std::string WithoutTrailingBackslash(const char* path) {
    std::string text = path ? path : "";
    if (!text.empty() && text.back() == '\\')
        text.pop_back();
    return text;
}

} // namespace

BOOL CSetstoneApp::FolderExists(const char* path) {
    const std::string folder = WithoutTrailingBackslash(path);
    if (folder.empty() || folder.size() >= kMaxPathChars)
        return FALSE;
    // Keeps the system from showing its own error box when the drive has no disc in it. The mode
    // belongs to the whole process, so the previous one is put back.
    const UINT previous = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const BOOL exists = ::FileExists(folder.c_str());
    SetErrorMode(previous);
    return exists;
}

// Makes one level only, so the parent must exist. A folder that is already there also gives FALSE,
// which is why MakeFolderPath asks FolderExists first.
BOOL CSetstoneApp::MakeFolder(const char* path) {
    const std::string folder = WithoutTrailingBackslash(path);
    if (folder.empty() || folder.size() >= kMaxPathChars)
        return FALSE;
    return CreateDirectory(folder.c_str(), nullptr);
}

// Works from the drive downwards: "C:\A\B\C" tries "C:\A", then "C:\A\B", and the last line
// handles the full path. A bare drive such as "C:\" has no backslash left after trimming and gives
// FALSE.
BOOL CSetstoneApp::MakeFolderPath(const char* path) {
    std::string folder = WithoutTrailingBackslash(path);
    const size_t first = folder.find('\\');
    if (first == std::string::npos || folder.size() >= kMaxPathChars)
        return FALSE;
    // The level before the first backslash (the drive) is never created.
    for (size_t slash = folder.find('\\', first + 1); slash != std::string::npos; slash = folder.find('\\', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        // Stops at the first level that can't be made; the levels created before it remain.
        if (!FolderExists(level.c_str()) && !MakeFolder(level.c_str()))
            return FALSE;
    }
    return FolderExists(folder.c_str()) || MakeFolder(folder.c_str());
}
