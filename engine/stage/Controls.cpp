/*
 * Draws clickable and display-only controls from picture cells and turns a completed press into a
 * routed command. A press starts a tracker, whose begin, move and end calls go to the button; they
 * share gButtonPressState, which holds the state from before the press, so one press at a time can
 * be followed. Looks change through SetState, which invalidates, and the drawing code then picks
 * the cell from the state. The rounding helpers at the top do the rectangle arithmetic for
 * centring and growing.
 */
#include "engine/stage/Controls.h"

#include <cmath>

#include "engine/foundation/ClickProbe.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/base/Exceptions.h"
#include "platform/user/Window.h"

int32_t gButtonPressState = -1;

namespace {

// Does the pending painting now instead of leaving it to the message loop. A handler without a
// host, or a host whose window is missing or already destroyed, is passed over.
void UpdateViewWindow(const TCommandHandler& handler) {
    if (TViewAdapter* host = handler.Host())
        if (const HWND window = host->ViewWindow(); window && IsWindow(window))
            UpdateWindow(window);
}

} // namespace

// --- Rounding ---------------------------------------------------------------------------------

int32_t HalfRounded(int32_t v) { return int32_t(std::trunc(v / 2.0 + 0.5)); }

// Only growth happens: a rectangle already as large as size gives a half shortfall below 1 and
// that side pair stays. Width 10 grown to 15 has a shortfall of 5, so dx is 3; both sides move by
// 3, giving 16, and the right side comes back by one to 15.
void GrowToFit(TRect& rect, TExtent size) {
    const int32_t dx = HalfRounded(size.x - rect.Width());
    const int32_t dy = HalfRounded(size.y - rect.Height());
    if (dx >= 1) {
        rect.left -= dx;
        rect.right += dx;
        if (rect.Width() > size.x)
            rect.right -= 1;
    }
    if (dy >= 1) {
        rect.top -= dy;
        rect.bottom += dy;
        if (rect.Height() > size.y)
            rect.bottom -= 1;
    }
}

TPoint RectCentre(const TRect& rect) { return {HalfRounded(rect.left + rect.right), HalfRounded(rect.top + rect.bottom)}; }

// The size is read before the rectangle is overwritten. Width 5 at x 10 gives hw 3 and sides 7 and
// 13, one too wide, so the right side becomes 12; RectCentre of 7 and 12 is again 10.
void CentreRectAt(TRect& rect, TPoint point) {
    const int32_t width = rect.Width(), height = rect.Height();
    const int32_t hw = HalfRounded(width), hh = HalfRounded(height);
    rect = {point.x - hw, point.y - hh, point.x + hw, point.y + hh};
    if (width < 2 * hw)
        rect.right -= 1;
    if (height < 2 * hh)
        rect.bottom -= 1;
}

// --- TControlPane -----------------------------------------------------------------------------

TControlPane::TControlPane(uint32_t tag, TPane* parent, const TRect& rect) : TPane(tag, parent, rect, nullptr) {}

int32_t TControlPane::RouteCommand(int32_t id, int32_t argument) {
    return NextHandler() ? NextHandler()->RouteCommand(id, argument) : 0;
}

bool TControlPane::AcceptsPoint(TPoint point) const { return mEnabled && (IsTracking() || ContainsPoint(point, nullptr)); }

// The raw values are compared, while IsEnabled tests for nonzero. An unchanged value causes no
// repaint.
int32_t TControlPane::SetEnabled(int32_t enabled, bool redraw) {
    if (enabled != mEnabled) {
        mEnabled = enabled;
        if (redraw)
            Invalidate(Area(), RedrawsBackground());
    }
    return mEnabled;
}

// --- TButtonPane ------------------------------------------------------------------------------

TButtonPane::TButtonPane(uint32_t tag, TPane* parent, const TRect& rect, int32_t kind)
        : TControlPane(tag, parent, rect), mKind(kind) {}

int32_t TButtonPane::OnButtonDown(const TMouseEvent&) {
    new TMouseTracker(this); // the pane base begins it and deletes it after the release
    return 1;
}

void TButtonPane::TrackBegin(TMouseTracker&, const TMouseEvent& event) {
    // Every press decides afresh: one that does nothing must not act on what an earlier press
    // remembered.
    gButtonPressState = -1;
    if (!IsEnabled() || !ContainsPoint(event.Point(), nullptr))
        return;
    // A radio button that is on keeps -1 here, so pressing it neither changes its look nor sends
    // its command again. Otherwise the state is saved before SetState below flips it; a toggle
    // that is on saves 1 and shows 0.
    if (!(mKind == kRadioButton && (mState & 1)))
        gButtonPressState = mState;
    if (gButtonPressState != -1)
        SetState(gButtonPressState == 0 ? 1 : 0, true);
}

