#pragma once
// The advisors' two rule tables, filled from the 'teb ' resource of a game and level: id = the
// game's teaching base (9000, 23200, 30200) + the level. Each record of the resource names by its
// selector the table it is for: 0 the first table (the rules of plain teaching events), 0x7FFFFFFF
// the second (the rules whose firing may turn into a video offer).
//
// Contract
// - Records are taken in file order; of several records of one selector with the same event id
//   only the first that enters the table counts.
// - A record the table cannot hold is passed over with a trace, never written past a bucket: an
//   event id of 0x7FFFFFFF (the empty entry's), a bucket outside 0-15, a bucket already holding
//   50 rules.
// - Before each candidate enters, the table is searched for its id (TRuleBucketTable::Contains),
//   which draws from the engine's generator as a walk does; seeded callers see those draws.
// - A missing resource leaves the table as it was; a damaged one (a negative count, or fewer bytes
//   than 4 + 36 x count) is traced and leaves it as it was too. The library's cached bytes are
//   decoded into copies, never changed.
// Main thread only.

#include <cstdint>
#include <span>

#include "entities/RuleBucketTable.h"

inline constexpr int32_t kRuleTableASelector = 0;
inline constexpr int32_t kRuleTableBSelector = 0x7FFFFFFF;

// Adds the rules of the records of this selector (see the contract); answers how many entered.
int32_t AddTeachingRules(std::span<const TTeachingRuleRecord> records, int32_t selector, TRuleBucketTable& table);

// The rules of the 'teb ' resource baseId + level for this selector into the table. 1 when the
// library has the resource (even when it is damaged and adds nothing), 0 when not. Exceptions of
// the resource layer pass through.
int LoadTeachingRules(int32_t selector, int16_t level, int32_t baseId, TRuleBucketTable& table);
