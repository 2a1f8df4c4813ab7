/*
 * Plays the computer's sides from a periodic tick: it waits until the board and the advisor's
 * analysis are free, starts a choice for the side to move, and hands the chosen slot to the board
 * once a delay has passed. The choice works on a snapshot of the position, set up by PrepareChoice
 * and released by EndChoice. Any game message cancels a choice in progress, since its snapshot may
 * no longer match.
 */
#include "games/gomoku/GomokuPlayerDriver.h"

#include "engine/stage/App.h"
#include "games/gomoku/GomokuAdvisor.h"
#include "games/gomoku/GomokuBoard.h"
#include "platform/base/Clock.h"

namespace {
// Zero means that new players are not seeded from here.
uint32_t gPlayerSeed = 0;
} // namespace

uint32_t SetGomokuPlayerSeed(uint32_t seed) {
    const uint32_t previous = gPlayerSeed;
    gPlayerSeed = seed;
    return previous;
}

class TGomokuPlayerDriver::TMessageListener final : public TListenerOf<TGomokuGameMsg> {
public:
    explicit TMessageListener(TGomokuPlayerDriver& driver) : mDriver(driver) {}
    void Notify(TGomokuGameMsg message) override { mDriver.OnGameMessage(message); }

private:
    TGomokuPlayerDriver& mDriver;
};

class TGomokuPlayerDriver::TBusyListener final : public TListenerOf<const int32_t*> {
public:
    explicit TBusyListener(TGomokuPlayerDriver& driver) : mDriver(driver) {}
    void Notify(const int32_t* state) override {
        if (state)
            mDriver.OnBoardBusy(*state);
    }

private:
    TGomokuPlayerDriver& mDriver;
};

TGomokuPlayerDriver::TGomokuPlayerDriver(TGomokuBoard& board, TGomokuPosition& position, TGomokuAdvisor* advisor)
        : mBoard(board), mPosition(position), mAdvisor(advisor), mMessageListener(std::make_unique<TMessageListener>(*this)),
          mBusyListener(std::make_unique<TBusyListener>(*this)) {
    // The board owns the driver; the list only runs it.
    SetOwned(false);
    // Read once at construction; while it is 0, Tick does nothing.
    mActive = board.GetVOMState() == 0 ? 1 : 0;
    mPosition.Notifier().Add(mMessageListener.get());
    board.BusyNotifier().Add(mBusyListener.get());
}

TGomokuPlayerDriver::~TGomokuPlayerDriver() {
    // The choice has to end first, because its steps use the players and the snapshot.
    CancelChoice();
    mPlayer1.reset();
    mPlayer2.reset();
    mMessageListener.reset();
    mBusyListener.reset();
}

// Calling this again for a side keeps its existing player and only sets the side's flag. Sides
// other than 1 and 2 are ignored.
void TGomokuPlayerDriver::CreateComputerPlayer(int32_t side) {
    if (side != 1 && side != 2)
        return;
    std::unique_ptr<TGomokuComputerPlayer>& player = side == 1 ? mPlayer1 : mPlayer2;
    if (!player) {
        player = std::make_unique<TGomokuComputerPlayer>();
        // The two sides get different seeds: 100 gives side 1 the seed 100 and side 2 the seed
        // 101.
        if (gPlayerSeed != 0)
            player->SeedRandom(gPlayerSeed + uint32_t(side) - 1);
        player->SetSide(side);
        player->SetPosition(&mPosition);
        player->SetLevel(mBoard.Level());
        // A player created after the latest message never received it, so the same check as in
        // OnGameMessage is made up for here.
        if (player->MoveReady() && TGomokuComputerPlayer::IsPositionChange(mLastMessage))
            player->ClearMoveReady();
    }
    if (side == 1)
        mSide1 = 1;
    else
        mSide2 = 1;
}

// Compares addresses before anything is called on the advisor, so one that is no longer current is
// treated as absent.
TGomokuAdvisor* TGomokuPlayerDriver::LiveAdvisor() const {
    return mAdvisor && CurrentGameAdvisor() == mAdvisor ? mAdvisor : nullptr;
}

