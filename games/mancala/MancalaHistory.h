#pragma once
// The Mancala move history: every move is recorded as its sowing begins, Undo and Redo move
// entries between the undo and the redo list (the computer's extra turns go together with the
// child's move before them), and after every change the live position is rebuilt by replaying the
// recorded moves on a fresh game. It never stores positions. Each move taken back or played again
// is shown by the play pane from the message loop (a posted view update that finds the pane
// through the module when it runs; the history cancels the updates still queued when it goes).
//
// Saved part (inside the board's): int32 n, then n x {int32 pit, kind, player, stones,
// storeBefore; int16 captured}, oldest first. The redo list is not saved. Load checks every entry
// and replays the list on a scratch position before it changes anything: a negative count, an entry
// the rules refuse or whose stones or store do not match the replay is damaged content
// (CArchiveException badIndex), a count that does not fit the bytes left a file cut short
// (CFileException endOfFile); either leaves the history as it was.
// Main thread only.

#include <cstdint>
#include <deque>
#include <vector>

#include "engine/foundation/Notifier.h"
#include "framework/MoveHistory.h"
#include "games/mancala/MancalaGameMsg.h"

class TGameModule;
class TMancalaInputController;
class TMancalaPosition;
class TMancalaViewUpdate;

struct TMancalaHistoryEntry {
    int32_t pit = kMancalaNoLocation;
    int32_t kind = kMancalaDistLift;
    int32_t player = 1;
    int32_t stones = 0;
    int32_t storeBefore = 0;
    int32_t captured = 0;
    bool operator==(const TMancalaHistoryEntry&) const = default;
};

// View update modes.
enum : int32_t {
    kMancalaViewUndo = 1,
    kMancalaViewRedo = 2,
    kMancalaViewGameOver = 3,
};

class TMancalaHistory : public TMoveHistory {
public:
    // The module is how a view update finds the play pane when it runs (null: no pane).
    explicit TMancalaHistory(TGameModule* module);
    // Cancels the view updates still queued.
    ~TMancalaHistory() override;

    // The bar's buttons from the controller; the position and its notifier.
    void Attach(TMancalaInputController* controller, TMancalaPosition* position, TNotifierOf<TMancalaGameMsg>* notifier);
    void OnGameMessage(const TMancalaGameMsg& message);

    int16_t Undo(int16_t currentPlayer, int32_t currentIsComputer) override;
    int16_t Redo(int16_t currentPlayer, int32_t currentIsComputer) override;
    void Load(TGameStreamReader& reader) override;
    void Save(TGameStreamWriter& writer) override;
    void UpdateButtons(int32_t redraw) override;
    // Rebuilds the live position from the undo list (one class 5 broadcast).
    void Replay();

    void SetEnabled(bool enabled) { mEnabled = enabled; }
    const std::deque<TMancalaHistoryEntry>& UndoList() const { return mUndo; }
    const std::deque<TMancalaHistoryEntry>& RedoList() const { return mRedo; }
    int32_t QueuedUpdates() const { return int32_t(mQueued.size()); }

    // Checks entries against a replay from a new game of `stonesPerPit`; false when one is refused
    // or does not match.
    static bool ReplayMatches(const std::vector<TMancalaHistoryEntry>& entries, int32_t stonesPerPit);

private:
    friend class TMancalaViewUpdate;
    class TMessageSink : public TListenerOf<TMancalaGameMsg> {
    public:
        explicit TMessageSink(TMancalaHistory& owner) : mOwner(owner) {}
        void Notify(TMancalaGameMsg message) override { mOwner.OnGameMessage(message); }

    private:
        TMancalaHistory& mOwner;
    };

    bool IsTwoPlayerGame() const;
    void MoveBack();
    void MoveForward(int16_t& player);
    void PostView(const TMancalaHistoryEntry& entry, int32_t mode);
    void Forget(TMancalaViewUpdate* update);

    TGameModule* mModule;
    TMessageSink mSink{*this};
    std::deque<TMancalaHistoryEntry> mUndo;
    std::deque<TMancalaHistoryEntry> mRedo;
    TMancalaPosition* mPosition = nullptr;
    TMancalaInputController* mController = nullptr;
    bool mEnabled = true;
    std::vector<TMancalaViewUpdate*> mQueued; // owned by the deferred-call queue
};
