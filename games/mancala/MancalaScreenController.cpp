/*
 * Drives the scene for the board and feeds the child's clicks back to it. A forced behaviour
 * records its id, lets the scene or its highlighter start animations, and is reported to the board
 * when the shared count mPending returns to 0. Without a scene a behaviour still completes at
 * once, so the board is not left waiting, while most other calls do nothing. CreateScene replaces
 * the scene for a level and drops the old count with it. The scene takes its counts from the
 * board's position, so SetBoard hands them on whenever the board changes.
 */
#include "games/mancala/MancalaScreenController.h"

#include "engine/stage/Layer.h"
#include "entities/VOM.h"
#include "framework/GameModule.h"
#include "framework/Teacher.h"
#include "framework/WorldTaskLists.h"
#include "games/mancala/MancalaBoard.h"
#include "games/mancala/MancalaPosition.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"

namespace {

bool InRange(int32_t level) { return level >= 1 && level <= 10; }

} // namespace

TMancalaScreenController::TMancalaScreenController(TPane* parent, TGameModule* module)
        : TMancalaInputController(parent, module) {}

// The scene was given this object as its animation sink, so it goes while every member is still
// alive; left to member order it would outlive mAdvice.
TMancalaScreenController::~TMancalaScreenController() { mScene.reset(); }

void TMancalaScreenController::SetBoard(TMancalaBoard* board) {
    TMancalaInputController::SetBoard(board);
    if (mScene)
        mScene->SetCounts(Counts());
}

// Null without a board or a position; callers test for that or pass the null on to the scene.
const int8_t* TMancalaScreenController::Counts() const {
    return mBoard && mBoard->Position() ? mBoard->Position()->Counts() : nullptr;
}

int32_t TMancalaScreenController::FirstOption() const { return mBoard ? mBoard->Options().firstOption : 0; }

void TMancalaScreenController::RepaintNow() { TPixMapPane::RepaintNow(); }

// There is one slot: a new behaviour replaces the id of one still running.
void TMancalaScreenController::Begin(int32_t behaviorId) { mPendingBehavior = behaviorId == 0 ? kMancalaNoBehavior : behaviorId; }

void TMancalaScreenController::CompleteIfIdle() {
    if (mPending != 0)
        return;
    // Goes from 0 to 1 and straight back to 0, so an operation without animations ends on the same
    // path as one with them.
    ++mPending;
    OnAnimationDone();
}

void TMancalaScreenController::OnAnimationDone() {
    if (mPending <= 0) {
        platform::DebugPrint("TMancalaScreenController::OnAnimationDone: no animation pending");
        mPending = 0;
        return;
    }
    // With two animations counted, the first report leaves 1 and returns here; the second reaches
    // 0 and goes on.
    if (--mPending != 0)
        return;
    if (mPendingBehavior != kMancalaNoBehavior && mBoard)
        mBoard->OnAnimationComplete(mPendingBehavior);
    if (mScene && mScene->ResumeAfter()) {
        // Cleared before resuming, so one request resumes the board once.
        mScene->ClearResumeAfter();
        if (CBoard* board = CurrentBoard())
            board->ResumeEverything();
        else if (mBoard)
            mBoard->ResumeEverything();
        else
            SuspendWorldTaskLists(false);
    }
}

int32_t TMancalaScreenController::OnButtonDown(const TMouseEvent& event) {
    if (mBoard)
        mBoard->OnUserInput();
    // Sampled before the manager is flushed, so it tells whether the board was busy when the click
    // came.
    const bool responding = mBoard && mBoard->GetVOMState() != kVOMStateIdle;
    const bool animating = mScene && mScene->FinishAnimations();
    if (mBoard && mBoard->Manager())
        mBoard->Manager()->Flush();
    if (mScene)
        SilencePoolSound(mScene->Ticket());
    const bool stopped = responding || animating;
    if (stopped)
        TPixMapPane::RepaintNow();
    if (!TInputController::OnButtonDown(event) && mScene && mBoard) {
        TMancalaMove move;
        move.SetPitMove(mScene->PitAtPoint(event.Point()));
        // An invalid move is still submitted so that the board can refuse it. The exception is a
        // click on an empty spot while something was running: from is then kMancalaNoLocation and
        // stopped is true, so nothing is said.
        if (mBoard->VINISValidChildMove(move))
            mBoard->VINMakeChildMove(move);
        else if (!stopped || move.from != kMancalaNoLocation)
            mBoard->SubmitRejectedChildMove(move);
    }
    if (mBoard && mBoard->mTeacher)
        mBoard->mTeacher->RestartIdleTimer();
    return 1;
}

