#pragma once
// The Mancala play pane: the game's input controller, through which the board, the move history
// and the module reach the board's presentation (the scene with its pits, stores, counters, stones
// and highlighter). Each animation request names the forced behaviour it belongs to; when the
// request's last animation has ended the controller reports that id to the board
// (CVIN::OnAnimationComplete). A request that starts no animation reports at once. Id 0 asks for
// no report.
//
// The module makes the controller and gives it the board once the board exists. A click on a pit
// goes to JudgeClick: a move the board accepts is played at once, any other click is handed to the
// board as a refused move, which the teacher explains.
// Main thread only.

#include <cstdint>

#include "framework/InputController.h"
#include "games/mancala/MancalaAdviceEvent.h"

class TMancalaBoard;
class TMancalaPosition;

class TMancalaInputController : public TInputController {
public:
    TMancalaInputController(TPane* parent, TGameModule* module) : TInputController(parent, module) {}

    virtual void SetBoard(TMancalaBoard* board) { mBoard = board; }
    TMancalaBoard* MancalaBoard() const { return mBoard; }

    // Animations (animate 0: the final state at once, reported as usual).
    // Sows the move of `player` from `pit`.
    virtual void SowFor(int32_t behaviorId, int32_t pit, int32_t player, int32_t animate) = 0;
    // Moves the stones of a captured pit into `store`.
    virtual void CaptureFor(int32_t behaviorId, int32_t pit, int32_t store, int32_t animate) = 0;
    // The stones left in the rows go to their stores.
    virtual void CollectAllFor(int32_t behaviorId, int32_t animate) = 0;
    // The stores count their stones.
    virtual void FinalCountFor(int32_t behaviorId, int32_t animate) = 0;
    // The store of `player` flashes for the last stone.
    virtual void FlashStoreFor(int32_t behaviorId, int32_t player) = 0;
    // The highlighter blinks the pits of the set (the first set of an advice, the non-empty pits of
    // the side to move, the second set).
    virtual void HilitePitsFor(int32_t behaviorId, const TMancalaPitSet& pits) = 0;
    // Every running animation jumps to its end, without reports.
    virtual void FinishAnimations() = 0;
    // Animations still running.
    virtual int32_t PendingCount() const = 0;

    // Scenes and stones.
    // True when the level belongs to another level group than the scene shown.
    virtual bool NeedsNewScene(int32_t level) const = 0;
    // The scene of the level's group with `stones` in every pit.
    virtual void CreateScene(int32_t level, int32_t stones) = 0;
    // Every pit holds `stones` again (same scene).
    virtual void NewGame(int32_t stones) = 0;
    // The stones and counters follow the position (after a load or a replay).
    virtual void SyncWithPosition(const TMancalaPosition& position) = 0;
    // The two rows exchange places (the child plays player 2 on the near side).
    virtual void SwapRows(bool swapped) = 0;
    virtual bool RowsSwapped() const = 0;

    // The scene's idle sounds: one due sound when nothing animates; restarted on resume.
    virtual void PollIdleSounds() = 0;
    virtual void RestartIdleSounds() = 0;

    // The history's view updates.
    virtual void ShowMoveUndone(int32_t pit, int32_t stones, int32_t player, int32_t storeBefore) = 0;
    virtual void ShowMoveRedone(int32_t pit, int32_t stones, int32_t player, int32_t captured) = 0;
    virtual void ShowGameOver() = 0;
    virtual void LeaveGameOver() = 0;

    // Joins the advisor's notifier; the advice's pit sets go to the highlighter.
    virtual TMancalaAdviceListener& AdviceListener() = 0;

    // A click on a location (0-13, or 28 for the background): played or refused through the board.
    // Nothing without a board.
    void JudgeClick(int32_t location);

protected:
    TMancalaBoard* mBoard = nullptr; // not owned
};
