#pragma once
// The pane tree of the stage. A pane is a rectangle in its parent's coordinates that draws itself
// through a graphics port, takes mouse and key events and passes commands up a chain of command
// handlers: the pane, its parents, then whatever the root names as its next handler (an activity
// or the scene controller). A command nobody takes reaches the view window as WM_COMMAND.
// Containers own their children: index 0 is drawn first (bottom), hit tests start at the top.
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/foundation/Geometry.h"
#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Region.h"

class TViewAdapter;
class TPane;
class TMouseTracker;
class TStageItem;

struct TMouseEvent {
    int32_t x = 0;
    int32_t y = 0;
    uint32_t flags = 0; // the button and modifier flags of the mouse message
    TPoint Point() const { return {x, y}; }
};

struct TKeyEvent {
    uint32_t key = 0;   // virtual-key code
    uint32_t extra = 0; // always 0 from the view
};

class TCommandHandler {
public:
    explicit TCommandHandler(uint32_t tag = 0, TViewAdapter* host = nullptr, TCommandHandler* next = nullptr)
            : mTag(tag), mHost(host), mNextHandler(next) {}
    TCommandHandler(const TCommandHandler&) = delete;
    TCommandHandler& operator=(const TCommandHandler&) = delete;
    virtual ~TCommandHandler() = default;

    // Nonzero when handled. Base: 0.
    virtual int32_t OnCommand(int32_t id, int32_t argument);
    virtual int32_t OnNotify(int32_t a, int32_t b);
    // -1 is no command. Else this handler, then the chain; what nobody takes is sent to the host's
    // view window as WM_COMMAND (wParam = id), which counts as handled. 0 when nobody took it.
    virtual int32_t RouteCommand(int32_t id, int32_t argument);
    // This handler, then the chain; no window fallback.
    virtual int32_t RouteNotify(int32_t a, int32_t b);

    uint32_t Tag() const { return mTag; }
    void SetTag(uint32_t tag) { mTag = tag; }
    TViewAdapter* Host() const { return mHost; }
    void SetHost(TViewAdapter* host) { mHost = host; }
    TCommandHandler* NextHandler() const { return mNextHandler; }
    void SetNextHandler(TCommandHandler* next) { mNextHandler = next; }

private:
    uint32_t mTag;
    TViewAdapter* mHost;           // not owned
    TCommandHandler* mNextHandler; // not owned
};

// Decides whether a point (in the pane's coordinates) hits a pane.
class TPaneHitShape {
public:
    virtual ~TPaneHitShape() = default;
    virtual bool Test(const TPane& pane, TPoint point) const;
    // Shown and inside the pane's area.
    static const TPaneHitShape& Default();
};

// Shown, inside, and the pane accepts the point (ChildUnderPoint).
class TAcceptingHitShape : public TPaneHitShape {
public:
    bool Test(const TPane& pane, TPoint point) const override;
};

class TPane : public TCommandHandler {
public:
    // Next handler = parent, visible. With a parent, the pane goes on top of its children (redrawn).
    TPane(uint32_t tag, TPane* parent, const TRect& rect, TViewAdapter* host);
    // Leaves its parent (redrawn), ends a mouse tracker it owns, and stops being the focus or
    // modal pane.
    ~TPane() override;

    virtual void SetParentPane(TPane* pane) { mParent = pane; }
    virtual int32_t ChildCount() const { return 0; }
    virtual TPane* FindByTag(uint32_t tag);
    // Returns the previous shown state.
    virtual bool Show(bool visible, bool redraw);
    virtual void SetRect(const TRect& rect, bool redraw);
    virtual void DrawContent(TGraphicsPort& port, const TRect* clip);
    // The port's origin is the pane's top-left; clip is in the pane's coordinates (null: all).
    virtual void Draw(TGraphicsPort& port, const TRect* clip);
    virtual void Invalidate(const TRect& rect, int32_t erase);
    virtual void Validate(const TRect& rect);
    virtual void OnInvalidate(const TRect& rect, int32_t erase);
    virtual void OnValidate(const TRect& rect);
    virtual const TPaneHitShape& GetHitShape() const { return TPaneHitShape::Default(); }
    virtual bool ContainsPoint(TPoint point, const TPaneHitShape* shape) const;
    virtual TPane* HitTest(TPoint point, const TPaneHitShape* shape);

