#pragma once
// Shared by the substitutes of platform/mmsystem; not for other folders.

#include <algorithm>
#include <cctype>
#include <string>

namespace platform::mmsystem_internal {

// Whether a library name asked for names the library `base` (lower case): the name in any case,
// with or without ".dll".
inline bool IsLibraryName(const char* name, const char* base) {
    if (!name)
        return false;
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const std::string want(base);
    return lower == want || lower == want + ".dll";
}

} // namespace platform::mmsystem_internal
