/*
 * Adds sounds to a slider and a picture button by playing one before the base class's own
 * handling. A press on the slider makes a tracker, whose begin and end call back into the slider
 * for the two sounds, while the button plays its sound itself. Both go through PlayControlSound.
 */
#include "framework/SoundWidgets.h"

int32_t PlayControlSound(TSoundPoolTicket* owner, int32_t soundId) {
    // Tested before the owner, so a silent control never reaches the pool, with or without a
    // ticket.
    if (soundId == 0)
        return 0;
    return owner ? PlayPoolSoundFor(*owner, soundId, false) : PlayPoolSound(soundId);
}

// --- TSoundSlider -----------------------------------------------------------------------------

TSoundSlider::TSoundSlider(uint32_t tag, TPane* parent, TPoint position, TExtent size, TPicture* thumb, TPicture* track,
                           TPicture* extra, int32_t pressSound, int32_t releaseSound, TSoundPoolTicket* owner)
        : TSliderPane(tag, parent, position, size, thumb, track, extra), mPressSound(pressSound), mReleaseSound(releaseSound),
          mOwner(owner) {}

int32_t TSoundSlider::OnButtonDown(const TMouseEvent&) {
    new TSoundSliderTracker(this); // the pane base begins it and deletes it after the release
    return 1;
}

void TSoundSlider::PlayPressSound() { PlayControlSound(mOwner, mPressSound); }

void TSoundSlider::PlayReleaseSound() { PlayControlSound(mOwner, mReleaseSound); }

void TSoundSliderTracker::OnBegin(const TMouseEvent& event) {
    mSlider->PlayPressSound();
    TSliderThumbTracker::OnBegin(event);
}

void TSoundSliderTracker::OnEnd(const TMouseEvent& event) {
    // The sound id and ticket are read from the slider at release, so it must still exist when the
    // drag ends.
    mSlider->PlayReleaseSound();
    TSliderThumbTracker::OnEnd(event);
}

// --- TSoundButton -----------------------------------------------------------------------------

TSoundButton::TSoundButton(uint32_t tag, TPane* parent, TPoint position, TExtent size, TCellStrip* face, int32_t kind,
                           int32_t clickSound, TSoundPoolTicket* owner)
        : TPictureButtonPane(tag, parent, position, size, face, kind), mClickSound(clickSound), mOwner(owner) {}

int32_t TSoundButton::OnButtonDown(const TMouseEvent& event) {
    // Plays on the press, whatever the base then does or returns.
    PlayControlSound(mOwner, mClickSound);
    return TPictureButtonPane::OnButtonDown(event);
}
