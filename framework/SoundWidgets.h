#pragma once
// Controls that click: a slider that sounds when its thumb is taken and let go, and a picture
// button that sounds when pressed. Their sounds play on the sound pool under an owner ticket that
// the panel holding them shares with them, so that the panel can silence everything its controls
// started with one call. Main thread only.

#include <cstdint>

#include "engine/media/SoundChannel.h"
#include "engine/stage/Controls.h"
#include "engine/stage/Slider.h"

// Plays a sound id on the pool for the ticket (null: under a fresh key nobody keeps). Id 0 plays
// nothing. 1 when the sound started.
int32_t PlayControlSound(TSoundPoolTicket* owner, int32_t soundId);

class TSoundSlider : public TSliderPane {
public:
    // The slider of TSliderPane (the pictures are taken over); the press sound plays when the
    // thumb is taken, the release sound when it is let go; 0 plays nothing. owner: the ticket the
    // sounds play under (not owned, may be null).
    TSoundSlider(uint32_t tag, TPane* parent, TPoint position, TExtent size, TPicture* thumb, TPicture* track, TPicture* extra,
                 int32_t pressSound, int32_t releaseSound, TSoundPoolTicket* owner);

    // Starts the sounding thumb tracker; 1.
    int32_t OnButtonDown(const TMouseEvent& event) override;

    void PlayPressSound();
    void PlayReleaseSound();

    int32_t PressSound() const { return mPressSound; }
    int32_t ReleaseSound() const { return mReleaseSound; }
    TSoundPoolTicket* SoundOwner() const { return mOwner; }

private:
    int32_t mPressSound;
    int32_t mReleaseSound;
    TSoundPoolTicket* mOwner; // not owned
};

// The slider's thumb tracker with the press sound before its begin and the release sound before
// its end.
class TSoundSliderTracker : public TSliderThumbTracker {
public:
    explicit TSoundSliderTracker(TSoundSlider* slider) : TSliderThumbTracker(slider), mSlider(slider) {}
    void OnBegin(const TMouseEvent& event) override;
    void OnEnd(const TMouseEvent& event) override;

private:
    TSoundSlider* mSlider; // the owner
};

class TSoundButton : public TPictureButtonPane {
public:
    // The picture button of TPictureButtonPane (the face is taken over) with a click sound (0:
    // none) played under owner (not owned, may be null).
    TSoundButton(uint32_t tag, TPane* parent, TPoint position, TExtent size, TCellStrip* face, int32_t kind, int32_t clickSound,
                 TSoundPoolTicket* owner);

    // The click sound, then the picture button's press.
    int32_t OnButtonDown(const TMouseEvent& event) override;

    int32_t ClickSound() const { return mClickSound; }
    TSoundPoolTicket* SoundOwner() const { return mOwner; }

private:
    int32_t mClickSound;
    TSoundPoolTicket* mOwner; // not owned
};
