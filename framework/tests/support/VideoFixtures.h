#pragma once
// 'vib ' and 'blb ' tables for tests, written by the catalogue's own encoders as the disc's library
// holds them (big-endian unless asked otherwise), and a library file on the test machine that
// serves them.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/ElfWriter.h"
#include "engine/foundation/ResourceLibrary.h"
#include "framework/VideoCatalogue.h"
#include "platform/machine/DiskFile.h"

namespace framework_testing {

// The 512 bytes after a video's id: its title, then a pattern that shows any byte moved.
inline std::vector<uint8_t> VideoExtra(int32_t id) {
    std::vector<uint8_t> extra(512);
    const std::string title = "Video " + std::to_string(id);
    for (size_t i = 0; i < extra.size(); ++i)
        extra[i] = i < title.size() ? uint8_t(title[i]) : uint8_t(i * 7 + id);
    return extra;
}

inline std::vector<uint8_t> VideoList(const std::vector<int32_t>& ids, bool big = true) {
    std::vector<TVideoEntry> entries;
    for (const int32_t id : ids) {
        TVideoEntry entry;
        entry.id = id;
        const auto extra = VideoExtra(id);
        std::copy(extra.begin(), extra.end(), entry.extra.begin());
        entries.push_back(entry);
    }
    return EncodeVideoList(entries, big);
}

// {level, video id} records, with the unused bytes of each record set to show that no reader
// takes them for data.
inline std::vector<uint8_t> VideoLevels(const std::vector<std::pair<int16_t, int32_t>>& records, bool big = true) {
    std::vector<TVideoLevel> levels;
    for (const auto& [level, id] : records)
        levels.push_back({level, id});
    std::vector<uint8_t> out = EncodeVideoLevels(levels, big);
    for (size_t i = 0; i < records.size(); ++i) {
        out[4 + 8 * i + 2] = 0xAB;
        out[4 + 8 * i + 3] = 0xCD;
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
