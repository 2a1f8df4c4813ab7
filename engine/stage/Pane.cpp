/*
 * Keeps a tree of rectangular panes inside a view window and carries commands, mouse events,
 * drawing and repaint requests through it. Each pane works in its own coordinates: events and
 * clips going down have the child's position subtracted, and invalid rectangles going up have it
 * added until the root reaches window coordinates. Containers own their children and treat later
 * ones as lying on top. A mouse tracker made during a press takes over the following moves and the
 * release, bypassing hit testing. The tracker, focus and modal pane are globals, which a pane's
 * destructor clears of itself.
 */
#include "engine/stage/Pane.h"
#include "platform/base/TestChannel.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "engine/stage/ViewAdapter.h"
#include "platform/base/Exceptions.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

// Set by the TMouseTracker constructor and cleared by its destructor; while it is set, new presses
// are refused and moves and releases go to the tracker.
TMouseTracker* gMouseTracker = nullptr;
TPane* gFocusPane = nullptr;
TPane* gModalPane = nullptr;

// --- TCommandHandler --------------------------------------------------------------------------

int32_t TCommandHandler::OnCommand(int32_t, int32_t) { return 0; }
int32_t TCommandHandler::OnNotify(int32_t, int32_t) { return 0; }

// The handler itself is asked first, then the chain of next handlers, and the host window last.
// Because the chain is followed by recursion, its far end tries its own host before nearer
// handlers try theirs. The window gets only the id, not the argument, and its answer is ignored:
// sending counts as handled. An id of -1 means no command.
int32_t TCommandHandler::RouteCommand(int32_t id, int32_t argument) {
    if (id == -1)
        return 0;
    if (OnCommand(id, argument))
        return 1;
    if (mNextHandler && mNextHandler->RouteCommand(id, argument))
        return 1;
    if (mHost) {
        SendMessage(mHost->ViewWindow(), WM_COMMAND, WPARAM(uint32_t(id)), 0);
        return 1;
    }
    return 0;
}

// Unlike a command, a notification nobody takes is not sent on to the host window.
int32_t TCommandHandler::RouteNotify(int32_t a, int32_t b) {
    if (OnNotify(a, b))
        return 1;
    return mNextHandler && mNextHandler->RouteNotify(a, b) ? 1 : 0;
}

// --- Hit shapes -------------------------------------------------------------------------------

bool TPaneHitShape::Test(const TPane& pane, TPoint point) const { return pane.IsShown() && pane.Area().Contains(point); }

const TPaneHitShape& TPaneHitShape::Default() {
    static const TPaneHitShape shape;
    return shape;
}

// The plain area test comes first, so a tracking pane, which AcceptsPoint takes at any point, is
// still found only inside its own area.
bool TAcceptingHitShape::Test(const TPane& pane, TPoint point) const {
    return TPaneHitShape::Test(pane, point) && pane.AcceptsPoint(point);
}

// --- TPane ------------------------------------------------------------------------------------

TPane::TPane(uint32_t tag, TPane* parent, const TRect& rect, TViewAdapter* host)
        : TCommandHandler(tag, host, parent), mRect(rect) {
    // The object is still only a TPane here, so virtual calls made on it while it is being added
    // do not reach a derived class's overrides.
    if (parent) {
        auto* container = dynamic_cast<TContainerPane*>(parent);
        if (!container)
            throw CException("a pane's parent must be a container pane");
        container->AddChild(this, true);
    }
}

// References are emptied first, so a TPaneRef already reads null while the pane is being taken out
// of its parent. Removal does nothing if the pane is no longer in the parent's list. The tracker
// is cancelled rather than left with a dead owner.
TPane::~TPane() {
    if (mLife)
        *mLife = nullptr;
    if (auto* container = dynamic_cast<TContainerPane*>(mParent))
        container->RemoveChild(this, true);
    if (gMouseTracker && gMouseTracker->mOwner == this)
        CancelMouseTracker();
    if (gFocusPane == this)
        gFocusPane = nullptr;
    if (gModalPane == this)
        gModalPane = nullptr;
}

// References to one pane share a single heap cell, made at the first Reset and also held by the
// pane. The pane's destructor writes null into that cell, which outlives the pane for as long as a
// reference holds it.
void TPaneRef::Reset(TPane* pane) {
    if (!pane) {
        mLife.reset();
        return;
    }
    if (!pane->mLife)
        pane->mLife = std::make_shared<TPane*>(pane);
    mLife = pane->mLife;
}

TPane* TPane::FindByTag(uint32_t tag) { return Tag() == tag ? this : nullptr; }

bool TPane::IsShown() const { return mVisible && (!mParent || mParent->IsShown()); }

