/*
 * Runs the application around the stage: start-up, message loop, idle work and shutdown, with one
 * palette shared by the drawing code. InitInstance makes this object the engine host and starts
 * the controller last; after that, input seen in PreTranslateMessage stops the no-input timers and
 * OnIdle restarts them, with mTimersRunning as the link between the two. ExitInstance takes things
 * down, controller first. Sound is reached through the service stored by SetAppSoundService, and
 * steps that need it are skipped while it or the device is null.
 */
#include "engine/stage/App.h"

#include "engine/foundation/ColorTable.h"
#include "engine/foundation/Dib.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/Purger.h"
#include "engine/stage/AppSound.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Scene.h"
#include "engine/stage/Splash.h"
#include "platform/base/Clock.h"
#include "platform/base/Resources.h"
#include "platform/gdi/Gdi.h"
#include "platform/user/Window.h"

CPalette* gMoviePalette = nullptr;

namespace {

TAppSoundService* gSoundService = nullptr;

} // namespace

// The previous service is returned so that a caller can put it back later.
TAppSoundService* SetAppSoundService(TAppSoundService* service) { return std::exchange(gSoundService, service); }

TAppSoundService* AppSoundService() { return gSoundService; }

// ---- CBaseApp ----

CBaseApp::CBaseApp() {
    CDC ic;
    if (!ic.CreateIC("DISPLAY", nullptr, nullptr, nullptr))
        throw CMemoryException("no information context for the display");
    mPaletteDevice = (ic.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) ? 1 : 0;
}

CBaseApp::~CBaseApp() {
    // Another object may have become the host since, and its registration must survive.
    if (EngineHost() == this)
        SetEngineHost(nullptr);
    // mPalette dies with this object, so a pointer to it must not stay behind.
    if (gMoviePalette == &mPalette)
        gMoviePalette = nullptr;
}

int CBaseApp::Run() {
    try {
        return CWinApp::Run();
    } catch (CException& e) {
        ReportException(&e, 0);
        // The call is virtual, so CWXApp's shutdown also runs after an exception has ended the
        // loop.
        return ExitInstance();
    }
}

LRESULT CBaseApp::ProcessWndProcException(CException* exception, const MSG* msg) {
    ReportException(exception, 0);
    return CWinApp::ProcessWndProcException(exception, msg);
}

int32_t CBaseApp::ReportException(CException*, uint32_t) { return 0; }

BOOL CBaseApp::PostExitCommand() {
    if (!m_hMainWnd)
        return 0;
    return ::PostMessage(m_hMainWnd, WM_COMMAND, ID_APP_EXIT, 0);
}

int32_t CBaseApp::HasOwnedWindow() const {
    HWND main = m_hMainWnd;
    if (!main)
        return 0;
    int32_t found = 0;
    EnumWindows([&](HWND window) {
        if (window == main)
            return TRUE;
        HWND owner = GetWindow(window, GW_OWNER);
        if (!owner)
            owner = GetParent(window);
        if (owner == main) {
            found = 1;
            return FALSE;
        }
        return TRUE;
    });
    return found;
}

HWND CBaseApp::ActiveViewWindow() const {
    return m_hMainWnd ? GetDlgItem(m_hMainWnd, static_cast<int>(AFX_IDW_PANE_FIRST)) : nullptr;
}

HPALETTE CBaseApp::SelectAppPalette(CDC& dc) {
    if (!mPalette.GetSafeHandle())
        return nullptr;
    return dc.SelectPalette(&mPalette, FALSE);
}

UINT CBaseApp::RealizeAppPalette(int invalidate) {
    if (!m_hMainWnd)
        return 0;
    CClientDC dc(m_hMainWnd);
    if (!dc.GetSafeHdc())
        return 0;
    HPALETTE old = SelectAppPalette(dc);
    const UINT realised = dc.RealizePalette();
    // The old palette goes back before the DC is released, and as a background palette, so that
    // putting it back does not claim the foreground.
    if (old)
        dc.SelectPalette(old, TRUE);
    if (realised > 0 && invalidate) {
        if (HWND view = ActiveViewWindow())
            InvalidateRect(view, nullptr, FALSE);
    }
    return realised;
}

