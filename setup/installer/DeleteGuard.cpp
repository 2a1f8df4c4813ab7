/*
 * Decides whether a folder or a Start Menu link may be deleted, and answers with a verdict that
 * either allows it or carries one reason for refusal. Path judges a single path by its spelling,
 * its drive and the links it passes through. Tree and StartMenuLink run Path first, hand its
 * refusal on unchanged, and only then compare where folders lie. Those comparisons use full paths
 * in capitals, so letter case does not matter. Nothing here deletes anything; the verdict has to
 * be asked for beforehand.
 */
#include "setup/installer/DeleteGuard.h"

#include "setup/installer/InstallPaths.h"

#include "platform/base/Exceptions.h"
#include "platform/base/WinErrors.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Whether a name of the path is ".." or more dots (Windows 95 read "..." as two levels up); blanks
// after the dots count as nothing.
bool ClimbsWithDots(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        // With no separator left, end becomes the path's size, so start moves past it and the loop
        // stops after the last name.
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        std::string part = path.substr(start, end - start);
        while (!part.empty() && part.back() == ' ')
            part.pop_back();
        // In "C:\A\.. \B" the second name is trimmed to ".." and matches. A single "." and a name
        // like "..A" do not.
        if (part.size() >= 2 && part.find_first_not_of('.') == std::string::npos)
            return true;
        start = end + 1;
    }
    return false;
}

// The full path in capitals, for comparing folders; empty when the machine refuses the path.
std::string ComparablePath(const std::string& path) {
    try {
        std::string full = platform::CurrentMachine().FullPath(path);
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which accented letters have where char is signed.
        for (char& c : full)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return full;
    } catch (const CFileException&) {
        // An empty result matches nothing in SameOrInside, so each caller settles what a refused
        // path means: Keeps counts it as kept, StartMenuLink refuses it.
        return {};
    }
}

// Whether `path` is `folder` or lies inside it (both comparable paths).
bool SameOrInside(const std::string& path, const std::string& folder) {
    if (path.empty() || folder.empty())
        return false;
    if (path == folder)
        return true;
    // The closing backslash keeps "C:\WINDOWS" from counting as inside "C:\WIN". A root such as
    // "C:\" already ends in one.
    const std::string prefix = folder.back() == '\\' ? folder : folder + "\\";
    return path.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::string CDeleteVerdict::Why() const {
    switch (mRefusal) {
    case EDeleteRefusal::kNone: return {};
    case EDeleteRefusal::kEmptyPath: return "the path is empty";
    case EDeleteRefusal::kEmptyMacro: return "a macro of the path is empty";
    case EDeleteRefusal::kDriveRoot: return "the path is a drive's root";
    case EDeleteRefusal::kNotFullPath: return "the path is not a full path";
    case EDeleteRefusal::kUnmappedDrive: return "the drive is not mapped";
    case EDeleteRefusal::kClimbsOut: return "the path climbs out of its folder with \"..\"";
    case EDeleteRefusal::kTooLong: return "the path is longer than 259 characters";
    case EDeleteRefusal::kInvalidPath: return "the path lies outside its drive or is not a valid path";
    case EDeleteRefusal::kThroughLink: return "the path passes through a symbolic link";
    case EDeleteRefusal::kReadOnlyDisc: return "the drive is a read-only disc";
    case EDeleteRefusal::kSystemFolder: return "the folder is one of the system's own or holds one";
    case EDeleteRefusal::kHoldsInstallFolder: return "the folder holds the installation folder";
    case EDeleteRefusal::kOutsideStartMenu: return "the link lies outside the Start Menu's programs";
    }
    return {};
}

// The kept folders are resolved once, here; the maker group and the installation folder are
// resolved anew at each Tree call.
CDeleteGuard::CDeleteGuard(std::vector<std::string> keptFolders, std::string makerGroup, std::string installFolder)
        : mMakerGroup(std::move(makerGroup)), mInstallFolder(std::move(installFolder)) {
    for (const std::string& folder : keptFolders)
        if (!folder.empty())
            mKept.push_back(ComparablePath(folder));
}

// The order matters: the drive is looked up only once path[0] is known to be a letter, and dots
// are sought in the path as given, before FullPath works on it.
CDeleteVerdict CDeleteGuard::Path(const std::string& path) {
    using enum EDeleteRefusal;
    if (path.empty())
        return CDeleteVerdict(kEmptyPath);
    if (path.size() == 2 && path[1] == ':')
        return CDeleteVerdict(kDriveRoot);
    if (path.size() < 3 || !std::isalpha(static_cast<unsigned char>(path[0])) || path[1] != ':' ||
        (path[2] != '\\' && path[2] != '/'))
        return CDeleteVerdict(kNotFullPath);
    platform::Machine& machine = platform::CurrentMachine();
    const platform::DriveInfo* drive = machine.Drive(static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))));
    if (!drive || drive->type == DRIVE_NO_ROOT_DIR)
        return CDeleteVerdict(kUnmappedDrive);
    if (ClimbsWithDots(path))
        return CDeleteVerdict(kClimbsOut);
    if (path.size() >= kMaxPathChars)
        return CDeleteVerdict(kTooLong);
    try {
        const std::string full = machine.FullPath(path);
        // "C:\" passes the spelling tests above with its three characters and is caught here.
        if (full.size() <= 3)
            return CDeleteVerdict(kDriveRoot);
        if (machine.PathHasLink(full))
            return CDeleteVerdict(kThroughLink);
    } catch (const CFileException&) {
        return CDeleteVerdict(kInvalidPath);
    }
    return CDeleteVerdict();
}

