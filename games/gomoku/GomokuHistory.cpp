/*
 * Keeps two queues of stone records, played and taken back, and moves records between them one at
 * a time, updating the scene's stones on the way. Undo and Redo decide how many records to move,
 * then replay the played list into the position once and refresh the buttons. Placed stones arrive
 * as game messages through the listener registered in Init. A loaded list is validated as a whole
 * before it replaces the current one.
 */
#include "games/gomoku/GomokuHistory.h"

#include <algorithm>
#include <string>
#include <vector>

#include "framework/ButtonBar.h"
#include "framework/GameModule.h"
#include "framework/GameStream.h"
#include "games/gomoku/GomokuScene.h"
#include "platform/base/Exceptions.h"

class TGomokuHistory::TListener final : public TListenerOf<TGomokuGameMsg> {
public:
    explicit TListener(TGomokuHistory& history) : mHistory(history) {}
    void Notify(TGomokuGameMsg message) override { mHistory.OnGameMessage(message); }

private:
    TGomokuHistory& mHistory;
};

TGomokuHistory::TGomokuHistory() : mListener(std::make_unique<TListener>(*this)) {}

// Defined here because destroying the unique_ptr needs the complete TListener, which the header
// only declares.
TGomokuHistory::~TGomokuHistory() = default;

// All three arguments are borrowed. Until this call the pointers are null, so the other methods
// check them before use.
void TGomokuHistory::Init(TGomokuInputController& controller, TGomokuPosition& position,
                          TGomokuPosition::TMsgNotifier& notifier) {
    mController = &controller;
    mPosition = &position;
    notifier.Add(mListener.get());
}

// Message classes other than these two leave the lists alone, so the message set off by Rebuild
// doesn't disturb an undo or redo in progress.
void TGomokuHistory::OnGameMessage(const TGomokuGameMsg& message) {
    if (message.mClassCode == kGomokuMsgNewGame) {
        mUndo.clear();
        mRedo.clear();
        UpdateButtons(1);
    } else if (message.mClassCode == kGomokuMsgStonePlaced) {
        // A newly placed stone starts a different continuation, so the moves taken back earlier
        // can no longer follow it.
        mRedo.clear();
        mUndo.push_back({message.mSlot.X(), message.mSlot.Y(), message.mSlot.Kind(), message.mPlayer});
        UpdateButtons(1);
    }
}

// Looked up afresh on each call; a missing module or level record counts as a game against the
// computer.
bool TGomokuHistory::IsTwoPlayerGame() const {
    TGameModule* module = CurrentGameModule();
    const TLevelRecord* record = module ? module->GetLevelRecord() : nullptr;
    return record && record->twoPlayer != 0;
}

// The undo list must not be empty. Adding at the front keeps the redo list in playing order:
// taking back move 5 and then move 4 leaves 4, 5. Without a scene only the lists change.
void TGomokuHistory::TakeBack() {
    const TGomokuMoveRecord record = mUndo.back();
    mUndo.pop_back();
    mRedo.push_front(record);
    if (TGomokuScene* scene = mController ? mController->Scene() : nullptr)
        scene->RemoveStone(record.Slot());
}

// The exact inverse of TakeBack, needing a non-empty redo list. The stone goes to the scene
// directly and the position catches up in Rebuild.
void TGomokuHistory::Replay() {
    const TGomokuMoveRecord record = mRedo.front();
    mRedo.pop_front();
    mUndo.push_back(record);
    if (TGomokuScene* scene = mController ? mController->Scene() : nullptr)
        scene->PlaceStoneQuietly(record.player, record.Slot(), kGomokuRedoBehavior);
}

int16_t TGomokuHistory::Undo(int16_t player, int32_t mode) {
    if (mUndo.empty())
        return player;
    // Mode 1 steps back to the other side's turn. With stones by 1, 2, 1 and player 1, it takes
    // back the last stone and then the 2, leaving one stone and returning 2.
    if (mode == 1) {
        while (!mUndo.empty() && mUndo.back().player == player)
            TakeBack();
        if (!mUndo.empty())
            TakeBack();
    } else if (mUndo.back().player == player || IsTwoPlayerGame()) {
        TakeBack();
    } else {
        // The last stone is the opponent's, so the player's own stone before it goes too: 1, 2, 1,
        // 2 with player 1 becomes 1, 2 and returns 1.
        while (!mUndo.empty() && mUndo.back().player != player)
            TakeBack();
        if (!mUndo.empty())
            TakeBack();
    }
    Rebuild();
    UpdateButtons(1);
    // Every branch above takes back at least one stone, so the redo list has a front: the earliest
    // stone removed, whose owner is now to move.
    return int16_t(mRedo.front().player);
}

