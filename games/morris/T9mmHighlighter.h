#pragma once
// Makes listed Morris locations blink: men standing there flash their lit picture, a hand shown
// as a pile flashes the pile, and an empty point gets a marker that plays 15064, 15065, 15066 for
// 200 ms each and holds 15067 for the hold time. Every blink is a pending animation of the play
// pane, so the behaviour it was started for completes when the last one is over; a list that
// starts no blink at all completes at once. A marker is deleted at the next Start (it cannot
// delete itself from its own script) or with the highlighter.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/foundation/Geometry.h"
#include "engine/stage/ScriptedSprite.h"

class T9mmHighlighter;
class T9mmPlayPane;

inline constexpr int32_t kMarkerFirstPicture = 15064;
inline constexpr int32_t kMarkerHoldPicture = 15067;
inline constexpr int32_t kMarkerStepMs = 200;

class T9mmHighlightMarker : public TScriptedSprite {
public:
    T9mmHighlightMarker(T9mmHighlighter& highlighter, TBitmapLayer* layer);
    void Notify(int32_t code) override;
    // To the target, the three frames, the hold picture for `hold` ms, then off screen.
    void Play(int32_t hold);
    void Finish();
    void AddRestingStep(TScriptStep* step);
    void SetTarget(int32_t point) {
        mTarget = point;
        mArmed = 1;
    }
    int32_t Target() const { return mTarget; }

private:
    T9mmHighlighter& mHighlighter;
    TScriptStep* mResting = nullptr;
    int32_t mTarget = 0;
    int32_t mArmed = 0;
};

class T9mmHighlighter {
public:
    explicit T9mmHighlighter(T9mmPlayPane& pane) : mPane(pane) {}
    ~T9mmHighlighter();
    T9mmHighlighter(const T9mmHighlighter&) = delete;
    T9mmHighlighter& operator=(const T9mmHighlighter&) = delete;

    void Start(const std::vector<int32_t>& locations, int32_t behavior, int32_t hold);
    void FinishAll();
    // A marker's end: from the active list to the finished one.
    void Remove(T9mmHighlightMarker* marker);

    T9mmPlayPane& Pane() const { return mPane; }
    std::vector<int32_t> firstList;
    std::vector<int32_t> secondList;
    const std::vector<std::unique_ptr<T9mmHighlightMarker>>& ActiveMarkers() const { return mActive; }
    const std::vector<std::unique_ptr<T9mmHighlightMarker>>& FinishedMarkers() const { return mFinished; }

private:
    T9mmPlayPane& mPane;
    std::vector<std::unique_ptr<T9mmHighlightMarker>> mActive;
    std::vector<std::unique_ptr<T9mmHighlightMarker>> mFinished;
};
