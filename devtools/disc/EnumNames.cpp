#include "devtools/disc/EnumNames.h"

#include "platform/base/HostFiles.h"

#include <cctype>
#include <cstdlib>

namespace disc {

void TEnumNames::Load(const std::string& text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != 'k')
            continue;
        const size_t nameEnd = line.find_first_of(" =", i);
        if (nameEnd == std::string::npos)
            continue;
        const size_t eq = line.find('=', nameEnd);
        if (eq == std::string::npos)
            continue;
        const std::string name = line.substr(i, nameEnd - i);
        const char* digits = line.c_str() + eq + 1;
        char* after = nullptr;
        const long long value = std::strtoll(digits, &after, 10);
        if (after == digits)
            continue;
        while (*after == ' ')
            ++after;
        if (*after != ',' && *after != '\0')
            continue;
        mValues[name] = int32_t(value);
    }
}

void TEnumNames::LoadFile(const std::string& hostPath) {
    const std::vector<uint8_t> bytes = platform::ReadHostFile(hostPath);
    Load(std::string(bytes.begin(), bytes.end()));
}

std::optional<int32_t> TEnumNames::Find(const std::string& name) const {
    const auto it = mValues.find(name);
    if (it == mValues.end())
        return std::nullopt;
    return it->second;
}

} // namespace disc
