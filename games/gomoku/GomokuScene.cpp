/*
 * Counts the running stone animations and turns the child's clicks and drops into moves on the
 * board. A click first brings the screen to rest, then either starts a child's stone or is
 * reported; the drop comes back later and is checked again before the move is played. When the
 * last counted animation ends, the scene reaches the board through the controller to complete the
 * deferred behaviour. The controller also keeps the winning five and the computer's last stone,
 * which the scene clears as animations end.
 */
#include "games/gomoku/GomokuScene.h"

#include "entities/VOM.h"
#include "framework/Teacher.h"
#include "games/gomoku/GomokuAdvisor.h"
#include "games/gomoku/GomokuBoard.h"
#include "platform/base/DebugPrint.h"

// ---- The scene --------------------------------------------------------------------------------

void TGomokuScene::Reset() {
    // A deferred behaviour is dropped here without being completed. SetSides must come after
    // Reset, which puts the stone kinds back to their defaults.
    mDeferred = kGomokuNoBehavior;
    mRunning = 0;
    mSide1Kind = kGomokuChildStone;
    mSide2Kind = kGomokuOpponentStone;
}

void TGomokuScene::SetSides(int32_t twoPlayer, int32_t computerFirst) {
    // computerFirst counts only in a one-player game; then side 1 gets kind 2 and side 2 kind 1,
    // so the child keeps the same stones whoever begins.
    const bool swapped = !twoPlayer && computerFirst;
    mSide1Kind = swapped ? kGomokuOpponentStone : kGomokuChildStone;
    mSide2Kind = swapped ? kGomokuChildStone : kGomokuOpponentStone;
}

void TGomokuScene::PlaceStoneQuietly(int32_t player, const TGomokuSlot& slot, int32_t behaviorId) {
    // The flag covers only the PlaceStone call itself; anything the placement leaves to run later
    // finds IsQuiet false.
    mQuiet = 1;
    PlaceStone(player, slot, behaviorId, 0);
    mQuiet = 0;
}

void TGomokuScene::StoneAnimationDone() {
    if (mRunning <= 0) {
        platform::DebugPrint("TGomokuScene::StoneAnimationDone: no animation is running");
        mRunning = 0;
        return;
    }
    --mRunning;
    // Happens at each counted end, whichever stone it belonged to, and before the test for zero.
    if (mController)
        mController->ClearLastComputerStone();
    // The none id and kGomokuLoadBehavior are the same value, so a load placement that defers its
    // own id completes nothing.
    if (mRunning != 0 || mDeferred == kGomokuNoBehavior)
        return;
    // One completion per behaviour: a later quiet placement must not complete it again.
    const int32_t behavior = mDeferred;
    mDeferred = kGomokuNoBehavior;
    // The deferred id is already cleared at this point, so the board may start a new animation
    // with its own behaviour from inside this call without losing it.
    if (mController)
        if (TGomokuBoard* board = mController->GomokuBoard())
            board->OnAnimationComplete(behavior);
}

// ---- The input controller ---------------------------------------------------------------------

int32_t GomokuLevelGroup(int32_t level) {
    if (level >= 1 && level <= 5)
        return 1;
    if (level >= 6 && level <= 8)
        return 6;
    if (level >= 9 && level <= 10)
        return 9;
    return 0;
}

class TGomokuInputController::TAdviceListener final : public TListenerOf<const TGomokuAdviceEvent*> {
public:
    explicit TAdviceListener(TGomokuInputController& owner) : mOwner(owner) {}
    void Notify(const TGomokuAdviceEvent* event) override {
        if (event)
            mOwner.OnAdvice(*event);
    }

private:
    TGomokuInputController& mOwner;
};

TGomokuInputController::TGomokuInputController(TPane* parent, TGameModule* module) : TInputController(parent, module) {}

// Defined here because the unique_ptr to the advice listener needs the complete class to delete
// it.
TGomokuInputController::~TGomokuInputController() = default;

// With a scene for level 3 and size 16, level 5 keeps it, while level 6 or size 19 asks for
// another.
int32_t TGomokuInputController::NeedsNewScene(int32_t level, int32_t size) const {
    const int32_t group = GomokuLevelGroup(level);
    if (group == 0 || !mScene)
        return 1;
    return group != GomokuLevelGroup(mSceneLevel) || size != mSceneSize ? 1 : 0;
}

