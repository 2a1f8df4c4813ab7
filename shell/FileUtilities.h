#pragma once
// The game program's own files on the hard disk: the file object the saved games and the
// preferences use, path strings, and the calls that make, delete and test files and folder trees.
//
// Contract
// - Paths are Windows paths on the machine (platform/machine) of at most kMaxPathLength
//   characters. A longer path is refused, never cut: TDiskFile::Open fails, CreateDiskFile throws
//   CFileException(badPath), the BOOL calls answer FALSE.
// - TDiskFile's open modes and seek origins are its own codes (tables below), not CFile's.
// - Main thread only.

#include "platform/base/WinTypes.h"
#include "platform/machine/DiskFile.h"

#include <cstdint>
#include <string>

inline constexpr size_t kMaxPathLength = 256;

// A file named by a path. Open reports failure only through IsOpen; Read, Write and the position
// calls throw CFileException (a call on a file that is not open included).
class TDiskFile {
public:
    enum Mode : int32_t { modeRead = 0, modeWrite = 1, modeReadWrite = 2 };
    enum Origin : int32_t { fromBegin = 0, fromEnd = 1, fromCurrent = 2 };

    explicit TDiskFile(std::string path);
    virtual ~TDiskFile();                 // closes without throwing
    TDiskFile(const TDiskFile&) = delete; // one owner per open file
    TDiskFile& operator=(const TDiskFile&) = delete;

    // Opens in a mode of the table; a missing file is created empty first (even for reading), and
    // an existing one is never truncated, also when it appeared since the check. An open file is
    // closed first. TRUE when open; an unknown mode or a refused path answers FALSE.
    virtual BOOL Open(int32_t mode);
    // The same; a and b are not used.
    virtual BOOL OpenWith(int32_t a, int32_t b, int32_t mode);
    virtual void Close();
    // The new position, from the origin of the table; an unknown origin throws badSeek.
    virtual uint64_t Seek(int32_t origin, int64_t offset);
    virtual uint64_t GetPosition() const;
    // Reads exactly count bytes; a file that ends first throws endOfFile. Nothing for count 0.
    virtual void Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count); // nothing for count 0
    uint64_t GetLength() const;
    void SetLength(uint64_t length);
    BOOL IsOpen() const { return mOpen; }
    const std::string& GetName() const { return mName; }

    // The CFile flags a mode opens with, given whether the file exists (0 for an unknown mode).
    static UINT OpenFlags(int32_t mode, bool exists);

private:
    CFile mFile;
    BOOL mOpen = FALSE;
    std::string mName;
};

// A string naming a folder.
class TFolderPath {
public:
    TFolderPath() = default;
    explicit TFolderPath(std::string path) : mPath(std::move(path)) {}

    const std::string& Str() const { return mPath; }
    // The folder, a backslash unless it already ends with one (or is empty), and the name.
    static std::string Join(const std::string& folder, const std::string& name);
    // 1 when the paths differ, compared without regard to case.
    int32_t Differs(const TFolderPath& other) const;

private:
    std::string mPath;
};

// A string naming a file in a folder: the folder and the name joined as TFolderPath::Join does.
class TFilePath {
public:
    TFilePath(const std::string& folder, const std::string& name) : mPath(TFolderPath::Join(folder, name)) {}
    const std::string& Str() const { return mPath; }

private:
    std::string mPath;
};

// The folder of the program file without its trailing backslash ("C:\TSQ"); the users' folders
// live there.
TFolderPath GetUserDataFolder();
// Whether a folder is at the path; trailing backslashes are ignored. A file there answers FALSE.
BOOL FolderExists(const std::string& path);
// Creates the folder and every missing folder above it, without changing the current folder.
// TRUE when the folder exists afterwards.
BOOL CreateFolderTree(const std::string& path);
// Deletes the folder with everything in it, without changing the current folder. Only absolute
// paths ("X:\..."); entries that are links are removed themselves, never followed; a path through
// a link is refused. Refused (FALSE, nothing deleted): an empty or relative path, a drive's root,
// the user data folder and any folder that holds it. Entries that cannot be deleted are left;
// TRUE when the folder is gone afterwards.
BOOL DeleteFolderTree(const std::string& folder);
// Creates the file or truncates it to empty; CFileException when it cannot.
void CreateDiskFile(const std::string& path);
BOOL DeleteDiskFile(const std::string& path);
// Whether a file (not a folder) is at the path.
BOOL DiskFileExists(const std::string& path);
