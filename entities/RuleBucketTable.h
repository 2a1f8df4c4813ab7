#pragma once
// The teaching rules of an advisor: 32-byte rule records sorted into 16 buckets by the bucket
// number each rule carries, walked bucket by bucket from a random entry of each bucket; and the
// reader and writer of the 'teb ' resources the rules come from.
//
// Contract
// - A table holds at most 50 rules in each of its 16 buckets. A rule whose bucket number lies
//   outside 0-15, or whose bucket is full, is not added (Add answers false and traces it): the
//   table never writes outside its records.
// - Walking draws from the engine's subtractive generator: one RandomBelow(n) for every bucket of
//   n >= 2 rules that the walk enters (bucket 0 always, at Begin), none for smaller buckets.
//   Contains walks the whole table, so it draws too. Seeded callers rely on this count and order.
// - A 'teb ' resource is a 32-bit record count, then records of 36 bytes: a 32-bit selector and a
//   rule, every number in the library's byte order (the rule's last two bytes are carried as
//   stored). A count that is negative or does not fit the bytes makes the table malformed: the
//   reader traces it and treats it as missing. Bytes after the last record are ignored.
// Main thread only.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

inline constexpr uint32_t kTeachingRuleTableType = 'teb ';

// The rule id of an empty entry, and the "none" of the rules' event fields.
inline constexpr int32_t kEmptyRuleId = 2147483647;
inline constexpr int32_t kRuleBucketCount = 16;
inline constexpr int32_t kRulesPerBucket = 50;
inline constexpr size_t kRuleRecordSize = 32;
// Selector word and rule, as a 'teb ' resource stores them.
inline constexpr size_t kTeachingRuleRecordSize = 4 + kRuleRecordSize;

// One teaching rule. The table itself reads only the rule id and the bucket; the other fields are
// the advisors'. The default is the empty entry: the empty rule id and 28 zero bytes.
struct TRule {
    int32_t mEventId = kEmptyRuleId; // the rule id
    int16_t mBucket = 0;             // 0-15
    int16_t mChance = 0;             // percent
    int32_t mRequiredEvent = 0;      // kEmptyRuleId: none
    int32_t mExcludedEvent = 0;      // kEmptyRuleId: none
    int16_t mUserMaximum = 0;
    int16_t mRunMaximum = 0;
    int16_t mGameFlag = 0;
    int16_t mChooseFromCatalogue = 0;
    int32_t mVideoId = 0;
    int16_t mVideoChance = 0;       // percent
    std::array<uint8_t, 2> mTail{}; // carried unread and unswapped

    bool operator==(const TRule&) const = default;
};
static_assert(sizeof(TRule) == kRuleRecordSize, "a rule is a 32-byte record");

class TRuleBucketTable;

// A walk over a table: buckets 0 to 15 in order, inside each bucket every rule once, beginning at
// a random slot and wrapping round to slot 0; empty buckets and empty entries are passed over.
// A copy walks on independently. The table must outlive the walk and not change during it.
class TRuleBucketIterator {
public:
    TRuleBucketIterator() = default;

    // The rule the walk stands on; the empty entry when the walk is over.
    const TRule& Current() const;
    // Post-increment: a copy of the walk as it was; a valid walk then moves to the next rule.
    TRuleBucketIterator Next();
    bool IsValid() const { return mValid != 0; }

    int32_t Bucket() const { return mBucket; }
    // The slot of the current bucket the walk stands on ((start + step) modulo the bucket's count,
    // 0 for an empty bucket).
    int32_t Slot() const;

private:
    friend class TRuleBucketTable;
    // RandomBelow(n) for a current bucket of n >= 2 rules, else 0.
    int32_t RandomStart() const;
    // Steps on, at least once, until the walk stands on a rule or is over.
    void Advance();

    const TRuleBucketTable* mTable = nullptr;
    int32_t mBucket = 0; // 16 once finished
    int32_t mStart = 0;
    int32_t mStep = 0;
    int32_t mValid = 0;
};

class TRuleBucketTable {
public:
    // Every entry empty, every count 0.
    TRuleBucketTable();
    TRuleBucketTable(const TRuleBucketTable&) = delete; // iterators point at the table
    TRuleBucketTable& operator=(const TRuleBucketTable&) = delete;

    // Every entry empty, every count 0; new rules start at slot 0 again.
    void Clear();
    // Copies the rule into the next free slot of the bucket its bucket field names. False, with a
    // trace and nothing changed, for a bucket number outside 0-15 or a full bucket.
    bool Add(const TRule& rule);
    // 1 when a rule of the table has this id (walks the whole table, drawing as a walk does).
    int Contains(int32_t ruleId) const;
    // Starts a walk: on the first rule of the table, or not valid when the table has none.
    void Begin(TRuleBucketIterator& iterator) const;

    // The number of rules in a bucket (0-15).
    int16_t Count(int32_t bucket) const { return mCounts[size_t(bucket)]; }
    // The entry of a bucket's slot (0-49); slots at and after the bucket's count are empty.
    const TRule& Entry(int32_t bucket, int32_t slot) const { return mRecords[size_t(bucket + kRuleBucketCount * slot)]; }

private:
    std::array<int16_t, kRuleBucketCount> mCounts{};
    // Slot-major: the rule of bucket b and slot s is at b + 16 × s.
    std::vector<TRule> mRecords;
};

// One record of a 'teb ' resource: the selector that names the table it is for (the advisors use
// 0 and 0x7FFFFFFF) and the rule.
struct TTeachingRuleRecord {
    int32_t mSelector = 0;
    TRule mRule;
    bool operator==(const TTeachingRuleRecord&) const = default;
};

// The records of a 'teb ' resource's bytes in file order, or nothing when it is malformed.
std::optional<std::vector<TTeachingRuleRecord>> DecodeTeachingRuleTable(std::span<const uint8_t> bytes, bool bigEndian);
// The bytes of a 'teb ' resource holding these records.
std::vector<uint8_t> WriteTeachingRuleTable(std::span<const TTeachingRuleRecord> records, bool bigEndian = true);
// The records of the 'teb ' resource of this id in the resource libraries; nothing when no library
// holds it or it is malformed (traced). Exceptions of the resource layer pass through.
std::optional<std::vector<TTeachingRuleRecord>> ReadTeachingRuleTable(int32_t id);
