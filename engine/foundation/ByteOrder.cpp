/*
 * Reverses the bytes of 16- and 32-bit values where they lie, and splits a 32-bit code into four
 * bytes, most significant first, for storage or display.
 */
#include "engine/foundation/ByteOrder.h"

void Swap16(uint16_t* value) { *value = uint16_t((*value >> 8) | (*value << 8)); }

void Swap16(int16_t* value) { Swap16(reinterpret_cast<uint16_t*>(value)); }

void Swap32(uint32_t* value) {
    uint32_t v = *value;
    *value = (v >> 24) | ((v >> 8) & 0x0000FF00u) | ((v << 8) & 0x00FF0000u) | (v << 24);
}

void Swap32(int32_t* value) { Swap32(reinterpret_cast<uint32_t*>(value)); }

void Swap32Copy(uint32_t* value) { Swap32(value); }

void FourCharCodeToBytes(uint32_t code, uint8_t* bytes) {
    bytes[0] = uint8_t(code >> 24);
    bytes[1] = uint8_t(code >> 16);
    bytes[2] = uint8_t(code >> 8);
    bytes[3] = uint8_t(code);
}

std::string FourCharCodeText(uint32_t code) {
    uint8_t bytes[4];
    FourCharCodeToBytes(code, bytes);
    std::string text;
    // Bytes outside 0x20 to 0x7E become '?', so 0x41420043 gives "AB?C".
    for (uint8_t b : bytes)
        text += (b >= 0x20 && b < 0x7F) ? char(b) : '?';
    return text;
}
