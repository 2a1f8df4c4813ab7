/*
 * Turns a man's change of location into queued script steps, and turns mouse presses on it into
 * picks for the play pane. GoTo chooses an animation by destination and the subclass appends its
 * steps, working from the old mLocation, which GoTo replaces only afterwards. When the script
 * ends, Notify clears the movement flags, reports the arrival and may post a message that reorders
 * the man in its layer. Finish cuts a script short by jumping to the resting step remembered in
 * mResting. Presses go through Trigger to a clicker or dragger, which suspends the board and
 * resumes it on release or cancel.
 */
#include "games/morris/T9mmPiece.h"

#include "engine/foundation/Random.h"
#include "engine/media/SoundChannel.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Layer.h"
#include "engine/stage/MoveSteps.h"
#include "framework/LevelRecord.h"
#include "games/morris/T9mmBoard.h"
#include "games/morris/T9mmPlayPane.h"
#include "games/morris/T9mmScene.h"
#include "games/morris/T9mmTeachers.h"

// Runs the man's OnDeferredMessage once the current message has been handled.
class T9mmPieceMessage : public TDeferredCall {
public:
    explicit T9mmPieceMessage(T9mmPiece* man) : mMan(man) {}
    void Run() override {
        // Forgotten before the handler runs, so that the man's destructor does not cancel a call
        // already under way and a later script end can post a new one.
        mMan->MessageRan();
        mMan->OnDeferredMessage(k9mmPieceMessageCode);
    }
    T9mmPiece* Man() const { return mMan; }

private:
    // Not owned. The man's destructor cancels the queued call, so this pointer does not outlive
    // the man in the queue.
    T9mmPiece* mMan;
};

namespace {

constexpr TPoint kOff{20000, 20000};
constexpr double kScreenMsPerPixel = 7;

// The outermost edge counts as off the screen: {0, 100} is off, {1, 1} is on.
bool OffScreen(TPoint p) { return p.x < 1 || p.y < 1 || p.x > 639 || p.y > 479; }
TPoint Minus(TPoint p, TPoint q) { return {p.x - q.x, p.y - q.y}; }

bool IsHand(int32_t location) { return location == k9mmHand1 || location == k9mmHand2; }
bool IsLostPile(int32_t location) { return location == k9mmLost1 || location == k9mmLost2; }

} // namespace

// ---- the base ----------------------------------------------------------------------------------

T9mmPiece::T9mmPiece(TBitmapLayer* layer, T9mmScene& scene, int32_t homeHand)
        : TScriptedSprite(layer, kOffScreen, kOffScreen, 0), mScene(scene), mLocation(homeHand), mHomeHand(homeHand) {}

T9mmPiece::~T9mmPiece() {
    // Set before the tracker is cancelled, because the dragger's OnCancel reads it to leave a man
    // alone that is being destroyed.
    mDying = 1;
    CancelMouseTrackerOf(this);
    // The queued call holds a bare pointer to this man and would run on a destroyed object if left
    // in the queue.
    if (mMessage)
        CancelDeferredCall(mMessage);
}

// The picture is set before its size is read, and the hotspot is the centre rounded down: a 41 by
// 30 picture gives {20, 15}.
void T9mmPiece::SetPictures(int32_t normal, int32_t lit, int32_t firstFrame, int32_t lastFrame, int32_t dropSound) {
    mNormal = normal;
    mLit = lit;
    mFirstFrame = firstFrame;
    mLastFrame = lastFrame;
    mDropSound = dropSound;
    SetPicture(normal);
    const TExtent size = GetPictureSize();
    mHotspot = {size.x / 2, size.y / 2};
}

// mHome keeps the hotspot's point while MoveTo takes the picture's corner. With home {100, 200}
// and hotspot {20, 15} the man moves to {80, 185}.
void T9mmPiece::SetHome(TPoint point) {
    mHome = point;
    MoveTo(point.x - mHotspot.x, point.y - mHotspot.y);
}

// Works from the logical location, not from where the sprite is drawn. A second GoTo queued behind
// a running one therefore starts where the first will end.
TPoint T9mmPiece::From() const { return Minus(mScene.GetLocationPosition(mLocation, this), mHotspot); }

TPoint T9mmPiece::Target(int32_t location) const { return Minus(mScene.GetLocationPosition(location, this), mHotspot); }

