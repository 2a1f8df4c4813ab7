/*
 * Runs the main window: it routes window messages to the frame object, keeps the view centred or
 * the window full screen, switches the display mode with activation and drives the scene from a
 * timer. Messages enter through ClassProc, which finds the object stored with the window and calls
 * the virtual WindowProc; the derived frame takes its own request message there and leaves the
 * rest to the base. The view's size and the view adapter live in file-wide variables shared by all
 * frames, and ResetFrameGlobals clears both.
 */
#include "engine/stage/MainFrame.h"

#include <algorithm>
#include <memory>

#include "engine/foundation/Dib.h"
#include "engine/foundation/GdiHelpers.h"
#include "engine/stage/App.h"
#include "engine/stage/AppSound.h"
#include "engine/stage/Scene.h"
#include "engine/stage/SystemProbes.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/user/Backend.h"

namespace {

// The stored view size, shared by every frame.
TExtent gViewSize{0, 0};
// Made at the first activity request and then reused for whichever view is active, until
// ResetFrameGlobals drops it.
std::unique_ptr<TViewAdapter> gFrameAdapter;

// The frame style bit that adds the document's name to the title; the frame never shows it.
constexpr DWORD kAddToTitle = 0x00008000;

// Registering a name twice in one process fails, so an existing class counts as success and later
// frames can share it.
bool EnsureFrameClass(WNDPROC proc) {
    WNDCLASS existing;
    if (GetClassInfo(kMainFrameClassName, &existing))
        return true;
    WNDCLASS wc;
    wc.lpfnWndProc = std::move(proc);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kMainFrameClassName;
    return RegisterClass(&wc) != 0;
}

bool IsControlBarId(UINT_PTR id) { return id >= AFX_IDW_CONTROLBAR_FIRST && id <= AFX_IDW_CONTROLBAR_LAST; }

RECT ScreenRect() { return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

// The system commands that would move, size or leave the frame; swallowed without full access.
bool IsRestrictedCommand(WPARAM command) {
    switch (command) {
    case SC_SIZE:
    case SC_MOVE:
    case SC_NEXTWINDOW:
    case SC_PREVWINDOW:
    case SC_VSCROLL:
    case SC_HSCROLL:
    case SC_MOUSEMENU:
    case SC_KEYMENU:
    case SC_TASKLIST:
    case SC_HOTKEY: return true;
    default: return false;
    }
}

} // namespace

// Height comes before width. If either is zero, the call restores the display settings stored in
// the registry and ignores the depth and flags. A depth of zero leaves the colour depth out of the
// request.
int ChangeDisplayMode(int height, int width, int bitsPerPixel, DWORD flags) {
    if (height && width) {
        DEVMODE mode;
        mode.dmSize = 148;
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        mode.dmPelsWidth = static_cast<DWORD>(width);
        mode.dmPelsHeight = static_cast<DWORD>(height);
        if (bitsPerPixel) {
            mode.dmFields |= DM_BITSPERPEL;
            mode.dmBitsPerPel = static_cast<DWORD>(bitsPerPixel);
        }
        return ChangeDisplaySettings(&mode, flags) == DISP_CHANGE_SUCCESSFUL ? 1 : 0;
    }
    return ChangeDisplaySettings(nullptr, 0) == DISP_CHANGE_SUCCESSFUL ? 1 : 0;
}

// --- CBaseSDIMainFrame --------------------------------------------------------------------------

CBaseSDIMainFrame::~CBaseSDIMainFrame() {
    if (mWindow && IsWindow(mWindow)) {
        // Detaching the object first sends the messages of DestroyWindow to the default procedure.
        // They would otherwise call virtual methods on an object whose derived part is already
        // gone. OnDestroy and the quit message therefore belong only to windows destroyed while
        // the frame is alive.
        SetWindowUserData(mWindow, nullptr);
        DestroyWindow(mWindow);
    }
}

LRESULT CBaseSDIMainFrame::ClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* frame = static_cast<CBaseSDIMainFrame*>(GetWindowUserData(hwnd));
    // This is where the window and the object meet, with the pointer that LoadFrame passed as the
    // creation parameter. Setting mWindow here, and not after CreateWindowEx returns, lets
    // OnCreate and other handlers use it during creation. Messages that arrive earlier find no
    // object and get default handling.
    if (message == WM_NCCREATE) {
        frame = static_cast<CBaseSDIMainFrame*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        SetWindowUserData(hwnd, frame);
        if (frame)
            frame->mWindow = hwnd;
    }
    if (!frame)
        return DefWindowProc(hwnd, message, wParam, lParam);
    // This is the last message a window receives, so both links are cut here. Afterwards a null
    // mWindow tells the other methods that there is no window.
    if (message == WM_NCDESTROY) {
        SetWindowUserData(hwnd, nullptr);
        frame->mWindow = nullptr;
        frame->mActiveView = nullptr;
        return DefWindowProc(hwnd, message, wParam, lParam);
    }
    return AfxCallWndProc(hwnd, message, wParam, lParam, [&] { return frame->WindowProc(message, wParam, lParam); });
}