int16_t TGomokuHistory::Redo(int16_t player, int32_t mode) {
    if (mRedo.empty())
        return player;
    if (mode == 0) {
        Replay();
        // Against the computer the replies are replayed as well, up to the player's next own
        // stone: a redo list of 1, 2, 1, 2 with player 1 shrinks to 1, 2.
        if (!IsTwoPlayerGame())
            while (!mRedo.empty() && mRedo.front().player != player)
                Replay();
    } else {
        // Mirrors mode 1 of Undo: the player's own stones, then one stone of the other side.
        while (!mRedo.empty() && mRedo.front().player == player)
            Replay();
        if (!mRedo.empty())
            Replay();
    }
    Rebuild();
    UpdateButtons(1);
    // At least one stone has been replayed by now, so mUndo.back() exists. A finished game has no
    // next side, so the owner of the last stone is returned.
    if (mPosition && mPosition->State() == kGomokuGameOver)
        return int16_t(mUndo.back().player);
    return int16_t(mPosition ? mPosition->SideToMove() : player);
}

void TGomokuHistory::Rebuild() {
    if (!mPosition)
        return;
    // Replaying on a scratch position keeps stone messages away from OnGameMessage, which would
    // clear the redo list and append to mUndo while this loop walks it.
    TGomokuPosition scratch;
    scratch.SetSize(mPosition->Size());
    scratch.NewGame();
    for (const TGomokuMoveRecord& record : mUndo)
        scratch.TryMove(TGomokuSlot::At(record.x, record.y), record.player);
    mPosition->SetPosition(scratch);
}

void TGomokuHistory::Save(TGameStreamWriter& writer) {
    writer.WriteLong(int32_t(mUndo.size()));
    for (const TGomokuMoveRecord& record : mUndo) {
        writer.WriteLong(record.x);
        writer.WriteLong(record.y);
        writer.WriteLong(record.kind);
        writer.WriteLong(record.player);
    }
}

void TGomokuHistory::Load(TGameStreamReader& reader) {
    // The board size isn't part of the saved data, so the position must already have the right
    // size when this runs.
    const int32_t size = mPosition ? mPosition->Size() : kGomokuDefaultSize;
    // No more moves than the board has slots.
    const int32_t count = reader.ReadCount(kGomokuMoveRecordBytes, size * size, "a move count of");

    // Every record is read and replayed on a scratch position first; nothing is shown or changed
    // until all of them are accepted.
    std::vector<TGomokuMoveRecord> records;
    records.reserve(size_t(count));
    TGomokuPosition scratch;
    scratch.SetSize(size);
    scratch.NewGame();
    for (int32_t i = 0; i < count; ++i) {
        TGomokuMoveRecord record;
        record.x = reader.ReadLong();
        record.y = reader.ReadLong();
        record.kind = reader.ReadLong();
        record.player = reader.ReadLong();
        const std::string which = "move " + std::to_string(i + 1);
        if (record.kind != kGomokuSlotOnBoard)
            reader.Refuse(which + " has the slot kind " + std::to_string(record.kind));
        if (record.x < 0 || record.y < 0 || record.x >= size || record.y >= size)
            reader.Refuse(which + " lies off the board");
        if (record.player != 1 && record.player != 2)
            reader.Refuse(which + " belongs to player " + std::to_string(record.player));
        // The scratch position carries the earlier records, so this catches conflicts between
        // moves, such as two stones on one slot.
        if (!scratch.TryMove(TGomokuSlot::At(record.x, record.y), record.player))
            reader.Refuse(which + " is not a legal move");
        records.push_back(record);
    }

    // The list must be in place before Rebuild, which replays mUndo into the position.
    mUndo.assign(records.begin(), records.end());
    mRedo.clear();
    if (TGomokuScene* scene = mController ? mController->Scene() : nullptr)
        for (const TGomokuMoveRecord& record : mUndo)
            scene->PlaceStoneQuietly(record.player, record.Slot(), kGomokuLoadBehavior);
    Rebuild();
    UpdateButtons(0);
}

void TGomokuHistory::UpdateButtons(int32_t redraw) { ShowButtons(mActive != 0, mUndo.empty(), mRedo.empty(), redraw); }
