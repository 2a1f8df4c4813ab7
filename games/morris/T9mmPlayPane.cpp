/*
 * Turns mouse input into moves for the board and tells the board when the pieces have come to
 * rest. A click or drop becomes a move in FindMoveAt; an accepted placement or slide is kept as
 * the deferred move while its man travels, whereas a capture goes straight to the board. Moves the
 * board asks for come in through MovePieceFor or ReturnAllPieces. Both directions share one
 * pending count and one behaviour slot, which OnAnimationDone empties, so each counted start needs
 * its own end or the board is not told.
 */
#include "games/morris/T9mmPlayPane.h"

#include "entities/VOM.h"
#include "framework/GameModule.h"
#include "framework/LevelRecord.h"
#include "framework/Teacher.h"
#include "games/morris/T9mmBoard.h"
#include "games/morris/T9mmPiece.h"
#include "games/morris/T9mmScene.h"
#include "games/morris/T9mmTeachers.h"
#include "platform/base/DebugPrint.h"

namespace {

// Marks an empty behaviour slot. It equals the initial value of mPendingBehavior in the header,
// and OnAnimationDone reports nothing for it.
constexpr int32_t kNoPending = 0x7FFFFFFF;
constexpr int32_t kPlaceBehavior = 1005001; // the board does nothing more
constexpr int32_t kVideoAdviceEvent = 42;

bool IsPoint(int32_t location) { return location >= 0 && location < k9mmPointCount; }

T9mmPlayPaneMaker gPlayPaneMaker = nullptr;

} // namespace

T9mmPlayPane::T9mmPlayPane(TPane* parent, TGameModule* module) : T9mmInputController(parent, module) {}

// The scene was given this pane's pointer. As the first member declared it would otherwise be
// destroyed last, so it is released here while the other members still exist.
T9mmPlayPane::~T9mmPlayPane() { mScene.reset(); }

int32_t T9mmPlayPane::TeacherState() const { return mBoard ? mBoard->TeacherState() : 0; }

T9mmMove T9mmPlayPane::FindMoveAt(int32_t from, const TMouseEvent& event) {
    const int32_t state = mBoard ? mBoard->Position().GetState() : 0;
    const int32_t point = mScene ? mScene->FindNearestPoint({event.x, event.y}) : -1;
    if (from == k9mmHand1 && mBoard && mBoard->mCurrentPlayer == 2)
        from = k9mmHand2;
    int32_t to = point >= 0 ? point : k9mmNoLocation;
    // While a capture is due the point under the mouse no longer matters: in player 1's capture
    // state the target is player 2's lost pile, even for a click that hit nothing.
    if (state == k9mmPlayer1Capture)
        to = k9mmLost2;
    else if (state == k9mmPlayer2Capture)
        to = k9mmLost1;
    return T9mmMove(from, to, k9mmWholeMove);
}

int32_t T9mmPlayPane::OnButtonDown(const TMouseEvent& event) {
    if (!mBoard || !mScene)
        return T9mmInputController::OnButtonDown(event);
    // Read before OnUserInput and the flush, so that the repeat-click test below uses the state
    // the click met.
    const int32_t teacherState = TeacherState();
    mBoard->OnUserInput();

    // Whatever still runs comes to its end before the click is judged.
    const bool responsesRan = mBoard->GetVOMState() != kVOMStateIdle;
    const bool animationsRan = mScene->FinishAnimations();
    if (mModule && mModule->GetVOM())
        mModule->GetVOM()->Flush();
    const bool stopped = responsesRan || animationsRan;
    if (stopped)
        RepaintNow();

    const T9mmMove move = FindMoveAt(mBoard->mCurrentPlayer == 1 ? k9mmHand1 : k9mmHand2, event);
    if (teacherState == k9mmTeacherChildPlaces && mOpponentTargetSet && IsPoint(move.to) && move.to == mOpponentTarget)
        return 1;

    if (!T9mmInputController::OnButtonDown(event)) {
        if (mBoard->VINISValidChildMove(move)) {
            mPendingBehavior = kNoPending;
            // The count and the deferred move are set before the man starts, so an end reported
            // from inside MovePiece would already find them.
            ++mPendingCount;
            mDeferredMove = move;
            mDeferred = 1;
            mScene->MovePiece(move.from, move.to, kPlaceBehavior, mBoard->LevelRecord().firstOption == 0 ? 1 : 0);
        } else if (!(stopped && (move.to == k9mmNoLocation || move.to == k9mmLost1 || move.to == k9mmLost2))) {
            // In a capture state FindMoveAt gives a lost pile for every click, so there a click
            // that interrupted something passes without a report.
            mBoard->ReportRejectedMove(move);
        }
    }
    if (mBoard && mBoard->Teacher())
        mBoard->Teacher()->RestartIdleTimer();
    return 1;
}

