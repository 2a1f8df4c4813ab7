#include "platform/machine/AttributeStoreInternal.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace platform::attributes {
namespace {

std::string TablePath() { return CurrentMachine().Root() + "/attributes.txt"; }

bool Under(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

void Save(const Table& table) {
    std::string text;
    char bits[16];
    for (const auto& [path, value] : table) {
        std::snprintf(bits, sizeof bits, "%08X ", static_cast<unsigned>(value));
        text += bits + path + "\n";
    }
    WriteHostFileAtomic(TablePath(), text.data(), text.size());
}

} // namespace

Table Load() {
    Table table;
    if (!HostPathExists(TablePath()))
        return table;
    std::vector<uint8_t> bytes = ReadHostFile(TablePath());
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        // A damaged line is skipped: the path then has its file system's attributes.
        if (line.size() < 10 || line[8] != ' ')
            continue;
        const std::string digits = line.substr(0, 8);
        char* end = nullptr;
        unsigned long value = std::strtoul(digits.c_str(), &end, 16);
        if (!end || *end)
            continue;
        table[line.substr(9)] = static_cast<DWORD>(value);
    }
    return table;
}

std::optional<DWORD> Lookup(const Table& table, const std::string& hostPath) {
    auto it = table.find(hostPath);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

std::optional<DWORD> Stored(const std::string& hostPath) { return Lookup(Load(), hostPath); }

void Store(const std::string& hostPath, DWORD bits) {
    Table table = Load();
    table[hostPath] = bits;
    Save(table);
}

void Forget(const std::string& hostPath) {
    Table table = Load();
    bool changed = false;
    for (auto it = table.begin(); it != table.end();) {
        if (Under(it->first, hostPath)) {
            it = table.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed)
        Save(table);
}

void Move(const std::string& fromHost, const std::string& toHost) {
    Table table = Load();
    Table moved;
    bool changed = false;
    for (auto it = table.begin(); it != table.end();) {
        if (Under(it->first, fromHost)) {
            moved[toHost + it->first.substr(fromHost.size())] = it->second;
            it = table.erase(it);
            changed = true;
        } else if (Under(it->first, toHost)) {
            it = table.erase(it); // what the move replaces loses its lines
            changed = true;
        } else {
            ++it;
        }
    }
    table.insert(moved.begin(), moved.end());
    if (changed)
        Save(table);
}

} // namespace platform::attributes
