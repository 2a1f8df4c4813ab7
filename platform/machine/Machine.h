#pragma once
// The machine the programs see: drive letters, each mapped to a host folder, with a drive type and
// space figures; Windows paths resolved onto those folders; the current drive and folder; the
// Windows and system folders; the program file's own path.
//
// Contract
// - The machine lives in one root folder (setting TSQ_MACHINE_ROOT, default
//   ~/.local/share/tessary/machine). Its drive table is the text file "drives.txt" in the root,
//   one drive per line, '#' starts a comment:
//       <letter> <type> <folder> [<free bytes> <total bytes>] [<label>]
//   type: fixed | removable | cdrom | network | ram | none; folder: relative to the root or an
//   absolute host path (a stand-in disc mounted from elsewhere); free/total: decimal 64-bit
//   figures or '-' (measure the host folder). A missing table is created with "C fixed C", and
//   the folders C:\WINDOWS\SYSTEM with it. A damaged line is reported with its number and loses
//   only itself; the damaged table is kept beside it (DamageReport.h). A table that cannot be
//   read throws when the machine is made, and is never written over.
// - Another program may change the table (a disc mounted while a program runs): the next drive
//   query reads it again. A table that cannot be read then, or is gone, leaves the drives as they
//   were read last; one that cannot be read is not written until it can be read again.
// - Paths: "X:\A\B.EXT", "X:" + relative, "\A" (current drive) and relative paths (current drive and
//   folder); '/' counts as '\'. Names compare without regard to case: an existing host entry that
//   matches is used; missing components keep the case given (so files are created as named).
// - Names: the machine's file and folder names are in its code page (Windows-1252, CodePage.h);
//   on the host they are UTF-8, so the host's file managers and shells show them as the programs
//   do. A host name that is not UTF-8 is taken in the code page as it stands (a name an older
//   machine kept so still opens); a UTF-8 host name with a character the code page cannot hold
//   has no machine name: no path reaches it and listings leave it out. A machine name holding a
//   byte the code page gives no character has no host name and is refused (badPath).
// - Refused, with CFileException: a drive not in the table or of type none (badPath); a path with
//   ".." above its drive's root, a UNC path, a bad character or more than 259 characters (badPath);
//   a symbolic link that leads outside the drive's folder (accessDenied); a CD-ROM or removable
//   drive whose folder is missing (no disc: hardIO).
// - A CD-ROM drive is read-only: HostPathForChange refuses every path on it with
//   CFileException(lockViolation, EROFS), the cause a write-protected disc gives, and every call
//   that creates, writes, deletes, renames or changes attributes goes through it.
// - Main thread only.

#include "platform/base/Exceptions.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Drive types, as GetDriveType answers them.
inline constexpr UINT DRIVE_UNKNOWN = 0;
inline constexpr UINT DRIVE_NO_ROOT_DIR = 1;
inline constexpr UINT DRIVE_REMOVABLE = 2;
inline constexpr UINT DRIVE_FIXED = 3;
inline constexpr UINT DRIVE_REMOTE = 4;
inline constexpr UINT DRIVE_CDROM = 5;
inline constexpr UINT DRIVE_RAMDISK = 6;

namespace platform {

struct DriveInfo {
    char letter = 'C'; // upper case
    UINT type = DRIVE_FIXED;
    std::string hostFolder;            // absolute
    std::optional<uint64_t> freeBytes; // from the table; else measured
    std::optional<uint64_t> totalBytes;
    std::string label;
};

class Machine {
public:
    // The machine in this root folder; creates the root and a default drive table when missing.
    explicit Machine(std::string rootFolder);
    Machine(const Machine&) = delete; // drives refer to the root by path; one owner
    Machine& operator=(const Machine&) = delete;

    const std::string& Root() const { return mRoot; }

    // Drives.
    // A drive query (these two, and every call that resolves a path or measures a drive) first reads
    // the table again when it changed on disk since this machine last read or wrote it. A pointer
    // from Drive is valid until the next drive query or change.
    const DriveInfo* Drive(char letter) const; // null when not in the table
    std::vector<DriveInfo> Drives() const;
    // Adds or replaces a drive and writes the table (another program's changes read first, and
    // kept). A relative folder is taken inside the root; the folder is created for fixed, network
    // and RAM drives.
    void MountDrive(DriveInfo drive);
    void UnmountDrive(char letter);
    // Free and total bytes (64-bit). False when the drive is missing or cannot be measured.
    bool DriveSpace(char letter, uint64_t* freeBytes, uint64_t* totalBytes) const;

    // The absolute, normalised Windows path ("C:\DIR\FILE.TXT" with the case given).
    std::string FullPath(const std::string& windowsPath) const;
    // The host path the Windows path stands for (see the contract). Components that do not exist
    // yet are appended as given, so the result also serves for creating.
    std::string HostPath(const std::string& windowsPath) const;
    // HostPath for a path about to be created, written, deleted, renamed or given attributes; a
    // path on a CD-ROM drive throws CFileException(lockViolation, EROFS).
    std::string HostPathForChange(const std::string& windowsPath) const;
    // Whether the path lies on a drive that cannot be written (a CD-ROM).
    bool IsWriteProtected(const std::string& windowsPath) const;
    // The Windows path of a host path inside some drive's folder, or empty; throws
    // CFileException(badPath) when a name on the way has no machine name.
    std::string WindowsPathOf(const std::string& hostPath) const;

    // Current drive and folder ("C:\" at start). Setting a folder that does not exist throws
    // CFileException(badPath).
    std::string CurrentDirectory() const;
    void SetCurrentDirectory(const std::string& windowsPath);
    char CurrentDrive() const { return mCurrentDrive; }

