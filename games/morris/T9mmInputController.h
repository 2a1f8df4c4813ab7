#pragma once
// The Morris play pane as the board, the move history and the module reach it: the men moved for a
// board behaviour or a history step, all men sent home, the computer's target marked, the scene
// built for a level record, the location highlighter, the hand count of the placing piles, the
// idle sounds and the test for a child's move still on its way.
//
// T9mmInputController is that interface over the framework's controller. T9mmStandInController
// carries it out without a scene: every man moves and every highlight blinks in no time, and each
// behaviour it was handed reports complete at once, or, while `holdCompletions` is set, when the
// owner calls CompletePending. It keeps a record of what it was asked, and answers the play pane's
// pick and drop checks through the board (ClickMove), as the real pane does.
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

class T9mmStandInController : public T9mmInputController {
public:
    using T9mmInputController::T9mmInputController;

    struct PieceMove {
        int32_t from;
        int32_t to;
        int32_t responseId;
        int32_t animate;
        friend bool operator==(const PieceMove&, const PieceMove&) = default;
    };
    struct Highlight {
        std::vector<int32_t> locations;
        int32_t responseId;
        int32_t holdMs;
    };

    void MovePieceFor(int32_t from, int32_t to, int32_t responseId, int32_t animate) override;
    void ReturnAllPieces(int32_t responseId, int32_t animate) override;
    void MarkOpponentTarget(const T9mmMove& move) override { markedTargets.push_back(move); }
    int32_t NeedsNewScene(const TLevelRecord& record) override;
    void CreateScene(const TLevelRecord& record) override;
    void ClearLostPiles() override { ++lostPilesCleared; }
    void FinishAnimations() override;
    int32_t PendingAnimationCount() override { return int32_t(pending.size()); }
    int32_t HasDeferredChildMove() override { return deferredChildMove; }
    void StartHighlight(const std::vector<int32_t>& locations, int32_t responseId, int32_t holdMs) override;
    void SetHighlightLists(const std::vector<int32_t>& first, const std::vector<int32_t>& second) override {
        highlightLists = {first, second};
    }
    int32_t GetHandCount() override { return handCount; }
    void SetHandCount(int32_t count, int32_t updatePile) override;
    void ClearCountPending() override { countPending = 0; }
    void PlayDueSounds() override { ++idleSoundRounds; }
    void RestartIdleSounds() override { ++idleSoundRestarts; }

    // A child's click on the board, as the play pane hands it on: a move the board accepts is
    // played for the child, any other is reported as refused. Answers 1 when it was played.
    int32_t ClickMove(const T9mmMove& move);
    // Reports every held behaviour complete, oldest first.
    void CompletePending();

    // The men as the scene would show them: the owner of each point after the moves it was asked
    // for (0 empty); the hands and lost piles are not drawn.
    int32_t SceneOwner(int32_t point) const { return point >= 0 && point < k9mmPointCount ? sceneOwners[size_t(point)] : 0; }
    // Starts the scene's men from a position's points.
    void ShowPoints(const int32_t (&owners)[k9mmPointCount]);

    bool holdCompletions = false;
    int32_t deferredChildMove = 0;
    std::vector<int32_t> pending; // responses waiting for CompletePending
    std::vector<PieceMove> pieceMoves;
    std::vector<int32_t> returnedAll; // the response ids of ReturnAllPieces
    std::vector<T9mmMove> markedTargets;
    std::vector<Highlight> highlights;
    std::vector<std::vector<int32_t>> highlightLists;
    int32_t scenesCreated = 0;
    int16_t sceneLevel = -1; // the level the scene was built for; -1 before any
    int32_t lostPilesCleared = 0;
    int32_t animationsFinished = 0;
    int32_t handCount = 9;
    int32_t countPending = 0;
    int32_t idleSoundRounds = 0;
    int32_t idleSoundRestarts = 0;
    int32_t sceneOwners[k9mmPointCount] = {};

private:
    void Complete(int32_t responseId);
    // The man at `from` (a hand gives its side's man) stands at `to` when that is a point.
    void ShowMove(int32_t from, int32_t to);
};
