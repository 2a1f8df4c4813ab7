/*
 * Lays out the slider, maps between positions and stop values, and runs the drag. A press creates
 * a tracker whose events all go through DragThumbTo, which clamps to the track, moves the thumb
 * and reports the value; the release also snaps through SetValue. The value is not stored:
 * GetValue derives it from the thumb's centre, so moving the thumb is what changes it.
 */
#include "engine/stage/Slider.h"

#include <algorithm>
#include <cstdlib>

#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/user/Window.h"

namespace {

TExtent PictureSize(const TPicture* picture) { return picture ? TExtent{picture->Width(), picture->Height()} : kZeroExtent; }

TRect TrackRectFor(TPoint position, TExtent size, const TPicture* track) {
    if (size.x == 0 && size.y == 0)
        size = PictureSize(track);
    return {position.x, position.y, position.x + size.x, position.y + size.y};
}

// The downcast holds because only TSliderPane::GetHitShape hands this shape out.
class TSliderHitShape final : public TPaneHitShape {
public:
    bool Test(const TPane& pane, TPoint point) const override {
        return TPaneHitShape::Test(pane, point) && static_cast<const TSliderPane&>(pane).HitsThumbOrTrack(point);
    }
};

} // namespace

TSliderPane::TSliderPane(uint32_t tag, TPane* parent, TPoint position, TExtent size, TPicture* thumb, TPicture* track,
                         TPicture* extra)
        : TControlPane(tag, parent, TrackRectFor(position, size, track)), mTrack(Rect()), mThumbPicture(thumb),
          mTrackPicture(track), mExtraPicture(extra) {
    mHorizontal = mTrack.Width() >= mTrack.Height() ? 1 : 0;
    const TExtent thumbSize = PictureSize(thumb);
    // r and mTrack are in the parent's coordinates until SetRect. A horizontal 100 by 10 track
    // with a 20 by 30 thumb needs at least 120 by 30.
    TRect r = mTrack;
    GrowToFit(r, thumbSize);
    if (track)
        GrowToFit(r, PictureSize(track));
    if (extra)
        GrowToFit(r, PictureSize(extra));
    if (mHorizontal)
        GrowToFit(r, {mTrack.Width() + thumbSize.x, 0});
    else
        GrowToFit(r, {0, mTrack.Height() + thumbSize.y});
    SetRect(r, true);
    // Moves the track into the slider's own coordinates, so r must have its final size by now. If
    // r starts 10 left of the track, mTrack.left becomes 10.
    mTrack = mTrack.OffsetBack({r.left, r.top});
    mThumb = {0, 0, thumbSize.x, thumbSize.y};
    const TPoint centre = RectCentre(mTrack);
    CentreRectAt(mThumb, mHorizontal ? TPoint{mTrack.left, centre.y} : TPoint{centre.x, mTrack.top});
}

TSliderPane::~TSliderPane() = default;

void TSliderPane::DrawContent(TGraphicsPort& port, const TRect* clip) {
    if (mThumbPicture)
        port.Blit({mThumb.left, mThumb.top}, *mThumbPicture, {0, 0}, PictureSize(mThumbPicture.get()), clip, 1);
}

const TPaneHitShape& TSliderPane::GetHitShape() const {
    static const TSliderHitShape shape;
    return shape;
}

bool TSliderPane::HitsThumbOrTrack(TPoint point) const { return mThumb.Contains(point) || mTrack.Contains(point); }

int32_t TSliderPane::OnButtonDown(const TMouseEvent&) {
    new TSliderThumbTracker(this); // the pane base begins it and deletes it after the release
    return 1;
}

void TSliderPane::OnValueChanged(int32_t) {}

void TSliderPane::SetStop(int32_t offset, int32_t value) {
    // Stops are kept in slider coordinates, to compare directly with the thumb's centre: with the
    // track starting at 10, offset 40 is stored as 50.
    const int32_t position = offset + (mHorizontal ? mTrack.left : mTrack.top);
    for (TStop& stop : mStops)
        if (stop.position == position) {
            stop.value = value;
            return;
        }
    mStops.push_back({position, value});
}

