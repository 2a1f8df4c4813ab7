#pragma once
// The play screen's stand-in: a scene that keeps the stones as a grid instead of sprites and a
// controller that places the child's stone at once where the real screen lets the child drag it.
// The board, history and module run against it exactly as against the drawn screen, so the game
// plays, saves and loads headless.
//
// Animations: by default every animation the scene starts ends at once (a placement, removal or
// highlight completes its behaviour before the call returns). With holding set they stay running
// until EndAnimations or FinishAllStoneAnimations, so that the board and the driver can be seen
// waiting for them.
//
// Clicks: the intersections lie kStandInPitch pixels apart from kStandInOrigin; a click within
// half a pitch of a line hits it.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "games/gomoku/GomokuScene.h"

inline constexpr int32_t kStandInOrigin = 40;
inline constexpr int32_t kStandInPitch = 24;

class TGomokuStandInScene final : public TGomokuScene {
public:
    TGomokuStandInScene(int32_t levelGroup, int32_t size, TGomokuInputController* controller)
            : TGomokuScene(size, controller), mLevelGroup(levelGroup) {}

    void Reset() override;
    void PlaceStone(int32_t player, const TGomokuSlot& slot, int32_t behaviorId, int32_t animate) override;
    void RemoveStone(const TGomokuSlot& slot) override;
    void ClearStones(int32_t behaviorId, int32_t animate) override;
    void HighlightStone(int32_t behaviorId, const TGomokuSlot& slot, int32_t duration) override;
    void HighlightSlots(const TGomokuSlotList* list, int32_t behaviorId, int32_t duration) override;
    bool FinishAllStoneAnimations() override;
    void RunIdleSounds(uint32_t) override { ++idleSoundRuns; }
    void RestartIdleSounds() override { ++idleSoundRestarts; }
    int32_t StoneAt(int32_t x, int32_t y) const override;

    // Ends every held animation, one at a time.
    void EndAnimations();
    // Puts the child's stone down (the drop of the real screen).
    void PutStone(int32_t player, const TGomokuSlot& slot);

    int32_t LevelGroup() const { return mLevelGroup; }
    int32_t StoneCount() const;
    // The last highlight of slots: the slots (x, y) and the behaviour.
    std::vector<TGomokuPoint> highlighted;
    int32_t highlightBehavior = 0;
    // Every placement, removal and clear in order, e.g. "place 2 (3,4) 1105004 animated".
    std::vector<std::string> log;
    bool holding = false;
    int32_t idleSoundRuns = 0;
    int32_t idleSoundRestarts = 0;

private:
    // Counts one animation; without holding it ends at once.
    void StartAnimation();

    int32_t mLevelGroup;
    int32_t mHeld = 0;
    int8_t mStones[kGomokuMaxLines][kGomokuMaxLines] = {}; // [x][y]: the stone kind
};

class TGomokuStandInController final : public TGomokuInputController {
public:
    TGomokuStandInController(TPane* parent, TGameModule* module) : TGomokuInputController(parent, module) {}

    // The slot under the point, then the click's handling.
    int32_t OnButtonDown(const TMouseEvent& event) override;
    // The slot under a point ((28, 28) kind 0 off every line) and the centre of a slot.
    static TGomokuSlot HitTest(int32_t x, int32_t y);
    static TMouseEvent PointOf(int32_t x, int32_t y);

    TGomokuStandInScene* StandInScene() const { return static_cast<TGomokuStandInScene*>(Scene()); }

protected:
    std::unique_ptr<TGomokuScene> MakeScene(int32_t levelGroup, int32_t size, TBitmapLayer*, TBitmapLayer*) override {
        return std::make_unique<TGomokuStandInScene>(levelGroup, size, this);
    }
    void BeginChildStone(const TGomokuSlot& slot, const TMouseEvent&, int16_t) override { OnStoneDropped(slot); }
    bool PutChildStone(const TGomokuSlot& slot, int16_t player) override;
};
