// The computer player of a Morris game on the headless screen: the level's delay counted from the
// start of the search, a click that abandons the search, the wait while the characters act, the
// capture searched at once after the computer's mill, and the coach's analysis before the search.

#include <gtest/gtest.h>

#include <functional>

#include "entities/EnumIds.h"
#include "framework/TeachingRules.h"
#include "framework/tests/support/RuleFixtures.h"
#include "games/morris/T9mmAdvisor.h"
#include "games/morris/T9mmTeachers.h"
#include "games/morris/tests/support/MorrisFixtures.h"
#include "games/morris/tests/support/MorrisModuleFixture.h"

namespace {

using morris_test::MakePosition;
using morris_test::MorrisModuleTest;

class T9mmPlayerDriverTest : public MorrisModuleTest {
protected:
    // A game at the level in which the child has just placed its first man.
    void ChildOpens(int16_t level) {
        Open();
        StartGame(level);
        ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, 0)), 1);
    }
    bool ComputerMoved() { return Position().GetHand(2) == 8; }
};

struct DelayRow {
    int16_t level;
    int32_t delayMs;
};

TEST_F(T9mmPlayerDriverTest, TheMoveIsPlayedTheLevelsDelayAfterTheSearchStarted) {
    for (const DelayRow row : {DelayRow{1, 1900}, DelayRow{6, 1400}, DelayRow{10, 1000}}) {
        SCOPED_TRACE(row.level);
        ChildOpens(row.level);
        EXPECT_EQ(Board().Driver()->mStartDelay, row.delayMs);
        // The first tick starts the search; the move waits for the delay counted from there.
        Run(row.delayMs);
        EXPECT_FALSE(ComputerMoved());
        Run(100);
        EXPECT_TRUE(ComputerMoved());
        EXPECT_EQ(Board().mCurrentPlayer, 1);
        EXPECT_EQ(Board().mComputersTurn, 0);
        EXPECT_EQ(Board().TeacherState(), k9mmTeacherChildPlaces);
    }
}

TEST_F(T9mmPlayerDriverTest, TheDriverJoinsABoardThatIsAlreadyIdle) {
    Open();
    StartGame(5);
    Run(300); // the greeting is over
    ASSERT_EQ(Board().GetVOMState(), kVOMStateIdle);
    Board().InitializePlayers(0);
    EXPECT_EQ(Board().Driver()->mActive, 1);
    // A board that is busy when the players are made keeps the driver waiting.
    Board().OnVOMBusyChanged(kVOMStateBusy);
    Board().InitializePlayers(0);
    EXPECT_EQ(Board().Driver()->mActive, 0);
}

TEST_F(T9mmPlayerDriverTest, NothingIsPlayedWhileTheCharactersAreBusy) {
    ChildOpens(10);
    Board().OnVOMBusyChanged(kVOMStateBusy);
    for (int i = 0; i < 60; ++i) {
        Board().Driver()->Tick();
        session.Clock().Advance(50);
    }
    EXPECT_FALSE(ComputerMoved());
    Board().OnVOMBusyChanged(kVOMStateIdle);
    Run(1200);
    EXPECT_TRUE(ComputerMoved());
}

TEST_F(T9mmPlayerDriverTest, NothingIsPlayedWhileThePaneAnimates) {
    ChildOpens(10);
    Pane().pending.push_back(k9mmBehaviorOppPlaceMove);
    for (int i = 0; i < 60; ++i) {
        Board().Driver()->Tick();
        session.Clock().Advance(50);
    }
    EXPECT_FALSE(ComputerMoved());
    Pane().pending.clear();
    Run(1200);
    EXPECT_TRUE(ComputerMoved());
}

TEST_F(T9mmPlayerDriverTest, AClickAbandonsTheSearchAndTheNextTickSearchesAgain) {
    ChildOpens(10);
    bool clicked = true;
    int32_t polls = 0;
    Board().Driver()->Search(2)->SetClickProbe([&] {
        ++polls;
        return clicked;
    });
    Position().Assign(MakePosition("x.x.x... .o.o.o.. ........", k9mmPlayer2Place, 6, 6));
    Run(100);
    ASSERT_GT(polls, 0) << "the deeper search polls for clicks";
    EXPECT_EQ(Board().Driver()->mMoveReady, 0);
    EXPECT_EQ(Board().Driver()->mMayThink, 1);
    clicked = false;
    Run(1100);
    EXPECT_EQ(Position().GetHand(2), 5);
}