int32_t TSliderPane::NearestStopValue(int32_t position) const {
    if (mStops.empty())
        return -1;
    const TStop* nearest = &mStops.front();
    // The strict comparison keeps the stop set first on a tie: at 15, stops at 10 and 20 are
    // equally near.
    for (const TStop& stop : mStops)
        if (std::abs(stop.position - position) < std::abs(nearest->position - position))
            nearest = &stop;
    return nearest->value;
}

int32_t TSliderPane::GetValue() const {
    const TPoint centre = RectCentre(mThumb);
    return NearestStopValue(mHorizontal ? centre.x : centre.y);
}

bool TSliderPane::FindStopPosition(int32_t value, int32_t& position) const {
    if (mStops.empty())
        return false;
    // A value no stop carries goes to the stop of the nearest value rather than off the track.
    const TStop* nearest = &mStops.front();
    // An exact match ends the search. The differences are taken in 64 bits, because 2147483647
    // minus -1 does not fit in 32.
    for (const TStop& stop : mStops) {
        if (stop.value == value) {
            nearest = &stop;
            break;
        }
        if (std::abs(int64_t(stop.value) - value) < std::abs(int64_t(nearest->value) - value))
            nearest = &stop;
    }
    position = nearest->position;
    return true;
}

void TSliderPane::SetValue(int32_t value) {
    int32_t position;
    // With stops valued 0, 5 and 10, a value of 7 puts the thumb on 5. Without stops position
    // stays unset and unused, and OnValueChanged is told -1.
    if (FindStopPosition(value, position))
        MoveThumbTo(position);
    OnValueChanged(GetValue());
}

void TSliderPane::MoveThumbTo(int32_t p) {
    const TPoint centre = RectCentre(mThumb);
    const TRect before = mThumb;
    CentreRectAt(mThumb, mHorizontal ? TPoint{p, centre.y} : TPoint{centre.x, p});
    // The thumb may overhang the slider by a pixel (its centring and the slider's growth round
    // apart): where it was and where it is are repainted with the slider's area.
    Invalidate(Area().Union(before).Union(mThumb), 1);
}

void TSliderPane::DragThumbTo(int32_t x, int32_t y, bool final) {
    // std::clamp needs its low bound not above its high one, which the max ensures even for an
    // inverted track. On a track from 10 to 110, 150 becomes 110.
    const int32_t p = mHorizontal ? std::clamp(x, mTrack.left, std::max(mTrack.left, mTrack.right))
                                  : std::clamp(y, mTrack.top, std::max(mTrack.top, mTrack.bottom));
    MoveThumbTo(p);
    if (final)
        SetValue(GetValue());
    else
        OnValueChanged(GetValue());
}

// --- TSliderThumbTracker ----------------------------------------------------------------------

void TSliderThumbTracker::OnBegin(const TMouseEvent& event) {
    // Keeps the thumb from jumping when gripped off centre: centre 50 and press at 53 give a grab
    // of 3, so a pointer at 63 puts the centre at 60.
    if (mSlider->ThumbRect().Contains(event.Point()))
        mGrab = event.Point().Subtract(RectCentre(mSlider->ThumbRect()));
    const TPoint p = event.Point().Subtract(mGrab);
    mSlider->DragThumbTo(p.x, p.y, false);
}

void TSliderThumbTracker::OnMove(const TMouseEvent& event) {
    const TPoint p = event.Point().Subtract(mGrab);
    mSlider->DragThumbTo(p.x, p.y, false);
}

void TSliderThumbTracker::OnEnd(const TMouseEvent& event) {
    const TPoint p = event.Point().Subtract(mGrab);
    mSlider->DragThumbTo(p.x, p.y, true);
    if (TViewAdapter* host = mSlider->Host())
        if (const HWND window = host->ViewWindow(); window && IsWindow(window))
            UpdateWindow(window);
    // Routed last, after the snap, so that a handler asking for the value gets the one the thumb
    // settled on. Nothing here uses mSlider afterwards.
    mSlider->RouteCommand(int32_t(mSlider->Tag()), 0);
}