int32_t CBaseApp::SetWaitCursor(HCURSOR cursor) {
    if (!cursor)
        return 0;
    // Only the first call saves: after cursors A and then B, a restore must bring back the
    // original and not A.
    if (!mWaitCursorKept) {
        mKeptWaitCursor = WaitCursor();
        mWaitCursorKept = true;
    }
    SetWaitCursorHandle(cursor == kRestoreWaitCursor ? mKeptWaitCursor : cursor);
    return 1;
}

HBITMAP CBaseApp::LoadBitmapResource(int32_t id) {
    return id < 0 || id > 0xFFFF ? nullptr : ::LoadBitmap(nullptr, static_cast<UINT>(id));
}

bool CBaseApp::LoadString(uint32_t id, std::string& text) { return platform::FindResourceString(id, &text); }

// ---- CWXApp ----

CWXApp::CWXApp(TSceneController* client) : mClient(client) {}

CWXApp::~CWXApp() {
    if (mSoundDevice && gSoundService)
        gSoundService->Close(&mSoundDevice);
}

CWXApp* CurrentEngineApp() { return dynamic_cast<CWXApp*>(AfxGetApp()); }

BOOL CWXApp::InitInstance() {
    mStartupFailure.clear();
    InstallPurger(kAppPurgerReserve);
    try {
        if (!CBaseApp::InitInstance()) {
            mStartupFailure = "the class library's start-up failed";
            return FALSE;
        }
        // The host publishes the palette as the draw palette and connects the bitmap loader, the
        // string loader and the deferred calls' report hook to this application.
        SetEngineHost(this);
        gMoviePalette = &Palette();
        RegisterPictureLoaders();
        if (mSoundDevice && gSoundService)
            gSoundService->HandToChannels(mSoundDevice);
        // The controller starts last, so its first scene already finds the palette, the picture
        // loaders and the sound channels set up.
        if (mClient)
            mClient->Start();
        return TRUE;
    } catch (CException& e) {
        mStartupFailure = e.what();
        return FALSE;
    }
}

BOOL CWXApp::PreTranslateMessage(MSG* msg) {
    RunDeferredCalls();
    // Mouse moves and timer messages do not count as input. Clearing the flag below lets a later
    // idle pass restart the timers.
    if (mTimersRunning && msg->message != WM_NCMOUSEMOVE && msg->message != WM_TIMER && msg->message != WM_MOUSEMOVE) {
        if (mClient)
            mClient->StopTimers();
        mTimersRunning = 0;
    }
    // The class library offers a message to the windows on its way before translating it; the
    // splash window sits over the frame without ever being active, so it is offered every message.
    if (CSplashWnd::PreTranslateAppMessage(msg))
        return TRUE;
    return CBaseApp::PreTranslateMessage(msg);
}

void CWXApp::ServiceSoundIfDue() {
    if (!mSoundDevice || !gSoundService)
        return;
    // Exactly 165 ms is not yet due. Across a clock wrap, a last service at 0xFFFFFFF0 and a time
    // of 0xA0 differ by 176, so service is due.
    if (timeGetTime() - gSoundService->LastServiceTime(mSoundDevice) > kSoundServiceIntervalMs)
        gSoundService->Service(mSoundDevice);
}

BOOL CWXApp::OnIdle(LONG count) {
    ServiceSoundIfDue();
    // The no-input timers advance only while the main window is active; the sound above is
    // serviced regardless.
    if (m_hMainWnd && GetActiveWindow() == m_hMainWnd && mClient) {
        if (!mTimersRunning) {
            mTimersRunning = 1;
            mClient->RestartTimers();
        }
        mClient->RunTimers();
    }
    return CBaseApp::OnIdle(count);
}

