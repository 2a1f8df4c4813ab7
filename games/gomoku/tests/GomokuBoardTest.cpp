// The Gomoku board and its player driver on the headless screen with the stand-in: who plays which
// side, the computer's 3 s pause and what holds it back, the end of a game for the level record,
// the forced behaviours, and undo and redo through the board.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <deque>
#include <string>
#include <vector>

#include "entities/EnumIds.h"
#include "entities/VOM.h"
#include "entities/VOMEvent.h"
#include "framework/Teacher.h"
#include "games/gomoku/GomokuAdvisor.h"
#include "games/gomoku/GomokuHistory.h"
#include "support/GomokuFixtures.h"
#include "support/GomokuModuleFixture.h"

namespace {

using gomoku_testing::GomokuModuleTest;

// 9 x 9 without five in a row anywhere, (8, 8) left empty for side 1.
TFixturePosition NearlyFullBoard() {
    std::vector<std::string> rows;
    for (int32_t y = 0; y < 9; ++y) {
        std::string row;
        for (int32_t x = 0; x < 9; ++x)
            row += (x / 2 + y) % 2 == 0 ? 'X' : 'O';
        rows.push_back(row);
    }
    rows[8][8] = '.';
    return TFixturePosition(rows, 1);
}

class GomokuBoardTest : public GomokuModuleTest {
protected:
    void SetUp() override {
        GomokuModuleTest::SetUp();
        Open();
    }
    void Start(TLevelRecord record = {1, 0, 0, 0, 9}) { Choose(record); }
    int32_t Stones() { return Position().StonesPlayed(1) + Position().StonesPlayed(2); }
    std::vector<int32_t> QueuedIds() {
        std::vector<int32_t> ids;
        const CVOMEventQueue& queue = module->GetVOM()->Queue();
        for (int32_t i = 0; i < queue.Count(); ++i)
            ids.push_back(queue.At(i)->mId);
        return ids;
    }
};

TEST_F(GomokuBoardTest, TheFirstClickMakesTheChildSideOne) {
    Start();
    EXPECT_EQ(Board().Started(), 0);
    EXPECT_EQ(Board().Driver(), nullptr);
    Click(2, 3);
    EXPECT_EQ(Board().Started(), 1);
    EXPECT_EQ(Board().mComputerSide, 2);
    ASSERT_NE(Board().GetPlayer(1), nullptr);
    EXPECT_EQ(Board().GetPlayer(1)->IsComputer(), 0);
    EXPECT_EQ(Board().GetPlayer(2)->IsComputer(), 1);
    ASSERT_NE(Board().Driver(), nullptr);
    EXPECT_TRUE(Board().Driver()->PlaysSide(2));
    EXPECT_EQ(Position().Cell(2, 3), 1);
    EXPECT_EQ(Board().mCurrentPlayer, 2);
    EXPECT_EQ(Board().mComputersTurn, 1);
}

// The opponent-moves-first behaviour makes the computer side 1; its driver starts choosing at
// once and plays after 3 s; the child's stones then show as the child's kind.
TEST_F(GomokuBoardTest, OpponentMovesFirstMakesTheComputerSideOne) {
    Start();
    Board().ExhibitForcedBehavior(kGomBrdOppMovesFirst);
    EXPECT_EQ(Board().mComputerSide, 1);
    EXPECT_EQ(Board().GetPlayer(1)->IsComputer(), 1);
    EXPECT_EQ(StandIn().SideKind(1), kGomokuOpponentStone);
    EXPECT_EQ(StandIn().SideKind(2), kGomokuChildStone);
    Step(2900);
    EXPECT_EQ(Stones(), 0);
    Step(300);
    EXPECT_EQ(Position().StonesPlayed(1), 1);
    EXPECT_EQ(Position().SideToMove(), 2);
    EXPECT_EQ(Board().mCurrentPlayer, 2);
}

// The choice is made at once; the stone goes down on the first driver tick (every 50 ms) after
// 3000 ms have passed since the choice.
TEST_F(GomokuBoardTest, TheComputerPlaysOnTheFirstTickAfterThreeSeconds) {
    Start();
    Click(4, 4);
    uint32_t chosen = 0;
    uint32_t played = 0;
    for (int i = 0; i < 200 && !played; ++i) {
        Step(25);
        if (!chosen && Board().Driver()->mMoveReady)
            chosen = timeGetTime();
        if (Position().StonesPlayed(2) == 1)
            played = timeGetTime();
    }
    ASSERT_NE(chosen, 0u);
    ASSERT_NE(played, 0u);
    EXPECT_GT(played - chosen, 3000u);
    EXPECT_LE(played - chosen, 3000u + kComputerPlayerInterval);
    EXPECT_TRUE(Controller().HasLastComputerStone());
}

// The driver's own ticks, the clock moved by hand: a running stone animation or a busy screen
// holds back both the choice and the play.
TEST_F(GomokuBoardTest, NothingIsChosenOrPlayedWhileTheSceneAnimatesOrTheScreenIsBusy) {
    Start();
    Click(4, 4);
    TGomokuPlayerDriver& driver = *Board().Driver();
    auto ticks = [&](uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 50) {
            session.Clock().Advance(50);
            driver.Tick();
        }
    };
    StandIn().holding = true;
    TGomokuSlotList open;
    open.AddUnique(0, 0);
    StandIn().HighlightSlots(&open, kGomBrdHiliteOpenSquare, 1000);
    ASSERT_GT(Board().BlocksRandomActions(), 0);
    ticks(5000);
    EXPECT_EQ(driver.mMoveReady, 0);
    EXPECT_EQ(Position().StonesPlayed(2), 0);
    StandIn().EndAnimations();
    StandIn().holding = false;

