#pragma once
// The computer's player in Mancala: a 50 ms task of the world's player list made by the board for
// a game against the computer. It follows every message of the live position and the board's busy
// reports, lets the advisor deliver its advice first, waits until the characters and the board
// have finished animating, runs the search for the side it plays and plays the chosen move through
// the board no earlier than 3000 ms after it began thinking. After a move that earns it an extra
// turn the messages of its own sowing make it think again.
//
// Flags (over the driver base's): may-think, side 1 and side 2, move-ready with its side and play
// time are the base's; wait-for-advisor, idle and deferred are its own. The idle flag starts from
// the board's stored busy state.
//
// The advisor is not owned and may go first (the module deletes it when the screen is left, while
// the board and the driver stay until the screen closes): the driver asks it only while it is
// still the current advisor.
// The search runs on the worker (the driver base's choice) over a copy of the position, so the
// screen keeps moving and answering while the computer thinks; a game message or a deactivated
// side cancels a running search. Main thread only, apart from the search on the worker.

#include <cstdint>
#include <memory>

#include "engine/foundation/Notifier.h"
#include "framework/ComputerPlayerDriver.h"
#include "games/mancala/MancalaGameMsg.h"
#include "games/mancala/MancalaSearch.h"

class TMancalaAdvisor;
class TMancalaBoard;
class TMancalaPosition;

inline constexpr uint32_t kMancalaMoveDelayMs = 3000;

class TMancalaPlayerDriver : public TComputerPlayerDriver {
public:
    // No searches; listens to the position's messages and the board's busy reports.
    TMancalaPlayerDriver(TMancalaBoard* board, TMancalaPosition* position, TMancalaAdvisor* advisor);
    ~TMancalaPlayerDriver() override;

    // The search for `side` (made once, at the board's level); may-think = startThinking.
    void CreateComputerPlayer(int16_t side, int32_t startThinking);
    // may-think 1 (0 for Deactivate), wait-for-advisor and deferred 0, the side's flag set (cleared).
    void ActivateSide(int16_t side) override;
    void DeactivateSide(int16_t side) override;

    void OnBoardMessage(const TMancalaGameMsg& message);
    void OnBusyChanged(int32_t busyState);

    int32_t Run() override;
    int16_t SideToMove() override;
    void PrepareChoice(int16_t side) override;
    bool ChooseMove(int16_t side) override;
    void EndChoice(int16_t side) override;
    void PlayMove(int16_t side) override;

    TMancalaSearch* Search(int16_t side) const;
    const TMancalaMove& MoveToPlay() const { return mMove; }
    const TMancalaGameMsg& LastMessage() const { return mLastMsg; }
    bool WaitsForAdvisor() const { return mWaitForAdvisor != 0; }
    bool IsIdle() const { return mIdle != 0; }
    bool IsDeferred() const { return mDeferred != 0; }
    // The click probe every search made from now on uses (tests stop searches with it; null: the
    // clicks the view has handled since the search began).
    void SetClickProbe(TMancalaSearch::ClickProbe probe) { mClickProbe = std::move(probe); }

private:
    class TMessageSink : public TListenerOf<TMancalaGameMsg> {
    public:
        explicit TMessageSink(TMancalaPlayerDriver& owner) : mOwner(owner) {}
        void Notify(TMancalaGameMsg message) override { mOwner.OnBoardMessage(message); }

    private:
        TMancalaPlayerDriver& mOwner;
    };
    class TBusySink : public TListenerOf<const int32_t*> {
    public:
        explicit TBusySink(TMancalaPlayerDriver& owner) : mOwner(owner) {}
        void Notify(const int32_t* state) override {
            if (state)
                mOwner.OnBusyChanged(*state);
        }

    private:
        TMancalaPlayerDriver& mOwner;
    };

    // The advisor while it is still the current one, else null.
    TMancalaAdvisor* LiveAdvisor() const;

    std::unique_ptr<TMancalaSearch> mSearch1;
    std::unique_ptr<TMancalaSearch> mSearch2;
    TMancalaBoard* mBoard;
    TMancalaPosition* mPosition;
    TMancalaAdvisor* mAdvisor;
    TMancalaGameMsg mLastMsg;
    TMessageSink mMessageSink{*this};
    TBusySink mBusySink{*this};
    TMancalaMove mMove;
    int32_t mWaitForAdvisor = 0;
    int32_t mIdle = 1;
    int32_t mDeferred = 0;
    TMancalaSearch::ClickProbe mClickProbe;
    // While the worker searches: the position it searches and the view's click count when it began.
    std::unique_ptr<TMancalaPosition> mSnapshot;
    uint32_t mClicksAtStart = 0;
};
