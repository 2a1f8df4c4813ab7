/*
 * Checks the search for response chains that lack the board's behaviour. The first group of tests
 * hands a list of responses for one event straight to FindChainWithout, once for each value of the
 * VOM flag, and compares the chain it returns. The second group gives CheckChains whole tables by
 * character, game and level, and looks at which faults it reports and in what order.
 */
#include "devtools/disc/ChainCheck.h"

#include <gtest/gtest.h>

namespace {

// A short form of a response, so that a case needs to spell out just what matters to it. The mask
// is a set of sequence positions, one bit each: 1 is the first, 2 the second, 4 the third. In the
// cases below a vom of 0 holds for both flags, 1 for flag 0 and 2 for flag 1.
struct R {
    int32_t response;
    int32_t mask = 1;
    int32_t vom = 0;
    int32_t group = 0;
    int32_t after = kNoResponseId;
    int32_t weight = 1;
};

CEventResponse Make(int32_t event, const R& r) {
    // The record is built from all-zero words and then overwritten, so fields that R does not
    // carry keep what zero words give them.
    std::array<int32_t, kEventResponseRecordWords> words{};
    CEventResponse e(words);
    e.mEventId = event;
    e.mResponseId = r.response;
    e.mSequenceMask = r.mask;
    e.mVOMFlagCondition = r.vom;
    e.mGroupMask = r.group;
    e.mPrerequisiteId = r.after;
    e.mWeight = r.weight;
    return e;
}

struct ChainCase {
    const char* name;
    std::vector<R> responses;           // all for event 11
    std::vector<int32_t> badChainFlag0; // empty: every chain holds 1005017
    std::vector<int32_t> badChainFlag1;
    // Needed beside the expected chains, because a faulty chain can itself be empty: with no
    // response at all the chain found is {} and the flag is still true.
    bool flag0Bad;
    bool flag1Bad;
};

class DiscChainCheck : public ::testing::TestWithParam<ChainCase> {};

TEST_P(DiscChainCheck, FindsAChainWithoutTheBoardBehaviour) {
    const ChainCase& c = GetParam();
    std::vector<CEventResponse> records;
    for (const R& r : c.responses)
        records.push_back(Make(11, r));
    // The pointers are taken in a second loop, once records is full: a push_back that made the
    // vector grow would leave earlier pointers dangling.
    std::vector<const CEventResponse*> candidates;
    for (const CEventResponse& r : records)
        candidates.push_back(&r);
    const auto flag0 = disc::FindChainWithout(candidates, 0, {1005017});
    const auto flag1 = disc::FindChainWithout(candidates, 1, {1005017});
    EXPECT_EQ(flag0.has_value(), c.flag0Bad) << c.name;
    EXPECT_EQ(flag1.has_value(), c.flag1Bad) << c.name;
    if (flag0) {
        EXPECT_EQ(*flag0, c.badChainFlag0) << c.name;
    }
    if (flag1) {
        EXPECT_EQ(*flag1, c.badChainFlag1) << c.name;
    }
}

// Two responses with mask 1 compete for the first position, so {1005017}, {1001} can give the
// chain 1001 without the board. With mask 2 the character comes second and displaces nothing. In
// the predecessor case the board at position 2 needs 1001 before it, so a chain that began with
// 1002 never reaches it. The tests are named by number since gtest names cannot hold the spaces of
// the descriptions.
INSTANTIATE_TEST_SUITE_P(
    Tables, DiscChainCheck,
    ::testing::Values(
        ChainCase{"the board alone", {{1005017}}, {}, {}, false, false}, ChainCase{"no response at all", {}, {}, {}, true, true},
        ChainCase{"a character at the first position displaces the board", {{1005017}, {1001}}, {1001}, {1001}, true, true},
        ChainCase{"a character after the board is harmless", {{1005017}, {1001, 2}}, {}, {}, false, false},
        ChainCase{"a character first, the board second", {{1001}, {1005017, 2}}, {}, {}, false, false},
        ChainCase{"the board only in quick play", {{1005017, 1, 2}}, {}, {}, true, false},
        ChainCase{
            "a character only while animated takes the first place then", {{1005017}, {1001, 1, 1}}, {1001}, {}, true, false},
        ChainCase{"a shared group keeps the board out after a character",
                  {{1001, 1, 0, 4}, {1005017, 2, 0, 4}},
                  {1001},
                  {1001},
                  true,
                  true},
        ChainCase{"the board needs a predecessor that is not always there",
                  {{1001}, {1002}, {1005017, 2, 0, 0, 1001}},
                  {1002},
                  {1002},
                  true,
                  true},
        ChainCase{"a skipped position moves the sequence on", {{1001, 1}, {1002, 2, 1}, {1005017, 4}}, {}, {}, false, false}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return "Case" + std::to_string(info.index); });

TEST(DiscChainCheckTables, EveryLevelOfAGameWithBoardTablesIsChecked) {
    std::vector<disc::TLevelResponses> tables;
    for (int16_t level = 1; level <= 10; ++level) {
        disc::TLevelResponses board{6, 2, level, {Make(11, {1105005}), Make(20, {1105004})}, {}};
        tables.push_back(board);
    }
    EXPECT_TRUE(disc::CheckChains(tables).empty());

    // The Monkey answers event 20 at position 1 on level 3: the computer's stone is never drawn.
    tables.push_back({10, 2, 3, {Make(20, {103001})}, {}});
    // Level 7 lost its board table.
    tables.erase(tables.begin() + 6);
    const auto faults = disc::CheckChains(tables);
    // One fault for each level and event, not one for each flag: the Monkey's response holds for
    // both flags but is reported once, with flag 0. The faults come in level order although the
    // Monkey's table was added last, and level 7 counts as missing because the game has board
    // tables on other levels.
    ASSERT_EQ(faults.size(), 3u);
    EXPECT_EQ(faults[0].Text(), "Gomoku level 3, event 20, VOM flag 0: the chain 103001 lacks the board's behaviour");
    EXPECT_EQ(faults[1].level, 7);
    EXPECT_EQ(faults[1].event, 11);
    EXPECT_EQ(faults[2].level, 7);
    EXPECT_EQ(faults[2].event, 20);
}

TEST(DiscChainCheckTables, AGameWithoutBoardTablesIsNotOnTheDiscYet) {
    // A character's table alone does not bring its game under the check; that takes a board table
    // on some level.
    std::vector<disc::TLevelResponses> tables = {{1, 0, 1, {Make(11, {1001})}, {}}};
    EXPECT_TRUE(disc::CheckChains(tables).empty());
}

} // namespace
