// The Mancala teachers: the refusal table, one event per capture with the program-wide first-use
// flags, the run counter of extra turns, the end of the game by which row ran out (also with the
// computer moving first), and the two-player events. Events are read from the screen's CVOM queue.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "entities/EnumIds.h"
#include "entities/VOM.h"
#include "framework/WorldTaskLists.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/MancalaTeachers.h"
#include "platform/testing/HeadlessSession.h"
#include "support/MancalaTestSupport.h"

namespace mancala_teachers_test {

using mancala_test::MakeCounts;

// Puts a teacher into a known state, feeds it refusals or real moves on a shared position, and
// compares the events it posts with an expected list. The fixture owns the position and the queue;
// a helper builds a teacher and subscribes it to the position's moves, so a played pit reaches the
// teacher by itself. Tests empty the queue after set-up and before the step under test, so
// leftover events cannot enter the comparison. This wrapper makes SetState public, which lets a
// test start in a chosen state without playing up to it.
template <class TBase>
class Exposed : public TBase {
public:
    using TBase::TBase;
    using TTeacher::SetState;
};

// A copy of what identifies a queued event. The defaulted comparison lets whole vectors be checked
// at once, so order and surplus events count too.
struct Posted {
    int32_t id;
    int32_t eventClass;
    bool operator==(const Posted&) const = default;
};

class MancalaTeacherTest : public testing::Test {
protected:
    void SetUp() override { PublishWorldTaskLists({&timers, &events, &entities, &players}); }
    // The teachers go first, while the task lists are still published and the position and queue
    // they were attached to still exist.
    void TearDown() override {
        one.reset();
        two.reset();
        PublishWorldTaskLists({});
    }
    // The events queued since the last call, oldest first; the queue is emptied.
    std::vector<Posted> Drain() {
        // Ids and classes are copied out before the flush, so the result does not depend on the
        // queue's entries afterwards.
        std::vector<Posted> out;
        for (int32_t i = 0; i < vom.Queue().Count(); ++i)
            out.push_back({vom.Queue().At(i)->mId, vom.Queue().At(i)->mClass});
        vom.Flush();
        return out;
    }
    // Each call replaces the previous teacher, so a reference from an earlier call dangles. The
    // position and the queue carry over, which is why callers drain after calling this.
    Exposed<TMancalaOnePlayerTeacher>& OnePlayer(int32_t computerFirst) {
        one = std::make_unique<Exposed<TMancalaOnePlayerTeacher>>(&vom);
        one->Listen<kTeacherSinkMancalaMoves>(position);
        one->SetComputerFirst(computerFirst);
        return *one;
    }
    Exposed<TMancalaTwoPlayerTeacher>& TwoPlayer() {
        two = std::make_unique<Exposed<TMancalaTwoPlayerTeacher>>(&vom);
        two->Listen<kTeacherSinkMancalaMoves>(position);
        return *two;
    }
    // Builds a refusal by hand for side 1, so a code can be paired with a state without finding a
    // board position that produces both.
    static TMancalaGameMsg Refused(int32_t code) { return TMancalaGameMsg(1, kMancalaMsgRefused, 1, code, TMancalaMove()); }

