// The rule bucket table and its walk: buckets in order, each from a seeded random slot and wrapping
// round, with exactly the draws a seeded advisor expects; the limits of a bucket; and the 'teb '
// reader and writer, field by field in both byte orders, with malformed tables treated as missing.

#include "entities/RuleBucketTable.h"

#include "engine/foundation/Random.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "platform/base/DebugPrint.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

TRule Rule(int32_t id, int16_t bucket) {
    // The fields that are not set keep the defaults of an empty rule, so whole-record comparisons
    // stay meaningful.
    TRule rule;
    rule.mEventId = id;
    rule.mBucket = bucket;
    return rule;
}

// (bucket, rule id) of every rule a walk visits, in order.
std::vector<std::pair<int32_t, int32_t>> Walk(const TRuleBucketTable& table) {
    std::vector<std::pair<int32_t, int32_t>> visited;
    TRuleBucketIterator it;
    // Starting and stepping the walk may use up random numbers, so a caller that needs a
    // repeatable order has to seed the generator just before calling this.
    for (table.Begin(it); it.IsValid(); it.Next()) {
        visited.emplace_back(it.Bucket(), it.Current().mEventId);
        // Sixteen buckets of 50 rules hold at most 800, so a correct walk cannot reach this limit.
        if (visited.size() > 1000)
            break; // a walk that does not end
    }
    return visited;
}

// The value the subtractive generator gives next, without disturbing a seeded sequence's tests.
int32_t NextDraw() { return RandomBelow(1000000); }

TEST(RuleBucketTable, ANewOrClearedTableIsAllEmpty) {
    TRuleBucketTable table;
    for (int32_t b = 0; b < kRuleBucketCount; ++b) {
        EXPECT_EQ(table.Count(b), 0);
        for (int32_t s = 0; s < kRulesPerBucket; ++s)
            ASSERT_EQ(table.Entry(b, s), TRule{});
    }
    // The empty mark is an id of its own and not 0, which is a usable rule id: a later test adds
    // rule 0 and finds it.
    EXPECT_EQ(TRule{}.mEventId, kEmptyRuleId);

    TRuleBucketIterator it;
    table.Begin(it);
    // A walk over an empty table is finished as soon as it begins. It can still be asked for its
    // position and rule, and answers with the bucket count and an empty rule.
    EXPECT_FALSE(it.IsValid());
    EXPECT_EQ(it.Bucket(), kRuleBucketCount);
    EXPECT_EQ(it.Current(), TRule{});
    EXPECT_EQ(table.Contains(kEmptyRuleId), 0) << "an empty entry counted as a rule";
}

TEST(RuleBucketTable, RecordsAreStoredSlotMajorWithEveryByteCopied) {
    TRuleBucketTable table;
    // Nearly every field gets a distinct value, and the two tail bytes are set too, so a copy that
    // left something out would fail the whole-record comparison.
    TRule full = Rule(100010, 4);
    full.mChance = 55;
    full.mRequiredEvent = -7;
    full.mExcludedEvent = kEmptyRuleId;
    full.mUserMaximum = 3;
    full.mRunMaximum = -2;
    full.mGameFlag = 1;
    full.mChooseFromCatalogue = 1;
    full.mVideoId = 7012;
    full.mVideoChance = 25;
    full.mTail = {0xab, 0xcd};
    // The smaller rule goes in first so that the full one lands in slot 1 of bucket 4, where
    // mixing up slot and bucket would show.
    EXPECT_TRUE(table.Add(Rule(1, 4)));
    EXPECT_TRUE(table.Add(full));
    EXPECT_EQ(table.Count(4), 2);
    EXPECT_EQ(table.Entry(4, 1), full);
    EXPECT_EQ(table.Entry(4, 0).mEventId, 1);
    // The next slot and the next bucket are checked for a record written past its own place.
    EXPECT_EQ(table.Entry(4, 2), TRule{});
    EXPECT_EQ(table.Entry(5, 0), TRule{});
}

