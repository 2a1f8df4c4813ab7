#pragma once
// T9mmStandInController carries out the Morris play pane's interface without a scene: every man
// moves and every highlight blinks in no time, and each behaviour it was handed reports complete at
// once, or, while `holdCompletions` is set, when the owner calls CompletePending. It keeps a record
// of what it was asked, and answers the play pane's pick and drop checks through the board
// (ClickMove), as the real pane does.
// Main thread only.

#include <cstdint>
#include <vector>

#include "games/morris/T9mmInputController.h"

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
