/*
 * Keeps a text table of attribute bits by host path, reading it afresh for each request and
 * rewriting it whole after a change. Store, Forget and Move load the table, edit it in memory and
 * pass it to Save together with the `writable` flag from LoadTable. That flag has to travel with
 * the table, because it stops a damaged file from being overwritten when no copy of it could be
 * kept. Lookup works on a table already loaded, which spares a caller with many paths from reading
 * the file each time.
 */
#include "platform/machine/AttributeStoreInternal.h"

#include "platform/base/HostFiles.h"
#include "platform/machine/DamageReport.h"
#include "platform/machine/Machine.h"
#include "platform/machine/OwnLines.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace platform::attributes {
namespace {

std::string TablePath() { return CurrentMachine().Root() + "/attributes.txt"; }

// The slash test keeps siblings apart: "/r/ab" starts with "/r/a" but is not under it.
bool Under(const std::string& path, const std::string& folder) {
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

// Throws before anything is written when the table is not writable, so the change is lost but the
// file stays.
void Save(const Table& table, bool writable) {
    if (!writable)
        throw CFileException(CFileException::accessDenied, -1, TablePath(),
                             "a damaged table that could not be kept is not written over");
    std::string text;
    char bits[16];
    for (const auto& [path, value] : table) {
        // Value 0x22 for "/r/a" becomes "00000022 /r/a", the fixed columns LoadTable checks for.
        std::snprintf(bits, sizeof bits, "%08X ", static_cast<unsigned>(value));
        text += bits + path + "\n";
    }
    WriteHostFileAtomic(TablePath(), text.data(), text.size());
}

// The table as stored; `writable` false when a damaged table could not be kept beside itself
// (then it is not written over). A damaged line is reported and loses only itself; a table that
// cannot be read throws CFileException and is never written.
Table LoadTable(bool* writable) {
    Table table;
    *writable = true;
    const std::string path = TablePath();
    if (!HostPathExists(path))
        return table;
    const std::vector<uint8_t> bytes = ReadOwnFile(path);
    const std::vector<DamagedLine> damage = ReadOwnLines(bytes, [&](OwnLine& own) {
        const std::string& line = own.Text();
        if (line.empty())
            return;
        // The length test comes first, so that positions 8 and 9 exist when they are read.
        const bool hexDigits = line.size() >= 10 && line[8] == ' ' && std::all_of(line.begin(), line.begin() + 8, [](char c) {
                                   return std::isxdigit(static_cast<unsigned char>(c));
                               });
        if (!hexDigits || line[9] != '/') {
            own.Damaged("expected eight hex digits, a blank and a host path");
            return;
        }
        // If a path appears twice, the later line wins.
        table[line.substr(9)] = static_cast<DWORD>(std::strtoul(line.substr(0, 8).c_str(), nullptr, 16));
    });
    // An empty answer means that no copy was kept.
    if (!damage.empty())
        *writable = !ReportDamagedFile(path, bytes, damage).empty();
    return table;
}

} // namespace

// Readers ignore the flag: the undamaged lines are still good to use.
Table Load() {
    bool writable = true;
    return LoadTable(&writable);
}

std::optional<DWORD> Lookup(const Table& table, const std::string& hostPath) {
    auto it = table.find(hostPath);
    if (it == table.end())
        return std::nullopt;
    return it->second;
}

std::optional<DWORD> Stored(const std::string& hostPath) { return Lookup(Load(), hostPath); }

void Store(const std::string& hostPath, DWORD bits) {
    bool writable = true;
    Table table = LoadTable(&writable);
    table[hostPath] = bits;
    Save(table, writable);
}

void Forget(const std::string& hostPath) {
    bool writable = true;
    Table table = LoadTable(&writable);
    bool changed = false;
    for (auto it = table.begin(); it != table.end();) {
        if (Under(it->first, hostPath)) {
            it = table.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    // With no match nothing is saved, so forgetting an unknown path does not throw even when the
    // table is not writable.
    if (changed)
        Save(table, writable);
}

void Move(const std::string& fromHost, const std::string& toHost) {
    bool writable = true;
    Table table = LoadTable(&writable);
    // Moved lines wait here, because inserting them into `table` during the loop could let the
    // second branch erase them as old lines of the target.
    Table moved;
    bool changed = false;
    for (auto it = table.begin(); it != table.end();) {
        if (Under(it->first, fromHost)) {
            // Moving "/r/a" to "/r/b" turns "/r/a/x" into "/r/b" + "/x"; the path itself leaves an
            // empty rest.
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
        Save(table, writable);
}

} // namespace platform::attributes
