/*
 * Turns the requests made of the play pane into lines of text in mLog and, for animations, into
 * completions reported to the board. The animation requests all go through Start, which either
 * answers the board at once or parks the behaviour id in mRunning for CompleteAnimations. Because
 * Start can call the board from inside the request, the log and the fields are written before that
 * call. Scene, row, undo and game-over calls report no completion. Clicks and advice run the other
 * way, from the pane's base class to the board and from the advice listener into the pane's
 * fields.
 */
#include "games/mancala/tests/support/MancalaStandInController.h"

#include <algorithm>

#include "entities/EnumIds.h"

#include "games/mancala/MancalaBoard.h"
#include "games/mancala/MancalaPosition.h"

namespace {

// Pits 2 and 5 give "2,5"; an empty set gives empty text, so the log line then ends after "pits ".
std::string Join(const TMancalaPitSet& pits) {
    std::string text;
    for (int16_t pit : pits)
        text += (text.empty() ? "" : ",") + std::to_string(pit);
    return text;
}

} // namespace

// The board decides whether the pit is a legal child move; a refused click is still handed over as
// a rejected move, not dropped. Without a board the click does nothing.
void TMancalaInputController::JudgeClick(int32_t location) {
    if (!mBoard)
        return;
    TMancalaMove move;
    move.SetPitMove(location);
    if (mBoard->VINISValidChildMove(move))
        mBoard->VINMakeChildMove(move);
    else
        mBoard->SubmitRejectedChildMove(move);
}

TMancalaStandInController::TMancalaStandInController(TPane* parent, TGameModule* module)
        : TMancalaInputController(parent, module) {}

int32_t TMancalaStandInController::LevelGroup(int32_t level) { return level <= 5 ? 1 : level <= 8 ? 2 : 3; }

// The line is logged first, so requests the board makes while handling the completion appear after
// it. An id of 0 is logged but never reported or held.
void TMancalaStandInController::Start(int32_t behaviorId, const std::string& line) {
    mLog.push_back(line);
    if (behaviorId == 0)
        return;
    if (mHold) {
        mRunning.push_back(behaviorId);
        return;
    }
    if (mBoard)
        mBoard->OnAnimationComplete(behaviorId);
}

void TMancalaStandInController::CompleteAnimations() {
    std::vector<int32_t> done;
    // The list is emptied before the board is called, so a held request started during a
    // completion joins the new mRunning and waits for the next call, and the loop's own list does
    // not change.
    done.swap(mRunning);
    for (int32_t id : done)
        if (mBoard)
            mBoard->OnAnimationComplete(id);
}

void TMancalaStandInController::SowFor(int32_t behaviorId, int32_t pit, int32_t player, int32_t animate) {
    Start(behaviorId, "sow " + std::to_string(behaviorId) + " pit " + std::to_string(pit) + " player " + std::to_string(player) +
                          " animate " + std::to_string(animate));
}

void TMancalaStandInController::CaptureFor(int32_t behaviorId, int32_t pit, int32_t store, int32_t animate) {
    Start(behaviorId, "capture " + std::to_string(behaviorId) + " pit " + std::to_string(pit) + " store " +
                          std::to_string(store) + " animate " + std::to_string(animate));
}

void TMancalaStandInController::CollectAllFor(int32_t behaviorId, int32_t animate) {
    Start(behaviorId, "collect " + std::to_string(behaviorId) + " animate " + std::to_string(animate));
}

void TMancalaStandInController::FinalCountFor(int32_t behaviorId, int32_t animate) {
    Start(behaviorId, "count " + std::to_string(behaviorId) + " animate " + std::to_string(animate));
}

void TMancalaStandInController::FlashStoreFor(int32_t behaviorId, int32_t player) {
    Start(behaviorId, "flash " + std::to_string(behaviorId) + " player " + std::to_string(player));
}

void TMancalaStandInController::HilitePitsFor(int32_t behaviorId, const TMancalaPitSet& pits) {
    // Stored before Start, because a completion inside Start may bring another highlight request
    // that must not be overwritten by this older one.
    mHilited = pits;
    Start(behaviorId, "hilite " + std::to_string(behaviorId) + " pits " + Join(pits));
}

void TMancalaStandInController::FinishAnimations() {
    if (!mRunning.empty())
        mLog.push_back("finish");
    // The ids are dropped without telling the board, unlike CompleteAnimations.
    mRunning.clear();
}

// Going from level 5 to 6 needs a scene, 6 to 8 does not. The group starts at 0, which no level
// maps to, so the first question always answers true.
bool TMancalaStandInController::NeedsNewScene(int32_t level) const { return LevelGroup(level) != mSceneGroup; }

void TMancalaStandInController::CreateScene(int32_t level, int32_t stones) {
    mSceneGroup = LevelGroup(level);
    mStones = stones;
    mLog.push_back("scene " + std::to_string(mSceneGroup) + " stones " + std::to_string(stones));
}

void TMancalaStandInController::NewGame(int32_t stones) {
    mStones = stones;
    mGameOverShown = false;
    mLog.push_back("stones " + std::to_string(stones));
}

void TMancalaStandInController::SyncWithPosition(const TMancalaPosition& position) {
    ++mSyncs;
    mStones = position.StonesPerPit();
    mGameOverShown = position.State() == kMancalaGameOver;
    mLog.push_back("sync");
}

void TMancalaStandInController::SwapRows(bool swapped) {
    mSwapped = swapped;
    mLog.push_back(swapped ? "rows swapped" : "rows plain");
}

void TMancalaStandInController::ShowMoveUndone(int32_t pit, int32_t stones, int32_t player, int32_t storeBefore) {
    mLog.push_back("undone pit " + std::to_string(pit) + " stones " + std::to_string(stones) + " player " +
                   std::to_string(player) + " store " + std::to_string(storeBefore));
}

void TMancalaStandInController::ShowMoveRedone(int32_t pit, int32_t stones, int32_t player, int32_t captured) {
    mLog.push_back("redone pit " + std::to_string(pit) + " stones " + std::to_string(stones) + " player " +
                   std::to_string(player) + " captured " + std::to_string(captured));
}

void TMancalaStandInController::ShowGameOver() {
    mGameOverShown = true;
    mLog.push_back("game over shown");
}

void TMancalaStandInController::LeaveGameOver() {
    mGameOverShown = false;
    mLog.push_back("game over left");
}

void TMancalaStandInController::TAdviceSink::Notify(const TMancalaAdviceEvent* event) {
    if (!event)
        return;
    // Each event replaces the points of the one before; only a movie event also sets the video id.
    ++mOwner.mAdviceCount;
    mOwner.mAdviceFirst = event->mFirst;
    mOwner.mAdviceSecond = event->mSecond;
    if (event->mId == kCCPlayMovie)
        mOwner.SetVideoId(event->mValue);
}
