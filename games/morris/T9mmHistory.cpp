/*
 * Two deques hold one line of play split at the present: the undo list ends with the latest move
 * on the board, the redo list begins with the next one to play again. Undo and Redo shift entries
 * across that split while the pane moves the men, and the live rules position catches up
 * afterwards in Replay. New moves arrive through the listener that Attach registers with the
 * position. Load tries a saved list on a scratch position before it replaces anything.
 */
#include "games/morris/T9mmHistory.h"

#include "framework/ButtonBar.h"
#include "framework/GameModule.h"
#include "framework/GameStream.h"
#include "framework/LevelRecord.h"
#include "games/morris/T9mmInputController.h"
#include "platform/base/Exceptions.h"

#include <cstdint>
#include <string>

namespace {

// One saved entry is four 32-bit values, 4 x 4 = 16 bytes, so this has to change together with the
// fields Save writes.
constexpr uint64_t kEntryBytes = 16;

} // namespace

T9mmHistory::T9mmHistory() = default;
T9mmHistory::~T9mmHistory() = default;

void T9mmHistory::Attach(T9mmInputController* playPane, T9mmPosition* position, const TLevelRecord* record) {
    if (playPane)
        AttachButtons(playPane->Module() ? playPane->Module()->FindButtonBar() : nullptr);
    mPlayPane = playPane;
    mPosition = position;
    mRecord = record;
    if (mPosition)
        mPosition->Add(&mMoveListener);
}

// Partial, rejected and replaced-position messages match neither branch and leave both lists as
// they are.
void T9mmHistory::OnMove(const T9mmGameMsg& msg) {
    if (msg.mClassCode == k9mmMsgNewGame) {
        mUndoList.clear();
        mRedoList.clear();
        UpdateButtons(1);
    } else if (msg.mClassCode == k9mmMsgWholeMove) {
        // A fresh move starts another line of play, so the moves taken back no longer follow from
        // the board and are dropped.
        mRedoList.clear();
        const T9mmMove move = msg.GetMove();
        mUndoList.push_back({move.GetFrom(), move.GetTo(), move.GetPhase(), msg.mPlayer});
        UpdateButtons(1);
    }
}

int32_t T9mmHistory::Animate() const { return mRecord && mRecord->firstOption == 0 ? 1 : 0; }

// The caller makes sure the undo list is not empty. The man travels backwards, from its target to
// its source, so a captured man leaves the lost pile for the point it stood on. Pushing to the
// front keeps the redo list in playing order.
void T9mmHistory::TakeBack() {
    const T9mmHistoryEntry entry = mUndoList.back();
    mUndoList.pop_back();
    mRedoList.push_front(entry);
    if (mPlayPane)
        mPlayPane->MovePieceFor(entry.to, entry.from, kUndoMoveId, Animate());
}

void T9mmHistory::PlayForward() {
    const T9mmHistoryEntry entry = mRedoList.front();
    mRedoList.pop_front();
    mUndoList.push_back(entry);
    if (mPlayPane)
        mPlayPane->MovePieceFor(entry.from, entry.to, kRedoMoveId, Animate());
}

int16_t T9mmHistory::Undo(int16_t player, int32_t isComputer) {
    if (mUndoList.empty())
        return player;
    const bool twoPlayers = mRecord && mRecord->twoPlayer != 0;
    // After moves by players 1, 2, 2, a call for player 2 takes back both of 2's moves in the loop
    // and then 1's move in the single step.
    if (isComputer) {
        while (!mUndoList.empty() && mUndoList.back().player == player)
            TakeBack();
        if (!mUndoList.empty())
            TakeBack();
    } else if (mUndoList.back().player == player || twoPlayers) {
        TakeBack();
    } else {
        // The last move is the other side's: after 1, 2, 2 a call for player 1 takes back both
        // answers, then 1's own move.
        while (!mUndoList.empty() && mUndoList.back().player != player)
            TakeBack();
        if (!mUndoList.empty())
            TakeBack();
    }
    Replay();
    UpdateButtons(1);
    // Each path above took back at least one move, so the front exists. It is the oldest move
    // undone, and its player is to move again.
    return int16_t(mRedoList.front().player);
}

