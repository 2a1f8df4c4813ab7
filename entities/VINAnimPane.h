#pragma once
// The animated sprite in which a VIN plays its animations. It reports the animation's cues and
// ends to its VIN (CVIN::HandleAnimEvent) and passes a click on it to the VIN (CVIN::OnVINClick).
// While its skip-next-end flag is set, the next end or stop report is swallowed instead.
//
// A picture-shaped extra hit area may stand beside the sprite (the VIN's overlay picture), so that
// clicks beside the character, on a sign it holds or a table it sits at, reach it too. HitTest
// takes layer coordinates, as every stage item's does; the area is tested at the point less its
// position, and only where the sprite itself is missed.

#include "engine/animation/AnimatedSprite.h"
#include "engine/foundation/HitShape.h"

#include <cstdint>
#include <memory>

class CVIN;

// Hit pictures with a place of their own for the extra hit area (pane coordinates).
inline constexpr int32_t kLeftHitPicture = 22191;  // placed at (46, 51)
inline constexpr int32_t kRightHitPicture = 22192; // placed at (265, 51)

class CVINAnimPane : public TAnimatedSprite {
public:
    // A sprite with `celCount` cels on the layer, reporting to `owner` (not owned); no extra hit
    // area.
    CVINAnimPane(CVIN* owner, TBitmapLayer* layer, int32_t celCount);
    // Deletes the extra hit area, then the sprite.
    ~CVINAnimPane() override;

    void Notify(int32_t code) override;
    // The sprite's own hit test; when that misses, the extra hit area's.
    bool HitTest(int32_t x, int32_t y) override;
    // The owner's click response: always taken.
    int32_t Trigger(const TMouseEvent& event) override;

    // Replaces the extra hit area: none for id 0 or for a picture that cannot be made; else the
    // picture's opaque pixels. kLeftHitPicture and kRightHitPicture move the area to their places;
    // other ids keep the previous position.
    void SetHitPicture(int32_t pictureId);
    // Wakes the animation so that its next end (or stop) does not reach the VIN.
    void WakeSkippingEnd();

    CVIN* Owner() const { return mOwner; }
    int32_t SkipsNextEnd() const { return mSkipNextEnd; }
    const TPictureHitShape* ExtraHitArea() const { return mExtraHitArea.get(); }
    TPoint ExtraHitAreaPosition() const { return mExtraHitAreaPosition; }

private:
    CVIN* mOwner;
    int32_t mSkipNextEnd = 0;
    std::unique_ptr<TPictureHitShape> mExtraHitArea;
    TPoint mExtraHitAreaPosition;
};
