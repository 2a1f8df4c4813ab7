#pragma once
// The class library's application object and window DCs.
// - CWinApp: the program's one application object. Its message loop takes each message through
//   PreTranslateMessage before translating and dispatching it, calls OnIdle whenever the queue
//   has run dry, and ends with ExitInstance when WM_QUIT arrives. It keeps the main window and
//   the wait cursor (BeginWaitCursor / EndWaitCursor). AfxWinMain runs the start-up sequence.
// - AfxCallWndProc: the guard every class-library window procedure runs in; a class-library
//   exception escaping a message handler goes to the application's ProcessWndProcException.
// - CClientDC and CPaintDC: a window's DC for the lifetime of the object (GetDC / ReleaseDC,
//   BeginPaint / EndPaint).
// Main thread only. One application object at a time: constructing one makes it AfxGetApp's,
// destroying it forgets it.

#include "platform/base/Exceptions.h"
#include "platform/classlib/GdiClasses.h"
#include "platform/dialogs/HelpViewer.h"
#include "platform/machine/SystemInfo.h"
#include "platform/user/Menu.h"
#include "platform/user/Messages.h"
#include "platform/user/WindowDC.h"

#include <functional>
#include <string>

// Standard command ids of the class library.
inline constexpr UINT ID_FILE_NEW = 0xE100;
inline constexpr UINT ID_FILE_OPEN = 0xE101;
inline constexpr UINT ID_FILE_PRINT_SETUP = 0xE106;
inline constexpr UINT ID_APP_EXIT = 0xE141;
// Child window ids of a frame: its control bars and its view.
inline constexpr UINT_PTR AFX_IDW_CONTROLBAR_FIRST = 0xE800;
inline constexpr UINT_PTR AFX_IDW_CONTROLBAR_LAST = 0xE8FF;
inline constexpr UINT_PTR AFX_IDW_PANE_FIRST = 0xE900;

class CWinApp {
public:
    CWinApp();
    CWinApp(const CWinApp&) = delete; // the one application object; windows point at it
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp();

    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() { return TRUE; }
    // The message loop: until WM_QUIT, idle processing while the queue is empty, then one message
    // at a time through PumpMessage. Returns ExitInstance's result.
    virtual int Run();
    // TRUE when the message was handled here and must not be dispatched. Base: a key press aimed at
    // the main window or a window inside it goes through the main window's accelerator table
    // (TranslateAccelerator, Menu.h), as a frame translates its keys; anything else FALSE.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Idle processing; count is 0 on the first call after a message that resets idleness (see
    // IsIdleMessage). TRUE asks for another call before waiting. Base: FALSE.
    virtual BOOL OnIdle(LONG count);
    // The exit code: WM_QUIT's wParam, or 0 before the loop ran.
    virtual int ExitInstance();
    // Whether the message makes the loop idle again afterwards: not for WM_PAINT, nor for a mouse
    // move that did not move the mouse.
    virtual BOOL IsIdleMessage(const MSG* msg);
    // A class-library exception escaped a window procedure while it handled msg; the result is
    // what the procedure returns: -1 for WM_CREATE (the window is not made), 0 for WM_PAINT after
    // validating the window (the failed paint is not repeated), 1 for WM_COMMAND, else 0.
    virtual LRESULT ProcessWndProcException(CException* exception, const MSG* msg);

    // Takes one message (waiting for it), through PreTranslateMessage, then TranslateMessage and
    // DispatchMessage. FALSE when it was WM_QUIT.
    BOOL PumpMessage();
    // The last message the loop took.
    const MSG& CurrentMessage() const { return m_msgCur; }

    // The wait cursor shown while the wait count is above 0. BeginWaitCursor shows it and, on the
    // first begin, keeps the cursor it replaced; EndWaitCursor counts down and, at 0, puts the
    // kept cursor back. An end without a begin changes nothing. RestoreWaitCursor shows it again
    // while waiting (after a message box changed the cursor).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();
    int WaitCursorCount() const { return m_nWaitCursorCount; }
    HCURSOR WaitCursor() const { return m_hcurWait; }
    void SetWaitCursorHandle(HCURSOR cursor) { m_hcurWait = cursor; }

    // The program's cursor resource id, or a system cursor id.
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(UINT id) const;

    // Help: the help service (platform/dialogs/HelpViewer.h) with the command on the help file,
    // over the main window; when the service refuses the command (one it does not know, or no
    // help file), the class library's "Failed to launch help." box (AfxMessageBox).
    virtual void WinHelp(DWORD data, UINT command);

    HWND m_hMainWnd = nullptr;
    // The caption of the application's message boxes.
    std::string m_pszAppName;
    // The help file WinHelp opens.
    std::string m_pszHelpFilePath;
    // The main window's accelerator table (LoadAccelerators), or null.
    HACCEL m_hAccelTable = nullptr;
    // The printer Print Setup chose (PrintCommands.h): the destination (empty: the default) and
    // the orientation.
    DEVMODE m_printerDevMode;

protected:
    MSG m_msgCur;

private:
    POINT m_ptCursorLast{-1, -1};
    UINT m_nMsgLast = 0;
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWait = nullptr;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
};

// The application object, or null.
CWinApp* AfxGetApp();

// The start-up sequence of a program: InitApplication and InitInstance; when either fails, the
// main window (if made) is destroyed and ExitInstance's result is returned; otherwise Run's.
int AfxWinMain(CWinApp& app);

// Calls handler for a message of hwnd. A CException it raises is handed to the application's
// ProcessWndProcException, whose result is returned; without an application it passes on.
LRESULT AfxCallWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const std::function<LRESULT()>& handler);

// A message box over the main window (or the active window) with the application's name as its
// caption; the answer.
int AfxMessageBox(const std::string& text, UINT type);

// The string resource id with %1 replaced by arg (every occurrence); false, and out emptied, when
// the program has no such string.
bool AfxFormatString1(std::string& out, UINT id, const char* arg);

// A DC over the window's client area for the object's lifetime.
class CClientDC : public CDC {
public:
    explicit CClientDC(HWND hwnd) : m_hWnd(hwnd) { Attach(::GetDC(hwnd)); }
    ~CClientDC() override {
        if (HDC dc = Detach())
            ::ReleaseDC(m_hWnd, dc);
    }
    HWND m_hWnd;
};

// The window's paint DC: BeginPaint on construction (which takes the update area and erases it
// when asked), EndPaint on destruction.
class CPaintDC : public CDC {
public:
    explicit CPaintDC(HWND hwnd) : m_hWnd(hwnd) { Attach(::BeginPaint(hwnd, &m_ps)); }
    ~CPaintDC() override {
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }
    HWND m_hWnd;
    PAINTSTRUCT m_ps;
};