TEST(RuleBucketTable, BucketsAreVisitedInOrderPassingOverEmptyOnes) {
    TRuleBucketTable table;
    // The rules are added out of bucket order, so the ascending result must come from the walk and
    // not from the order of insertion.
    table.Add(Rule(91, 9));
    table.Add(Rule(31, 3));
    table.Add(Rule(151, 15));
    // The seed cannot change the outcome here: each bucket in use holds a single rule, for which
    // no number is drawn.
    RandomSeedWith(7);
    EXPECT_EQ(Walk(table), (std::vector<std::pair<int32_t, int32_t>>{{3, 31}, {9, 91}, {15, 151}}));
}

TEST(RuleBucketTable, ABucketIsVisitedOnceFromItsSeededRandomStart) {
    TRuleBucketTable table;
    for (int32_t id = 0; id < 5; ++id)
        table.Add(Rule(500 + id, 2));
    std::set<int32_t> starts;
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // Seeding twice with the same value first reveals the number the walk will draw and then
        // lets the walk draw it again. This works because bucket 2 is the only one in use, so its
        // draw is the first.
        RandomSeedWith(seed);
        const int32_t start = RandomBelow(5);
        RandomSeedWith(seed);
        const auto visited = Walk(table);
        ASSERT_EQ(visited.size(), 5u) << "seed " << seed;
        // With a start of 3 the expected ids are 503, 504, 500, 501, 502: up to the last rule in
        // use, then round to slot 0, not on through the bucket's unused slots.
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(visited[size_t(i)], std::make_pair(2, 500 + (start + i) % 5)) << "seed " << seed;
        // Collecting the starts guards against a walk and a generator that agree only because both
        // keep giving the same slot.
        starts.insert(start);
    }
    EXPECT_EQ(starts.size(), 5u) << "not every rotation was seen";
}

TEST(RuleBucketTable, AWalkDrawsOnceForEachBucketOfTwoOrMoreRules) {
    struct Case {
        std::vector<std::pair<int16_t, int>> buckets; // bucket, rules in it
        std::vector<int32_t> draws;                   // the RandomBelow bounds a walk uses, in order
    };
    // In the fourth case buckets 0, 1, 5 and 15 hold 3, 1, 2 and 4 rules. The walk draws below 3,
    // 2 and 4, while bucket 1 needs no choice and must not use up a number.
    const Case cases[] = {
        {{}, {}}, {{{0, 1}}, {}}, {{{0, 3}}, {3}}, {{{0, 3}, {1, 1}, {5, 2}, {15, 4}}, {3, 2, 4}}, {{{7, 50}}, {50}},
    };
    for (const Case& c : cases) {
        TRuleBucketTable table;
        // Ids run on from 1 across the buckets, so id - 1 is the number of rules added, 10 in the
        // fourth case.
        int32_t id = 1;
        for (const auto& [bucket, n] : c.buckets)
            for (int i = 0; i < n; ++i)
                ASSERT_TRUE(table.Add(Rule(id++, bucket)));
        RandomSeedWith(99);
        // The results are thrown away; the calls only move the generator to where a correct walk
        // should leave it.
        for (int32_t bound : c.draws)
            RandomBelow(bound);
        const int32_t expectedNext = NextDraw();

        RandomSeedWith(99);
        const auto visited = Walk(table);
        EXPECT_EQ(int32_t(visited.size()), id - 1);
        // One draw too many or too few would shift the sequence, so comparing the next number
        // checks how many the walk consumed.
        EXPECT_EQ(NextDraw(), expectedNext) << "a walk of " << c.draws.size() << " draws used another number";

        RandomSeedWith(99);
        // An absent id makes the search go through the whole table, with the same draws as a full
        // walk. Adding or removing a Contains call therefore changes the random numbers that later
        // code receives.
        EXPECT_EQ(table.Contains(-5), 0);
        EXPECT_EQ(NextDraw(), expectedNext) << "Contains walks as a walk does";
    }
}

