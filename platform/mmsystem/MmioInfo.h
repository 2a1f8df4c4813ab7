#pragma once
// The memory description the multimedia file calls take: with fccIOProc "MEM " the file is the
// pchBuffer block of cchBuffer bytes.

#include "platform/base/WinTypes.h"

#include <cstdint>

using FOURCC = uint32_t;

constexpr FOURCC MakeFourCC(char a, char b, char c, char d) {
    return FOURCC(uint8_t(a)) | FOURCC(uint8_t(b)) << 8 | FOURCC(uint8_t(c)) << 16 | FOURCC(uint8_t(d)) << 24;
}
constexpr FOURCC FOURCC_MEM = MakeFourCC('M', 'E', 'M', ' ');

struct MMIOINFO {
    DWORD dwFlags = 0;
    FOURCC fccIOProc = 0;
    UINT wErrorRet = 0;
    int32_t cchBuffer = 0;
    char* pchBuffer = nullptr;
};
