/*
 * Collects resources in memory and lays them out as one library image; it also parses the text
 * lists that name such resources. A list goes through ParseElfPackList, then AddElfPackItems loads
 * each host file into the writer, and WriteFile builds and stores the result. Entries stay in the
 * order they were added until Build sorts them, so the order of a list has no effect on the file.
 * A list is parsed completely before AddElfPackItems opens a file, so a syntax error shows up
 * before any reading.
 */
#include "engine/foundation/ElfWriter.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/foundation/ElfLibraryFormat.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"

void TElfWriter::Add(uint32_t type, int32_t id, std::vector<uint8_t> bytes) {
    if (Has(type, id))
        throw CResourceException("duplicate resource in library");
    mEntries.push_back(Entry{type, id, std::move(bytes)});
}

bool TElfWriter::Has(uint32_t type, int32_t id) const {
    return std::any_of(mEntries.begin(), mEntries.end(), [&](const Entry& e) { return e.type == type && e.id == id; });
}

std::vector<uint8_t> TElfWriter::Build() const {
    // Pointers are sorted instead of entries, which leaves mEntries untouched in this const method
    // and avoids copying the resource bytes. They stay valid because nothing is added during the
    // build.
    std::vector<const Entry*> sorted;
    sorted.reserve(mEntries.size());
    for (const Entry& e : mEntries)
        sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(),
              [](const Entry* a, const Entry* b) { return CompareElfKey(a->type, a->id, b->type, b->id) < 0; });

    const uint64_t directoryOffset = kElfHeaderSize;
    uint64_t total = directoryOffset + uint64_t(sorted.size()) * kElfEntrySize;
    for (const Entry* e : sorted)
        total += e->bytes.size();
    // This test must come before the narrowing casts below: no count, size or offset exceeds
    // total, so each then fits 32 bits.
    if (total > UINT32_MAX)
        throw CResourceException("library larger than 4 GB");

    const bool big = mBigEndian;
    // The zero fill supplies the header's unused words, which are not written below.
    std::vector<uint8_t> file(size_t(total), 0);
    uint8_t* h = file.data();
    h[0] = 'E';
    h[1] = 'L';
    h[2] = 'F';
    h[3] = ' ';
    // Big-endian 1 is stored as 00 01. A reader that takes the word as little-endian sees 0x0100,
    // which is still non-zero, so the flag works before the order is known.
    WriteElfU16(h + 4, big ? 1 : 0, big);
    WriteElfU16(h + 12, mVersion, big);
    WriteElfU32(h + 16, uint32_t(sorted.size()), big);
    WriteElfU32(h + 24, uint32_t(directoryOffset), big);

    // Data starts right after the directory and is packed without padding. Two resources of 5 and
    // 3 bytes get offsets 92 + 40 = 132 and 137, and the file ends at 140.
    uint64_t dataOffset = directoryOffset + uint64_t(sorted.size()) * kElfEntrySize;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const Entry& e = *sorted[i];
        uint8_t* p = h + directoryOffset + i * kElfEntrySize;
        WriteElfU32(p, e.type, true); // the type is always its characters in reading order
        WriteElfU32(p + 4, uint32_t(e.id), big);
        WriteElfU32(p + 8, 0, big);
        WriteElfU32(p + 12, uint32_t(e.bytes.size()), big);
        WriteElfU32(p + 16, uint32_t(dataOffset), big);
        std::copy(e.bytes.begin(), e.bytes.end(), file.begin() + std::ptrdiff_t(dataOffset));
        dataOffset += e.bytes.size();
    }
    return file;
}

uint32_t ParseElfTypeText(const std::string& text) {
    if (text.empty() || text.size() > 4)
        throw CUserException("a resource type has one to four characters: '" + text + "'");
    uint32_t code = 0;
    // The loop runs four times whatever the length, so short text is padded on the right: "IMG"
    // gives 0x494D4720.
    for (size_t i = 0; i < 4; ++i)
        code = (code << 8) | uint8_t(i < text.size() ? text[i] : ' ');
    return code;
}

// Build finishes before the write begins, so a library that is too large throws without touching
// the file at hostPath.
void TElfWriter::WriteFile(const std::string& hostPath) const { platform::WriteHostFileAtomic(hostPath, Build()); }

namespace {

std::string Trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

[[noreturn]] void LineError(int line, const std::string& what) {
    throw CUserException("line " + std::to_string(line) + ": " + what);
}

} // namespace

std::vector<TElfPackItem> ParseElfPackList(const std::string& text, const std::string& baseFolder) {
    std::vector<TElfPackItem> items;
    size_t pos = 0;
    int lineNumber = 0;
    // With <=, text ending in a newline yields one more, empty line, which is skipped. The loop
    // ends because pos becomes text.size() + 1 after the last line.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = Trimmed(text.substr(pos, end - pos));
        pos = end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#')
            continue;

        size_t at = 0;
        std::string typeText;
        // The quoted form lets a type contain blanks, which would otherwise end it. An empty pair
        // of quotes gets through here and is rejected by ParseElfTypeText.
        if (line[0] == '\'') {
            const size_t close = line.find('\'', 1);
            if (close == std::string::npos)
                LineError(lineNumber, "unclosed quote in the type");
            typeText = line.substr(1, close - 1);
            at = close + 1;
        } else {
            at = line.find_first_of(" \t");
            typeText = line.substr(0, at);
        }
        TElfPackItem item;
        // ParseElfTypeText knows nothing of lines, so its error is caught and thrown again with
        // the line number in front.
        try {
            item.type = ParseElfTypeText(typeText);
        } catch (const CUserException& e) {
            LineError(lineNumber, e.what());
        }

        // A line holding only a type leaves at as npos, and substr(npos) would throw
        // std::out_of_range instead of a line error; the same guard protects the file name below.
        const std::string rest = Trimmed(at == std::string::npos ? std::string() : line.substr(at));
        const size_t idEnd = rest.find_first_of(" \t");
        const std::string idText = rest.substr(0, idEnd);
        // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
        // reject a good id.
        errno = 0;
        char* stop = nullptr;
        const long long id = std::strtoll(idText.c_str(), &stop, 10);
        // Each test catches a different case: empty text also stops at a terminator, "12x" stops
        // at the x, and 2147483648 parses as a long long but exceeds 32 bits.
        if (idText.empty() || *stop != '\0' || errno == ERANGE || id < INT32_MIN || id > INT32_MAX)
            LineError(lineNumber, "the id must be a 32-bit integer: '" + idText + "'");
        item.id = int32_t(id);

        // Only the outer blanks are trimmed, so a file name may contain spaces.
        const std::string file = Trimmed(idEnd == std::string::npos ? std::string() : rest.substr(idEnd));
        if (file.empty())
            LineError(lineNumber, "no file named");
        item.hostPath = (file[0] == '/' || baseFolder.empty()) ? file : baseFolder + "/" + file;
        items.push_back(std::move(item));
    }
    return items;
}

// An exception part-way leaves the items before it in the writer.
void AddElfPackItems(TElfWriter& writer, const std::vector<TElfPackItem>& items) {
    for (const TElfPackItem& item : items)
        writer.Add(item.type, item.id, platform::ReadHostFile(item.hostPath));
}