    driver.OnBoardBusy(kVOMStateBusy);
    ticks(5000);
    EXPECT_EQ(driver.mMoveReady, 0);
    EXPECT_EQ(Position().StonesPlayed(2), 0);
    driver.OnBoardBusy(kVOMStateIdle);
    ticks(50);
    ASSERT_EQ(driver.mMoveReady, 1);
    driver.OnBoardBusy(kVOMStateBusy);
    ticks(5000);
    EXPECT_EQ(Position().StonesPlayed(2), 0);
    driver.OnBoardBusy(kVOMStateIdle);
    ticks(50);
    EXPECT_EQ(Position().StonesPlayed(2), 1);
}

// The child's first stone posts no event, so no busy report follows it: the driver starts from the
// board's idle state and the first reply comes without any.
TEST_F(GomokuBoardTest, TheFirstReplyNeedsNoBusyReport) {
    Start();
    ASSERT_EQ(Board().GetVOMState(), kVOMStateIdle);
    Click(4, 4);
    ASSERT_NE(Board().Driver(), nullptr);
    EXPECT_TRUE(Board().Driver()->BoardIdle());
    StepUntilSideToMove(1, 3200);
    EXPECT_EQ(Position().StonesPlayed(2), 1);
}

// Every stone reaches the advisor before the computer chooses: the first tick after the child's
// stone analyses it (the pending flag goes) and only then is a move held.
TEST_F(GomokuBoardTest, TheAdvisorComesFirst) {
    Start();
    ASSERT_NE(module->Advisor(), nullptr);
    Click(4, 4);
    EXPECT_TRUE(module->Advisor()->IsPending());
    EXPECT_EQ(Board().Driver()->mThinking, 1);
    EXPECT_EQ(Board().Driver()->mMoveReady, 0);
    for (int i = 0; i < 10 && !Board().Driver()->mMoveReady; ++i) {
        const bool pendingBefore = module->Advisor()->IsPending();
        Step(25);
        if (Board().Driver()->mMoveReady) {
            EXPECT_TRUE(pendingBefore);
            EXPECT_FALSE(module->Advisor()->IsPending());
        }
    }
    EXPECT_EQ(Board().Driver()->mMoveReady, 1);
}

// The advisor goes when the screen is left while the board and its driver still stand; the driver
// no longer asks it.
TEST_F(GomokuBoardTest, TheDriverNeverAsksADeletedAdvisor) {
    Start();
    Click(4, 4);
    module->OnDeactivated();
    EXPECT_EQ(module->Advisor(), nullptr);
    StepUntilSideToMove(1, 3200);
    EXPECT_EQ(Position().StonesPlayed(2), 1);
}

TEST_F(GomokuBoardTest, UndoCancelsAHeldMove) {
    Start();
    Click(4, 4);
    Step(100);
    ASSERT_EQ(Board().Driver()->mMoveReady, 1);
    Board().UndoMove();
    EXPECT_EQ(Board().Driver()->mMoveReady, 0);
    EXPECT_EQ(Stones(), 0);
    Step(4000);
    EXPECT_EQ(Stones(), 0);
    EXPECT_EQ(Board().mCurrentPlayer, 1);
}