bool T9mmPlayPane::CanPickPiece(T9mmPiece* man, const TMouseEvent& event) {
    if (!mBoard)
        return false;
    // One trial move, from the man's location to wherever the mouse is, serves both the board's
    // test and the report if the pick is refused.
    const T9mmMove move = FindMoveAt(man->Location(), event);
    if (mBoard->CanPickPiece(man->Location(), move))
        return true;
    mBoard->ReportRejectedMove(move);
    return false;
}

void T9mmPlayPane::DropPiece(T9mmPiece* man, const TMouseEvent& event) {
    if (!mBoard || !mScene)
        return;
    mPendingBehavior = kNoPending;
    T9mmMove move = FindMoveAt(man->Location(), event);
    if (!mBoard->VINISValidChildMove(move)) {
        if (move.to != move.from)
            mBoard->ReportRejectedMove(move);
        // The way back is counted like any other animation, but the slot is empty and no move is
        // deferred here, so the board hears nothing of this drop when it ends.
        ++mPendingCount;
        mScene->PlacePiece(man, move.from, kNoPending, 0, false);
        return;
    }
    const int32_t state = TeacherState();
    if (state == k9mmTeacherChildCaptures || state == k9mmTeacherPlayer1Captures || state == k9mmTeacherPlayer2Captures) {
        mBoard->VINMakeChildMove(move);
        return;
    }
    mDeferredMove = move;
    mDeferred = 1;
    ++mPendingCount;
    mScene->PlacePiece(man, move.phase != k9mmWholeMove ? k9mmNoLocation : move.to, kNoPending, 0, false);
    RepaintNow();
}

void T9mmPlayPane::SnapBack(T9mmPiece* man) {
    if (!mScene)
        return;
    // The behaviour slot is left as it is, so a behaviour already waiting is still reported once
    // the man is back.
    ++mPendingCount;
    mScene->PlacePiece(man, man->Location(), kNoPending, 0, true);
}

void T9mmPlayPane::MovePieceFor(int32_t from, int32_t to, int32_t responseId, int32_t animate) {
    if (!mScene) {
        // Without a scene nothing will ever land, so completion is reported at once. The undo,
        // redo and no-report ids are left out, just as they go unreported after a real animation.
        if (mBoard && responseId != kMoveNoReport && responseId != kUndoMoveId && responseId != kRedoMoveId)
            mBoard->OnAnimationComplete(responseId);
        return;
    }
    mPendingBehavior = responseId == kUndoMoveId || responseId == kRedoMoveId ? kNoPending : responseId;
    ++mPendingCount;
    // A return of 1 withdraws the count just added. This does not pass through OnAnimationDone, so
    // nothing is reported complete from here.
    if (mScene->MovePiece(from, to, responseId, animate) == 1)
        --mPendingCount;
}

void T9mmPlayPane::ReturnAllPieces(int32_t responseId, int32_t animate) {
    std::vector<T9mmPiece*> men;
    if (mScene)
        mScene->CollectPlayedPieces(men);
    mPendingBehavior = responseId;
    // With no man to wait for, a count of 1 and a direct call send the behaviour down the normal
    // completion path.
    if (men.empty()) {
        mPendingCount = 1;
        OnAnimationDone();
        return;
    }
    // The whole count is set before the first man leaves. With three men the reports take it from
    // 3 to 2, 1 and 0; counting up inside the loop could touch 0 early if a man reported during
    // his own ReturnHome, and the behaviour would complete too soon.
    mPendingCount = int32_t(men.size());
    for (T9mmPiece* man : men)
        man->ReturnHome(animate);
}

void T9mmPlayPane::MarkOpponentTarget(const T9mmMove& move) {
    mOpponentTargetSet = 1;
    mOpponentTarget = move.phase != k9mmWholeMove ? k9mmNoLocation : move.to;
}