    virtual int32_t OnButtonDown(const TMouseEvent& event);
    virtual int32_t OnButtonUp(const TMouseEvent& event);
    virtual int32_t OnMouseMove(const TMouseEvent& event);
    virtual int32_t OnSetCursor(int32_t x, int32_t y);
    virtual int32_t HandleButtonDown(const TMouseEvent& event);
    virtual int32_t HandleButtonUp(const TMouseEvent& event);
    virtual int32_t HandleMouseMove(const TMouseEvent& event);
    virtual int32_t HandleSetCursor(int32_t x, int32_t y);
    virtual bool AcceptsPoint(TPoint point) const;
    virtual bool IsTracking() const;
    virtual void TrackBegin(TMouseTracker& tracker, const TMouseEvent& event);
    virtual void TrackMove(TMouseTracker& tracker, const TMouseEvent& event);
    virtual void TrackEnd(TMouseTracker& tracker, const TMouseEvent& event);
    virtual bool CanTakeFocus() const { return true; }
    virtual void OnFocus(TPane* previous);
    virtual bool CanLoseFocus(TPane* next) const;
    // Base: passed on to the parent.
    virtual void OnKeyDown(const TKeyEvent& event);

    TPane* Parent() const { return mParent; }
    const TRect& Rect() const { return mRect; }
    TPoint Position() const { return {mRect.left, mRect.top}; }
    TExtent GetSize() const { return mRect.Size(); }
    TRect Area() const { return {0, 0, mRect.Width(), mRect.Height()}; }
    bool IsVisibleFlag() const { return mVisible != 0; }
    // The visible flag is set here and on every ancestor.
    bool IsShown() const;
    // The positions of this pane and its ancestors up to, not including, ancestor (null: all).
    TPoint GetOffsetIn(const TPane* ancestor) const;
    TPoint GetRootOffset() const { return GetOffsetIn(nullptr); }
    void Resize(int32_t width, int32_t height, bool redraw);
    // Invalidates each rectangle of the region (erase 1).
    void InvalidateRegion(const TRegion& region);

private:
    friend class TPaneRef;
    TPane* mParent = nullptr;
    TRect mRect;
    int32_t mVisible = 1;
    std::shared_ptr<TPane*> mLife; // made by the first TPaneRef; emptied by the destructor
};

// A reference to a pane that reads null once the pane is destroyed.
class TPaneRef {
public:
    TPaneRef() = default;
    explicit TPaneRef(TPane* pane) { Reset(pane); }
    void Reset(TPane* pane = nullptr);
    TPane* Get() const { return mLife ? *mLife : nullptr; }
    bool IsSet() const { return mLife != nullptr; }

private:
    std::shared_ptr<TPane*> mLife;
};

class TContainerPane : public TPane {
public:
    TContainerPane(uint32_t tag, TPane* parent, const TRect& rect, TViewAdapter* host);
    // Deletes the children, top first, without redraw.
    ~TContainerPane() override;

    int32_t ChildCount() const override { return int32_t(mChildren.size()); }
    TPane* FindByTag(uint32_t tag) override;
    void Draw(TGraphicsPort& port, const TRect* clip) override;
    TPane* HitTest(TPoint point, const TPaneHitShape* shape) override;
    int32_t HandleButtonDown(const TMouseEvent& event) override;
    int32_t HandleButtonUp(const TMouseEvent& event) override;
    int32_t HandleMouseMove(const TMouseEvent& event) override;
    int32_t HandleSetCursor(int32_t x, int32_t y) override;
    // The topmost child that contains the point (null shape: each child's own).
    virtual TPane* ChildAt(TPoint point, const TPaneHitShape* shape);
    // The topmost shown child that accepts the point.
    virtual TPane* ChildUnderPoint(TPoint point);

