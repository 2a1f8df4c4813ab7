/*
 * Records moves from the game's messages and steps through them by shifting entries between two
 * deques. The back of mUndo is the latest move played and the front of mRedo the next one to play
 * again. Undo and Redo first shift entries, posting a view update for each, then Replay rebuilds
 * the live position from mUndo, and the buttons are refreshed last. Load accepts a saved list only
 * after ReplayMatches has played it through on a scratch position.
 */
#include "games/mancala/MancalaHistory.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/stage/DeferredCall.h"
#include "framework/ButtonBar.h"
#include "framework/GameModule.h"
#include "framework/GameStream.h"
#include "games/mancala/MancalaInputController.h"
#include "games/mancala/MancalaPosition.h"
#include "platform/base/Exceptions.h"

// One move shown going back or forward, or the end of the game, from the message loop. The pane is
// looked up when the update runs, so a scene replaced in between is never touched.
class TMancalaViewUpdate : public TDeferredCall {
public:
    // The entry is copied, because the history's deques may have changed by the time Run is
    // called.
    TMancalaViewUpdate(TMancalaHistory* history, const TMancalaHistoryEntry& entry, int32_t mode)
            : mHistory(history), mEntry(entry), mMode(mode) {}
    ~TMancalaViewUpdate() override {
        if (mHistory)
            mHistory->Forget(this);
    }
    void Run() override {
        if (!mHistory)
            return;
        TGameModule* module = mHistory->mModule;
        auto* pane = module ? dynamic_cast<TMancalaInputController*>(module->GetInputController()) : nullptr;
        if (!pane)
            return;
        switch (mMode) {
        case kMancalaViewUndo: pane->ShowMoveUndone(mEntry.pit, mEntry.stones, mEntry.player, mEntry.storeBefore); break;
        case kMancalaViewRedo: pane->ShowMoveRedone(mEntry.pit, mEntry.stones, mEntry.player, mEntry.captured); break;
        case kMancalaViewGameOver: pane->ShowGameOver(); break;
        default: break;
        }
    }
    void Cancel() { mHistory = nullptr; }

private:
    TMancalaHistory* mHistory;
    TMancalaHistoryEntry mEntry;
    int32_t mMode;
};

TMancalaHistory::TMancalaHistory(TGameModule* module) : mModule(module) {}

TMancalaHistory::~TMancalaHistory() {
    // Cancelled updates remain in the deferred-call queue; with a null history they neither run
    // nor call Forget on an object that is gone.
    for (TMancalaViewUpdate* update : mQueued)
        update->Cancel();
    mQueued.clear();
}

void TMancalaHistory::Attach(TMancalaInputController* controller, TMancalaPosition* position,
                             TNotifierOf<TMancalaGameMsg>* notifier) {
    if (controller)
        AttachButtons(controller->FindByTag(kButtonBarTag));
    mPosition = position;
    mController = controller;
    if (notifier)
        notifier->Add(&mSink);
}

void TMancalaHistory::Forget(TMancalaViewUpdate* update) { std::erase(mQueued, update); }

void TMancalaHistory::PostView(const TMancalaHistoryEntry& entry, int32_t mode) {
    auto* update = new TMancalaViewUpdate(this, entry, mode);
    mQueued.push_back(update);
    update->Post();
}

bool TMancalaHistory::IsTwoPlayerGame() const {
    if (!mModule)
        return false;
    TLevelRecord* record = mModule->GetLevelRecord();
    // Without a module or a level record the game counts as one-player.
    return record && record->twoPlayer;
}

