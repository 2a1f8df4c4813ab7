#pragma once
// A slider: a thumb picture that the mouse drags along a track and that snaps, when let go, onto
// the nearest of a list of value stops. Only the thumb is drawn; the track belongs to the picture
// underneath. Positions are in the slider's coordinates. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/stage/Controls.h"

class TPicture;

class TSliderPane : public TControlPane {
public:
    struct TStop {
        int32_t position; // along the axis
        int32_t value;
    };

    // The track is {position, position + size}, or the track picture's size at position when size
    // is (0, 0); horizontal when it is at least as wide as high. The slider's own rectangle is the
    // track grown to fit the thumb and the pictures, and along the axis by a thumb's length, so
    // that half a thumb fits beyond each end. The thumb starts centred on the track's start. The
    // three pictures are taken over; the track and extra pictures (optional) only size the slider.
    TSliderPane(uint32_t tag, TPane* parent, TPoint position, TExtent size, TPicture* thumb, TPicture* track, TPicture* extra);
    ~TSliderPane() override;

    // The thumb picture at the thumb rectangle (mode 1).
    void DrawContent(TGraphicsPort& port, const TRect* clip) override;
    // Shown, inside the area, and inside the thumb or the track rectangle.
    const TPaneHitShape& GetHitShape() const override;
    // Starts a TSliderThumbTracker; 1.
    int32_t OnButtonDown(const TMouseEvent& event) override;

    // Told the current value after every move of the thumb, dragged or set. Base: nothing.
    virtual void OnValueChanged(int32_t value);

    // A stop at offset from the track's start (left or top); a stop already there takes the value.
    void SetStop(int32_t offset, int32_t value);
    // The value of the stop nearest the thumb's centre along the axis; -1 without stops.
    int32_t GetValue() const;
    // Puts the thumb on the stop of the value and reports GetValue. A value no stop carries puts
    // it on the stop whose value is nearest (the earlier one on a tie); without stops the thumb
    // stays where it is.
    void SetValue(int32_t value);

    // The nearest stop's value: ties keep the earlier stop. -1 without stops.
    int32_t NearestStopValue(int32_t position) const;
    // Centres the thumb on p along the axis (across it the centre stays); invalidates the area
    // and the thumb's old and new rectangles.
    void MoveThumbTo(int32_t p);
    // Moves the thumb to x (horizontal) or y (vertical) clamped to the track. Final: snaps onto the
    // nearest stop (SetValue(GetValue())); else reports the value with the thumb where it is.
    void DragThumbTo(int32_t x, int32_t y, bool final);
    bool HitsThumbOrTrack(TPoint point) const;

    const TRect& ThumbRect() const { return mThumb; }
    const TRect& TrackRect() const { return mTrack; }
    bool IsHorizontal() const { return mHorizontal != 0; }
    const std::vector<TStop>& Stops() const { return mStops; }

private:
    // The stop position SetValue uses; false without stops.
    bool FindStopPosition(int32_t value, int32_t& position) const;

    TRect mThumb;
    TRect mTrack;
    int32_t mHorizontal = 1;
    std::unique_ptr<TPicture> mThumbPicture;
    std::unique_ptr<TPicture> mTrackPicture;
    std::unique_ptr<TPicture> mExtraPicture;
    std::vector<TStop> mStops; // in the order they were set
};

// Drags a slider's thumb. A press on the thumb keeps the grab point's offset from the thumb's
// centre; a press on the track makes the thumb jump there. The release snaps the thumb onto a
// stop, paints it at once and routes the slider's tag.
class TSliderThumbTracker : public TMouseTracker {
public:
    explicit TSliderThumbTracker(TSliderPane* slider) : TMouseTracker(slider), mSlider(slider) {}

    void OnBegin(const TMouseEvent& event) override;
    void OnMove(const TMouseEvent& event) override;
    void OnEnd(const TMouseEvent& event) override;

    TPoint GrabOffset() const { return mGrab; }

private:
    TSliderPane* mSlider; // the owner
    TPoint mGrab;
};
