#pragma once
// The animated sprite in which a VIN plays its animations. It reports the animation's cues and
// ends to its VIN (CVIN::HandleAnimEvent) and passes a click on it to the VIN (CVIN::OnVINClick).
// While its skip-next-end flag is set, the next end or stop report is swallowed instead.

#include "engine/animation/AnimatedSprite.h"

#include <cstdint>

class CVIN;

class CVINAnimPane : public TAnimatedSprite {
public:
    // A sprite with `celCount` cels on the layer, reporting to `owner` (not owned).
    CVINAnimPane(CVIN* owner, TBitmapLayer* layer, int32_t celCount);

    void Notify(int32_t code) override;
    // The owner's click response: always taken.
    int32_t Trigger(const TMouseEvent& event) override;

    // Wakes the animation so that its next end (or stop) does not reach the VIN.
    void WakeSkippingEnd();

    CVIN* Owner() const { return mOwner; }
    int32_t SkipsNextEnd() const { return mSkipNextEnd; }

private:
    CVIN* mOwner;
    int32_t mSkipNextEnd = 0;
};