    // Declaration order matters from here on: the task lists take the address of frame, and vom
    // that of events. Members are destroyed in reverse, so both teachers would go before the
    // position and the queue.
    platform::HeadlessSession session{1000};
    TTaskList frame;
    TTaskList timers{100, false, false, &frame};
    TTaskList events{50, false, false, &frame};
    TTaskList entities{100, false, false, &frame};
    TTaskList players{0, false, false, &frame};
    CVOM vom{&events};
    TMancalaPosition position;
    std::unique_ptr<Exposed<TMancalaOnePlayerTeacher>> one;
    std::unique_ptr<Exposed<TMancalaTwoPlayerTeacher>> two;
};

struct RefusalCase {
    int32_t code;
    int32_t state;
    int32_t first;  // the event of the first click
    int32_t second; // the event of the same click again (kNilEvent: none)
};

// Each row gets a new teacher, and the first click is again expected to give the first event, even
// where the row above used the same pair. The memory of explained refusals therefore belongs to
// the teacher, unlike the first-capture flag.
TEST_F(MancalaTeacherTest, OnePlayerRefusalsExplainFirstThenShort) {
    const RefusalCase cases[] = {
        {kMancalaNoMove, kTeacherNoGame, kBAClickBoard, kBAClickBoard2},
        {kMancalaNoMove, kTeacherComputerTurn, kOTClickBoard, kOTClickBoard2},
        {kMancalaNoMove, kTeacherChildTurn, kNilEvent, kNilEvent},
        {kMancalaNotOwnPit, kTeacherStarting, kSGClickOppSide, kSGClickOppSide2},
        {kMancalaOpponentStore, kTeacherStarting, kSGClickOppSide, kSGClickOppSide2},
        {kMancalaNotOwnPit, kTeacherChildTurn, kCTClickOpp, kCTClickOpp2},
        {kMancalaOpponentStore, kTeacherChildTurn, kCTClickOpp, kCTClickOpp2},
        {kMancalaOwnStore, kTeacherStarting, kSGClickStore, kSGClickStore2},
        {kMancalaOwnStore, kTeacherChildTurn, kCTClickStore, kCTClickStore2},
        {kMancalaOffBoard, kTeacherStarting, kSGClickBoard, kSGClickBoard2},
        {kMancalaOffBoard, kTeacherChildTurn, kCTClickBackground, kCTClickBackground2},
        {kMancalaEmptyPit, kTeacherChildTurn, kCTClickEmptyPit, kCTClickEmptyPit2},
        {kMancalaEmptyPit, kTeacherComputerTurn, kCTClickEmptyPit, kCTClickEmptyPit2},
        {kMancalaOwnStore, kTeacherComputerTurn, kNilEvent, kNilEvent},
        {kMancalaNotYourTurn, kTeacherChildTurn, kNilEvent, kNilEvent},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " state " << c.state);
        auto& teacher = OnePlayer(0);
        Drain();
        // The second event is expected twice: the third click must stay on the short form and not
        // swing back to the first.
        for (int32_t expected : {c.first, c.second, c.second}) {
            // Set again before every click, so each refusal is judged in the row's state whatever
            // the previous one did.
            teacher.SetState(c.state);
            teacher.HandleEvent(Refused(c.code));
            const std::vector<Posted> want =
                expected == kNilEvent ? std::vector<Posted>{} : std::vector<Posted>{{expected, kEventClassClock}};
            EXPECT_EQ(Drain(), want);
        }
    }
}

TEST_F(MancalaTeacherTest, ClickingTheComputersStoreBeforeTheFirstMoveThenTheOwnStore) {
    auto& teacher = OnePlayer(0);
    position.NewGame(); // state 2
    ASSERT_EQ(teacher.State(), kTeacherStarting);
    Drain();
    std::vector<int32_t> seen;
    // Location 13 is player 1's opposing store and 6 the own one. The first click on 6 still gets
    // the first event after three clicks on 13, so the two kinds of refusal are remembered
    // separately.
    for (int32_t location : {13, 13, 13, 6, 6}) {
        position.TryMove(TMancalaMove::Pit(location), 1);
        for (const Posted& p : Drain())
            seen.push_back(p.id);
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{kSGClickOppSide, kSGClickOppSide2, kSGClickOppSide2, kSGClickStore, kSGClickStore2}));
}

