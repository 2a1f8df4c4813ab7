#pragma once
// The slot highlighter of a drawn Gomoku scene: it shows a list of slots for a while. A stone on a
// listed slot plays its own highlight; an empty slot gets a marker, a small scripted sprite that
// blinks on the intersection. Every highlight counts as one of the scene's animations, so the
// board's behaviour completes when the last one ends.
//
// Contract
// - Start first finishes the markers of an earlier request, each reporting its end once, then
//   deletes them; only then does the new behaviour become the scene's deferred one.
// - An empty or missing list completes the behaviour at once.
// - A marker reports its end once, whether it runs out or is finished early.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/stage/ScriptedSprite.h"
#include "games/gomoku/GomokuLineAnalysis.h"

class TGomokuDrawnScene;
class TGomokuSlotHighlighter;

// Markers wait off the screen here.
inline constexpr int32_t kGomokuMarkerOffScreen = 20000;

class TGomokuSlotMarker : public TScriptedSprite {
public:
    TGomokuSlotMarker(TGomokuDrawnScene& scene, TGomokuSlotHighlighter& highlighter, int32_t x, int32_t y, bool large);
    void Notify(int32_t code) override;
    // Blinks on the slot for the duration; the scene counts one animation.
    void Start(int32_t durationMs);

    bool IsActive() const { return mActive; }
    bool IsNotifying() const { return mNotifying; }
    int32_t SlotX() const { return mX; }
    int32_t SlotY() const { return mY; }

private:
    TGomokuDrawnScene& mScene;
    TGomokuSlotHighlighter& mHighlighter;
    bool mActive = false;
    bool mNotifying = false;
    int32_t mX;
    int32_t mY;
    bool mLarge;
    TScriptStep* mLastStep = nullptr;
};

class TGomokuSlotHighlighter {
public:
    TGomokuSlotHighlighter(TGomokuDrawnScene& scene, bool largeMarkers) : mScene(scene), mLarge(largeMarkers) {}
    // Deletes every marker without reporting.
    ~TGomokuSlotHighlighter();
    TGomokuSlotHighlighter(const TGomokuSlotHighlighter&) = delete;
    TGomokuSlotHighlighter& operator=(const TGomokuSlotHighlighter&) = delete;

    void Start(const TGomokuSlotList* list, int32_t behaviorId, int32_t durationMs);
    // Every running marker jumps to its end; whether any ran.
    bool FinishAll();
    // Deletes every marker without reporting (the scene is reset).
    void Clear();

    bool LargeMarkers() const { return mLarge; }
    // The markers still running.
    std::vector<const TGomokuSlotMarker*> ActiveMarkers() const;
    size_t MarkerCount() const { return mMarkers.size(); }

private:
    TGomokuDrawnScene& mScene;
    bool mLarge;
    std::vector<std::unique_ptr<TGomokuSlotMarker>> mMarkers;
    // Markers deleted while they were telling of their end: they go at the next Start.
    std::vector<std::unique_ptr<TGomokuSlotMarker>> mRetired;
};
