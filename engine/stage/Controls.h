#pragma once
// The stage's controls: panes drawn from pictures that follow the mouse with a tracker and report
// themselves by routing their tag as a command to their parent. Push, toggle and radio buttons
// take their faces from the cells of one picture strip; an image strip pane shows one chosen cell.
// Main thread only.

#include <cstdint>
#include <memory>

#include "engine/foundation/CellStrip.h"
#include "engine/foundation/HitShape.h"
#include "engine/stage/Pane.h"

class TPicture;

// The state the current button press remembered; -1 while the press does nothing (a press on the
// selected radio button, or one that missed or found the button disabled).
extern int32_t gButtonPressState;

class TControlPane : public TPane {
public:
    // Enabled, blit mode 1.
    TControlPane(uint32_t tag, TPane* parent, const TRect& rect);

    // Straight to the next handler (the parent); the control's own OnCommand is not asked and
    // there is no window fallback here. 0 without a next handler.
    int32_t RouteCommand(int32_t id, int32_t argument) override;
    // Never while disabled; else while tracking or where the hit shape hits.
    bool AcceptsPoint(TPoint point) const override;

    // The erase flag the control passes when it invalidates itself.
    virtual int32_t RedrawsBackground() const { return 0; }
    // Stores a changed flag and, with redraw, invalidates the whole area. Returns the flag.
    virtual int32_t SetEnabled(int32_t enabled, bool redraw);

    bool IsEnabled() const { return mEnabled != 0; }
    int32_t BlitMode() const { return mBlitMode; }
    void SetBlitMode(int32_t mode) { mBlitMode = mode; }

private:
    int32_t mEnabled = 1;
    int32_t mBlitMode = 1;
};

// Button kinds; any kind but push keeps its state on release.
inline constexpr int32_t kPushButton = 0;
inline constexpr int32_t kToggleButton = 1;
inline constexpr int32_t kRadioButton = 2;

class TButtonPane : public TControlPane {
public:
    // State 0.
    TButtonPane(uint32_t tag, TPane* parent, const TRect& rect, int32_t kind);

    // Starts a tracker for the button; 1.
    int32_t OnButtonDown(const TMouseEvent& event) override;
    // A press on the button shows the opposite look; moving out and back in during the press
    // shows the remembered and the opposite look; a release inside selects (toggle and radio keep
    // the state, push buttons go back to 0) and routes the tag once.
    void TrackBegin(TMouseTracker& tracker, const TMouseEvent& event) override;
    void TrackMove(TMouseTracker& tracker, const TMouseEvent& event) override;
    void TrackEnd(TMouseTracker& tracker, const TMouseEvent& event) override;

    // Stores a changed state and, with redraw, invalidates the whole area. Returns the state.
    virtual int32_t SetState(int32_t state, bool redraw);
    // SetState; a radio button turned on turns off the other members of its group that are on:
    // the siblings whose tag differs from this one's by their distance in the parent's children.
    virtual void Select(int32_t state, bool redraw);

    // Shows the pressed look for 150 ms (painted at once) and then the state before: feedback for
    // a keyboard shortcut.
    void Flash();

    int32_t Kind() const { return mKind; }
    int32_t State() const { return mState; }

private:
    int32_t mKind;
    int32_t mState = 0;
};

// A button whose looks are the cells of a strip: 0 normal, 1 pressed or on, 2 disabled.
class TPictureButtonPane : public TButtonPane {
public:
    // The rectangle is {position, position + size}; the face is taken over (SetFace). A size with
    // a zero side takes the size of one face cell.
    TPictureButtonPane(uint32_t tag, TPane* parent, TPoint position, TExtent size, TCellStrip* face, int32_t kind);
    ~TPictureButtonPane() override;

    // Cell 2 when disabled, else cell 0 or 1 for states 0 and 1 (cell 0 above), centred in the
    // area when the centre flag is set, else at its top-left. Nothing without a face picture.
    void DrawContent(TGraphicsPort& port, const TRect* clip) override;
    // Shown, inside the area, and PictureHit.
    const TPaneHitShape& GetHitShape() const override;
    int32_t RedrawsBackground() const override { return 1; }

    // Deletes the old face and takes the new one (may be null).
    void SetFace(TCellStrip* face, bool redraw);
    // Deletes the old hit shape and takes the new one (may be null). With place, the shape is
    // moved so that its bounds are centred in the area (half the difference, truncated).
    void SetHitShape(THitShape* shape, bool place);
    void SetCentreFace(bool centre) { mCentreFace = centre ? 1 : 0; }

    // A hit shape alone decides. Else the point plus the origin of the face cell drawn now is
    // tested against the face picture, whether or not the face is drawn centred: outside the
    // picture or on a transparent pixel misses. Without a face every point hits.
    bool PictureHit(int32_t x, int32_t y) const;
    // The cell DrawContent shows.
    int32_t FaceCell() const;
    // Where the face cell's top-left goes in the area.
    TPoint FaceOrigin() const;

    TCellStrip* Face() const { return mFace.get(); }
    THitShape* HitShape() const { return mHitShape.get(); }

private:
    std::unique_ptr<TCellStrip> mFace;
    int32_t mCentreFace = 1;
    std::unique_ptr<THitShape> mHitShape;
};

// A control showing one cell of a strip, centred in its area.
class TImageStripPane : public TControlPane {
public:
    // The picture of the id cut into cellCount cells. When the picture cannot be made the pane
    // stays without a strip; the failure does not leave the constructor.
    TImageStripPane(uint32_t tag, TPane* parent, TPoint position, TExtent size, int32_t pictureId, int32_t cellCount);
    ~TImageStripPane() override;

    void DrawContent(TGraphicsPort& port, const TRect* clip) override;

    // Wraps the picture (taken over) in a strip of that many cells and sets it.
    virtual void SetStripPicture(TPicture* picture, int32_t cellCount, bool redraw);
    // Deletes the old strip, takes the new one (may be null), gives an empty pane the size of one
    // cell, and shows cell 0.
    virtual void SetStrip(TCellStrip* strip, bool redraw);
    // The index, or 0 without a strip or for an index outside 0 .. cells - 1. With redraw the
    // area is invalidated.
    void SetCell(int32_t index, bool redraw);

    TCellStrip* Strip() const { return mStrip.get(); }
    int32_t Cell() const { return mCell; }

private:
    std::unique_ptr<TCellStrip> mStrip;
    int32_t mCell = 0;
};

// trunc(v / 2 + 0.5): the rounding of the controls' centring.
int32_t HalfRounded(int32_t v);
// Grows each side pair by half the shortfall to size (sides grow only by 1 or more) and trims a
// pixel at the right or bottom when that overshoots.
void GrowToFit(TRect& rect, TExtent size);
TPoint RectCentre(const TRect& rect);
// Moves the rectangle so that RectCentre is the point (to the rounding); its size never changes.
void CentreRectAt(TRect& rect, TPoint point);