TEST_F(GomokuBoardTest, ADrawRecordsALoss) {
    Start({1, 1, 0, 0, 9});
    Position().Assign(NearlyFullBoard());
    Click(8, 8);
    EXPECT_EQ(Position().State(), kGomokuGameOver);
    EXPECT_EQ(Position().Winner(), 0);
    EXPECT_EQ(module->GetLevelRecord()->resultBits, 2);
    EXPECT_EQ(Board().mGameInProgress, 0);
    const std::vector<int32_t> ids = QueuedIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), kGODraw), ids.end());
}

TEST_F(GomokuBoardTest, AWinThatCompletesTheLevelGivesThree) {
    Start({3, 1, 0, 0, 9});
    Position().Assign(TFixturePosition(
        {"XXXX.....", ".........", "OOOO.....", ".........", ".........", ".........", ".........", ".........", "........."},
        1));
    Click(4, 0);
    EXPECT_EQ(Position().Winner(), 1);
    EXPECT_EQ(module->GetLevelRecord()->level, 4);
    const std::vector<int32_t> ids = QueuedIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), kGOCompleteLevel), ids.end());
    EXPECT_EQ(std::find(ids.begin(), ids.end(), kGOChildWins), ids.end());
}

TEST_F(GomokuBoardTest, TheComputersWinRecordsALoss) {
    Start({3, 1, 0, 0, 9});
    Board().InitializePlayers(0);
    Position().Assign(TFixturePosition(
        {"XXX......", "X........", "OOOO.....", ".........", ".........", ".........", ".........", ".........", "........."},
        2));
    Board().mCurrentPlayer = 2;
    Board().VINMakeComputerMove(TGomokuSlot::At(4, 2), 2);
    EXPECT_EQ(Position().Winner(), 2);
    EXPECT_EQ(module->GetLevelRecord()->resultBits, 2);
    EXPECT_EQ(module->GetLevelRecord()->level, 3);
}

// Clicks while no move is allowed reach the teacher as refusals without a slot; an occupied slot
// on the child's turn is refused with result 22.
TEST_F(GomokuBoardTest, ClicksOutsideTheChildsTurnAreRefusedWithoutASlot) {
    Start();
    Click(4, 4);
    ASSERT_EQ(Board().mTeacher->State(), kTeacherComputerTurn);
    TMessageLog log(Position());
    Click(5, 5);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].mSlot, TGomokuSlot::None());
    EXPECT_EQ(log.messages[0].mResultCode, kGomokuResultOffBoard);
    StepUntilSideToMove(1);
    ASSERT_EQ(Board().mTeacher->State(), kTeacherChildTurn);
    Controller().ClearLastComputerStone();
    log.messages.clear();
    Click(4, 4);
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].mResultCode, kGomokuResultOccupied);
}

// ---- Undo and redo through the board -----------------------------------------------------------

struct UndoCase {
    std::string name;
    bool twoPlayers;
    bool computerToMove; // undo while the computer's reply is still pending
    int32_t stonesTakenBack;
    int16_t playerAfter;
};

class GomokuUndo : public GomokuBoardTest, public testing::WithParamInterface<UndoCase> {};