// A popup frame discards the style and position it was given and covers the full-screen rectangle.
// The title bit is cleared last, so it is gone even when a derived class has set it, as
// CWXMainFrame does.
void CBaseSDIMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (mPopup) {
        cs.style = WS_POPUP | WS_CLIPCHILDREN;
        const RECT r = FullScreenRect();
        cs.x = r.left;
        cs.y = r.top;
        cs.cx = r.right - r.left;
        cs.cy = r.bottom - r.top;
    }
    cs.style &= ~kAddToTitle;
}

bool CBaseSDIMainFrame::LoadFrame(const char* title) {
    if (!EnsureFrameClass(&CBaseSDIMainFrame::ClassProc))
        return false;
    CREATESTRUCT cs;
    cs.style = WS_OVERLAPPEDWINDOW;
    cs.cx = GetSystemMetrics(SM_CXSCREEN);
    cs.cy = GetSystemMetrics(SM_CYSCREEN);
    PreCreateWindow(cs);
    // The visible bit is masked out, so the window is created hidden and has to be shown
    // separately. A null result also covers an OnCreate that answered -1.
    HWND window = CreateWindowEx(cs.dwExStyle, kMainFrameClassName, title ? title : "", cs.style & ~WS_VISIBLE, cs.x, cs.y, cs.cx,
                                 cs.cy, nullptr, 0, this);
    return window != nullptr;
}

HWND CBaseSDIMainFrame::ViewWindow() const {
    return mWindow ? GetDlgItem(mWindow, static_cast<int>(AFX_IDW_PANE_FIRST)) : nullptr;
}

void CBaseSDIMainFrame::SetActiveView(CWXView* view) {
    mActiveView = view;
    // The callback holds a plain pointer to this frame, so the frame must still exist whenever the
    // view reports a size.
    if (view)
        view->SetSizeReporter([this](int32_t width, int32_t height) { SetViewSize(width, height); });
}

// On Windows 95 in full screen the rectangle reaches 2 pixels past each edge: a 640x480 screen
// gives (-2, -2, 642, 482). A full-screen frame that is not a popup is also raised by the height
// of a menu bar, which pushes that strip off the top.
RECT CBaseSDIMainFrame::FullScreenRect() const {
    const int border = (IsWindows95() && mFullScreen) ? 2 : 0;
    RECT r{-border, -border, GetSystemMetrics(SM_CXSCREEN) + border, GetSystemMetrics(SM_CYSCREEN) + border};
    // Windows here have no non-client area, so the window rectangle is the client rectangle.
    if (mFullScreen && !mPopup)
        r.top -= GetSystemMetrics(SM_CYMENU);
    return r;
}

void CBaseSDIMainFrame::FitToScreen(bool repaint) {
    if (!mWindow)
        return;
    RECT r;
    if (mFullScreen) {
        r = FullScreenRect();
    } else {
        GetWindowRect(mWindow, &r);
        const RECT screen = ScreenRect();
        // Keep the window's size where it fits, moved within the screen.
        const int width = std::min<int>(r.right - r.left, screen.right);
        // The size is limited before the position, so the upper bound of each clamp cannot be
        // negative. On a 1024x768 screen, a 900x700 window at (500, 100) keeps its size and moves
        // to (124, 68).
        const int height = std::min<int>(r.bottom - r.top, screen.bottom);
        const int left = std::clamp<int>(r.left, 0, screen.right - width);
        const int top = std::clamp<int>(r.top, 0, screen.bottom - height);
        r = RECT{left, top, left + width, top + height};
    }
    MoveWindow(mWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, repaint ? TRUE : FALSE);
}

