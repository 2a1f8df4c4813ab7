// libFuzzer target for the video catalogue's three readers: the first byte chooses the reader
// ('vib ' little- or big-endian, 'blb ' little- or big-endian at the level of the second byte, or
// a 'MOVL' record), the rest is the resource or record. A decoded table must agree with its size
// and come back through the disc builder's encoders: a 'vib ' table byte for byte, a level's 'blb '
// offers as the same videos. Any crash or sanitizer report is a finding.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "framework/VideoCatalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    const uint8_t selector = data[0] % 5;
    const std::span<const uint8_t> bytes(data + 2, size - 2);
    switch (selector) {
    case 0:
    case 1:
        if (const auto entries = DecodeVideoList(bytes, selector == 1)) {
            if (4 + entries->size() * kVideoEntrySize != bytes.size())
                std::abort();
            const std::vector<uint8_t> again = EncodeVideoList(*entries, selector == 1);
            if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end()))
                std::abort();
        }
        break;
    case 2:
    case 3: {
        const int8_t level = int8_t(data[1]);
        if (const auto ids = DecodeVideoLevels(bytes, selector == 3, level)) {
            if (ids->size() > (bytes.size() - 4) / 8)
                std::abort();
            std::vector<TVideoLevel> offers;
            for (int32_t id : *ids)
                offers.push_back({level, id});
            const auto again = DecodeVideoLevels(EncodeVideoLevels(offers, selector == 3), selector == 3, level);
            if (!again || *again != *ids)
                std::abort();
        }
        break;
    }
    default:
        if (const auto record = DecodeUnseenVideos(bytes)) {
            if (8 + record->entries.size() * kVideoEntrySize != bytes.size())
                std::abort();
            TVideoMap map;
            for (const TVideoEntry& entry : record->entries)
                map.emplace(entry.id, entry);
            const auto again = DecodeUnseenVideos(EncodeUnseenVideos(record->checksum, map));
            if (!again || again->checksum != record->checksum || again->entries.size() != map.size())
                std::abort();
        }
        break;
    }
    return 0;
}
