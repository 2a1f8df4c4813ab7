#pragma once
// A Morris man: a scripted sprite that walks, flies or blinks from location to location. Each
// request (GoTo, Flash) is appended to the running script, so requests queue up and the end of
// the whole queue is reported to the play pane once (OnAnimationDone). Three kinds give each level
// range its look: men of levels 1-5 slide and hop, men of 6-8 are thrown in arcs facing their way,
// men of 9-10 vanish and reappear. A click on a man asks the play pane whether it may be picked;
// then, when capturing, a clicker lights it while the button is held, else a dragger drags it.
// At the end of a movement a queued call puts the man back to the tail of its layer; the man
// takes that call out of the queue when it goes.
// Main thread only.

#include <cstdint>

#include "engine/foundation/Geometry.h"
#include "engine/stage/ScriptedSprite.h"
#include "engine/stage/SpriteTracker.h"

class T9mmScene;
class T9mmPieceMessage;

inline constexpr uint32_t k9mmPieceMessageCode = 0x39505342; // '9PSB'
inline constexpr int32_t k9mmBehaviorStayLit = 1005004;
inline constexpr int32_t k9mmBehaviorCapturedMan = 1005012;

class T9mmPiece : public TScriptedSprite {
public:
    T9mmPiece(TBitmapLayer* layer, T9mmScene& scene, int32_t homeHand);
    ~T9mmPiece() override;

    void Notify(int32_t code) override;
    int32_t Trigger(const TMouseEvent& event) override;
    virtual void SetHome(TPoint point);
    virtual void Flash(int32_t behavior, int32_t delay);
    virtual void ReturnHome(int32_t animate) { GoTo(mHomeHand, kNoBehaviorId, animate); }
    virtual void Finish();
    virtual void ShowNormal();
    virtual void AnimateToLostPile() = 0;
    virtual void AnimateToHand24() = 0;
    virtual void AnimateToHand25() = 0;
    virtual void AnimateToPoint(int32_t point, int32_t behavior) = 0;
    virtual void ResetAnimation();
    virtual void AddRestingStep(TScriptStep* step);
    virtual void OnDeferredMessage(uint32_t code);
    // A drag started on the man (levels 9-10 make a sound).
    virtual void OnDragStarted() {}

    void GoTo(int32_t location, int32_t behavior, int32_t animate);

    int32_t Location() const { return mLocation; }
    int32_t HomeHand() const { return mHomeHand; }
    TPoint Home() const { return mHome; }
    TPoint Hotspot() const { return mHotspot; }
    bool IsMoving() const { return mMoving != 0; }
    bool IsStayLit() const { return mStayLit != 0; }
    int32_t NormalPicture() const { return mNormal; }
    int32_t LitPicture() const { return mLit; }
    int32_t DropSound() const { return mDropSound; }
    T9mmScene& Scene() const { return mScene; }
    void SetArrivalNotice(int32_t code) { mArrivalNotice = code; }
    // Forgets the queued call (it has run).
    void MessageRan() { mMessage = nullptr; }
    bool IsDying() const { return mDying != 0; }

    static constexpr int32_t kNoBehaviorId = 0x7FFFFFFF;

protected:
    // The kind's pictures; shows the normal one and takes the hotspot from its size.
    void SetPictures(int32_t normal, int32_t lit, int32_t firstFrame, int32_t lastFrame, int32_t dropSound);
    // The position of the current location minus the hotspot.
    TPoint From() const;
    TPoint Target(int32_t location) const;
    // travel(path, sound, period): the frames cycle while the path runs.
    void Travel(TScriptStep* path, int32_t pathMs, int32_t frameSound, int32_t period);
    void Land(int32_t picture, TPoint at);

    T9mmScene& mScene;
    TPoint mHome{kOffScreen, kOffScreen};
    TPoint mHotspot{0, 0};
    int32_t mLocation;
    int32_t mHomeHand;
    int32_t mMoving = 0;
    int32_t mStayLit = 0;
    int32_t mArrivalNotice = 0;
    int32_t mGoingHome = 0;
    int32_t mFirstFrame = 0;
    int32_t mLastFrame = 0;
    int32_t mLit = 0;
    int32_t mNormal = 0;
    int32_t mDropSound = 0;
    TScriptStep* mResting = nullptr;
    T9mmPieceMessage* mMessage = nullptr; // queued, owned by the queue
    int32_t mDying = 0;

    static constexpr int32_t kOffScreen = 20000;
};

class T9mmPiece1to5 : public T9mmPiece {
public:
    T9mmPiece1to5(TBitmapLayer* layer, T9mmScene& scene, int32_t homeHand);
    void AnimateToLostPile() override;
    void AnimateToHand24() override;
    void AnimateToHand25() override;
    void AnimateToPoint(int32_t point, int32_t behavior) override;
};

class T9mmPiece6to8 : public T9mmPiece {
public:
    T9mmPiece6to8(TBitmapLayer* layer, T9mmScene& scene, int32_t homeHand);
    void AnimateToLostPile() override;
    void AnimateToHand24() override { AnimateToHome(); }
    void AnimateToHand25() override { AnimateToHome(); }
    void AnimateToPoint(int32_t point, int32_t behavior) override;

private:
    void AnimateToHome();
    // An arc with the frames facing its way.
    void Arc(TPoint from, TPoint to, int32_t height, double factor);
    int32_t mFacingRight = 1;
};

class T9mmPiece9to10 : public T9mmPiece {
public:
    T9mmPiece9to10(TBitmapLayer* layer, T9mmScene& scene, int32_t homeHand);
    void Flash(int32_t behavior, int32_t delay) override;
    void AnimateToLostPile() override;
    void AnimateToHand24() override { AnimateToHome(); }
    void AnimateToHand25() override { AnimateToHome(); }
    void AnimateToPoint(int32_t point, int32_t behavior) override;
    void OnDragStarted() override;

private:
    void AnimateToHome();
    void Vanish();
    void Appear(TPoint target);
    int32_t mVanish1;
    int32_t mVanish2;
    int32_t mAppear;
};

// Drags a man within the screen; the world rests meanwhile. A drag that ends drops the man on the
// play pane; one lost to capture or deactivation snaps it back with no move.
class T9mmPieceDragger : public TSpriteDragTracker {
public:
    T9mmPieceDragger(T9mmPiece* man, const TMouseEvent& press);
    void OnBegin(const TMouseEvent& event) override;
    void OnEnd(const TMouseEvent& event) override;

protected:
    void OnCancel() override;

private:
    T9mmPiece* mMan;
};

// Lights a man while the button is held on it; a release on it drops the man on the play pane.
class T9mmPieceClicker : public TSpriteClickTracker {
public:
    T9mmPieceClicker(T9mmPiece* man, const TMouseEvent& press);
    void OnBegin(const TMouseEvent& event) override;
    void OnEnd(const TMouseEvent& event) override;

protected:
    void OnCancel() override;

private:
    T9mmPiece* mMan;
};