TEST(RuleBucketTable, ABucketOfOneAlwaysStartsAtItsRule) {
    TRuleBucketTable table;
    table.Add(Rule(42, 0));
    for (uint32_t seed : {1u, 2u, 3u}) {
        RandomSeedWith(seed);
        TRuleBucketIterator it;
        table.Begin(it);
        ASSERT_TRUE(it.IsValid());
        EXPECT_EQ(it.Current().mEventId, 42);
        EXPECT_EQ(it.Slot(), 0);
    }
}

TEST(RuleBucketTable, NextReturnsTheWalkAsItWasAndOnlyAValidWalkMoves) {
    TRuleBucketTable table;
    table.Add(Rule(11, 1));
    table.Add(Rule(21, 2));
    TRuleBucketIterator it;
    table.Begin(it);
    // Next works like a post-increment: it moves the walk and returns a copy of where it stood.
    // The copy keeps its own position, so it still gives rule 11 after the walk has gone on to 21.
    const TRuleBucketIterator was = it.Next();
    EXPECT_EQ(was.Current().mEventId, 11);
    EXPECT_EQ(it.Current().mEventId, 21);
    const TRuleBucketIterator last = it.Next();
    EXPECT_EQ(last.Current().mEventId, 21);
    EXPECT_TRUE(last.IsValid());
    EXPECT_FALSE(it.IsValid());
    // Stepping a finished walk changes nothing. The bucket stays at the bucket count and does not
    // run further past the end.
    const TRuleBucketIterator over = it.Next();
    EXPECT_FALSE(over.IsValid());
    EXPECT_FALSE(it.IsValid());
    EXPECT_EQ(it.Bucket(), kRuleBucketCount);
}

TEST(RuleBucketTable, EntriesWithTheEmptyIdArePassedOver) {
    TRuleBucketTable table;
    // The real rule is added between two with the empty id, so the walk has to step over them
    // whichever slot it starts from. Bucket 3 gets nothing else and must be passed over whole.
    table.Add(Rule(kEmptyRuleId, 0));
    table.Add(Rule(7, 0));
    table.Add(Rule(kEmptyRuleId, 0));
    table.Add(Rule(kEmptyRuleId, 3));
    // Several seeds are tried so that the result does not hang on one lucky starting slot.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        RandomSeedWith(seed);
        EXPECT_EQ(Walk(table), (std::vector<std::pair<int32_t, int32_t>>{{0, 7}})) << "seed " << seed;
    }
}

TEST(RuleBucketTable, ContainsFindsAnyRuleAndNothingAfterClear) {
    TRuleBucketTable table;
    // Ids encode their place as 1000 * bucket + slot, from 0 in the first bucket to 15002 in the
    // last.
    for (int16_t b = 0; b < kRuleBucketCount; ++b)
        for (int32_t i = 0; i < 3; ++i)
            table.Add(Rule(1000 * b + i, b));
    EXPECT_EQ(table.Contains(0), 1);
    EXPECT_EQ(table.Contains(15002), 1);
    EXPECT_EQ(table.Contains(7001), 1);
    // Bucket 7 holds 7000 to 7002, so this id is just past its last rule.
    EXPECT_EQ(table.Contains(7003), 0);

    table.Clear();
    for (int32_t id : {0, 15002, 7001})
        EXPECT_EQ(table.Contains(id), 0);
    for (int32_t b = 0; b < kRuleBucketCount; ++b)
        EXPECT_EQ(table.Count(b), 0);
    // Clearing must reset the stored records and not only the counts, since Entry can read slots
    // beyond a bucket's count.
    EXPECT_EQ(table.Entry(15, 2), TRule{});
    // Filling starts again at slot 0 after a clear.
    table.Add(Rule(77, 15));
    EXPECT_EQ(table.Entry(15, 0).mEventId, 77);
    EXPECT_EQ(table.Count(15), 1);
}

