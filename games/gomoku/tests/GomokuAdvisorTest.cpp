// The Gomoku advisor: one fixture row per event test on a 13-line board (the child plays X, side 1,
// unless the row says otherwise), the edge cases of the counting and touching-run tests, the
// slot-list cap, the child on side 2, and the analysis around the rule walks.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "entities/RuleBucketTable.h"
#include "framework/TeachingRules.h"
#include "framework/VideoCatalogue.h"
#include "framework/tests/support/RuleFixtures.h"
#include "framework/tests/support/VideoFixtures.h"
#include "games/gomoku/GomokuAdvisor.h"
#include "support/GomokuFixtures.h"
#include "support/GomokuModuleFixture.h"

namespace {

using framework_testing::OpenRule;
using framework_testing::RuleRecord;
using gomoku_testing::GomokuModuleTest;

using TStones = std::vector<std::tuple<int32_t, int32_t, char>>;
using TPoints = std::vector<TGomokuPoint>;

// Valid x and y run from 0 to 12 on this board, which is why the cell test uses (13, 0) as a point
// just off it.
constexpr int32_t kLines = 13;

// Starts from 13 rows of 13 dots and writes each stone over its dot. Each coordinate must lie in 0
// to 12 because it is used directly as an index, and a later stone on the same point replaces an
// earlier one.
TFixturePosition Board13(const TStones& stones, int32_t sideToMove = 0) {
    std::vector<std::string> rows(kLines, std::string(kLines, '.'));
    // The row is y and the column is x, so {4, 6, 'O'} becomes the fifth character of the seventh
    // row.
    for (const auto& [x, y, c] : stones)
        rows[size_t(y)][size_t(x)] = c;
    return TFixturePosition(rows, sideToMove);
}

// Copying the list to a vector lets EXPECT_EQ compare length, contents and order together, so the
// expected lists in the table depend on the order in which the advisor adds its slots.
TPoints Points(const TGomokuSlotList& list) { return TPoints(list.begin(), list.end()); }

// Gives each test an advisor on an empty-handed level 1 game, then sets its position and last move
// by hand. The event tests are called directly, without the pending flag or the rule tables that
// the analysis tests use.
class GomokuAdvisorTest : public GomokuModuleTest {
protected:
    void SetUp() override {
        GomokuModuleTest::SetUp();
        Open();
        Choose(TLevelRecord{1, 0, 0, 0, kLines});
        // The advisor is there once a level has been chosen. A fatal failure here keeps the test
        // body from running, so Advisor() below can dereference the pointer without a check of its
        // own.
        ASSERT_NE(module->Advisor(), nullptr);
    }
    TGomokuAdvisor& Advisor() { return *module->Advisor(); }
    // The position after the last stone w of `player`, as the advisor holds it.
    void Show(const TStones& stones, TGomokuPoint w, int32_t player) {
        // The stones must already include w, because the message below only names the last stone
        // and does not add it to this position.
        Advisor().SetCurrentPosition(Board13(stones));
        // The first argument is the state after the stone, here the side then to move: a stone of
        // side 1 leaves side 2 to move, and the reverse.
        Advisor().SetLastMove(TGomokuGameMsg(player == 1 ? 2 : 1, kGomokuMsgStonePlaced, player, 0, TGomokuSlot::At(w.x, w.y)));
    }
    // Returns the raw answer of one event test for a rule built from the event id, so a failure
    // points at that test and not at the walk that would select the rule.
    int32_t Test(int32_t eventId, TGomokuPoint w, bool child) {
        const TRule rule = OpenRule(eventId);
        // The flag follows whose stone w is, not whom the event is about: the CC rows describe the
        // child's chances, yet go through TestOpponentEvent because they are asked after the
        // computer's stone.
        return child ? Advisor().TestChildEvent(rule, TGomokuSlot::At(w.x, w.y))
                     : Advisor().TestOpponentEvent(rule, TGomokuSlot::At(w.x, w.y));
    }
};

// The name becomes part of the test's name, so it must be unique in the table and hold only
// letters and digits.
struct EventCase {
    std::string name;
    int32_t eventId;
    bool childWalk; // TestChildEvent (w is the child's stone) or TestOpponentEvent
    TStones stones;
    TGomokuPoint w;
    // A row with answer 0 leaves both lists empty as filler: they are compared only when the test
    // answers, so such a row says nothing about what the lists hold.
    int32_t answer;
    TPoints first;
    TPoints second;
};

class GomokuAdvisorEvent : public GomokuAdvisorTest, public testing::WithParamInterface<EventCase> {};

TEST_P(GomokuAdvisorEvent, AnswersAndLists) {
    const EventCase& c = GetParam();
    // The child is side 1 in the whole table, so the walk alone decides the player: 1 for the
    // child's stone, 2 for the computer's.
    Show(c.stones, c.w, c.childWalk ? 1 : 2);
    EXPECT_EQ(Test(c.eventId, c.w, c.childWalk), c.answer) << DrawPosition(Advisor().CurrentPosition());
    if (c.answer) {
        EXPECT_EQ(Points(Advisor().FirstList()), c.first);
        EXPECT_EQ(Points(Advisor().SecondList()), c.second);
    }
}

// Rows of stones along row 6 (y = 6) unless noted; X the child's, O the opponent's.
TStones Row6(const std::string& cells, int32_t from = 0) {
    // Each character takes one column, dots included, so "X.OOO.X" from 1 puts X at x = 1 and 7
    // and O at x = 3, 4 and 5.
    TStones stones;
    for (size_t i = 0; i < cells.size(); ++i)
        if (cells[i] != '.')
            stones.push_back({from + int32_t(i), 6, cells[i]});
    return stones;
}

// The first list is taken by value and extended, so the caller's stones stay as they were. Nothing
// is merged: the CC rows use this to add a computer stone at (0, 0), away from the line under
// test, to serve as w.
TStones Plus(TStones a, const TStones& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the lists hold differs by event. OMSpiffyMove on O at x = 3, 4 and 6 puts the stones in the
// first list and the gap (5, 6) in the second; with w at (6, 6) the stones come as 6, 4, 3.
// OMBounded3InARow adds the empty slot (5, 6) to its three stones. CCWinFour lists the four
// stones, while CCWinTwoAndTwo lists only the gap (4, 6). CCCreate3x3 names (5, 6), which
// completes x = 3 to 5 in row 6 and y = 4 to 6 in column 5.
INSTANTIATE_TEST_SUITE_P(
    Table, GomokuAdvisorEvent,
    testing::Values(
        // The computer's stone.
        EventCase{"OMHorzOrVert3InARow", kOMHorzOrVert3InARow, false, Row6("..OOO", 2), {6, 6}, 1, {{4, 6}, {5, 6}, {6, 6}}, {}},
        EventCase{"OMHorzOrVert3NotOnADiagonal",
                  kOMHorzOrVert3InARow,
                  false,
                  {{4, 4, 'O'}, {5, 5, 'O'}, {6, 6, 'O'}},
                  {6, 6},
                  0,
                  {},
                  {}},
        EventCase{"OMDiagnol3InARow",
                  kOMDiagnol3InARow,
                  false,
                  {{4, 4, 'O'}, {5, 5, 'O'}, {6, 6, 'O'}},
                  {6, 6},
                  1,
                  {{4, 4}, {5, 5}, {6, 6}},
                  {}},
        EventCase{"OM4InARowWith1EndBlocked",
                  kOM4InARowWith1EndBlocked,
                  false,
                  Row6("XOOOO", 2),
                  {6, 6},
                  1,
                  {{3, 6}, {4, 6}, {5, 6}, {6, 6}},
                  {}},
        EventCase{"OM4InARowOpenIsNot", kOM4InARowWith1EndBlocked, false, Row6("OOOO", 3), {6, 6}, 0, {}, {}},
        EventCase{"OMSpiffyMoveTwo", kOMSpiffyMove, false, Row6("OO.O", 3), {4, 6}, 1, {{3, 6}, {4, 6}, {6, 6}}, {{5, 6}}},
        EventCase{"OMSpiffyMoveOne", kOMSpiffyMove, false, Row6("OO.O", 3), {6, 6}, 1, {{6, 6}, {4, 6}, {3, 6}}, {{5, 6}}},
        EventCase{"OM3InARowWith1SpacePerSide",
                  kOM3InARowWith1SpacePerSide,
                  false,
                  Row6("X.OOO.X", 1),
                  {4, 6},
                  1,
                  {{3, 6}, {4, 6}, {5, 6}},
                  {}},
        EventCase{
            "OMBounded3InARow", kOMBounded3InARow, false, Row6("XOOO.X", 1), {3, 6}, 1, {{2, 6}, {3, 6}, {4, 6}, {5, 6}}, {}},
        EventCase{"OMBounded2InARow", kOMBounded2InARow, false, Row6("XOO..X", 1), {3, 6}, 1, {{2, 6}, {3, 6}}, {}},
        EventCase{"OMChildCanBlockWinFour",
                  kOMChildCanBlockWin,
                  false,
                  Row6("XOOOO.", 1),
                  {5, 6},
                  1,
                  {{2, 6}, {3, 6}, {4, 6}, {5, 6}},
                  {}},
        EventCase{"OMChildCanBlockWinThree",
                  kOMChildCanBlockWin,
                  false,
                  Row6(".O.OOO.", 1),
                  {6, 6},
                  1,
                  {{4, 6}, {5, 6}, {6, 6}, {2, 6}},
                  {}},
        EventCase{"OMChildCanBlockWinNotAnOpenFour", kOMChildCanBlockWin, false, Row6(".OOOO.", 1), {5, 6}, 0, {}, {}},
        EventCase{"OMChildCanBlockWinNotTwoTwos", kOMChildCanBlockWin, false, Row6(".OO.OO.", 1), {5, 6}, 0, {}, {}},
        // What the child can do now.
        EventCase{"CCMake3InARow", kCCMake3InARow, false, Plus(Row6("XX", 4), {{0, 0, 'O'}}), {0, 0}, 1, {{3, 6}, {6, 6}}, {}},
        EventCase{
            "CCWinFour", kCCWin, false, Plus(Row6("OXXXX", 2), {{0, 0, 'O'}}), {0, 0}, 1, {{3, 6}, {4, 6}, {5, 6}, {6, 6}}, {}},
        EventCase{"CCWinThreeAndOne", kCCWin, false, Plus(Row6("X.XXX", 2), {{0, 0, 'O'}}), {0, 0}, 1, {{3, 6}}, {}},
        EventCase{"CCWinTwoAndTwo", kCCWin, false, Plus(Row6("XX.XX", 2), {{0, 0, 'O'}}), {0, 0}, 1, {{4, 6}}, {}},
        EventCase{
            "CCBlockAndAdd", kCCBlockAndAdd, false, Plus(Row6("OO", 5), {{4, 7, 'X'}}), {6, 6}, 1, {{4, 6}, {7, 6}}, {{4, 6}}},
        EventCase{"CCCreate3x3",
                  kCCCreate3x3,
                  false,
                  {{5, 4, 'X'}, {5, 5, 'X'}, {3, 6, 'X'}, {4, 6, 'X'}, {0, 0, 'O'}},
                  {0, 0},
                  1,
                  {{5, 6}},
                  {}},
        EventCase{"CCMake4InARow", kCCMake4InARow, false, Plus(Row6("XXX", 4), {{0, 0, 'O'}}), {0, 0}, 1, {{3, 6}, {7, 6}}, {}},
        EventCase{"CCMake4InARowTwoAndOne", kCCMake4InARow, false, Plus(Row6("X.XX", 2), {{0, 0, 'O'}}), {0, 0}, 1, {{3, 6}}, {}},
        EventCase{"CCMake4InARowWith1EndBlocked",
                  kCCMake4InARowWith1EndBlocked,
                  false,
                  Plus(Row6("OXXX", 3), {{0, 0, 'O'}}),
                  {0, 0},
                  1,
                  {{7, 6}},
                  {}},
        EventCase{"CCMake4InARowWith1EndBlockedOneAndTwo",
                  kCCMake4InARowWith1EndBlocked,
                  false,
                  Plus(Row6("X.XXO", 2), {{0, 0, 'O'}}),
                  {0, 0},
                  1,
                  {{3, 6}},
                  {}},
        EventCase{"CCMake4InARowWith1EndBlockedTwoAndOne",
                  kCCMake4InARowWith1EndBlocked,
                  false,
                  Plus(Row6("OXX.X", 2), {{0, 0, 'O'}}),
                  {0, 0},
                  1,
                  {{5, 6}},
                  {}},
        // The child's stone.
        EventCase{"CM3InARow", kCM3InARow, true, Row6("XXX", 4), {6, 6}, 1, {{4, 6}, {5, 6}, {6, 6}}, {}},
        EventCase{"CM3InARowBlockedIsNot", kCM3InARow, true, Row6("OXXX", 3), {6, 6}, 0, {}, {}},
        EventCase{"CM4InARow", kCM4InARow, true, Row6("XXXX", 4), {7, 6}, 1, {{4, 6}, {5, 6}, {6, 6}, {7, 6}}, {}},
        EventCase{"CMBlocked3InARow", kCMBlocked3InARow, true, Row6("XOOO", 3), {3, 6}, 1, {{4, 6}, {5, 6}, {6, 6}}, {}},
        // The first touching three (upwards) is blocked at both ends; the open one to the right
        // is not looked at.
        EventCase{"CMBlocked3InARowOnlyTheFirst",
                  kCMBlocked3InARow,
                  true,
                  Plus(Row6("XOOO", 6), {{6, 5, 'O'}, {6, 4, 'O'}, {6, 3, 'O'}, {6, 2, 'X'}}),
                  {6, 6},
                  0,
                  {},
                  {}},
        EventCase{
            "CMBlockedIn4InARow", kCMBlockedIn4InARow, true, Row6("XOOOOX", 2), {7, 6}, 1, {{3, 6}, {4, 6}, {5, 6}, {6, 6}}, {}},
        EventCase{
            "CMStoneToOutback", kCMStoneToOutback, true, {{1, 1, 'X'}, {10, 10, 'X'}, {0, 12, 'O'}}, {10, 10}, 1, {{10, 10}}, {}},
        EventCase{
            "CMStoneToOutbackNotTheFirstStone", kCMStoneToOutback, true, {{10, 10, 'X'}, {0, 12, 'O'}}, {10, 10}, 0, {}, {}},
        EventCase{"CMStoneToOutbackNotNearAnother",
                  kCMStoneToOutback,
                  true,
                  {{8, 8, 'X'}, {10, 10, 'X'}, {0, 12, 'O'}},
                  {10, 10},
                  0,
                  {},
                  {}},
        EventCase{"CMStoneToOutbackNotByTheOpponent",
                  kCMStoneToOutback,
                  true,
                  {{1, 1, 'X'}, {10, 10, 'X'}, {10, 8, 'O'}},
                  {10, 10},
                  0,
                  {},
                  {}},
        // No test: never fires.
        EventCase{"CMAddedToBoundedLine", kCMAddedToBoundedLine, true, Row6("OXXX.O", 2), {4, 6}, 0, {}, {}},
        EventCase{"FirstFiveEvents", 200003, true, Row6("XXX", 4), {6, 6}, 0, {}, {}}),
    [](const testing::TestParamInfo<EventCase>& info) { return info.param.name; });

// Every slot list stops at 20 slots.
TEST_F(GomokuAdvisorTest, AdviceListsHoldAtMostTwentySlots) {
    // The lone X at (1, 4) touches (0, 4) and (2, 4), which are free ends of two of the pairs
    // built below, so the child has a block that also adds to a stone.
    TStones stones{{1, 4, 'X'}};
    // Seven columns, x = 0 to 12 in steps of 2, each get a vertical pair at y = 2 and 3 and
    // another at y = 8 and 9. The empty columns between keep pairs from joining sideways or
    // diagonally. That makes 14 pairs with two free ends each, 28 different slots, more than the
    // list can take.
    for (int32_t x = 0; x < kLines; x += 2)
        for (int32_t y : {2, 3, 8, 9})
            stones.push_back({x, y, 'O'});
    Show(stones, {0, 2}, 2);
    EXPECT_EQ(Test(kCCBlockAndAdd, {0, 2}, false), 1);
    // An exact match shows both halves of the rule: the list fills up completely, and the slots
    // beyond its capacity are dropped while the test still answers 1.
    EXPECT_EQ(Advisor().FirstList().Count(), TGomokuSlotList::kCapacity);
}

// With the computer on side 1 the child's stones are O: a child three is found in the child's own
// colour.
TEST_F(GomokuAdvisorTest, TheChildOnSideTwo) {
    // The players are set before any position is shown, and both ways of asking for the child's
    // side must then agree on 2.
    Board().InitializePlayers(1);
    EXPECT_EQ(Advisor().GetChildSide(), 2);
    EXPECT_EQ(GomokuChildSide(), 2);
    // Show takes a side number, so player 2 is the child here and the O stones at x = 4 to 6 are
    // the child's own.
    Show(Row6("OOO", 4), {6, 6}, 2);
    EXPECT_EQ(Test(kCM3InARow, {6, 6}, true), 1);
    Show(Row6("XXX", 4), {6, 6}, 1);
    // The same shape in X now belongs to the computer. The child's test must refuse it and the
    // opponent's test must accept it, which proves that neither has a colour built in.
    EXPECT_EQ(Test(kCM3InARow, {6, 6}, true), 0);
    EXPECT_EQ(Test(kOMHorzOrVert3InARow, {6, 6}, false), 1);
}

TEST_F(GomokuAdvisorTest, SupportingOperations) {
    Show({{6, 6, 'X'}, {9, 6, 'X'}, {3, 3, 'O'}}, {6, 6}, 1);
    EXPECT_EQ(Advisor().CellAt({6, 6}), 1);
    EXPECT_EQ(Advisor().CellAt({3, 3}), 2);
    EXPECT_EQ(Advisor().CellAt({0, 0}), 0);
    // Off the board is -1, distinct from 0 for an empty slot, so a scan can tell the edge from
    // free room.
    EXPECT_EQ(Advisor().CellAt({13, 0}), -1);
    // The other X at (9, 6) is three columns away, and the stone at (6, 6) itself does not count
    // as distance 0.
    EXPECT_EQ(Advisor().NearestOwnStone({6, 6}), 3);
    // No second O is on the board, and 100 is the answer for that. The X at (6, 6), three steps
    // off on the diagonal, is not counted.
    EXPECT_EQ(Advisor().NearestOwnStone({3, 3}), 100);
    // Towards (3, 3): the first stone within four cells is the opponent's, with room for five.
    EXPECT_EQ(Advisor().HasFiveRoomBeyond({6, 6}, 2), 1);
    EXPECT_EQ(Advisor().HasFiveRoomBeyond({6, 6}, 1), 1);
    EXPECT_EQ(Advisor().HasFiveRoomBeyond({12, 0}, 2), 0);
    // (5, 6) is empty and touches the X at (6, 6), while the corner (12, 12) has no stone beside
    // it.
    EXPECT_EQ(Advisor().HasRoomNextTo({5, 6}, 1), 1);
    EXPECT_EQ(Advisor().HasRoomNextTo({12, 12}, 1), 0);
}

// ---- Analysis ----------------------------------------------------------------------------------

class GomokuAdvisorAnalysis : public GomokuModuleTest {
protected:
    // Rule tables for level 1 before the advisor is made: table A holds `a`, table B `b`.
    void OpenWithRules(const std::vector<TRule>& a, const std::vector<TRule>& b, int32_t firstOption = 0,
                       bool withVideo = false) {
        // The order below matters: the rule tables must be installed before the level is chosen,
        // since choosing it makes the advisor. That is also why this fixture does not build on
        // GomokuAdvisorTest, whose SetUp chooses a level at once.
        std::vector<TTeachingRuleRecord> records;
        // Both tables travel in one record list; the selector stored with each rule tells them
        // apart, and rules keep their given order within a table.
        for (const TRule& rule : a)
            records.push_back(RuleRecord(kRuleTableASelector, rule));
        for (const TRule& rule : b)
            records.push_back(RuleRecord(kRuleTableBSelector, rule));
        framework_testing::TResourceList resources;
        framework_testing::AddBarPictures(resources, module->GetButtonPictureBase());
        gomoku_testing::AddScreenPalette(resources);
        // The table's resource number is the base plus the level, so level 1 is found at base + 1.
        // Another level in the record chosen below would need its own number here.
        resources.push_back({{kTeachingRuleTableType, kGomokuTebBase + 1}, WriteTeachingRuleTable(records)});
        // Video 7005 must appear in both resources and match the id that the video test puts in
        // its rule.
        if (withVideo) {
            resources.push_back({{kVideoListType, 7100}, framework_testing::VideoList({7005})});
            resources.push_back({{kVideoLevelsType, kGomokuTebBase}, framework_testing::VideoLevels({{1, 7005}})});
        }
        framework_testing::InstallPictures(resources);
        module->Activate();
        Choose(TLevelRecord{1, 0, firstOption, 0, kLines});
        // The listener can only be added now that the advisor exists, and it hears only what is
        // announced from here on.
        module->Advisor()->Notifier().Add(&heard);
    }
    struct THeard : TListenerOf<const TGomokuAdviceEvent*> {
        // The id and value are copied out during the call, so the tests never keep the event
        // pointer. Both vectors grow together, and equal indexes belong to the same event.
        void Notify(const TGomokuAdviceEvent* event) override { ids.push_back(event->mId), values.push_back(event->Value()); }
        std::vector<int32_t> ids;
        std::vector<int32_t> values;
    } heard;
};

// An accepted child stone is analysed once: the first analysis announces the three, the next one
// finds nothing pending.
TEST_F(GomokuAdvisorAnalysis, AChildThreeIsAnnouncedOnce) {
    OpenWithRules({OpenRule(kCM3InARow)}, {});
    TGomokuAdvisor& advisor = *module->Advisor();
    EXPECT_EQ(advisor.AnalyseNow(), 0) << "nothing is pending";
    // The message marks the stone as pending; the position that follows supplies the board on
    // which it is tested, with the three already complete and side 2 to move in both.
    advisor.OnMove(TGomokuGameMsg(2, kGomokuMsgStonePlaced, 1, 0, TGomokuSlot::At(6, 6)));
    advisor.SetCurrentPosition(Board13(Row6("XXX", 4), 2));
    EXPECT_EQ(advisor.AnalyseNow(), 1);
    EXPECT_FALSE(advisor.IsPending());
    // The three is still on the board, so only the cleared pending flag keeps it from being
    // announced again.
    EXPECT_EQ(advisor.AnalyseNow(), 0);
    ASSERT_EQ(heard.ids.size(), 1u);
    EXPECT_EQ(heard.ids[0], kCM3InARow);
}

// The computer's stone walks table B: a rule whose test fails raises nothing.
TEST_F(GomokuAdvisorAnalysis, TheComputersStoneWalksTableB) {
    // The two tables hold different events, so the id that is heard tells which table was walked.
    OpenWithRules({OpenRule(kCM3InARow)}, {OpenRule(kOMHorzOrVert3InARow)});
    TGomokuAdvisor& advisor = *module->Advisor();
    advisor.OnMove(TGomokuGameMsg(1, kGomokuMsgStonePlaced, 2, 0, TGomokuSlot::At(6, 6)));
    // The O stones at x = 5 and 6 are only two in a row, so the single rule of table B fails its
    // test and the analysis answers 0.
    advisor.SetCurrentPosition(Board13(Plus(Row6("XX", 0), Row6("OO", 5)), 1));
    EXPECT_EQ(advisor.AnalyseNow(), 0);
    // The earlier analysis used up its stone, so a new message is needed before the next position
    // can be analysed.
    advisor.OnMove(TGomokuGameMsg(1, kGomokuMsgStonePlaced, 2, 0, TGomokuSlot::At(6, 6)));
    // The X three along the top gives the position a child's three as well, yet a computer's stone
    // must not bring up table A's event for it.
    advisor.SetCurrentPosition(Board13(Plus(Row6("OOO", 4), {{0, 0, 'X'}, {1, 0, 'X'}, {2, 0, 'X'}}), 1));
    EXPECT_EQ(advisor.AnalyseNow(), 1);
    // Comparing the whole list also covers the first analysis, which must have added nothing.
    EXPECT_EQ(heard.ids, (std::vector<int32_t>{kOMHorzOrVert3InARow}));
}

TEST_F(GomokuAdvisorAnalysis, MessagesThatAreNotAcceptedStonesLeaveNothingPending) {
    OpenWithRules({OpenRule(kCM3InARow)}, {});
    TGomokuAdvisor& advisor = *module->Advisor();
    const TGomokuGameMsg stone(2, kGomokuMsgStonePlaced, 1, 0, TGomokuSlot::At(6, 6));
    advisor.OnMove(stone);
    // Checking that the flag is set first gives meaning to the next check: the refusal really
    // cleared it.
    EXPECT_TRUE(advisor.IsPending());
    advisor.OnMove(TGomokuGameMsg(2, kGomokuMsgRefused, 1, kGomokuResultOccupied, TGomokuSlot::At(6, 6)));
    EXPECT_FALSE(advisor.IsPending());
    // The stone is sent again so that the replaced position also has something pending to clear.
    advisor.OnMove(stone);
    advisor.OnMove(TGomokuGameMsg(1, kGomokuMsgPositionReplaced, 0, 0, TGomokuSlot::None()));
    EXPECT_FALSE(advisor.IsPending());
    // The message kind is that of an accepted stone; only its game-over state differs from the one
    // that set the flag above.
    advisor.OnMove(TGomokuGameMsg(kGomokuGameOver, kGomokuMsgStonePlaced, 1, 0, TGomokuSlot::At(6, 6)));
    EXPECT_FALSE(advisor.IsPending()) << "the winning stone is not analysed";
}

// An event-42 rule of table A fires without a position test (the position holds nothing a test
// could find), with its own video id and the lists as they stood.
TEST_F(GomokuAdvisorAnalysis, AVideoRuleOfTableAFiresWithoutATest) {
    TRule video = OpenRule(kCCPlayMovie);
    video.mVideoId = 7005;
    OpenWithRules({video}, {}, 0, true);
    TGomokuAdvisor& advisor = *module->Advisor();
    ASSERT_EQ(advisor.CanOfferVideo(), 1);
    advisor.SetCurrentPosition(Board13({{0, 0, 'X'}}, 2));
    // This asks for the advice directly and gets the event back, so no message, pending flag or
    // listener takes part.
    const TGomokuAdviceEvent event = advisor.AdviseOnChildMove(TGomokuSlot::At(0, 0));
    EXPECT_EQ(event.mId, kCCPlayMovie);
    // For this event the value carries the rule's video id, so it must be the 7005 set on the rule
    // above.
    EXPECT_EQ(event.Value(), 7005);
    EXPECT_EQ(event.First().Count(), 0);
}

// With the first option set only rules with the game flag can fire.
TEST_F(GomokuAdvisorAnalysis, TheFirstOptionLeavesOnlyGameFlagRules) {
    TRule plain = OpenRule(kCM3InARow);
    TRule flagged = OpenRule(kCM4InARow);
    flagged.mGameFlag = 1;
    OpenWithRules({plain, flagged}, {}, 1);
    TGomokuAdvisor& advisor = *module->Advisor();
    // Asking about each rule alone checks the filter apart from any position: the plain rule is
    // turned down before its test could matter.
    EXPECT_EQ(advisor.IsRuleSatisfied(plain), 0);
    EXPECT_EQ(advisor.IsRuleSatisfied(flagged), 1);
    advisor.SetCurrentPosition(Board13(Row6("XXXX", 4), 2));
    // The last stone (7, 6) is the right end of the four at x = 4 to 7, so the flagged rule has a
    // real line to find.
    advisor.OnMove(TGomokuGameMsg(2, kGomokuMsgStonePlaced, 1, 0, TGomokuSlot::At(7, 6)));
    advisor.SetCurrentPosition(Board13(Row6("XXXX", 4), 2));
    EXPECT_EQ(advisor.AnalyseNow(), 1);
    EXPECT_EQ(heard.ids.back(), kCM4InARow);
}

} // namespace
