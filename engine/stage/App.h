#pragma once
// The engine's application classes, between the class library's CWinApp and the program's own
// application object.
// - CBaseApp: the application palette that every screen, picture and video shares, the palette
//   display test, exception reporting around the message loop and in window procedures, and a few
//   window helpers. It is the engine host (EngineHost.h) of the layers beneath.
// - CWXApp: the link to the stage. It holds the scene controller it runs (not owned) and the
//   program's sound device (owned), starts and ends the controller, drains the deferred calls
//   before every message, services the sound device, runs the no-input timers while idle and
//   turns activity requests into posted messages.
// - CAppException and the engine's other exception classes; the cursor helpers and TCursorScope.
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/foundation/RangeException.h"
#include "engine/stage/EngineHost.h"
#include "platform/classlib/WinApp.h"

class CSoundDevice;
class TSceneController;
class TViewAdapter;

// The low-memory purger's standing reserve while the application runs.
inline constexpr uint32_t kAppPurgerReserve = 262144;
// The sound device is serviced when more than this many ms have passed since its last service.
inline constexpr uint32_t kSoundServiceIntervalMs = 165;
// SetWaitCursor's argument that puts back the wait cursor that was there before the first call.
inline const HCURSOR kRestoreWaitCursor = reinterpret_cast<HCURSOR>(-1);

// The palette handed to the video windows; InitInstance points it at the application palette.
extern CPalette* gMoviePalette;

class CBaseApp : public CWinApp, public TEngineHost {
public:
    // Measures the palette-device flag through an information context on "DISPLAY";
    // CMemoryException when no context can be made.
    CBaseApp();
    // Stops being the engine host when it still is.
    ~CBaseApp() override;

    // The message loop inside an exception frame: a class-library exception escaping it is
    // reported (flags 0) and ExitInstance's result becomes the exit code.
    int Run() override;
    // Reports the exception (flags 0), then answers as the class library does (WinApp.h).
    LRESULT ProcessWndProcException(CException* exception, const MSG* msg) override;
    // Tells the user about an exception. Base: shows nothing and returns 0. May be called again
    // while it runs (a message box dispatches messages).
    virtual int32_t ReportException(CException* exception, uint32_t flags);

    // Posts ID_APP_EXIT to the main window; the PostMessage result, or 0 without a main window.
    BOOL PostExitCommand();
    // 1 when a top-level window other than the main window is owned by it.
    int32_t HasOwnedWindow() const;
    // SetPalette (the engine host's) builds or animates this palette, realises it and refreshes the
    // drawing DIBs' colour tables.
    // Selects the application palette in the foreground; the previous palette, or null (and
    // nothing selected) while the application palette has no GDI palette.
    HPALETTE SelectAppPalette(CDC& dc);
    // Selects and realises the palette in a client DC of the main window; when entries changed
    // and invalidate is set, the active view is invalidated without erasing. The realised count.
    UINT RealizeAppPalette(int invalidate);
    // Replaces the cursor the wait-cursor handling shows. The first call keeps the cursor that was
    // there; kRestoreWaitCursor puts it back; null changes nothing (0). 1 otherwise.
    int32_t SetWaitCursor(HCURSOR cursor);
    bool IsPaletteDevice() const { return mPaletteDevice != 0; }
    CPalette& Palette() { return mPalette; }

    // The engine host.
    HWND MainWindow() const override { return m_hMainWnd; }
    CPalette* AppPalette() override { return &mPalette; }
    // The program's bitmaps: its resources' bitmap of that id (LoadBitmap), or null.
    HBITMAP LoadBitmapResource(int32_t id) override;
    // The program's string table.
    bool LoadString(uint32_t id, std::string& text) override;
    void ReportException(CException& exception) override { ReportException(&exception, 0); }
    TMediaProbe* MediaProbe() override { return nullptr; }

    // The main window's view (child id AFX_IDW_PANE_FIRST), or null.
    HWND ActiveViewWindow() const;

private:
    CPalette mPalette;
    int32_t mPaletteDevice = 0;
    HCURSOR mKeptWaitCursor = nullptr;
    bool mWaitCursorKept = false;
};

class CWXApp : public CBaseApp {
public:
    // No sound device, timers not running. The controller is not owned.
    explicit CWXApp(TSceneController* client);
    // Closes a sound device still held.
    ~CWXApp() override;