    // index -1: on top. The child takes this pane as parent and next handler, and its host.
    void InsertChild(TPane* child, int32_t index, bool redraw);
    void AddChild(TPane* child, bool redraw) { InsertChild(child, -1, redraw); }
    // Takes the child out (null for a bad index). It still names this pane as its parent, next
    // handler and host, so its commands still climb here; whoever removes a child deletes it or
    // inserts it elsewhere before this pane goes.
    TPane* RemoveChildAt(int32_t index, bool redraw);
    // The child's former index, or -1 when it is not a child.
    int32_t RemoveChild(TPane* child, bool redraw);
    void DeleteAllChildren(bool redraw);
    TPane* ChildAtIndex(int32_t index) const { return mChildren[size_t(index)]; }
    int32_t IndexOf(const TPane* child) const;

private:
    // Offers a mouse event to the child under the point, with the modal rule.
    std::optional<int32_t> DispatchToChild(const TMouseEvent& event, int32_t (TPane::*handler)(const TMouseEvent&), bool beep);
    std::vector<TPane*> mChildren; // owned; index 0 at the bottom
};

// Follows the mouse for one pane from a press to its release; the running one is gMouseTracker.
// The base forwards the three moments to its owner's track hooks.
// A tracker whose owner pane (or followed stage item) is destroyed is cancelled: it stops tracking
// and forgets them; it is deleted at once, or, when it is running one of its moments, by the pane
// base after that moment (at the release).
class TMouseTracker {
public:
    // Becomes the running tracker.
    explicit TMouseTracker(TPane* owner);
    TMouseTracker(const TMouseTracker&) = delete;
    TMouseTracker& operator=(const TMouseTracker&) = delete;
    // Stops being the running tracker.
    virtual ~TMouseTracker();

    virtual void OnBegin(const TMouseEvent& event);
    virtual void OnMove(const TMouseEvent& event);
    virtual void OnEnd(const TMouseEvent& event);
    int32_t Begin(const TMouseEvent& event);
    int32_t Move(const TMouseEvent& event);
    int32_t End(const TMouseEvent& event);
    // True when the tracker works on this stage item (a dragged or pressed sprite). Base: false.
    virtual bool FollowsItem(const TStageItem* item) const;
    // Stops tracking without ending: OnCancel, then the owner is forgotten.
    void Cancel();

    TPane* Owner() const { return mOwner; }
    bool IsBusy() const { return mBusy > 0; }
    bool IsTrackingNow() const { return mTracking != 0; }
    const TMouseEvent& StartEvent() const { return mStart; }
    const TMouseEvent& PreviousEvent() const { return mPrevious; }
    const TMouseEvent& CurrentEvent() const { return mCurrent; }

protected:
    // Puts back what the tracker changed (cursor, pictures) and forgets its items. Base: nothing.
    virtual void OnCancel();

private:
    friend class TPane;
    struct TBusyScope;
    int32_t mTracking = 0;
    int32_t mBusy = 0; // inside Begin, Move or End
    TMouseEvent mStart{-1, -1, 0};
    TMouseEvent mPrevious{-1, -1, 0};
    TMouseEvent mCurrent{-1, -1, 0};
    TPane* mOwner; // not owned; cleared when the owner goes first
};

extern TMouseTracker* gMouseTracker;
extern TPane* gFocusPane;
extern TPane* gModalPane;

// 1 when the focus pane is now `pane`; 0 when the pane refuses focus or the current one refuses
// to let it go. The old focus pane is not told.
int32_t SetFocusPane(TPane* pane);

// Cancels the running tracker and deletes it unless it is running a moment (then the pane base
// deletes it after that moment). The view calls it when the mouse capture goes elsewhere.
void CancelMouseTracker();
// The same, only when the running tracker follows the item (the item is being destroyed).
void CancelMouseTrackerOf(const TStageItem* item);

// Deletes a running tracker and clears the pane globals (tests and program exit).
void ResetPaneGlobals();
