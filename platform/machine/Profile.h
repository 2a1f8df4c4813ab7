#pragma once
// INI files ("profiles"), shaped after the Win32 profile calls. The files are real files on the
// machine's drives: a name without a folder lives in the Windows folder (C:\WINDOWS), WIN.INI is
// the profile of GetProfileString/WriteProfileString. Sections and keys compare without regard to
// case; a value's surrounding blanks (and one pair of double quotes) are not part of it.
//
// Every write rewrites the file through a temporary file and a rename, keeping the other lines as
// they were. A path of 260 characters or more is refused (reads give the default, writes FALSE),
// never cut. Values are kept whole however long; the buffer calls copy what fits and terminate it,
// the std::string calls return everything. Main thread only.

#include <string>
#include <vector>

#include "platform/base/WinTypes.h"

// Section null: every section name; key null: every key of the section (each terminated, with one
// more terminator at the end). Otherwise the value, or the default (null: empty). Returns the
// characters copied without the terminator (size - 1 when cut; size - 2 for cut lists).
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, DWORD size,
                              const char* fileName);
// The value's leading decimal number (a leading '-' allowed), or the default when the key is absent.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* fileName);
// Key null deletes the section; value null deletes the key; all three null only flushes (TRUE).
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* fileName);

// The same over WIN.INI.
DWORD GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer, DWORD size);
UINT GetProfileInt(const char* section, const char* key, int defaultValue);
BOOL WriteProfileString(const char* section, const char* key, const char* value);

namespace platform {

// The whole value, or the default (the file missing or refused included).
std::string ReadProfileString(const std::string& section, const std::string& key, const std::string& defaultValue,
                              const std::string& fileName);
// Whether the key is present in the section (even with an empty value).
bool ProfileHasKey(const std::string& section, const std::string& key, const std::string& fileName);

} // namespace platform