void TButtonPane::TrackMove(TMouseTracker&, const TMouseEvent& event) {
    if (gButtonPressState == -1)
        return;
    const int32_t inside = ContainsPoint(event.Point(), nullptr) ? 1 : 0;
    // Works as an exclusive or, which relies on the remembered state being 0 or 1. With 0
    // remembered, inside shows 1 and outside shows 0; with 1 remembered, inside shows 0 and
    // outside shows 1, so leaving the button brings the old look back.
    SetState(inside != gButtonPressState ? 1 : 0, true);
}

void TButtonPane::TrackEnd(TMouseTracker&, const TMouseEvent& event) {
    if (gButtonPressState == -1 || !ContainsPoint(event.Point(), nullptr))
        return;
    // The state already holds the flipped look from the press, so toggle and radio buttons just
    // confirm it. This comes before the command so that a handler reading State() finds the final
    // value.
    Select(mKind != kPushButton ? mState : 0, true);
    RouteCommand(int32_t(Tag()), 0);
}

// Repeated moves on the same side of the button's edge set the same state and so cost no repaint.
int32_t TButtonPane::SetState(int32_t state, bool redraw) {
    if (state != mState) {
        mState = state;
        if (redraw)
            Invalidate(Area(), RedrawsBackground());
    }
    return mState;
}

// Only turning a radio button on touches its siblings. They are changed with SetState, not Select,
// so they send no command and start no further group search.
void TButtonPane::Select(int32_t state, bool redraw) {
    SetState(state, redraw);
    if (mKind != kRadioButton || !(state & 1))
        return;
    auto* parent = dynamic_cast<TContainerPane*>(Parent());
    if (!parent)
        return;
    const int32_t own = parent->IndexOf(this);
    for (int32_t i = 0; i < parent->ChildCount(); ++i) {
        if (i == own)
            continue;
        // With tags 100, 101 and 102 at child indexes 3, 4 and 5, selecting 101 expects 100 at
        // index 3: the distance -1 wraps as unsigned and the sum wraps back. The sibling's kind is
        // not tested, so any button whose tag fits the run counts as a member.
        auto* sibling = dynamic_cast<TButtonPane*>(parent->ChildAtIndex(i));
        // Radio groups are consecutive command ids added as consecutive children.
        if (sibling && sibling->Tag() == Tag() + uint32_t(i - own) && (sibling->State() & 1))
            sibling->SetState(0, redraw);
    }
}

// Each look must be painted before the next step; otherwise the state would be restored before the
// pressed look reached the screen. A button already in state 1 shows no change, and no command is
// routed.
void TButtonPane::Flash() {
    const int32_t previous = mState;
    SetState(1, true);
    UpdateViewWindow(*this);
    WaitMilliseconds(150);
    SetState(previous, true);
    UpdateViewWindow(*this);
}

// --- TPictureButtonPane -----------------------------------------------------------------------

namespace {

// Holds no data, so one instance serves every picture button. The cast relies on being given a
// pane of the class whose GetHitShape hands this shape out.
class TPictureButtonHitShape final : public TPaneHitShape {
public:
    bool Test(const TPane& pane, TPoint point) const override {
        const auto& button = static_cast<const TPictureButtonPane&>(pane);
        return TPaneHitShape::Test(pane, point) && button.PictureHit(point.x, point.y);
    }
};

} // namespace

TPictureButtonPane::TPictureButtonPane(uint32_t tag, TPane* parent, TPoint position, TExtent size, TCellStrip* face, int32_t kind)
        : TButtonPane(tag, parent, {position.x, position.y, position.x + size.x, position.y + size.y}, kind) {
    SetFace(face, true);
}

TPictureButtonPane::~TPictureButtonPane() = default;

void TPictureButtonPane::SetFace(TCellStrip* face, bool redraw) {
    mFace.reset(face);
    // One zero side is enough to replace both: size {40, 0} with a 32 by 20 cell becomes 32 by 20.
    if (mFace && (Rect().Width() == 0 || Rect().Height() == 0)) {
        const TExtent cell = mFace->CellSize();
        Resize(cell.x, cell.y, redraw);
    }
}

