#pragma once
// The table-driven 32-bit hash over the reflected CRC-32 table (polynomial 0xEDB88320), without
// the final complement: with h = 0xFFFFFFFF the result is the complement of the standard CRC-32.
// As a quirk callers rely on, with h = 0xFFFFFFFF and n of 1, 2 or 4 the result is the data itself
// (first byte, 16-bit word or 32-bit word, machine order, zero-extended).

#include <cstdint>

uint32_t Crc32Hash(const void* bytes, uint32_t n, uint32_t h);
