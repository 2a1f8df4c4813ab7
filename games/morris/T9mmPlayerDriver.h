#pragma once
// The computer player of a Nine Men's Morris game: a 50 ms task of the world's player list that
// searches when the computer's side is to move and the screen's characters are quiet, waits the
// level's delay counted from the start of the search (2000 - 100 x level ms, none with two
// players), and hands the move to the board. A click during the search abandons it; the next tick
// searches again. After the computer closes a mill it searches again at once for the capture.
//
// With a coach, each move the rules announce is analysed first (Tick); the search waits while the
// coach's advice plays and starts once the board reports the event manager idle.
//
// The driver joins a board that may already be idle: it takes the board's stored event-manager
// state when it is made, so the computer's first reply never waits for a busy report.
// Main thread only.

#include "engine/foundation/Notifier.h"
#include "entities/VOMBusyTraceObserver.h"
#include "framework/ComputerPlayerDriver.h"
#include "games/morris/T9mmPosition.h"
#include "games/morris/T9mmSearch.h"

#include <cstdint>
#include <functional>
#include <memory>

class T9mmBoard;

// The coach's analysis of the move just announced: 1 when it posted advice the characters now act
// out. An empty function: no coach.
using T9mmCoachAnalysis = std::function<int32_t()>;

class T9mmPlayerDriver : public TComputerPlayerDriver {
public:
    T9mmPlayerDriver(T9mmBoard& board, T9mmPosition& position, T9mmCoachAnalysis coach = {});
    ~T9mmPlayerDriver() override;

    // Stores startNow in may-think; a side already played keeps its search. Otherwise a search of
    // the board's level for that side, the start delay, and the side's flag.
    void AddComputerPlayer(int16_t side, int32_t startNow);
    void EnableSide(int16_t side) { ActivateSide(side); }
    void DisableSide(int16_t side) { DeactivateSide(side); }

    // The rules' broadcast of a move.
    void OnMove(const T9mmGameMsg& msg);
    // The board's busy notifier: 1 busy, 0 idle.
    void OnBusyChanged(int32_t busy);

    int32_t Run() override { return Tick(); }
    int32_t Tick();

    T9mmSearch* Search(int16_t side) const { return side == 1 ? mSearch1.get() : side == 2 ? mSearch2.get() : nullptr; }
    const T9mmGameMsg& LastMsg() const { return mLastMsg; }
    const T9mmMove& MoveToPlay() const { return mMoveToPlay; }
    // The click probe every search made from now on uses (tests; null: the clicks the view has
    // handled since the choice began).
    void SetClickProbe(T9mmSearch::ClickProbe probe) { mClickProbe = std::move(probe); }

private:
    class MoveListener : public T9mmMsgListener {
    public:
        explicit MoveListener(T9mmPlayerDriver& driver) : mDriver(driver) {}
        void Notify(const T9mmGameMsg* msg) override {
            if (msg)
                mDriver.OnMove(*msg);
        }

    private:
        T9mmPlayerDriver& mDriver;
    };
    class BusyListener : public TListenerOf<const int32_t*> {
    public:
        explicit BusyListener(T9mmPlayerDriver& driver) : mDriver(driver) {}
        void Notify(const int32_t* code) override {
            if (code)
                mDriver.OnBusyChanged(*code);
        }

    private:
        T9mmPlayerDriver& mDriver;
    };

    // The framework's choosing and playing steps over this game's search and board; Tick keeps
    // the game's own waiting for the coach and what follows a move.
    // The search works on a copy of the position while the worker chooses.
    int16_t SideToMove() override { return int16_t(mPosition.GetSideToMove()); }
    void PrepareChoice(int16_t side) override;
    bool ChooseMove(int16_t side) override;
    void EndChoice(int16_t side) override;
    void PlayMove(int16_t side) override;

    std::unique_ptr<T9mmSearch> mSearch1;
    std::unique_ptr<T9mmSearch> mSearch2;
    T9mmBoard& mBoard;
    T9mmPosition& mPosition;
    T9mmCoachAnalysis mCoach;
    T9mmGameMsg mLastMsg{0, k9mmMsgWholeMove, 0, 1, T9mmMove()};
    MoveListener mMoveListener{*this};
    BusyListener mBusyListener{*this};
    T9mmMove mMoveToPlay;
    T9mmSearch::ClickProbe mClickProbe;
    // While the worker chooses: the position it searches, player 2's move count and the view's
    // click count when the choice began.
    std::unique_ptr<T9mmPosition> mSnapshot;
    int32_t mSnapshotPlayerTwoMoves = 0;
    uint32_t mClicksAtStart = 0;
};
