/*
 * Turns a stone's movement into a script of steps: a lift or a jump beside the pit, the travel,
 * the drop sound, the landing, the restacking and the normal picture. The caller must set the
 * stone's pit first, because the landing point comes from that pit while the place numbers only
 * choose the route and the laps. Movements begin in BeginMovement, take their point from
 * TakeTargetPoint and close with FinishUp; Hop builds its own short script and returns to where it
 * stood. When the script ends, Notify clears the flags and reports to the scene and the pane.
 */
#include "games/mancala/MancalaSeed.h"

#include <cmath>

#include "engine/foundation/Random.h"
#include "engine/stage/Layer.h"
#include "engine/stage/MoveSteps.h"
#include "engine/stage/Pane.h"
#include "games/mancala/MancalaPits.h"
#include "games/mancala/MancalaScene.h"

namespace {

constexpr double kMsPerPixel = 3.0;
// The lower row lifts down the screen and the upper row up, so a raised stone travels outside the
// rows.
constexpr int32_t kLift = 50;

// Queues the restacking of the stone's pit once the stone has landed.
class TResortStep : public TScriptStep {
public:
    TResortStep(TMancalaScene* scene, TMancalaSeed* seed) : mScene(scene), mSeed(seed) {}
    int32_t Execute(TStepScript&) override {
        if (mScene)
            mScene->QueueResort(mSeed);
        return 1;
    }

private:
    TMancalaScene* mScene;
    TMancalaSeed* mSeed;
};

} // namespace

// 0 and 1 share the first sound, 3 and 4 share the third, and 5 or more take the last.
int32_t MancalaDropSound(int32_t count) {
    if (count <= 1)
        return kMancalaDropSound1;
    if (count == 2)
        return kMancalaDropSound2;
    if (count <= 4)
        return kMancalaDropSound4;
    return kMancalaDropSoundMany;
}

TMancalaSeed::TMancalaSeed(TMancalaPit* pit, int32_t location, TBitmapLayer* layer, int32_t picture, TMancalaScene* scene)
        : TScriptedSprite(layer, -200, -200, picture), mPit(pit), mScene(scene), mLocation(location), mLitPicture(picture - 1),
          mNormalPicture(picture) {}

// A queued restack refers to this stone by pointer, so it must be withdrawn before the stone is
// gone.
TMancalaSeed::~TMancalaSeed() {
    if (mScene)
        mScene->CancelResortsOf(this);
}

void TMancalaSeed::SetSeedPicture(int32_t picture) {
    mNormalPicture = picture;
    mLitPicture = picture - 1;
    SetPicture(picture);
}

void TMancalaSeed::Notify(int32_t code) {
    TScriptedSprite::Notify(code);
    if (code != kScriptEndedNotice && code != kItemAsleepNotice)
        return;
    if (gMouseTracker)
        Script().SilenceSound();
    // The flag is copied and cleared before the callbacks, so a movement that one of them starts
    // keeps its own flag.
    const bool moving = mMoving;
    mMoving = false;
    // Cleared before the call, so a second end notice can't count the stone twice. A pit centre at
    // x 320 or less reports 2.
    if (mCountNotice) {
        mCountNotice = false;
        if (mScene && mPit)
            mScene->OnSeedReachedStore(mPit->Centre().x > 320 ? 1 : 2);
    }
    if (mTarget >= 0 && mScene)
        mScene->Arrived(this);
    mResting = nullptr;
    if (moving && mScene)
        mScene->Pane().OnAnimationDone();
}

void TMancalaSeed::AddRestingStep(TScriptStep* step) {
    AddStep(step);
    mResting = step;
}

// Skips travel and drop sound but still runs what follows from the resting step on: the exact
// landing, the restacking and the normal picture. The remembered step is looked up first, since it
// may no longer be in the script.
void TMancalaSeed::Finish() {
    if (!IsRunning())
        return;
    const int32_t index = mResting ? FindStep(mResting) : -1;
    if (index >= 0)
        SetStepIndex(index);
    else
        JumpToEnd();
    FastForward();
}

void TMancalaSeed::BeginMovement(bool forgetResting, bool toFront) {
    mMoving = true;
    if (forgetResting)
        mResting = nullptr;
    if (toFront && Layer())
        Layer()->MoveItemToFirst(this);
}

// Without a pit the stone's present position is its target. The point is also kept for RestPoint.
TPoint TMancalaSeed::TakeTargetPoint() {
    mRest = mPit ? mPit->PlaceSeed(*this) : Position();
    return mRest;
}

// The picture changes at once, while the rise is only queued. From (200, 300) in the lower row the
// stone goes to (200, 350), and the caller continues from that returned point.
TPoint TMancalaSeed::Lift(int32_t from) {
    SetPicture(mLitPicture);
    const TPoint start = Position();
    const TPoint p{start.x, start.y + (MancalaLowerRow(from) ? kLift : -kLift)};
    Glide(start, p);
    return p;
}

