/*
 * Blinks a set of board places for one behaviour and lets the play pane know when each blink ends.
 * Men already on the board or in a hand flash themselves, while an empty point gets a temporary
 * marker sprite. Each blink is added to the pane's pending count, and a marker answers its own
 * with one OnAnimationDone. Ended markers move from the active to the finished list and are freed
 * at the next Start or with the highlighter.
 */
#include "games/morris/T9mmHighlighter.h"

#include <algorithm>

#include "engine/stage/Layer.h"
#include "games/morris/T9mmMove.h"
#include "games/morris/T9mmPiece.h"
#include "games/morris/T9mmPlayPane.h"
#include "games/morris/T9mmScene.h"

T9mmHighlightMarker::T9mmHighlightMarker(T9mmHighlighter& highlighter, TBitmapLayer* layer)
        : TScriptedSprite(layer, kPieceOffScreen, kPieceOffScreen, 0), mHighlighter(highlighter) {}

// Clearing mArmed first makes one Play report one end, even if both the script-ended and the
// asleep notice arrive.
void T9mmHighlightMarker::Notify(int32_t code) {
    TScriptedSprite::Notify(code);
    if ((code != kScriptEndedNotice && code != kItemAsleepNotice) || !mArmed)
        return;
    mArmed = 0;
    mResting = nullptr;
    SetPicture(0);
    T9mmPlayPane& pane = mHighlighter.Pane();
    mHighlighter.Remove(this); // the marker lives on in the finished list
    // Stays last: if this call led to a new Start, the finished list would be cleared and this
    // marker destroyed with it.
    pane.OnAnimationDone();
}

void T9mmHighlightMarker::AddRestingStep(TScriptStep* step) {
    AddStep(step);
    mResting = step;
}

void T9mmHighlightMarker::Play(int32_t hold) {
    if (!mArmed)
        return;
    if (Layer())
        Layer()->MoveItemToFirst(this);
    SetPicture(kMarkerFirstPicture);
    // The size is that of the picture just set, so SetPicture must come first. A 40 by 30 picture
    // for a point at (200, 150) is placed at (180, 135), centred on it.
    const TExtent size = GetPictureSize();
    T9mmScene* scene = mHighlighter.Pane().Scene();
    const TPoint at = scene ? scene->GetLocationPosition(mTarget, nullptr) : TPoint{kPieceOffScreen, kPieceOffScreen};
    AddStep(new TMoveToStep(at.x - size.x / 2, at.y - size.y / 2));
    for (int32_t picture = kMarkerFirstPicture; picture < kMarkerHoldPicture; ++picture) {
        AddStep(new TSetPictureStep(picture));
        AddStep(new TDelayStep(kMarkerStepMs));
    }
    AddStep(new TSetPictureStep(kMarkerHoldPicture));
    AddStep(new TDelayStep(hold));
    AddStep(new TMoveToStep(kPieceOffScreen, kPieceOffScreen));
    AddStep(new TSetPictureStep(0));
    // Gives Finish a last step to jump to. The jump passes over the step that sets picture 0, but
    // Notify sets it too.
    AddRestingStep(new TMoveToStep(kPieceOffScreen, kPieceOffScreen));
    mHighlighter.Pane().AddPending(1);
}

void T9mmHighlightMarker::Finish() {
    if (!IsRunning())
        return;
    const int32_t index = mResting ? FindStep(mResting) : -1;
    if (index >= 0) {
        SetStepIndex(index);
        FastForward();
        return;
    }
    Sleep(); // reports the end
    ClearSteps();
}

T9mmHighlighter::~T9mmHighlighter() {
    mActive.clear();
    mFinished.clear();
}

// Moves the marker instead of deleting it, because the call comes from inside that marker's own
// Notify.
void T9mmHighlighter::Remove(T9mmHighlightMarker* marker) {
    auto it = std::find_if(mActive.begin(), mActive.end(), [&](auto& m) { return m.get() == marker; });
    if (it == mActive.end())
        return;
    mFinished.push_back(std::move(*it));
    mActive.erase(it);
}

void T9mmHighlighter::FinishAll() {
    // A finishing marker leaves the active list: walk a copy.
    std::vector<T9mmHighlightMarker*> markers;
    for (auto& m : mActive)
        markers.push_back(m.get());
    for (T9mmHighlightMarker* m : markers)
        m->Finish();
}

void T9mmHighlighter::Start(const std::vector<int32_t>& locations, int32_t behavior, int32_t hold) {
    mFinished.clear();
    mPane.SetPendingBehavior(behavior);
    T9mmScene* scene = mPane.Scene();
    const int32_t before = mPane.PendingAnimationCount();
    if (scene) {
        for (int32_t d : locations) {
            if (d == k9mmHand1 || d == k9mmHand2) {
                if (scene->ShowsHandAsPile(d)) {
                    mPane.AddPending(scene->AnimateHandPile(hold));
                } else {
                    std::vector<T9mmPiece*> men;
                    scene->CollectHandPieces(d, men);
                    for (T9mmPiece* man : men) {
                        man->Flash(behavior, hold);
                        mPane.AddPending(1);
                    }
                }
            } else if (T9mmPiece* man = scene->FindPieceAt(d)) {
                man->Flash(behavior, hold);
                mPane.AddPending(1);
            } else if (d >= 0 && d < k9mmPointCount) {
                // A location that is neither a hand, a man's place nor a point from 0 to
                // k9mmPointCount - 1 is skipped.
                auto marker = std::make_unique<T9mmHighlightMarker>(*this, scene->AnimLayer());
                T9mmHighlightMarker* m = marker.get();
                // Listed before Play, so that Remove can find it when it ends.
                mActive.push_back(std::move(marker));
                m->SetTarget(d);
                m->Play(hold);
            }
        }
    }
    // Nothing to blink (an empty list, or hands with no man): the behaviour completes now.
    if (mPane.PendingAnimationCount() == before) {
        // With 2 pending before and one man flashed, the count is 3 and this is skipped; still at
        // 2, one is added and reported done at once.
        mPane.AddPending(1);
        mPane.OnAnimationDone();
    }
}