TEST_F(MancalaTeacherTest, OneCaptureEventPerCaptureAndTheFirstCaptureOnlyOncePerProgram) {
    // Child (player 1) sows pit 1 (1 stone) into empty pit 2, facing 4 stones in pit 10: a capture.
    for (const int32_t expected : {kCMFirstCapture, kCMChildCapture}) {
        // The second pass builds a new teacher and still expects kCMChildCapture, which shows that
        // the flag outlives the teacher.
        auto& teacher = OnePlayer(0);
        position.SetUp(MakeCounts({0, 1, 0, 2, 2, 2, 0, 2, 2, 4, 4, 2, 2, 0}), 1);
        teacher.SetState(kTeacherChildTurn);
        Drain();
        ASSERT_TRUE(mancala_test::PlayMove(position, 1, 1));
        const std::vector<Posted> posted = Drain();
        // The move posts other events as well, so the capture events are picked out and counted;
        // exactly one of the two may appear.
        int32_t captures = 0;
        for (const Posted& p : posted)
            if (p.id == kCMFirstCapture || p.id == kCMChildCapture) {
                ++captures;
                EXPECT_EQ(p.id, expected);
                EXPECT_EQ(p.eventClass, kEventClassSpecial);
            }
        EXPECT_EQ(captures, 1);
        EXPECT_EQ(teacher.State(), kTeacherComputerTurn);
    }
}

TEST_F(MancalaTeacherTest, ExtraTurnsInARowCountToTheRunEventAndResetWhenTheTurnPasses) {
    auto& teacher = OnePlayer(0);
    // Pits 5, 4, 3, 2 each end in the store: four extra turns, then pit 0 passes the turn.
    position.SetUp(MakeCounts({3, 0, 4, 3, 2, 1, 0, 1, 1, 1, 1, 1, 1, 0}), 1);
    teacher.SetState(kTeacherChildTurn);
    Drain();
    std::vector<std::vector<int32_t>> perMove;
    // Highest pit first: sowing a lower pit adds stones to those above it. Were pit 2 played
    // first, pit 5 would hold 2 stones and end in pit 7, not in the store.
    for (int32_t pit : {5, 4, 3, 2}) {
        ASSERT_TRUE(mancala_test::PlayMove(position, pit, 1));
        std::vector<int32_t> ids;
        for (const Posted& p : Drain())
            if (p.id != kCTChildMove)
                ids.push_back(p.id);
        perMove.push_back(ids);
    }
    // The run event joins the bonus on the third extra turn and is not repeated on the fourth,
    // although the counter goes on to 4.
    EXPECT_EQ(perMove, (std::vector<std::vector<int32_t>>{
                           {kCMFirstStoreBonus}, {kCMStoreBonus}, {kCMStoreBonus, kCM3MovePlusRun}, {kCMStoreBonus}}));
    EXPECT_EQ(MancalaRunCounter(), 4);
    // Pit 0's 3 stones end in pit 3, which already holds one from pit 2's sowing, so this is
    // neither a capture nor an extra turn.
    ASSERT_TRUE(mancala_test::PlayMove(position, 0, 1));
    EXPECT_EQ(MancalaRunCounter(), 0);
    EXPECT_EQ(teacher.State(), kTeacherComputerTurn);
}

TEST_F(MancalaTeacherTest, TheComputersExtraTurnsAndMoves) {
    auto& teacher = OnePlayer(0);
    position.SetUp(MakeCounts({1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 1, 0}), 2);
    teacher.SetState(kTeacherComputerTurn);
    Drain();
    ASSERT_TRUE(mancala_test::PlayMove(position, 12, 2));
    std::vector<int32_t> ids;
    for (const Posted& p : Drain())
        ids.push_back(p.id);
    // The computer's last pit ends in its store; its row is then empty and the game is over.
    EXPECT_EQ(ids, (std::vector<int32_t>{kOTOppPlacePiece}));
    // The finished game shows here as a state, with no event of its own; the row and winner events
    // come from GameOver, called directly in the next test.
    EXPECT_EQ(teacher.State(), kTeacherGameOver);
}

