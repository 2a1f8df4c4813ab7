// libFuzzer target for the entity table readers: the first input byte picks the table (low three
// bits, 0-5) and the byte order (bit 3 set: little-endian); the rest is the table. A table that
// decodes is written again and must decode to the same bytes, and its records go into the VIN's
// maps. Any crash, sanitizer report, exception or round-trip difference is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "entities/VINTables.h"

namespace {

template <class Decode, class Write, class Store>
void Check(std::span<const uint8_t> bytes, bool big, Decode decode, Write write, Store store) {
    const auto records = decode(bytes, big);
    if (!records) {
        return;
    }
    const auto written = write(*records, big);
    const auto again = decode(written, big);
    if (!again || write(*again, big) != written) {
        std::abort();
    }
    store(*records);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool big = (data[0] & 8) == 0;
    const std::span<const uint8_t> bytes(data + 1, size - 1);
    CVINTables tables;
    switch (data[0] & 7) {
    case 0:
        Check(bytes, big, DecodeEventResponseTable, WriteEventResponseTable, [&](const auto& records) {
            for (const auto& r : records)
                tables.mEventResponses.Append(r);
        });
        break;
    case 1:
        Check(bytes, big, DecodeReactionTable, WriteReactionTable, [&](const auto& records) {
            for (const auto& r : records)
                tables.mReactions.Append(r);
        });
        break;
    case 2:
        Check(bytes, big, DecodeRandomActionTable, WriteRandomActionTable, [&](const auto& records) {
            for (const auto& r : records)
                tables.mRandomActions.InsertValue(r);
        });
        break;
    case 3:
        Check(bytes, big, DecodeClickTable, WriteClickTable, [&](const auto& records) {
            for (const auto& r : records)
                tables.mClickResponses.Append(r);
        });
        break;
    case 4:
        Check(bytes, big, DecodePoseAnimationTable, WritePoseAnimationTable, [&](const auto& records) {
            for (const auto& r : records)
                tables.mPoseAnimations.Append(r.mResponseId, r.mAnimation);
        });
        break;
    case 5:
        Check(bytes, big, DecodeTransitionTable, WriteTransitionTable, [&](const auto& records) {
            for (const auto& r : records)
                tables.mTransitions.InsertFirst(r);
        });
        break;
    default: break;
    }
    return 0;
}
