/*
 * Turns the events of a held mouse button into moves or picture changes of one sprite. OnBegin
 * starts the drag or the pressed look, OnMove keeps it in step with the mouse, and OnCancel undoes
 * what was temporary. The sprite is borrowed, so cancelling clears the pointer and the methods
 * check it for null before use.
 */
#include "engine/stage/SpriteTracker.h"

#include "engine/stage/Layer.h"
#include "engine/stage/PixMapPane.h"
#include "platform/user/Window.h"

TPane* SpriteOwnerPane(const TSprite* sprite) { return sprite && sprite->Layer() ? sprite->Layer()->GetPane() : nullptr; }

// --- TSpriteDragTracker -----------------------------------------------------------------------

TSpriteDragTracker::TSpriteDragTracker(TSprite* sprite, const TMouseEvent& press, bool hideCursor)
        : TMouseTracker(SpriteOwnerPane(sprite)), mHideCursor(hideCursor ? 1 : 0), mSprite(sprite),
          mGrabOffset(sprite ? press.Point().Subtract(sprite->Position()) : kZeroPoint) {}

TSpriteDragTracker::~TSpriteDragTracker() {
    // A virtual call made from a destructor reaches this class's ShowDragCursor, not an override
    // in a derived class.
    if (mCursorHidden)
        ShowDragCursor(true);
}

void TSpriteDragTracker::OnBegin(const TMouseEvent& event) {
    ShowDragCursor(false);
    RaiseSprite();
    // At the grab point the offset cancels out, so this moves the sprite only when it starts
    // outside the bounds.
    OnMove(event);
}

void TSpriteDragTracker::OnMove(const TMouseEvent& event) {
    if (!mSprite)
        return;
    // Grabbed at (110, 60) with the sprite at (100, 50), the offset is (10, 10); a mouse at (130,
    // 60) then asks for (120, 50).
    TPoint position = event.Point().Subtract(mGrabOffset);
    Clamp(position);
    mSprite->MoveTo(position.x, position.y);
}

void TSpriteDragTracker::OnEnd(const TMouseEvent&) { ShowDragCursor(true); }

void TSpriteDragTracker::OnCancel() {
    ShowDragCursor(true);
    mSprite = nullptr;
}

void TSpriteDragTracker::SetBounds(const TRect& rect) {
    mBounds = rect;
    // The size is read only now, so a later change of picture needs another call. With right at
    // 640 and a picture 100 wide, x stops at 540.
    const TExtent size = mSprite ? mSprite->GetPictureSize() : TExtent{0, 0};
    mBounds.right -= size.x;
    mBounds.bottom -= size.y;
}

void TSpriteDragTracker::Clamp(TPoint& point) const {
    if (point.x < mBounds.left)
        point.x = mBounds.left;
    else if (point.x > mBounds.right)
        point.x = mBounds.right;
    if (point.y < mBounds.top)
        point.y = mBounds.top;
    else if (point.y > mBounds.bottom)
        point.y = mBounds.bottom;
}

void TSpriteDragTracker::RaiseSprite() {
    if (mSprite && mSprite->Layer())
        mSprite->Layer()->MoveItemToFirst(mSprite);
}

void TSpriteDragTracker::ShowDragCursor(bool show) {
    if (!mHideCursor)
        return;
    // The display count is kept balanced: one hide, one show.
    if (show == !mCursorHidden)
        return;
    ShowCursor(show ? TRUE : FALSE);
    mCursorHidden = !show;
}

// --- TSpritePressTracker ----------------------------------------------------------------------

TSpritePressTracker::TSpritePressTracker(const TMouseEvent&, TSprite* sprite, int32_t normalId, int32_t pressedId)
        : TMouseTracker(SpriteOwnerPane(sprite)), mSprite(sprite), mNormalId(normalId), mPressedId(pressedId) {}

bool TSpritePressTracker::IsOnSprite(TPoint point) const { return mSprite && mSprite->HitTest(point.x, point.y); }

void TSpritePressTracker::ShowPressed(bool pressed) {
    if (mSprite)
        mSprite->SetPicture(pressed ? mPressedId : mNormalId);
}

void TSpritePressTracker::OnBegin(const TMouseEvent& event) {
    mInside = IsOnSprite(event.Point()) ? 1 : 0;
    ShowPressed(mInside != 0);
}

void TSpritePressTracker::OnMove(const TMouseEvent& event) {
    const int32_t inside = IsOnSprite(event.Point()) ? 1 : 0;
    // The picture is set only when the mouse crosses the edge, not on each move.
    if (inside != mInside) {
        mInside = inside;
        ShowPressed(inside != 0);
    }
}

void TSpritePressTracker::OnCancel() {
    // Must come before the pointer is cleared, since ShowPressed does nothing without a sprite.
    ShowPressed(false);
    mSprite = nullptr;
}

void TSpriteClickTracker::OnEnd(const TMouseEvent&) { ShowPressed(false); }
