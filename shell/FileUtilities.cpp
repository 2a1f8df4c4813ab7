/*
 * Wraps the machine's file calls for the rest of the program: an open file object, path joining,
 * and functions that create, test and delete files and folder trees. Calls that take a path first
 * check its length against kMaxPathLength, and only then touch the disk. Folder creation and
 * deletion also turn the path into a full one without trailing backslashes, so that later text
 * comparisons and prefix cuts see one form. Deletion goes through DeleteFolderTree, which makes
 * every refusal before the recursive DeleteTreeBelow starts; that helper does not repeat those
 * checks.
 */
#include "shell/FileUtilities.h"

#include "platform/base/WinErrors.h"
#include "platform/machine/Machine.h"

#include <cctype>

namespace {

bool TooLong(const std::string& path) { return path.size() > kMaxPathLength; }

// Compares byte by byte without regard to case. The casts keep bytes above 127 from reaching
// toupper as negative values, for which its behaviour is undefined.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string WithoutTrailingBackslashes(std::string path) {
    // "X:\" keeps its backslash: without it the path would mean the drive's current folder.
    size_t keep = (path.size() >= 3 && path[1] == ':') ? 3 : 1;
    // "C:\TSQ\\" shrinks to "C:\TSQ", while "C:\" stops at three characters. A lone "\" also
    // stays, because keep is then 1.
    while (path.size() > keep && (path.back() == '\\' || path.back() == '/'))
        path.pop_back();
    return path;
}

bool IsAbsolute(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           (path[2] == '\\' || path[2] == '/');
}

// The full path without a trailing backslash, or empty when the machine refuses the path.
std::string FullFolderPath(const std::string& path) {
    try {
        return WithoutTrailingBackslashes(platform::CurrentMachine().FullPath(path));
    } catch (const CFileException&) {
        // Empty stands for a refusal, so callers have to test for it before using the path.
        return {};
    }
}

// Whether `inner` is `outer` or lies inside it (full paths without trailing backslashes).
bool IsSameOrInside(const std::string& inner, const std::string& outer) {
    if (SameText(inner, outer))
        return true;
    // The added backslash makes the match end at a whole folder name: "C:\TSQ2" is not inside
    // "C:\TSQ", but "C:\TSQ\ANN" is. A drive's root already ends with one and gets no second.
    std::string prefix = outer.back() == '\\' ? outer : outer + "\\";
    return inner.size() > prefix.size() && SameText(inner.substr(0, prefix.size()), prefix);
}

bool IsFolderAttribute(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool HasLink(const std::string& path) {
    try {
        return platform::CurrentMachine().PathHasLink(path);
    } catch (const CFileException&) {
        return true; // a path the machine refuses is treated like one that may lead elsewhere
    }
}

// Empties and removes a folder whose path has already been checked; entries that are links are
// deleted as files.
void DeleteTreeBelow(const std::string& folder) {
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(TFolderPath::Join(folder, "*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            if (name == "." || name == "..")
                continue;
            std::string entry = TFolderPath::Join(folder, name);
            // An entry skipped here keeps its folder from being empty, so removing that folder
            // fails and DeleteFolderTree answers FALSE.
            if (TooLong(entry))
                continue;
            // The link test comes before the recursion; without it the walk could leave the tree
            // and delete files elsewhere.
            if (IsFolderAttribute(data.dwFileAttributes) && !HasLink(entry))
                DeleteTreeBelow(entry);
            else
                DeleteFile(entry.c_str());
        } while (FindNextFile(find, &data));
        // The search is closed before the folder is removed, because an open search handle can
        // keep Windows from removing it.
        FindClose(find);
    }
    RemoveDirectory(folder.c_str());
}

} // namespace

// TDiskFile

TDiskFile::TDiskFile(std::string path) : mName(std::move(path)) {}

TDiskFile::~TDiskFile() {
    // Abort is used instead of Close because Close can throw, and an exception must not leave a
    // destructor.
    if (mFile.IsOpen())
        mFile.Abort();
}

UINT TDiskFile::OpenFlags(int32_t mode, bool exists) {
    UINT flags;
    switch (mode) {
    case modeRead: flags = CFile::modeRead | CFile::shareDenyWrite; break;
    case modeWrite: flags = CFile::modeWrite | CFile::shareDenyRead; break;
    case modeReadWrite: flags = CFile::modeReadWrite | CFile::shareDenyRead; break;
    default: return 0;
    }
    // A file that appears between the check and the open must keep its data.
    if (!exists)
        flags |= CFile::modeCreate | CFile::modeNoTruncate;
    return flags;
}

BOOL TDiskFile::Open(int32_t mode) {
    if (mFile.IsOpen())
        mFile.Abort();
    // Cleared before the checks, so each early return leaves IsOpen answering FALSE, even when the
    // object held an open file before.
    mOpen = FALSE;
    if (TooLong(mName))
        return FALSE;
    // The existence test only decides whether the create flags are added. A folder at the path
    // also counts as existing here.
    UINT flags = OpenFlags(mode, GetFileAttributes(mName.c_str()) != INVALID_FILE_ATTRIBUTES);
    if (flags == 0)
        return FALSE;
    mOpen = mFile.Open(mName.c_str(), flags) ? TRUE : FALSE;
    return mOpen;
}

