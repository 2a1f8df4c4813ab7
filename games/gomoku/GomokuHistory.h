#pragma once
// The Gomoku move history behind the Undo and Redo buttons and the saved game. Every stone placed
// is a record {x, y, kind, player}; taking moves back and replaying them keeps the scene's stones
// in step, and the position is rebuilt from the remaining records, which its listeners hear as one
// replaced-position message.
//
// - Undo against the computer goes back to the child's turn: with the child to move, the computer's
//   reply and the child's stone; with the computer still to move, the child's stone only. Two
//   players: exactly one stone. An empty list does nothing.
// - Saved part: int32 n, then n x {int32 x, y, kind, player}; the redo list is not saved.
// - Load checks every record on a scratch position before any stone is shown: a count below 0 or
//   beyond the board, a kind other than 1, a slot off the board, a player other than 1 or 2, an
//   occupied slot or a stone out of turn is damaged content (CArchiveException badIndex), a count
//   beyond the bytes left a file cut short (CFileException endOfFile); either changes nothing.
// Main thread only.

#include <cstdint>
#include <deque>
#include <memory>

#include "engine/foundation/Notifier.h"
#include "framework/MoveHistory.h"
#include "games/gomoku/GomokuPosition.h"

class TGomokuInputController;

struct TGomokuMoveRecord {
    int32_t x = kGomokuNoSlot;
    int32_t y = kGomokuNoSlot;
    int32_t kind = kGomokuSlotUnset;
    int32_t player = 0;
    TGomokuSlot Slot() const { return TGomokuSlot(x, y, kind); }
    bool operator==(const TGomokuMoveRecord&) const = default;
};

inline constexpr int32_t kGomokuMoveRecordBytes = 16;

class TGomokuHistory : public TMoveHistory {
public:
    TGomokuHistory();
    ~TGomokuHistory() override;

    void Init(TGomokuInputController& controller, TGomokuPosition& position, TGomokuPosition::TMsgNotifier& notifier);
    void OnGameMessage(const TGomokuGameMsg& message);

    int16_t Undo(int16_t player, int32_t mode) override;
    int16_t Redo(int16_t player, int32_t mode) override;
    void Load(TGameStreamReader& reader) override;
    void Save(TGameStreamWriter& writer) override;
    void UpdateButtons(int32_t redraw) override;

    const std::deque<TGomokuMoveRecord>& UndoList() const { return mUndo; }
    const std::deque<TGomokuMoveRecord>& RedoList() const { return mRedo; }
    // The flag of UpdateButtons: with it clear both buttons show as usable.
    void SetActive(bool active) { mActive = active ? 1 : 0; }

private:
    class TListener;
    void TakeBack();
    void Replay();
    void Rebuild();
    bool IsTwoPlayerGame() const;

    int32_t mActive = 1;
    std::unique_ptr<TListener> mListener;
    std::deque<TGomokuMoveRecord> mUndo; // oldest first
    std::deque<TGomokuMoveRecord> mRedo; // the most recently taken back first
    TGomokuPosition* mPosition = nullptr;
    TGomokuInputController* mController = nullptr;
};
