/*
 * Builds the scripts that drop, highlight and remove stones for the three level groups, and lets
 * the mouse carry the child's stone. A script's end arrives in Notify and a removal 'ANIM's end in
 * OnRemovalAnimEnded; the flags mAnimating and mAnimCounted let each be reported to the scene
 * once. Reordering the layer after a script and freeing a finished 'ANIM' are posted as messages,
 * so they happen after the notice has returned. FinishAnimation jumps to the recorded final step,
 * so an animation cut short still leaves the stone with its closing picture or hidden.
 */
#include "games/gomoku/GomokuStone.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animation.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/media/SoundChannel.h"
#include "engine/stage/Layer.h"
#include "engine/stage/MoveSteps.h"
#include "framework/Board.h"
#include "games/gomoku/GomokuBoard.h"
#include "games/gomoku/GomokuDrawnScene.h"
#include "games/gomoku/GomokuSceneResources.h"
#include "games/gomoku/GomokuScreenController.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"

namespace gomoku_stone {

// The sprite shows the picture with its centre on the point.
void ShowCentredOn(TSprite& sprite, int32_t pictureId, TPoint centre) {
    // Halves are rounded down: a 37 by 37 picture centred on (70, 137) has its corner at (52,
    // 119). A missing picture counts as size zero, so the corner lands on the centre itself.
    std::unique_ptr<TPictureRef> picture = sprite.MakePicture(pictureId);
    TExtent size{0, 0};
    if (picture && picture->Id() != 0)
        size = picture->Entry()->Size();
    sprite.SetPictureHandleAt(std::move(picture), centre.x - size.x / 2, centre.y - size.y / 2);
}

// Null when the scene has no controller, so callers test the result.
CBoard* BoardOf(const TGomokuDrawnScene& scene) {
    TGomokuInputController* controller = scene.Controller();
    return controller ? controller->GomokuBoard() : nullptr;
}

} // namespace gomoku_stone

using gomoku_stone::ShowCentredOn;

// A target that is not a sprite is left alone, and the step still returns 1 like any other.
int32_t TGomokuCentredPictureStep::Execute(TStepScript& script) {
    if (auto* sprite = dynamic_cast<TSprite*>(&script.Target()))
        ShowCentredOn(*sprite, mPictureId, mCentre);
    return 1;
}

void TGomokuStoneMessage::Run() {
    TGomokuGamePiece* stone = mStone;
    if (!stone)
        return;
    // A null stone means the message was disarmed by the stone's destructor. The link is cut and
    // the message unlisted before the stone acts on it, so the stone no longer holds a pointer to
    // a message that has run.
    mStone = nullptr;
    stone->MessageRan(this);
    stone->OnMessage(mCode);
}

void TGomokuRemovalAnim::Run() {
    // The 'ANIM' is loaded on the first run, after the random wait set in PlayAnimation. The flag
    // is set before loading, so a failed load is not tried again.
    if (!mLoaded) {
        mLoaded = true;
        try {
            LoadAnimation(kAnimType, mAnimId, true);
        } catch (CException& error) {
            // Nothing queued: the run below reports the end at once.
            platform::DebugPrint("TGomokuGamePiece::PlayAnimation(): %d: %s", mAnimId, error.what());
        }
    }
    TAnimatedSprite::Run();
}

void TGomokuRemovalAnim::Notify(int32_t code) {
    TAnimatedSprite::Notify(code);
    if (code == kQueueEndedNotice)
        mStone.OnRemovalAnimEnded();
}

// ---- the base --------------------------------------------------------------------------------

TGomokuGamePiece::TGomokuGamePiece(TGomokuDrawnScene& scene, TBitmapLayer* layer, int32_t kind)
        : TScriptedSprite(layer, kGomokuStoneOffScreen, kGomokuStoneOffScreen, 0), mScene(scene), mKind(kind) {}

// The order matters. mDying goes up first, so notices raised during teardown are ignored and
// OnCancel does not discard this stone again; the cleared flags keep the scene from being told of
// an end. Posted messages hold a bare pointer to the stone and must be disarmed before it goes.
TGomokuGamePiece::~TGomokuGamePiece() {
    mDying = true;
    mAnimating = false;
    mAnimCounted = false;
    for (TGomokuStoneMessage* message : mMessages)
        message->Disarm();
    mMessages.clear();
    CancelMouseTrackerOf(this);
    mAnim.reset();
}