// The mark and the loop step enclose the frame cycle and the path. Callers pass the path's own
// Duration() as pathMs, so that the loop and the path cover the same time.
void T9mmPiece::Travel(TScriptStep* path, int32_t pathMs, int32_t frameSound, int32_t period) {
    auto* mark = new TLoopMarkStep(pathMs);
    AddStep(mark);
    AddStep(new TFrameCycleStep(mFirstFrame, mLastFrame, frameSound, period, 1));
    AddStep(path);
    AddStep(new TLoopStep(mark));
}

void T9mmPiece::Land(int32_t picture, TPoint at) { AddRestingStep(new TSetPictureAtStep(picture, at.x, at.y)); }

// Each call replaces the remembered step, so with several requests queued Finish jumps to the rest
// of the last one. The pointer is only borrowed from the script, and Notify and ResetAnimation
// drop it.
void T9mmPiece::AddRestingStep(TScriptStep* step) {
    AddStep(step);
    mResting = step;
}

// Any hand is replaced by the man's own: a man of k9mmHand1 sent to k9mmHand2 goes to k9mmHand1.
// Without animation, a behavior other than kNoBehaviorId marks the move by lighting the man for a
// moment.
void T9mmPiece::GoTo(int32_t location, int32_t behavior, int32_t animate) {
    mMoving = 1;
    if (IsHand(location)) {
        location = mHomeHand;
        // Tells Notify not to post the layer message when this journey ends.
        mGoingHome = 1;
    } else {
        mGoingHome = 0;
    }
    if (Layer())
        Layer()->MoveItemToFirst(this);
    if (animate) {
        if (location >= 0 && location < k9mmPointCount)
            AnimateToPoint(location, behavior);
        else if (location == k9mmHand1)
            AnimateToHand24();
        else if (location == k9mmHand2)
            AnimateToHand25();
        else
            AnimateToLostPile();
    } else {
        const TPoint target = Target(location);
        const bool marked = behavior != kNoBehaviorId;
        // A marked move to a hand or pile lights the man where it stands for 500 ms and then
        // shifts it. A marked move to a point shifts it first and lights it there. A captured man
        // is shifted without lighting.
        if ((IsHand(location) || IsLostPile(location)) && marked && behavior != k9mmBehaviorCapturedMan) {
            AddStep(new TSetPictureStep(mLit));
            AddStep(new TDelayStep(500));
            Land(mNormal, target);
        } else {
            // Takes effect at once instead of waiting its turn in the script.
            MoveTo(target.x, target.y);
            if (location >= 0 && location < k9mmPointCount && marked) {
                AddStep(new TSetPictureStep(mLit));
                AddStep(new TDelayStep(500));
                AddRestingStep(new TSetPictureStep(mNormal));
            }
        }
        // Gives even an unmarked move one step to run, so that a script end can reach Notify and
        // clear mMoving.
        AddStep(new TSetPictureStep(mNormal));
    }
    // Has to come last, because the animations above read the old location through From() and
    // mLocation to find their start.
    mLocation = location;
}

// Both notices mean the man has come to rest; other codes go to the base class only. The order
// below matters, since the scene and the pane may react by starting something new.
void T9mmPiece::Notify(int32_t code) {
    TScriptedSprite::Notify(code);
    if (code != kScriptEndedNotice && code != kItemAsleepNotice)
        return;
    if (mGoingHome) {
        mGoingHome = 0;
    } else if (!mMessage) {
        // At most one message is pending; further script ends before it runs share it.
        mMessage = new T9mmPieceMessage(this);
        mMessage->Post();
    }
    if (mMoving) {
        // Cleared before the callbacks, so that a movement started by one of them keeps its own
        // flag.
        mMoving = 0;
        if (mArrivalNotice) {
            // Taken out before the call, so a code set by the handler is kept for the next
            // arrival.
            const int32_t code2 = mArrivalNotice;
            mArrivalNotice = 0;
            mScene.OnPieceArrived(code2);
        }
        mScene.Pane().OnAnimationDone();
    }
    mResting = nullptr;
}

// If a new script has started since the message was posted, the man keeps its place in the layer
// for now.
void T9mmPiece::OnDeferredMessage(uint32_t code) {
    if (code != k9mmPieceMessageCode || IsRunning())
        return;
    if (Layer())
        Layer()->MoveItemAfter(this, nullptr);
    Refresh(true);
    mScene.Pane().RepaintNow();
}