TEST(RuleBucketTable, AFullBucketOrABucketOutOfRangeTakesNoRule) {
    TRuleBucketTable table;
    for (int32_t i = 0; i < kRulesPerBucket; ++i)
        ASSERT_TRUE(table.Add(Rule(i, 6)));
    EXPECT_EQ(table.Entry(6, kRulesPerBucket - 1).mEventId, kRulesPerBucket - 1) << "the 50th fills the last slot";

    // The sink's callback refers to this vector, so the vector is declared first and outlives the
    // sink.
    std::vector<std::string> traces;
    platform::SetTraceEnabled(true);
    platform::ScopedTraceSink sink([&](platform::TraceChannel, const std::string& text) { traces.push_back(text); });
    EXPECT_FALSE(table.Add(Rule(999, 6)));
    // Valid buckets run from 0 to 15, so 16 and -1 are the nearest values outside on either side.
    // Each refusal returns false and leaves one trace, with the table unchanged.
    EXPECT_FALSE(table.Add(Rule(998, 16)));
    EXPECT_FALSE(table.Add(Rule(997, -1)));
    EXPECT_EQ(traces.size(), 3u);
    EXPECT_EQ(table.Count(6), kRulesPerBucket);
    // Nothing spilled into the neighbouring buckets' entries.
    for (int32_t b = 0; b < kRuleBucketCount; ++b) {
        if (b != 6) {
            EXPECT_EQ(table.Count(b), 0);
            for (int32_t s = 0; s < kRulesPerBucket; ++s)
                ASSERT_EQ(table.Entry(b, s), TRule{}) << b << "/" << s;
        }
    }
    EXPECT_EQ(table.Contains(999), 0);
    // A full bucket has no unused slot to mark its end, so the walk has to stop by itself after
    // one round of 50.
    EXPECT_EQ(int32_t(Walk(table).size()), kRulesPerBucket);
}

// ---- the 'teb ' resource ----

TTeachingRuleRecord Record(int32_t selector, int32_t id, int16_t bucket) {
    TTeachingRuleRecord record;
    record.mSelector = selector;
    record.mRule = Rule(id, bucket);
    // Some values depend on the arguments so that records can be told apart: bucket 2 gives a
    // chance of -5, and id 100001 gives a first tail byte of 0xa1. The negative values also check
    // that the sign survives the 16-bit fields.
    record.mRule.mChance = int16_t(-3 - bucket);
    record.mRule.mRequiredEvent = 100000 + id;
    record.mRule.mExcludedEvent = kEmptyRuleId;
    record.mRule.mUserMaximum = 4;
    record.mRule.mRunMaximum = 0x1234;
    record.mRule.mGameFlag = -1;
    record.mRule.mChooseFromCatalogue = 1;
    record.mRule.mVideoId = 7100;
    record.mRule.mVideoChance = 30;
    record.mRule.mTail = {uint8_t(id), 0x5a};
    return record;
}

