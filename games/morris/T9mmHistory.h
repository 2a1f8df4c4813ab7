#pragma once
// The undo and redo history of a Morris game and its part of the saved game. It records every
// whole move the rules accept (placements, slides, jumps and captures) with the player who made
// it. Undo and redo move the men on the play pane, then rebuild the rules' position by replaying
// the moves left from a new game; the count of player 2's moves is not part of that and keeps its
// value.
//
// - One undo against the computer takes back the computer's answer (with its capture) and the
//   child's move before it; one redo plays both again. With two players each step is one move.
// - An undo or redo with nothing to take back or replay changes nothing and answers the player.
// - Saved part: int32 n, then n x {int32 from, to, phase, player}; the redo list is not saved.
//   Load checks every entry (locations 0-28, phase 0, player 1 or 2, n not negative) and replays
//   the whole list on a scratch position before any man moves: a damaged list is a
//   CArchiveException (badIndex), an n beyond the bytes left a file cut short (CFileException
//   endOfFile); either leaves the history, the position and the men as they were.
// Main thread only.

#include "framework/MoveHistory.h"
#include "games/morris/T9mmPosition.h"

#include <cstdint>
#include <deque>

class T9mmInputController;
struct TLevelRecord;

struct T9mmHistoryEntry {
    int32_t from;
    int32_t to;
    int32_t phase;
    int32_t player;
    friend bool operator==(const T9mmHistoryEntry&, const T9mmHistoryEntry&) = default;
};

class T9mmHistory : public TMoveHistory {
public:
    T9mmHistory();
    ~T9mmHistory() override;

    // The bar's buttons from the play pane, the live position (whose moves it listens to) and
    // the board's level record (its first option decides whether men are animated).
    void Attach(T9mmInputController* playPane, T9mmPosition* position, const TLevelRecord* record);

    void OnMove(const T9mmGameMsg& msg);

    int16_t Undo(int16_t player, int32_t isComputer) override;
    int16_t Redo(int16_t player, int32_t isComputer) override;
    void Load(TGameStreamReader& reader) override;
    void Save(TGameStreamWriter& writer) override;
    void UpdateButtons(int32_t redraw) override;

    // Rebuilds the live position from a new game by the undo list.
    void Replay();

    void SetActive(int32_t active) { mActive = active; }
    const std::deque<T9mmHistoryEntry>& UndoList() const { return mUndoList; }
    const std::deque<T9mmHistoryEntry>& RedoList() const { return mRedoList; }

private:
    class MoveListener : public T9mmMsgListener {
    public:
        explicit MoveListener(T9mmHistory& history) : mHistory(history) {}
        void Notify(const T9mmGameMsg* msg) override {
            if (msg)
                mHistory.OnMove(*msg);
        }

    private:
        T9mmHistory& mHistory;
    };

    void TakeBack();
    void PlayForward();
    int32_t Animate() const;
    // A position of the live one's shape with the entries played in order; false when one is refused.
    bool ReplayOnto(T9mmPosition& scratch, const std::deque<T9mmHistoryEntry>& entries) const;

    int32_t mActive = 1;
    MoveListener mMoveListener{*this};
    std::deque<T9mmHistoryEntry> mUndoList;
    std::deque<T9mmHistoryEntry> mRedoList;
    T9mmPosition* mPosition = nullptr;
    T9mmInputController* mPlayPane = nullptr;
    const TLevelRecord* mRecord = nullptr;
};
