/*
 * Each request from the play pane is logged, applied to sceneOwners where it moves men, and then
 * passed with its response id to Complete. That either tells the board at once or parks the id in
 * pending until CompletePending runs, so both ways end in the board's OnAnimationComplete.
 * ClickMove goes the other way: it asks the board about a move, shows it and has the board play
 * it. Without a board the records are still kept and no completion is sent.
 */
#include "games/morris/tests/support/T9mmStandInController.h"

#include "framework/LevelRecord.h"
#include "games/morris/T9mmBoard.h"

#include <algorithm>

namespace {

// 0 for a level outside 1-10, else the scene range 1, 2 or 3.
int32_t SceneRange(int32_t level) {
    if (level < 1 || level > 10)
        return 0;
    return level <= 5 ? 1 : level <= 8 ? 2 : 3;
}

// These three ids end silently after a move or a return of the men. StartHighlight doesn't ask
// here, so its id is reported whatever it is.
bool ReportsCompletion(int32_t responseId) {
    return responseId != kMoveNoReport && responseId != kUndoMoveId && responseId != kRedoMoveId;
}

} // namespace

void T9mmStandInController::MovePieceFor(int32_t from, int32_t to, int32_t responseId, int32_t animate) {
    pieceMoves.push_back({from, to, responseId, animate});
    // The man is placed before the completion goes out, so a board that reads the scene or asks
    // for another move from inside OnAnimationComplete finds this one done.
    ShowMove(from, to);
    if (ReportsCompletion(responseId))
        Complete(responseId);
}

void T9mmStandInController::ShowMove(int32_t from, int32_t to) {
    int32_t owner = 0;
    if (from >= 0 && from < k9mmPointCount) {
        owner = sceneOwners[size_t(from)];
        // Cleared before the target is written, so a move from a point to itself keeps its man:
        // owner 2 is read, the point becomes 0, then 2 again.
        sceneOwners[size_t(from)] = 0;
    } else if (from == k9mmHand1 || from == k9mmHand2) {
        owner = from == k9mmHand1 ? 1 : 2;
    }
    // A target that is no point takes the man off the scene. A source that is neither point nor
    // hand leaves owner 0, which empties the target.
    if (to >= 0 && to < k9mmPointCount)
        sceneOwners[size_t(to)] = owner;
}

void T9mmStandInController::ReturnAllPieces(int32_t responseId, int32_t) {
    returnedAll.push_back(responseId);
    std::fill(std::begin(sceneOwners), std::end(sceneOwners), 0);
    if (ReportsCompletion(responseId))
        Complete(responseId);
}

int32_t T9mmStandInController::NeedsNewScene(const TLevelRecord& record) {
    const int32_t range = SceneRange(record.level);
    // Level 4 after level 5 stays in range 1 and answers 0, level 6 after level 5 answers 1. A
    // level outside 1-10 answers 1 even when the scene was built for that same level.
    return range == 0 || range != SceneRange(sceneLevel) ? 1 : 0;
}

void T9mmStandInController::CreateScene(const TLevelRecord& record) {
    sceneLevel = record.level;
    ++scenesCreated;
    std::fill(std::begin(sceneOwners), std::end(sceneOwners), 0); // a new scene shows no men
}

void T9mmStandInController::FinishAnimations() {
    ++animationsFinished;
    CompletePending();
}

void T9mmStandInController::StartHighlight(const std::vector<int32_t>& locations, int32_t responseId, int32_t holdMs) {
    highlights.push_back({locations, responseId, holdMs});
    Complete(responseId);
}

void T9mmStandInController::SetHandCount(int32_t count, int32_t updatePile) {
    handCount = count;
    if (updatePile)
        countPending = 1;
}

int32_t T9mmStandInController::ClickMove(const T9mmMove& move) {
    if (!mBoard)
        return 0;
    if (mBoard->VINISValidChildMove(move)) {
        // The child's man stays where it was dropped.
        if (move.IsWhole())
            ShowMove(move.from, move.to);
        mBoard->VINMakeChildMove(move);
        return 1;
    }
    mBoard->ReportRejectedMove(move);
    return 0;
}

void T9mmStandInController::CompletePending() {
    std::vector<int32_t> done;
    // Swapped out first, because the board may start new behaviours while it is told of these.
    // While completions are held, their ids land in the emptied list and wait for the next call,
    // and the loop's own list doesn't change under it.
    done.swap(pending);
    for (int32_t id : done)
        if (mBoard)
            mBoard->OnAnimationComplete(id);
}

void T9mmStandInController::ShowPoints(const int32_t (&owners)[k9mmPointCount]) {
    std::copy(std::begin(owners), std::end(owners), std::begin(sceneOwners));
}

void T9mmStandInController::Complete(int32_t responseId) {
    if (holdCompletions) {
        pending.push_back(responseId);
        return;
    }
    if (mBoard)
        mBoard->OnAnimationComplete(responseId);
}
