#pragma once
// The class library's window objects: CWnd over a window handle, the control wrappers and the
// dialog class (Dialog.h).
// - A CWnd is attached to an existing window by subclassing it (SubclassWindow, SubclassDlgItem):
//   its WindowProc then sees every message first, inside AfxCallWndProc's guard, and passes what
//   it does not handle on with Default() (the procedure it replaced). One object per handle
//   (FromHandlePermanent). WM_NCDESTROY detaches the object and calls PostNcDestroy; destroying an
//   object that is still attached gives the window its previous procedure back (the window
//   itself stays).
// - The control wrappers (CButton, CEdit, CListBox, CComboBox, CScrollBar) send the control
//   messages of platform/dialogs/Dialogs.h to their window.
// Main thread only.

#include "platform/classlib/WinApp.h"
#include "platform/dialogs/Dialogs.h"

#include <string>

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete; // the window points at this object
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    HWND m_hWnd = nullptr;
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The object attached to the window, or null.
    static CWnd* FromHandlePermanent(HWND hwnd);

    // FALSE when the window does not exist, already has an object, or this object has a window.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    BOOL SubclassDlgItem(UINT id, HWND parent);
    // Gives the window its previous procedure back; returns the window.
    HWND UnsubclassWindow();

    // Every message of the window; the base passes it to Default().
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The message being handled, passed to the procedure this object replaced.
    LRESULT Default();
    // Any message to that procedure.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // After WM_NCDESTROY, when the window is gone: nothing in the base.
    virtual void PostNcDestroy() {}

    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    int GetDlgCtrlID() const { return static_cast<int>(::GetDlgCtrlID(m_hWnd)); }
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessage(m_hWnd, message, wParam, lParam);
    }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    HWND SetFocus() { return ::SetFocus(m_hWnd); }
    void Invalidate(BOOL erase = TRUE) { InvalidateRect(m_hWnd, nullptr, erase); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(RECT* rect) const { ::GetWindowRect(m_hWnd, rect); }
    void SetWindowText(const char* text);
    std::string GetWindowText() const { return GetWindowTextString(m_hWnd); }
    void SetDlgItemText(int id, const char* text) { ::SetDlgItemText(m_hWnd, id, text); }
    std::string GetDlgItemText(int id) const;
    void CheckDlgButton(int id, UINT check) { ::CheckDlgButton(m_hWnd, id, check); }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }
    BOOL DestroyWindow();
    // Centres the window on the alternate window, else on its owner (its parent for a child), else
    // on the screen; kept on the screen.
    void CenterWindow(HWND alternateOwner = nullptr);

private:
    WNDPROC mPrevious;
    MSG mCurrent; // the message WindowProc is handling, for Default()
};

class CButton : public CWnd {
public:
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(pushed)); }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }
};

class CEdit : public CWnd {
public:
    void LimitText(int chars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(chars)); }
    void SetSel(int start, int end, BOOL noScroll = FALSE);
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const char* text) { SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text)); }
};

class CListBox : public CWnd {
public:
    int AddString(const char* text) { return Int(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int InsertString(int index, const char* text) {
        return Int(SendMessage(LB_INSERTSTRING, W(index), reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(int index) { return Int(SendMessage(LB_DELETESTRING, W(index))); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    int GetCount() const { return Int(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return Int(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) { return Int(SendMessage(LB_SETCURSEL, W(index))); }
    int GetTextLen(int index) const { return Int(SendMessage(LB_GETTEXTLEN, W(index))); }
    // The item's text (empty for a bad index).
    void GetText(int index, std::string& text) const;
    int FindString(int after, const char* text) const {
        return Int(SendMessage(LB_FINDSTRING, W(after), reinterpret_cast<LPARAM>(text)));
    }
    int FindStringExact(int after, const char* text) const {
        return Int(SendMessage(LB_FINDSTRINGEXACT, W(after), reinterpret_cast<LPARAM>(text)));
    }
    int SelectString(int after, const char* text) {
        return Int(SendMessage(LB_SELECTSTRING, W(after), reinterpret_cast<LPARAM>(text)));
    }
    UINT_PTR GetItemData(int index) const { return static_cast<UINT_PTR>(SendMessage(LB_GETITEMDATA, W(index))); }
    int SetItemData(int index, UINT_PTR data) { return Int(SendMessage(LB_SETITEMDATA, W(index), static_cast<LPARAM>(data))); }
    int GetTopIndex() const { return Int(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return Int(SendMessage(LB_SETTOPINDEX, W(index))); }

private:
    static int Int(LRESULT r) { return static_cast<int>(r); }
    static WPARAM W(int i) { return static_cast<WPARAM>(static_cast<intptr_t>(i)); }
};

class CComboBox : public CWnd {
public:
    int AddString(const char* text) { return Int(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text))); }
    int DeleteString(int index) { return Int(SendMessage(CB_DELETESTRING, W(index))); }
    void ResetContent() { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return Int(SendMessage(CB_GETCOUNT)); }
    int GetCurSel() const { return Int(SendMessage(CB_GETCURSEL)); }
    int SetCurSel(int index) { return Int(SendMessage(CB_SETCURSEL, W(index))); }
    void GetLBText(int index, std::string& text) const;
    int FindStringExact(int after, const char* text) const {
        return Int(SendMessage(CB_FINDSTRINGEXACT, W(after), reinterpret_cast<LPARAM>(text)));
    }
    int SelectString(int after, const char* text) {
        return Int(SendMessage(CB_SELECTSTRING, W(after), reinterpret_cast<LPARAM>(text)));
    }
    UINT_PTR GetItemData(int index) const { return static_cast<UINT_PTR>(SendMessage(CB_GETITEMDATA, W(index))); }
    int SetItemData(int index, UINT_PTR data) { return Int(SendMessage(CB_SETITEMDATA, W(index), static_cast<LPARAM>(data))); }

private:
    static int Int(LRESULT r) { return static_cast<int>(r); }
    static WPARAM W(int i) { return static_cast<WPARAM>(static_cast<intptr_t>(i)); }
};

class CScrollBar : public CWnd {
public:
    void SetScrollRange(int minPos, int maxPos, BOOL redraw = TRUE) { ::SetScrollRange(m_hWnd, SB_CTL, minPos, maxPos, redraw); }
    void GetScrollRange(int* minPos, int* maxPos) const { ::GetScrollRange(m_hWnd, SB_CTL, minPos, maxPos); }
    int SetScrollPos(int pos, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, SB_CTL, pos, redraw); }
    int GetScrollPos() const { return ::GetScrollPos(m_hWnd, SB_CTL); }
};

namespace platform {
// Forgets every window object (their windows are gone by then).
void ResetWindowObjects();
} // namespace platform