    // In order: the purger with its reserve; CWinApp's; the engine host installed (the draw and
    // movie palettes, the bitmap loader, the deferred calls' report hook) and the picture loaders
    // registered; the sound device handed to the channel layer; the controller started. A
    // class-library exception from the second step on makes it return FALSE and is kept as the
    // start-up failure; other exceptions pass on.
    BOOL InitInstance() override;
    // Runs the deferred calls; any message but a timer or a mouse move stops the no-input timers.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Services the sound device when due; while the main window is active, restarts the no-input
    // timers once after input and runs them.
    BOOL OnIdle(LONG count) override;
    // Ends the controller, closes the sound device, removes the purger, then CWinApp's.
    int ExitInstance() override;

    // Posts the activity request to the main window; the PostMessage result, or 0 without one.
    BOOL RequestActivity(uint32_t code);
    // The main frame's handler of the request: the controller makes the activity and switches.
    void OnActivityRequest(TViewAdapter* host, uint32_t code);
    // Services the sound device when more than kSoundServiceIntervalMs have passed since its last
    // service (unsigned difference, so the clock may wrap). The frame timer calls it too.
    void ServiceSoundIfDue();

    // Takes ownership of the device (the program's sound start-up stores it before InitInstance).
    void SetSoundDevice(CSoundDevice* device) { mSoundDevice = device; }
    CSoundDevice* SoundDevice() const { return mSoundDevice; }
    TSceneController* Client() const { return mClient; }
    bool TimersRunning() const { return mTimersRunning != 0; }
    // Why the last InitInstance failed (the exception's text); empty when it did not.
    const std::string& StartupFailure() const { return mStartupFailure; }

private:
    TSceneController* mClient;
    CSoundDevice* mSoundDevice = nullptr;
    int32_t mTimersRunning = 0;
    std::string mStartupFailure;
};

// The application object as the engine's application, or null.
CWXApp* CurrentEngineApp();

// A class-library exception the program throws with a message from its string table.
class CAppException : public CException {
public:
    // A message without an argument.
    explicit CAppException(uint32_t messageId, int32_t extra = 0);
    // A message whose %1 is the text (null: the number 0).
    CAppException(uint32_t messageId, const char* argumentText, int32_t extra = 0);
    // A message whose %1 is the number.
    static CAppException WithNumber(uint32_t messageId, int32_t argumentNumber, int32_t extra = 0);

    uint32_t MessageId() const { return mMessageId; }
    bool HasArgument() const { return mHasArgument != 0; }
    const char* ArgumentText() const { return mHasText ? mArgumentText.c_str() : nullptr; }
    int32_t ArgumentNumber() const { return mArgumentNumber; }
    int32_t Extra() const { return mExtra; }

private:
    uint32_t mMessageId;
    int32_t mHasArgument;
    bool mHasText = false;
    std::string mArgumentText;
    int32_t mArgumentNumber = 0;
    int32_t mExtra;
};

// Declared for the class library's exception handling; nothing raises them (XRangeException is the
// foundation's, RangeException.h).
class XCancelActionException : public CException {
public:
    XCancelActionException() : CException("XCancelActionException") {}
};
class XDomainException : public CException {
public:
    XDomainException() : CException("XDomainException") {}
};

// The message of an application exception: with an argument, the message formatted with %1 (the
// text, else the number in base 10), else the message itself. False (out untouched) for any other
// exception, or when the program has no such message.
bool FormatAppExceptionMessage(const CException& exception, std::string& out);
// The file exception's cause, or 1 without one.
int GetFileErrorCause(const CFileException* exception);

// Ids below 32001 are the program's cursor resources, the others the system's; the cursor is
// made current.
void LoadAndSetCursor(UINT cursorId);
struct TCursorId {
    UINT id;
};
void SetCursorById(const TCursorId& cursor);

// Shows a cursor for the object's lifetime. The wait cursor (IDC_WAIT) goes through the
// application's wait-cursor handling (BeginWaitCursor / EndWaitCursor); any other cursor is set
// at once, and the cursor it replaced is shown again at the end.
class TCursorScope {
public:
    explicit TCursorScope(const TCursorId& cursor);
    ~TCursorScope();
    TCursorScope(const TCursorScope&) = delete; // ends exactly once
    TCursorScope& operator=(const TCursorScope&) = delete;

private:
    bool mWaiting = false;
    HCURSOR mPrevious = nullptr;
};
