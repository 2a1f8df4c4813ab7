/*
 * Carries window messages to the pane tree and draws that tree into the window's DC. ClassProc
 * finds the view object in the window's user data and calls its virtual WindowProc; the stage view
 * hands input to its adapter, which shifts points by the root pane's position and calls the pane's
 * handlers. Painting runs from WM_PAINT through OnDraw and DrawInDC to Draw, with the palette
 * selected before the pane draws. Input and drawing reach a pane once the view has its adapter and
 * the adapter has its view and root pane. The current adapter is shared state, which
 * RedrawWindowTree reads to find the stage's window.
 */
#include "engine/stage/ViewAdapter.h"

#include <utility>

#include "engine/foundation/ClickProbe.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/Pane.h"
#include "platform/user/Messages.h"
#include "platform/user/WindowDC.h"

namespace {

// Set by SetView and cleared by the adapter's destructor, so it does not outlive the adapter it
// points to.
TViewAdapter* gCurrentAdapter = nullptr;
TViewMessageHook gViewMessageHook = nullptr;

// The view class: registered by the first view and then shared. Its procedure finds the view
// object through the window's user data, set as the window is made.
bool EnsureViewClass(WNDPROC proc) {
    // Only the success of the lookup matters; it keeps a second view from registering the same
    // class name again, which would fail.
    WNDCLASS existing;
    if (GetClassInfo(kBaseViewClassName, &existing))
        return true;
    WNDCLASS wc;
    wc.style = CS_BYTEALIGNCLIENT;
    wc.lpfnWndProc = std::move(proc);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kBaseViewClassName;
    return RegisterClass(&wc) != 0;
}

} // namespace

// --- CBaseView --------------------------------------------------------------------------------

CBaseView::~CBaseView() {
    // The user data is cleared first because DestroyWindow sends messages while it runs. The
    // derived part of the view is already gone here, so those messages must go to DefWindowProc
    // and not to the virtual WindowProc.
    if (mWindow && IsWindow(mWindow)) {
        SetWindowUserData(mWindow, nullptr);
        DestroyWindow(mWindow);
    }
}

LRESULT CBaseView::ClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = static_cast<CBaseView*>(GetWindowUserData(hwnd));
    if (message == WM_NCCREATE) {
        // CreateWindowEx passes its last argument through here. Storing the handle now, before
        // CreateWindowEx returns, lets Default and Window() work for the remaining creation
        // messages.
        view = static_cast<CBaseView*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        SetWindowUserData(hwnd, view);
        if (view)
            view->mWindow = hwnd;
    }
    // Covers messages sent before WM_NCCREATE and those sent after the link was cut.
    if (!view)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // The last message of a window: both directions of the link are cut, so the destructor will
    // not destroy the window a second time. WindowProc does not see this message.
    if (message == WM_NCDESTROY) {
        SetWindowUserData(hwnd, nullptr);
        view->mWindow = nullptr;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return view->WindowProc(message, wParam, lParam);
}

bool CBaseView::Create(HWND parent, const RECT& rect, UINT_PTR id) {
    if (!EnsureViewClass(&CBaseView::ClassProc))
        return false;
    const DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
    // The rectangle is turned into a position and a size: left 100 and right 740 give a width of
    // 640. The result is not stored here, since ClassProc has set mWindow by the time the call
    // returns.
    HWND window = CreateWindowEx(0, kBaseViewClassName, "", style & ~WS_BORDER, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, parent, id, this);
    return window != nullptr;
}