int CWXApp::ExitInstance() {
    // The controller was started after the sound and the purger were set up, so it ends while both
    // are still there.
    if (mClient)
        mClient->End();
    if (mSoundDevice && gSoundService)
        gSoundService->Close(&mSoundDevice);
    RemovePurger();
    return CBaseApp::ExitInstance();
}

BOOL CWXApp::RequestActivity(uint32_t code) {
    if (!m_hMainWnd)
        return 0;
    // Posting lets the code that asks return before the activity it may be running in is replaced.
    // The request code travels in LPARAM.
    return ::PostMessage(m_hMainWnd, kActivityRequestMessage, 0, static_cast<LPARAM>(code));
}

void CWXApp::OnActivityRequest(TViewAdapter* host, uint32_t code) {
    // The new activity is created before SwitchActivity is entered, so the switch has not begun
    // while it is being made.
    if (mClient)
        mClient->SwitchActivity(mClient->CreateActivity(host, code));
}

// ---- Exceptions ----

CAppException::CAppException(uint32_t messageId, const char* argumentText, int32_t extra)
        : CException("application message " + std::to_string(messageId)), mMessageId(messageId), mHasArgument(1),
          mHasText(argumentText != nullptr), mArgumentText(argumentText ? argumentText : ""), mExtra(extra) {}

CAppException CAppException::WithNumber(uint32_t messageId, int32_t argumentNumber, int32_t extra) {
    // The null text marks the argument as numeric: HasArgument is true while ArgumentText stays
    // null.
    CAppException e(messageId, nullptr, extra);
    e.mArgumentNumber = argumentNumber;
    return e;
}

CAppException::CAppException(uint32_t messageId, int32_t extra)
        : CException("application message " + std::to_string(messageId)), mMessageId(messageId), mHasArgument(0), mExtra(extra) {}

bool FormatAppExceptionMessage(const CException& exception, std::string& out) {
    const auto* app = dynamic_cast<const CAppException*>(&exception);
    if (!app)
        return false;
    std::string text;
    if (app->HasArgument()) {
        // Text wins over the number; WithNumber(id, 12) has no text, so %1 becomes 12.
        const std::string argument = app->ArgumentText() ? app->ArgumentText() : std::to_string(app->ArgumentNumber());
        if (!AfxFormatString1(text, app->MessageId(), argument.c_str()))
            return false;
    } else if (!platform::FindResourceString(app->MessageId(), &text)) {
        return false;
    }
    out = std::move(text);
    return true;
}

int GetFileErrorCause(const CFileException* exception) { return exception ? exception->m_cause : 1; }

// ---- Cursors ----

void LoadAndSetCursor(UINT cursorId) {
    // The program's own cursors are registered as its resources; the system ids start at 32512.
    void* instance = cursorId < 32001 ? reinterpret_cast<void*>(1) : nullptr;
    ::SetCursor(::LoadCursor(instance, cursorId));
}

void SetCursorById(const TCursorId& cursor) { LoadAndSetCursor(cursor.id); }

TCursorScope::TCursorScope(const TCursorId& cursor) {
    // Without an application object the wait cursor is shown like any other, and mWaiting stays
    // false so that the destructor restores mPrevious.
    if (cursor.id == IDC_WAIT) {
        if (CWinApp* app = AfxGetApp()) {
            app->BeginWaitCursor();
            mWaiting = true;
            return;
        }
    }
    // Must be read before the new cursor is set, or the destructor would bring back the new one.
    mPrevious = ::GetCursor();
    SetCursorById(cursor);
}

TCursorScope::~TCursorScope() {
    if (mWaiting) {
        if (CWinApp* app = AfxGetApp())
            app->EndWaitCursor();
        return;
    }
    ::SetCursor(mPrevious);
}
