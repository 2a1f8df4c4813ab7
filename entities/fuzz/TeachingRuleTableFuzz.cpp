// libFuzzer target for the teaching rule table reader: the first input byte picks the byte order
// (bit 0 set: little-endian); the rest is the table. A table that decodes is written again and must
// give the same records and bytes; its rules then fill a bucket table as an advisor fills one (the
// first rule of an id wins, rules the table has no room for are refused) and the table is walked.
// Any crash, sanitizer report, exception, round-trip difference or walk that visits a rule twice
// is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "engine/foundation/Random.h"
#include "entities/RuleBucketTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool big = (data[0] & 1) == 0;
    const auto records = DecodeTeachingRuleTable(std::span<const uint8_t>(data + 1, size - 1), big);
    if (!records) {
        return 0;
    }
    const auto written = WriteTeachingRuleTable(*records, big);
    const auto again = DecodeTeachingRuleTable(written, big);
    if (!again || *again != *records || WriteTeachingRuleTable(*again, big) != written) {
        std::abort();
    }
    RandomSeedWith(uint32_t(size));
    TRuleBucketTable table;
    int32_t added = 0;
    for (const TTeachingRuleRecord& record : *records) {
        if (!table.Contains(record.mRule.mEventId) && table.Add(record.mRule)) {
            ++added;
        }
    }
    int32_t visited = 0;
    TRuleBucketIterator it;
    for (table.Begin(it); it.IsValid(); it.Next()) {
        if (it.Current().mEventId == kEmptyRuleId || ++visited > added) {
            std::abort();
        }
    }
    return 0;
}