void TGomokuGamePiece::SetPictures(int32_t start, int32_t final, int32_t firstDrop, int32_t lastDrop, int32_t landing) {
    mStart = start;
    mFinal = final;
    mFirstDrop = firstDrop;
    mLastDrop = lastDrop;
    mLanding = landing;
}

void TGomokuGamePiece::ShowCentred(int32_t pictureId, TPoint centre) { ShowCentredOn(*this, pictureId, centre); }

// The inverse of ShowCentredOn for the picture now shown, with the same rounding: a corner at 52
// and a width of 37 give 70.
TPoint TGomokuGamePiece::Centre() const {
    const TExtent size = GetPictureSize();
    return {Position().x + size.x / 2, Position().y + size.y / 2};
}

void TGomokuGamePiece::SetFinalStep(TScriptStep* step) { mFinalStep = step; }

// Both ends are included, and a first frame of 0 means there are none. Frames 29171 to 29175 at
// 200 ms make ten steps lasting one second.
void TGomokuGamePiece::AddFrames(int32_t first, int32_t last, TPoint centre, int32_t ms) {
    if (first == 0)
        return;
    for (int32_t id = first; id <= last; ++id) {
        AddStep(new TGomokuCentredPictureStep(id, centre));
        AddStep(new TDelayStep(ms));
    }
}

// Setting mAnimating makes the script's end report to the scene; the count itself is not raised
// here. For an opponent's stone on a 9-line board at levels 1-5, five frames of 200 ms and a 300
// ms landing precede the final picture. Without animation, the start picture stands for 300 ms
// instead.
void TGomokuGamePiece::StartDrop(TPoint centre, int32_t animate) {
    mAnimating = true;
    if (animate) {
        AddFrames(mFirstDrop, mLastDrop, centre, kGomokuDropFrameMs);
        if (mLanding != 0) {
            AddStep(new TGomokuCentredPictureStep(mLanding, centre));
            AddStep(new TDelayStep(kGomokuLandingMs));
        }
    } else {
        if (Layer())
            Layer()->MoveItemAfter(this, nullptr);
        AddStep(new TGomokuCentredPictureStep(mStart, centre));
        AddStep(new TDelayStep(kGomokuLandingMs));
    }
    AddFinalStep(new TGomokuCentredPictureStep(mFinal, centre));
}

void TGomokuGamePiece::Highlight(int32_t durationMs) {
    mAnimating = true;
    // Taken now, while the current picture is still showing, because the start and final pictures
    // may differ in size and both must share this centre.
    const TPoint centre = Centre();
    AddStep(new TGomokuCentredPictureStep(mStart, centre));
    AddStep(new TDelayStep(durationMs));
    AddFinalStep(new TGomokuCentredPictureStep(mFinal, centre));
}

// The stone keeps no pointer to the tracker; its destructor ends a drag still in progress through
// CancelMouseTrackerOf.
void TGomokuGamePiece::BeginDrag(const TMouseEvent& press) { new TGomokuStoneDragger(this, press); }

void TGomokuGamePiece::FinishAnimation() {
    if (IsRunning()) {
        // Jumping to the final step skips the remaining frames, waits and sounds but still runs
        // the closing picture or hide. With no final step recorded, the index goes past the last
        // step and nothing more is executed.
        const int32_t index = mFinalStep ? FindStep(mFinalStep) : -1;
        SetStepIndex(index >= 0 ? index : Script().StepCount());
        FastForward();
    }
    if (mAnim) {
        // Stopping reports the queue's end, which tells the scene once.
        mAnim->Stop();
        // Covers a stop that brought no queue-ended notice. The end message posted on the way may
        // still arrive later, and resetting an empty pointer does nothing.
        if (mAnimCounted)
            OnRemovalAnimEnded();
        mAnim.reset();
    }
}

void TGomokuGamePiece::EndCounted() {
    if (!mAnimating)
        return;
    // Cleared before the scene is told, so anything the report sets off finds this animation
    // already ended.
    mAnimating = false;
    mScene.StoneAnimationDone();
}