void TMancalaScreenController::ClickAt(TPoint point) {
    TMouseEvent event;
    event.x = point.x;
    event.y = point.y;
    OnButtonDown(event);
}

int32_t TMancalaScreenController::OnMouseMove(const TMouseEvent& event) {
    if (mScene)
        mScene->UpdateHoverCount(event.Point());
    return 1;
}

// Begin comes first so that animations started by the scene report this id; CompleteIfIdle comes
// last, as only then does the count show whether any were started. The capture, collect and final
// count behaviours keep the same order.
void TMancalaScreenController::SowFor(int32_t behaviorId, int32_t pit, int32_t player, int32_t animate) {
    Begin(behaviorId);
    if (mScene) {
        mScene->SowFrom(pit, player, animate != 0);
        mScene->BringCounterToFront();
    }
    CompleteIfIdle();
}

void TMancalaScreenController::CaptureFor(int32_t behaviorId, int32_t pit, int32_t store, int32_t animate) {
    Begin(behaviorId);
    if (mScene) {
        mScene->CaptureTo(pit, store, animate != 0);
        mScene->BringCounterToFront();
    }
    CompleteIfIdle();
}

void TMancalaScreenController::CollectAllFor(int32_t behaviorId, int32_t animate) {
    Begin(behaviorId);
    if (mScene) {
        mScene->CollectAll(animate != 0);
        mScene->BringCounterToFront();
    }
    CompleteIfIdle();
}

void TMancalaScreenController::FinalCountFor(int32_t behaviorId, int32_t animate) {
    Begin(behaviorId);
    if (mScene) {
        if (animate)
            mScene->CountUpStores(true);
        else
            mScene->ShowFinalCounts(false);
    }
    CompleteIfIdle();
}

void TMancalaScreenController::FlashStoreFor(int32_t behaviorId, int32_t player) {
    // Nothing can flash, so completion is reported here; with a scene the id goes to the
    // highlighter instead of Begin.
    if (!mScene) {
        Begin(behaviorId);
        CompleteIfIdle();
        return;
    }
    TMancalaHighlighter& highlighter = mScene->Highlighter();
    // kMancalaStoreFlashBehavior flashes the places already waiting in First(), such as those left
    // by an advice event. Any other id replaces them with one store: 13 for player 2, otherwise 6.
    if (behaviorId != kMancalaStoreFlashBehavior) {
        highlighter.First().clear();
        highlighter.First().insert(int16_t(player == 2 ? 13 : 6));
    }
    highlighter.Start(highlighter.First(), behaviorId, player);
    highlighter.First().clear();
}

void TMancalaScreenController::HilitePitsFor(int32_t behaviorId, const TMancalaPitSet& pits) {
    if (!mScene) {
        Begin(behaviorId);
        CompleteIfIdle();
        return;
    }
    mScene->Highlighter().Start(pits, behaviorId, 0);
}

void TMancalaScreenController::FinishAnimations() {
    if (mScene)
        mScene->FinishAnimations();
}

// Levels of one range share a scene. mLevel starts at -1, which is out of range, so the first
// request always needs a scene.
bool TMancalaScreenController::NeedsNewScene(int32_t level) const {
    return !InRange(level) || !InRange(mLevel) || MancalaRangeOfLevel(level) != MancalaRangeOfLevel(mLevel);
}