void T9mmPiece::Finish() {
    if (!IsRunning())
        return;
    // In a fresh script from Flash the lit picture is step 0, the delay step 1 and the resting
    // picture step 2, so the jump goes to 2. Without a resting step it goes past the last step.
    // Steps behind the resting one still get their turn.
    const int32_t index = mResting ? FindStep(mResting) : -1;
    SetStepIndex(index >= 0 ? index : Script().StepCount());
    FastForward();
}

// Ends a stay-lit Flash. ResetAnimation also shows the normal picture but leaves mStayLit as it
// is.
void T9mmPiece::ShowNormal() {
    mStayLit = 0;
    SetPicture(mNormal);
}

void T9mmPiece::ResetAnimation() {
    Script().SilenceSound();
    SetPicture(mNormal);
    mResting = nullptr;
}

// Sets mMoving although the location stays the same, so the pane hears of the end just as it does
// after a journey. Staying lit ignores the delay and leaves no resting step.
void T9mmPiece::Flash(int32_t behavior, int32_t delay) {
    mMoving = 1;
    if (behavior == k9mmBehaviorStayLit) {
        mStayLit = 1;
        AddStep(new TSetPictureStep(mLit));
        return;
    }
    AddStep(new TSetPictureStep(mLit));
    AddStep(new TDelayStep(delay));
    AddRestingStep(new TSetPictureStep(mNormal));
}

// Returns 1 whether or not the man may be picked. In the four capture states a press only chooses
// a man, so a click is tracked; in any other state the man is dragged.
int32_t T9mmPiece::Trigger(const TMouseEvent& event) {
    T9mmPlayPane& pane = mScene.Pane();
    if (!pane.CanPickPiece(this, event))
        return 1;
    const int32_t state = pane.TeacherState();
    if (state == k9mmTeacherChildCaptures || state == k9mmTeacherComputerCaptures || state == k9mmTeacherPlayer1Captures ||
        state == k9mmTeacherPlayer2Captures) {
        new T9mmPieceClicker(this, event);
    } else {
        new T9mmPieceDragger(this, event);
        OnDragStarted();
    }
    return 1;
}

// ---- levels 1-5: slide and hop ---------------------------------------------------------------

T9mmPiece1to5::T9mmPiece1to5(TBitmapLayer* layer, T9mmScene& scene, int32_t homeHand) : T9mmPiece(layer, scene, homeHand) {
    if (homeHand == k9mmHand1)
        SetPictures(15009, 15039, 15003, 15004, 15012);
    else
        SetPictures(15020, 15038, 15014, 15015, 15012);
}

// The start depends on where the man leaves from: its point on the board, its home, a fixed entry
// spot for k9mmHand2, or a random spot at height 200 for a lost pile.
void T9mmPiece1to5::AnimateToPoint(int32_t point, int32_t behavior) {
    TPoint start = From();
    if (mLocation == k9mmHand1) {
        start = Minus(mHome, mHotspot);
    } else if (mLocation == k9mmHand2) {
        start = {168, 289};
        T9mmBoard* board = mScene.Pane().Board9mm();
        const bool twoPlayer = board && board->LevelRecord().twoPlayer;
        // Only here is the hop from the pile shown. It ends on the very spot where the slide
        // begins, so the two join up; otherwise the man simply starts sliding from there.
        if (twoPlayer || behavior == 0x7FFFFFFE) {
            const TPoint pile = mScene.GetHandCount() < 1 ? TPoint{38, 393} : TPoint{15, 387};
            AddStep(new TPlaySoundStep(15011));
            auto* hop = new TBallisticMoveStep(pile, start, 0, 5);
            Travel(hop, hop->Duration(), 0, 100);
            AddStep(new TMoveToStep(kOff.x, kOff.y));
        }
    } else if (mLocation == k9mmLost1) {
        start = Minus({400 + RandomBelow(110), 200}, mHotspot);
    } else if (mLocation == k9mmLost2) {
        start = Minus({235 + RandomBelow(20), 200}, mHotspot);
    }
    const TPoint target = Target(point);
    auto* slide = new TScreenMoveStep(start, target, kScreenMsPerPixel);
    Travel(slide, slide->Duration(), 15005, 100);
    AddStep(new TPlaySoundStep(15012));
    Land(mNormal, target);
}

