/*
 * Lets the computer choose and make its moves. A move announced by the position arrives at OnMove,
 * which cancels any running choice; Tick then asks the coach, has the base class run the choice,
 * and plays the result once it is ready. The search reads a snapshot made by PrepareChoice and
 * released by EndChoice, so PrepareChoice, ChooseMove and EndChoice have to run in that order.
 */
#include "games/morris/T9mmPlayerDriver.h"

#include "engine/foundation/ClickProbe.h"
#include "engine/stage/App.h"
#include "entities/VOM.h"
#include "games/morris/T9mmBoard.h"
#include "platform/base/Clock.h"

namespace {

constexpr int32_t kDelayAtLevelZero = 2000;
constexpr int32_t kDelayPerLevel = 100;

bool IsCaptureState(int32_t state) { return state == k9mmPlayer1Capture || state == k9mmPlayer2Capture; }

} // namespace

T9mmPlayerDriver::T9mmPlayerDriver(T9mmBoard& board, T9mmPosition& position, T9mmCoachAnalysis coach)
        : mBoard(board), mPosition(position), mCoach(std::move(coach)) {
    mPosition.Add(&mMoveListener);
    mBoard.BusyNotifier().Add(&mBusyListener);
    // The board may have reported idle before this driver existed.
    mActive = mBoard.GetVOMState() == kVOMStateIdle ? 1 : 0;
}

// Ends a running choice before the searches and the snapshot it reads are destroyed.
T9mmPlayerDriver::~T9mmPlayerDriver() { CancelChoice(); }

void T9mmPlayerDriver::AddComputerPlayer(int16_t side, int32_t startNow) {
    mMayThink = startNow;
    if (Search(side))
        return;
    auto search = std::make_unique<T9mmSearch>();
    const TLevelRecord& record = mBoard.LevelRecord();
    search->SetSide(side);
    search->SetLevel(record.level);
    search->SetPosition(&mPosition);
    if (mClickProbe)
        search->SetClickProbe(mClickProbe);
    else
        search->SetClickProbe([this] { return ClickCount() != mClicksAtStart; });
    // Level 3 waits 2000 - 100 x 3 = 1700 ms, level 10 only 1000 ms.
    mStartDelay = record.twoPlayer ? 0 : kDelayAtLevelZero - kDelayPerLevel * record.level;
    if (side == 1) {
        mSearch1 = std::move(search);
        mSide1 = 1;
    } else {
        mSearch2 = std::move(search);
        mSide2 = 1;
    }
}

void T9mmPlayerDriver::OnMove(const T9mmGameMsg& msg) {
    // The position has changed under a running choice (the child's click, an undo): it goes.
    CancelChoice();
    // The stored message itself may be passed in again; then there is nothing to copy.
    if (&msg != &mLastMsg)
        mLastMsg = msg;
    OnMoveAnnounced(static_cast<bool>(mCoach));
}

void T9mmPlayerDriver::OnBusyChanged(int32_t busy) { OnBoardBusyReport(busy); }

int32_t T9mmPlayerDriver::Tick() {
    if (!mActive || mBoard.BlocksRandomActions() > 0)
        return 1;
    if (mThinking) {
        // The characters act the advice out; the search waits for the board's next idle report.
        if (mSearchWasBusy)
            return 1;
        if (mCoach && mCoach() == 1) {
            mSearchWasBusy = 1;
            return 1;
        }
        // No coach, or no advice to act out: the analysis is over and the choice may begin on this
        // same tick.
        mThinking = 0;
        mMayThink = 1;
    }
    ChooseWhenSideToMove();
    // The computer moves again at once only to take a man after closing a mill.
    if (PlayReadyMove() && !IsCaptureState(mPosition.GetState()))
        mMayThink = 0;
    return 1;
}

void T9mmPlayerDriver::PrepareChoice(int16_t side) {
    T9mmSearch* search = Search(side);
    if (!search)
        return;
    mSnapshot = std::make_unique<T9mmPosition>(mPosition);
    // Copying a position does not carry this count over, so it is taken from the live position
    // separately.
    mSnapshotPlayerTwoMoves = mPosition.GetPlayerTwoMoves();
    mClicksAtStart = ClickCount();
    search->SetPosition(mSnapshot.get());
    search->SetStopFlag(&StopFlag());
}

bool T9mmPlayerDriver::ChooseMove(int16_t side) {
    T9mmSearch* search = Search(side);
    if (!search || !search->ChooseMove(mSnapshot ? mSnapshotPlayerTwoMoves : mPosition.GetPlayerTwoMoves()))
        return false;
    mMoveToPlay = search->GetBestMove();
    return true;
}

void T9mmPlayerDriver::EndChoice(int16_t side) {
    if (T9mmSearch* search = Search(side)) {
        // The search is pointed back at the live position before the snapshot goes, or it would
        // keep a pointer to freed memory.
        search->SetPosition(&mPosition);
        search->SetStopFlag(nullptr);
    }
    mSnapshot.reset();
}

void T9mmPlayerDriver::PlayMove(int16_t side) { mBoard.VINMakeComputerMove(mMoveToPlay, side); }
