#pragma once
// Builds "ELF " resource library files: the header, the sorted directory and the resources' bytes,
// in the layout ElfLibraryFormat.h describes. Big-endian unless asked otherwise (the little-endian
// form exists for tests of the reader's byte-order word). The stand-in disc and the tests' fixtures
// are made with it.

#include <cstdint>
#include <string>
#include <vector>

class TElfWriter {
public:
    // Adds one resource. The same (type, id) twice throws CResourceException: the reader's binary
    // search could find either copy.
    void Add(uint32_t type, int32_t id, std::vector<uint8_t> bytes);
    bool Has(uint32_t type, int32_t id) const;
    size_t Count() const { return mEntries.size(); }

    void SetVersion(uint8_t major, uint8_t minor) { mVersion = uint16_t((major << 8) | minor); }
    void SetBigEndian(bool big) { mBigEndian = big; }

    // The whole file. Throws CResourceException when it would not fit 32-bit offsets.
    std::vector<uint8_t> Build() const;
    // Builds the file and writes it at a host path (a temporary file renamed into place).
    void WriteFile(const std::string& hostPath) const;

private:
    struct Entry {
        uint32_t type;
        int32_t id;
        std::vector<uint8_t> bytes;
    };
    std::vector<Entry> mEntries;
    uint16_t mVersion = 0x0100;
    bool mBigEndian = true;
};

// Parses a four-character type as written on a command line or in a list file: one to four
// characters, padded with spaces ("IMG" is 'IMG '). Throws CUserException when empty or longer.
uint32_t ParseElfTypeText(const std::string& text);

// One line of an elfpack list: a resource and the host file that holds its bytes.
struct TElfPackItem {
    uint32_t type = 0;
    int32_t id = 0;
    std::string hostPath;
};

// Parses an elfpack list: one resource per line, "TYPE ID FILE". TYPE is one to four characters,
// padded with spaces, or quoted to keep its spaces ('IMG '); ID a decimal 32-bit integer; FILE the
// rest of the line, relative to `baseFolder` unless it starts with '/'. Blank lines and lines
// starting with '#' are skipped. Throws CUserException naming the line of the first error.
std::vector<TElfPackItem> ParseElfPackList(const std::string& text, const std::string& baseFolder);
// Adds every item's file to the writer. Throws CFileException for an unreadable file.
void AddElfPackItems(TElfWriter& writer, const std::vector<TElfPackItem>& items);
