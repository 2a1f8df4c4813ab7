#pragma once
// The file attributes a Linux file system cannot hold (hidden, system, archive, and read-only on
// folders) are kept by the machine in the table "attributes.txt" in its root: one line per path,
// eight hex digits and the host path. A path without a line has the attributes its file system
// gives it. The table follows deletes and moves made through the layer. Main thread only.

#include "platform/base/WinTypes.h"

#include <map>
#include <optional>
#include <string>

namespace platform::attributes {

using Table = std::map<std::string, DWORD>; // host path -> stored bits

Table Load();
std::optional<DWORD> Lookup(const Table& table, const std::string& hostPath);
std::optional<DWORD> Stored(const std::string& hostPath);
// Keeps the bits for the path (a line is kept even for 0: "nothing but normal").
void Store(const std::string& hostPath, DWORD bits);
// Drops the path and everything under it.
void Forget(const std::string& hostPath);
// Moves the lines of the path and of everything under it to the new path.
void Move(const std::string& fromHost, const std::string& toHost);

} // namespace platform::attributes
