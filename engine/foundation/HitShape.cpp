/*
 * Tests points against a movable rectangle or picture; picture hits are worked out in the
 * picture's own pixels.
 */
#include "engine/foundation/HitShape.h"

#include "engine/foundation/Picture.h"

// Shifts by the difference to the current corner, keeping the size: left 10 moved to 25 adds 15 to
// both sides.
void TRectHitShape::MoveTo(TPoint point) { mRect = mRect.Offset(point.Subtract({mRect.left, mRect.top})); }

TPictureHitShape::TPictureHitShape() = default;

TPictureHitShape::TPictureHitShape(int32_t pictureId) { SetPicture(std::make_unique<TPicture>(pictureId)); }

TPictureHitShape::~TPictureHitShape() = default;

bool TPictureHitShape::Contains(int32_t x, int32_t y) const {
    if (!mPicture)
        return false;
    const TPoint q = TPoint(x, y).Subtract(mOrigin);
    // Bounds come first so that the transparency lookup gets a pixel inside the picture.
    if (q.x < 0 || q.y < 0 || q.x >= mPicture->Width() || q.y >= mPicture->Height())
        return false;
    return !mPicture->IsTransparentAt(q);
}

TRect TPictureHitShape::Bounds() const {
    if (!mPicture)
        return TRect{}.Offset(mOrigin);
    return TRect(0, 0, mPicture->Width(), mPicture->Height()).Offset(mOrigin);
}

void TPictureHitShape::SetPicture(std::unique_ptr<TPicture> picture) { mPicture = std::move(picture); }