TEST(TeachingRuleTable, FieldsAreStoredAtTheirOffsetsInTheLibrarysOrder) {
    TTeachingRuleRecord r;
    r.mSelector = 0x7fffffff;
    // From here the field values spell the bytes 1 to 0x20 in order, so the rule is an unbroken
    // run in big-endian form and a misplaced field breaks it.
    r.mRule.mEventId = 0x01020304;
    r.mRule.mBucket = 0x0506;
    r.mRule.mChance = 0x0708;
    r.mRule.mRequiredEvent = 0x090a0b0c;
    r.mRule.mExcludedEvent = 0x0d0e0f10;
    r.mRule.mUserMaximum = 0x1112;
    r.mRule.mRunMaximum = 0x1314;
    r.mRule.mGameFlag = 0x1516;
    r.mRule.mChooseFromCatalogue = 0x1718;
    r.mRule.mVideoId = 0x191a1b1c;
    r.mRule.mVideoChance = 0x1d1e;
    r.mRule.mTail = {0x1f, 0x20};
    // The first four bytes are the record count and the next four the selector. With the 32 bytes
    // of the rule this makes 40, or 36 for each record after the count.
    const std::vector<uint8_t> big = {0,    0,    0,    1,    0x7f, 0xff, 0xff, 0xff, 1,    2,    3,    4,    5,    6,
                                      7,    8,    9,    10,   11,   12,   13,   14,   15,   16,   0x11, 0x12, 0x13, 0x14,
                                      0x15, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0x20};
    // Each number is reversed within its own width, four bytes or two, and the count is reversed
    // as well. The two tail bytes are raw and keep their order.
    const std::vector<uint8_t> little = {1,    0,    0,    0,    0xff, 0xff, 0xff, 0x7f, 4,    3,    2,    1,    6,    5,
                                         8,    7,    12,   11,   10,   9,    16,   15,   14,   13,   0x12, 0x11, 0x14, 0x13,
                                         0x16, 0x15, 0x18, 0x17, 0x1c, 0x1b, 0x1a, 0x19, 0x1e, 0x1d, 0x1f, 0x20};
    const std::vector<TTeachingRuleRecord> records{r};
    // Writer and reader are each held against the hand-written bytes, because a round trip alone
    // would not notice a mistake that both share.
    EXPECT_EQ(WriteTeachingRuleTable(records, true), big);
    EXPECT_EQ(WriteTeachingRuleTable(records, false), little);
    EXPECT_EQ(DecodeTeachingRuleTable(big, true), records);
    EXPECT_EQ(DecodeTeachingRuleTable(little, false), records);
}

