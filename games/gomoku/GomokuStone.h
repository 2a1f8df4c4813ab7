#pragma once
// A Gomoku stone on the screen: a scripted sprite on the scene's stone layer, placed by the centre
// of its picture. Its scripts show its arrival on the board, its highlight and its removal; each
// level group has its own stone class with its own pictures and removal.
//
// Contract
// - A counted animation (a drop, a highlight, a removal that started something) sets the
//   animating flag; its end clears the flag and tells the scene once (StoneAnimationDone).
//   FinishAnimation jumps to the end and reports the same way, never twice.
// - At the end of each script the stone queues a 'GPSB' call that puts it back to the tail of its
//   layer. The stone remembers every call it queued and disarms them all when it goes, so a call
//   that runs after the stone was deleted does nothing.
// - A new stone of the child is carried with a TGomokuStoneDragger; the world rests while it is
//   carried and resumes when it is dropped or the drag is lost.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/animation/AnimatedSprite.h"
#include "engine/foundation/Geometry.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/ScriptedSprite.h"
#include "engine/stage/SpriteTracker.h"

class TGomokuDrawnScene;
class TGomokuGamePiece;

// Deferred stone calls.
inline constexpr uint32_t kGomokuToBackMessage = 0x47505342;  // 'GPSB': to the tail of the layer
inline constexpr uint32_t kGomokuToFrontMessage = 0x47504246; // 'GPBF': to the head of the layer
inline constexpr uint32_t kGomokuNoMessage = 0x474E6F41;      // 'GNoA': disarmed
inline constexpr uint32_t kGomokuAnimEndMessage = 0x47414E44; // 'GAND': the removal 'ANIM' goes

// The off-screen point where stones are made.
inline constexpr int32_t kGomokuStoneOffScreen = -20000;

// Shows a picture with its centre at a point (the sprite's size is that of the new picture).
class TGomokuCentredPictureStep : public TScriptStep {
public:
    TGomokuCentredPictureStep(int32_t pictureId, TPoint centre) : mPictureId(pictureId), mCentre(centre) {}
    int32_t Execute(TStepScript& script) override;

private:
    int32_t mPictureId;
    TPoint mCentre;
};

// One queued stone call; disarmed when its stone goes first.
class TGomokuStoneMessage : public TDeferredCall {
public:
    TGomokuStoneMessage(TGomokuGamePiece* stone, uint32_t code) : mStone(stone), mCode(code) {}
    void Run() override;
    void Disarm() {
        mStone = nullptr;
        mCode = kGomokuNoMessage;
    }
    uint32_t Code() const { return mCode; }

private:
    TGomokuGamePiece* mStone;
    uint32_t mCode;
};

// The removal 'ANIM' of a stone at levels 1-5; its end tells the stone. It reads its animation
// when it first falls due, so that the bursts of a cleared board are read over several frames.
class TGomokuRemovalAnim : public TAnimatedSprite {
public:
    TGomokuRemovalAnim(TBitmapLayer* layer, TGomokuGamePiece& stone, int32_t animId)
            : TAnimatedSprite(layer, 1), mStone(stone), mAnimId(animId) {}
    void Run() override;
    void Notify(int32_t code) override;
    int32_t AnimId() const { return mAnimId; }
    bool IsLoaded() const { return mLoaded; }

private:
    TGomokuGamePiece& mStone;
    int32_t mAnimId;
    bool mLoaded = false;
};

class TGomokuGamePiece : public TScriptedSprite {
public:
    // At the off-screen point; the subclass sets the pictures and shows the start one at (x, y).
    TGomokuGamePiece(TGomokuDrawnScene& scene, TBitmapLayer* layer, int32_t kind);
    // Disarms its queued calls and cancels a drag of it; reports nothing to the scene.
    ~TGomokuGamePiece() override;

    void Notify(int32_t code) override;

    // The drop onto the board at (x, y) (see the subclasses for the flights).
    virtual void StartDrop(TPoint centre, int32_t animate);
    // The start picture for the duration, then the final one.
    virtual void Highlight(int32_t durationMs);
    // 1 when an animation was started that the scene counts.
    virtual int32_t StartRemoval(bool withSound) = 0;
    // The child starts carrying the stone from the point.
    virtual void BeginDrag(const TMouseEvent& press);
    // Jumps to the end of what runs; a playing 'ANIM' goes. Reports a counted animation once.
    virtual void FinishAnimation();