void TGomokuPlayerDriver::OnGameMessage(const TGomokuGameMsg& message) {
    // The position has changed under a running choice: it goes.
    CancelChoice();
    mLastMessage = message;
    for (TGomokuComputerPlayer* player : {mPlayer1.get(), mPlayer2.get()})
        if (player && player->MoveReady() && TGomokuComputerPlayer::IsPositionChange(message))
            player->ClearMoveReady();
    OnMoveAnnounced(LiveAdvisor() != nullptr);
}

void TGomokuPlayerDriver::OnBoardBusy(int32_t state) { OnBoardBusyReport(state); }

// The copy gives the choice a position that stays fixed while the real one may change.
void TGomokuPlayerDriver::PrepareChoice(int16_t side) {
    if (TGomokuComputerPlayer* player = Player(side)) {
        mSnapshot = std::make_unique<TGomokuPosition>(mPosition);
        player->SetPosition(mSnapshot.get());
    }
}

bool TGomokuPlayerDriver::ChooseMove(int16_t side) {
    TGomokuComputerPlayer* player = Player(side);
    return player && player->GetMove() != 0;
}

void TGomokuPlayerDriver::EndChoice(int16_t side) {
    // The player must point back at the real position before the snapshot is destroyed, or it
    // would keep a dangling pointer.
    if (TGomokuComputerPlayer* player = Player(side))
        player->SetPosition(&mPosition);
    mSnapshot.reset();
}

int32_t TGomokuPlayerDriver::Tick() {
    if (!mActive)
        return 1;
    // A blocked board also holds back a move that is already chosen, since the playing step comes
    // further down.
    if (mBoard.BlocksRandomActions() > 0)
        return 1;
    // Choosing waits until the advisor has finished analysing. Once it has, or if there is no live
    // advisor, control falls through and a choice can begin in this same tick.
    if (mThinking) {
        TGomokuAdvisor* advisor = LiveAdvisor();
        if (advisor && advisor->AnalyseNow() != 0) {
            mSearchWasBusy = 1;
        } else {
            mThinking = 0;
            mMayThink = 1;
        }
    }
    TChoice choice = TChoice::Running;
    if (IsChoosing()) {
        choice = FinishChoice();
    } else if (mMayThink) {
        int32_t side = 0;
        if (mSide1 && mPlayer1 && mPlayer1->IsMyTurn())
            side = 1;
        else if (mSide2 && mPlayer2 && mPlayer2->IsMyTurn())
            side = 2;
        if (side != 0) {
            // The delay counts from the start of the choice, so a choice that takes longer than
            // the delay is played in the tick that finishes it.
            mPlayTime = timeGetTime() + kGomokuMoveDelayMs;
            SetCursorById(TCursorId{UINT(kThinkingCursorId)});
            choice = BeginChoice(int16_t(side));
        }
    }
    if (choice == TChoice::Move) {
        // The slot and side are kept in members because the move may be played several ticks
        // later.
        mPendingSlot = Player(ChosenSide())->ChosenSlot();
        mMoveReady = 1;
        mReadySide = ChosenSide();
        mThinking = 0;
        mMayThink = 0;
    } else if (choice == TChoice::NoMove) {
        LoadAndSetCursor(kArrowCursorId);
    }
    // The signed difference survives the wrap of the 32-bit timer: with a due time of 0xFFFFFFFB
    // and a current time of 5 it is 10, so the move is due.
    if (mMoveReady && int32_t(timeGetTime() - mPlayTime) > 0) {
        // Cleared before the board is called, so nothing set off by the move finds it still
        // waiting.
        mMoveReady = 0;
        LoadAndSetCursor(kArrowCursorId);
        mBoard.VINMakeComputerMove(mPendingSlot, int16_t(mReadySide));
        ReportMovePlayed(int16_t(mReadySide));
        mMayThink = 0;
    }
    return 1;
}
