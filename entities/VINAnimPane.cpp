/*
 * Relays cues, ends and clicks of the sprite to the owner, and holds back one end when asked:
 * WakeSkippingEnd arms a flag that Notify uses up.
 */
#include "entities/VINAnimPane.h"

#include "entities/VIN.h"
#include "platform/base/Exceptions.h"

CVINAnimPane::CVINAnimPane(CVIN* owner, TBitmapLayer* layer, int32_t celCount)
        : TAnimatedSprite(layer, celCount), mOwner(owner) {}

CVINAnimPane::~CVINAnimPane() { mExtraHitArea.reset(); }

void CVINAnimPane::Notify(int32_t code) {
    // A cue above 0 passes through and leaves the flag set; only an end or stop clears it.
    if ((code == kAnimEventEnded || code == kAnimEventStopped) && mSkipNextEnd) {
        mSkipNextEnd = 0;
        return;
    }
    if (mOwner) {
        mOwner->HandleAnimEvent(code);
    }
}

bool CVINAnimPane::HitTest(int32_t x, int32_t y) {
    if (TAnimatedSprite::HitTest(x, y)) {
        return true;
    }
    // With the area at (46, 51), a click at (50, 60) is tested at (4, 9).
    return mExtraHitArea && mExtraHitArea->Contains(x - mExtraHitAreaPosition.x, y - mExtraHitAreaPosition.y);
}

int32_t CVINAnimPane::Trigger(const TMouseEvent&) {
    if (mOwner) {
        mOwner->OnVINClick();
    }
    return 1;
}

void CVINAnimPane::SetHitPicture(int32_t pictureId) {
    mExtraHitArea.reset();
    if (pictureId == 0) {
        return;
    }
    try {
        mExtraHitArea = std::make_unique<TPictureHitShape>(pictureId);
    } catch (const CException&) {
        return; // no picture of that id: no extra hit area
    }
    if (pictureId == kLeftHitPicture) {
        mExtraHitAreaPosition = TPoint(46, 51);
    } else if (pictureId == kRightHitPicture) {
        mExtraHitAreaPosition = TPoint(265, 51);
    }
}

void CVINAnimPane::WakeSkippingEnd() {
    // Set before Wake, so that an end reported during the wake is swallowed too.
    mSkipNextEnd = 1;
    Wake();
}
