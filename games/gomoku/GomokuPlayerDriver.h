#pragma once
// The computer's Gomoku side as a task of the world's player list. It listens to the position and
// to the board's busy reports; when a side the computer plays is to move and the screen has come
// to rest, it chooses at once and hands the move to the board on the first tick after 3000 ms,
// so that the characters seem to think. In a game against the computer every stone is first shown
// to the advisor, which may raise a teaching event before the computer chooses.
//
// Flags (the base's fields under this driver's names): board idle = mActive, ready = mMayThink,
// waiting for the advisor = mThinking, advisor was busy = mSearchWasBusy, move pending =
// mMoveReady, pending side = mReadySide; the board's undo cancels a pending move by clearing
// mMoveReady.
//
// - Board idle starts from the board's stored busy state, so that the first reply never waits for
//   a busy report that does not come.
// - The advisor is asked only while it is still the current advisor (it may be deleted while the
//   driver lives on).
// The choice runs on the worker (the driver base's choice) over a copy of the position; a game
// message or a deactivated side cancels it. Main thread only, apart from the choice.

#include <cstdint>
#include <memory>

#include "engine/foundation/Notifier.h"
#include "framework/ComputerPlayerDriver.h"
#include "games/gomoku/GomokuComputerPlayer.h"
#include "games/gomoku/GomokuPosition.h"

class TGomokuAdvisor;
class TGomokuBoard;

inline constexpr int32_t kGomokuMoveDelayMs = 3000;

class TGomokuPlayerDriver : public TComputerPlayerDriver {
public:
    // No players; ready; joins the position's notifier and the board's busy notifier.
    TGomokuPlayerDriver(TGomokuBoard& board, TGomokuPosition& position, TGomokuAdvisor* advisor);
    ~TGomokuPlayerDriver() override;

    // Makes the side's player once: its side, the position, the board's level; marks the side as
    // the computer's.
    void CreateComputerPlayer(int32_t side);
    TGomokuComputerPlayer* Player(int32_t side) const {
        return side == 1 ? mPlayer1.get() : side == 2 ? mPlayer2.get() : nullptr;
    }

    void OnGameMessage(const TGomokuGameMsg& message);
    void OnBoardBusy(int32_t state);
    // Always 1.
    int32_t Tick();
    int32_t Run() override { return Tick(); }

    // The base's protocol hooks: Tick chooses through the base's worker; it plays itself.
    int16_t SideToMove() override { return int16_t(mPosition.SideToMove()); }
    void PrepareChoice(int16_t side) override;
    bool ChooseMove(int16_t side) override;
    void EndChoice(int16_t side) override;
    void PlayMove(int16_t) override {}

    bool BoardIdle() const { return mActive != 0; }
    const TGomokuSlot& PendingSlot() const { return mPendingSlot; }
    const TGomokuGameMsg& LastMessage() const { return mLastMessage; }

private:
    class TMessageListener;
    class TBusyListener;
    // The advisor, while it is still the current one.
    TGomokuAdvisor* LiveAdvisor() const;

    TGomokuBoard& mBoard;
    TGomokuPosition& mPosition;
    TGomokuAdvisor* mAdvisor;
    std::unique_ptr<TGomokuComputerPlayer> mPlayer1;
    std::unique_ptr<TGomokuComputerPlayer> mPlayer2;
    TGomokuGameMsg mLastMessage{0, 0, 0, kGomokuResultOffBoard, TGomokuSlot::None()};
    TGomokuSlot mPendingSlot;
    std::unique_ptr<TMessageListener> mMessageListener;
    std::unique_ptr<TBusyListener> mBusyListener;
    std::unique_ptr<TGomokuPosition> mSnapshot; // the position the worker chooses on
};

// Seeds every computer player a driver makes (tests); 0 leaves the players' own clock seeds.
// Returns the previous seed.
uint32_t SetGomokuPlayerSeed(uint32_t seed);
