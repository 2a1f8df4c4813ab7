// libFuzzer target for filling an advisor's two rule tables from a 'teb ' resource: the first
// input byte picks the byte order (bit 0 set: little-endian), the rest is the resource. The records
// go into table A (selector 0) and table B (selector 0x7FFFFFFF) as an advisor loads them. Any
// crash or sanitizer report is a finding, and so is a table that breaks what the loader promises:
// an entry without an id, a bucket over 50 rules, an id twice in a table, a rule of another
// selector, a count that disagrees with the table, or a later rule of an id standing where its
// first one had room.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <vector>

#include "engine/foundation/Random.h"
#include "framework/TeachingRules.h"

namespace {

void Check(const std::vector<TTeachingRuleRecord>& records, int32_t selector, const TRuleBucketTable& table, int32_t added) {
    std::set<int32_t> ids;
    int32_t held = 0;
    for (int32_t b = 0; b < kRuleBucketCount; ++b) {
        if (table.Count(b) < 0 || table.Count(b) > kRulesPerBucket)
            std::abort();
        for (int32_t s = 0; s < table.Count(b); ++s) {
            const TRule& rule = table.Entry(b, s);
            if (rule.mEventId == kEmptyRuleId || rule.mBucket != b || !ids.insert(rule.mEventId).second)
                std::abort();
            ++held;
            // The first record of this selector and id whose bucket exists entered, unless that
            // bucket was already full (a bucket never empties while loading).
            const TTeachingRuleRecord* first = nullptr;
            bool known = false;
            for (const TTeachingRuleRecord& record : records) {
                if (record.mSelector != selector || record.mRule.mEventId != rule.mEventId)
                    continue;
                known = known || record.mRule == rule;
                if (!first && record.mRule.mBucket >= 0 && record.mRule.mBucket < kRuleBucketCount)
                    first = &record;
            }
            if (!known || !first || (first->mRule != rule && table.Count(first->mRule.mBucket) != kRulesPerBucket))
                std::abort();
        }
    }
    if (held != added)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const bool big = (data[0] & 1) == 0;
    const auto records = DecodeTeachingRuleTable(std::span<const uint8_t>(data + 1, size - 1), big);
    if (!records)
        return 0;
    RandomSeedWith(uint32_t(size));
    TRuleBucketTable a;
    TRuleBucketTable b;
    const int32_t addedA = AddTeachingRules(*records, kRuleTableASelector, a);
    const int32_t addedB = AddTeachingRules(*records, kRuleTableBSelector, b);
    Check(*records, kRuleTableASelector, a, addedA);
    Check(*records, kRuleTableBSelector, b, addedB);
    return 0;
}