// The mark's duration and the move step use the same points and pace, so the loop lasts as long as
// the movement; change them together.
void TMancalaSeed::Glide(TPoint a, TPoint b) {
    auto* mark = new TLoopMarkStep(MoveDuration(a, b, kMsPerPixel));
    AddStep(mark);
    AddStep(new TScreenMoveStep(a, b, kMsPerPixel));
    AddStep(new TLoopStep(mark));
}

void TMancalaSeed::Curve(TPoint a, TPoint b, int32_t t1, int32_t t2, int32_t t3, int32_t t4) {
    auto* mark = new TLoopMarkStep(MoveDuration(a, b, kMsPerPixel));
    auto* move = new TScreenMoveStep(a, b, kMsPerPixel);
    move->SetCurveTerms(t1, t2, t3, t4);
    AddStep(mark);
    AddStep(move);
    AddStep(new TLoopStep(mark));
}

// The step is made before the mark because the duration must come from the arc itself, not from
// the straight distance between its ends.
void TMancalaSeed::Arc(TPoint a, TPoint b, double startDegrees, double endDegrees, int32_t halfCircle) {
    auto* move = new TArcMoveStep(a, b, startDegrees, endDegrees, kMsPerPixel, halfCircle);
    auto* mark = new TLoopMarkStep(move->Duration());
    AddStep(mark);
    AddStep(move);
    AddStep(new TLoopStep(mark));
}

// Carries a stone from the lower lane up to the upper one. The random part spreads the lanes: with
// y 350 and r 20 the arc ends at y 160.
TPoint TMancalaSeed::AroundRight(TPoint p) {
    const TPoint end{kMancalaRightEndX, p.y};
    Curve(p, end, 1, 1, 9, 9);
    const int32_t r = RandomBelow(35);
    const TPoint top{kMancalaRightArcX, p.y - r - 170};
    Arc(end, top, 15, 195, 1);
    return top;
}

TPoint TMancalaSeed::AroundLeft(TPoint p) {
    const TPoint end{kMancalaLeftEndX, p.y};
    Curve(p, end, 1, 1, 9, 9);
    const int32_t r = RandomBelow(35);
    const TPoint bottom{kMancalaLeftArcX, p.y + r + 170};
    Arc(end, bottom, 165, 345, 1);
    return bottom;
}

// The pit's count is read while the script is built, not when the stone lands.
void TMancalaSeed::DropSound() { AddStep(new TPlaySoundStep(MancalaDropSound(mPit ? mPit->Count() : 0))); }

// The resting step comes first because Finish resumes there; whatever is added after it also
// happens when a movement is cut short.
void TMancalaSeed::FinishUp(TPoint target, bool resort) {
    AddRestingStep(new TMoveToStep(target.x, target.y));
    if (resort)
        AddStep(new TResortStep(mScene, this));
    AddStep(new TSetPictureStep(mNormalPicture));
}

// `lift` carries the stone over from its old place; without it the stone appears beside the
// target, waits out the delay and glides in. `resort` also decides whether it is raised in its
// layer.
void TMancalaSeed::MoveSeed(int32_t from, int32_t to, bool lift, int32_t delayMs, TMancalaSeedSound sound, bool resort) {
    BeginMovement(lift, resort);
    const TPoint target = TakeTargetPoint();
    if (lift) {
        SetPicture(mLitPicture);
        const TPoint p = Lift(from);
        Glide(p, {target.x, target.y + (MancalaLowerRow(from) ? kLift : -kLift)});
        Glide({target.x, target.y + (MancalaLowerRow(from) ? kLift : -kLift)}, target);
    } else {
        // Stores are entered from above and slightly outside: a right store target of (560, 240)
        // gives (570, 170).
        TPoint beside{target.x, target.y + (MancalaLowerRow(to) ? kLift : -kLift)};
        if (to == kMancalaRightStore)
            beside = {target.x + 10, target.y - 70};
        else if (to == kMancalaLeftStore)
            beside = {target.x - 10, target.y - 70};
        AddStep(new TMoveToStep(beside.x, beside.y));
        if (delayMs > 0)
            AddStep(new TDelayStep(delayMs));
        Glide(beside, target);
    }
    if (sound == TMancalaSeedSound::kDeal)
        AddStep(new TPlaySoundStep(kMancalaDropSoundMany));
    else if (sound == TMancalaSeedSound::kDrop)
        DropSound();
    FinishUp(target, resort);
}

void TMancalaSeed::Sow(int32_t from, int32_t to, int32_t order, int32_t, bool animate) {
    BeginMovement(animate, true);
    // Even without animation the landing goes through the script, so the restacking and the end
    // report still happen.
    if (!animate) {
        FinishUp(TakeTargetPoint(), true);
        return;
    }
    if (to == kMancalaRightStore)
        ToRightStore(from, order, true);
    else if (to == kMancalaLeftStore)
        ToLeftStore(from, order, true);
    else if (MancalaLowerRow(from) == MancalaLowerRow(to))
        SameRow(from, order);
    else
        OtherRow(from, order);
}

