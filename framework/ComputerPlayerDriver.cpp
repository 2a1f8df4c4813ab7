/*
 * Lets the computer play by choosing a move on a worker thread and playing it a set delay later,
 * one small step per tick. RunProtocol is the path through it: ChooseWhenSideToMove starts or
 * polls a choice, and PlayReadyMove hands a found move to the game. mMayThink, mThinking and
 * mMoveReady carry the state from tick to tick. A choice that finishes, fails or is cancelled goes
 * through EndChoice, which balances the PrepareChoice made before the worker started.
 */
#include "framework/ComputerPlayerDriver.h"
#include "platform/base/TestChannel.h"

#include "engine/stage/App.h"
#include "entities/BoardLink.h"
#include "entities/VOM.h"
#include "framework/WorldTaskLists.h"
#include "platform/base/Clock.h"

namespace {
TComputerPlayerDriver* gCurrentDriver = nullptr;
} // namespace

TComputerPlayerDriver* CurrentComputerPlayerDriver() { return gCurrentDriver; }

void ResetComputerPlayerDriverGlobal() { gCurrentDriver = nullptr; }

TComputerPlayerDriver::TComputerPlayerDriver() : TListedTask(kComputerPlayerInterval, false, true, WorldTaskLists().players) {
    gCurrentDriver = this;
}

TComputerPlayerDriver::~TComputerPlayerDriver() {
    // The derived part is already destroyed, so an EndChoice reached from here is the empty one of
    // this class.
    CancelChoice(); // a game's own destructor has done so already; here for the tests' drivers
    // A two-player game makes no driver of its own, so an older one may still be named here.
    if (gCurrentDriver == this)
        gCurrentDriver = nullptr;
}

void TComputerPlayerDriver::ActivateSide(int16_t side) {
    mMayThink = 1;
    mThinking = 0;
    mSearchWasBusy = 0;
    if (side == 1)
        mSide1 = 1;
    else if (side == 2)
        mSide2 = 1;
}

void TComputerPlayerDriver::DeactivateSide(int16_t side) {
    CancelChoice();
    mMayThink = 0;
    mThinking = 0;
    mSearchWasBusy = 0;
    if (side == 1)
        mSide1 = 0;
    else if (side == 2)
        mSide2 = 0;
}

int32_t TComputerPlayerDriver::IsBlocked() {
    TBoardLink* board = CurrentBoardLink();
    return board ? board->BlocksRandomActions() : 0;
}

int32_t TComputerPlayerDriver::RunProtocol() {
    if (!mActive || IsBlocked() > 0)
        return 1;

    if (mThinking) {
        if (IsSearchBusy()) {
            mSearchWasBusy = 1;
        } else {
            mThinking = 0;
            mMayThink = 1;
        }
    }

    // Choosing comes before playing so that a move whose delay ran out during the choice is played
    // in the same tick: begun at 1000 with a delay of 500 and found at 1800, it is played at 1800.
    ChooseWhenSideToMove();
    if (PlayReadyMove()) {
        const int16_t side = int16_t(mReadySide);
        if (SideMovesAgain(side))
            mMayThink = 1;
        else if (IsOnePlayerGame())
            mMayThink = 0;
    }
    return 1;
}

void TComputerPlayerDriver::OnMoveAnnounced(bool adviserFirst) {
    mSearchWasBusy = 0;
    if (adviserFirst) {
        mThinking = 1;
        mMayThink = 0;
    } else {
        mMayThink = 1;
        mThinking = 0;
        LoadAndSetCursor(kArrowCursorId);
    }
}

void TComputerPlayerDriver::OnBoardBusyReport(int32_t code) {
    if (code == kVOMStateBusy) {
        mActive = 0;
        return;
    }
    if (code != kVOMStateIdle)
        return;
    mActive = 1;
    if (mSearchWasBusy) {
        mSearchWasBusy = 0;
        mThinking = 0;
        mMayThink = 1;
    }
}

void TComputerPlayerDriver::ChooseWhenSideToMove() {
    TChoice choice = TChoice::Running;
    // mMayThink stays set while a choice runs and after NoMove, so a fruitless choice is begun
    // again on a later tick.
    if (IsChoosing()) {
        choice = FinishChoice();
    } else {
        if (!mMayThink)
            return;
        const int16_t side = SideToMove();
        if ((side != 1 || !mSide1) && (side != 2 || !mSide2))
            return;
        mPlayTime = timeGetTime() + uint32_t(MoveDelay());
        LoadAndSetCursor(kThinkingCursorId);
        choice = BeginChoice(side);
    }
    if (choice == TChoice::Move) {
        mMoveReady = 1;
        mReadySide = ChosenSide();
        mThinking = 0;
        mMayThink = 0;
    } else if (choice == TChoice::NoMove) {
        LoadAndSetCursor(kArrowCursorId);
    }
}

TComputerPlayerDriver::TChoice TComputerPlayerDriver::BeginChoice(int16_t side) {
    // An older choice must be through EndChoice before PrepareChoice takes the search over again.
    CancelChoice();
    mChoosingSide = side;
    mChoiceFound = false;
    PrepareChoice(side);
    platform::TestSay("computer thinking %d", int(side));
    mWorker.Start([this, side] { mChoiceFound = ChooseMove(side); });
    return FinishChoice();
}

TComputerPlayerDriver::TChoice TComputerPlayerDriver::FinishChoice() {
    if (!IsChoosing())
        return TChoice::NoMove;
    const int16_t side = mChoosingSide;
    try {
        if (!mWorker.Poll())
            return TChoice::Running;
    } catch (...) {
        // The search goes back to the main thread even when the choice threw, before the error
        // travels on.
        mChoosingSide = 0;
        EndChoice(side);
        throw;
    }
    mChoosingSide = 0;
    mLastChoiceSide = side;
    EndChoice(side);
    return mChoiceFound ? TChoice::Move : TChoice::NoMove;
}

void TComputerPlayerDriver::CancelChoice() {
    if (!IsChoosing())
        return;
    mWorker.Cancel();
    const int16_t side = mChoosingSide;
    mChoosingSide = 0;
    EndChoice(side);
    platform::TestSay("computer cancelled %d", int(side));
}

// For example, with mPlayTime at 0x10 just past the wrap and the clock at 0xFFFFFFF0, the
// difference is -32 and the move waits.
bool TComputerPlayerDriver::PlayReadyMove() {
    // The play time is compared as a difference so that it holds across the clock's wrap.
    if (!mMoveReady || int32_t(timeGetTime() - mPlayTime) < 0)
        return false;
    // Cleared before PlayMove, so that a call coming back here from within it cannot play the move
    // twice.
    mMoveReady = 0;
    LoadAndSetCursor(kArrowCursorId);
    PlayMove(int16_t(mReadySide));
    ReportMovePlayed(int16_t(mReadySide));
    return true;
}

void TComputerPlayerDriver::ReportMovePlayed(int16_t side) {
    if (platform::TestChannelOn())
        platform::TestSay("computer moved %d next %d", int(side), int(SideToMove()));
}