void T9mmPiece1to5::AnimateToHand24() {
    const TPoint from = From();
    const TPoint target = Minus(mHome, mHotspot);
    // A start off the screen is skipped, since the slide could otherwise cross thousands of pixels
    // out of sight.
    if (!OffScreen(from)) {
        auto* slide = new TScreenMoveStep(from, target, kScreenMsPerPixel);
        Travel(slide, slide->Duration(), 15005, 100);
    }
    Land(mNormal, target);
}

// Unlike a man of k9mmHand1, which rests at mHome, this one ends parked at kOff. The slide and the
// hop share the drop point, so the path has no gap.
void T9mmPiece1to5::AnimateToHand25() {
    const TPoint from = From();
    if (!OffScreen(from)) {
        const TPoint drop = Minus({182, 380}, mHotspot);
        auto* slide = new TScreenMoveStep(from, drop, kScreenMsPerPixel);
        Travel(slide, slide->Duration(), 15005, 100);
        AddStep(new TPlaySoundStep(15011));
        auto* hop = new TBallisticMoveStep(drop, Minus({40, 395}, mHotspot), 0, 5);
        Travel(hop, hop->Duration(), 0, 100);
        AddStep(new TMoveToStep(kOff.x, kOff.y));
        AddStep(new TPlaySoundStep(15004));
    }
    Land(mNormal, kOff);
}

void T9mmPiece1to5::AnimateToLostPile() {
    // Chosen by the man's own hand, not by the pile it was sent to.
    const bool near = mHomeHand == k9mmHand1;
    const TPoint mid = Minus(near ? TPoint{400 + RandomBelow(110), 232} : TPoint{235 + RandomBelow(20), 232}, mHotspot);
    auto* slide = new TScreenMoveStep(From(), mid, kScreenMsPerPixel);
    Travel(slide, slide->Duration(), 15005, 100);
    // The two sides mirror each other: with 10 drawn, a near man is thrown 35 pixels to the right
    // of mid and a far one 35 to the left.
    const TPoint end = near ? TPoint{mid.x - RandomBelow(30) + 45, 220} : TPoint{mid.x + RandomBelow(30) - 45, 220};
    AddStep(new TPlaySoundStep(15013));
    auto* throwOff = new TBallisticMoveStep(mid, end, 100 + RandomBelow(10), 10);
    Travel(throwOff, throwOff->Duration(), 0, 100);
    // Hiding is the resting step, so Finish leaves the man out of sight; the step after it readies
    // the normal picture for its return.
    AddRestingStep(new THideStep);
    AddStep(new TSetPictureStep(mNormal));
}

// ---- levels 6-8: thrown in arcs ----------------------------------------------------------------

T9mmPiece6to8::T9mmPiece6to8(TBitmapLayer* layer, T9mmScene& scene, int32_t homeHand) : T9mmPiece(layer, scene, homeHand) {
    if (homeHand == k9mmHand1)
        SetPictures(15032, 15041, 15029, 15032, 15027);
    else
        SetPictures(15028, 15040, 15025, 15028, 15027);
}

// The frame pair is swapped only when the direction changes and stays swapped for later arcs. A
// man starts facing right, so a first arc from x 100 to 50 swaps it and a second leftward one does
// not. Equal x counts as left. Travel takes the pair at once, so arcs already queued keep their
// own order.
void T9mmPiece6to8::Arc(TPoint from, TPoint to, int32_t height, double factor) {
    const bool right = to.x > from.x;
    if (right != (mFacingRight != 0)) {
        std::swap(mFirstFrame, mLastFrame);
        mFacingRight = right ? 1 : 0;
    }
    auto* arc = new TBallisticMoveStep(from, to, height, factor);
    Travel(arc, arc->Duration(), 15026, 25);
}

void T9mmPiece6to8::AnimateToPoint(int32_t point, int32_t) {
    TPoint start = From();
    if (IsLostPile(mLocation)) {
        const int32_t y = 80 + RandomBelow(40);
        start = Minus({320 + RandomBelow(150), y}, mHotspot);
    } else if (IsHand(mLocation)) {
        start = Minus(mHome, mHotspot);
    }
    const TPoint target = Target(point);
    Arc(start, target, 0, 2);
    AddStep(new TPlaySoundStep(15027));
    Land(mNormal, target);
}