// With a placer set, the window is not touched here; resizing is left to the placer.
void CBaseView::ReportSize(int32_t width, int32_t height) {
    if (mSizeReporter)
        mSizeReporter(width, height);
    else if (mWindow)
        SetWindowPos(mWindow, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CBaseView::EraseClient() {
    if (!mWindow)
        return FALSE;
    RECT client;
    GetClientRect(mWindow, &client);
    CDC dc;
    dc.Attach(GetDC(mWindow));
    const BOOL result = dc.GetSafeHdc() ? dc.PatBlt(0, 0, client.right, client.bottom, BLACKNESS) : FALSE;
    // Detach hands the handle back, so that it is released to the window it came from and the CDC
    // holds nothing when it is destroyed.
    ReleaseDC(mWindow, dc.Detach());
    return result;
}

LRESULT CBaseView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return Default(message, wParam, lParam); }

// --- CWXView ----------------------------------------------------------------------------------

LRESULT CWXView::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The hook returns nothing, so it can watch a message but not stop the handling below.
    if (gViewMessageHook)
        gViewMessageHook(Window(), message, wParam, lParam);
    // The coordinates are signed: while the mouse is captured, a point left of or above the view
    // is negative. For messages other than mouse ones the value has no meaning and is not used.
    const TPoint point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case WM_LBUTTONDOWN:
        NoteClick(); // a search on the worker thread stops for it
        Default(message, wParam, lParam);
        if (mAdapter) {
            ::SetCapture(mAdapter->ViewWindow());
            mAdapter->ButtonDown(uint32_t(wParam), point);
        }
        return 0;
    case WM_LBUTTONUP:
        NoteClick();
        Default(message, wParam, lParam);
        // A release after the capture went elsewhere is not the stage's.
        if (mAdapter && ::GetCapture() == mAdapter->ViewWindow()) {
            // Must come before the capture is released: ReleaseCapture sends WM_CAPTURECHANGED
            // with another window, or none, as the new holder, and that branch cancels the
            // tracker.
            mAdapter->ButtonUp(uint32_t(wParam), point);
            ::ReleaseCapture();
        }
        return 0;
    case WM_MOUSEMOVE:
        Default(message, wParam, lParam);
        if (mAdapter)
            mAdapter->MouseMove(uint32_t(wParam), point);
        return 0;
    case WM_CAPTURECHANGED:
        // The release will not come here: a running tracker is cancelled, not ended.
        if (reinterpret_cast<HWND>(lParam) != Window())
            CancelMouseTracker();
        return Default(message, wParam, lParam);
    case WM_SETCURSOR:
        if (mAdapter) {
            // This message carries a hit-test code in lParam and no position, so the cursor is
            // asked for and converted to view coordinates. A nonzero answer from the pane stops
            // the default handling, which would set the class's arrow.
            POINT cursor{0, 0};
            GetCursorPos(&cursor);
            ScreenToClient(Window(), &cursor);
            if (mAdapter->SetCursor({cursor.x, cursor.y}))
                return TRUE;
        }
        return Default(message, wParam, lParam);
    case WM_KEYDOWN:
        if (mAdapter)
            mAdapter->KeyDown(uint32_t(wParam), 0);
        return Default(message, wParam, lParam);
    case WM_ERASEBKGND: {
        CDC dc;
        dc.Attach(reinterpret_cast<HDC>(wParam));
        RECT box;
        dc.GetClipBox(&box);
        dc.PatBlt(box.left, box.top, box.right - box.left, box.bottom - box.top, BLACKNESS);
        // The DC belongs to the sender of the message, so the CDC must let go of it before it is
        // destroyed.
        dc.Detach();
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        CDC dc;
        dc.Attach(BeginPaint(Window(), &ps));
        if (dc.GetSafeHdc()) {
            // BeginPaint sends the erase message itself when one is due; fErase stays set if the
            // background still needs erasing.
            if (ps.fErase)
                SendMessage(Window(), WM_ERASEBKGND, WPARAM(dc.GetSafeHdc()), 0);
            OnDraw(dc, ps.rcPaint);
        }
        dc.Detach();
        EndPaint(Window(), &ps);
        return 0;
    }
    default: return Default(message, wParam, lParam);
    }
}

// The paint rectangle is not needed: a null rectangle makes DrawInDC take the DC's clip box, which
// BeginPaint has limited to the invalid region.
void CWXView::OnDraw(CDC& dc, const RECT&) {
    if (mAdapter && !mDrawingDisabled)
        mAdapter->DrawInDC(dc, nullptr);
}

void CWXView::OnPrint(CDC* dc, CPrintInfo* info) {
    if (dc && info)
        OnDraw(*dc, info->m_rectDraw);
}

// --- TViewAdapter -----------------------------------------------------------------------------

TViewAdapter::~TViewAdapter() {
    if (gCurrentAdapter == this)
        gCurrentAdapter = nullptr;
}

// The last adapter given a view is the current one. Taking the view from another adapter leaves
// the current one in place.
void TViewAdapter::SetView(CWXView* view) {
    mView = view;
    if (view)
        gCurrentAdapter = this;
    else if (gCurrentAdapter == this)
        gCurrentAdapter = nullptr;
}

HWND TViewAdapter::ViewWindow() const { return mView ? mView->Window() : nullptr; }

