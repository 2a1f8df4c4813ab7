#pragma once
// The Morris play pane: the input controller over the game screen. It owns the scene of the
// current level range, turns the child's clicks on the board into moves for the board, and counts
// the animations that run for one board action so that the board learns when they are all over.
//
// - A click that no man took: running responses and animations are brought to their end first; a
//   placement the board accepts sends the hand's next man flying and reaches the board when it
//   lands; any other click is reported as refused, except one that only stopped something and hit
//   no point. A repeat click on the point the computer has just placed on is ignored.
// - A man clicked or dragged asks CanPickPiece and ends in DropPiece: an illegal drop snaps back
//   (refused unless dropped where it came from); a capture goes to the board at once; any other
//   move settles first and reaches the board when the man rests.
// - The pending count never goes below 0 (a stray report is traced). When it returns to 0 the
//   pending behaviour is reported complete, and a child's move that waited meanwhile is handed to
//   the board as well.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "games/morris/T9mmInputController.h"
#include "games/morris/T9mmMove.h"
#include "platform/base/Seam.h"

class T9mmPiece;
class T9mmScene;
struct TLevelRecord;

class T9mmPlayPane : public T9mmInputController {
public:
    T9mmPlayPane(TPane* parent, TGameModule* module);
    ~T9mmPlayPane() override;

    int32_t OnButtonDown(const TMouseEvent& event) override;

    void MovePieceFor(int32_t from, int32_t to, int32_t responseId, int32_t animate) override;
    void ReturnAllPieces(int32_t responseId, int32_t animate) override;
    void MarkOpponentTarget(const T9mmMove& move) override;
    int32_t NeedsNewScene(const TLevelRecord& record) override;
    void CreateScene(const TLevelRecord& record) override;
    void ClearLostPiles() override;
    void FinishAnimations() override;
    int32_t PendingAnimationCount() override { return mPendingCount; }
    int32_t HasDeferredChildMove() override { return mDeferred; }
    void StartHighlight(const std::vector<int32_t>& locations, int32_t responseId, int32_t holdMs) override;
    void SetHighlightLists(const std::vector<int32_t>& first, const std::vector<int32_t>& second) override;
    int32_t GetHandCount() override;
    void SetHandCount(int32_t count, int32_t updatePile) override;
    void ClearCountPending() override;
    void PlayDueSounds() override;
    void RestartIdleSounds() override;

    // {from, to, phase 0} for a click: from the hand (24 becomes 25 for player 2) or the man's
    // location; to the opponent's lost pile while capturing, else the nearest point or 28.
    T9mmMove FindMoveAt(int32_t from, const TMouseEvent& event);
    bool CanPickPiece(T9mmPiece* man, const TMouseEvent& event);
    void DropPiece(T9mmPiece* man, const TMouseEvent& event);
    // A drag or press of the man that was cut off: the man goes back where it was, no move made.
    void SnapBack(T9mmPiece* man);
    // The end of one counted animation.
    void OnAnimationDone();
    // The coach's advice points go to the highlighter's lists; event 42 carries a video id.
    void OnAdviceEvent(int32_t eventId, int32_t value, const std::vector<int32_t>& first, const std::vector<int32_t>& second);

    T9mmScene* Scene() const { return mScene.get(); }
    int32_t TeacherState() const;
    int32_t PendingBehavior() const { return mPendingBehavior; }
    void SetPendingBehavior(int32_t id) { mPendingBehavior = id; }
    void AddPending(int32_t n) { mPendingCount += n; }
    const T9mmMove& DeferredMove() const { return mDeferredMove; }
    int16_t Level() const { return mLevel; }
    int32_t OpponentTarget() const { return mOpponentTargetSet ? mOpponentTarget : 28; }

private:
    std::unique_ptr<T9mmScene> mScene;
    int32_t mPendingBehavior = 0x7FFFFFFF;
    int32_t mPendingCount = 0;
    T9mmMove mDeferredMove{28, 28, 1};
    int32_t mDeferred = 0;
    int16_t mLevel = -1;
    int32_t mOpponentTargetSet = 0;
    int32_t mOpponentTarget = 28;
};

// The module's play pane: a T9mmPlayPane, or what an installed maker makes (tests that play
// without a scene install a scene-less pane).
using T9mmPlayPaneMaker = T9mmInputController* (*)(TPane* parent, TGameModule* module);
T9mmPlayPaneMaker SetT9mmPlayPaneMaker(T9mmPlayPaneMaker maker);
using ScopedT9mmPlayPaneMaker = platform::ScopedSeam<&SetT9mmPlayPaneMaker>;
T9mmInputController* MakeT9mmPlayPane(TPane* parent, TGameModule* module);