void TMancalaScreenController::RegisterResources() {
    TGameModule* module = Module();
    if (!module || !mScene)
        return;
    module->ReleasePictures();
    module->ReleaseSounds();
    // Range indexes start at 1 and the table at 0: range 1 takes the row from 22004 to 22014.
    for (int32_t id : kMancalaScenePictures[mScene->GetRangeIndex() - 1])
        module->RegisterPicture(id);
    for (int32_t id : kMancalaSceneSounds)
        module->RegisterSound(id);
    // Preloading only saves the first use its loading; what is missing loads (or fails) then.
    try {
        module->PreloadPictures();
        module->PreloadSounds();
    } catch (CException& error) {
        platform::DebugPrint("TMancalaScreenController: preloading failed: %s", error.what());
    }
}

void TMancalaScreenController::CreateScene(int32_t level, int32_t stones) {
    // Stored even when the level is out of range; that leaves no scene, and NeedsNewScene then
    // answers true.
    mLevel = int16_t(level);
    if (mScene) {
        // Destroyed before the new scene is built. Assignment alone would build first and destroy
        // afterwards, with both scenes on the module's layers for a while.
        mScene.reset();
        // Animations of the old scene will never report.
        mPending = 0;
    }
    if (!InRange(level))
        return;
    TGameModule* module = Module();
    mScene = std::make_unique<TMancalaScene>(level, stones, module ? module->BackgroundLayer() : nullptr,
                                             module ? module->AnimLayer() : nullptr, this, Counts());
    // Needs mScene for its range, and precedes the deal so that pictures and sounds are preloaded
    // by then.
    RegisterResources();
    mScene->NewGame(stones);
    UpdateNow();
}

void TMancalaScreenController::NewGame(int32_t stones) {
    if (mScene)
        mScene->NewGame(stones);
}

void TMancalaScreenController::SyncWithPosition(const TMancalaPosition& position) {
    if (!mScene)
        return;
    mScene->SetCounts(position.Counts());
    // Running stones must come to rest before MatchCount corrects each place against the position.
    mScene->FinishAnimations();
    for (int32_t location = 0; location < kMancalaPlaces; ++location)
        mScene->MatchCount(location, position.Count(location));
}

void TMancalaScreenController::SwapRows(bool swapped) {
    if (!mScene || mScene->IsFlipped() == swapped)
        return;
    mScene->FinishAnimations();
    mScene->SetFlipped(swapped);
    // Without counts the rows still flip, but no place is matched.
    if (const int8_t* counts = Counts())
        for (int32_t location = 0; location < kMancalaPlaces; ++location)
            mScene->MatchCount(location, counts[location]);
}

bool TMancalaScreenController::RowsSwapped() const { return mScene && mScene->IsFlipped(); }

void TMancalaScreenController::PollIdleSounds() {
    if (mScene && mPending == 0 && mScene->IdleSounds())
        mScene->IdleSounds()->Poll();
}

void TMancalaScreenController::RestartIdleSounds() {
    if (mScene && mScene->IdleSounds())
        mScene->IdleSounds()->Restart();
}

void TMancalaScreenController::ShowMoveUndone(int32_t pit, int32_t stones, int32_t, int32_t storeBefore) {
    if (mScene)
        mScene->UndoSow(pit, stones, storeBefore);
}

void TMancalaScreenController::ShowMoveRedone(int32_t pit, int32_t stones, int32_t, int32_t captured) {
    if (mScene)
        mScene->RedoSow(pit, stones, captured != 0);
}

// Shows the totals without animation and without Begin, so this sets no behaviour to report.
void TMancalaScreenController::ShowGameOver() {
    if (mScene)
        mScene->ShowFinalCounts(false);
}

void TMancalaScreenController::LeaveGameOver() {
    if (mScene)
        mScene->ReturnFromStores();
}

void TMancalaScreenController::TAdviceSink::Notify(const TMancalaAdviceEvent* event) {
    if (!event || !mOwner.mScene)
        return;
    // Every event replaces both sets, whatever its id, and starts no flashing itself; a later
    // FlashStoreFor can use the first set.
    mOwner.mScene->Highlighter().First() = event->mFirst;
    mOwner.mScene->Highlighter().Second() = event->mSecond;
    if (event->mId == 42)
        mOwner.SetVideoId(event->mValue);
}
