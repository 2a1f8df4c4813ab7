#include "entities/VINAnimPane.h"

#include "entities/VIN.h"

CVINAnimPane::CVINAnimPane(CVIN* owner, TBitmapLayer* layer, int32_t celCount)
        : TAnimatedSprite(layer, celCount), mOwner(owner) {}

void CVINAnimPane::Notify(int32_t code) {
    if ((code == kAnimEventEnded || code == kAnimEventStopped) && mSkipNextEnd) {
        mSkipNextEnd = 0;
        return;
    }
    if (mOwner) {
        mOwner->HandleAnimEvent(code);
    }
}

int32_t CVINAnimPane::Trigger(const TMouseEvent&) {
    if (mOwner) {
        mOwner->OnVINClick();
    }
    return 1;
}

void CVINAnimPane::WakeSkippingEnd() {
    mSkipNextEnd = 1;
    Wake();
}