TEST_F(MancalaTeacherTest, GameOverNamesTheRowThatRanOutFromTheChildsSide) {
    struct Case {
        int32_t computerFirst;
        int32_t row; // 4: player 1's row empty, 5: player 2's
        int32_t expected;
    };
    // With the computer first, the child is player 2, so the same row changes its meaning: row 4
    // is the child's when computerFirst is 0 and the computer's when it is 1.
    const Case cases[] = {{0, 4, kGOChildSideEmpty}, {0, 5, kGOOppSideEmpty}, {1, 4, kGOOppSideEmpty}, {1, 5, kGOChildSideEmpty}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "computer first " << c.computerFirst << " row " << c.row);
        auto& teacher = OnePlayer(c.computerFirst);
        Drain();
        teacher.GameOver(c.row);
        teacher.GameOver(kTeacherSide2Won);
        // Side 2 is the child when the computer moves first, otherwise the computer.
        const int32_t winnerEvent = c.computerFirst ? kGOChildWins : kGOOppWins;
        EXPECT_EQ(Drain(), (std::vector<Posted>{{c.expected, kEventClassSpecial}, {winnerEvent, kEventClassGame}}));
    }
}

TEST_F(MancalaTeacherTest, TheComputerFirstFieldStartsAtTwoAndCountsAsTheComputerFirst) {
    // Built directly because OnePlayer() would overwrite the starting value. ComputerFirstField()
    // gives the raw 2, while ComputerFirst() reports it as 1.
    TMancalaOnePlayerTeacher teacher(&vom);
    EXPECT_EQ(teacher.ComputerFirstField(), 2);
    EXPECT_EQ(teacher.ComputerFirst(), 1);
    teacher.SetComputerFirst(0);
    EXPECT_EQ(teacher.ComputerFirst(), 0);
}

TEST_F(MancalaTeacherTest, TwoPlayerEvents) {
    auto& teacher = TwoPlayer();
    // Refusals do not alternate.
    const std::pair<int32_t, int32_t> refusals[] = {{kMancalaNotOwnPit, kPT2PClickOppSide},
                                                    {kMancalaOwnStore, kPT2PClickStore},
                                                    {kMancalaOpponentStore, kPT2PClickStore},
                                                    {kMancalaOffBoard, kPT2PClickBackground},
                                                    {kMancalaEmptyPit, kPT2PClickEmptyPit}};
    // One teacher serves all rows, and each refusal is sent twice with the same event expected.
    for (const auto& [code, event] : refusals)
        for (int32_t again = 0; again < 2; ++again) {
            teacher.SetState(kTeacherPlayer1Turn);
            teacher.HandleEvent(Refused(code));
            EXPECT_EQ(Drain(), (std::vector<Posted>{{event, kEventClassClock}})) << code;
        }
    // Player 1 sows pit 5 (1 stone), then pit 4 (2) into the store: 31 and an extra turn, 300051,
    // each time.
    position.SetUp(MakeCounts({0, 0, 2, 0, 2, 1, 0, 1, 1, 1, 4, 1, 1, 0}), 1);
    teacher.SetState(kTeacherPlayer1Turn);
    Drain();
    for (int32_t pit : {5, 4}) {
        // Pit 5 goes straight into the store; pit 4 then drops one stone in pit 5 and one in the
        // store. Both keep the turn, and the second bonus gets the same event as the first.
        ASSERT_TRUE(mancala_test::PlayMove(position, pit, 1));
        EXPECT_EQ(Drain(), (std::vector<Posted>{{kPT2PPlayer1Moves, kEventClassSpecial}, {kPT2PStoreBonus, kEventClassGame}}));
        EXPECT_EQ(teacher.State(), kTeacherPlayer1Turn);
    }
    // Pit 2 (2 stones) ends in pit 4, emptied by its own sowing, facing pit 8: one capture event.
    ASSERT_TRUE(mancala_test::PlayMove(position, 2, 1));
    EXPECT_EQ(Drain(), (std::vector<Posted>{{kPT2PPlayer1Moves, kEventClassSpecial}, {kPT2PCapture, kEventClassSpecial}}));
    EXPECT_EQ(teacher.State(), kTeacherPlayer2Turn);
    // The row is named by player here, since there is no child's side to translate to. As with one
    // player, the row and the result are two calls with one event each.
    teacher.GameOver(4);
    teacher.GameOver(kTeacherDraw);
    EXPECT_EQ(Drain(), (std::vector<Posted>{{kGO2PPlayer1SideEmpty, kEventClassSpecial}, {kGO2PDraw, kEventClassGame}}));
}

} // namespace mancala_teachers_test
