// The readable form of the advisors' 'teb ' rule tables: one table per level from one list, the
// fields read back through the advisors' own decoder, and the faults named with their line.

#include "devtools/disc/TableText.h"

#include "entities/RuleBucketTable.h"
#include "platform/base/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Compiles small rule tables from text and checks them two ways: good input is decoded back and
// compared field by field, and bad input must throw a CUserException whose message holds the
// expected line and fault. The tests go through CompileRules, which passes a fixed file name and
// the three event names given here, so an expected message can start at rules.tables. Each call
// fills a fresh set, so no test sees another's tables.
disc::TEnumNames RuleNames() {
    disc::TEnumNames names;
    names.Add("kCM3InARow", 200020);
    names.Add("kCCWin", 200015);
    names.Add("kCCPlayMovie", 42);
    return names;
}

disc::TTableSet CompileRules(const std::string& text) {
    disc::TTableSet set;
    disc::CompileTables(text, "disc/test/rules.tables", RuleNames(), set);
    return set;
}

TEST(DiscTeachingRuleText, OneListGivesEveryLevelItsTableReadBackByTheAdvisorsDecoder) {
    const auto set = CompileRules("table teb base=30200 levels=3-5\n"
                                  "A kCM3InARow bucket=1 chance=60 user=6 run=2\n"
                                  "B kCCWin required=kCM3InARow excluded=42 quick=0\n"
                                  "B kCCPlayMovie bucket=3 video=7000 videochance=25 catalogue=1\n");
    // Levels 3-5 include both ends, so one header gives three resources. The loop indexes them by
    // level - 3, so it also checks that they come in level order.
    ASSERT_EQ(set.resources.size(), 3u);
    for (int32_t level = 3; level <= 5; ++level) {
        const disc::TTableResource& table = set.resources[size_t(level - 3)];
        EXPECT_EQ(table.type, kTeachingRuleTableType);
        // The id is the base plus the level: 30203 for the first table and 30205 for the last.
        EXPECT_EQ(table.id, 30200 + level);
        const auto records = DecodeTeachingRuleTable(table.bytes, true);
        ASSERT_TRUE(records.has_value());
        ASSERT_EQ(records->size(), 3u);
        const TTeachingRuleRecord& a = (*records)[0];
        EXPECT_EQ(a.mSelector, 0);
        EXPECT_EQ(a.mRule.mEventId, 200020);
        EXPECT_EQ(a.mRule.mBucket, 1);
        EXPECT_EQ(a.mRule.mChance, 60);
        EXPECT_EQ(a.mRule.mUserMaximum, 6);
        EXPECT_EQ(a.mRule.mRunMaximum, 2);
        EXPECT_EQ(a.mRule.mGameFlag, 1) << "rules fire in quick play unless told otherwise";
        EXPECT_EQ(a.mRule.mRequiredEvent, kEmptyRuleId);
        EXPECT_EQ(a.mRule.mExcludedEvent, kEmptyRuleId);
        const TTeachingRuleRecord& b = (*records)[1];
        // A row's letter becomes its selector: 0 for A, as checked above, and 0x7FFFFFFF for B.
        EXPECT_EQ(b.mSelector, 0x7FFFFFFF);
        // The row gives no chance=, so 100 is the default.
        EXPECT_EQ(b.mRule.mChance, 100);
        // required= was written as a name and excluded= as a bare number; both are stored as event
        // ids.
        EXPECT_EQ(b.mRule.mRequiredEvent, 200020);
        EXPECT_EQ(b.mRule.mExcludedEvent, 42);
        EXPECT_EQ(b.mRule.mGameFlag, 0);
        const TTeachingRuleRecord& c = (*records)[2];
        EXPECT_EQ(c.mRule.mVideoId, 7000);
        EXPECT_EQ(c.mRule.mVideoChance, 25);
        EXPECT_EQ(c.mRule.mChooseFromCatalogue, 1);
    }
}

TEST(DiscTeachingRuleText, FaultsNameTheirLine) {
    struct Case {
        const char* text;
        const char* fault;
    };
    const Case cases[] = {
        {"table teb base=30200 levels=1-11\n", "rules.tables:1: teaching rules are for levels 1-10"},
        {"table teb levels=1-10\n", "rules.tables:1: the table needs base= and levels="},
        {"table teb base=30200 levels=1-10\nC kCCWin\n", "rules.tables:2: a rule is for table A"},
        {"table teb base=30200 levels=1-10\nA kCCWin bucket=16\n", "rules.tables:2: bucket 16 is outside 0..15"},
        {"table teb base=30200 levels=1-10\nA kCCWin chance=101\n", "rules.tables:2: a chance lies in 0..100"},
        {"table teb base=30200 levels=1-10\nB kCCPlayMovie video=7101\n", "rules.tables:2: video id 7101 is outside"},
        {"table teb base=30200 levels=1-10\nB kNoSuchEvent\n", "rules.tables:2:"},
    };
    for (const Case& c : cases) {
        try {
            CompileRules(c.text);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << c.text << " compiled";
        } catch (const CUserException& e) {
            // A substring is enough, as the message may hold more around it. The unknown event's
            // case checks only the line.
            EXPECT_NE(std::string(e.what()).find(c.fault), std::string::npos) << e.what();
        }
    }
}

TEST(DiscTeachingRuleText, ABucketTakesAtMostFiftyRules) {
    std::string text = "table teb base=30200 levels=1-1\n";
    for (int i = 0; i < 50; ++i)
        text += "A kCCWin bucket=2\n";
    EXPECT_NO_THROW(CompileRules(text));
    text += "B kCCWin bucket=2\n"; // table B's bucket 2 is another bucket
    EXPECT_NO_THROW(CompileRules(text));
    text += "A kCCWin bucket=2\n";
    try {
        CompileRules(text);
        ADD_FAILURE() << "a 51st rule in one bucket compiled";
    } catch (const CUserException& e) {
        EXPECT_NE(std::string(e.what()).find("rules.tables:53: bucket 2 holds more than 50 rules"), std::string::npos)
            << e.what();
    }
}

} // namespace