void TMancalaHistory::OnGameMessage(const TMancalaGameMsg& message) {
    switch (message.mClassCode) {
    case kMancalaMsgNewGame:
        mUndo.clear();
        mRedo.clear();
        UpdateButtons(1);
        break;
    case kMancalaMsgLift: {
        TMancalaHistoryEntry entry;
        // A lift that carries no real move is still recorded, with kMancalaNoLocation as its pit.
        const bool noPit = message.mMove.kind == kMancalaNonsenseMove || message.mMove.kind == kMancalaEmptyMove;
        entry.pit = noPit ? kMancalaNoLocation : message.mMove.from;
        entry.kind = message.mMove.kind;
        entry.player = message.mPlayer;
        entry.stones = message.mMove.count;
        entry.storeBefore = mPosition ? mPosition->Count(MancalaOwnStore(message.mPlayer)) : 0;
        entry.captured = 0;
        mUndo.push_back(entry);
        // A new move starts another line of play, so the moves taken back earlier no longer follow
        // from it.
        mRedo.clear();
        UpdateButtons(1);
        break;
    }
    case kMancalaMsgCaptureLift:
        // A capture comes after the lift of its own sowing, so it belongs to the latest entry.
        if (!mUndo.empty())
            mUndo.back().captured = 1;
        break;
    default: break;
    }
}

// Needs a non-empty mUndo. Pushing to the front keeps mRedo in playing order: after A, B, C, two
// calls leave A in mUndo and B, C in mRedo.
void TMancalaHistory::MoveBack() {
    TMancalaHistoryEntry entry = mUndo.back();
    mUndo.pop_back();
    mRedo.push_front(entry);
    PostView(entry, kMancalaViewUndo);
}

void TMancalaHistory::MoveForward(int16_t& player) {
    TMancalaHistoryEntry entry = mRedo.front();
    mRedo.pop_front();
    mUndo.push_back(entry);
    PostView(entry, kMancalaViewRedo);
    player = int16_t(entry.player);
}

int16_t TMancalaHistory::Undo(int16_t current, int32_t currentIsComputer) {
    // Nothing to take back: the position and the player stay.
    if (mUndo.empty() || !mPosition)
        return current;
    // The state must be read before Replay, which replaces the finished position.
    if (mPosition->State() == kMancalaGameOver)
        if (auto* pane = mModule ? dynamic_cast<TMancalaInputController*>(mModule->GetInputController()) : nullptr)
            pane->LeaveGameOver();
    // On the computer's turn its own latest moves go back, then one move of the child. With
    // players 1, 2, 2 recorded and 2 current, all three are taken back and player 1 is returned.
    if (currentIsComputer) {
        while (!mUndo.empty() && mUndo.back().player == current)
            MoveBack();
        if (!mUndo.empty())
            MoveBack();
    } else if (mUndo.back().player == current || IsTwoPlayerGame()) {
        MoveBack();
    } else {
        // The opponent's moves since the child's last one go back with it: players 1, 1, 2 with 1
        // current leaves the first move and gives the turn to 1.
        while (!mUndo.empty() && mUndo.back().player != current)
            MoveBack();
        if (!mUndo.empty())
            MoveBack();
    }
    Replay();
    UpdateButtons(1);
    // The front of mRedo is the earliest move just taken back, so its player is to move again.
    return mRedo.empty() ? current : int16_t(mRedo.front().player);
}

int16_t TMancalaHistory::Redo(int16_t current, int32_t currentIsComputer) {
    if (mRedo.empty() || !mPosition)
        return current;
    int16_t player = current;
    if (!currentIsComputer) {
        MoveForward(player);
        // In a one-player game the replies follow along: with 1, 2, 2, 1 in mRedo and 1 current,
        // three moves are played again and the last one waits.
        if (!IsTwoPlayerGame())
            while (!mRedo.empty() && mRedo.front().player != current)
                MoveForward(player);
    } else {
        while (!mRedo.empty() && mRedo.front().player == current)
            MoveForward(player);
        if (!mRedo.empty())
            MoveForward(player);
    }
    Replay();
    UpdateButtons(1);
    const int32_t state = mPosition->State();
    // Posted after the updates of the moves themselves, so the end of the game is queued behind
    // them.
    if (state == kMancalaGameOver)
        PostView(TMancalaHistoryEntry{}, kMancalaViewGameOver);
    // These states double as player numbers and take extra turns into account; the last mover is
    // returned only in other states.
    if (state == kMancalaPlayer1ToMove || state == kMancalaPlayer2ToMove)
        return int16_t(state);
    return player;
}