// Serves both hands, since men of this kind rest at mHome whichever hand they belong to.
void T9mmPiece6to8::AnimateToHome() {
    const TPoint target = Minus(mHome, mHotspot);
    TPoint start = From();
    if (IsLostPile(mLocation)) {
        const int32_t y = 80 + RandomBelow(40);
        start = Minus({320 + RandomBelow(150), y}, mHotspot);
    } else if (IsHand(mLocation)) {
        // Already resting in its hand: it lands where it is, and the end is still reported.
        Land(mNormal, target);
        return;
    }
    Arc(start, target, 0, 2);
    AddStep(new TPlaySoundStep(15027));
    Land(mNormal, target);
}

void T9mmPiece6to8::AnimateToLostPile() {
    const TPoint from = From();
    const TPoint mid = Minus({430 + RandomBelow(60), 140}, mHotspot);
    Arc(from, mid, 0, 2);
    AddStep(new TPlaySoundStep(15036));
    // Carries on in the direction of the first arc, so the frames need no second swap: from x 200
    // by way of 440 the man ends at 500.
    const TPoint end{mid.x > from.x ? mid.x + 60 : mid.x - 60, 65};
    Arc(mid, end, 60 + RandomBelow(10), 4);
    AddStep(new TPlaySoundStep(RandomBelow(2) ? 15029 : 15007));
    AddRestingStep(new THideStep);
    AddStep(new TSetPictureStep(mNormal));
}

// ---- levels 9-10: vanish and reappear ----------------------------------------------------------

namespace {
constexpr int32_t kBlinkMs = 150;
}

T9mmPiece9to10::T9mmPiece9to10(TBitmapLayer* layer, T9mmScene& scene, int32_t homeHand) : T9mmPiece(layer, scene, homeHand) {
    // The frame range is 0 because this kind never calls Travel; its look comes from the vanish
    // and appear pictures.
    if (homeHand == k9mmHand1) {
        SetPictures(15034, 15043, 0, 0, 15031);
        mVanish1 = 15062;
        mVanish2 = 15063;
        mAppear = 15055;
    } else {
        SetPictures(15033, 15042, 0, 0, 15031);
        mVanish1 = 15060;
        mVanish2 = 15061;
        mAppear = 15054;
    }
}

// The delay is ignored in favour of kBlinkMs, so a full flash takes three delays, 450 ms. Staying
// lit ends on the mAppear picture instead of mLit.
void T9mmPiece9to10::Flash(int32_t behavior, int32_t) {
    mMoving = 1;
    AddStep(new TSetPictureStep(mLit));
    AddStep(new TDelayStep(kBlinkMs));
    AddStep(new TSetPictureStep(mAppear));
    AddStep(new TDelayStep(kBlinkMs));
    if (behavior == k9mmBehaviorStayLit) {
        mStayLit = 1;
        return;
    }
    AddStep(new TSetPictureStep(mLit));
    AddStep(new TDelayStep(kBlinkMs));
    AddRestingStep(new TSetPictureStep(mNormal));
}

void T9mmPiece9to10::Vanish() {
    AddStep(new TSetPictureStep(mVanish1));
    AddStep(new TDelayStep(kBlinkMs));
    AddStep(new TSetPictureStep(mVanish2));
    AddStep(new TDelayStep(kBlinkMs));
    AddStep(new THideStep);
}

// Records no resting step, so a caller has to follow it with Land to give Finish a place to jump
// to.
void T9mmPiece9to10::Appear(TPoint target) {
    AddStep(new TSetPictureStep(mLit));
    AddStep(new TMoveToStep(target.x, target.y));
    AddStep(new TDelayStep(kBlinkMs));
    AddStep(new TSetPictureStep(mAppear));
    AddStep(new TDelayStep(kBlinkMs));
    AddStep(new TSetPictureStep(mLit));
    AddStep(new TDelayStep(kBlinkMs));
}

void T9mmPiece9to10::AnimateToPoint(int32_t point, int32_t) {
    const TPoint target = Target(point);
    // Only a man standing on the board vanishes first; one from a hand or a pile goes straight to
    // appearing.
    if (mLocation >= 0 && mLocation < k9mmPointCount)
        Vanish();
    Appear(target);
    // Shows the man at rest before the sound starts. Land then repeats the same picture and place
    // behind the sound, so Finish jumps past the sound.
    AddStep(new TSetPictureAtStep(mNormal, target.x, target.y));
    AddStep(new TPlaySoundStep(15031));
    Land(mNormal, target);
}