    // The picture's centre goes to the point, with the picture shown.
    void ShowCentred(int32_t pictureId, TPoint centre);
    TPoint Centre() const;
    // Whether a counted animation, the script or an 'ANIM' runs.
    bool IsAnimating() const { return mAnimating || IsRunning() || mAnim; }
    bool IsCounted() const { return mAnimating; }
    bool IsDying() const { return mDying; }
    int32_t Kind() const { return mKind; }
    int32_t StartPicture() const { return mStart; }
    int32_t FinalPicture() const { return mFinal; }
    int32_t LandingPicture() const { return mLanding; }
    int32_t FirstDropFrame() const { return mFirstDrop; }
    int32_t LastDropFrame() const { return mLastDrop; }
    TGomokuDrawnScene& Scene() const { return mScene; }
    const TGomokuRemovalAnim* RemovalAnim() const { return mAnim.get(); }
    // Calls queued for the stone and not yet run.
    size_t QueuedMessages() const { return mMessages.size(); }

    // Queues a call for the stone; the stone keeps it until it runs.
    void PostMessage(uint32_t code);
    // A queued call has run (or been dropped).
    void MessageRan(TGomokuStoneMessage* message);
    void OnMessage(uint32_t code);
    // The removal 'ANIM' has ended.
    void OnRemovalAnimEnded();

protected:
    void SetPictures(int32_t start, int32_t final, int32_t firstDrop, int32_t lastDrop, int32_t landing);
    // The last step of the running script (FinishAnimation jumps to it).
    void SetFinalStep(TScriptStep* step);
    void AddFinalStep(TScriptStep* step) {
        AddStep(step);
        SetFinalStep(step);
    }
    // Plays the 'ANIM' at the point; 0 when the library has none of that id.
    int32_t PlayAnimation(int32_t animId, TPoint point);
    // The counted animation has ended: flag cleared, the scene told.
    void EndCounted();
    // Frames first..last at the centre, `ms` each.
    void AddFrames(int32_t first, int32_t last, TPoint centre, int32_t ms);

    TGomokuDrawnScene& mScene;
    int32_t mKind;
    bool mAnimating = false;
    bool mDying = false;
    std::unique_ptr<TGomokuRemovalAnim> mAnim;
    bool mAnimCounted = false;
    std::vector<TGomokuStoneMessage*> mMessages; // queued, owned by the queue
    int32_t mFirstDrop = 0;
    int32_t mLastDrop = 0;
    int32_t mStart = 0;
    int32_t mLanding = 0;
    int32_t mFinal = 0;
    TScriptStep* mFinalStep = nullptr;
};

class TGomokuStone1to5 : public TGomokuGamePiece {
public:
    TGomokuStone1to5(TGomokuDrawnScene& scene, TBitmapLayer* layer, int32_t kind, TPoint centre);
    int32_t StartRemoval(bool withSound) override;
};

class TGomokuStone6to8 : public TGomokuGamePiece {
public:
    // With fromHand the stone flies from `hand` and shows no picture until the flight begins.
    TGomokuStone6to8(TGomokuDrawnScene& scene, TBitmapLayer* layer, int32_t kind, TPoint centre, bool fromHand, TPoint hand);
    void StartDrop(TPoint centre, int32_t animate) override;
    int32_t StartRemoval(bool withSound) override;
    bool FliesFromHand() const { return mFromHand; }
    TPoint Hand() const { return mHand; }

private:
    bool mFromHand;
    TPoint mHand;
};

class TGomokuStone9to10 : public TGomokuGamePiece {
public:
    TGomokuStone9to10(TGomokuDrawnScene& scene, TBitmapLayer* layer, int32_t kind, TPoint centre);
    void StartDrop(TPoint centre, int32_t animate) override;
    int32_t StartRemoval(bool withSound) override;
};

// Carries the child's new stone within the play area by its centre; the world rests meanwhile.
// A drop hands the stone to the input controller; a drag lost to capture or deactivation resumes
// the world and deletes the stone without a move.
class TGomokuStoneDragger : public TSpriteDragTracker {
public:
    TGomokuStoneDragger(TGomokuGamePiece* stone, const TMouseEvent& press);
    void OnBegin(const TMouseEvent& event) override;
    void OnEnd(const TMouseEvent& event) override;
    TGomokuGamePiece* Stone() const { return mStone; }

protected:
    void OnCancel() override;

private:
    TGomokuGamePiece* mStone;
};