void TGomokuGamePiece::Notify(int32_t code) {
    TScriptedSprite::Notify(code);
    if (mDying || (code != kScriptEndedNotice && code != kItemAsleepNotice))
        return;
    mFinalStep = nullptr;
    // A drop or highlight that ends sends the stone behind the others, once this notice has
    // returned.
    PostMessage(kGomokuToBackMessage);
    EndCounted();
}

void TGomokuGamePiece::PostMessage(uint32_t code) {
    auto* message = new TGomokuStoneMessage(this, code);
    mMessages.push_back(message);
    message->Post();
}

void TGomokuGamePiece::MessageRan(TGomokuStoneMessage* message) {
    mMessages.erase(std::remove(mMessages.begin(), mMessages.end(), message), mMessages.end());
}

void TGomokuGamePiece::OnMessage(uint32_t code) {
    TBitmapLayer* layer = Layer();
    switch (code) {
    case kGomokuToBackMessage:
        if (layer)
            layer->MoveItemAfter(this, nullptr);
        Refresh(true);
        break;
    case kGomokuToFrontMessage:
        if (layer)
            layer->MoveItemToFirst(this);
        Refresh(true);
        break;
    case kGomokuAnimEndMessage: mAnim.reset(); break;
    default: break;
    }
}

// The result tells whether an end report will follow: 1 when the 'ANIM' was created and
// mAnimCounted set, 0 when the resource is missing and nothing was started.
int32_t TGomokuGamePiece::PlayAnimation(int32_t animId, TPoint point) {
    if (!HasResource(kAnimType, animId)) {
        platform::DebugPrint("TGomokuGamePiece::PlayAnimation(): Missing ELF_ANIM resource: %d", animId);
        return 0;
    }
    auto anim = std::make_unique<TGomokuRemovalAnim>(Layer(), *this, animId);
    anim->MoveTo(point.x, point.y);
    // The stones of a cleared board burst one after another within 400 ms, not all in one frame.
    anim->WakeAfter(RandomBelow(400));
    mAnim = std::move(anim);
    mAnimCounted = true;
    return 1;
}

void TGomokuGamePiece::OnRemovalAnimEnded() {
    // Both the queue's end and FinishAnimation can come here; the flag lets only the first
    // through.
    if (!mAnimCounted)
        return;
    mAnimCounted = false;
    // The 'ANIM' is telling of its end: it goes once that has returned.
    PostMessage(kGomokuAnimEndMessage);
    mScene.StoneAnimationDone();
}

// ---- levels 1-5 --------------------------------------------------------------------------------

TGomokuStone1to5::TGomokuStone1to5(TGomokuDrawnScene& scene, TBitmapLayer* layer, int32_t kind, TPoint centre)
        : TGomokuGamePiece(scene, layer, kind) {
    const int32_t n = scene.Size();
    const TGomokuStonePictureBases& bases = kGomokuStonePictures[0][kind == 2 ? 1 : 0];
    const TGomokuFrameRange drops = kind == 2 ? GomokuDropFrames1to5(n) : TGomokuFrameRange{0, 0};
    // For the opponent on a 9-line board this gives start 29100, final 29040 and landing 29100. A
    // landing base of 0 must stay 0 and not become N, because StartDrop takes any other value as a
    // picture to show.
    SetPictures(n + bases.start, n + bases.final, drops.first, drops.last, bases.landing ? n + bases.landing : 0);
    ShowCentred(mStart, centre);
}

// Two things run side by side: the stone's own script, which plays the sound and hides it, and the
// 'ANIM'. mAnimating is not set here, so the 'ANIM' alone carries the counted end.
int32_t TGomokuStone1to5::StartRemoval(bool withSound) {
    if (Layer())
        Layer()->MoveItemToFirst(this);
    const TPoint centre = Centre();
    if (withSound)
        AddStep(new TPlaySoundStep(kGomokuRemovalSound1to5));
    // Hidden even when the removal is cut short at once.
    AddFinalStep(new THideStep);
    const int32_t animId = kGomokuRemovalAnims[RandomBelow(3)];
    // The point (390, 220) inside the 'ANIM' falls on the stone's centre, so a stone at (70, 137)
    // places it at (-320, -83).
    return PlayAnimation(animId, {centre.x - kGomokuRemovalAnimOffset.x, centre.y - kGomokuRemovalAnimOffset.y});
}