// Without force, a request is dropped when full access is missing or the state would not change.
// With force, the bars and the window are set again even for an unchanged state. Before the window
// exists only the state is stored.
void CBaseSDIMainFrame::SetFullScreen(int on, int force) {
    const int32_t wanted = on ? 1 : 0;
    if (!force && (!mFullAccess || wanted == mFullScreen))
        return;
    mFullScreen = wanted;
    if (!mWindow)
        return;
    for (HWND child = GetWindow(mWindow, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsControlBarId(GetDlgCtrlID(child)))
            SetWindowPos(child, nullptr, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE |
                             (wanted ? SWP_HIDEWINDOW : SWP_SHOWWINDOW));
    }
    FitToScreen(true);
}

// The base offers no mode, so SwitchDisplayMode leaves the display alone on activation unless a
// derived frame answers nonzero and fills in size and depth.
int CBaseSDIMainFrame::GetDisplayModeCandidate(int, SIZE&, int&) { return 0; }

// Works only on Windows 95 with automatic switching on, and answers 0 otherwise. Activation tries
// candidates 1 to 3 and stops at the first one the display accepts; deactivation restores the
// stored settings. The window is fitted afterwards because the screen size may have changed.
int CBaseSDIMainFrame::SwitchDisplayMode(int active) {
    if (!mAutoSwitch || !IsWindows95())
        return 0;
    mSwitched = active ? 1 : 0;
    if (!mWindow)
        return 1;
    // Set when the screen saver starts, which has already restored the display. The flag is used
    // up by one call, so the switch after that works normally again.
    if (mSkipNextSwitch) {
        mSkipNextSwitch = 0;
        return 1;
    }
    if (active) {
        for (int index = 1; index <= 3; ++index) {
            SIZE size{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
            int depth = 0;
            if (GetDisplayModeCandidate(index, size, depth) && ChangeDisplayMode(size.cy, size.cx, depth, CDS_FULLSCREEN))
                break;
        }
    } else {
        ChangeDisplayMode(0, 0, 0, 0);
    }
    FitToScreen(true);
    UpdateWindow(mWindow);
    // The steps above send messages, which can lead to another call of this method. The member is
    // compared again so that the answer is 1 only if this call's state still stands.
    return mSwitched == (active ? 1 : 0) ? 1 : 0;
}

TExtent CBaseSDIMainFrame::StoredViewSize() { return gViewSize; }

void CBaseSDIMainFrame::ForgetViewSize() { gViewSize = TExtent{0, 0}; }

// A size reported before the view window exists is dropped. A stored size of zero makes
// RecalcLayout leave the view where it is.
void CBaseSDIMainFrame::SetViewSize(int32_t width, int32_t height) {
    if (!ViewWindow())
        return;
    gViewSize = TExtent{width, height};
    RecalcLayout(0);
}

void CBaseSDIMainFrame::RecalcLayout(int) {
    if (!mWindow || !mCentreView || mInLayout)
        return;
    // Placing the view can make it report a size, which leads back here through SetViewSize. The
    // flag ends that recursion; the newly reported size is still stored for the next layout.
    mInLayout = true;
    HWND view = ViewWindow();
    if (view && gViewSize.x > 0 && gViewSize.y > 0) {
        RECT client;
        GetClientRect(mWindow, &client);
        // Half of the spare room goes to each side: a 640x480 view in an 800x600 client area lands
        // at (80, 60). A view larger than the client area gets negative coordinates and is cut
        // evenly on both sides.
        const int left = (client.left + client.right - gViewSize.x) / 2;
        const int top = (client.top + client.bottom - gViewSize.y) / 2;
        SetWindowPos(view, HWND_BOTTOM, left, top, gViewSize.x, gViewSize.y, SWP_NOACTIVATE);
    }
    mInLayout = false;
}

int CBaseSDIMainFrame::OnCreate(CREATESTRUCT*) { return 0; }

void CBaseSDIMainFrame::OnActivateApp(BOOL active) { SwitchDisplayMode(active ? 1 : 0); }

void CBaseSDIMainFrame::OnClose() { DestroyWindow(mWindow); }

LRESULT CBaseSDIMainFrame::OnSysCommand(WPARAM id, LPARAM lParam) {
    // The low four bits carry how the command was given (a drag, a border); the command is the rest.
    const WPARAM command = id & 0xFFF0;
    // The masked value is used only for comparing. Sizing by a corner arrives as 0xF008 and is
    // recognised as SC_SIZE, 0xF000; the default handler below still receives the full id, which
    // tells it the edge.
    if (!mFullAccess && IsRestrictedCommand(command))
        return 0;
    if (command == SC_SCREENSAVE) {
        ChangeDisplayMode(0, 0, 0, 0);
        mSkipNextSwitch = 1;
    }
    return Default(WM_SYSCOMMAND, id, lParam);
}

// Paints only the part being erased, and leaves out the view's rectangle so that the view does not
// flicker beneath the pattern. Without a background bitmap the default erasing applies.
BOOL CBaseSDIMainFrame::OnEraseBkgnd(HDC hdc) {
    const int32_t bitmapId = BackgroundBitmapId();
    if (!bitmapId)
        return static_cast<BOOL>(Default(WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0));
    CDC dc;
    dc.Attach(hdc);
    RECT box;
    dc.GetClipBox(&box);
    POINT origin{box.left, box.top};
    // The corner of the clip box is converted to screen coordinates for the tiling call, while the
    // box itself stays in client coordinates.
    ClientToScreen(mWindow, &origin);
    if (HWND view = ViewWindow()) {
        RECT viewRect;
        GetWindowRect(view, &viewRect);
        POINT topLeft{viewRect.left, viewRect.top};
        ScreenToClient(mWindow, &topLeft);
        dc.ExcludeClipRect(topLeft.x, topLeft.y, topLeft.x + (viewRect.right - viewRect.left),
                           topLeft.y + (viewRect.bottom - viewRect.top));
    }
    TileBitmapResource(dc, TRect{box.left, box.top, box.right, box.bottom}, bitmapId, TPoint{origin.x, origin.y});
    // The device context belongs to the sender of the message. Without this, the destructor of dc
    // would delete it.
    dc.Detach();
    return TRUE;
}

// When the application object is of another type, or refreshing or realizing the palette throws,
// the message gets its default answer and no exception leaves the handler.
LRESULT CBaseSDIMainFrame::OnQueryNewPalette() {
    auto* app = dynamic_cast<CBaseApp*>(AfxGetApp());
    if (!app)
        return Default(WM_QUERYNEWPALETTE, 0, 0);
    try {
        RefreshDibColorTables(0, 256, &app->Palette());
        return static_cast<LRESULT>(app->RealizeAppPalette(1));
    } catch (CException&) {
        return Default(WM_QUERYNEWPALETTE, 0, 0);
    }
}

void CBaseSDIMainFrame::OnWindowPosChanging(WINDOWPOS* pos) {
    // A change that neither moves nor sizes the window, such as a new stacking order, passes
    // untouched. All others are replaced by the full-screen rectangle.
    if (!mFullScreen || !pos || ((pos->flags & SWP_NOMOVE) && (pos->flags & SWP_NOSIZE)))
        return;
    const RECT r = FullScreenRect();
    pos->x = r.left;
    pos->y = r.top;
    pos->cx = r.right - r.left;
    pos->cy = r.bottom - r.top;
    // With either flag left set, Windows would ignore the position or the size written above.
    pos->flags &= ~(SWP_NOMOVE | SWP_NOSIZE);
}

LRESULT CBaseSDIMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: return OnCreate(reinterpret_cast<CREATESTRUCT*>(lParam));
    case WM_DESTROY: {
        OnDestroy();
        // The program ends with its main window.
        CWinApp* app = AfxGetApp();
        if (app && app->m_hMainWnd == mWindow)
            PostQuitMessage(0);
        return Default(message, wParam, lParam);
    }
    case WM_COMMAND:
        // The application's exit command closes the frame, which asks the world first.
        if (LOWORD(wParam) == ID_APP_EXIT) {
            SendMessage(mWindow, WM_CLOSE, 0, 0);
            return 0;
        }
        return Default(message, wParam, lParam);
    case WM_ACTIVATEAPP:
        Default(message, wParam, lParam);
        OnActivateApp(static_cast<BOOL>(wParam));
        return 0;
    case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 0;
    case WM_CLOSE: OnClose(); return 0;
    case WM_SYSCOMMAND: return OnSysCommand(wParam, lParam);
    case WM_ERASEBKGND: return OnEraseBkgnd(reinterpret_cast<HDC>(wParam));
    case WM_PAINT: {
        // Nothing of its own to draw: taking the update area erases around the view.
        CPaintDC dc(mWindow);
        return 0;
    }
    case WM_QUERYNEWPALETTE: return OnQueryNewPalette();
    case WM_PALETTECHANGED:
        // The message also comes back to the window that caused it. Realizing the palette again
        // for its own change could go round without end.
        if (reinterpret_cast<HWND>(wParam) != mWindow)
            OnQueryNewPalette();
        return 0;
    case WM_WINDOWPOSCHANGING: OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); return Default(message, wParam, lParam);
    case WM_SIZE: RecalcLayout(0); return 0;
    case WM_ACTIVATE:
    case WM_SETFOCUS:
        // Keys go to the view while the frame is active.
        if ((message == WM_SETFOCUS || LOWORD(wParam) != WA_INACTIVE) && ViewWindow())
            SetFocus(ViewWindow());
        return Default(message, wParam, lParam);
    default: return Default(message, wParam, lParam);
    }
}

