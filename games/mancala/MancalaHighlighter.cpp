/*
 * Turns a set of board locations into markers that run a short script and then retire themselves.
 * Start makes a marker per location, arms it with SetTarget and calls Play, which adds one pending
 * animation to the pane. When the script ends or is cut short, Notify disarms the marker, has
 * Remove shift it from mActive to mFinished and reports it done. Finished markers stay alive until
 * the next Start, because a marker retires from inside its own Notify.
 */
#include "games/mancala/MancalaHighlighter.h"

#include <algorithm>

#include "engine/stage/Layer.h"
#include "games/mancala/MancalaScene.h"

namespace {

// The store glow's offset from the centred picture, by range and side (right, left).
constexpr TPoint kGlowOffset[3][2] = {{{13, -5}, {-8, -2}}, {{-3, 3}, {3, 1}}, {{0, 10}, {0, 10}}};

} // namespace

TMancalaHighlightMarker::TMancalaHighlightMarker(TMancalaScene* scene, TMancalaHighlighter* highlighter)
        : TScriptedSprite(scene->Layer(), kMancalaHiddenAt, kMancalaHiddenAt, 0), mScene(scene), mHighlighter(highlighter) {}

void TMancalaHighlightMarker::SetTarget(int32_t location, int32_t range) {
    mTarget = location;
    // The clamp keeps mRange - 1 a valid row of kGlowOffset and the glow picture within its three
    // ranges.
    mRange = std::clamp(range, 1, 3);
    mArmed = true;
}

void TMancalaHighlightMarker::Play() {
    if (!mArmed)
        return;
    MoveTo(kMancalaHiddenAt, kMancalaHiddenAt);
    const TPoint centre = mScene->GetPitPosition(mTarget);
    if (mTarget == 6 || mTarget == 13) {
        const bool left = MancalaTurned(mTarget, mScene->IsFlipped()) == kMancalaLeftStore;
        // Ranges are 20 pictures apart and the left store is 10 further: range 2 on the left gives
        // 22079 + 20 + 10 = 22109.
        const int32_t picture = 22079 + 20 * (mRange - 1) + (left ? 10 : 0);
        SetPicture(picture);
        if (Layer() && !Layer()->Items().empty() && Layer()->Items().back() != this)
            Layer()->MoveItemAfter(this, Layer()->Items().back());
        const TExtent size = GetPictureSize();
        const TPoint offset = kGlowOffset[mRange - 1][left ? 1 : 0];
        // The offset is subtracted: {13, -5} puts the glow 13 to the left of the centred place and
        // 5 further down.
        AddStep(new TMoveToStep(centre.x - size.x / 2 - offset.x, centre.y - size.y / 2 - offset.y));
    } else {
        if (Layer())
            Layer()->MoveItemToFirst(this);
        SetPicture(kMancalaPitBlinkFirst);
        const TExtent size = GetPictureSize();
        AddStep(new TMoveToStep(centre.x - size.x / 2, centre.y - size.y / 2));
        AddStep(new TSetPictureStep(kMancalaPitBlinkFirst));
        for (int32_t picture = kMancalaPitBlinkFirst + 10; picture <= kMancalaPitBlinkFirst + 40; picture += 10) {
            AddStep(new TDelayStep(200));
            AddStep(new TSetPictureStep(picture));
        }
    }
    AddStep(new TDelayStep(1000));
    // Finish looks for this step to skip the rest of the show, so its pointer is kept.
    mResting = new TSetPictureAtStep(0, kMancalaHiddenAt, kMancalaHiddenAt);
    AddStep(mResting);
    mScene->Pane().AddPending();
}

void TMancalaHighlightMarker::Notify(int32_t code) {
    TScriptedSprite::Notify(code);
    if (code != kScriptEndedNotice && code != kItemAsleepNotice)
        return;
    if (!mArmed)
        return;
    // Ending a script and falling asleep both arrive here; disarming first makes the second notice
    // a no-op, so one AddPending meets one OnAnimationDone.
    mArmed = false;
    mResting = nullptr;
    SetPicture(0);
    TMancalaScene* scene = mScene;
    mHighlighter->Remove(this); // may move this marker to the finished list
    scene->Pane().OnAnimationDone();
}

void TMancalaHighlightMarker::Finish() {
    const int32_t index = mResting ? FindStep(mResting) : -1;
    if (index >= 0) {
        SetStepIndex(index);
        FastForward();
    } else {
        ClearSteps();
        Sleep();
        Notify(kItemAsleepNotice);
    }
}

TMancalaHighlighter::~TMancalaHighlighter() = default;

void TMancalaHighlighter::Start(const TMancalaPitSet& set, int32_t behavior, int32_t player) {
    mFinished.clear();
    // Copied before mFirst is cleared, since First() hands out a reference and the caller's set
    // may be mFirst itself.
    TMancalaPitSet pits = set;
    if (behavior == kMancalaStoreFlashBehavior) {
        mFirst.clear();
        mFirst.insert(int16_t(player == 2 ? 13 : 6));
        pits = mFirst;
    }
    mScene->Pane().SetPendingBehavior(behavior);
    if (pits.empty()) {
        mScene->Pane().AddPending();
        mScene->Pane().OnAnimationDone();
        return;
    }
    for (int16_t location : pits) {
        auto marker = std::make_unique<TMancalaHighlightMarker>(mScene, this);
        TMancalaHighlightMarker* raw = marker.get();
        mActive.push_back(std::move(marker));
        raw->SetTarget(location, mScene->GetRangeIndex());
        raw->Play();
    }
}

void TMancalaHighlighter::SelectSidePits(int32_t side, const int8_t* counts) {
    mFirst.clear();
    mSecond.clear();
    const int32_t first = side == 2 ? 7 : 0;
    for (int32_t pit = first; pit < first + 6; ++pit)
        if (counts && counts[pit] > 0)
            mFirst.insert(int16_t(pit));
}

bool TMancalaHighlighter::FinishAll() {
    bool ran = false;
    // Finish can lead to Remove, which erases from mActive, so the loop runs over a separate list
    // of pointers.
    std::vector<TMancalaHighlightMarker*> active;
    for (const auto& marker : mActive)
        active.push_back(marker.get());
    for (TMancalaHighlightMarker* marker : active)
        if (marker->IsRunning()) {
            marker->Finish();
            ran = true;
        }
    return ran;
}

void TMancalaHighlighter::Remove(TMancalaHighlightMarker* marker) {
    auto it = std::find_if(mActive.begin(), mActive.end(), [&](const auto& m) { return m.get() == marker; });
    if (it == mActive.end())
        return;
    mFinished.push_back(std::move(*it));
    mActive.erase(it);
}
