/*
 * Ties CWnd objects to window handles and routes the windows' messages through them.
 * SubclassWindow records the pair in a shared map and installs a procedure that calls WindowProc
 * inside AfxCallWndProc; what a handler does not take goes through DefWindowProc to the procedure
 * found before. The tie ends with UnsubclassWindow, the destructor or WM_NCDESTROY, whichever
 * comes first. The edit, list and combo box methods wrap control messages.
 */
#include "platform/classlib/Wnd.h"

#include <algorithm>
#include <map>

namespace {

// The map does not own the objects; an entry lasts only while its object is attached.
std::map<HWND, CWnd*>& WndObjects() {
    static std::map<HWND, CWnd*> objects;
    return objects;
}

} // namespace

namespace platform {
void ResetWindowObjects() { WndObjects().clear(); }
} // namespace platform

CWnd::~CWnd() {
    // The installed procedure holds this object's address, so it has to be removed before the
    // object goes. The window itself lives on.
    if (m_hWnd)
        UnsubclassWindow();
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
    auto it = WndObjects().find(hwnd);
    return it == WndObjects().end() ? nullptr : it->second;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // One object serves one window and one window has one object; a second tie in either direction
    // is refused.
    if (m_hWnd || !IsWindow(hwnd) || FromHandlePermanent(hwnd))
        return FALSE;
    m_hWnd = hwnd;
    WndObjects()[hwnd] = this;
    mPrevious = SetWindowProc(hwnd, [this](HWND h, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        // If a WM_COMMAND handler sends its own window WM_SETTEXT, the inner call overwrites
        // mCurrent. Putting it back lets a later Default() still forward WM_COMMAND.
        const MSG saved = mCurrent; // a handler may send this window other messages
        mCurrent.hwnd = h;
        mCurrent.message = message;
        mCurrent.wParam = wParam;
        mCurrent.lParam = lParam;
        auto handle = [&] {
            return AfxCallWndProc(h, message, wParam, lParam, [&] { return WindowProc(message, wParam, lParam); });
        };
        // WM_NCDESTROY cannot use the restoring guard: PostNcDestroy may delete the object, and
        // the guard would then write into freed memory.
        if (message != WM_NCDESTROY) {
            struct Restore {
                MSG& current;
                MSG saved;
                ~Restore() { current = saved; }
            } restore{mCurrent, saved};
            return handle();
        }
        // The last message: the object lets go of the window, then hears that it is gone.
        LRESULT result = 0;
        try {
            result = handle();
        } catch (...) {
            mCurrent = saved;
            WndObjects().erase(h);
            m_hWnd = nullptr;
            throw;
        }
        // Every member is settled before PostNcDestroy, and the result is held in a local, so
        // nothing of the object is touched afterwards.
        mCurrent = saved;
        WndObjects().erase(h);
        m_hWnd = nullptr;
        mPrevious = nullptr;
        PostNcDestroy(); // may delete this object
        return result;
    });
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) { return parent ? SubclassDlgItem(id, parent->m_hWnd) : FALSE; }

BOOL CWnd::SubclassDlgItem(UINT id, HWND parent) { return SubclassWindow(::GetDlgItem(parent, static_cast<int>(id))); }

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    if (!hwnd)
        return nullptr;
    // This puts back the procedure found at subclassing, so layers added on top later must be
    // removed first.
    if (IsWindow(hwnd) && mPrevious)
        SetWindowProc(hwnd, mPrevious);
    WndObjects().erase(hwnd);
    m_hWnd = nullptr;
    mPrevious = nullptr;
    return hwnd;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) { return DefWindowProc(message, wParam, lParam); }

LRESULT CWnd::Default() { return DefWindowProc(mCurrent.message, mCurrent.wParam, mCurrent.lParam); }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may have detached the object while its message is still being handled; the handle
    // of the current message then stands in.
    HWND hwnd = m_hWnd ? m_hWnd : mCurrent.hwnd;
    if (mPrevious)
        return mPrevious(hwnd, message, wParam, lParam);
    return ::DefWindowProc(hwnd, message, wParam, lParam);
}

void CWnd::SetWindowText(const char* text) {
    ::SetWindowText(m_hWnd, text);
    ::SendMessage(m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : ""));
}

std::string CWnd::GetDlgItemText(int id) const { return GetWindowTextString(::GetDlgItem(m_hWnd, id)); }

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

void CWnd::CenterWindow(HWND alternateOwner) {
    if (!m_hWnd)
        return;
    HWND around = alternateOwner ? alternateOwner : ::GetParent(m_hWnd);
    const bool child = (GetWindowStyle(m_hWnd) & WS_CHILD) != 0;
    RECT area = {0, 0, 640, 480};
    // A hidden owner is ignored and the 640 by 480 screen used instead, but a child is placed by
    // its parent even when that is hidden.
    if (around && (child || IsWindowVisible(around)))
        ::GetWindowRect(around, &area);
    RECT self;
    ::GetWindowRect(m_hWnd, &self);
    const int width = self.right - self.left, height = self.bottom - self.top;
    // An area from 100 to 500 and a width of 200 give 100 + (400 - 200) / 2 = 200; for a child,
    // taking off the parent's left edge leaves 100.
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    if (child) { // a child's place is in its parent's client coordinates
        x -= area.left;
        y -= area.top;
    } else { // kept on the screen
        // The inner max keeps the upper limit from falling below 0, which clamp does not allow: a
        // window 700 wide gets the limit 0 and sits at the left edge.
        x = std::clamp(x, 0, std::max(0, 640 - width));
        y = std::clamp(y, 0, std::max(0, 480 - height));
    }
    SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CEdit::SetSel(int start, int end, BOOL noScroll) {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<intptr_t>(start)), end);
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const {
    // Both positions come packed in one result: 0x000A0003 means start 3, end 10.
    const auto sel = static_cast<uintptr_t>(SendMessage(EM_GETSEL));
    start = LOWORD(sel);
    end = HIWORD(sel);
}

void CListBox::GetText(int index, std::string& text) const {
    const int length = GetTextLen(index);
    if (length < 0) {
        text.clear();
        return;
    }
    // One byte more than the text, for the terminating zero the control writes: "abc" needs 4
    // bytes, and the resize below cuts it back to 3.
    text.assign(static_cast<size_t>(length) + 1, '\0');
    SendMessage(LB_GETTEXT, W(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
}

void CComboBox::GetLBText(int index, std::string& text) const {
    const int length = Int(SendMessage(CB_GETLBTEXTLEN, W(index)));
    // A negative length is the control's error answer, as for an index out of range; the caller
    // then gets an empty string.
    if (length < 0) {
        text.clear();
        return;
    }
    text.assign(static_cast<size_t>(length) + 1, '\0');
    SendMessage(CB_GETLBTEXT, W(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
}