void TMancalaSeed::SameRow(int32_t from, int32_t order) {
    const TPoint target = TakeTargetPoint();
    TPoint p = Lift(from);
    const bool lower = MancalaLowerRow(from);
    if (order > 7) {
        // A lap has 13 places, as the opponent's store is skipped. From pit 2, stone 11 lands in
        // pit 0: (2 + 11) / 13 = 1 lap. From pit 9, stone 11 lands in pit 7: (9 + 11 - 7) / 13 =
        // 1.
        const int32_t laps = lower ? (from + order) / 13 : (from + order - 7) / 13;
        for (int32_t i = 0; i < laps; ++i)
            p = lower ? AroundLeft(AroundRight(p)) : AroundRight(AroundLeft(p));
    }
    const TPoint above{target.x, target.y + (lower ? kLift : -kLift)};
    Glide(p, above);
    Glide(above, target);
    DropSound();
    FinishUp(target, true);
}

void TMancalaSeed::OtherRow(int32_t from, int32_t order) {
    const TPoint target = TakeTargetPoint();
    TPoint p = Lift(from);
    const bool lower = MancalaLowerRow(from);
    // One swing already reaches the other row, so the laps below start from there and end there.
    p = lower ? AroundRight(p) : AroundLeft(p);
    if (order > 14) {
        // From pit 2, stone 5 reaches pit 7 without a lap; stone 18 reaches it again after (2 + 18
        // - 7) / 13 = 1.
        const int32_t laps = lower ? (from + order - 7) / 13 : (from + order - 14) / 13;
        for (int32_t i = 0; i < laps; ++i)
            p = lower ? AroundRight(AroundLeft(p)) : AroundLeft(AroundRight(p));
    }
    const TPoint near{target.x, target.y + (lower ? -kLift : kLift)};
    Glide(p, near);
    Glide(near, target);
    DropSound();
    FinishUp(target, true);
}

void TMancalaSeed::ToRightStore(int32_t from, int32_t order, bool laps) {
    const TPoint target = TakeTargetPoint();
    TPoint p = Lift(from);
    if (laps && order >= 14) {
        // From pit 2, stone 4 enters the store directly and stone 17 after (2 + 17 - 6) / 13 = 1
        // lap.
        const int32_t count = (from + order - 6) / 13;
        for (int32_t i = 0; i < count; ++i)
            p = AroundLeft(AroundRight(p));
    }
    const TPoint end{kMancalaRightEndX, p.y};
    Curve(p, end, 1, 1, 9, 9);
    const TPoint top{kMancalaRightArcX, target.y - kLift};
    Arc(end, top, 15, 90, 0);
    // h is the radius of the circle whose diameter joins end and top, and 525 is its centre's x,
    // so the last curve starts at its rightmost point. With p.y 350 and target.y 240, h is 83.8
    // and the start is (608, 270).
    const double h = std::hypot(double(end.x - top.x), double(end.y - top.y)) / 2;
    Curve({int32_t(525 + h), (target.y - kLift + p.y) / 2}, target, 1, 1, 1, 1);
    DropSound();
    FinishUp(target, true);
}

void TMancalaSeed::ToLeftStore(int32_t from, int32_t order, bool laps) {
    const TPoint target = TakeTargetPoint();
    TPoint p = Lift(from);
    if (laps && order >= 14) {
        const int32_t count = (from + order - 13) / 13;
        for (int32_t i = 0; i < count; ++i)
            p = AroundRight(AroundLeft(p));
    }
    const TPoint end{kMancalaLeftEndX, p.y};
    Curve(p, end, 1, 1, 9, 9);
    const TPoint bottom{kMancalaLeftArcX, target.y + kLift};
    Arc(end, bottom, 165, 270, 0);
    const double h = std::hypot(double(end.x - bottom.x), double(end.y - bottom.y)) / 2;
    // Mirror of the right store: 115 lies midway between 140 and 90, and h is subtracted to reach
    // the circle's leftmost point.
    Curve({int32_t(115 - h), (target.y + kLift + p.y) / 2}, target, 1, 1, 1, 1);
    DropSound();
    FinishUp(target, true);
}

// Passing false for laps makes the flight direct, whatever the order.
void TMancalaSeed::FlyToRightStore(int32_t from, int32_t order, bool lift) {
    BeginMovement(lift, true);
    ToRightStore(from, order, false);
}

void TMancalaSeed::FlyToLeftStore(int32_t from, int32_t order, bool lift) {
    BeginMovement(lift, true);
    ToLeftStore(from, order, false);
}

// When `hop` is false nothing is queued, so this call brings no end notice and no count.
void TMancalaSeed::Hop(int32_t order, bool hop) {
    if (!hop)
        return;
    mCountNotice = true;
    mMoving = true;
    const TPoint p = Position();
    AddStep(new TSetPictureStep(mLitPicture));
    Glide(p, {p.x, p.y - kLift});
    // An empty loop serves as the pause; order 3 holds the stone up for 750 ms.
    auto* pause = new TLoopMarkStep(order * 250);
    AddStep(pause);
    AddStep(new TLoopStep(pause));
    Glide({p.x, p.y - kLift}, p);
    DropSound();
    AddRestingStep(new TMoveToStep(p.x, p.y));
    AddStep(new TSetPictureStep(mNormalPicture));
}
