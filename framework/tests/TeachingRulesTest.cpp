/*
 * Checks how LoadTeachingRules fills a bucket table from a teaching rule resource, and what it
 * does with records or bytes it cannot use. A test builds the bytes with WriteTeachingRuleTable,
 * puts them into a library with Install and reads them with LoadBoth, once for each of the two
 * selectors. LoadBoth also gathers the trace lines, which show why a rule was skipped. Rules and
 * Ids flatten a table in bucket order, so a comparison covers the contents and the placement order
 * together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/ResourceHandle.h"
#include "engine/foundation/ResourceLibrary.h"
#include "framework/TeachingRules.h"
#include "framework/tests/support/RuleFixtures.h"
#include "framework/tests/support/VideoFixtures.h"
#include "platform/base/DebugPrint.h"
#include "platform/machine/Machine.h"

namespace teaching_rules_test {

namespace {

using Bytes = std::vector<uint8_t>;
using framework_testing::OpenRule;
using framework_testing::RuleRecord;
constexpr int32_t kBase = 23200; // Mancala's teaching base
// Added to the base, this makes 23203 the resource id that LoadBoth looks for by default.
constexpr int16_t kLevel = 3;

// Every rule of the table, bucket by bucket and slot by slot (no draws).
std::vector<TRule> Rules(const TRuleBucketTable& table) {
    std::vector<TRule> rules;
    for (int32_t b = 0; b < kRuleBucketCount; ++b)
        for (int32_t s = 0; s < table.Count(b); ++s)
            rules.push_back(table.Entry(b, s));
    return rules;
}

std::vector<int32_t> Ids(const TRuleBucketTable& table) {
    std::vector<int32_t> ids;
    for (const TRule& rule : Rules(table))
        ids.push_back(rule.mEventId);
    return ids;
}

// Fills the fields with values that differ from one another, so that a field read from the wrong
// place shows up. The two bytes of 0x0102 differ, so a missed byte swap would give 0x0201, and -2
// shows that the sign survives.
TRule Detailed(int32_t id, int16_t bucket, int16_t chance) {
    TRule rule = OpenRule(id, bucket);
    rule.mChance = chance;
    rule.mRequiredEvent = 300002;
    rule.mUserMaximum = 3;
    rule.mRunMaximum = -2;
    rule.mGameFlag = 0x0102;
    rule.mChooseFromCatalogue = 1;
    rule.mVideoId = 7005;
    rule.mVideoChance = 25;
    rule.mTail = {0xAB, 0xCD};
    return rule;
}

class TeachingRules : public ::testing::Test {
protected:
    // The flag tells the library which byte order its resources have, so it must match the order
    // in which the bytes were written.
    void Install(const Bytes& teb, int32_t id = kBase + kLevel, bool big = true) {
        framework_testing::InstallLibrary({{{kTeachingRuleTableType, id}, teb}}, big);
    }
    // Loads both tables as an advisor does; the traces written meanwhile are kept.
    void LoadBoth(int16_t level = kLevel) {
        // Tracing is switched on before the loads. The sink is removed when the function returns,
        // so lines written later are not gathered; lines from repeated calls add up until a test
        // clears them.
        platform::SetTraceEnabled(true);
        platform::ScopedTraceSink sink([&](platform::TraceChannel, const std::string& line) { mTraces.push_back(line); });
        mFoundA = LoadTeachingRules(kRuleTableASelector, level, kBase, mA);
        mFoundB = LoadTeachingRules(kRuleTableBSelector, level, kBase, mB);
    }
    // Counts lines and not occurrences: a line that holds the text twice counts once.
    int TracesWith(const std::string& text) const {
        int n = 0;
        for (const std::string& line : mTraces)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    // Declared first, so it is built before the tables and destroyed after them.
    platform::ScopedTestMachine mMachine;
    TRuleBucketTable mA;
    TRuleBucketTable mB;
    // The tests expect the loader to return 0 or 1, so -1 shows that LoadBoth has not run.
    int mFoundA = -1;
    int mFoundB = -1;
    std::vector<std::string> mTraces;
};

// Both selectors, another selector, a duplicate id in each table, every field of a rule.
TEST_F(TeachingRules, EachSelectorFillsItsTableAndTheFirstRuleOfAnIdWins) {
    // The record with selector 5 belongs to neither table. Id 300001 appears in both, which is
    // allowed because duplicates are judged within one table.
    Install(WriteTeachingRuleTable(std::vector<TTeachingRuleRecord>{
        RuleRecord(kRuleTableASelector, Detailed(300001, 2, 40)), RuleRecord(kRuleTableBSelector, Detailed(42, 0, 60)),
        RuleRecord(kRuleTableASelector, Detailed(300002, 15, 10)), RuleRecord(5, Detailed(300003, 1, 10)),
        RuleRecord(kRuleTableASelector, Detailed(300001, 2, 99)), // later duplicate: not loaded
        RuleRecord(kRuleTableBSelector, Detailed(300001, 4, 70)), // same id, other table: loaded
        RuleRecord(kRuleTableBSelector, Detailed(42, 7, 80)),     // duplicate in table B
    }));
    LoadBoth();
    EXPECT_EQ(mFoundA, 1);
    EXPECT_EQ(mFoundB, 1);
    EXPECT_EQ(Rules(mA), (std::vector<TRule>{Detailed(300001, 2, 40), Detailed(300002, 15, 10)}));
    // The later rule with id 42 asks for bucket 7, which is empty, and is still refused: an id
    // counts as taken across the whole table and not per bucket.
    EXPECT_EQ(Rules(mB), (std::vector<TRule>{Detailed(42, 0, 60), Detailed(300001, 4, 70)}));
}

TEST_F(TeachingRules, TheResourceIdIsTheBasePlusTheLevelInEitherByteOrder) {
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        // The bytes are stored under 23204, so level 3 looks for 23203 and finds nothing, while
        // level 4 matches.
        Install(WriteTeachingRuleTable(std::vector<TTeachingRuleRecord>{RuleRecord(0, Detailed(300009, 3, 55))}, big), kBase + 4,
                big);
        TRuleBucketTable table;
        EXPECT_EQ(LoadTeachingRules(0, kLevel, kBase, table), 0) << "level 3 has no table";
        EXPECT_TRUE(Rules(table).empty());
        EXPECT_EQ(LoadTeachingRules(0, 4, kBase, table), 1);
        // The expected rule is the same for both byte orders, so the numbers must have been
        // converted on the way in.
        EXPECT_EQ(Rules(table), std::vector<TRule>{Detailed(300009, 3, 55)});
    }
}

// Records the table cannot hold are passed over with a trace; the rest still enter.
TEST_F(TeachingRules, RulesOutsideTheBucketsOrWithoutAnIdAreSkippedWithATrace) {
    // The buckets run from 0 to 15, so 16, -1 and 32767 all fall outside. The first record with id
    // 300001 is rejected and must not claim the id, or the later one in bucket 5 would be dropped
    // as a duplicate.
    Install(WriteTeachingRuleTable(std::vector<TTeachingRuleRecord>{
        RuleRecord(0, OpenRule(300001, 16)),
        RuleRecord(0, OpenRule(300002, -1)),
        RuleRecord(0, OpenRule(kEmptyRuleId, 3)),
        RuleRecord(0, OpenRule(300001, 5)), // the id's first rule that fits
        RuleRecord(kRuleTableBSelector, OpenRule(300003, 32767)),
    }));
    LoadBoth();
    EXPECT_EQ(Ids(mA), std::vector<int32_t>{300001});
    EXPECT_EQ(mA.Entry(5, 0).mBucket, 5);
    EXPECT_TRUE(Rules(mB).empty());
    // Two lines come from table A and one from table B. A record is traced only by the load whose
    // selector it carries; otherwise the two loads together would give six.
    EXPECT_EQ(TracesWith("out of range"), 3);
    EXPECT_EQ(TracesWith("no event id"), 1);
}

TEST_F(TeachingRules, AFiftyFirstRuleOfABucketIsSkippedAndLaterBucketsStillFill) {
    std::vector<TTeachingRuleRecord> records;
    // The ids run from 100001 to 100051, one more than the 50 that a bucket holds, so 100050 takes
    // the last slot and 100051 is left out.
    for (int32_t i = 0; i < kRulesPerBucket + 1; ++i)
        records.push_back(RuleRecord(0, OpenRule(100001 + i, 9)));
    records.push_back(RuleRecord(0, OpenRule(200001, 10)));
    Install(WriteTeachingRuleTable(records));
    LoadBoth();
    EXPECT_EQ(mA.Count(9), kRulesPerBucket);
    EXPECT_EQ(mA.Entry(9, kRulesPerBucket - 1).mEventId, 100050);
    EXPECT_EQ(mA.Contains(100051), 0);
    // The full bucket does not end the load: the record that follows it still enters bucket 10.
    EXPECT_EQ(mA.Count(10), 1);
    EXPECT_EQ(mA.Entry(10, 0).mEventId, 200001);
    EXPECT_EQ(TracesWith("full"), 1);
    for (int32_t b = 0; b < kRuleBucketCount; ++b) {
        if (b != 9 && b != 10) {
            EXPECT_EQ(mA.Count(b), 0) << b;
        }
    }
}

// A count the bytes cannot hold leaves both tables empty; nothing of the records is taken.
TEST_F(TeachingRules, AResourceShorterThanItsCountLeavesTheTablesEmptyWithATrace) {
    // The resource starts with a four-byte count, highest byte first, and the records follow. The
    // cases below damage either the count or the length.
    Bytes teb = WriteTeachingRuleTable(std::vector<TTeachingRuleRecord>{
        RuleRecord(0, OpenRule(300001)), RuleRecord(0, OpenRule(300002)), RuleRecord(kRuleTableBSelector, OpenRule(42))});
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"one byte short", Bytes(teb.begin(), teb.end() - 1)},
        {"count 4 over three records",
         [&] {
             Bytes b = teb;
             // Byte 3 is the lowest of the count, so 3 becomes 4 and the last record would lie
             // beyond the end.
             b[3] = 4;
             return b;
         }()},
        {"negative count",
         [&] {
             Bytes b = teb;
             // Setting the highest byte to 0xFF sets the sign bit, so the count reads as negative.
             b[0] = 0xFF;
             return b;
         }()},
        {"cut inside the count", Bytes{0, 0, 0}},
        {"empty", Bytes{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture lasts for the whole loop, so traces and tables are cleared to keep one case
        // from being judged by another's leftovers.
        mTraces.clear();
        mA.Clear();
        mB.Clear();
        Install(c.bytes);
        LoadBoth();
        // The result tells whether the resource was found and not whether its rules were read, so
        // a caller can get 1 and an empty table.
        EXPECT_EQ(mFoundA, 1) << "the resource exists";
        EXPECT_TRUE(Rules(mA).empty());
        EXPECT_TRUE(Rules(mB).empty());
        EXPECT_EQ(TracesWith("malformed"), 2);
    }
    // The same bytes whole are read.
    mTraces.clear();
    // Reading the undamaged bytes shows that the changes made above caused the failures, not the
    // records themselves.
    Install(teb);
    LoadBoth();
    EXPECT_EQ(Ids(mA), (std::vector<int32_t>{300001, 300002}));
    EXPECT_EQ(Ids(mB), std::vector<int32_t>{42});
}

TEST_F(TeachingRules, AMissingResourceLeavesTheTableAsItWas) {
    Install(WriteTeachingRuleTable(std::vector<TTeachingRuleRecord>{RuleRecord(0, OpenRule(300001))}), kBase + 9);
    // This rule is in the table beforehand and must survive: when no resource is found, the loader
    // neither clears nor changes the table.
    mA.Add(OpenRule(777, 4));
    LoadBoth();
    EXPECT_EQ(mFoundA, 0);
    EXPECT_EQ(mFoundB, 0);
    EXPECT_EQ(Ids(mA), std::vector<int32_t>{777});
}

// A library whose handles all hand out the one copy of its bytes that it keeps, as a library cache
// does: whatever a reader changed in them, the next reader would see.
class SharedBytesLibrary : public TResourceLibrary {
public:
    SharedBytesLibrary(int32_t id, Bytes bytes) : mId(id), mBytes(std::move(bytes)) {}
    // Every handle refers to the same mBytes, so a change made through one handle would be visible
    // through the next.
    TResourceHandle* OpenResource(uint32_t, int32_t) override { return new Handle(mBytes); }
    uint32_t ResourceSize(uint32_t, int32_t) override { return uint32_t(mBytes.size()); }
    // Copies the whole resource and ignores the requested size, so the buffer must have room for
    // ResourceSize bytes.
    void ReadResource(uint32_t, int32_t, void* buffer, uint32_t) override {
        std::copy(mBytes.begin(), mBytes.end(), static_cast<uint8_t*>(buffer));
    }
    bool HasResource(uint32_t type, int32_t id) override { return type == kTeachingRuleTableType && id == mId; }
    bool NeedsByteSwap() const override { return true; } // big-endian numbers, as on the disc
    const Bytes& Cached() const { return mBytes; }

private:
    class Handle : public TResourceHandle {
    public:
        explicit Handle(Bytes& bytes) : mBytes(bytes) {}
        void Lock() override { mLoaded = true; }
        void Unlock() override {}
        // Gives null until Lock or Load has been called, so a reader that skips that step gets no
        // bytes.
        void* Data() const override { return mLoaded ? mBytes.data() : nullptr; }
        bool NeedsByteSwap() const override { return true; }
        uint32_t Size() const override { return uint32_t(mBytes.size()); }
        bool IsLoaded() const override { return mLoaded; }
        void Load() override { mLoaded = true; }
        uint32_t Unload() override { return 0; }

    private:
        // A reference and not a copy, so a handle must not outlive its library.
        Bytes& mBytes;
        bool mLoaded = false;
    };

    int32_t mId;
    Bytes mBytes;
};

TEST_F(TeachingRules, LoadingLeavesTheLibrarysCachedBytesUnchanged) {
    const Bytes teb = WriteTeachingRuleTable(
        std::vector<TTeachingRuleRecord>{RuleRecord(0, Detailed(300001, 2, 40)), RuleRecord(0, Detailed(300002, 1, 7))});
    // Clears the list first, so that the resource can come from no library but the one added
    // below.
    RemoveAllLibraries();
    auto* library = new SharedBytesLibrary(kBase + kLevel, teb);
    AddLibrary(library);
    LoadBoth();
    // The numbers need swapping on a little-endian machine. Had either of the two loads done this
    // in place, the cached bytes would differ from the original here.
    EXPECT_EQ(library->Cached(), teb);
    TRuleBucketTable again;
    LoadTeachingRules(0, kLevel, kBase, again);
    // A third load of the same bytes gives the same rules. They come out as 300002 before 300001,
    // the reverse of the file, because bucket 1 is listed before bucket 2.
    EXPECT_EQ(Rules(again), (std::vector<TRule>{Detailed(300002, 1, 7), Detailed(300001, 2, 40)}));
    EXPECT_EQ(Rules(again), Rules(mA));
}

} // namespace

} // namespace teaching_rules_test