int16_t T9mmHistory::Redo(int16_t player, int32_t isComputer) {
    if (mRedoList.empty())
        return player;
    const bool twoPlayers = mRecord && mRecord->twoPlayer != 0;
    int32_t lastPlayer = player;
    if (isComputer) {
        while (!mRedoList.empty() && mRedoList.front().player == player) {
            lastPlayer = mRedoList.front().player;
            PlayForward();
        }
        if (!mRedoList.empty()) {
            lastPlayer = mRedoList.front().player;
            PlayForward();
        }
    } else {
        // For player 1 with 1, 2, 2, 1 waiting, this plays 1's move and the loop plays both of
        // 2's, stopping before the next move of player 1.
        lastPlayer = mRedoList.front().player;
        PlayForward();
        if (!twoPlayers)
            while (!mRedoList.empty() && mRedoList.front().player != player) {
                lastPlayer = mRedoList.front().player;
                PlayForward();
            }
    }
    Replay();
    UpdateButtons(1);
    // Read after Replay, because PlayForward moves the men without touching the rules position. If
    // the position names no side, the player of the last move replayed is answered.
    const int32_t toMove = mPosition ? mPosition->GetSideToMove() : 0;
    return int16_t(toMove != 0 ? toMove : lastPlayer);
}

// The live position's men and flying rule are set first, since they decide which moves are
// accepted. The history does not listen to the scratch position, so replayed moves are not
// recorded again.
bool T9mmHistory::ReplayOnto(T9mmPosition& scratch, const std::deque<T9mmHistoryEntry>& entries) const {
    if (mPosition)
        scratch.Configure(T9mmRulesConfig(mPosition->GetMenPerSide(), mPosition->GetFlyingAllowed()));
    for (const T9mmHistoryEntry& entry : entries)
        if (!scratch.TryMove(T9mmMove(entry.from, entry.to, k9mmWholeMove), entry.player))
            return false;
    return true;
}

void T9mmHistory::Replay() {
    if (!mPosition)
        return;
    T9mmPosition scratch;
    ReplayOnto(scratch, mUndoList);
    mPosition->SetPosition(scratch);
}

void T9mmHistory::Save(TGameStreamWriter& writer) {
    writer.WriteLong(int32_t(mUndoList.size()));
    for (const T9mmHistoryEntry& entry : mUndoList) {
        writer.WriteLong(entry.from);
        writer.WriteLong(entry.to);
        writer.WriteLong(entry.phase);
        writer.WriteLong(entry.player);
    }
}

void T9mmHistory::Load(TGameStreamReader& reader) {
    auto refuse = [&reader](const std::string& what) { reader.Refuse("move history: " + what); };
    const int32_t count = reader.ReadCount(kEntryBytes, INT32_MAX, "move history: a count of");
    // Entries gather in a local list, so a refusal further down leaves the members untouched.
    std::deque<T9mmHistoryEntry> entries;
    for (int32_t i = 0; i < count; ++i) {
        T9mmHistoryEntry entry{};
        entry.from = reader.ReadLong();
        entry.to = reader.ReadLong();
        entry.phase = reader.ReadLong();
        entry.player = reader.ReadLong();
        if (entry.from < 0 || entry.from > k9mmNoLocation || entry.to < 0 || entry.to > k9mmNoLocation)
            refuse("a location outside the board");
        if (entry.phase != k9mmWholeMove)
            refuse("a move that is not whole");
        if (entry.player != 1 && entry.player != 2)
            refuse("player " + std::to_string(entry.player));
        entries.push_back(entry);
    }
    T9mmPosition scratch;
    // The checks above look at one entry at a time; only playing them in order shows a move that
    // does not fit the position before it.
    if (!ReplayOnto(scratch, entries))
        refuse("a move the rules refuse");
    mUndoList = std::move(entries);
    mRedoList.clear();
    // The order matters here too, as an entry may lift a man from the point an earlier one brought
    // him to.
    if (mPlayPane)
        for (const T9mmHistoryEntry& entry : mUndoList)
            mPlayPane->MovePieceFor(entry.from, entry.to, kMoveNoReport, 0);
    Replay();
    UpdateButtons(0);
}

void T9mmHistory::UpdateButtons(int32_t redraw) { ShowButtons(mActive != 0, mUndoList.empty(), mRedoList.empty(), redraw); }
