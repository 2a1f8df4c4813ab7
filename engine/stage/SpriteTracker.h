#pragma once
// Ready-made mouse trackers for sprites (the base tracker is in Pane.h). Each works for the
// picture-map pane of its sprite's layer.
// - TSpriteDragTracker drags a sprite, keeping the point where it was grabbed under the mouse,
//   within a rectangle of allowed positions, raised to the front of its layer and, when asked,
//   with the cursor hidden until the release (or until the tracker ends some other way).
// - TSpritePressTracker shows the sprite's pressed picture while the button is held on it and the
//   normal picture while the mouse is off it; the owner's TrackEnd hears the release.
// - TSpriteClickTracker does the same and always ends with the normal picture, without TrackEnd.
// A tracker whose sprite is destroyed is cancelled (Pane.h); a cancelled press tracker puts the
// normal picture back.
// Main thread only.

#include <cstdint>

#include "engine/stage/Pane.h"
#include "engine/stage/StageItem.h"

// The picture-map pane of the sprite's layer, or null.
TPane* SpriteOwnerPane(const TSprite* sprite);

class TSpriteDragTracker : public TMouseTracker {
public:
    TSpriteDragTracker(TSprite* sprite, const TMouseEvent& press, bool hideCursor);
    // Shows the cursor again when it is still hidden.
    ~TSpriteDragTracker() override;

    void OnBegin(const TMouseEvent& event) override;
    void OnMove(const TMouseEvent& event) override;
    void OnEnd(const TMouseEvent& event) override;
    bool FollowsItem(const TStageItem* item) const override { return item && item == mSprite; }

    // The whole picture stays inside rect: right and bottom shrink by the picture's size.
    virtual void SetBounds(const TRect& rect);
    virtual void Clamp(TPoint& point) const;
    virtual void RaiseSprite();
    virtual void ShowDragCursor(bool show);

    const TRect& Bounds() const { return mBounds; }
    TPoint GrabOffset() const { return mGrabOffset; }
    TSprite* Sprite() const { return mSprite; }

protected:
    void OnCancel() override;

private:
    int32_t mHideCursor;
    TRect mBounds{-32000, -32000, 32000, 32000};
    TSprite* mSprite; // not owned; null once cancelled
    TPoint mGrabOffset;
    bool mCursorHidden = false;
};

class TSpritePressTracker : public TMouseTracker {
public:
    TSpritePressTracker(const TMouseEvent& press, TSprite* sprite, int32_t normalId, int32_t pressedId);

    void OnBegin(const TMouseEvent& event) override;
    void OnMove(const TMouseEvent& event) override;
    bool FollowsItem(const TStageItem* item) const override { return item && item == mSprite; }

    virtual bool IsOnSprite(TPoint point) const;
    virtual void ShowPressed(bool pressed);

    bool IsInside() const { return mInside != 0; }
    TSprite* Sprite() const { return mSprite; }

protected:
    void OnCancel() override;

private:
    TSprite* mSprite; // not owned; null once cancelled
    int32_t mNormalId;
    int32_t mPressedId;
    int32_t mInside = 0;
};

class TSpriteClickTracker : public TSpritePressTracker {
public:
    using TSpritePressTracker::TSpritePressTracker;
    // The normal picture; the owner's TrackEnd is not called.
    void OnEnd(const TMouseEvent& event) override;
};
