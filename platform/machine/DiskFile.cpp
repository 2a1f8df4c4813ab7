/*
 * Offers Windows-style file access, the CFile class and the path-based calls, on top of POSIX
 * descriptors. A path is turned into a host path by the current machine first, through a stricter
 * route when something is about to be changed, and only then reaches the system. CFile reports
 * most failures by throwing CFileException, while the BOOL calls run inside a wrapper that turns
 * the exception into FALSE and a per-thread last error. Attributes are put together from the host
 * file's mode and name and from a separate store, so deleting or renaming a file must update that
 * store too. Whole-file saves write a temporary file in the target's folder and rename it over the
 * target.
 */
#include "platform/machine/DiskFile.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/AttributeStoreInternal.h"
#include "platform/machine/FilesInUse.h"
#include "platform/machine/Machine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One value per thread, so a failure in one thread cannot replace the code another thread is about
// to read.
thread_local DWORD gLastError = 0;

// Looks at the mode bits alone, not at what this process may do: 0444 is read-only, 0464 is not
// because the group may write.
bool ReadOnlyMode(mode_t mode) { return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// "/a/b" gives "/a"; "/a" and a name without any slash both give "/".
std::string ParentOf(const std::string& hostPath) {
    auto slash = hostPath.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : hostPath.substr(0, slash);
}

// The cause of a failed open or create: a missing folder on the way is a bad path, as the
// system reports it, not a missing file.
int CauseFor(int error, const std::string& hostPath) {
    // ENOENT does not say which part of the path is missing, so the parent folder is checked: with
    // it absent the answer is badPath, with it present the error is translated as usual.
    if (error == ENOENT && !platform::HostIsDirectory(ParentOf(hostPath)))
        return CFileException::badPath;
    return CFileException::OsErrorToCause(error);
}

// Runs a BOOL call: a CFileException becomes FALSE with the matching last error.
template <typename F>
BOOL Guarded(F body) {
    // Other exception types are not caught and pass to the caller. A body that answers FALSE must
    // have set the last error itself, through Fail or a nested call, because nothing is written
    // here in that case.
    try {
        BOOL result = body();
        if (result)
            gLastError = ERROR_SUCCESS;
        return result;
    } catch (const CFileException& e) {
        gLastError = platform::LastErrorFor(e.m_cause);
        return FALSE;
    }
}

// Sets the code and answers FALSE in one step, so that a Guarded body can end with "return
// Fail(...)".
BOOL Fail(DWORD error) {
    gLastError = error;
    return FALSE;
}

std::string Host(const char* path) {
    if (!path || !*path)
        throw CFileException(CFileException::badPath, -1, "", "empty path");
    return platform::CurrentMachine().HostPath(path);
}

// The host path of a path about to be changed: a path on a read-only disc is refused.
std::string HostForChange(const char* path) {
    if (!path || !*path)
        throw CFileException(CFileException::badPath, -1, "", "empty path");
    return platform::CurrentMachine().HostPathForChange(path);
}

// Creates a new, empty file that did not exist, never through a link; the open descriptor, or -1
// with errno.
int CreateFreshFile(const std::string& hostPath) {
    // O_EXCL makes the test for an existing name and the creation one step, so two processes
    // cannot both get the same name. O_CLOEXEC keeps the descriptor out of programs started by
    // exec.
    return ::open(hostPath.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_RDWR | O_CLOEXEC, 0644);
}

// Creates "<folder>\<prefix up to 3 chars><hex>.TMP" under a free number; answers the number and
// the descriptor (left open), or 0 with the last error set.
UINT CreateTempFile(const std::string& windowsFolder, const char* prefix, std::string* name, int* fd) {
    std::string folder = platform::CurrentMachine().FullPath(windowsFolder.empty() ? "." : windowsFolder);
    // A root such as "C:\" already ends in a backslash and must not get a second one.
    if (folder.back() != '\\')
        folder += '\\';
    const std::string pre = prefix ? std::string(prefix).substr(0, 3) : std::string();
    // Kept between calls, so that a search goes on from the last number tried; starting at the
    // process id makes different processes tend to begin at different numbers.
    static UINT counter = static_cast<UINT>(::getpid());
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        // Only the low 16 bits are used: 0x1FFFF gives 0xFFFF, and the next value, 0x20000, gives
        // 0, which is skipped because 0 is the answer for failure.
        const UINT number = (++counter & 0xFFFF);
        if (number == 0)
            continue;
        char tail[16];
        // Prefix "~sv" and number 0x1A2B make "~sv1A2B.TMP". At most four digits, ".TMP" and the
        // terminator are needed, 9 of the 16 bytes.
        std::snprintf(tail, sizeof tail, "%X.TMP", number);
        const std::string candidate = folder + pre + tail;
        std::string host;
        try {
            host = HostForChange(candidate.c_str());
        } catch (const CFileException& e) {
            if (e.m_cause == CFileException::accessDenied)
                continue; // a link planted at the name, leading off the drive: the name is taken
            throw;
        }
        const int made = CreateFreshFile(host);
        if (made >= 0) {
            *name = candidate;
            *fd = made;
            return number;
        }
        // Only a taken name is worth another number; any other error ends the search at once.
        if (errno != EEXIST) {
            gLastError = errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED;
            return 0;
        }
    }
    // 65536 steps of the counter pass through each 16-bit value, so by now the numbers have been
    // used up.
    gLastError = ERROR_FILE_EXISTS;
    return 0;
}

