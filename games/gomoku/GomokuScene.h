#pragma once
// The Gomoku play screen as the board, the history and the module reach it: the scene that shows
// the stones and runs their animations, and the input controller that owns the scene, turns clicks
// into moves, remembers the computer's last stone, highlights the winning five and takes the
// advisor's video choice.
//
// Contract
// - Stone animations and highlights are counted by the scene. Every placement, removal or
//   highlight it starts adds one to the running count; each end takes one off (AnimationDone). When
//   the count returns to 0 with a forced behaviour deferred, the board completes that behaviour
//   (CVIN::OnAnimationComplete) once and the deferred id goes back to none.
// - PlaceStone with kGomokuLoadBehavior puts the stone down at once, with kGomokuRedoBehavior it is
//   put down without drop frames and completes no behaviour; any other id is the forced behaviour
//   the placement completes.
// - ClearStones and a highlight of an empty list that start nothing still count one animation and
//   end it at once, so the behaviour completes.
// - The controller makes a scene per level group (1-5, 6-8, 9-10) and board size (MakeScene, the
//   drawing part of the screen); it replaces the scene only when NeedsNewScene says so.
// Main thread only.

#include <climits>
#include <cstdint>
#include <memory>

#include "engine/foundation/Notifier.h"
#include "framework/InputController.h"
#include "games/gomoku/GomokuLineAnalysis.h"
#include "games/gomoku/GomokuPosition.h"

class TBitmapLayer;
class TGomokuAdviceEvent;
class TGomokuBoard;
class TGomokuInputController;

// The behaviour ids of the quiet placements: a redone move and a loaded one.
inline constexpr int32_t kGomokuRedoBehavior = INT_MAX - 1;
inline constexpr int32_t kGomokuLoadBehavior = INT_MAX;
inline constexpr int32_t kGomokuNoBehavior = INT_MAX;

// Stone kinds: the child's (in two-player games player 1's) and the opponent's.
inline constexpr int32_t kGomokuChildStone = 1;
inline constexpr int32_t kGomokuOpponentStone = 2;

// The five in a row and the advice highlights last this long.
inline constexpr int32_t kGomokuHighlightMs = 1000;

class TGomokuScene {
public:
    TGomokuScene(int32_t size, TGomokuInputController* controller) : mSize(size), mController(controller) {}
    virtual ~TGomokuScene() = default;
    TGomokuScene(const TGomokuScene&) = delete;
    TGomokuScene& operator=(const TGomokuScene&) = delete;

    // Every stone gone, no deferred behaviour, nothing running, the side kinds back to 1 and 2.
    virtual void Reset();
    // One player with the computer moving first: side 1 shows the opponent's stones.
    void SetSides(int32_t twoPlayer, int32_t computerFirst);
    // A stone of the player's kind on the slot (see the contract for the behaviour ids).
    virtual void PlaceStone(int32_t player, const TGomokuSlot& slot, int32_t behaviorId, int32_t animate) = 0;
    // PlaceStone without drop frames, the quiet flag set meanwhile (undo, redo, load).
    void PlaceStoneQuietly(int32_t player, const TGomokuSlot& slot, int32_t behaviorId);
    // The stone on the slot goes at once.
    virtual void RemoveStone(const TGomokuSlot& slot) = 0;
    // Every stone goes, with its removal animation when animate is set; the behaviour completes when
    // the last one ends (at once when none runs).
    virtual void ClearStones(int32_t behaviorId, int32_t animate) = 0;
    // A stone on the slot plays its highlight; an empty slot does nothing.
    virtual void HighlightStone(int32_t behaviorId, const TGomokuSlot& slot, int32_t duration) = 0;
    // The slot highlighter: the stones of the list highlight themselves, empty slots get markers.
    // An empty or missing list completes the behaviour at once.
    virtual void HighlightSlots(const TGomokuSlotList* list, int32_t behaviorId, int32_t duration) = 0;
    // Every running animation jumps to its end, then every highlight ends; whether any ran.
    virtual bool FinishAllStoneAnimations() = 0;
    // The board's idle sounds: run them when due / start their waits again.
    virtual void RunIdleSounds(uint32_t now) = 0;
    virtual void RestartIdleSounds() = 0;
    // The kind of stone (1 or 2) on the slot, 0 for none.
    virtual int32_t StoneAt(int32_t x, int32_t y) const = 0;

    // One counted animation ended (see the contract). Never below 0: an end with nothing counted is
    // traced and ignored.
    void StoneAnimationDone();
    // One more counted animation runs.
    void CountStoneAnimation() { ++mRunning; }