// Returns whether the pane was shown before the call. Hiding a shown pane, for example, gives
// shown = true and visible = false, and the last line returns true.
bool TPane::Show(bool visible, bool redraw) {
    const bool shown = IsShown();
    // Under a hidden parent only the flag changes: the pane's own wish is kept for when the
    // parent shows again, and nothing on screen changes now.
    if (mParent && !mParent->IsShown()) {
        mVisible = visible ? 1 : 0;
        return shown;
    }
    if (visible == shown)
        return visible;
    // Invalidate ignores a hidden pane, so the flag must be set before it when showing and cleared
    // after it when hiding.
    if (visible)
        mVisible = 1;
    if (redraw)
        Invalidate(Area(), visible ? 0 : 1);
    if (!visible)
        mVisible = 0;
    return !visible;
}

// Both the old and the new place need repainting: the old one is invalidated with the erase flag
// before mRect changes, the new one without it afterwards.
void TPane::SetRect(const TRect& rect, bool redraw) {
    if (redraw)
        Invalidate(Area(), 1);
    mRect = rect;
    if (redraw)
        Invalidate(Area(), 0);
}

void TPane::Resize(int32_t width, int32_t height, bool redraw) {
    SetRect({mRect.left, mRect.top, mRect.left + width, mRect.top + height}, redraw);
}

void TPane::DrawContent(TGraphicsPort&, const TRect*) {}

void TPane::Draw(TGraphicsPort& port, const TRect* clip) {
    if (IsShown())
        DrawContent(port, clip);
}

void TPane::OnInvalidate(const TRect&, int32_t) {}
void TPane::OnValidate(const TRect&) {}

// The rectangle comes in this pane's coordinates and is shifted by its position at each level. For
// a pane at (10, 20), the rectangle (0, 0, 5, 5) reaches the parent as (10, 20, 15, 25).
// OnInvalidate runs on the pane and then on each ancestor, and the root alone touches the window.
void TPane::Invalidate(const TRect& rect, int32_t erase) {
    if (!IsShown())
        return;
    OnInvalidate(rect, erase);
    const TRect moved = rect.Offset(Position());
    if (mParent) {
        mParent->Invalidate(moved, erase);
    } else if (Host()) {
        const HWND window = Host()->ViewWindow();
        if (window && IsWindow(window)) {
            const RECT r{moved.left, moved.top, moved.right, moved.bottom};
            InvalidateRect(window, &r, FALSE); // the erase flag stays with the stage
        }
    }
}

// Climbs the tree just as Invalidate does, but ends by removing the rectangle from the window's
// update region.
void TPane::Validate(const TRect& rect) {
    if (!IsShown())
        return;
    OnValidate(rect);
    const TRect moved = rect.Offset(Position());
    if (mParent) {
        mParent->Validate(moved);
    } else if (Host()) {
        const HWND window = Host()->ViewWindow();
        if (window && IsWindow(window)) {
            const RECT r{moved.left, moved.top, moved.right, moved.bottom};
            ValidateRect(window, &r);
        }
    }
}

void TPane::InvalidateRegion(const TRegion& region) {
    struct TInvalidateEach final : TRectCallback {
        explicit TInvalidateEach(TPane& pane) : mPane(pane) {}
        void Call(const TRect& rect) override { mPane.Invalidate(rect, 1); }
        TPane& mPane;
    } each(*this);
    if (!region.IsEmpty())
        region.ForEachRect(each);
}

bool TPane::ContainsPoint(TPoint point, const TPaneHitShape* shape) const {
    return (shape ? *shape : GetHitShape()).Test(*this, point);
}

TPane* TPane::HitTest(TPoint point, const TPaneHitShape* shape) { return ContainsPoint(point, shape) ? this : nullptr; }

// The ancestor's own position is not added. With a null ancestor, or one that is not above this
// pane, the sum runs through the root and gives the offset in the view window.
TPoint TPane::GetOffsetIn(const TPane* ancestor) const {
    TPoint offset{0, 0};
    for (const TPane* pane = this; pane && pane != ancestor; pane = pane->mParent)
        offset = offset.Add(pane->Position());
    return offset;
}

int32_t TPane::OnButtonDown(const TMouseEvent&) { return 0; }
int32_t TPane::OnButtonUp(const TMouseEvent&) { return 0; }
int32_t TPane::OnMouseMove(const TMouseEvent&) { return 0; }
int32_t TPane::OnSetCursor(int32_t, int32_t) { return 0; }