void T9mmPiece9to10::AnimateToHome() {
    const TPoint target = Minus(mHome, mHotspot);
    if (mLocation >= 0 && mLocation < k9mmPointCount) {
        AddStep(new TPlaySoundStep(15032));
        Vanish();
    }
    Appear(target);
    Land(mNormal, target);
}

// Spelled out instead of calling Vanish, because the pictures stay longer, 250 ms each, and the
// hide must be the resting step.
void T9mmPiece9to10::AnimateToLostPile() {
    AddStep(new TPlaySoundStep(15032));
    AddStep(new TSetPictureStep(mVanish1));
    AddStep(new TDelayStep(250));
    AddStep(new TSetPictureStep(mVanish2));
    AddStep(new TDelayStep(250));
    AddRestingStep(new THideStep);
    AddStep(new TSetPictureStep(mNormal));
}

void T9mmPiece9to10::OnDragStarted() {
    Script().SilenceSound();
    Script().PlaySound(15033);
}

// ---- trackers ------------------------------------------------------------------------------------

T9mmPieceDragger::T9mmPieceDragger(T9mmPiece* man, const TMouseEvent& press) : TSpriteDragTracker(man, press, true), mMan(man) {
    SetBounds({0, 0, 640, 480});
}

// The suspension must be matched by a resume, which OnEnd and OnCancel each do.
void T9mmPieceDragger::OnBegin(const TMouseEvent& event) {
    if (T9mmBoard* board = mMan->Scene().Pane().Board9mm())
        board->SuspendEverything();
    TSpriteDragTracker::OnBegin(event);
}

void T9mmPieceDragger::OnEnd(const TMouseEvent& event) {
    TSpriteDragTracker::OnEnd(event);
    T9mmPiece* man = mMan;
    // Let go before anything else runs, so that a later end or cancel finds no man and does not
    // act on it twice.
    mMan = nullptr;
    if (!man)
        return;
    T9mmPlayPane& pane = man->Scene().Pane();
    // Comes before DropPiece, so that it cannot wipe the picture or resting step of a movement the
    // drop starts.
    man->ResetAnimation();
    if (T9mmBoard* board = pane.Board9mm())
        board->ResumeEverything();
    pane.DropPiece(man, event);
    PlayPoolSound(man->DropSound());
}

void T9mmPieceDragger::OnCancel() {
    TSpriteDragTracker::OnCancel();
    T9mmPiece* man = mMan;
    mMan = nullptr;
    if (!man)
        return;
    T9mmPlayPane& pane = man->Scene().Pane();
    if (T9mmBoard* board = pane.Board9mm())
        board->ResumeEverything();
    // The board is resumed even for a dying man, but the man itself must not be given new steps
    // while it is being destroyed.
    if (man->IsDying())
        return;
    man->ResetAnimation();
    pane.SnapBack(man);
}

T9mmPieceClicker::T9mmPieceClicker(T9mmPiece* man, const TMouseEvent& press)
        : TSpriteClickTracker(press, man, man->NormalPicture(), man->LitPicture()), mMan(man) {}

void T9mmPieceClicker::OnBegin(const TMouseEvent& event) {
    if (T9mmBoard* board = mMan->Scene().Pane().Board9mm())
        board->SuspendEverything();
    TSpriteClickTracker::OnBegin(event);
}

void T9mmPieceClicker::OnEnd(const TMouseEvent& event) {
    // Read before the base class ends the tracking, which might change the answer.
    const bool onMan = IsInside();
    TSpriteClickTracker::OnEnd(event);
    T9mmPiece* man = mMan;
    mMan = nullptr;
    if (!man)
        return;
    man->SetPicture(man->NormalPicture());
    T9mmPlayPane& pane = man->Scene().Pane();
    if (T9mmBoard* board = pane.Board9mm())
        board->ResumeEverything();
    // A release away from the man only puts its normal picture back and resumes the board; nothing
    // is captured.
    if (onMan)
        pane.DropPiece(man, event);
}

// Needs no IsDying test, since it uses the man only to reach the pane.
void T9mmPieceClicker::OnCancel() {
    TSpriteClickTracker::OnCancel();
    T9mmPiece* man = mMan;
    mMan = nullptr;
    if (!man)
        return;
    T9mmPlayPane& pane = man->Scene().Pane();
    if (T9mmBoard* board = pane.Board9mm())
        board->ResumeEverything();
}
