#pragma once
// The Morris play pane as the board, the move history and the module reach it: the men moved for a
// board behaviour or a history step, all men sent home, the computer's target marked, the scene
// built for a level record, the location highlighter, the hand count of the placing piles, the
// idle sounds and the test for a child's move still on its way.
//
// T9mmInputController is that interface over the framework's controller (the tests carry it out
// without a scene, T9mmStandInController in their support).
//
// Response ids that no behaviour waits for: kMoveNoReport (put in place now), kUndoMoveId and
// kRedoMoveId (the history's steps).
//
// Main thread only.

#include "framework/InputController.h"
#include "games/morris/T9mmMove.h"

#include <climits>
#include <cstdint>
#include <vector>

class T9mmBoard;
struct TLevelRecord;

inline constexpr int32_t kMoveNoReport = INT_MAX;
inline constexpr int32_t kUndoMoveId = 0x7FFFFFFD;
inline constexpr int32_t kRedoMoveId = 0x7FFFFFFE;
// The most locations one highlight list holds.
inline constexpr int32_t kHighlightListCapacity = 20;

class T9mmInputController : public TInputController {
public:
    using TInputController::TInputController;

    // The board the pane plays for (set when the module makes it; null when it goes).
    virtual void SetBoard(T9mmBoard* board) { mBoard = board; }
    T9mmBoard* Board9mm() const { return mBoard; }

    // Moves the man at `from` to `to`; a responseId of a behaviour reports that behaviour complete
    // when the man arrives. animate 0: in place at once.
    virtual void MovePieceFor(int32_t from, int32_t to, int32_t responseId, int32_t animate) = 0;
    // Every man back to its hand; the response reports complete when they are home.
    virtual void ReturnAllPieces(int32_t responseId, int32_t animate) = 0;
    // The point the computer just played to is marked for the child.
    virtual void MarkOpponentTarget(const T9mmMove& move) = 0;
    // Whether the scene built last does not fit the record: its level lies outside 1-10 or in
    // another range (1-5, 6-8, 9-10) than the scene's.
    virtual int32_t NeedsNewScene(const TLevelRecord& record) = 0;
    virtual void CreateScene(const TLevelRecord& record) = 0;
    // Empties the piles of captured men.
    virtual void ClearLostPiles() = 0;
    // Ends every running animation and highlight at its final picture.
    virtual void FinishAnimations() = 0;
    // Animations still running (the board blocks the computer and idle actions meanwhile).
    virtual int32_t PendingAnimationCount() = 0;
    // 1 while a child's drop waits to be played on the board.
    virtual int32_t HasDeferredChildMove() = 0;
    // The highlighter: the locations (at most 20, ascending) blink for the hold time, then the
    // response reports complete.
    virtual void StartHighlight(const std::vector<int32_t>& locations, int32_t responseId, int32_t holdMs) = 0;
    // The highlighter's two lists take an announcement's points.
    virtual void SetHighlightLists(const std::vector<int32_t>& first, const std::vector<int32_t>& second) = 0;
    // The men left in the placing pile the scene shows, and its pending count update.
    virtual int32_t GetHandCount() = 0;
    virtual void SetHandCount(int32_t count, int32_t updatePile) = 0;
    virtual void ClearCountPending() = 0;
    // The scene's idle sounds that are due play.
    virtual void PlayDueSounds() = 0;
    // The random sound scheduler starts its waits again.
    virtual void RestartIdleSounds() = 0;

protected:
    T9mmBoard* mBoard = nullptr;
};
