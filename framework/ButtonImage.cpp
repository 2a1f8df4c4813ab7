/*
 * Picks one of three side-by-side frames from two flags and uses it both for drawing and for the
 * pixel hit test, so the hit area follows the look.
 */
#include "framework/ButtonImage.h"

#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Picture.h"

TButtonImage::TButtonImage(int32_t pictureId) { SetPicture(std::make_unique<TPicture>(pictureId)); }

TButtonImage::~TButtonImage() = default;

void TButtonImage::SetPicture(std::unique_ptr<TPicture> picture) {
    mPicture = std::move(picture);
    mFrameWidth = mPicture ? mPicture->Width() / 3 : 0;
}

TRect TButtonImage::GetFrameRect() const { return {0, 0, mFrameWidth, mPicture ? mPicture->Height() : 0}; }

TRect TButtonImage::GetShownFrameRect() const {
    TRect rect = GetFrameRect();
    // With frames 40 wide, disabled gives columns 80 to 120 even if pressed is also set.
    const int32_t shift = mDisabled ? 2 * mFrameWidth : mPressed ? mFrameWidth : 0;
    rect.left += shift;
    rect.right += shift;
    return rect;
}

void TButtonImage::Draw(TGraphicsPort& port, TPoint point, const TRect* clip) const {
    const TRect shown = GetShownFrameRect();
    if (!mPicture || shown.IsEmpty())
        return;
    port.Blit(point, *mPicture, {shown.left, shown.top}, shown.Size(), clip, 1);
}

bool TButtonImage::HitTest(TPoint point) const {
    const TRect frame = GetFrameRect();
    if (!mPicture || frame.IsEmpty() || !frame.Contains(point))
        return false;
    const TRect shown = GetShownFrameRect();
    // The bounds check above used the unshifted frame, so the lookup can't stray into a
    // neighbouring one: with 40-wide frames, (5, 7) on a pressed button reads picture pixel (45,
    // 7).
    return !mPicture->IsTransparentAt({shown.left + point.x, shown.top + point.y});
}