void TGomokuInputController::CreateScene(int32_t level, int32_t size, TBitmapLayer* boardLayer, TBitmapLayer* stoneLayer) {
    mSceneLevel = level;
    mSceneSize = size;
    // The old scene is destroyed before the new one is made, so Scene() is null during MakeScene
    // and stays null when the level has no group.
    mScene.reset();
    const int32_t group = GomokuLevelGroup(level);
    if (group != 0)
        mScene = MakeScene(group, size, boardLayer, stoneLayer);
    InvalidateLayers();
}

void TGomokuInputController::MarkLastComputerStone(const TGomokuSlot& slot) {
    mLastComputerStone = 1;
    mLastStoneX = slot.X();
    mLastStoneY = slot.Y();
}

void TGomokuInputController::ClearLastComputerStone() {
    mLastComputerStone = 0;
    mLastStoneX = kGomokuNoSlot;
    mLastStoneY = kGomokuNoSlot;
}

void TGomokuInputController::FindFiveInRow(const TGomokuPosition& position, int32_t winner) {
    // Cleared first, so the five of an earlier game cannot stay when no run is found. Only the
    // first run is taken: a stone that completes two lines highlights one.
    mFiveInRow.Clear();
    const TGomokuRunTable table(position);
    TGomokuRunCursor runs = table.RunsOfLength(winner, TGomokuRun::kMaxLength);
    if (const TGomokuRun* run = runs.Next())
        mFiveInRow = run->CandidateSlots(kGomokuRunStones);
}

void TGomokuInputController::HighlightFiveInRow(int32_t behaviorId, int32_t duration) {
    if (!mScene)
        return;
    // All stones share one behaviour id; the scene's running count makes it complete once, after
    // the last highlight.
    for (const TGomokuPoint& point : mFiveInRow)
        mScene->HighlightStone(behaviorId, TGomokuSlot::At(point.x, point.y), duration);
}

void TGomokuInputController::ListenToAdvisor(TGomokuAdviceNotifier& notifier) {
    mAdviceListener = std::make_unique<TAdviceListener>(*this);
    // The notifier gets a plain pointer, while the controller keeps ownership of the listener.
    notifier.Add(mAdviceListener.get());
}

void TGomokuInputController::OnAdvice(const TGomokuAdviceEvent& event) {
    if (event.mId == kCCPlayMovie)
        SetVideoId(event.Value());
}

int32_t TGomokuInputController::OnSlotClicked(const TGomokuSlot& slot, const TMouseEvent& event) {
    TGomokuBoard* board = mBoard;
    if (!board)
        return 1;
    // Read before the calls below, so BeginChildStone gets the side that was current when the
    // click came, even if they change it.
    const int16_t player = board->mCurrentPlayer;
    board->OnUserInput();
    // Sampled before the flush, to record whether the board was busy when the click arrived.
    const bool wasBusy = board->GetVOMState() != 0;
    const bool cutShort = mScene && mScene->FinishAllStoneAnimations();
    if (CVOM* manager = board->Manager())
        manager->Flush();
    if (wasBusy || cutShort)
        UpdateNow();
    // The flag is needed beside the coordinates, since a cleared stone and an off-board click both
    // read as (28, 28).
    const bool onComputerStone = mLastComputerStone && slot.X() == mLastStoneX && slot.Y() == mLastStoneY;

    if (TInputController::OnButtonDown(event) == 0) {
        if (board->IsLegalChildMove(slot)) {
            BeginChildStone(slot, event, player);
        } else if (wasBusy || cutShort || onComputerStone) {
            // A click that interrupted movement is reported only when it hit a slot; on a screen
            // at rest an off-board click is reported too.
            if (slot.Kind() == kGomokuSlotOnBoard && !onComputerStone)
                board->ReportClick(slot);
        } else {
            board->ReportClick(slot);
        }
    }
    if (board->mTeacher)
        board->mTeacher->RestartIdleTimer();
    return 1;
}

bool TGomokuInputController::OnStoneDropped(const TGomokuSlot& slot) {
    if (!mBoard) {
        DiscardChildStone();
        return false;
    }
    bool kept = false;
    // Legality is tested again because the position may have changed while the stone was carried.
    if (mBoard->IsLegalChildMove(slot)) {
        // Read before the move is played, so the stone belongs to the side that moved even if
        // PlayChildMove changes the current player.
        const int16_t player = mBoard->mCurrentPlayer;
        mBoard->PlayChildMove(slot);
        // The result speaks of the stone on the screen: it can be false although the move was
        // handed to the board.
        kept = PutChildStone(slot, player);
    } else {
        mBoard->ReportClick(slot);
        DiscardChildStone();
    }
    UpdateNow();
    return kept;
}