namespace {

// A view-window point in the coordinates of the tracker's owner.
TMouseEvent InOwnerCoordinates(const TMouseTracker& tracker, const TMouseEvent& event) {
    // A cancelled tracker has no owner, so its events keep their window coordinates.
    const TPoint offset = tracker.Owner() ? tracker.Owner()->GetOffsetIn(nullptr) : TPoint{0, 0};
    return {event.x - offset.x, event.y - offset.y, event.flags};
}

} // namespace

int32_t TPane::HandleButtonDown(const TMouseEvent& event) {
    if (gMouseTracker)
        return 0;
    // OnButtonDown may create a tracker, which registers itself in the global. It is begun with
    // the press as this pane received it, whereas later moves and the release are converted from
    // window coordinates to the owner's.
    const int32_t result = OnButtonDown(event);
    if (gMouseTracker)
        gMouseTracker->Begin(event);
    return result;
}

// With a tracker active, the event must be in view-window coordinates, and it counts as handled
// whatever the tracker does with it.
int32_t TPane::HandleButtonUp(const TMouseEvent& event) {
    if (!gMouseTracker)
        return OnButtonUp(event);
    // The tracker is deleted after its end even when something made a new one meanwhile; the
    // global then keeps the new one.
    std::unique_ptr<TMouseTracker> tracker(gMouseTracker);
    tracker->End(InOwnerCoordinates(*tracker, event));
    return 1;
}

int32_t TPane::HandleMouseMove(const TMouseEvent& event) {
    if (!gMouseTracker)
        return OnMouseMove(event);
    gMouseTracker->Move(InOwnerCoordinates(*gMouseTracker, event));
    return 1;
}

int32_t TPane::HandleSetCursor(int32_t x, int32_t y) { return OnSetCursor(x, y); }

bool TPane::AcceptsPoint(TPoint point) const { return IsTracking() || ContainsPoint(point, nullptr); }

bool TPane::IsTracking() const { return gMouseTracker && gMouseTracker->Owner() == this; }

void TPane::TrackBegin(TMouseTracker&, const TMouseEvent&) {}
void TPane::TrackMove(TMouseTracker&, const TMouseEvent&) {}
void TPane::TrackEnd(TMouseTracker&, const TMouseEvent&) {}
void TPane::OnFocus(TPane*) {}
bool TPane::CanLoseFocus(TPane*) const { return true; }

// An unhandled key climbs from parent to parent and is dropped at the root.
void TPane::OnKeyDown(const TKeyEvent& event) {
    if (mParent)
        mParent->OnKeyDown(event);
}

// --- TContainerPane ---------------------------------------------------------------------------

TContainerPane::TContainerPane(uint32_t tag, TPane* parent, const TRect& rect, TViewAdapter* host)
        : TPane(tag, parent, rect, host) {
    mChildren.reserve(4);
}

// The children must go while this object is still a container: their destructors find it by
// dynamic_cast, which would fail once only the TPane part is left.
TContainerPane::~TContainerPane() { DeleteAllChildren(false); }

// Children are searched from the last to the first, so of several with the same tag the one
// nearest the top is found.
TPane* TContainerPane::FindByTag(uint32_t tag) {
    if (Tag() == tag)
        return this;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        if (TPane* found = (*it)->FindByTag(tag))
            return found;
    return nullptr;
}

// The container's own content goes down first and the children over it in list order, which is why
// the hit tests walk the list backwards.
void TContainerPane::Draw(TGraphicsPort& port, const TRect* clip) {
    if (IsShown())
        DrawContent(port, clip);
    const TPoint saved = port.GetOrigin();
    // Children may add or remove siblings while drawing; walk by index.
    for (size_t i = 0; i < mChildren.size(); ++i) {
        TPane* child = mChildren[i];
        if (!child->IsShown() || !port.RectVisible(child->Rect()))
            continue;
        TRect childClip;
        // The clip is given in this pane's coordinates and the child expects its own: with a child
        // at (10, 20), a clip starting at (15, 30) becomes one starting at (5, 10).
        if (clip)
            childClip = clip->OffsetBack(child->Position());
        port.OffsetOrigin(child->Position());
        child->Draw(port, clip ? &childClip : nullptr);
        // Restoring the saved origin keeps one child's offset from adding to the next one's.
        port.SetOrigin(saved);
    }
}

TPane* TContainerPane::ChildAt(TPoint point, const TPaneHitShape* shape) {
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        if ((*it)->ContainsPoint(point.Subtract((*it)->Position()), shape))
            return *it;
    return nullptr;
}

TPane* TContainerPane::ChildUnderPoint(TPoint point) {
    const TAcceptingHitShape accepting;
    return ChildAt(point, &accepting);
}

