#pragma once
// Teaching rules for tests: a rule that fires whenever it is asked (chance 100, no required or
// excluded event, limits no test reaches) unless a test changes a field, and a 'teb ' record of one.

#include "entities/RuleBucketTable.h"
#include <cstdint>

namespace framework_testing {

inline TRule OpenRule(int32_t eventId, int16_t bucket = 0) {
    TRule rule;
    rule.mEventId = eventId;
    rule.mBucket = bucket;
    rule.mChance = 100;
    rule.mRequiredEvent = kEmptyRuleId;
    rule.mExcludedEvent = kEmptyRuleId;
    rule.mUserMaximum = 32767;
    rule.mRunMaximum = 32767;
    return rule;
}

inline TTeachingRuleRecord RuleRecord(int32_t selector, const TRule& rule) {
    TTeachingRuleRecord record;
    record.mSelector = selector;
    record.mRule = rule;
    return record;
}

} // namespace framework_testing
