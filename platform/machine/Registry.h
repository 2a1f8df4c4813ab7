#pragma once
// The registry the five programs share, shaped after the Win32 registry calls they make. The tree
// lives in files inside the machine root: "Registry.dat" for ordinary keys and "Registry.vol" for
// volatile keys, which a machine restart clears. Every call reads the files afresh under a file
// lock and every change is written to a temporary file and renamed into place, so several
// programs (processes) may use the registry at once without losing or tearing a value.
//
// Key and value names compare case-insensitively and keep their case. Deleting a key deletes the
// keys and values under it. Open keys are handles to a path: a key deleted by someone else makes
// calls on its handle answer ERROR_KEY_DELETED. Results are Win32 error codes (ERROR_SUCCESS = 0).
// Any thread may call; the handle table has its own lock.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/WinErrors.h"
#include "platform/base/WinTypes.h"

struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
using REGSAM = DWORD;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(uintptr_t(0x80000000));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(uintptr_t(0x80000001));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(uintptr_t(0x80000002));
inline HKEY const HKEY_USERS = reinterpret_cast<HKEY>(uintptr_t(0x80000003));
inline HKEY const HKEY_CURRENT_CONFIG = reinterpret_cast<HKEY>(uintptr_t(0x80000005));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_OPTION_VOLATILE = 1;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Opens an existing key. `subKey` null or empty opens the key itself again.
LONG RegOpenKeyEx(HKEY key, const char* subKey, DWORD options, REGSAM access, PHKEY result);
LONG RegOpenKey(HKEY key, const char* subKey, PHKEY result);
// Opens or creates a key and every missing key on the way. A volatile key's children must be
// volatile (ERROR_CHILD_MUST_BE_VOLATILE otherwise). `disposition` may be null.
LONG RegCreateKeyEx(HKEY key, const char* subKey, DWORD reserved, char* keyClass, DWORD options, REGSAM access, void* security,
                    PHKEY result, DWORD* disposition);
LONG RegCreateKey(HKEY key, const char* subKey, PHKEY result);
LONG RegCloseKey(HKEY key);

// Reads a value. `name` null or empty is the key's default value. With `data` null only the size
// is returned in *dataSize; a buffer smaller than the value gives ERROR_MORE_DATA and the size.
LONG RegQueryValueEx(HKEY key, const char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* dataSize);
// Stores exactly `dataSize` bytes under the name (strings: the caller says whether the terminator counts).
LONG RegSetValueEx(HKEY key, const char* name, DWORD reserved, DWORD type, const BYTE* data, DWORD dataSize);
LONG RegDeleteValue(HKEY key, const char* name);
// Deletes the subkey with everything under it. An empty `subKey` is refused.
LONG RegDeleteKey(HKEY key, const char* subKey);

// Subkey number `index` in creation order; ERROR_NO_MORE_ITEMS past the last, ERROR_MORE_DATA
// when `nameSize` characters cannot hold the name and its terminator.
LONG RegEnumKey(HKEY key, DWORD index, char* name, DWORD nameSize);
// Counts of subkeys and values and the longest names and data; every output may be null.
LONG RegQueryInfoKey(HKEY key, char* keyClass, DWORD* classSize, DWORD* reserved, DWORD* subKeys, DWORD* maxSubKeyLen,
                     DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen, void* securityDescriptor,
                     void* lastWriteTime);

namespace platform {

// The folder that holds the registry files. Empty (the default): the root of the machine in use
// (Machine.h), so a ScopedTestMachine brings a fresh registry. Tests may also name a folder.
void SetRegistryFolder(const std::string& hostFolder);
std::string RegistryFolder();

// Forgets every volatile key, as a restart of the machine does. Also happens by itself when the
// volatile file was written during an earlier boot of the host.
void ClearVolatileRegistry();

} // namespace platform