BOOL TDiskFile::OpenWith(int32_t /*a*/, int32_t /*b*/, int32_t mode) { return Open(mode); }

void TDiskFile::Close() {
    // Cleared first, so IsOpen answers FALSE even when closing throws.
    mOpen = FALSE;
    mFile.Close();
}

uint64_t TDiskFile::Seek(int32_t origin, int64_t offset) {
    UINT from;
    switch (origin) {
    case fromBegin: from = CFile::begin; break;
    case fromEnd: from = CFile::end; break;
    case fromCurrent: from = CFile::current; break;
    default: CFileException::Throw(CFileException::badSeek, mName);
    }
    return mFile.Seek(offset, from);
}

uint64_t TDiskFile::GetPosition() const { return mFile.GetPosition(); }

void TDiskFile::Read(void* buffer, UINT count) {
    // A count of 0 never reaches the file, so it does not throw even when the file is not open.
    if (count > 0)
        mFile.ReadAll(buffer, count);
}

void TDiskFile::Write(const void* buffer, UINT count) {
    if (count > 0)
        mFile.Write(buffer, count);
}

uint64_t TDiskFile::GetLength() const { return mFile.GetLength(); }

void TDiskFile::SetLength(uint64_t length) { mFile.SetLength(length); }

// Paths

std::string TFolderPath::Join(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '\\' || folder.back() == '/')
        return folder + name;
    return folder + "\\" + name;
}

int32_t TFolderPath::Differs(const TFolderPath& other) const { return SameText(mPath, other.mPath) ? 0 : 1; }

TFolderPath GetUserDataFolder() {
    std::string program = platform::CurrentMachine().ModuleFileName();
    // "C:\TSQ\GAME.EXE" is cut after its last backslash to "C:\TSQ\" and then trimmed to "C:\TSQ".
    // A program name without a backslash gives an empty folder.
    size_t slash = program.find_last_of('\\');
    std::string folder = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
    return TFolderPath(WithoutTrailingBackslashes(folder));
}

BOOL FolderExists(const std::string& path) {
    if (path.empty() || TooLong(path))
        return FALSE;
    return IsFolderAttribute(GetFileAttributes(WithoutTrailingBackslashes(path).c_str())) ? TRUE : FALSE;
}

BOOL CreateFolderTree(const std::string& path) {
    if (path.empty() || TooLong(path))
        return FALSE;
    if (FolderExists(path))
        return TRUE;
    std::string full = FullFolderPath(path);
    if (full.empty())
        return FALSE;
    // Every prefix ending before a backslash below the drive's root, then the whole path.
    for (size_t at = full.find('\\', 3); at != std::string::npos; at = full.find('\\', at + 1)) {
        // For "C:\A\B\C" the search starts at index 3, behind the root, and yields "C:\A" and then
        // "C:\A\B"; the call after the loop makes the last level.
        std::string prefix = full.substr(0, at);
        if (!FolderExists(prefix))
            CreateDirectory(prefix.c_str(), nullptr);
    }
    // The results of the single creations are not looked at. The final test decides, so a folder
    // that something else made in the meantime counts as success.
    CreateDirectory(full.c_str(), nullptr);
    return FolderExists(full);
}

BOOL DeleteFolderTree(const std::string& folder) {
    if (!IsAbsolute(folder) || TooLong(folder))
        return FALSE;
    std::string full = FullFolderPath(folder);
    // This test must come before IsSameOrInside, which reads the last character of its outer path
    // and so needs it to be non-empty.
    if (full.size() <= 3) // empty (refused by the machine) or "X:\"
        return FALSE;
    std::string userData = FullFolderPath(GetUserDataFolder().Str());
    // The arguments ask whether the user data lies in the folder to be deleted. With user data in
    // "C:\TSQ", deleting "C:\TSQ" is refused, but a child's folder below it may go.
    if (!userData.empty() && IsSameOrInside(userData, full))
        return FALSE;
    if (!FolderExists(full) || HasLink(full))
        return FALSE;
    DeleteTreeBelow(full);
    // Looks at the disk again, since the recursive walk reports no failures of its own.
    return FolderExists(full) ? FALSE : TRUE;
}

void CreateDiskFile(const std::string& path) {
    if (TooLong(path))
        CFileException::Throw(CFileException::badPath, path);
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    file.Close();
}

BOOL DeleteDiskFile(const std::string& path) {
    if (TooLong(path)) {
        // Sets the error itself because no system call is made on this way out; a caller that asks
        // GetLastError would otherwise read an older code.
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    return DeleteFile(path.c_str());
}

BOOL DiskFileExists(const std::string& path) {
    if (path.empty() || TooLong(path))
        return FALSE;
    DWORD attributes = GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? TRUE : FALSE;
}