// --- CWXMainFrame -----------------------------------------------------------------------------

void CWXMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    cs.style = WS_OVERLAPPEDWINDOW | kAddToTitle;
    CBaseSDIMainFrame::PreCreateWindow(cs);
}

int CWXMainFrame::OnCreate(CREATESTRUCT* cs) {
    if (CBaseSDIMainFrame::OnCreate(cs) == -1)
        return -1;
    // The timer drives sound servicing and the scene's frame tasks, so a frame without one is
    // useless. On failure the window is destroyed and -1 makes its creation fail.
    mFrameTimer = SetTimer(Window(), kFrameTimerId, TimerPeriod(), nullptr);
    if (!mFrameTimer) {
        DestroyWindow(Window());
        return -1;
    }
    return 0;
}

void CWXMainFrame::OnDestroy() {
    if (mFrameTimer)
        mFrameTimer = KillTimer(Window(), mFrameTimer) ? 0 : 1;
    CBaseSDIMainFrame::OnDestroy();
}

void CWXMainFrame::OnTimer(UINT_PTR id) {
    CWXApp* app = CurrentEngineApp();
    // Sound is serviced on every timer message, before the id is checked, so it goes on while the
    // scene is held because another window is active.
    if (app)
        app->ServiceSoundIfDue();
    if (id != mFrameTimer || !mFrameTimer)
        return;
    // What the last tick drew has been painted by now (paint messages come before timers).
    platform::PresentScreen();
    // Frame tasks run only while the main window is the active one and a scene exists. A dialog
    // that takes activation therefore pauses the scene.
    if (GetActiveWindow() == (app ? app->m_hMainWnd : Window()) && gCurrentScene)
        gCurrentScene->RunFrameTasks();
}

