#pragma once
// Files on the machine's drives (Machine.h resolves the Windows paths): the class library's file
// object, the safe save through a temporary file, and the file-system calls the programs make.
//
// Contract
// - Paths are Windows paths; a path the machine refuses throws (CFile) or fails with the matching
//   last error (the BOOL calls).
// - Errors are CFileException with the cause mapped from the OS error; the exception names the
//   Windows path. CFile::Read returns fewer bytes at the end of the file (as the class library
//   does); CFile::ReadAll throws endOfFile when the file ends first.
// - Share flags are accepted and not enforced (one program runs at a time on this machine).
// - Every call that creates, writes, deletes, renames or changes attributes refuses a path on a
//   CD-ROM drive: CFileException lockViolation, or the last error ERROR_WRITE_PROTECT.
// - A read-only file (FILE_ATTRIBUTE_READONLY) refuses writing, deleting and replacing with
//   accessDenied, whoever runs the program.
// - Main thread only; a CFile object belongs to one user at a time.

#include "platform/base/Exceptions.h"
#include "platform/base/WinErrors.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class CFile;
namespace platform {
void SafeSave(const std::string& path, const std::function<void(CFile&)>& write);
}

struct CFileStatus {
    int64_t m_ctime = 0; // seconds since 1970-01-01 UTC
    int64_t m_mtime = 0;
    int64_t m_atime = 0;
    uint64_t m_size = 0;
    BYTE m_attribute = 0;     // FILE_ATTRIBUTE_* bits
    std::string m_szFullName; // the full Windows path
};

class CFile {
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,     // create, or truncate an existing file...
        modeNoTruncate = 0x2000, // ...unless this is given too
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens or throws CFileException.
    CFile(const char* path, UINT flags);
    ~CFile();                     // closes without throwing
    CFile(const CFile&) = delete; // one owner per open descriptor
    CFile& operator=(const CFile&) = delete;
    CFile(CFile&& other) noexcept;
    CFile& operator=(CFile&& other) noexcept;

    // FALSE on failure, with *error filled when given; never throws for a file that cannot open.
    BOOL Open(const char* path, UINT flags, CFileException* error = nullptr);
    bool IsOpen() const { return mFd >= 0; }

    UINT Read(void* buffer, UINT count);
    void ReadAll(void* buffer, UINT count);
    void Write(const void* buffer, UINT count);
    // New position from the origin; a position before the start throws badSeek.
    uint64_t Seek(int64_t offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    uint64_t GetPosition() const;
    uint64_t GetLength() const;
    void SetLength(uint64_t length);
    // Writes the file's data through to the disk.
    void Flush();
    void Close(); // throws when the final write-out fails
    void Abort(); // closes, ignoring errors
    const std::string& GetFilePath() const { return mPath; }

    static void Remove(const char* name);
    static BOOL GetStatus(const char* path, CFileStatus& status);

private:
    friend void platform::SafeSave(const std::string& path, const std::function<void(CFile&)>& write);
    // Takes over a descriptor the layer opened itself.
    CFile(int fd, UINT flags, std::string path) : mFd(fd), mFlags(flags), mPath(std::move(path)) {}
    void CheckOpen() const;
    [[noreturn]] void ThrowErrno(int error) const;

    int mFd = -1;
    UINT mFlags = 0;
    std::string mPath;
};

namespace platform {

// Writes a file so that it is either the old one or the whole new one: `write` fills a new
// temporary file under a free name in the same folder (made with O_EXCL, never through a link), which is flushed to disk and then
// renamed over the target. When `write` throws or anything fails, the temporary file is removed, the target is untouched, and the
// exception passes on.
void SafeSave(const std::string& path, const std::function<void(CFile&)>& write);
void SafeSaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Reads a whole file (CFileException when it cannot).
std::vector<uint8_t> ReadWholeFile(const std::string& path);
bool FileExists(const std::string& path);
bool FolderExists(const std::string& path);
// The last error a BOOL call leaves for a CFileException cause.
DWORD LastErrorFor(int cause);

} // namespace platform

// File attributes.
inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// The BOOL calls leave a code from WinErrors.h behind.
DWORD GetLastError();
void SetLastError(DWORD error);

DWORD GetFileAttributes(const char* path);
// Only READONLY changes anything on the disk; the other bits are accepted.
BOOL SetFileAttributes(const char* path, DWORD attributes);
BOOL DeleteFile(const char* path);
BOOL CreateDirectory(const char* path, void* securityAttributes);
// Refuses a folder that is not empty or is the current folder of its drive.
BOOL RemoveDirectory(const char* path);
// Fails when the new name exists (MoveFileEx with MOVEFILE_REPLACE_EXISTING replaces a file).
BOOL MoveFile(const char* existing, const char* newName);
inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x2;
BOOL MoveFileEx(const char* existing, const char* newName, DWORD flags);
// Copies data and the read-only attribute, through a temporary file and a rename.
BOOL CopyFile(const char* existing, const char* newName, BOOL failIfExists);

struct FILETIME {
    DWORD dwLowDateTime = 0; // 100 ns units since 1601-01-01 UTC
    DWORD dwHighDateTime = 0;
};
struct WIN32_FIND_DATA {
    DWORD dwFileAttributes = 0;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    char cFileName[260] = {};
    char cAlternateFileName[14] = {};
};
// Wildcards '*' and '?' in the last component, matched without regard to case ("*.*" matches
// names without a dot too). "." and ".." come first in a folder other than a drive's root.
// Returns INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when nothing matches.
HANDLE FindFirstFile(const char* pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data); // FALSE with ERROR_NO_MORE_FILES at the end
BOOL FindClose(HANDLE find);

// "C:\WINDOWS\TEMP\" (created when missing).
DWORD GetTempPath(DWORD size, char* buffer);
// Makes and creates "<path>\<prefix up to 3 chars><hex>.TMP"; unique 0 picks a free number.
// Returns the number used, 0 on failure.
UINT GetTempFileName(const char* path, const char* prefix, UINT unique, char* out /* 260 chars */);
