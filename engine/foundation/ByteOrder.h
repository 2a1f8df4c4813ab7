#pragma once
// In-place byte swaps for the engine's big-endian data files, and four-character codes.
//
// A four-character code is a 32-bit value written as a multi-character constant, first character
// in the most significant byte ('IMG ' == 0x494D4720). Stored in a file it is its four characters
// in reading order, so read as a little-endian word it must always be byte-reversed; a ByteReader
// reads it as U32BE.
//
// Numbers are read from file bytes with platform/base/ByteReader.h; the swaps here serve records
// that are loaded whole and then put in machine order where they lie.

#include <cstdint>
#include <string>

void Swap16(uint16_t* value);
void Swap16(int16_t* value);
void Swap32(uint32_t* value);
void Swap32(int32_t* value);
// A second entry point of Swap32 for the readers that call it under this name.
void Swap32Copy(uint32_t* value);

constexpr uint32_t FourCharCode(char a, char b, char c, char d) {
    return (uint32_t(uint8_t(a)) << 24) | (uint32_t(uint8_t(b)) << 16) | (uint32_t(uint8_t(c)) << 8) | uint32_t(uint8_t(d));
}
// Writes the code's four characters in reading order.
void FourCharCodeToBytes(uint32_t code, uint8_t* bytes);
// The four characters as text, for traces and messages.
std::string FourCharCodeText(uint32_t code);