void TPictureButtonPane::SetHitShape(THitShape* shape, bool place) {
    mHitShape.reset(shape);
    if (!mHitShape || !place)
        return;
    const TRect bounds = mHitShape->Bounds();
    const TPoint left{(Rect().Width() - bounds.Width()) / 2, (Rect().Height() - bounds.Height()) / 2};
    const TPoint origin = mHitShape->Origin();
    // The shape is moved by its origin, which need not be its bounds' corner. In a pane 100 wide,
    // bounds from 5 to 45 should start at 30, so an origin at 25 goes to 25 + 30 - 5 = 50.
    mHitShape->MoveTo({origin.x + left.x - bounds.left, origin.y + left.y - bounds.top});
}

int32_t TPictureButtonPane::FaceCell() const {
    if (!IsEnabled())
        return 2;
    return State() > 1 ? 0 : State();
}

TPoint TPictureButtonPane::FaceOrigin() const {
    if (!mCentreFace || !mFace)
        return {0, 0};
    const TExtent cell = mFace->CellSize();
    // A face larger than the button gets a negative origin: width 10 with a cell of 13 gives -1,
    // so the face overhangs.
    return {(Rect().Width() - cell.x) / 2, (Rect().Height() - cell.y) / 2};
}

void TPictureButtonPane::DrawContent(TGraphicsPort& port, const TRect* clip) {
    if (!mFace || !mFace->Picture())
        return;
    mFace->DrawCell(FaceCell(), port, FaceOrigin(), clip, 1);
}

const TPaneHitShape& TPictureButtonPane::GetHitShape() const {
    static const TPictureButtonHitShape shape;
    return shape;
}

bool TPictureButtonPane::PictureHit(int32_t x, int32_t y) const {
    if (mHitShape)
        return mHitShape->Contains(x, y);
    if (!mFace || !mFace->Picture())
        return true;
    // The point is read in the face cell as if the cell lay at the area's top-left, also when the
    // face is drawn centred: a face meant to be hit is as large as its button.
    const TRect cell = mFace->CellRect(FaceCell());
    // The cell shown now is the one tested, so the hit area can change with the state. If that
    // cell starts at (40, 0), point (5, 3) reads picture pixel (45, 3).
    return !mFace->Picture()->IsTransparentAt({x + cell.left, y + cell.top});
}

// --- TImageStripPane --------------------------------------------------------------------------

TImageStripPane::TImageStripPane(uint32_t tag, TPane* parent, TPoint position, TExtent size, int32_t pictureId, int32_t cellCount)
        : TControlPane(tag, parent, {position.x, position.y, position.x + size.x, position.y + size.y}) {
    TPicture* picture = nullptr;
    try {
        picture = new TPicture(pictureId);
        TPicture* taken = picture;
        picture = nullptr; // the strip owns it from here, also when setting it throws
        // When the picture cannot be made, this is never reached; the strip stays null, the pane
        // keeps the size it was given and DrawContent draws nothing.
        SetStripPicture(taken, cellCount, true);
    } catch (const CException&) {
        delete picture;
    }
}

TImageStripPane::~TImageStripPane() = default;

void TImageStripPane::SetStripPicture(TPicture* picture, int32_t cellCount, bool redraw) {
    SetStrip(new TCellStrip(cellCount, picture, true), redraw);
}

void TImageStripPane::SetStrip(TCellStrip* strip, bool redraw) {
    mStrip.reset(strip);
    if (mStrip && Rect().IsEmpty()) {
        const TExtent cell = mStrip->CellSize();
        Resize(cell.x, cell.y, redraw);
    }
    // Resets the index because the old one may lie beyond the new strip's last cell.
    SetCell(0, redraw);
}

void TImageStripPane::SetCell(int32_t index, bool redraw) {
    // With four cells, index 3 is kept and index 4 falls back to 0.
    mCell = mStrip && index >= 0 && index < mStrip->Cells() ? index : 0;
    if (redraw)
        Invalidate(Area(), 0);
}

void TImageStripPane::DrawContent(TGraphicsPort& port, const TRect* clip) {
    if (!mStrip || !mStrip->Picture())
        return;
    const TExtent cell = mStrip->CellSize();
    const TPoint origin{(Rect().Width() - cell.x) / 2, (Rect().Height() - cell.y) / 2};
    mStrip->DrawCell(mCell, port, origin, clip, BlitMode());
}
