#pragma once
// The program's main window and the display mode.
// - CBaseSDIMainFrame: a borderless popup frame over the whole screen with one view of a fixed
//   size centred in it. It hides its control bars, keeps itself from being moved or resized,
//   paints around the view with a tiled bitmap, answers the palette messages with the application
//   palette, swallows the system commands that would move, size or leave it while the user has no
//   full access, and on Windows 95 switches the display mode (to the program's candidate, 640x480)
//   while the program is active and back when it is not.
// - CWXMainFrame: adds the frame timer that drives the stage. Every tick services the sound device
//   and, while the main window is active, runs the scene controller's frame task list. It carries
//   the activity requests (kActivityRequestMessage) to the application and asks the controller
//   before closing. Each frame tick also presents the screen, so what was painted since the last
//   tick shows.
// The application's exit command (ID_APP_EXIT) closes the frame; the main window's end ends the
// message loop (WM_QUIT).
// Window messages reach the handlers through AfxCallWndProc, so a class-library exception from a
// handler (a frame task, an activity switch) is reported by the application. Main thread only.

#include <cstdint>

#include "engine/foundation/Geometry.h"
#include "platform/classlib/WinApp.h"
#include "platform/machine/SystemInfo.h"
#include "platform/user/Window.h"

class CWXView;
class TViewAdapter;

inline constexpr char kMainFrameClassName[] = "CrvnMainFrame";
// The frame timer's id.
inline constexpr UINT_PTR kFrameTimerId = 1;

// Switches the display to width x height (bitsPerPixel 0: keep the depth) with the flags, or,
// when width or height is 0, back to the desktop's own mode. 1 on success; 0 when the mode is
// refused or the system has no display-mode call.
int ChangeDisplayMode(int height, int width, int bitsPerPixel, DWORD flags);

class CBaseSDIMainFrame {
public:
    CBaseSDIMainFrame() = default;
    CBaseSDIMainFrame(const CBaseSDIMainFrame&) = delete; // the window points at its object
    CBaseSDIMainFrame& operator=(const CBaseSDIMainFrame&) = delete;
    // Destroys the window when it still exists.
    virtual ~CBaseSDIMainFrame();

    // Makes the frame window (not shown) through PreCreateWindow; false when it was not made
    // (WM_CREATE refused).
    bool LoadFrame(const char* title);
    HWND Window() const { return mWindow; }

    // The view the frame centres: its window must be a child with id AFX_IDW_PANE_FIRST. The
    // frame places it from the size the view reports.
    void SetActiveView(CWXView* view);
    CWXView* ActiveView() const { return mActiveView; }
    // The view window (child id AFX_IDW_PANE_FIRST), or null.
    HWND ViewWindow() const;

    // Unless forced, only with full access and when the state changes: hides (on) or shows the
    // control bars and moves the frame over the full-screen rectangle (on) or within the screen.
    void SetFullScreen(int on, int force);
    // Asks for the display mode of an active (1) or inactive (0) program. 0 when automatic
    // switching is off or the system is not Windows 95; otherwise whether the request still stands
    // when it returns.
    int SwitchDisplayMode(int active);
    // Stores the view size (shared by every frame) and lays the frame out; only with a view.
    void SetViewSize(int32_t width, int32_t height);
    static TExtent StoredViewSize();
    static void ForgetViewSize();
    // With centre view set, centres the view of the stored size in the client area.
    void RecalcLayout(int notify);
    // (-b, -b, screen width + b, screen height + b), b = 2 on Windows 95 while full screen.
    RECT FullScreenRect() const;

    // The bitmap resource tiled around the view; 0: plain erase.
    virtual int32_t BackgroundBitmapId() { return 0; }
    // Nonzero when candidate index (1 to 3) should be tried; size comes in as the current screen
    // size and bitsPerPixel as 0 (keep the depth), and either may be changed. Base: 0.
    virtual int GetDisplayModeCandidate(int index, SIZE& size, int& bitsPerPixel);

    bool IsPopup() const { return mPopup != 0; }
    void SetPopup(bool popup) { mPopup = popup ? 1 : 0; }
    bool HasFullAccess() const { return mFullAccess != 0; }
    void SetFullAccess(bool full) { mFullAccess = full ? 1 : 0; }
    bool IsFullScreen() const { return mFullScreen != 0; }
    bool IsAutoSwitching() const { return mAutoSwitch != 0; }
    void SetAutoSwitching(bool on) { mAutoSwitch = on ? 1 : 0; }
    bool IsSwitched() const { return mSwitched != 0; }
    bool SkipsNextSwitch() const { return mSkipNextSwitch != 0; }
    bool CentresView() const { return mCentreView != 0; }
    void SetCentreView(bool centre) { mCentreView = centre ? 1 : 0; }

protected:
    // The style and rectangle of the window to make. Base: a popup with WS_CLIPCHILDREN over the
    // full-screen rectangle when popup is set; FWS_ADDTOTITLE always cleared.
    virtual void PreCreateWindow(CREATESTRUCT& cs);
    // Every message of the frame; the base dispatches to the handlers below.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual int OnCreate(CREATESTRUCT* cs);
    virtual void OnDestroy() {}
    virtual void OnActivateApp(BOOL active);
    virtual void OnTimer(UINT_PTR) {}
    virtual void OnClose();
    LRESULT OnSysCommand(WPARAM id, LPARAM lParam);
    BOOL OnEraseBkgnd(HDC dc);
    LRESULT OnQueryNewPalette();
    void OnWindowPosChanging(WINDOWPOS* pos);
    // The default processing of a message (the window system's).
    virtual LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) {
        return DefWindowProc(mWindow, message, wParam, lParam);
    }
    // Moves the frame to the full-screen rectangle (full screen) or keeps it within the screen.
    void FitToScreen(bool repaint);

private:
    static LRESULT ClassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND mWindow = nullptr;
    CWXView* mActiveView = nullptr;
    bool mInLayout = false;
    int32_t mPopup = 1;
    int32_t mFullAccess = 0;
    int32_t mFullScreen = 1;
    int32_t mAutoSwitch = 1;
    int32_t mSwitched = 0;
    int32_t mSkipNextSwitch = 0;
    int32_t mCentreView = 1;
};

class CWXMainFrame : public CBaseSDIMainFrame {
public:
    // The frame timer period in ms.
    virtual UINT TimerPeriod() { return 25; }
    UINT_PTR FrameTimer() const { return mFrameTimer; }

protected:
    void PreCreateWindow(CREATESTRUCT& cs) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The base's, then the frame timer; without it the window is not made.
    int OnCreate(CREATESTRUCT* cs) override;
    void OnDestroy() override;
    // Services the sound device when due on every timer; on the frame timer, while the main
    // window is active, runs the controller's frame tasks.
    void OnTimer(UINT_PTR id) override;
    // Closes only when no controller runs or it can close.
    void OnClose() override;
    // The base's display switch, then the sound layer hears of the activation.
    void OnActivateApp(BOOL active) override;
    // Makes the activity through the application with the frame's view adapter. Without an active
    // view the request is dropped.
    LRESULT OnActivityRequest(uint32_t code);

private:
    UINT_PTR mFrameTimer = 0;
};

// The one view adapter of activity requests (made on first use; tests and program exit).
TViewAdapter* FrameViewAdapter();
void ResetFrameGlobals();