TEST_F(T9mmPlayerDriverTest, AfterClosingAMillTheComputerTakesAManWithoutWaitingForTheChild) {
    Open();
    StartGame(10);
    Board().InitializePlayers(0);
    Position().Assign(MakePosition("x.x..... ........ oo......", k9mmPlayer2Place, 7, 7));
    Board().mCurrentPlayer = 2;
    Board().mComputersTurn = 1;
    Board().NotifyTeacherOfState();
    Board().Driver()->EnableSide(2);
    Run(1100);
    ASSERT_EQ(Position().GetLocation(18), 2) << "the computer closes its mill";
    EXPECT_EQ(Position().GetState(), k9mmPlayer2Capture);
    Run(1200);
    EXPECT_EQ(Position().GetLost(1), 1);
    EXPECT_EQ(Position().GetState(), k9mmPlayer1Place);
    EXPECT_EQ(Board().mCurrentPlayer, 1);
    // Then it waits for the child.
    Run(3000);
    EXPECT_EQ(Position().GetState(), k9mmPlayer1Place);
}

TEST_F(T9mmPlayerDriverTest, TheCoachAnalysesFirstAndItsAdviceHoldsTheSearchUntilIdle) {
    Open();
    StartGame(10);
    int32_t analyses = 0;
    int32_t answer = 1;
    Board().SetCoachAnalysis([&] {
        ++analyses;
        return answer;
    });
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 0, 0)), 1);
    EXPECT_EQ(Board().Driver()->mThinking, 1);
    EXPECT_EQ(Board().Driver()->mMayThink, 0);
    // The characters answer the child's move; once they are done the coach is asked.
    Board().OnVOMBusyChanged(kVOMStateIdle);
    for (int i = 0; i < 60; ++i) {
        Board().Driver()->Tick();
        session.Clock().Advance(50);
    }
    EXPECT_EQ(analyses, 1);
    EXPECT_FALSE(ComputerMoved());
    Board().OnVOMBusyChanged(kVOMStateIdle);
    Run(1100);
    EXPECT_TRUE(ComputerMoved());
    Run(500);
    EXPECT_EQ(analyses, 2) << "the computer's own move is analysed too";

    // Advice not given: the search follows at once.
    answer = 0;
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 1, 0)), 1);
    Run(1100);
    EXPECT_EQ(Position().GetHand(2), 7);
}

// The module's own coach, with a level-10 'teb ' that praises a block: the computer's search
// (which polls for clicks in its deeper pass) starts only after the coach has analysed the child's
// move and announced its advice.
class T9mmPlayerDriverCoachTest : public T9mmPlayerDriverTest {
protected:
    void AddResources(framework_testing::TResourceList& resources) override {
        const std::vector<TTeachingRuleRecord> records = {
            framework_testing::RuleRecord(kRuleTableASelector, framework_testing::OpenRule(kCMBlockedMill))};
        resources.push_back({{kTeachingRuleTableType, k9mmTebBase + 10}, WriteTeachingRuleTable(records)});
    }
    struct Heard : TListenerOf<const T9mmAdviceEvent*> {
        void Notify(const T9mmAdviceEvent* event) override { ids.push_back(event->mId); }
        std::vector<int32_t> ids;
    } heard;
};

TEST_F(T9mmPlayerDriverCoachTest, TheModulesCoachAnalysesTheChildsMoveBeforeTheSearchStarts) {
    Open();
    StartGame(10);
    ASSERT_NE(module->Advisor(), nullptr);
    T9mmAdvisor& coach = *module->Advisor();
    coach.AdviceNotifier().Add(&heard);
    Position().SetPosition(MakePosition("oo...... ........ ........", k9mmPlayer1Place, 8, 7));
    struct Poll {
        bool coachPending;
        size_t adviceHeard;
    };
    std::vector<Poll> polls;
    ASSERT_EQ(Pane().ClickMove(T9mmMove(k9mmHand1, 2, 0)), 1);
    // The players are made with the child's first move.
    ASSERT_NE(Board().Driver(), nullptr);
    Board().Driver()->Search(2)->SetClickProbe([&] {
        polls.push_back({coach.IsPending(), heard.ids.size()});
        return false;
    });
    EXPECT_TRUE(coach.IsPending());
    Run(2200);
    EXPECT_EQ(heard.ids, std::vector<int32_t>{kCMBlockedMill});
    ASSERT_FALSE(polls.empty()) << "the level-10 search polls for clicks";
    EXPECT_FALSE(polls.front().coachPending);
    EXPECT_EQ(polls.front().adviceHeard, 1u);
    EXPECT_EQ(Position().GetHand(2), 6) << "the computer has answered";
}

} // namespace