TEST_P(GomokuUndo, TakesBackAndReplaysTheRightStones) {
    const UndoCase& c = GetParam();
    Start({1, 0, 0, c.twoPlayers ? 1 : 0, 9});
    Click(4, 4);
    if (c.twoPlayers)
        Click(5, 5);
    else
        StepUntilSideToMove(1);
    ClickFreeNear(3, 3);
    if (!c.computerToMove) {
        if (c.twoPlayers)
            ClickFreeNear(6, 6);
        else
            StepUntilSideToMove(1);
    }
    const int32_t before = Stones();
    const TGomokuPosition full = Position();

    Board().UndoMove();
    EXPECT_EQ(Stones(), before - c.stonesTakenBack);
    EXPECT_EQ(Board().mCurrentPlayer, c.playerAfter);
    ASSERT_EQ(int32_t(Board().History()->RedoList().size()), c.stonesTakenBack);
    const std::deque<TGomokuMoveRecord> takenBack = Board().History()->RedoList();
    for (const TGomokuMoveRecord& record : takenBack)
        EXPECT_EQ(StandIn().StoneAt(record.x, record.y), 0);

    Board().RedoMove();
    EXPECT_EQ(Stones(), before);
    for (int32_t x = 0; x < 9; ++x)
        for (int32_t y = 0; y < 9; ++y)
            EXPECT_EQ(Position().Cell(x, y), full.Cell(x, y));
    for (const TGomokuMoveRecord& record : takenBack)
        EXPECT_EQ(StandIn().StoneAt(record.x, record.y), StandIn().SideKind(record.player));
    EXPECT_TRUE(Board().History()->RedoList().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, GomokuUndo,
                         testing::Values(UndoCase{"ChildToMove", false, false, 2, 1},
                                         UndoCase{"ComputerToMove", false, true, 1, 1},
                                         UndoCase{"TwoPlayers", true, false, 1, 2}),
                         [](const testing::TestParamInfo<UndoCase>& info) { return info.param.name; });

TEST_F(GomokuBoardTest, UndoAndRedoOfAnEmptyHistoryDoNothing) {
    Start();
    const int32_t teacherState = Board().mTeacher->State();
    TMessageLog log(Position());
    Board().UndoMove();
    Board().RedoMove();
    EXPECT_EQ(Stones(), 0);
    EXPECT_EQ(Board().mCurrentPlayer, 1);
    EXPECT_EQ(Board().mGameInProgress, 0);
    EXPECT_EQ(Board().mTeacher->State(), teacherState);
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(GomokuBoardTest, ANewStoneAfterUndoEmptiesTheRedoList) {
    Start({1, 0, 0, 1, 9});
    Click(4, 4);
    Click(5, 5);
    Board().UndoMove();
    ASSERT_EQ(Board().History()->RedoList().size(), 1u);
    Click(6, 6);
    EXPECT_TRUE(Board().History()->RedoList().empty());
}

// ---- Forced behaviours -----------------------------------------------------------------------

struct BehaviorCase {
    std::string name;
    int32_t responseId;
    int32_t eventKind; // 6: an advice event; 10: the filtered kind; 1 a plain event
    bool turnOpen;
    bool highlights; // the scene highlights the advice list
    bool places;     // the scene places the message's stone
};

class GomokuBehavior : public GomokuBoardTest, public testing::WithParamInterface<BehaviorCase> {};

TEST_P(GomokuBehavior, RunsOnlyForItsEvent) {
    const BehaviorCase& c = GetParam();
    Start();
    Click(4, 4);
    StepUntilSideToMove(1);
    ASSERT_EQ(Position().StonesPlayed(2), 1);
    Board().mTurnOpen = c.turnOpen ? 1 : 0;
    StandIn().holding = true;
    StandIn().log.clear();

    TGomokuSlotList first;
    first.AddUnique(0, 0);
    first.AddUnique(4, 4);
    TGomokuSlotList second;
    second.AddUnique(8, 8);
    const TGomokuGameMsg message(2, kGomokuMsgStonePlaced, 2, 0, TGomokuSlot::At(7, 7));
    if (c.eventKind == kEventKindGomokuAdvice) {
        Board().NewEvent(TGomokuAdviceEvent(kOMSpiffyMove, 0, first, second));
    } else if (c.eventKind == 10) {
        struct TKindTen : CVOMEvent {
            TKindTen() : CVOMEvent(10, kOTOppPlacePiece, kEventClassGame) {}
            std::unique_ptr<CVOMEvent> Clone() const override { return std::make_unique<TKindTen>(); }
        };
        Board().NewEvent(TKindTen());
    } else {
        Board().NewEvent(CVOMGomokuMsgEvent(kOTOppPlacePiece, kEventClassGame, message));
    }
    Board().ExhibitForcedBehavior(c.responseId);

    const bool placed = !StandIn().log.empty() && StandIn().log[0].rfind("place 2 (7,7)", 0) == 0;
    EXPECT_EQ(placed, c.places);
    if (c.highlights) {
        const TGomokuSlotList& wanted = c.responseId == kGomBrdHiliteSquareToBlackAndAdd ? second : first;
        ASSERT_EQ(StandIn().highlighted.size(), size_t(wanted.Count()));
        for (int32_t i = 0; i < wanted.Count(); ++i)
            EXPECT_EQ(StandIn().highlighted[size_t(i)], wanted.At(i));
        EXPECT_EQ(StandIn().RunningAnimations(), wanted.Count());
        EXPECT_EQ(StandIn().DeferredBehavior(), c.responseId);
    } else if (!c.places) {
        EXPECT_TRUE(StandIn().highlighted.empty());
        EXPECT_EQ(StandIn().RunningAnimations(), 0);
    }
    StandIn().EndAnimations();
    EXPECT_EQ(StandIn().DeferredBehavior(), kGomokuNoBehavior);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GomokuBehavior,
    testing::Values(BehaviorCase{"AdviceOnKind6", kGomBrdHiliteOpps3InRow, kEventKindGomokuAdvice, true, true, false},
                    BehaviorCase{"SecondListOnKind6", kGomBrdHiliteSquareToBlackAndAdd, kEventKindGomokuAdvice, true, true,
                                 false},
                    BehaviorCase{"AdviceOnOtherKinds", kGomBrdHiliteOpps3InRow, kEventKindPayload, true, false, false},
                    BehaviorCase{"AdviceOnKind10", kGomBrdHiliteOpps3InRow, 10, true, false, false},
                    BehaviorCase{"StoneWhileTheTurnIsOpen", kGomBrdOppPlacesPiece, kEventKindPayload, true, false, true},
                    BehaviorCase{"StoneWhileTheTurnIsClosed", kGomBrdOppPlacesPiece, kEventKindPayload, false, false, false},
                    BehaviorCase{"StoneOnKind10", kGomBrdOppPlacesPiece, 10, true, false, false}),
    [](const testing::TestParamInfo<BehaviorCase>& info) { return info.param.name; });

TEST_F(GomokuBoardTest, ClearBoardAsksForANewGameAndClearsWithAnimation) {
    Start();
    Click(4, 4);
    StepUntilSideToMove(1);
    StandIn().holding = true;
    const int32_t shown = StandIn().StoneCount();
    ASSERT_GT(shown, 0);
    Board().ExhibitForcedBehavior(kGomBrdClearBoard);
    EXPECT_EQ(Board().mDeferredCommand, kBoardCommandNewGame);
    EXPECT_EQ(StandIn().log.back(), "clear 1105005 animated");
    EXPECT_EQ(StandIn().RunningAnimations(), shown);
    StandIn().EndAnimations();
    EXPECT_EQ(StandIn().StoneCount(), 0);
}

// A character clicked after it answered the computer's stone plays that answer again: the manager
// announces the event once more with its class raised. The stone was placed when the event first
// came, so the replay places no stone, clears nothing and chooses no players.
TEST_F(GomokuBoardTest, AnEventAClickPlaysAgainPlacesNoStoneAgain) {
    Start();
    Click(4, 4);
    StepUntilSideToMove(1);
    ASSERT_EQ(Board().mComputerSide, 2);
    const int32_t shown = StandIn().StoneCount();
    const TGomokuGameMsg message(1, kGomokuMsgStonePlaced, 2, 0, TGomokuSlot::At(5, 5));
    const CVOMGomokuMsgEvent placed(kOTOppPlacePiece, kEventClassSpecial, message);
    std::unique_ptr<CVOMEvent> replayed = placed.Clone();
    replayed->mClass += kRaisedClassOffset;
    for (const int32_t id : {kGomBrdOppPlacesPiece, kGomBrdClearBoard, kGomBrdOppMovesFirst}) {
        SCOPED_TRACE(id);
        StandIn().log.clear();
        Board().mDeferredCommand = kBoardCommandNone;
        Board().NewEvent(placed);
        Board().ResponseActivated(*replayed, 0, 0); // the manager's announcement of the click's event
        Board().ExhibitForcedBehavior(id);
        Board().FinishForcedBehavior(id);
        EXPECT_TRUE(StandIn().log.empty());
        EXPECT_EQ(StandIn().StoneCount(), shown);
        EXPECT_EQ(StandIn().RunningAnimations(), 0);
        EXPECT_EQ(Board().mDeferredCommand, kBoardCommandNone);
        EXPECT_EQ(Board().mComputerSide, 2);
    }
}

TEST_F(GomokuBoardTest, TheWinningFiveIsHighlighted) {
    Start();
    Position().Assign(TFixturePosition(
        {"XXXX.....", ".........", "OOOO.....", ".........", ".........", ".........", ".........", ".........", "........."},
        1));
    for (int32_t x = 0; x < 4; ++x) {
        StandIn().PutStone(1, TGomokuSlot::At(x, 0));
        StandIn().PutStone(2, TGomokuSlot::At(x, 2));
    }
    Click(4, 0);
    StandIn().holding = true;
    Board().ExhibitForcedBehavior(kGomBrdHiliteChild5inRow);
    ASSERT_EQ(StandIn().highlighted.size(), 5u);
    for (int32_t x = 0; x < 5; ++x)
        EXPECT_EQ(StandIn().highlighted[size_t(x)], (TGomokuPoint{x, 0}));
    EXPECT_EQ(StandIn().RunningAnimations(), 5);
}

} // namespace
