#pragma once
// The stage's view and the link between it and the current screen's pane tree.
// - CBaseView: a borderless child window of its own class ("CrvnBaseView", registered once and
//   shared by every view), which reports its wanted size to whoever places it.
// - CWXView: paints its background black, draws the root pane on WM_PAINT and hands the left
//   button (with capture), the cursor and key-downs to the adapter.
// - TViewAdapter: knows the view and the root pane, turns view points into root-pane points,
//   draws the root pane through a GDI port with the application palette, and is the host of
//   every pane and activity (their invalidations and unhandled commands reach its window).
// Main thread only.

#include <cstdint>
#include <functional>

#include "engine/foundation/GdiHelpers.h"
#include "engine/foundation/Geometry.h"
#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Region.h"
#include "platform/classlib/GdiClasses.h"
#include "platform/classlib/PrintCommands.h"
#include "platform/user/Window.h"

class TPane;
class CWXView;

inline constexpr char kBaseViewClassName[] = "CrvnBaseView";

class CBaseView {
public:
    CBaseView() = default;
    CBaseView(const CBaseView&) = delete;
    CBaseView& operator=(const CBaseView&) = delete;
    // Destroys the window when it still exists.
    virtual ~CBaseView();

    // Makes the view window: a child of parent (a top-level window when parent is null) with the
    // given rectangle, without a border, of the view class. False when the window was not made.
    bool Create(HWND parent, const RECT& rect, UINT_PTR id = 0);
    HWND Window() const { return mWindow; }

    // Tells the placer the size the view must have (the frame centres it). Without a placer the
    // view is resized in place.
    void ReportSize(int32_t width, int32_t height);
    using TSizeReporter = std::function<void(int32_t width, int32_t height)>;
    void SetSizeReporter(TSizeReporter reporter) { mSizeReporter = std::move(reporter); }
    // Paints the whole client area black; the PatBlt result.
    BOOL EraseClient();

protected:
    // Every message of the view; the base hands it to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void OnDraw(CDC& dc, const RECT& paintRect) = 0;
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(mWindow, message, wParam, lParam); }

private:
    static LRESULT ClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND mWindow = nullptr;
    TSizeReporter mSizeReporter;
};

class TViewAdapter : public TPortViewAdapter {
public:
    TViewAdapter() = default;
    TViewAdapter(const TViewAdapter&) = delete;
    TViewAdapter& operator=(const TViewAdapter&) = delete;
    // Stops being the current adapter.
    ~TViewAdapter() override;

    // The view whose window shows the stage; the adapter becomes the current one (the one that
    // RedrawWindowTree asks for the main window and its view). Null: no view.
    void SetView(CWXView* view);
    CWXView* View() const { return mView; }
    void SetRootPane(TPane* pane) { mRootPane = pane; }
    TPane* RootPane() const { return mRootPane; }

    // The view's window, null without a view.
    HWND ViewWindow() const override;
    // A DC of the view window with the application palette selected; ReleaseViewDC frees it.
    HDC GetViewDC() override;
    void ReleaseViewDC(HDC dc) override;

    // Selects the application palette, then draws rect (null: the DC's clip box).
    void DrawInDC(CDC& dc, const TRect* rect);
    // Draws the root pane through a port over the DC; rect is in view coordinates.
    void Draw(CDC& dc, const TRect* rect);
    // Points in view coordinates; nothing (0) without a root pane.
    void ButtonDown(uint32_t flags, TPoint point);
    void ButtonUp(uint32_t flags, TPoint point);
    void MouseMove(uint32_t flags, TPoint point);
    int32_t SetCursor(TPoint point);
    // The key goes to the focus pane.
    void KeyDown(uint32_t key, uint32_t extra);

private:
    CWXView* mView = nullptr;
    TPane* mRootPane = nullptr;
};

// The adapter of the program's stage view, or null before the first screen.
TViewAdapter* CurrentViewAdapter();

// The engine view. Its printing is the class library's (PrintCommands.h): the File Print and
// Print Preview commands, and a page that shows the stage as the view draws it.
class CWXView : public CBaseView, public CPrintView {
public:
    // Draws the stage into the page as the view draws it on the screen.
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    TViewAdapter* Adapter() const { return mAdapter; }
    void SetAdapter(TViewAdapter* adapter) { mAdapter = adapter; }
    bool IsDrawingDisabled() const { return mDrawingDisabled != 0; }
    void SetDrawingDisabled(bool disabled) { mDrawingDisabled = disabled ? 1 : 0; }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDraw(CDC& dc, const RECT& paintRect) override;

private:
    TViewAdapter* mAdapter = nullptr;
    int32_t mDrawingDisabled = 0;
};

// Invalidates and/or updates a window tree (flags and depth as RedrawWindowSubtree). A null window
// means the main window; kRedrawActiveView means the stage's view. Both are found through the
// current adapter's view: the main window is the view's top-level ancestor. Without a view
// nothing is redrawn.
void RedrawWindowTree(HWND window, uint32_t flags, int32_t depth);

// Every message of a stage view is first offered to this hook (the video layer's, which ends the
// movies of a view that is destroyed and hears the device's completion notices), then handled as
// usual. Returns the previous hook; null: none.
using TViewMessageHook = void (*)(HWND view, UINT message, WPARAM wParam, LPARAM lParam);
TViewMessageHook SetViewMessageHook(TViewMessageHook hook);
using ScopedViewMessageHook = platform::ScopedSeam<&SetViewMessageHook>;

// Forgets the current adapter and the message hook (tests and program exit).
void ResetViewGlobals();