// Finds the deepest pane under the point. A child reaching outside its container is not hit there,
// because the container's own test must pass first.
TPane* TContainerPane::HitTest(TPoint point, const TPaneHitShape* shape) {
    if (!ContainsPoint(point, shape))
        return nullptr;
    for (auto it = mChildren.rbegin(); it != mChildren.rend(); ++it)
        if (TPane* hit = (*it)->HitTest(point.Subtract((*it)->Position()), shape))
            return hit;
    return this;
}

// A nonzero child result is passed back as it is. An empty result lets the container handle the
// event itself, while 0 from a modal pane's parent stops that. The handler is a pointer to a
// virtual method, so a nested container goes on dispatching to its own children.
std::optional<int32_t> TContainerPane::DispatchToChild(const TMouseEvent& event, int32_t (TPane::*handler)(const TMouseEvent&),
                                                       bool beep) {
    TPane* child = ChildUnderPoint(event.Point());
    // Only the direct parent of the modal pane blocks the siblings; other containers dispatch as
    // usual.
    const bool modalHost = gModalPane && gModalPane->Parent() == this;
    if (child && modalHost && child != gModalPane) {
        if (beep) {
            MessageBeep(UINT(-1));
            platform::TestSay("click-ignored beside the open modal pane");
        }
        child = nullptr;
    }
    if (child) {
        const TPoint p = event.Point().Subtract(child->Position());
        const int32_t result = (child->*handler)({p.x, p.y, event.flags});
        if (result)
            return result;
    }
    // A press beside an open modal pane ends here, whatever the host itself would do with it.
    if (modalHost)
        return 0;
    return std::nullopt;
}

int32_t TContainerPane::HandleButtonDown(const TMouseEvent& event) {
    // If a child made a tracker but returned 0, the fallback to TPane::HandleButtonDown below
    // stops at the same test, so this container does not react to that press as well.
    if (gMouseTracker)
        return 0;
    const std::optional<int32_t> result = DispatchToChild(event, &TPane::HandleButtonDown, true);
    return result ? *result : TPane::HandleButtonDown(event);
}

int32_t TContainerPane::HandleButtonUp(const TMouseEvent& event) {
    if (gMouseTracker) {
        // The event arrived in this container's coordinates, but the tracker path expects window
        // ones. With the container at (100, 50), a release at (5, 5) becomes (105, 55); for an
        // owner at (120, 60) that ends up as (-15, -5).
        const TPoint offset = GetOffsetIn(nullptr);
        return TPane::HandleButtonUp({event.x + offset.x, event.y + offset.y, event.flags});
    }
    const std::optional<int32_t> result = DispatchToChild(event, &TPane::HandleButtonUp, false);
    return result ? *result : TPane::HandleButtonUp(event);
}

int32_t TContainerPane::HandleMouseMove(const TMouseEvent& event) {
    if (gMouseTracker) {
        const TPoint offset = GetOffsetIn(nullptr);
        return TPane::HandleMouseMove({event.x + offset.x, event.y + offset.y, event.flags});
    }
    const std::optional<int32_t> result = DispatchToChild(event, &TPane::HandleMouseMove, false);
    return result ? *result : TPane::HandleMouseMove(event);
}

// The cursor goes by the panes' own hit shapes and does not look at the tracker or the modal pane.
int32_t TContainerPane::HandleSetCursor(int32_t x, int32_t y) {
    if (TPane* child = ChildAt({x, y}, nullptr)) {
        const TPoint p = TPoint{x, y}.Subtract(child->Position());
        if (const int32_t result = child->HandleSetCursor(p.x, p.y))
            return result;
    }
    return OnSetCursor(x, y);
}

// The child is linked to this container before it enters the list, so the final Invalidate can
// climb through its new parent. An index out of range appends it on top.
void TContainerPane::InsertChild(TPane* child, int32_t index, bool redraw) {
    if (!child)
        return;
    child->SetParentPane(this);
    child->SetNextHandler(this);
    child->SetHost(Host());
    if (index < 0 || size_t(index) > mChildren.size())
        index = int32_t(mChildren.size());
    mChildren.insert(mChildren.begin() + index, child);
    if (redraw)
        child->Invalidate(child->Area(), 0);
}

// The child is only taken out, not deleted, so the caller has to dispose of it or insert it again.
TPane* TContainerPane::RemoveChildAt(int32_t index, bool redraw) {
    if (index < 0 || size_t(index) >= mChildren.size())
        return nullptr;
    TPane* child = mChildren[size_t(index)];
    if (redraw)
        child->Invalidate(child->Area(), 1);
    mChildren.erase(mChildren.begin() + index);
    return child; // it keeps its parent, next handler and host until it is inserted elsewhere
}

