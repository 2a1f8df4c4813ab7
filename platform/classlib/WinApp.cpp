/*
 * Keeps the program's application object and runs its message loop. AfxWinMain initialises the
 * object and enters Run, which alternates idle calls with PumpMessage; each message passes
 * PreTranslateMessage before it is dispatched. Window procedures come back in through
 * AfxCallWndProc, which turns a CException into a result chosen by the application. The free
 * functions reach the object through gApp, and so also work, with less, when there is none.
 */
#include "platform/classlib/WinApp.h"

#include "platform/base/Resources.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Window.h"

namespace {

CWinApp* gApp = nullptr;

} // namespace

CWinApp::CWinApp() : m_hcurWait(::LoadCursor(nullptr, IDC_WAIT)) { gApp = this; }

CWinApp::~CWinApp() {
    // With A built and then B, gApp is B; destroying A must not make the program forget B.
    if (gApp == this)
        gApp = nullptr;
}

CWinApp* AfxGetApp() { return gApp; }

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
    if (!m_hAccelTable || !m_hMainWnd || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // Keys typed in a separate top-level window, such as a dialog, are left alone so that they do
    // not trigger the main window's commands.
    if (msg->hwnd != m_hMainWnd && !::IsChild(m_hMainWnd, msg->hwnd))
        return FALSE;
    return ::TranslateAccelerator(m_hMainWnd, m_hAccelTable, msg) ? TRUE : FALSE;
}

BOOL CWinApp::OnIdle(LONG) { return FALSE; }

int CWinApp::ExitInstance() { return m_msgCur.message == WM_QUIT ? static_cast<int>(m_msgCur.wParam) : 0; }

BOOL CWinApp::IsIdleMessage(const MSG* msg) {
    // If a paint restarted idling, idle work that invalidates a window would cause a paint, then
    // more idle work, without end.
    if (msg->message == WM_PAINT)
        return FALSE;
    if (msg->message == WM_MOUSEMOVE || msg->message == WM_NCMOUSEMOVE) {
        // A mouse move that did not move (the system repeats them) keeps the loop busy.
        const bool same = msg->message == m_nMsgLast && msg->pt.x == m_ptCursorLast.x && msg->pt.y == m_ptCursorLast.y;
        // Position and message are stored together: two WM_MOUSEMOVE at (10,10) give TRUE, then
        // FALSE.
        m_ptCursorLast = msg->pt;
        m_nMsgLast = msg->message;
        return same ? FALSE : TRUE;
    }
    return TRUE;
}

BOOL CWinApp::PumpMessage() {
    if (!::GetMessage(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessage(&m_msgCur);
    }
    return TRUE;
}

int CWinApp::Run() {
    bool idle = true;
    LONG idleCount = 0;
    MSG peek;
    for (;;) {
        // Peeking leaves the message queued for PumpMessage. OnIdle gets 0, 1, 2 and so on until
        // it returns FALSE or a message arrives; after FALSE the loop goes on to PumpMessage,
        // which waits without using the processor.
        while (idle && !::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        // Drains the whole queue before idling again. A message that counts as activity restarts
        // the idle count at 0.
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (IsIdleMessage(&m_msgCur)) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessage(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

LRESULT CWinApp::ProcessWndProcException(CException*, const MSG* msg) {
    switch (msg->message) {
    case WM_CREATE: return -1;
    case WM_PAINT: ::ValidateRect(msg->hwnd, nullptr); return 0;
    case WM_COMMAND: return 1;
    default: return 0;
    }
}

void CWinApp::BeginWaitCursor() {
    ++m_nWaitCursorCount;
    HCURSOR previous = ::SetCursor(m_hcurWait);
    // Only the outermost begin keeps the cursor. A nested one gets the wait cursor back from
    // SetCursor, and storing that would leave it showing after the last end.
    if (m_nWaitCursorCount == 1)
        m_hcurWaitCursorRestore = previous;
}

void CWinApp::EndWaitCursor() {
    if (m_nWaitCursorCount <= 0)
        return; // nothing began: the cursor is not ours to change
    if (--m_nWaitCursorCount == 0)
        ::SetCursor(m_hcurWaitCursorRestore);
}

void CWinApp::RestoreWaitCursor() {
    if (m_nWaitCursorCount > 0)
        ::SetCursor(m_hcurWait);
}

HCURSOR CWinApp::LoadCursor(UINT id) const { return ::LoadCursor(reinterpret_cast<void*>(1), id); }

HCURSOR CWinApp::LoadStandardCursor(UINT id) const { return ::LoadCursor(nullptr, id); }

void CWinApp::WinHelp(DWORD data, UINT command) {
    if (!::WinHelp(m_hMainWnd, m_pszHelpFilePath.c_str(), command, data))
        AfxMessageBox("Failed to launch help.", MB_OK | MB_ICONEXCLAMATION);
}

int AfxMessageBox(const std::string& text, UINT type) {
    CWinApp* app = AfxGetApp();
    HWND owner = app && app->m_hMainWnd ? app->m_hMainWnd : ::GetActiveWindow();
    const std::string caption = app ? app->m_pszAppName : std::string();
    return ::MessageBox(owner, text.c_str(), caption.c_str(), type);
}

int AfxWinMain(CWinApp& app) {
    if (!app.InitApplication() || !app.InitInstance()) {
        // Start-up may fail after the window was made, or after it was already destroyed, hence
        // the IsWindow test.
        if (app.m_hMainWnd && ::IsWindow(app.m_hMainWnd))
            ::DestroyWindow(app.m_hMainWnd);
        app.m_hMainWnd = nullptr;
        return app.ExitInstance();
    }
    return app.Run();
}

LRESULT AfxCallWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, const std::function<LRESULT()>& handler) {
    try {
        return handler();
    } catch (CException& e) {
        CWinApp* app = AfxGetApp();
        // Rethrows the same exception object, keeping its derived type for an outer handler.
        if (!app)
            throw;
        MSG msg;
        msg.hwnd = hwnd;
        msg.message = message;
        msg.wParam = wParam;
        msg.lParam = lParam;
        return app->ProcessWndProcException(&e, &msg);
    }
}

bool AfxFormatString1(std::string& out, UINT id, const char* arg) {
    out.clear();
    std::string format;
    if (!platform::FindResourceString(id, &format))
        return false;
    const std::string replacement = arg ? arg : "";
    for (size_t i = 0; i < format.size(); ++i) {
        // The inserted text is not scanned again, so a %1 inside arg stays as it is. Only the two
        // characters count: "%10" with "A" gives "A0". A lone % is copied.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '1') {
            out += replacement;
            ++i;
        } else {
            out += format[i];
        }
    }
    return true;
}