    int32_t Size() const { return mSize; }
    int16_t RunningAnimations() const { return mRunning; }
    int32_t DeferredBehavior() const { return mDeferred; }
    int32_t SideKind(int32_t side) const { return side == 2 ? mSide2Kind : mSide1Kind; }
    bool IsQuiet() const { return mQuiet != 0; }
    TGomokuInputController* Controller() const { return mController; }

protected:
    void SetDeferred(int32_t behaviorId) { mDeferred = behaviorId; }
    void CountAnimation() { ++mRunning; }

private:
    int32_t mSize;
    TGomokuInputController* mController;
    int32_t mDeferred = kGomokuNoBehavior;
    int16_t mRunning = 0;
    int32_t mSide1Kind = kGomokuChildStone;
    int32_t mSide2Kind = kGomokuOpponentStone;
    int32_t mQuiet = 0;
};

// What the advisor's notifier announces: the advice event (see GomokuAdvisor.h).
using TGomokuAdviceNotifier = TNotifierOf<const TGomokuAdviceEvent*>;

class TGomokuInputController : public TInputController {
public:
    TGomokuInputController(TPane* parent, TGameModule* module);
    ~TGomokuInputController() override;

    // 1 when the level lies outside 1..10, its group differs from the scene's, or the size does.
    int32_t NeedsNewScene(int32_t level, int32_t size) const;
    // The old scene goes and the scene for the level group and size is made (none for a level
    // outside 1..10); the pane is redrawn.
    void CreateScene(int32_t level, int32_t size, TBitmapLayer* boardLayer, TBitmapLayer* stoneLayer);
    TGomokuScene* Scene() const { return mScene.get(); }

    void SetBoard(TGomokuBoard* board) { mBoard = board; }
    TGomokuBoard* GomokuBoard() const { return mBoard; }

    // The computer's last stone, so that a click on it while it drops is not a refused move.
    void MarkLastComputerStone(const TGomokuSlot& slot);
    virtual void ClearLastComputerStone();
    bool HasLastComputerStone() const { return mLastComputerStone != 0; }
    TGomokuPoint LastComputerStone() const { return {mLastStoneX, mLastStoneY}; }

    // The first run of five of the winner's colour becomes the list; empty when there is none.
    void FindFiveInRow(const TGomokuPosition& position, int32_t winner);
    void HighlightFiveInRow(int32_t behaviorId, int32_t duration);
    const TGomokuSlotList& FiveInRow() const { return mFiveInRow; }

    // Joins the advice listener to the advisor's notifier: event 42 hands its video to SetVideoId.
    void ListenToAdvisor(TGomokuAdviceNotifier& notifier);
    void OnAdvice(const TGomokuAdviceEvent& event);

    // A click on the slot at the point (the hit test's answer), as a button-down runs it after the
    // base's gating: a legal child move starts the child's stone, anything else is reported to
    // the board. Always 1.
    int32_t OnSlotClicked(const TGomokuSlot& slot, const TMouseEvent& event);
    // The child's stone reached the slot: a legal move is played and the stone stays; otherwise
    // the board hears a refused move and the stone goes. Whether the stone was kept.
    bool OnStoneDropped(const TGomokuSlot& slot);

    int32_t SceneLevel() const { return mSceneLevel; }
    int32_t SceneSize() const { return mSceneSize; }

protected:
    // The scene of the level group (1, 6 or 9) and size.
    virtual std::unique_ptr<TGomokuScene> MakeScene(int32_t levelGroup, int32_t size, TBitmapLayer* boardLayer,
                                                    TBitmapLayer* stoneLayer) = 0;
    // The child begins to place a stone of the player at the slot (the real screen drags it; the
    // drop calls OnStoneDropped).
    virtual void BeginChildStone(const TGomokuSlot& slot, const TMouseEvent& event, int16_t player) = 0;
    // A stone the child carried was refused and goes.
    virtual void DiscardChildStone() {}
    // The child's stone stays on the slot; false when the scene refused it (it is gone then).
    virtual bool PutChildStone(const TGomokuSlot& slot, int16_t player) = 0;

private:
    class TAdviceListener;

    TGomokuBoard* mBoard = nullptr;
    std::unique_ptr<TGomokuScene> mScene;
    TGomokuSlotList mFiveInRow;
    std::unique_ptr<TAdviceListener> mAdviceListener;
    int32_t mSceneLevel = -1;
    int32_t mSceneSize = -1;
    int32_t mLastComputerStone = 0;
    int32_t mLastStoneX = kGomokuNoSlot;
    int32_t mLastStoneY = kGomokuNoSlot;
};

// The level group of a level: 1 (1-5), 6 (6-8), 9 (9-10); 0 outside 1..10.
int32_t GomokuLevelGroup(int32_t level);
