/*
 * Hashes a run of bytes through a 256-entry table that is built on the first call and kept. The
 * caller supplies the starting value h, and an empty run returns it unchanged unless a short-key
 * case applies.
 */
#include "engine/foundation/Checksum.h"

#include <cstring>

namespace {

const uint32_t* HashTable() {
    static uint32_t table[256];
    static bool built = false;
    if (!built) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t entry = i;
            // Index 128 shifts down to 1 in seven steps; the eighth makes it 0xEDB88320.
            for (int bit = 0; bit < 8; ++bit)
                entry = (entry & 1u) ? (entry >> 1) ^ 0xEDB88320u : entry >> 1;
            table[i] = entry;
        }
        built = true;
    }
    return table;
}

} // namespace

uint32_t Crc32Hash(const void* bytes, uint32_t n, uint32_t h) {
    const uint32_t* table = HashTable();
    const auto* data = static_cast<const uint8_t*>(bytes);
    if (h == 0xFFFFFFFFu) {
        // Short keys hash to themselves.
        if (n == 1)
            return data[0];
        if (n == 2) {
            uint16_t word;
            // Copied bytewise because the key may be unaligned.
            std::memcpy(&word, data, 2);
            return word;
        }
        if (n == 4) {
            uint32_t word;
            std::memcpy(&word, data, 4);
            return word;
        }
    }
    for (uint32_t i = 0; i < n; ++i)
        h = (h >> 8) ^ table[(data[i] ^ h) & 0xFFu];
    return h;
}