void T9mmPlayPane::OnAnimationDone() {
    // Any end, even a stray one, lifts the block on repeat clicks that MarkOpponentTarget set.
    mOpponentTargetSet = 0;
    if (mPendingCount <= 0) {
        // A report nobody counted: the count stays at 0 so later behaviours still complete.
        platform::DebugPrint("Nine MM play pane: an animation ended with none pending");
        mPendingCount = 0;
        return;
    }
    if (--mPendingCount != 0)
        return;
    const int32_t behavior = mPendingBehavior;
    // The slot is emptied before the board is told, because the board may answer with a new
    // MovePieceFor that fills it; clearing it afterwards would lose that behaviour.
    mPendingBehavior = kNoPending;
    if (behavior != kNoPending && behavior != kMoveNoReport && mBoard)
        mBoard->OnAnimationComplete(behavior);
    // A child's man that landed while a behaviour held the slot still reaches the board.
    if (mDeferred) {
        // The flag is lowered and the move copied out before the hand-over, so animations started
        // by the board's answer cannot deliver the same move twice.
        mDeferred = 0;
        const T9mmMove move = mDeferredMove;
        mDeferredMove = T9mmMove(k9mmNoLocation, k9mmNoLocation, k9mmNothingLifted);
        if (mBoard)
            mBoard->VINMakeChildMove(move);
    }
}

int32_t T9mmPlayPane::NeedsNewScene(const TLevelRecord& record) {
    const int32_t range = T9mmRangeOfLevel(record.level);
    // A level without a range asks for a new scene each time, and CreateScene then leaves the pane
    // without one.
    return range < 0 || range != T9mmRangeOfLevel(mLevel) ? 1 : 0;
}

void T9mmPlayPane::CreateScene(const TLevelRecord& record) {
    mLevel = record.level;
    // The old scene goes before the new one is built; a plain assignment would let both exist on
    // the same layers for a moment.
    mScene.reset();
    TBackgroundLayer* background = mModule ? mModule->BackgroundLayer() : nullptr;
    TAnimLayer* layer = mModule ? mModule->AnimLayer() : nullptr;
    switch (T9mmRangeOfLevel(record.level)) {
    case 0: mScene = std::make_unique<T9mmScene1to5>(background, layer, this); break;
    case 1: mScene = std::make_unique<T9mmScene6to8>(background, layer, this); break;
    case 2: mScene = std::make_unique<T9mmScene9to10>(background, layer, this); break;
    default: break;
    }
    UpdateNow();
}

void T9mmPlayPane::ClearLostPiles() {
    if (mScene)
        mScene->ClearLostPiles();
}

void T9mmPlayPane::FinishAnimations() {
    if (mScene)
        mScene->FinishAnimations();
}

void T9mmPlayPane::StartHighlight(const std::vector<int32_t>& locations, int32_t responseId, int32_t holdMs) {
    if (!mScene) {
        if (mBoard)
            mBoard->OnAnimationComplete(responseId);
        return;
    }
    mScene->Highlighter().Start(locations, responseId, holdMs);
}

void T9mmPlayPane::SetHighlightLists(const std::vector<int32_t>& first, const std::vector<int32_t>& second) {
    if (!mScene)
        return;
    mScene->Highlighter().firstList = first;
    mScene->Highlighter().secondList = second;
}

void T9mmPlayPane::OnAdviceEvent(int32_t eventId, int32_t value, const std::vector<int32_t>& first,
                                 const std::vector<int32_t>& second) {
    SetHighlightLists(first, second);
    if (eventId == kVideoAdviceEvent)
        SetVideoId(value);
}

int32_t T9mmPlayPane::GetHandCount() { return mScene ? mScene->GetHandCount() : 0; }

void T9mmPlayPane::SetHandCount(int32_t count, int32_t updatePile) {
    if (mScene)
        mScene->SetHandCount(count, updatePile != 0);
}

void T9mmPlayPane::ClearCountPending() {
    if (mScene)
        mScene->ClearCountPending();
}

void T9mmPlayPane::PlayDueSounds() {
    if (mScene)
        mScene->PlayDueSounds();
}

void T9mmPlayPane::RestartIdleSounds() {
    if (mScene)
        mScene->RestartIdleSounds();
}

T9mmPlayPaneMaker SetT9mmPlayPaneMaker(T9mmPlayPaneMaker maker) {
    // Handing back the previous maker lets a scoped replacement restore it; null brings back the
    // ordinary pane.
    T9mmPlayPaneMaker previous = gPlayPaneMaker;
    gPlayPaneMaker = maker;
    return previous;
}

T9mmInputController* MakeT9mmPlayPane(TPane* parent, TGameModule* module) {
    if (gPlayPaneMaker)
        return gPlayPaneMaker(parent, module);
    return new T9mmPlayPane(parent, module);
}
