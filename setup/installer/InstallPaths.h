#pragma once
// The installer's path and file helpers, shared with the uninstaller.

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <string>

// The system's path limit: a path holds at most 259 characters.
inline constexpr size_t kMaxPathChars = 260;

// The maker's name: its key under HKEY_LOCAL_MACHINE\Software, its Start Menu group and its
// default home in the program-files folder are named after it.
inline constexpr const char* kMakerName = "Corvane";
// HKEY_LOCAL_MACHINE\Software\<maker>.
inline const std::string kMakerKey = std::string("Software\\") + kMakerName;

// The folder is the text before the path's last backslash, the name the text after it; a path
// without a backslash has an empty folder and is all name.
void SplitPathName(const char* path, std::string* folder, std::string* name);
// SetFileAttributes(FILE_ATTRIBUTE_NORMAL).
BOOL ClearFileAttributes(const char* path);
// True for an existing file or folder.
BOOL FileExists(const char* path);
// The name a file that cannot be replaced now is installed under: everything from the first '.'
// on replaced by ".tmp" (".tmp" appended to a name without a dot).
std::string InUseName(const std::string& name);
