#pragma once
// The class library's dialog: CDialog runs a dialog template modal (DoModal) or modeless
// (Create) and attaches itself to the dialog window when WM_INITDIALOG arrives, so that its
// WindowProc sees the dialog's messages from then on.
// - WM_COMMAND goes to OnCommand: IDOK calls OnOK (UpdateData(TRUE), then EndDialog(IDOK)),
//   IDCANCEL OnCancel (EndDialog(IDCANCEL)); other commands go on to the dialog manager.
// - OnInitDialog: UpdateData(FALSE) fills the controls from the fields; TRUE lets the focus go
//   to the first tab stop.
// - DoDataExchange moves the fields to the controls (m_bSaveAndValidate FALSE) or back with the
//   DDX_ helpers below; UpdateData runs it.
// - An exception of the class library escaping a handler goes to the application's
//   ProcessWndProcException (AfxCallWndProc); without an application object it leaves DoModal,
//   the dialog destroyed and its owner enabled again.
// Main thread only.

#include "platform/classlib/Wnd.h"

#include <string>

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate; // TRUE: controls to fields
    CDialog* m_pDlgWnd;
    // The control; throws CNotSupportedException (a fault of the program's template) when the
    // dialog has none with that id.
    HWND PrepareCtrl(int id);
};

class CDialog : public CWnd {
public:
    // parent: the owner (its top-level window is disabled while the dialog runs modal); may be null.
    explicit CDialog(UINT templateId, HWND parent = nullptr) : m_nIDTemplate(templateId), m_hWndOwner(parent) {}
    ~CDialog() override;

    // Runs the dialog modal; returns what EndDialog was given (-1 when the template is missing or
    // this object has a window already).
    virtual INT_PTR DoModal();
    // Makes the dialog modeless (it stays until DestroyWindow). FALSE when the template is missing
    // or this object has a window already.
    BOOL Create(UINT templateId, HWND parent = nullptr);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    // TRUE when the command was handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual void DoDataExchange(CDataExchange* /*dx*/) {}
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    // Ends the modal loop with the result (hides a modeless dialog).
    void EndDialog(int result);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    UINT m_nIDTemplate;
    HWND m_hWndOwner;

private:
    DLGPROC MakeProc();
};

// Field <-> control moves for DoDataExchange.
// The control's text.
void DDX_Text(CDataExchange* dx, int id, std::string& value);
// A check box: 0 unchecked, 1 checked.
void DDX_Check(CDataExchange* dx, int id, int& value);
// A group of radio buttons starting with the control id (up to the next WS_GROUP control): the
// index of the checked one, -1 for none.
void DDX_Radio(CDataExchange* dx, int firstId, int& value);
// A list box's selection by text: loading selects the first item that begins with the value
// (without regard to case), or none; saving takes the selected item's text, "" when none.
void DDX_LBString(CDataExchange* dx, int id, std::string& value);
// A combo box's selected index (-1: none).
void DDX_CBIndex(CDataExchange* dx, int id, int& value);