    // The program file's path (set by the program at start; default "C:\TSQ\TSQ.EXE").
    std::string ModuleFileName() const { return mModuleFileName; }
    void SetModuleFileName(const std::string& windowsPath) { mModuleFileName = FullPath(windowsPath); }

    // Whether the path, resolved on its drive, passes through a symbolic link at any of its
    // existing components (the last one included). A path the machine refuses throws.
    bool PathHasLink(const std::string& windowsPath) const;
    // Whether this is the per-user machine (no TSQ_MACHINE_ROOT).
    bool IsPerUserMachine() const;

    // The host paths of the files a running Windows holds open (FilesInUse.h).
    std::set<std::string>& FilesInUse() { return mFilesInUse; }

private:
    // What the table on disk looked like when this machine last read or wrote it: another
    // program's change shows in its time, size or file (a table is replaced whole).
    struct TableStamp {
        int64_t seconds = 0;
        int64_t nanoseconds = 0;
        uint64_t size = 0;
        uint64_t file = 0;
        bool operator==(const TableStamp&) const = default;
    };
    std::string TablePath() const;
    std::optional<TableStamp> TableStampNow() const;
    void LoadTable() const;
    void RefreshTable() const;
    void SaveTable() const;
    // `path`: the full Windows path, for the error a name may cause.
    std::string ResolveOnDrive(const DriveInfo& drive, const std::vector<std::string>& parts, const std::string& path) const;

    std::string mRoot;
    // The drives are the table on disk as last read: a drive query reads it again when it changed.
    mutable std::vector<DriveInfo> mDrives;
    mutable std::optional<TableStamp> mTableStamp;
    char mCurrentDrive = 'C';
    std::string mCurrentFolders[26]; // per drive, "\" + folder path without a trailing '\'
    std::string mModuleFileName = "C:\\TSQ\\TSQ.EXE";
    std::set<std::string> mFilesInUse;
    mutable bool mTableWritable = true; // false: unreadable, or damaged and not kept beside itself
};

// A machine name as the host holds it (see the contract); throws CFileException(badPath) naming
// the path when the name has a byte the code page gives no character.
std::string HostNameOf(const std::string& machineName, const std::string& path);
// The machine name of a host name (see the contract); nullopt when the code page cannot hold it.
std::optional<std::string> MachineNameOf(const std::string& hostName);

// The machine in use: made from the setting on first use. In a headless run without the setting it
// throws CNotSupportedException instead of using the per-user machine (tests use
// ScopedTestMachine).
Machine& CurrentMachine();
// Replaces the machine in use (null: the setting's, made again on next use) and returns the
// previous one.
std::unique_ptr<Machine> SetCurrentMachine(std::unique_ptr<Machine> machine);

// For test fixtures that lay out a disc's files through machine paths: while one lives, CD-ROM
// drives accept changes. No program makes one.
class ScopedDiscPressing {
public:
    ScopedDiscPressing();
    ~ScopedDiscPressing();
    ScopedDiscPressing(const ScopedDiscPressing&) = delete; // counts one pressing
    ScopedDiscPressing& operator=(const ScopedDiscPressing&) = delete;
};

// A machine in a fresh temporary root for one test, with the default table; removed with
// everything in it afterwards, and the previous machine restored.
class ScopedTestMachine {
public:
    ScopedTestMachine();
    ~ScopedTestMachine();
    ScopedTestMachine(const ScopedTestMachine&) = delete; // owns the temporary root
    ScopedTestMachine& operator=(const ScopedTestMachine&) = delete;
    Machine& Get() { return *mMachine; }
    Machine* operator->() { return mMachine; }
    const std::string& Root() const { return mRoot; }
    // A host folder inside the root for a stand-in drive, mounted under the letter.
    std::string MountFolder(char letter, UINT type, const std::string& folderName, std::optional<uint64_t> freeBytes = {},
                            std::optional<uint64_t> totalBytes = {}, const std::string& label = {});

private:
    std::string mRoot;
    Machine* mMachine;
    std::unique_ptr<Machine> mPrevious;
};

} // namespace platform

// Drives and folders, Win32 style. Roots are "X:\" (null: the current drive).
DWORD GetLogicalDrives(); // bit 0 = A:
UINT GetDriveType(const char* root);
// 32-bit figures as the old call gave them: 512-byte sectors, 64 per cluster, at most 65535
// clusters (so never more than about 2 GB, and their product never overflows 32 bits).
BOOL GetDiskFreeSpace(const char* root, DWORD* sectorsPerCluster, DWORD* bytesPerSector, DWORD* freeClusters,
                      DWORD* totalClusters);
BOOL GetDiskFreeSpaceEx(const char* root, uint64_t* freeToCaller, uint64_t* totalBytes, uint64_t* totalFree);
BOOL GetVolumeInformation(const char* root, char* labelBuffer, DWORD labelSize, DWORD* serialNumber, DWORD* maxComponentLength,
                          DWORD* fileSystemFlags, char* fileSystemName, DWORD fileSystemNameSize);
DWORD GetCurrentDirectory(DWORD size, char* buffer); // length copied; the needed size when too small
BOOL SetCurrentDirectory(const char* path);
UINT GetWindowsDirectory(char* buffer, UINT size); // "C:\WINDOWS"
UINT GetSystemDirectory(char* buffer, UINT size);  // "C:\WINDOWS\SYSTEM" (NT: SYSTEM32)
DWORD GetModuleFileName(void* module, char* buffer, DWORD size);
