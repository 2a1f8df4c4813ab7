/*
 * Checks byte swaps, four-character codes and the CRC-32 hash against fixed values. The byte-order
 * tests compare stored bytes with constants, while the checksum tests fix the start value, the
 * table and the short keys that come back unchanged.
 */
#include "engine/foundation/ByteOrder.h"
#include "engine/foundation/Checksum.h"
#include "platform/base/ByteReader.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ByteOrder, FourCharacterCodesTable) {
    struct {
        uint32_t code;
        uint32_t value;
        uint8_t stored[4];
    } cases[] = {
        {'IMG ', 0x494D4720, {0x49, 0x4D, 0x47, 0x20}},
        {'ELF ', 0x454C4620, {0x45, 0x4C, 0x46, 0x20}},
        {'#WAV', 0x23574156, {0x23, 0x57, 0x41, 0x56}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.code, c.value);
        EXPECT_EQ(platform::ByteReader(c.stored, 4, "code").U32BE(), c.value);
        uint8_t written[4];
        FourCharCodeToBytes(c.value, written);
        EXPECT_EQ(std::memcmp(written, c.stored, 4), 0);
        // Read as a little-endian word, a stored code must be reversed to give the constant.
        uint32_t word;
        std::memcpy(&word, c.stored, 4);
        // On a little-endian machine the bytes 49 4D 47 20 load as 0x20474D49, and the swap turns
        // that into 0x494D4720.
        Swap32(&word);
        EXPECT_EQ(word, c.value);
    }
    EXPECT_EQ(FourCharCode('A', 'N', 'I', 'M'), uint32_t('ANIM'));
    EXPECT_EQ(FourCharCodeText('PAL '), "PAL ");
}

TEST(ByteOrder, SwapsTable) {
    uint8_t bytes[4] = {0x12, 0x34, 0x56, 0x78};
    uint32_t word;
    std::memcpy(&word, bytes, 4);
    Swap32(&word);
    uint8_t swapped[4];
    std::memcpy(swapped, &word, 4);
    const uint8_t expected[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(std::memcmp(swapped, expected, 4), 0);
    // A second reversal undoes the first, so the word's bytes match the source array again.
    Swap32Copy(&word);
    EXPECT_EQ(std::memcmp(&word, bytes, 4), 0);

    uint16_t half = 0xABCD;
    Swap16(&half);
    EXPECT_EQ(half, 0xCDAB);
    Swap16(&half);
    EXPECT_EQ(half, 0xABCD);

    int32_t negative = -2; // FF FF FF FE
    Swap32(&negative);
    EXPECT_EQ(uint32_t(negative), 0xFEFFFFFFu);
    int16_t small = 0x0102;
    Swap16(&small);
    EXPECT_EQ(small, 0x0201);
}

TEST(Checksum, KnownValues) {
    const char abc[] = "abc";
    // The final complement is left to the caller: ~0xCADBBE3D is 0x352441C2, the usual CRC-32 of
    // "abc".
    EXPECT_EQ(Crc32Hash(abc, 3, 0xFFFFFFFFu), 0xCADBBE3Du);
    EXPECT_EQ(Crc32Hash(abc, 3, 0), 0xCA6598D0u);
    const char check[] = "123456789";
    EXPECT_EQ(~Crc32Hash(check, 9, 0xFFFFFFFFu), 0xCBF43926u); // the standard check value
    // With no bytes to read, the start value comes back unchanged.
    EXPECT_EQ(Crc32Hash(check, 0, 0x1234u), 0x1234u);
}

TEST(Checksum, TableEntries) {
    // A single byte from h = 0 is exactly one table entry.
    const uint8_t one = 1, high = 128;
    EXPECT_EQ(Crc32Hash(&one, 1, 0), 0x77073096u);
    // Byte 128 selects the entry that equals the reflected CRC-32 polynomial itself.
    EXPECT_EQ(Crc32Hash(&high, 1, 0), 0xEDB88320u);
}

TEST(Checksum, ShortKeysWithFullStartHashToThemselves) {
    const uint8_t data[4] = {0x12, 0x34, 0x56, 0x78};
    uint16_t half;
    uint32_t word;
    std::memcpy(&half, data, 2);
    std::memcpy(&word, data, 4);
    EXPECT_EQ(Crc32Hash(data, 1, 0xFFFFFFFFu), 0x12u);
    // The expected value is loaded with memcpy, so it follows the machine's own byte order just as
    // the hash must.
    EXPECT_EQ(Crc32Hash(data, 2, 0xFFFFFFFFu), uint32_t(half));
    EXPECT_EQ(Crc32Hash(data, 4, 0xFFFFFFFFu), word);
    // Three bytes, or another start value, go through the table.
    EXPECT_NE(Crc32Hash(data, 4, 0xFFFFFFFEu), word);
    // 0x563412 is what three bytes would give if they were also returned as a little-endian
    // number.
    EXPECT_NE(Crc32Hash(data, 3, 0xFFFFFFFFu), 0x563412u);
}