void TMancalaHistory::Replay() {
    if (!mPosition)
        return;
    // The moves run on a scratch position, so the live one changes once, in SetPosition. Only pit
    // and player are replayed; stones and captures come out of the rules again.
    TMancalaPosition scratch;
    scratch.SetStonesPerPit(mPosition->StonesPerPit());
    scratch.NewGame();
    scratch.SetInstant(true);
    for (const TMancalaHistoryEntry& entry : mUndo)
        scratch.TryMove(TMancalaMove::Pit(entry.pit), entry.player);
    scratch.SetInstant(false);
    mPosition->SetPosition(scratch);
}

bool TMancalaHistory::ReplayMatches(const std::vector<TMancalaHistoryEntry>& entries, int32_t stonesPerPit) {
    TMancalaPosition scratch;
    scratch.SetStonesPerPit(stonesPerPit);
    scratch.Reset();
    scratch.SetInstant(true);
    for (const TMancalaHistoryEntry& entry : entries) {
        // The owner check also rules out stores and stray numbers before the pit is used to look
        // up a count.
        if (entry.kind != kMancalaDistLift || (entry.player != 1 && entry.player != 2) ||
            MancalaOwner(entry.pit) != entry.player || (entry.captured != 0 && entry.captured != 1))
            return false;
        // Both counts are from before the move, so they are compared ahead of TryMove. With 3
        // stones per pit, sowing pit 3 reaches 4, 5 and 6; a next entry of player 1 for pit 4 must
        // then say 4 stones and a store of 1.
        if (scratch.Count(entry.pit) != entry.stones || scratch.Count(MancalaOwnStore(entry.player)) != entry.storeBefore)
            return false;
        if (!scratch.TryMove(TMancalaMove::Pit(entry.pit), entry.player))
            return false;
    }
    return true;
}

void TMancalaHistory::Load(TGameStreamReader& reader) {
    // Five longs and a short make 22 bytes per entry, so 10 moves need 220. ReadCount gets this
    // size to check the count before memory is reserved for it. Changing the fields in Save means
    // changing this too.
    constexpr uint64_t kEntryBytes = 5 * 4 + 2;
    const int32_t count = reader.ReadCount(kEntryBytes, INT32_MAX, "the move history's count of moves");
    std::vector<TMancalaHistoryEntry> entries;
    entries.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        TMancalaHistoryEntry entry;
        entry.pit = reader.ReadLong();
        entry.kind = reader.ReadLong();
        entry.player = reader.ReadLong();
        entry.stones = reader.ReadLong();
        entry.storeBefore = reader.ReadLong();
        entry.captured = reader.ReadShort();
        entries.push_back(entry);
    }
    const int32_t stones = mPosition ? mPosition->StonesPerPit() : 3;
    // Refuse throws, so the lists below are replaced only by entries that replayed.
    if (!ReplayMatches(entries, stones))
        reader.Refuse("the move history does not replay");
    mUndo.assign(entries.begin(), entries.end());
    mRedo.clear();
    Replay();
    UpdateButtons(0);
}

void TMancalaHistory::Save(TGameStreamWriter& writer) {
    writer.WriteLong(int32_t(mUndo.size()));
    for (const TMancalaHistoryEntry& entry : mUndo) {
        writer.WriteLong(entry.pit);
        writer.WriteLong(entry.kind);
        writer.WriteLong(entry.player);
        writer.WriteLong(entry.stones);
        writer.WriteLong(entry.storeBefore);
        writer.WriteShort(int16_t(entry.captured));
    }
}

void TMancalaHistory::UpdateButtons(int32_t redraw) { ShowButtons(mEnabled, mUndo.empty(), mRedo.empty(), redraw); }
