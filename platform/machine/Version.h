#pragma once
// The version library's installer calls, shaped after VerFindFile and VerInstallFile, over the
// machine's files, and the version stamps they compare.
//
// Version stamps
// - An emulated executable (Process.h) carries its "version" line; its type is VFT_APP, its
//   language 0x0409 and its code page 1252.
// - A library stand-in (a DLL, a driver or a font the disc installs) is a small text file of its
//   own kind, written by WriteLibraryStandIn:
//       TSQ-LIBRARY 1
//       version 4.0.0.950
//       type dll            (dll | drv | font; optional, default dll)
//       language 0409       (four hex digits; optional, default 0409)
//       codepage 1252       (decimal; optional, default 1252)
//   Lines end in LF or CR LF; blank lines and '#' lines are skipped; other keys, repeated keys or
//   bad values make the file damaged (no stamp).
// - Every other file (pictures, sounds, texts, damaged stamps) has no stamp.
//
// VerFindFile
// - The recommended folder: the system folder for a shared file (VFFF_ISSHAREDFILE), otherwise
//   the application folder. It depends only on the flags, so the installer and the uninstaller
//   find the same folder for the same file.
// - The current folder: the folder of a copy already there, looked for in the recommended folder
//   first, then (shared files) the Windows folder and the application folder; empty when none.
//   VFF_CURNEDEST when it differs from the recommended folder; VFF_FILEINUSE when that copy is in
//   use (FilesInUse.h); VFF_BUFFTOOSMALL when a buffer is too small (its length is then set to
//   the size needed).
//
// VerInstallFile
// 1. Copies <source folder>\<source name> into a temporary file of the destination folder
//    (named "VER<hex>.TMP", the name alone handed back in the buffer). Failures:
//    VIF_CANNOTREADSRC (no source, or unreadable), VIF_OUTOFSPACE (the destination drive's free
//    bytes are fewer than the file's), VIF_ACCESSVIOLATION (the folder refuses the file),
//    VIF_CANNOTCREATE (no such folder, or any other failure), VIF_BUFFTOOSMALL (the name does not
//    fit; no temporary file is left).
// 2. Unless VIFF_FORCEINSTALL: compares the stamps of the new file and of the copy in the current
//    folder (the destination folder when the current one is empty). A copy that cannot be read is
//    VIF_CANNOTREADDST. When both carry stamps: an existing copy of a higher version gives
//    VIF_SRCOLD, another type VIF_DIFFTYPE, another language VIF_DIFFLANG, another code page
//    VIF_DIFFCODEPG, each with VIF_MISMATCH; the file is not installed.
// 3. Replaces <destination folder>\<destination name> by the temporary file: a copy in use gives
//    VIF_FILEINUSE, a read-only one VIF_WRITEPROT, one that cannot be deleted VIF_CANNOTDELETE
//    (VIF_SHARINGVIOLATION when the system reports a sharing violation), a failed rename
//    VIF_CANNOTRENAME.
// 4. Without VIFF_DONTDELETEOLD, a copy in another current folder is deleted afterwards
//    (VIF_CANNOTDELETECUR when it cannot be).
// Whenever the function returns with the temporary file still there it sets VIF_TEMPFILE; the
// caller deletes it. VIF_OUTOFMEMORY is never set by the machine (a fake may script it).
//
// Both calls go through the installed VersionFunctions (a seam: tests script result bits with a
// fake); null is the machine's own. Main thread only.

#include "platform/base/Seam.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <optional>
#include <string>

inline constexpr DWORD VFFF_ISSHAREDFILE = 0x0001;
inline constexpr DWORD VFF_CURNEDEST = 0x0001;
inline constexpr DWORD VFF_FILEINUSE = 0x0002;
inline constexpr DWORD VFF_BUFFTOOSMALL = 0x0004;

inline constexpr DWORD VIFF_FORCEINSTALL = 0x0001;
inline constexpr DWORD VIFF_DONTDELETEOLD = 0x0002;

inline constexpr DWORD VIF_TEMPFILE = 0x00000001;
inline constexpr DWORD VIF_MISMATCH = 0x00000002;
inline constexpr DWORD VIF_SRCOLD = 0x00000004;
inline constexpr DWORD VIF_DIFFLANG = 0x00000008;
inline constexpr DWORD VIF_DIFFCODEPG = 0x00000010;
inline constexpr DWORD VIF_DIFFTYPE = 0x00000020;
inline constexpr DWORD VIF_WRITEPROT = 0x00000040;
inline constexpr DWORD VIF_FILEINUSE = 0x00000080;
inline constexpr DWORD VIF_OUTOFSPACE = 0x00000100;
inline constexpr DWORD VIF_ACCESSVIOLATION = 0x00000200;
inline constexpr DWORD VIF_SHARINGVIOLATION = 0x00000400;
inline constexpr DWORD VIF_CANNOTCREATE = 0x00000800;
inline constexpr DWORD VIF_CANNOTDELETE = 0x00001000;
inline constexpr DWORD VIF_CANNOTRENAME = 0x00002000;
inline constexpr DWORD VIF_CANNOTDELETECUR = 0x00004000;
inline constexpr DWORD VIF_OUTOFMEMORY = 0x00008000;
inline constexpr DWORD VIF_CANNOTREADSRC = 0x00010000;
inline constexpr DWORD VIF_CANNOTREADDST = 0x00020000;
inline constexpr DWORD VIF_BUFFTOOSMALL = 0x00040000;

// File types of a stamp.
inline constexpr DWORD VFT_UNKNOWN = 0;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;
inline constexpr DWORD VFT_DRV = 3;
inline constexpr DWORD VFT_FONT = 4;

DWORD VerFindFile(DWORD flags, const char* fileName, const char* windowsDir, const char* appDir, char* curDir, UINT* curDirLen,
                  char* destDir, UINT* destDirLen);
DWORD VerInstallFile(DWORD flags, const char* srcFileName, const char* destFileName, const char* srcDir, const char* destDir,
                     const char* curDir, char* tmpFile, UINT* tmpFileLen);

namespace platform {

struct VersionStamp {
    uint16_t version[4] = {0, 0, 0, 0}; // most significant first
    DWORD type = VFT_UNKNOWN;
    uint16_t language = 0x0409;
    uint16_t codePage = 1252;
};

// The file's stamp (see above); nullopt for a file without one. Throws CFileException when the
// file cannot be read.
std::optional<VersionStamp> ReadVersionStamp(const std::string& windowsPath);
// Writes a library stand-in with the stamp (type VFT_DLL, VFT_DRV or VFT_FONT); folders must
// exist. Throws CFileException.
void WriteLibraryStandIn(const std::string& windowsPath, const VersionStamp& stamp);

class VersionFunctions {
public:
    virtual ~VersionFunctions() = default;
    virtual DWORD FindFile(DWORD flags, const char* fileName, const char* windowsDir, const char* appDir, char* curDir,
                           UINT* curDirLen, char* destDir, UINT* destDirLen) = 0;
    virtual DWORD InstallFile(DWORD flags, const char* srcFileName, const char* destFileName, const char* srcDir,
                              const char* destDir, const char* curDir, char* tmpFile, UINT* tmpFileLen) = 0;
};

// The machine's own calls (what a fake may pass a call on to).
VersionFunctions& MachineVersionFunctions();
VersionFunctions* SetVersionFunctions(VersionFunctions* functions);
using ScopedVersionFunctions = ScopedSeam<&SetVersionFunctions>;

} // namespace platform