int64_t ToUnixSeconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec); }

FILETIME ToFileTime(const struct timespec& t) {
    constexpr uint64_t kEpochDifference = 11644473600ull; // 1601 to 1970 in seconds
    // FILETIME counts steps of 100 ns from 1601. Unix time 1 s and 500 ns gives (1 + 11644473600)
    // * 10000000 + 5. A time shortly before 1970 also works, since the unsigned sum wraps back: -1
    // becomes 11644473599.
    uint64_t ticks = (static_cast<uint64_t>(t.tv_sec) + kEpochDifference) * 10000000ull + static_cast<uint64_t>(t.tv_nsec) / 100;
    return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// The bits the machine keeps beside the file system (see AttributeStoreInternal.h).
constexpr DWORD kStoredBits = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// A file's attributes: what the machine stored for it, else archive for files; read-only from the
// file's mode (folders: stored only); hidden for names with a leading dot.
DWORD AttributesOf(const struct stat& st, const std::string& hostPath, const std::optional<DWORD>& stored) {
    const bool folder = S_ISDIR(st.st_mode);
    // The mask keeps any other bit in the store, such as the directory bit, from reaching the
    // answer.
    DWORD attributes = stored ? (*stored & kStoredBits) : (folder ? 0 : FILE_ATTRIBUTE_ARCHIVE);
    if (!folder) {
        // A stored read-only bit does not count for a file; the mode decides, so a chmod by
        // another host program shows at once.
        attributes &= ~FILE_ATTRIBUTE_READONLY;
        if (ReadOnlyMode(st.st_mode))
            attributes |= FILE_ATTRIBUTE_READONLY;
    }
    if (folder)
        attributes |= FILE_ATTRIBUTE_DIRECTORY;
    // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole string is taken as
    // the name.
    std::string name = hostPath.substr(hostPath.rfind('/') + 1);
    if (!name.empty() && name[0] == '.' && name != "." && name != "..")
        attributes |= FILE_ATTRIBUTE_HIDDEN;
    // NORMAL stands only by itself: a writable file whose stored bits are 0 answers NORMAL instead
    // of 0.
    return attributes ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// Asks the store for this one file. FindFirstFile uses the other overload with a table it loaded
// once for the whole listing.
DWORD AttributesOf(const struct stat& st, const std::string& hostPath) {
    return AttributesOf(st, hostPath, platform::attributes::Stored(hostPath));
}

// Cuts a long name silently and always terminates it: a size of 260 holds 259 characters. The size
// must be at least 1, or size - 1 wraps.
void CopyName(char* out, size_t size, const std::string& name) {
    size_t n = std::min(name.size(), size - 1);
    std::memcpy(out, name.data(), n);
    out[n] = '\0';
}

} // namespace

// ---------------------------------------------------------------------------------------------
// CFile

CFile::CFile(const char* path, UINT flags) {
    // The destructor does not run when a constructor throws; no descriptor is lost, because Open
    // stores one only on success.
    CFileException error;
    if (!Open(path, flags, &error))
        throw error;
}

// Abort rather than Close, since Close can throw. An error while closing is lost here, so a writer
// that must know of it has to call Close itself.
CFile::~CFile() { Abort(); }

// The source is left with -1, so that its destructor does not close the descriptor this object now
// owns.
CFile::CFile(CFile&& other) noexcept : mFd(other.mFd), mFlags(other.mFlags), mPath(std::move(other.mPath)) { other.mFd = -1; }

CFile& CFile::operator=(CFile&& other) noexcept {
    // Without this test, assigning a file to itself would close the very descriptor it is about to
    // take over.
    if (this != &other) {
        Abort();
        mFd = other.mFd;
        mFlags = other.mFlags;
        mPath = std::move(other.mPath);
        other.mFd = -1;
    }
    return *this;
}

// A file already open in this object is closed first, even when the new open then fails. The
// members are set only after success, and the exception object is filled only if the caller passed
// one.
BOOL CFile::Open(const char* path, UINT flags, CFileException* error) {
    Abort();
    std::string windowsPath = path ? path : "";
    // The path is captured by reference, so errors carry the full path although it is worked out
    // further down.
    auto fail = [&](int cause, long osError, const std::string& detail) {
        if (error)
            *error = CFileException(cause, osError, windowsPath, detail);
        return FALSE;
    };
    std::string host;
    UINT access = flags & 3;
    bool writing = access == modeWrite || access == modeReadWrite;
    try {
        windowsPath = platform::CurrentMachine().FullPath(windowsPath);
        // modeCreate counts as a change even with read access, because the open may then create or
        // empty the file.
        host = writing || (flags & modeCreate) ? HostForChange(windowsPath.c_str()) : Host(windowsPath.c_str());
    } catch (const CFileException& e) {
        if (error)
            *error = e;
        return FALSE;
    }
    int oflags = (access == modeWrite ? O_WRONLY : access == modeReadWrite ? O_RDWR : O_RDONLY);
    if (flags & modeCreate) {
        oflags |= O_CREAT;
        if (!(flags & modeNoTruncate))
            oflags |= O_TRUNC;
    }
    struct stat st;
    // Checked by hand because the system lets a superuser open a read-only file for writing.
    if (::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && writing && ReadOnlyMode(st.st_mode))
        return fail(CFileException::accessDenied, EACCES, "read-only file");
    const char* notPlain = nullptr;
    int fd = platform::OpenHostPlainFile(host, oflags, &notPlain);
    if (fd < 0) {
        // errno is saved before another call can overwrite it.
        int e = errno;
        if (notPlain)
            return fail(CFileException::accessDenied, e, notPlain);
        return fail(CauseFor(e, host), e, std::strerror(e));
    }
    mFd = fd;
    mFlags = flags;
    mPath = windowsPath;
    return TRUE;
}

void CFile::CheckOpen() const {
    if (mFd < 0)
        throw CFileException(CFileException::invalidFile, -1, mPath, "the file is not open");
}

// For a failed system call; callers pass errno straight on, before anything else can change it.
void CFile::ThrowErrno(int error) const { throw CFileException(CFileException::OsErrorToCause(error), error, mPath); }

// Answers fewer bytes than asked only at the end of the file, since short reads are continued.
// When an error throws midway, the bytes read so far are in the buffer and the position has moved
// past them.
UINT CFile::Read(void* buffer, UINT count) {
    CheckOpen();
    if ((mFlags & 3) == modeWrite)
        throw CFileException(CFileException::accessDenied, EBADF, mPath, "opened for writing only");
    auto* p = static_cast<uint8_t*>(buffer);
    UINT total = 0;
    while (total < count) {
        ssize_t n = ::read(mFd, p + total, count - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        if (n == 0)
            break;
        total += static_cast<UINT>(n);
    }
    return total;
}

// When the file is too short, what there was is already in the buffer and the position is at the
// end by the time this throws.
void CFile::ReadAll(void* buffer, UINT count) {
    if (Read(buffer, count) != count)
        throw CFileException(CFileException::endOfFile, -1, mPath);
}

// Returns only once all bytes are written, going on after a short write. An exception can leave
// the first part of the data in the file.
void CFile::Write(const void* buffer, UINT count) {
    CheckOpen();
    if ((mFlags & 3) == modeRead)
        throw CFileException(CFileException::accessDenied, EBADF, mPath, "opened for reading only");
    const auto* p = static_cast<const uint8_t*>(buffer);
    UINT total = 0;
    while (total < count) {
        ssize_t n = ::write(mFd, p + total, count - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ThrowErrno(errno);
        }
        // A write that takes nothing would repeat forever, so it is treated as a full disk.
        if (n == 0)
            throw CFileException(CFileException::diskFull, ENOSPC, mPath);
        total += static_cast<UINT>(n);
    }
}

uint64_t CFile::Seek(int64_t offset, UINT from) {
    CheckOpen();
    // An unknown origin becomes -1, which is rejected before it can reach lseek.
    int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : from == end ? SEEK_END : -1;
    if (whence < 0)
        throw CFileException(CFileException::badSeek, EINVAL, mPath, "bad origin");
    off_t position = ::lseek(mFd, static_cast<off_t>(offset), whence);
    // EINVAL here means a position before the start of the file. A position past the end is
    // accepted and does not lengthen the file until something is written there.
    if (position < 0) {
        int e = errno;
        throw CFileException(e == EINVAL ? CFileException::badSeek : CFileException::OsErrorToCause(e), e, mPath);
    }
    return static_cast<uint64_t>(position);
}

uint64_t CFile::GetPosition() const {
    CheckOpen();
    off_t position = ::lseek(mFd, 0, SEEK_CUR);
    if (position < 0)
        ThrowErrno(errno);
    return static_cast<uint64_t>(position);
}

// Uses fstat instead of seeking to the end, so the current position stays where it is.
uint64_t CFile::GetLength() const {
    CheckOpen();
    struct stat st;
    if (::fstat(mFd, &st) != 0)
        ThrowErrno(errno);
    return static_cast<uint64_t>(st.st_size);
}

// Growing the file fills the new part with zeros. The position does not move, so after shrinking
// it may lie past the end.
void CFile::SetLength(uint64_t length) {
    CheckOpen();
    if ((mFlags & 3) == modeRead)
        throw CFileException(CFileException::accessDenied, EBADF, mPath, "opened for reading only");
    if (::ftruncate(mFd, static_cast<off_t>(length)) != 0)
        ThrowErrno(errno);
}

void CFile::Flush() {
    CheckOpen();
    // fsync answers EINVAL for a descriptor that does not support syncing, which is not a failed
    // write. Files opened for reading have nothing to flush and are skipped.
    if ((mFlags & 3) != modeRead && ::fsync(mFd) != 0 && errno != EINVAL)
        ThrowErrno(errno);
}

void CFile::Close() {
    if (mFd < 0)
        return;
    int fd = mFd;
    // Cleared before the close, so that the object counts as closed even if an error is thrown and
    // the destructor does not close the number again, which may by then belong to another file.
    mFd = -1;
    if (::close(fd) != 0 && errno != EINTR)
        ThrowErrno(errno);
}

// Closes without throwing, and does nothing on a file already closed.
void CFile::Abort() {
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

// Goes through DeleteFile, so the read-only and in-use checks apply here too, then turns the last
// error back into a cause. A sharing violation is not listed and ends up as accessDenied.
void CFile::Remove(const char* name) {
    if (!DeleteFile(name)) {
        DWORD error = GetLastError();
        int cause = error == ERROR_FILE_NOT_FOUND   ? CFileException::fileNotFound
                    : error == ERROR_PATH_NOT_FOUND ? CFileException::badPath
                    : error == ERROR_NOT_READY      ? CFileException::hardIO
                    : error == ERROR_WRITE_PROTECT  ? CFileException::lockViolation
                                                    : CFileException::accessDenied;
        throw CFileException(cause, -1, name ? name : "");
    }
}

BOOL CFile::GetStatus(const char* path, CFileStatus& status) {
    return Guarded([&] {
        std::string full = platform::CurrentMachine().FullPath(path ? path : "");
        std::string host = Host(full.c_str());
        struct stat st;
        // Nothing in the status has been written yet when this fails.
        if (::stat(host.c_str(), &st) != 0)
            return Fail(ERROR_FILE_NOT_FOUND);
        status.m_ctime = ToUnixSeconds(st.st_ctim);
        status.m_mtime = ToUnixSeconds(st.st_mtim);
        status.m_atime = ToUnixSeconds(st.st_atim);
        status.m_size = static_cast<uint64_t>(st.st_size);
        // The attributes built here all lie below 0x100 (the highest is NORMAL, 0x80), so the
        // narrowing to a byte loses nothing.
        status.m_attribute = static_cast<BYTE>(AttributesOf(st, host));
        status.m_szFullName = full;
        return TRUE;
    });
}

// ---------------------------------------------------------------------------------------------
// Safe save and helpers

namespace platform {

// CFile::Remove maps some of these codes back to causes, among them the pairing of lockViolation
// with write protection, so the two must be changed together.
DWORD LastErrorFor(int cause) {
    switch (cause) {
    case CFileException::fileNotFound: return ERROR_FILE_NOT_FOUND;
    case CFileException::badPath: return ERROR_PATH_NOT_FOUND;
    case CFileException::accessDenied: return ERROR_ACCESS_DENIED;
    case CFileException::hardIO: return ERROR_NOT_READY;
    case CFileException::sharingViolation: return ERROR_SHARING_VIOLATION;
    case CFileException::diskFull: return ERROR_DISK_FULL;
    case CFileException::lockViolation: return ERROR_WRITE_PROTECT;
    case CFileException::removeCurrentDir: return ERROR_CURRENT_DIRECTORY;
    default: return ERROR_ACCESS_DENIED;
    }
}

// The target keeps its old contents until the rename, so an exception from the callback costs only
// the temporary file. The callback must leave the file open: the Flush after it throws on a closed
// one, and the save is dropped.
void SafeSave(const std::string& path, const std::function<void(CFile&)>& write) {
    Machine& machine = CurrentMachine();
    std::string full = machine.FullPath(path);
    std::string host = machine.HostPathForChange(full);
    struct stat st;
    // A rename needs rights on the folder, not on the file it replaces, so a read-only target has
    // to be refused here.
    if (::stat(host.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || ReadOnlyMode(st.st_mode)))
        throw CFileException(CFileException::accessDenied, EACCES, full, "cannot replace");
    // For "C:\A.TXT" this leaves "C:", which means the drive's current folder, so the backslash is
    // put back to name the root.
    std::string folder = full.substr(0, full.rfind('\\'));
    if (folder.size() == 2)
        folder += '\\';
    // The temporary file is made new under a free name and written through the descriptor that
    // made it, so nothing planted at its name (a link) is ever written through.
    std::string temp;
    int fd = -1;
    // Made in the target's own folder so that the rename normally stays within one file system.
    if (!CreateTempFile(folder, "~sv", &temp, &fd)) {
        DWORD error = GetLastError();
        throw CFileException(error == ERROR_PATH_NOT_FOUND ? CFileException::badPath
                             : error == ERROR_NOT_READY    ? CFileException::hardIO
                                                           : CFileException::accessDenied,
                             -1, full, "no temporary file beside it");
    }
    std::string tempHost = machine.HostPath(temp);
    try {
        // The object takes over the descriptor, so an exception closes it before the handler below
        // removes the file.
        CFile file(fd, CFile::modeReadWrite, temp);
        write(file);
        // The data must be on disk before the rename; otherwise a crash could leave the target's
        // name on an incomplete file. Close also comes first, as it can still report a write
        // error.
        file.Flush();
        file.Close();
        // The rename swaps the file in one step: others see the whole old contents or the whole
        // new ones.
        if (::rename(tempHost.c_str(), host.c_str()) != 0)
            CFileException::ThrowOsError(errno, full);
    } catch (...) {
        ::unlink(tempHost.c_str());
        throw;
    }
}

void SafeSaveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    SafeSave(path, [&](CFile& file) {
        // Write takes a 32-bit count, so large data goes in pieces of 1 GiB: 2.5 GiB is written as
        // 1, 1 and 0.5. An empty vector writes nothing and still saves an empty file.
        constexpr size_t kChunk = 1u << 30;
        for (size_t done = 0; done < bytes.size(); done += kChunk)
            file.Write(bytes.data() + done, static_cast<UINT>(std::min(kChunk, bytes.size() - done)));
    });
}

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
    CFile file(path.c_str(), CFile::modeRead | CFile::shareDenyWrite);
    uint64_t length = file.GetLength();
    if (length > 0x7FFFFFFFull)
        throw CFileException(CFileException::generic, EFBIG, file.GetFilePath(), "too large to read whole");
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // The length was measured just before: if the file has shrunk since, ReadAll throws endOfFile;
    // if it has grown, the extra bytes are left out.
    file.ReadAll(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// False for a folder as well as for anything that cannot be looked up; the call also changes the
// last error.
bool FileExists(const std::string& path) {
    DWORD attributes = GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool FolderExists(const std::string& path) {
    DWORD attributes = GetFileAttributes(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// Whole-name wildcard match as FindFirstFile does it.
bool MatchesWildcard(const std::string& name, const std::string& pattern) {
    // A copy, because the ending may be cut off: for the name "README" the pattern "*.*" becomes
    // "*".
    std::string p = pattern;
    // "*.*" and "name.*" also match names without a dot.
    if (p.size() >= 2 && p.compare(p.size() - 2, 2, ".*") == 0 && name.find('.') == std::string::npos)
        p.erase(p.size() - 2);
    // Iterative '*' / '?' matching without regard to case.
    size_t n = 0, q = 0, star = std::string::npos, mark = 0;
    auto same = [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    };
    while (n < name.size()) {
        if (q < p.size() && (p[q] == '?' || same(p[q], name[n]))) {
            ++n;
            ++q;
        } else if (q < p.size() && p[q] == '*') {
            // Remembers the last star and the place in the name where it began; at first the star
            // matches nothing.
            star = q++;
            mark = n;
        } else if (star != std::string::npos) {
            // On a mismatch the last star takes one more character and matching resumes behind it.
            // With "*.txt" and "a.b.txt" the first dot fits but "b" does not fit "t", so the star
            // grows until it covers "a.b".
            q = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over can match nothing, but any other leftover means failure: "ab?" does not
    // match "ab".
    while (q < p.size() && p[q] == '*')
        ++q;
    return q == p.size();
}

} // namespace

} // namespace platform

// ---------------------------------------------------------------------------------------------
// File-system calls

DWORD GetLastError() { return gLastError; }
void SetLastError(DWORD error) { gLastError = error; }

DWORD GetFileAttributes(const char* path) {
    // Stays the answer on any failure, including an exception caught by Guarded; the body replaces
    // it only at the end.
    DWORD result = INVALID_FILE_ATTRIBUTES;
    Guarded([&] {
        std::string host = Host(path);
        struct stat st;
        // stat follows links, so a link to a folder is reported as a folder and a dangling link as
        // not found.
        if (::stat(host.c_str(), &st) != 0)
            return Fail(CauseFor(errno, host) == CFileException::badPath ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        result = AttributesOf(st, host);
        return TRUE;
    });
    return result;
}

BOOL SetFileAttributes(const char* path, DWORD attributes) {
    return Guarded([&] {
        std::string host = HostForChange(path);
        struct stat st;
        if (::stat(host.c_str(), &st) != 0)
            return Fail(ERROR_FILE_NOT_FOUND);
        // Drops the file type and keeps the permission bits. Setting read-only turns 0664 into
        // 0444; clearing it gives write permission back to the owner only, 0644.
        mode_t mode = st.st_mode & 07777;
        if (!S_ISDIR(st.st_mode)) {
            // A file's read-only bit is its mode, so that every program on the host sees it.
            mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
            if (::chmod(host.c_str(), mode) != 0)
                return Fail(ERROR_ACCESS_DENIED);
        }
        // Stored only after a file's chmod has worked, so a refused change leaves the store as it
        // was. Folders keep read-only here alone, since a folder mode without write permission
        // would stop files being created in it.
        platform::attributes::Store(host, attributes & kStoredBits);
        return TRUE;
    });
}

BOOL DeleteFile(const char* path) {
    return Guarded([&] {
        std::string host = HostForChange(path);
        struct stat st;
        // lstat looks at a link itself, and unlink below removes the link and not what it points
        // to.
        if (::lstat(host.c_str(), &st) != 0)
            return Fail(CauseFor(errno, host) == CFileException::badPath ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        // A link's own mode says nothing about write protection, so it is not tested. For a file
        // it must be, because unlink checks only the folder's permissions.
        if (S_ISDIR(st.st_mode) || (!S_ISLNK(st.st_mode) && ReadOnlyMode(st.st_mode)))
            return Fail(ERROR_ACCESS_DENIED);
        // The host would let an open file be unlinked, so the refusal has to be made here.
        if (platform::IsHostFileInUse(host))
            return Fail(ERROR_SHARING_VIOLATION);
        if (::unlink(host.c_str()) != 0)
            return Fail(ERROR_ACCESS_DENIED);
        // Otherwise a new file created later under the same path would take over the old one's
        // bits.
        platform::attributes::Forget(host);
        return TRUE;
    });
}

BOOL CreateDirectory(const char* path, void* /*securityAttributes*/) {
    return Guarded([&] {
        std::string host = HostForChange(path);
        if (::mkdir(host.c_str(), 0755) != 0) {
            int e = errno;
            if (e == EEXIST)
                return Fail(ERROR_ALREADY_EXISTS);
            // Missing parent folders are not created; the caller must make them one level at a
            // time.
            if (e == ENOENT || e == ENOTDIR)
                return Fail(ERROR_PATH_NOT_FOUND);
            if (e == ENOSPC)
                return Fail(ERROR_DISK_FULL);
            return Fail(ERROR_ACCESS_DENIED);
        }
        return TRUE;
    });
}

BOOL RemoveDirectory(const char* path) {
    return Guarded([&] {
        platform::Machine& machine = platform::CurrentMachine();
        std::string full = machine.FullPath(path ? path : "");
        std::string host = HostForChange(full.c_str());
        // A drive letter and colon without a backslash names that drive's current folder.
        std::string current = machine.FullPath(std::string(1, full[0]) + ":");
        auto lower = [](std::string s) {
            for (char& c : s)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        };
        // Compared without regard to case, as machine paths are. A full path of 3 characters is a
        // root such as "C:\" and is refused with the same error.
        if (lower(current) == lower(full) || full.size() == 3)
            return Fail(ERROR_CURRENT_DIRECTORY);
        if (::rmdir(host.c_str()) != 0) {
            int e = errno;
            // Systems may report a folder that is not empty with either of these two codes.
            if (e == ENOTEMPTY || e == EEXIST)
                return Fail(ERROR_DIR_NOT_EMPTY);
            if (e == ENOENT)
                return Fail(ERROR_FILE_NOT_FOUND);
            if (e == ENOTDIR)
                return Fail(ERROR_PATH_NOT_FOUND);
            return Fail(ERROR_ACCESS_DENIED);
        }
        platform::attributes::Forget(host);
        return TRUE;
    });
}

BOOL MoveFileEx(const char* existing, const char* newName, DWORD flags) {
    return Guarded([&] {
        std::string from = HostForChange(existing);
        std::string to = HostForChange(newName);
        struct stat st;
        if (::lstat(from.c_str(), &st) != 0)
            return Fail(ERROR_FILE_NOT_FOUND);
        if (platform::IsHostFileInUse(from) || platform::IsHostFileInUse(to))
            return Fail(ERROR_SHARING_VIOLATION);
        struct stat target;
        // When both names lead to the same host path, the target found is the source itself and no
        // obstacle.
        if (::lstat(to.c_str(), &target) == 0 && from != to) {
            if (!(flags & MOVEFILE_REPLACE_EXISTING) || S_ISDIR(target.st_mode) || S_ISDIR(st.st_mode))
                return Fail(ERROR_ALREADY_EXISTS);
            // rename would replace a read-only target without complaint, so it is checked first.
            if (ReadOnlyMode(target.st_mode))
                return Fail(ERROR_ACCESS_DENIED);
        }
        if (::rename(from.c_str(), to.c_str()) != 0) {
            int e = errno;
            // EXDEV means the two host paths lie on different file systems, where rename cannot
            // work; a file is then copied and the original deleted, while a folder is refused.
            if (e == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && !S_ISDIR(st.st_mode)) {
                if (!CopyFile(existing, newName, FALSE))
                    return FALSE;
                // If the delete fails, the copy stays and both files exist. The nested call has
                // already set the last error.
                return DeleteFile(existing);
            }
            if (e == ENOENT || e == ENOTDIR)
                return Fail(ERROR_PATH_NOT_FOUND);
            return Fail(ERROR_ACCESS_DENIED);
        }
        // The stored bits follow the file to its new path.
        if (from != to)
            platform::attributes::Move(from, to);
        return TRUE;
    });
}

// Does not ask for replacement, so an existing target fails with ERROR_ALREADY_EXISTS.
BOOL MoveFile(const char* existing, const char* newName) { return MoveFileEx(existing, newName, MOVEFILE_COPY_ALLOWED); }

// The target is judged before the source is read. The contents pass through memory whole, so the
// size limit of ReadWholeFile, 2 GiB less one byte, applies.
BOOL CopyFile(const char* existing, const char* newName, BOOL failIfExists) {
    return Guarded([&] {
        std::string to = HostForChange(newName);
        struct stat target;
        if (::stat(to.c_str(), &target) == 0) {
            if (failIfExists)
                return Fail(ERROR_FILE_EXISTS);
            if (S_ISDIR(target.st_mode) || ReadOnlyMode(target.st_mode))
                return Fail(ERROR_ACCESS_DENIED);
            if (platform::IsHostFileInUse(to))
                return Fail(ERROR_SHARING_VIOLATION);
        }
        DWORD attributes = GetFileAttributes(existing);
        // The nested call left its own reason in the last error, which is passed on instead of a
        // general one.
        if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
            return Fail(attributes == INVALID_FILE_ATTRIBUTES ? GetLastError() : ERROR_ACCESS_DENIED);
        std::vector<uint8_t> bytes = platform::ReadWholeFile(existing);
        // Saved through a temporary file, so a copy that fails halfway leaves an existing target
        // as it was.
        platform::SafeSaveBytes(newName, bytes);
        if (attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributes(newName, FILE_ATTRIBUTE_READONLY);
        return TRUE;
    });
}

// ---------------------------------------------------------------------------------------------
// Finding files

namespace {

// Holds the complete listing made by FindFirstFile; a find handle is a pointer to it. Changes in
// the folder after that are not seen by FindNextFile.
struct FindState {
    std::vector<WIN32_FIND_DATA> entries;
    size_t next = 0;
};

} // namespace

HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data) {
    HANDLE result = INVALID_HANDLE_VALUE;
    Guarded([&] {
        platform::Machine& machine = platform::CurrentMachine();
        std::string text = pattern ? pattern : "";
        std::replace(text.begin(), text.end(), '/', '\\');
        auto slash = text.rfind('\\');
        std::string namePattern = slash == std::string::npos ? text : text.substr(slash + 1);
        std::string folderPart = slash == std::string::npos ? std::string() : text.substr(0, slash + 1);
        // "C:*.TXT" has no backslash to split at; it becomes the folder "C:" and the pattern
        // "*.TXT".
        if (slash == std::string::npos && text.size() >= 2 && text[1] == ':') {
            folderPart = text.substr(0, 2);
            namePattern = text.substr(2);
        }
        // A pattern that ends in a backslash, such as "C:\DATA\", names no file to look for.
        if (namePattern.empty())
            return Fail(ERROR_FILE_NOT_FOUND);
        std::string folder = machine.FullPath(folderPart.empty() ? "." : folderPart);
        std::string host = machine.HostPath(folder);
        DIR* dir = ::opendir(host.c_str());
        if (!dir)
            return Fail(ERROR_PATH_NOT_FOUND);
        auto state = std::make_unique<FindState>();
        struct Name {
            std::string machine;
            std::string host;
        };
        // Both spellings are needed: the machine's for matching and for the answer, the host's for
        // reaching the file.
        std::vector<Name> names;
        while (dirent* entry = ::readdir(dir)) {
            // A name the machine's code page cannot hold cannot be opened either: it is left out.
            if (std::optional<std::string> name = platform::MachineNameOf(entry->d_name))
                names.push_back(Name{*name, entry->d_name});
        }
        ::closedir(dir);
        // readdir promises no order, so the names are sorted to give the same listing each time,
        // with "." and ".." ahead of the rest.
        std::sort(names.begin(), names.end(), [](const Name& x, const Name& y) {
            const std::string& a = x.machine;
            const std::string& b = y.machine;
            if (a == "." || b == ".")
                return a == "." && b != ".";
            if (a == ".." || b == "..")
                return a == ".." && b != "..";
            return a < b;
        });
        bool root = folder.size() == 3;
        // Loaded once here instead of for each entry.
        const platform::attributes::Table stored = platform::attributes::Load();
        for (const auto& [name, hostName] : names) {
            if (root && (name == "." || name == ".."))
                continue;
            if (!platform::MatchesWildcard(name, namePattern))
                continue;
            struct stat st;
            if (::stat((host + "/" + hostName).c_str(), &st) != 0)
                continue; // a dangling link
            WIN32_FIND_DATA d;
            std::string entryHost = host + "/" + hostName;
            d.dwFileAttributes = AttributesOf(st, entryHost, platform::attributes::Lookup(stored, entryHost));
            d.ftCreationTime = ToFileTime(st.st_ctim);
            d.ftLastAccessTime = ToFileTime(st.st_atim);
            d.ftLastWriteTime = ToFileTime(st.st_mtim);
            uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
            // A size of 5 GiB, 0x140000000, is split into high 1 and low 0x40000000.
            d.nFileSizeHigh = static_cast<DWORD>(size >> 32);
            d.nFileSizeLow = static_cast<DWORD>(size);
            CopyName(d.cFileName, sizeof d.cFileName, name);
            state->entries.push_back(d);
        }
        if (state->entries.empty())
            return Fail(ERROR_FILE_NOT_FOUND);
        if (data)
            *data = state->entries[0];
        // Entry 0 has just been handed out, so FindNextFile starts at the second.
        state->next = 1;
        // From here the handle owns the listing, and only FindClose frees it. On the earlier
        // failures the unique_ptr does.
        result = reinterpret_cast<HANDLE>(state.release());
        return TRUE;
    });
    return result;
}

BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data) {
    if (!find || find == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    auto* state = static_cast<FindState*>(find);
    // The end leaves the caller's data unchanged and the listing in memory; the handle still has
    // to be closed.
    if (state->next >= state->entries.size())
        return Fail(ERROR_NO_MORE_FILES);
    if (data)
        *data = state->entries[state->next];
    ++state->next;
    return TRUE;
}

// Frees the listing, so the handle must not be used or closed again afterwards.
BOOL FindClose(HANDLE find) {
    if (!find || find == INVALID_HANDLE_VALUE)
        return Fail(ERROR_INVALID_HANDLE);
    delete static_cast<FindState*>(find);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Temporary files

DWORD GetTempPath(DWORD size, char* buffer) {
    const std::string folder = "C:\\WINDOWS\\TEMP\\";
    try {
        platform::MakeHostDirectories(platform::CurrentMachine().HostPath(folder));
    } catch (const CFileException&) {
        // The caller finds out at its first file operation, as with a missing TEMP folder.
    }
    // The folder has 16 characters, so a buffer needs 17 with the terminator. A smaller or null
    // buffer gets the answer 17, a successful copy answers 16 without the terminator.
    if (!buffer || size <= folder.size())
        return static_cast<DWORD>(folder.size() + 1);
    std::memcpy(buffer, folder.c_str(), folder.size() + 1);
    return static_cast<DWORD>(folder.size());
}

UINT GetTempFileName(const char* path, const char* prefix, UINT unique, char* out) {
    UINT result = 0;
    Guarded([&] {
        // With a number given, the name is only put together; no file is created and none is
        // looked for.
        if (unique != 0) {
            std::string folder = platform::CurrentMachine().FullPath(path ? path : ".");
            if (folder.back() != '\\')
                folder += '\\';
            char tail[16];
            std::snprintf(tail, sizeof tail, "%X.TMP", unique & 0xFFFF);
            if (out)
                CopyName(out, 260, folder + (prefix ? std::string(prefix).substr(0, 3) : std::string()) + tail);
            // Only the low 16 bits go into the name and the answer: 0x12345 gives 0x2345.
            result = unique & 0xFFFF;
            return TRUE;
        }
        std::string name;
        int fd = -1;
        // The empty file stays behind after its descriptor is closed, which keeps the name taken;
        // deleting it is up to the caller.
        result = CreateTempFile(path ? path : ".", prefix, &name, &fd);
        if (!result)
            return FALSE;
        ::close(fd);
        // The caller's buffer must hold 260 bytes, since its size is not passed in.
        if (out)
            CopyName(out, 260, name);
        return TRUE;
    });
    return result;
}