// ---- levels 6-8 --------------------------------------------------------------------------------

TGomokuStone6to8::TGomokuStone6to8(TGomokuDrawnScene& scene, TBitmapLayer* layer, int32_t kind, TPoint centre, bool fromHand,
                                   TPoint hand)
        : TGomokuGamePiece(scene, layer, kind), mFromHand(fromHand), mHand(hand) {
    const int32_t n = scene.Size();
    const TGomokuStonePictureBases& bases = kGomokuStonePictures[1][kind == 2 ? 1 : 0];
    SetPictures(n + bases.start, n + bases.final, 0, 0, 0);
    // A stone thrown from the hand stays at the off-screen position given by the base constructor
    // until its first flight step shows it.
    if (!fromHand)
        ShowCentred(mStart, centre);
}

void TGomokuStone6to8::StartDrop(TPoint centre, int32_t animate) {
    // A stone that does not come from the hand takes the plain drop, whatever the caller asked
    // for.
    if (!mFromHand) {
        TGomokuGamePiece::StartDrop(centre, 0);
        return;
    }
    mAnimating = true;
    AddStep(new TPlaySoundStep(kGomokuFlightSound));
    const int32_t frames = kGomokuFlightFrames.last - kGomokuFlightFrames.first + 1;
    for (int32_t i = 1; i <= kGomokuFlightSteps; ++i) {
        // Multiplying before dividing makes step 7 land exactly on the centre. From (424, 261) to
        // (70, 137), step 1 is at (374, 244). The four flight frames repeat, so step 5 shows 29150
        // again and step 7 shows 29152.
        const TPoint at{mHand.x + (centre.x - mHand.x) * i / kGomokuFlightSteps,
                        mHand.y + (centre.y - mHand.y) * i / kGomokuFlightSteps};
        AddStep(new TGomokuCentredPictureStep(kGomokuFlightFrames.first + (i - 1) % frames, at));
        AddStep(new TDelayStep(kGomokuFlightFrameMs));
    }
    AddFrames(kGomokuLandingFrames.first, kGomokuLandingFrames.last, centre, kGomokuFlightFrameMs);
    AddFinalStep(new TGomokuCentredPictureStep(mFinal, centre));
    (void)animate;
}

int32_t TGomokuStone6to8::StartRemoval(bool) {
    if (Layer())
        Layer()->MoveItemToFirst(this);
    mAnimating = true;
    const int32_t degrees = RandomBelow(360);
    const double radians = degrees * 3.14159265358979 / 180.0;
    const int32_t dx = int32_t(std::lround(std::cos(radians) * kGomokuRemovalDistance));
    const int32_t dy = int32_t(std::lround(std::sin(radians) * kGomokuRemovalDistance));
    const int32_t* pair;
    // Screen y grows downwards, so 90 degrees gives (0, 600) and a downward pair, and 0 degrees
    // gives (600, 0) and a rightward pair. Both tests are strict: 45 degrees gives (424, 424) and
    // falls to the last table, as do leftward and upward flights.
    if (dy > std::abs(dx))
        pair = kGomokuRemovalPairsDown[RandomBelow(2)];
    else if (dx > std::abs(dy))
        pair = kGomokuRemovalPairsRight[RandomBelow(3)];
    else
        pair = kGomokuRemovalPairsOther[RandomBelow(4)];
    const TPoint from = Position();
    const TPoint to{from.x + dx, from.y + dy};
    auto* move = new TLinearMoveStep(from, to, 1.0);
    // The mark takes its length from the move, so the move is built first although it is queued
    // third. The loop step needs the mark to return to, with the frame cycle and the move between
    // them.
    auto* mark = new TLoopMarkStep(move->Duration());
    AddStep(mark);
    AddStep(new TFrameCycleStep(pair[0], pair[1], 0, 100, 0));
    AddStep(move);
    AddStep(new TLoopStep(mark));
    AddFinalStep(new THideStep);
    return 1;
}

// ---- levels 9-10 -------------------------------------------------------------------------------

