#pragma once
// The child desktop's files written byte by byte, as Nooktop lays them out.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/ChildDesktop.h"

// A 34-byte child record: two zero-padded 16-byte names and the id, little-endian.
inline std::vector<uint8_t> NooktopChildBytes(const TChildRecord& child) {
    std::vector<uint8_t> bytes(kChildRecordSize, 0);
    std::copy_n(child.firstName.begin(), std::min(child.firstName.size(), kChildNameSize), bytes.begin());
    std::copy_n(child.secondName.begin(), std::min(child.secondName.size(), kChildNameSize), bytes.begin() + kChildNameSize);
    bytes[32] = static_cast<uint8_t>(child.id & 0xFF);
    bytes[33] = static_cast<uint8_t>(child.id >> 8);
    return bytes;
}

// A swap file: the folder at 0, the layout flag at 138, the grown-up number at 170 and the current
// child at 2247; every other byte 0xAB, as Nooktop's own data would be there.
inline std::vector<uint8_t> NooktopSwapBytes(const std::string& folder, uint8_t layoutFlag, uint16_t grownUpNumber,
                                             const TChildRecord& current) {
    std::vector<uint8_t> bytes(kSwapFileMinimumSize + 40, 0xAB);
    std::fill_n(bytes.begin(), kSwapFolderSize, uint8_t{0});
    std::copy_n(folder.begin(), std::min(folder.size(), kSwapFolderSize), bytes.begin());
    bytes[kSwapLayoutFlagOffset] = layoutFlag;
    bytes[kSwapGrownUpNumberOffset] = static_cast<uint8_t>(grownUpNumber & 0xFF);
    bytes[kSwapGrownUpNumberOffset + 1] = static_cast<uint8_t>(grownUpNumber >> 8);
    const std::vector<uint8_t> child = NooktopChildBytes(current);
    std::copy(child.begin(), child.end(), bytes.begin() + kSwapCurrentChildOffset);
    return bytes;
}

// CHILDREN.INF: a 16-bit count (which may claim more than follows), then the records.
inline std::vector<uint8_t> NooktopChildrenList(uint16_t count, const std::vector<TChildRecord>& children) {
    std::vector<uint8_t> bytes = {static_cast<uint8_t>(count & 0xFF), static_cast<uint8_t>(count >> 8)};
    for (const TChildRecord& child : children) {
        const std::vector<uint8_t> record = NooktopChildBytes(child);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}

// PUPILS.INF: each child at the start of a 2142-byte record.
inline std::vector<uint8_t> NooktopPupilsList(const std::vector<TChildRecord>& children) {
    std::vector<uint8_t> bytes;
    for (const TChildRecord& child : children) {
        std::vector<uint8_t> record = NooktopChildBytes(child);
        record.resize(kPupilRecordSize, 0xCD);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    return bytes;
}