HDC TViewAdapter::GetViewDC() {
    HWND window = ViewWindow();
    // Without this test GetDC would be called with null, which yields the DC of the whole screen.
    if (!window)
        return nullptr;
    HDC dc = GetDC(window);
    CPalette* palette = DrawPalette();
    if (dc && palette && palette->GetSafeHandle()) {
        ::SelectPalette(dc, *palette, FALSE);
        ::RealizePalette(dc);
    }
    return dc;
}

// The window is looked up again, so the view must be the same one as when the DC was taken.
void TViewAdapter::ReleaseViewDC(HDC dc) { ReleaseDC(ViewWindow(), dc); }

void TViewAdapter::DrawInDC(CDC& dc, const TRect* rect) {
    CPalette* palette = DrawPalette();
    if (palette && palette->GetSafeHandle()) {
        dc.SelectPalette(palette, FALSE);
        dc.RealizePalette();
    }
    // Declared outside the branch because rect may point to it until Draw returns.
    TRect box;
    if (!rect) {
        RECT clip;
        dc.GetClipBox(&clip);
        box = {clip.left, clip.top, clip.right, clip.bottom};
        rect = &box;
    }
    Draw(dc, rect);
}

void TViewAdapter::Draw(CDC& dc, const TRect* rect) {
    if (!mRootPane)
        return;
    TGdiPort port(&dc);
    const TPoint saved = port.GetOrigin();
    const TPoint offset = mRootPane->GetRootOffset();
    port.SetOrigin(saved.Add(offset));
    if (rect) {
        // The port's origin is moved by the offset, so the rectangle is moved back by it. With an
        // offset of (80, 60), a view rectangle from (100, 100) to (200, 200) becomes (20, 40) to
        // (120, 140) in the pane, then is cut to the pane's area. An empty result draws nothing.
        const TRect clip = rect->OffsetBack(offset).Intersect(mRootPane->Area());
        if (!clip.IsEmpty())
            mRootPane->Draw(port, &clip);
    } else {
        mRootPane->Draw(port, nullptr);
    }
    port.SetOrigin(saved);
}

void TViewAdapter::ButtonDown(uint32_t flags, TPoint point) {
    if (!mRootPane)
        return;
    // View point to root-pane point: with the pane at (80, 60), a click at (100, 75) arrives as
    // (20, 15). The other mouse handlers and SetCursor convert in the same way.
    const TPoint p = point.Subtract(mRootPane->Position());
    mRootPane->HandleButtonDown({p.x, p.y, flags});
}

void TViewAdapter::ButtonUp(uint32_t flags, TPoint point) {
    if (!mRootPane)
        return;
    const TPoint p = point.Subtract(mRootPane->Position());
    mRootPane->HandleButtonUp({p.x, p.y, flags});
}

void TViewAdapter::MouseMove(uint32_t flags, TPoint point) {
    if (!mRootPane)
        return;
    const TPoint p = point.Subtract(mRootPane->Position());
    mRootPane->HandleMouseMove({p.x, p.y, flags});
}

int32_t TViewAdapter::SetCursor(TPoint point) {
    if (!mRootPane)
        return 0;
    const TPoint p = point.Subtract(mRootPane->Position());
    return mRootPane->HandleSetCursor(p.x, p.y);
}

void TViewAdapter::KeyDown(uint32_t key, uint32_t extra) {
    // The root pane is only a condition here; the key goes straight to the focus pane, and is
    // dropped when there is none.
    if (mRootPane && gFocusPane)
        gFocusPane->OnKeyDown({key, extra});
}

TViewAdapter* CurrentViewAdapter() { return gCurrentAdapter; }

void RedrawWindowTree(HWND window, uint32_t flags, int32_t depth) {
    const TViewAdapter* adapter = CurrentViewAdapter();
    HWND view = adapter ? adapter->ViewWindow() : nullptr;
    HWND main = view;
    // Climbs from the view through its parents until a window without the child style is reached;
    // a view that is itself top-level is its own main window.
    while (main && (GetWindowStyle(main) & WS_CHILD))
        main = GetParent(main);
    if (flags & kRedrawActiveView) {
        if (main)
            window = view;
    } else if (!window) {
        window = main;
    }
    RedrawWindowSubtree(window, flags, depth);
}

void ResetViewGlobals() {
    gCurrentAdapter = nullptr;
    gViewMessageHook = nullptr;
}

TViewMessageHook SetViewMessageHook(TViewMessageHook hook) { return std::exchange(gViewMessageHook, hook); }