TGomokuStone9to10::TGomokuStone9to10(TGomokuDrawnScene& scene, TBitmapLayer* layer, int32_t kind, TPoint centre)
        : TGomokuGamePiece(scene, layer, kind) {
    const int32_t n = scene.Size();
    const TGomokuStonePictureBases& bases = kGomokuStonePictures[2][kind == 2 ? 1 : 0];
    const TGomokuFrameRange drops = kind == 2 ? kGomokuDropFrames9to10 : TGomokuFrameRange{0, 0};
    // Both landing bases of this group are set, so N is added without the zero test used at levels
    // 1-5.
    SetPictures(n + bases.start, n + bases.final, drops.first, drops.last, n + bases.landing);
    ShowCentred(mStart, centre);
}

void TGomokuStone9to10::StartDrop(TPoint centre, int32_t animate) {
    // Queued ahead of the frames, so the sound starts with the drop; an unanimated drop makes no
    // such sound.
    if (animate)
        AddStep(new TPlaySoundStep(kGomokuDropSound9to10));
    TGomokuGamePiece::StartDrop(centre, animate);
}

int32_t TGomokuStone9to10::StartRemoval(bool withSound) {
    if (Layer())
        Layer()->MoveItemToFirst(this);
    mAnimating = true;
    const int32_t pick = RandomBelow(3);
    // A pick of 0 leaves the removal silent; 1 and 2 choose the first and second sound.
    if (withSound && pick != 0)
        AddStep(new TPlaySoundStep(kGomokuRemovalSounds9to10[pick - 1]));
    const int32_t group = RandomBelow(4);
    const TPoint centre = Centre();
    // Each group is four consecutive pictures: group 0 is 29199 to 29202 and group 3 is 29211 to
    // 29214. At 300 ms each, the stone is hidden after 1.2 seconds.
    AddFrames(kGomokuRemovalGroupBase + 4 * group, kGomokuRemovalGroupBase + 4 * group + 3, centre, kGomokuRemovalGroupMs);
    AddFinalStep(new THideStep);
    return 1;
}

// ---- the dragger -------------------------------------------------------------------------------

TGomokuStoneDragger::TGomokuStoneDragger(TGomokuGamePiece* stone, const TMouseEvent& press)
        : TSpriteDragTracker(stone, press, false), mStone(stone) {
    SetBounds({0, 0, 640, 480});
}

void TGomokuStoneDragger::OnBegin(const TMouseEvent& event) {
    TSpriteDragTracker::OnBegin(event);
    // The board stands still while the stone is carried; OnEnd and OnCancel each resume it.
    if (CBoard* board = gomoku_stone::BoardOf(mStone->Scene()))
        board->SuspendEverything();
}

void TGomokuStoneDragger::OnEnd(const TMouseEvent& event) {
    TSpriteDragTracker::OnEnd(event);
    TGomokuGamePiece* stone = mStone;
    // Taken out of the member first, so if OnCancel follows it finds no stone and neither resumes
    // the board nor discards a second time.
    mStone = nullptr;
    if (!stone)
        return;
    PlayPoolSound(kGomokuChildDropSound);
    // Steps left in the script could still change the stone's picture or place after it is let go,
    // so they are dropped before the move is played.
    if (stone->IsRunning()) {
        stone->ClearSteps();
        stone->Sleep();
    }
    // Fetched before the drop, because a refused stone may be gone when DropStone returns. For the
    // same reason the stone is used afterwards only if it was kept, or if there was no controller
    // to drop it through.
    TGomokuDrawnScene& scene = stone->Scene();
    if (CBoard* board = gomoku_stone::BoardOf(scene))
        board->ResumeEverything();
    auto* controller = dynamic_cast<TGomokuScreenController*>(scene.Controller());
    const bool kept = controller ? controller->DropStone(stone, event.Point()) : false;
    if (!controller)
        scene.DiscardDraggedStone(stone);
    if (kept)
        stone->PostMessage(kGomokuToBackMessage);
}

// A cancelled drag plays no move: the board resumes and the stone is discarded.
void TGomokuStoneDragger::OnCancel() {
    TSpriteDragTracker::OnCancel();
    TGomokuGamePiece* stone = mStone;
    mStone = nullptr;
    if (!stone)
        return;
    TGomokuDrawnScene& scene = stone->Scene();
    if (CBoard* board = gomoku_stone::BoardOf(scene))
        board->ResumeEverything();
    // A stone that is going already (the scene is torn down) is not deleted twice.
    if (!stone->IsDying())
        scene.DiscardDraggedStone(stone);
}
