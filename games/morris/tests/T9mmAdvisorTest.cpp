// The Morris coach: one row per event test (the position before and after a whole move, the event
// asked about, whether it applies and the points it names), the lazily computed facts, and the
// rule walks over a small 'teb ' table, through the module as the game makes the coach.

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "entities/EnumIds.h"
#include "entities/RuleBucketTable.h"
#include "framework/TeachingRules.h"
#include "framework/tests/support/RuleFixtures.h"
#include "games/morris/T9mmAdvisor.h"
#include "games/morris/T9mmMillFinder.h"
#include "support/MorrisFixtures.h"
#include "support/MorrisModuleFixture.h"

namespace t9mm_advisor_test {

using framework_testing::OpenRule;
using framework_testing::RuleRecord;
using morris_test::MakePosition;

// The child plays 'x' (side 1), the computer 'o' (side 2).
struct CoachRow {
    const char* name;
    const char* before;
    int32_t stateBefore;
    int32_t hand1Before;
    int32_t hand2Before;
    const char* after;
    int32_t stateAfter;
    int32_t hand1After;
    int32_t hand2After;
    int32_t player;
    T9mmMove move;
    int32_t eventId;
    bool applies;
    std::vector<int32_t> points;
    std::vector<int32_t> second = {};
    // The move before this one, analysed for its own side (side 0: none).
    const char* previous = "";
    int32_t previousSide = 0;
    T9mmMove previousMove = {};
};

std::vector<int32_t> ListOf(const TPositionList& list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(list[i]);
    return out;
}

// Each tested event once with the move that raises it and once with a near twin that does not.
const CoachRow kCoachRows[] = {
    // After the child's move.
    {"BlockedMill",
     "oo...... ........ ........",
     4,
     8,
     7,
     "oox..... ........ ........",
     8,
     7,
     7,
     1,
     {24, 2, 0},
     kCMBlockedMill,
     true,
     {2}},
    {"BlockedMillElsewhereIsNone",
     "oo...... ........ ........",
     4,
     8,
     7,
     "oo...x.. ........ ........",
     8,
     7,
     7,
     1,
     {24, 5, 0},
     kCMBlockedMill,
     false,
     {}},
    {"BlockedMillMadeMill",
     "oo.xx... ........ ........",
     4,
     6,
     7,
     "ooxxx... ........ ........",
     8,
     5,
     7,
     1,
     {24, 2, 0},
     kCMBlockedMillMadeMill,
     true,
     {2}},
    {"MadeMillWithoutBlockIsNone",
     "...xx... ........ ..o.o...",
     4,
     6,
     7,
     "..xxx... ........ ..o.o...",
     8,
     5,
     7,
     1,
     {24, 2, 0},
     kCMBlockedMillMadeMill,
     false,
     {}},
    {"MovedFromMill",
     "xxx..... ........ oo.oo...",
     1,
     0,
     0,
     "xx.x.... ........ oo.oo...",
     2,
     0,
     0,
     1,
     {2, 3, 0},
     kCMMovedFromMill,
     true,
     {}},
    {"MovedOutOfNoMillIsNone",
     "xx..x... ........ oo.oo...",
     1,
     0,
     0,
     "xx...x.. ........ oo.oo...",
     2,
     0,
     0,
     1,
     {4, 5, 0},
     kCMMovedFromMill,
     false,
     {}},
    {"BlockedMillReform",
     "oo..x.x. .o...... o.x.o...",
     1,
     0,
     0,
     "oo..x.x. .o...... ox..o...",
     2,
     0,
     0,
     1,
     {18, 17, 0},
     kCMBlockedMillReform,
     true,
     {17},
     {},
     "oo..x.x. .o...... o.x.o...",
     2,
     {17, 16, 0}},
    {"BlockedMillReformWithoutThatSlideIsNone",
     "oo..x.x. .o...... o.x.o...",
     1,
     0,
     0,
     "oo..x.x. .o...... ox..o...",
     2,
     0,
     0,
     1,
     {18, 17, 0},
     kCMBlockedMillReform,
     false,
     {},
     {},
     "oo..x.x. .o...... o.x.o...",
     2,
     {20, 16, 0}},
    {"ReduceOppToThree",
     "xxx.x... ........ oo.oo...",
     6,
     0,
     0,
     "xxx.x... ........ oo.o....",
     2,
     0,
     0,
     1,
     {20, 27, 0},
     kCCReduceOppToThree,
     true,
     {}},
    {"CaptureLeavingFourIsNone",
     "xxx.x... ........ oo.ooo..",
     6,
     0,
     0,
     "xxx.x... ........ oo.oo...",
     2,
     0,
     0,
     1,
     {21, 27, 0},
     kCCReduceOppToThree,
     false,
     {}},
    {"MadeOpenFork",
     "x.....x. ........ oo......",
     4,
     7,
     7,
     "x.x...x. ........ oo......",
     8,
     6,
     7,
     1,
     {24, 2, 0},
     kCMMadeOpenFork,
     true,
     {0, 1, 2, 6, 7}},
    {"ForkWithoutHandIsNone",
     "x.....x. ........ oo......",
     4,
     1,
     7,
     "x.x...x. ........ oo......",
     8,
     0,
     7,
     1,
     {24, 2, 0},
     kCMMadeOpenFork,
     false,
     {}},

    // After the computer's move.
    {"MakeMill",
     "xx...... ........ o.......",
     8,
     7,
     8,
     "xx...... ........ o...o...",
     4,
     7,
     7,
     2,
     {25, 20, 0},
     kCCMakeMill,
     true,
     {2}},
    {"MakeMillAfterTheComputersMillIsNone",
     "xx...... ........ oo......",
     8,
     7,
     8,
     "xx...... ........ ooo.....",
     4,
     7,
     7,
     2,
     {25, 18, 0},
     kCCMakeMill,
     false,
     {}},
    {"OppBlockedMill",
     "xx...... ........ o.......",
     8,
     7,
     8,
     "xxo..... ........ o.......",
     4,
     7,
     7,
     2,
     {25, 2, 0},
     kOMBlockedMill,
     true,
     {2}},
    {"OppPlacedElsewhereIsNone",
     "xx...... ........ o.......",
     8,
     7,
     8,
     "xx...... ........ o...o...",
     4,
     7,
     7,
     2,
     {25, 20, 0},
     kOMBlockedMill,
     false,
     {}},
    {"BlockMill",
     "x....... ........ o.......",
     8,
     8,
     8,
     "x....... ........ oo......",
     4,
     8,
     7,
     2,
     {25, 17, 0},
     kCCBlockMill,
     true,
     {18}},
    {"TwoMillsToBlockIsNone",
     "x....... ........ oo..o...",
     8,
     8,
     8,
     "x....... ........ oo..oo..",
     4,
     8,
     7,
     2,
     {25, 21, 0},
     kCCBlockMill,
     false,
     {}},
    {"OppMovedFromMill",
     "xx.x.x.. ........ ooo.o...",
     2,
     0,
     0,
     "xx.x.x.. ........ oo.oo...",
     1,
     0,
     0,
     2,
     {18, 19, 0},
     kOMMovedFromMill,
     true,
     {19}},
    {"OppMovedOutOfNoMillIsNone",
     "xx.x.x.. ........ oo..o...",
     2,
     0,
     0,
     "xx.x.x.. ........ oo...o..",
     1,
     0,
     0,
     2,
     {20, 21, 0},
     kOMMovedFromMill,
     false,
     {}},
};

class CoachEventRows : public morris_test::MorrisModuleTest, public testing::WithParamInterface<CoachRow> {};

TEST_P(CoachEventRows, TheTestAppliesOrNot) {
    const CoachRow& row = GetParam();
    Open();
    StartGame(1);
    T9mmAdvisor* coach = module->Advisor();
    ASSERT_NE(coach, nullptr);
    ASSERT_EQ(coach->ChildSide(), 1);
    const T9mmPosition before = MakePosition(row.before, row.stateBefore, row.hand1Before, row.hand2Before);
    const T9mmPosition after = MakePosition(row.after, row.stateAfter, row.hand1After, row.hand2After);
    T9mmPositionAnalysis previous;
    if (row.previousSide != 0)
        previous.Analyse(MakePosition(row.previous, row.stateBefore), row.previousSide, row.previousMove);
    coach->SetMove(before, after, T9mmGameMsg(row.stateAfter, k9mmMsgWholeMove, row.player, 0, row.move), previous);
    const int32_t applies =
        row.player == coach->ChildSide() ? coach->TestChildEvent(row.eventId) : coach->TestOpponentEvent(row.eventId);
    EXPECT_EQ(applies, row.applies ? 1 : 0);
    if (row.applies) {
        EXPECT_EQ(ListOf(coach->ResultPoints()), row.points);
        EXPECT_EQ(ListOf(coach->ResultSecond()), row.second);
    }
}

INSTANTIATE_TEST_SUITE_P(Coach, CoachEventRows, testing::ValuesIn(kCoachRows),
                         [](const testing::TestParamInfo<CoachRow>& info) { return std::string(info.param.name); });

// ---- The facts ----------------------------------------------------------------------------------

TEST(CoachFacts, ADefaultAnalysisKnowsEveryFactFalse) {
    T9mmPositionAnalysis analysis;
    for (int32_t n = 1; n <= 4; ++n)
        EXPECT_EQ(analysis.Fact(n).status, T9mmPositionAnalysis::kFalse) << n;
    analysis.Analyse(MakePosition("xxx..... ........ ........", 2), 1, {24, 2, 0});
    for (int32_t n = 1; n <= 4; ++n)
        EXPECT_EQ(analysis.Fact(n).status, T9mmPositionAnalysis::kUnknown) << n;
    EXPECT_FALSE(analysis.OpenedClosableMill()) << "a placement leaves no point";
    EXPECT_EQ(analysis.Fact(1).status, T9mmPositionAnalysis::kFalse);
}

// A double mill of four men is no fact; the fifth man makes it one.
TEST(CoachFacts, ADoubleMillNeedsFiveMenOnTheBoard) {
    // x mill 0-1-2 and 3-4 waiting: 2 swings to... a man of the full mill steps out into the open two.
    T9mmPositionAnalysis four;
    four.Analyse(MakePosition("xxx.x... x....... ........", 2), 1, {24, 8, 0});
    T9mmPositionAnalysis five;
    five.Analyse(MakePosition("xxx.x... x......x ........", 2), 1, {24, 15, 0});
    const bool finderSees =
        T9mmMillFinder(MakePosition("xxx.x... x....... ........", 2), T9mmMillFinder::kDoubleMill, 1, -1).IsValid();
    EXPECT_FALSE(four.HasDoubleMill());
    EXPECT_EQ(five.HasDoubleMill(), finderSees);
}

TEST(CoachFacts, CanCloseMillNowNamesTheFirstClosingTarget) {
    T9mmPositionAnalysis analysis;
    analysis.Analyse(MakePosition("xx...... ........ o...o...", 4, 7, 7), 2, {25, 20, 0});
    EXPECT_TRUE(analysis.CanCloseMillNow(1));
    EXPECT_EQ(ListOf(analysis.Fact(2).first), std::vector<int32_t>{2});
    T9mmPositionAnalysis blocked;
    blocked.Analyse(MakePosition("xxo..... ........ o.......", 4, 7, 7), 2, {25, 2, 0});
    EXPECT_FALSE(blocked.CanCloseMillNow(1));
}

// ---- The walks ----------------------------------------------------------------------------------

// Table A: kCMBlockedMill (game flag 0) then kCMMovedFromMill; table B: kCCMakeMill (game flag 1)
// then kOMBlockedMill.
class CoachWalk : public morris_test::MorrisModuleTest {
protected:
    void AddResources(framework_testing::TResourceList& resources) override {
        TRule blocked = OpenRule(kCMBlockedMill, 0);
        TRule moved = OpenRule(kCMMovedFromMill, 1);
        moved.mGameFlag = 1;
        TRule make = OpenRule(kCCMakeMill, 0);
        make.mGameFlag = 1;
        TRule oppBlocked = OpenRule(kOMBlockedMill, 1);
        const std::vector<TTeachingRuleRecord> records = {
            RuleRecord(kRuleTableASelector, blocked), RuleRecord(kRuleTableASelector, moved),
            RuleRecord(kRuleTableBSelector, make), RuleRecord(kRuleTableBSelector, oppBlocked)};
        resources.push_back({{kTeachingRuleTableType, k9mmTebBase + 1}, WriteTeachingRuleTable(records)});
    }
    struct Heard : TListenerOf<const T9mmAdviceEvent*> {
        void Notify(const T9mmAdviceEvent* event) override {
            ids.push_back(event->mId);
            points.push_back(event->mPoints);
        }
        std::vector<int32_t> ids;
        std::vector<std::vector<int32_t>> points;
    } heard;
};

TEST_F(CoachWalk, TheChildsBlockIsAnnouncedOnceWithItsPoint) {
    Open();
    StartGame(1);
    T9mmAdvisor& coach = *module->Advisor();
    coach.AdviceNotifier().Add(&heard);
    EXPECT_EQ(coach.AnalyseNow(), 0) << "nothing is pending";
    Position().SetPosition(MakePosition("oo...... ........ ........", 4, 8, 7));
    coach.AttachPosition(Position());
    ASSERT_EQ(Position().TryMove({24, 2, 0}, 1), 1);
    EXPECT_TRUE(coach.IsPending());
    EXPECT_EQ(coach.AnalyseNow(), 1);
    EXPECT_FALSE(coach.IsPending());
    EXPECT_EQ(coach.AnalyseNow(), 0);
    EXPECT_EQ(heard.ids, std::vector<int32_t>{kCMBlockedMill});
    EXPECT_EQ(heard.points, std::vector<std::vector<int32_t>>{{2}});
}

TEST_F(CoachWalk, RejectedAndPartialMovesLeaveNothingPending) {
    Open();
    StartGame(1);
    T9mmAdvisor& coach = *module->Advisor();
    Position().SetPosition(MakePosition("oo...... ........ ........", 4, 8, 7));
    coach.AttachPosition(Position());
    EXPECT_EQ(Position().TryMove({24, 0, 0}, 1), 0) << "occupied";
    EXPECT_FALSE(coach.IsPending());
    Position().TryMove({24, 28, 1}, 1);
    EXPECT_FALSE(coach.IsPending());
}

TEST_F(CoachWalk, TheFirstOptionKeepsOnlyRulesWithAGameFlag) {
    Open();
    StartGame(1, 0, 0, 1);
    T9mmAdvisor& coach = *module->Advisor();
    coach.AdviceNotifier().Add(&heard);
    // The child blocks (flag 0: silent) and the computer then leaves the child a mill to close
    // (flag 1: spoken).
    coach.SetMove(MakePosition("oo...... ........ ........", 4, 8, 7), MakePosition("oox..... ........ ........", 8, 7, 7),
                  T9mmGameMsg(8, k9mmMsgWholeMove, 1, 0, {24, 2, 0}), T9mmPositionAnalysis());
    EXPECT_EQ(coach.AdviseOnChildMove({24, 2, 0}).mId, k9mmNoAdvice);
    coach.SetMove(MakePosition("xx...... ........ o.......", 8, 7, 8), MakePosition("xx...... ........ o...o...", 4, 7, 7),
                  T9mmGameMsg(4, k9mmMsgWholeMove, 2, 0, {25, 20, 0}), T9mmPositionAnalysis());
    const T9mmAdviceEvent event = coach.AdviseOnOpponentMove({25, 20, 0});
    EXPECT_EQ(event.mId, kCCMakeMill);
    EXPECT_EQ(event.mPoints, std::vector<int32_t>{2});
}

TEST_F(CoachWalk, AMoveThatEndsTheGameRaisesNothing) {
    Open();
    StartGame(1);
    T9mmAdvisor& coach = *module->Advisor();
    coach.AdviceNotifier().Add(&heard);
    Position().SetPosition(MakePosition("oo...... ........ ........", 4, 8, 7));
    coach.AttachPosition(Position());
    T9mmGameMsg won(k9mmPlayer1Won, k9mmMsgWholeMove, 1, 0, {24, 2, 0});
    coach.OnMove(won);
    EXPECT_EQ(coach.AnalyseNow(), 0);
    EXPECT_TRUE(heard.ids.empty());
}

// The game makes the coach for one player only, and the teacher posts what it announces.
TEST_F(CoachWalk, TheGameMakesTheCoachForOnePlayerAndTheTeacherPostsItsAdvice) {
    Open();
    StartGame(1, 1);
    EXPECT_EQ(module->Advisor(), nullptr);
    StartGame(1);
    ASSERT_NE(module->Advisor(), nullptr);
    T9mmAdvisor& coach = *module->Advisor();
    coach.Announce(T9mmAdviceEvent(kCMBlockedMill, 0));
    Run(100);
    EXPECT_TRUE(recorder->Saw(kCMBlockedMill));
}

} // namespace t9mm_advisor_test