int32_t TContainerPane::IndexOf(const TPane* child) const {
    for (size_t i = mChildren.size(); i-- > 0;)
        if (mChildren[i] == child)
            return int32_t(i);
    return -1;
}

// Returns the index the child had, or -1 if it was not here.
int32_t TContainerPane::RemoveChild(TPane* child, bool redraw) {
    const int32_t index = IndexOf(child);
    if (index >= 0)
        RemoveChildAt(index, redraw);
    return index;
}

void TContainerPane::DeleteAllChildren(bool redraw) {
    // Each deletion shrinks the array, so the loop takes the last element afresh instead of
    // holding an iterator. This relies on each child still having this container as its parent.
    while (!mChildren.empty())
        delete mChildren.back(); // its destructor takes it out of the array
    if (redraw)
        Invalidate(Area(), 1);
}

// --- TMouseTracker ----------------------------------------------------------------------------

TMouseTracker::TMouseTracker(TPane* owner) : mOwner(owner) { gMouseTracker = this; }

// A newer tracker may have replaced this one in the global, and then it must stay there.
TMouseTracker::~TMouseTracker() {
    if (gMouseTracker == this)
        gMouseTracker = nullptr;
}

void TMouseTracker::OnBegin(const TMouseEvent& event) {
    if (mOwner)
        mOwner->TrackBegin(*this, event);
}

void TMouseTracker::OnMove(const TMouseEvent& event) {
    if (mOwner)
        mOwner->TrackMove(*this, event);
}

void TMouseTracker::OnEnd(const TMouseEvent& event) {
    if (mOwner)
        mOwner->TrackEnd(*this, event);
}

// Counts the tracker calls in progress, nested ones included, so that CancelMouseTracker does not
// delete a tracker whose method is still running.
struct TMouseTracker::TBusyScope {
    explicit TBusyScope(TMouseTracker& tracker) : mTracker(tracker) { ++mTracker.mBusy; }
    ~TBusyScope() { --mTracker.mBusy; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;
    TMouseTracker& mTracker;
};

bool TMouseTracker::FollowsItem(const TStageItem*) const { return false; }

void TMouseTracker::OnCancel() {}

// The tracking flag drops before OnCancel, so a nested Cancel does not call it twice. The owner is
// cleared after it, so OnCancel can still use the owner, and later events no longer reach that
// pane.
void TMouseTracker::Cancel() {
    const bool was = mTracking != 0;
    mTracking = 0;
    if (was)
        OnCancel();
    mOwner = nullptr;
}

int32_t TMouseTracker::Begin(const TMouseEvent& event) {
    if (mTracking)
        return 0;
    TBusyScope busy(*this);
    mTracking = 1;
    mStart = mPrevious = mCurrent = event;
    OnBegin(event);
    return 1;
}

int32_t TMouseTracker::Move(const TMouseEvent& event) {
    if (!mTracking)
        return 0;
    TBusyScope busy(*this);
    mPrevious = mCurrent;
    mCurrent = event;
    OnMove(event);
    return 1;
}

int32_t TMouseTracker::End(const TMouseEvent& event) {
    if (!mTracking)
        return 0;
    TBusyScope busy(*this);
    // Cleared before OnEnd, so a cancel from inside it does not also report OnCancel.
    mTracking = 0;
    mPrevious = mCurrent;
    mCurrent = event;
    OnEnd(event);
    return 1;
}

// --- Focus ------------------------------------------------------------------------------------

int32_t SetFocusPane(TPane* pane) {
    if (pane == gFocusPane)
        return 1;
    if (pane && !pane->CanTakeFocus())
        return 0;
    if (gFocusPane && !gFocusPane->CanLoseFocus(pane))
        return 0;
    TPane* previous = gFocusPane;
    gFocusPane = pane;
    if (pane)
        pane->OnFocus(previous);
    return 1;
}

void CancelMouseTracker() {
    TMouseTracker* tracker = gMouseTracker;
    if (!tracker)
        return;
    tracker->Cancel();
    // A tracker cancelled from inside its own callback stays in the global, inactive. The next
    // button release, whose End then does nothing, deletes it.
    if (!tracker->IsBusy())
        delete tracker;
}

void CancelMouseTrackerOf(const TStageItem* item) {
    if (gMouseTracker && gMouseTracker->FollowsItem(item))
        CancelMouseTracker();
}

void ResetPaneGlobals() {
    // Deletes the tracker without cancelling it, so OnCancel is not called.
    delete gMouseTracker;
    gMouseTracker = nullptr;
    gFocusPane = nullptr;
    gModalPane = nullptr;
}