// The scene can refuse by answering false from CanClose, and the window then stays open. The exit
// command arrives here too, since it is turned into WM_CLOSE.
void CWXMainFrame::OnClose() {
    if (!gCurrentScene || gCurrentScene->CanClose())
        CBaseSDIMainFrame::OnClose();
}

void CWXMainFrame::OnActivateApp(BOOL active) {
    CBaseSDIMainFrame::OnActivateApp(active);
    // Told even before the device exists (the frame is activated before the sound starts): the
    // sound layer keeps the state, and the device opened later plays as the active program's.
    CWXApp* app = CurrentEngineApp();
    if (TAppSoundService* sound = AppSoundService())
        sound->Activate(app ? app->SoundDevice() : nullptr, active ? 1 : 0);
}

LRESULT CWXMainFrame::OnActivityRequest(uint32_t code) {
    CWXView* view = ActiveView();
    if (!view)
        return 0; // nothing can show the activity
    if (!gFrameAdapter)
        gFrameAdapter = std::make_unique<TViewAdapter>();
    // The adapter is pointed at the view and the view at the adapter before the application is
    // called, so the activity finds both directions linked.
    gFrameAdapter->SetView(view);
    view->SetAdapter(gFrameAdapter.get());
    if (CWXApp* app = CurrentEngineApp())
        app->OnActivityRequest(gFrameAdapter.get(), code);
    return 0;
}

LRESULT CWXMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kActivityRequestMessage)
        return OnActivityRequest(static_cast<uint32_t>(lParam));
    return CBaseSDIMainFrame::WindowProc(message, wParam, lParam);
}

TViewAdapter* FrameViewAdapter() { return gFrameAdapter.get(); }

void ResetFrameGlobals() {
    gFrameAdapter.reset();
    gViewSize = TExtent{0, 0};
}