TEST(TeachingRuleTable, CountsThatDoNotFitTheBytesMakeTheTableMalformed) {
    std::vector<TTeachingRuleRecord> two{Record(0, 100001, 0), Record(0x7fffffff, 100002, 15)};
    const auto bytes = WriteTeachingRuleTable(two);
    ASSERT_EQ(bytes.size(), 4 + 2 * kTeachingRuleRecordSize);

    // Only the claimed count changes; the 72 bytes of record data stay, so each case sets a claim
    // against the same contents.
    auto withCount = [&](uint32_t count) {
        auto b = bytes;
        b[0] = uint8_t(count >> 24);
        b[1] = uint8_t(count >> 16);
        b[2] = uint8_t(count >> 8);
        b[3] = uint8_t(count);
        return b;
    };
    auto trailing = bytes;
    trailing.insert(trailing.end(), {1, 2, 3});
    const std::vector<uint8_t> oneShort(bytes.begin(), bytes.end() - 1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Nothing means a malformed table, while 0 means a well-formed table without records. The
        // two must not be confused.
        std::optional<size_t> records;
    };
    // A table needs 4 + 36 * count bytes and may have more. The data here is 76 bytes, so a count
    // of 3, needing 112, is refused. The count 0xffffffff is -1 when read as signed. For
    // 0x7fffffff the product would wrap to -36 in 32 bits and seem to fit, so the size check must
    // not wrap.
    const Case cases[] = {
        {"whole", bytes, 2},
        {"trailing bytes", trailing, 2},
        {"fewer claimed", withCount(1), 1},
        {"none claimed", withCount(0), 0},
        {"one byte short", oneShort, std::nullopt},
        {"more claimed", withCount(3), std::nullopt},
        {"negative count", withCount(0xffffffffu), std::nullopt},
        {"huge count", withCount(0x7fffffffu), std::nullopt},
        {"no count", {0, 0, 0}, std::nullopt},
        {"nothing", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto decoded = DecodeTeachingRuleTable(c.bytes, true);
        ASSERT_EQ(decoded.has_value(), c.records.has_value()) << c.what;
        if (decoded) {
            // The size is checked before the contents, which keeps the comparison below within the
            // two source records. With one record claimed, only the first is compared.
            ASSERT_EQ(decoded->size(), *c.records) << c.what;
            EXPECT_TRUE(std::equal(decoded->begin(), decoded->end(), two.begin())) << c.what;
        }
    }
}

class TeachingRuleResource : public testing::Test {
protected:
    testing_resources::MemoryLibrary* Library(bool needsByteSwap) {
        auto* library = new testing_resources::MemoryLibrary(nullptr, needsByteSwap);
        // The library is registered while still empty and returned, so that each test can put its
        // own resources into it afterwards.
        AddLibrary(library);
        return library;
    }
};

TEST_F(TeachingRuleResource, ReadsInTheLibrarysByteOrderAndMissingIsNothing) {
    // Id 100003 appears under two selectors. Reading keeps both records in their order; dropping
    // repeats is left to whoever fills a table.
    const std::vector<TTeachingRuleRecord> records{Record(0, 100003, 2), Record(0, 100004, 2), Record(0x7fffffff, 100003, 9)};
    // The flag given to the library has to agree with the order the bytes are written in. The
    // reader is passed only an id, so it must take the byte order from the library that holds the
    // resource.
    Library(true)->Put(kTeachingRuleTableType, 9003, WriteTeachingRuleTable(records, true));
    Library(false)->Put(kTeachingRuleTableType, 23201, WriteTeachingRuleTable(records, false));
    EXPECT_EQ(ReadTeachingRuleTable(9003), records);
    EXPECT_EQ(ReadTeachingRuleTable(23201), records);
    EXPECT_FALSE(ReadTeachingRuleTable(30205).has_value());
}

TEST_F(TeachingRuleResource, AMalformedResourceIsTracedAndTreatedAsMissing) {
    auto bytes = WriteTeachingRuleTable(std::vector<TTeachingRuleRecord>{Record(0, 100001, 1)});
    // One byte less leaves 39 of the 40 that a single record needs.
    bytes.pop_back();
    Library(true)->Put(kTeachingRuleTableType, 9001, bytes);
    std::vector<std::string> traces;
    platform::SetTraceEnabled(true);
    platform::ScopedTraceSink sink([&](platform::TraceChannel, const std::string& text) { traces.push_back(text); });
    // The caller gets the same empty result as for an absent resource, so the trace is the only
    // sign that tells the two apart.
    EXPECT_FALSE(ReadTeachingRuleTable(9001).has_value());
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_NE(traces[0].find("malformed"), std::string::npos) << traces[0];
}

TEST_F(TeachingRuleResource, TheRulesOfOneSelectorFillATableFirstRuleOfAnIdWinning) {
    // How an advisor fills its tables: a rule joins only when no rule of its id is in the table.
    const std::vector<TTeachingRuleRecord> records{Record(0, 100001, 3), Record(0x7fffffff, 100002, 3), Record(0, 100001, 8),
                                                   Record(0, 100005, 3)};
    Library(true)->Put(kTeachingRuleTableType, 9002, WriteTeachingRuleTable(records, true));
    const auto read = ReadTeachingRuleTable(9002);
    ASSERT_TRUE(read.has_value());
    TRuleBucketTable table;
    // The selector is tested first, so records of other selectors cost no search, and a search can
    // use up random numbers. The second record fails on its selector and the third on its id,
    // which is already in bucket 3.
    for (const TTeachingRuleRecord& record : *read)
        if (record.mSelector == 0 && !table.Contains(record.mRule.mEventId))
            table.Add(record.mRule);
    EXPECT_EQ(table.Count(3), 2);
    // The id check spans the whole table and not just the record's own bucket, so the repeat of
    // 100001 does not get into bucket 8 either.
    EXPECT_EQ(table.Count(8), 0);
    EXPECT_EQ(table.Entry(3, 0), records[0].mRule);
    EXPECT_EQ(table.Entry(3, 1), records[3].mRule);
}

} // namespace
