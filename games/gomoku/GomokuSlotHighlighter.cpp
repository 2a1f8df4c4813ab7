/*
 * Shows a list of slots for a time, with scripted markers on empty slots and the stones' own
 * highlight on occupied ones. A marker adds one to the scene's animation count in Start and takes
 * it off in Notify, with mActive keeping the two balanced. That report can lead back into the
 * highlighter, so Clear parks a reporting marker in mRetired instead of deleting it, and FinishAll
 * checks each marker is still held before touching it.
 */
#include "games/gomoku/GomokuSlotHighlighter.h"

#include "games/gomoku/GomokuDrawnScene.h"
#include "games/gomoku/GomokuSceneResources.h"
#include "games/gomoku/GomokuStone.h"

// ---- the marker --------------------------------------------------------------------------------

TGomokuSlotMarker::TGomokuSlotMarker(TGomokuDrawnScene& scene, TGomokuSlotHighlighter& highlighter, int32_t x, int32_t y,
                                     bool large)
        : TScriptedSprite(scene.StoneLayer(), kGomokuMarkerOffScreen, kGomokuMarkerOffScreen, 0), mScene(scene),
          mHighlighter(highlighter), mActive(true), mX(x), mY(y), mLarge(large) {}

// A marker is active from construction until its end is reported, so a finished one cannot be
// started again. The steady picture stays for durationMs, after the three opening pictures and a
// 200 ms wait.
void TGomokuSlotMarker::Start(int32_t durationMs) {
    if (!mActive)
        return;
    const TPoint centre = mScene.SlotToPoint(mX, mY);
    for (int32_t picture : kGomokuMarkerPictures)
        AddStep(new TGomokuCentredPictureStep(picture, centre));
    AddStep(new TDelayStep(kGomokuMarkerWaitMs));
    AddStep(new TGomokuCentredPictureStep(mLarge ? kGomokuMarkerLarge : kGomokuMarkerSmall, centre));
    AddStep(new TDelayStep(durationMs));
    mLastStep = new TMoveToStep(kGomokuMarkerOffScreen, kGomokuMarkerOffScreen);
    AddStep(mLastStep);
    mScene.CountStoneAnimation();
}

void TGomokuSlotMarker::Notify(int32_t code) {
    TScriptedSprite::Notify(code);
    if (!mActive || (code != kScriptEndedNotice && code != kItemAsleepNotice))
        return;
    // Cleared before the report, so a sleep notice that follows the script's end is ignored and
    // the scene's count drops once.
    mActive = false;
    mLastStep = nullptr;
    // While this is set, Clear keeps the object alive; without it, the line after the report could
    // write to a deleted marker.
    mNotifying = true;
    SetPicture(0);
    mScene.StoneAnimationDone();
    mNotifying = false;
}

// ---- the highlighter ---------------------------------------------------------------------------

TGomokuSlotHighlighter::~TGomokuSlotHighlighter() {
    mMarkers.clear();
    mRetired.clear();
}

void TGomokuSlotHighlighter::Clear() {
    // Moving a marker out leaves a null entry behind, which the clear below drops with the rest.
    for (auto& marker : mMarkers)
        if (marker->IsNotifying())
            mRetired.push_back(std::move(marker));
    mMarkers.clear();
}

void TGomokuSlotHighlighter::Start(const TGomokuSlotList* list, int32_t behaviorId, int32_t durationMs) {
    mRetired.clear();
    // Markers still counted end first, each with its report, so the earlier behaviour completes.
    FinishAll();
    Clear();
    mScene.SetDeferredBehavior(behaviorId);
    if (!list || list->Count() == 0) {
        // Counting one animation and ending it at once sends an empty request through the same
        // completion path as a real one.
        mScene.CountStoneAnimation();
        mScene.StoneAnimationDone();
        return;
    }
    for (const TGomokuPoint& point : *list) {
        if (mScene.StoneAt(point.x, point.y) != 0) {
            mScene.HighlightStone(behaviorId, TGomokuSlot::At(point.x, point.y), durationMs);
            continue;
        }
        auto marker = std::make_unique<TGomokuSlotMarker>(mScene, *this, point.x, point.y, mLarge);
        marker->Start(durationMs);
        mMarkers.push_back(std::move(marker));
    }
}

bool TGomokuSlotHighlighter::FinishAll() {
    bool any = false;
    // Reports may start a new request; walk a copy of the list.
    std::vector<TGomokuSlotMarker*> running;
    for (const auto& marker : mMarkers)
        if (marker->IsActive())
            running.push_back(marker.get());
    for (TGomokuSlotMarker* marker : running) {
        bool present = false;
        for (const auto& held : mMarkers)
            present = present || held.get() == marker;
        // The pointer is compared with the held list before it is used, since an earlier marker's
        // report may have removed this one.
        if (!present || !marker->IsActive())
            continue;
        any = true;
        if (marker->IsRunning())
            marker->FastForward();
        // Covers a marker that was not running, or whose fast-forward brought no end notice, so
        // its count is still taken off.
        if (marker->IsActive())
            marker->Notify(kItemAsleepNotice);
    }
    return any;
}

std::vector<const TGomokuSlotMarker*> TGomokuSlotHighlighter::ActiveMarkers() const {
    std::vector<const TGomokuSlotMarker*> active;
    for (const auto& marker : mMarkers)
        if (marker->IsActive())
            active.push_back(marker.get());
    return active;
}
