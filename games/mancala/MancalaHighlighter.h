#pragma once
// The pit highlighter: when a character points at pits or a store, it puts a short-lived marker
// over each location of a set. Pits blink through five pictures, 200 ms apart; stores show the
// range's store-shaped glow; each is held for a second. Every marker counts as a pending animation
// of the play pane, so the behaviour completes when the last one has gone. Its two pit sets also
// hold the advisor's pit sets.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/stage/ScriptedSprite.h"
#include "games/mancala/MancalaAdviceEvent.h"

class TMancalaHighlighter;
class TMancalaScene;

// The store flash after the last stone of a sowing.
inline constexpr int32_t kMancalaStoreFlashBehavior = 1205012;
// The pit blink's pictures (22139, 22149, ... 22179) and the first store glow of each range.
inline constexpr int32_t kMancalaPitBlinkFirst = 22139;
inline constexpr int32_t kMancalaHiddenAt = 20000;

class TMancalaHighlightMarker : public TScriptedSprite {
public:
    TMancalaHighlightMarker(TMancalaScene* scene, TMancalaHighlighter* highlighter);
    void SetTarget(int32_t location, int32_t range);
    void Notify(int32_t code) override;
    // Nothing unless a target was set.
    void Play();
    void Finish();
    int32_t TargetLocation() const { return mTarget; }

private:
    TMancalaScene* mScene;
    TMancalaHighlighter* mHighlighter;
    int32_t mTarget = -1;
    int32_t mRange = 1;
    bool mArmed = false;
    TScriptStep* mResting = nullptr;
};

class TMancalaHighlighter {
public:
    explicit TMancalaHighlighter(TMancalaScene* scene) : mScene(scene) {}
    ~TMancalaHighlighter();
    TMancalaHighlighter(const TMancalaHighlighter&) = delete;
    TMancalaHighlighter& operator=(const TMancalaHighlighter&) = delete;

    // A marker over each location of the set for `behavior` (the store flash: only the player's
    // store). An empty set completes the behaviour at once.
    void Start(const TMancalaPitSet& set, int32_t behavior, int32_t player);
    // Both sets emptied; the first holds the pits of the side that hold stones.
    void SelectSidePits(int32_t side, const int8_t* counts);
    // Every active marker finishes; true when any ran.
    bool FinishAll();
    // A marker has ended.
    void Remove(TMancalaHighlightMarker* marker);

    TMancalaPitSet& First() { return mFirst; }
    TMancalaPitSet& Second() { return mSecond; }
    const std::vector<std::unique_ptr<TMancalaHighlightMarker>>& Active() const { return mActive; }

private:
    TMancalaScene* mScene;
    TMancalaPitSet mFirst;
    TMancalaPitSet mSecond;
    std::vector<std::unique_ptr<TMancalaHighlightMarker>> mActive;
    std::vector<std::unique_ptr<TMancalaHighlightMarker>> mFinished;
};
