#include "framework/TeachingRules.h"

#include "engine/foundation/ResourceLibrary.h"
#include "platform/base/DebugPrint.h"

int32_t AddTeachingRules(std::span<const TTeachingRuleRecord> records, int32_t selector, TRuleBucketTable& table) {
    int32_t added = 0;
    for (const TTeachingRuleRecord& record : records) {
        if (record.mSelector != selector) {
            continue;
        }
        const TRule& rule = record.mRule;
        if (rule.mEventId == kEmptyRuleId) {
            // The table would hold it as an empty entry that still fills a slot.
            platform::DebugPrintOn(platform::TraceChannel::Ai, "teaching rule of selector %d skipped: it has no event id",
                                   int(selector));
            continue;
        }
        if (table.Contains(rule.mEventId)) {
            continue;
        }
        // Add refuses, with its own trace, a bucket outside 0-15 or one that is full.
        if (table.Add(rule)) {
            ++added;
        }
    }
    return added;
}

int LoadTeachingRules(int32_t selector, int16_t level, int32_t baseId, TRuleBucketTable& table) {
    const int32_t id = baseId + level;
    if (!HasResource(kTeachingRuleTableType, id)) {
        return 0;
    }
    if (const auto records = ReadTeachingRuleTable(id)) {
        const int32_t added = AddTeachingRules(*records, selector, table);
        platform::DebugPrintOn(platform::TraceChannel::Ai, "teb %d: %d rules of selector %d loaded", int(id), int(added),
                               int(selector));
    }
    return 1;
}
