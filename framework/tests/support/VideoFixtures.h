#pragma once
// 'vib ' and 'blb ' tables for tests, written as the disc's library holds them (big-endian unless
// asked otherwise), and a library file on the test machine that serves them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/ElfWriter.h"
#include "engine/foundation/ResourceLibrary.h"
#include "platform/machine/DiskFile.h"

namespace framework_testing {

inline void PutWord32(std::vector<uint8_t>& out, uint32_t v, bool big) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(big ? v >> (24 - 8 * i) : v >> (8 * i)));
}
inline void PutWord16(std::vector<uint8_t>& out, uint16_t v, bool big) {
    out.push_back(uint8_t(big ? v >> 8 : v));
    out.push_back(uint8_t(big ? v : v >> 8));
}

// The 512 bytes after a video's id: its title, then a pattern that shows any byte moved.
inline std::vector<uint8_t> VideoExtra(int32_t id) {
    std::vector<uint8_t> extra(512);
    const std::string title = "Video " + std::to_string(id);
    for (size_t i = 0; i < extra.size(); ++i)
        extra[i] = i < title.size() ? uint8_t(title[i]) : uint8_t(i * 7 + id);
    return extra;
}

inline std::vector<uint8_t> VideoList(const std::vector<int32_t>& ids, bool big = true) {
    std::vector<uint8_t> out;
    PutWord32(out, uint32_t(ids.size()), big);
    for (const int32_t id : ids) {
        PutWord32(out, uint32_t(id), big);
        const auto extra = VideoExtra(id);
        out.insert(out.end(), extra.begin(), extra.end());
    }
    return out;
}

// {level, video id} records.
inline std::vector<uint8_t> VideoLevels(const std::vector<std::pair<int16_t, int32_t>>& records, bool big = true) {
    std::vector<uint8_t> out;
    PutWord32(out, uint32_t(records.size()), big);
    for (const auto& [level, id] : records) {
        PutWord16(out, uint16_t(level), big);
        PutWord16(out, 0xABCD, big); // not used
        PutWord32(out, uint32_t(id), big);
    }
    return out;
}

// Replaces every library with one file holding the given resources.
inline void InstallLibrary(const std::vector<std::pair<std::pair<uint32_t, int32_t>, std::vector<uint8_t>>>& resources,
                           bool big = true, const std::string& path = "C:\\KESTREL.ELF") {
    RemoveAllLibraries();
    TElfWriter writer;
    writer.SetBigEndian(big);
    for (const auto& [identity, bytes] : resources)
        writer.Add(identity.first, identity.second, bytes);
    platform::SafeSaveBytes(path, writer.Build());
    AddLibrary(OpenElfLibrary(path));
}

} // namespace framework_testing