CDeleteVerdict CDeleteGuard::Tree(const std::string& folder) const {
    if (const CDeleteVerdict verdict = Path(folder); !verdict.Allowed())
        return verdict;
    if (platform::CurrentMachine().IsWriteProtected(folder))
        return CDeleteVerdict(EDeleteRefusal::kReadOnlyDisc);
    const std::string path = ComparablePath(folder);
    // The kept folder is the one tested for lying inside. With "C:\WINDOWS\SYSTEM" kept, deleting
    // "C:\WINDOWS" is refused, while "C:\WINDOWS\SYSTEM\X" passes this test.
    for (const std::string& kept : mKept)
        if (SameOrInside(kept, path))
            return CDeleteVerdict(EDeleteRefusal::kSystemFolder);
    if (SameOrInside(ComparablePath(mMakerGroup), path))
        return CDeleteVerdict(EDeleteRefusal::kSystemFolder);
    if (!mInstallFolder.empty() && SameOrInside(ComparablePath(mInstallFolder), path))
        return CDeleteVerdict(EDeleteRefusal::kHoldsInstallFolder);
    return CDeleteVerdict();
}

CDeleteVerdict CDeleteGuard::StartMenuLink(const std::string& link, const std::string& programs) {
    if (const CDeleteVerdict verdict = Path(link); !verdict.Allowed())
        return verdict;
    const std::string path = ComparablePath(link);
    const std::string folder = ComparablePath(programs);
    // The link must lie strictly below the programs folder; the folder itself is refused, and so
    // is a link when either path cannot be resolved.
    if (path == folder || !SameOrInside(path, folder))
        return CDeleteVerdict(EDeleteRefusal::kOutsideStartMenu);
    return CDeleteVerdict();
}

// Only an exact match counts, unlike in Tree: neither a parent nor a subfolder of a kept folder is
// reported.
bool CDeleteGuard::Keeps(const std::string& folder) const {
    const std::string path = ComparablePath(folder);
    if (path.size() <= 3)
        return true; // a drive's root, or a path the machine refuses
    return std::find(mKept.begin(), mKept.end(), path) != mKept.end();
}

bool IsSelfOrParent(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

bool IsEmptyFolder(const std::string& folder) {
    WIN32_FIND_DATA entry;
    HANDLE find = FindFirstFile((folder + "\\*.*").c_str(), &entry);
    // Any other error, such as a folder that does not exist, answers false, so a folder that could
    // not be listed is not taken for empty.
    if (find == INVALID_HANDLE_VALUE)
        return GetLastError() == static_cast<DWORD>(ERROR_FILE_NOT_FOUND); // listed, and nothing in it
    bool empty = true;
    // The first entry other than "." and ".." settles the answer and ends the search.
    do {
        if (!IsSelfOrParent(entry.cFileName))
            empty = false;
    } while (empty && FindNextFile(find, &entry));
    FindClose(find);
    return empty;
}
