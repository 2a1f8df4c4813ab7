/*
 * Ties a CDialog object to a window that the dialog manager creates. DoModal and Create both pass
 * the closure from MakeProc, which attaches the object on WM_INITDIALOG and runs OnInitDialog.
 * Field values travel through UpdateData, which builds a CDataExchange for one pass and lets
 * DoDataExchange call the DDX_ functions; each of them finds its control with PrepareCtrl and
 * picks its direction from m_bSaveAndValidate.
 */
#include "platform/classlib/Dialog.h"

#include "platform/base/Exceptions.h"

HWND CDataExchange::PrepareCtrl(int id) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, id);
    if (!control)
        throw CNotSupportedException();
    return control;
}

CDialog::~CDialog() {
    // Detached before it is destroyed, so that the messages DestroyWindow sends do not reach an
    // object whose derived part is already gone.
    if (m_hWnd && IsWindow(m_hWnd)) { // a modeless dialog still open
        HWND hwnd = UnsubclassWindow();
        ::DestroyWindow(hwnd);
    }
}

// The closure holds a plain pointer to this object, so the object must outlive the dialog
// manager's use of it. FALSE leaves a message to the dialog manager.
DLGPROC CDialog::MakeProc() {
    return [this](HWND hwnd, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message != WM_INITDIALOG)
            return FALSE;
        // When attaching fails, OnInitDialog is not run and the controls stay unfilled.
        if (!SubclassWindow(hwnd))
            return TRUE;
        return AfxCallWndProc(hwnd, message, 0, 0, [this] { return static_cast<LRESULT>(OnInitDialog()); }) != 0;
    };
}

INT_PTR CDialog::DoModal() {
    if (m_hWnd)
        return -1;
    return DialogBoxParam(nullptr, m_nIDTemplate, m_hWndOwner, MakeProc(), 0);
}

BOOL CDialog::Create(UINT templateId, HWND parent) {
    if (m_hWnd)
        return FALSE;
    // Replaces the template and owner given to the constructor.
    m_nIDTemplate = templateId;
    m_hWndOwner = parent;
    return CreateDialogParam(nullptr, templateId, parent, MakeProc(), 0) != nullptr;
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // The fields are saved while the controls still exist. If DoDataExchange throws, EndDialog is
    // not reached.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::OnCommand(WPARAM wParam, LPARAM /*lParam*/) {
    switch (LOWORD(wParam)) {
    // The low word of wParam is the command's id; the notification code in the high word is not
    // looked at.
    case IDOK: OnOK(); return TRUE;
    case IDCANCEL: OnCancel(); return TRUE;
    default: return FALSE;
    }
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    if (!m_hWnd)
        return FALSE;
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

void CDialog::EndDialog(int result) { ::EndDialog(m_hWnd, result); }

LRESULT CDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && OnCommand(wParam, lParam))
        return 0;
    return CWnd::WindowProc(message, wParam, lParam);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        value = GetWindowTextString(control);
    } else {
        SetWindowText(control, value.c_str());
        SendMessage(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value.c_str()));
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(SendMessage(control, BM_GETCHECK, 0, 0));
    else
        SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// index counts only radio buttons; other controls in the group are stepped over. With three
// buttons and the second checked, saving gives 1. When loading, a value that matches no index,
// such as -1, unchecks them all.
void DDX_Radio(CDataExchange* dx, int firstId, int& value) {
    HWND first = dx->PrepareCtrl(firstId);
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    HWND control = first;
    // The test comes last because the first button usually carries WS_GROUP itself and would end
    // the loop at once.
    do { // the group from the first button on
        if (SendMessage(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) {
            if (dx->m_bSaveAndValidate) {
                // The value < 0 test keeps the first checked button if several are checked.
                if (SendMessage(control, BM_GETCHECK, 0, 0) == BST_CHECKED && value < 0)
                    value = index;
            } else {
                SendMessage(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
            }
            ++index;
        }
        control = GetWindow(control, GW_HWNDPREV); // the next in tab order
    } while (control && !(GetWindowStyle(control) & WS_GROUP));
}

void DDX_LBString(CDataExchange* dx, int id, std::string& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate) {
        const LRESULT selected = SendMessage(control, LB_GETCURSEL, 0, 0);
        const LRESULT length = selected < 0 ? -1 : SendMessage(control, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0);
        if (length < 0) {
            value.clear();
            return;
        }
        // LB_GETTEXT also writes a terminating null: a text of 4 characters needs 5 bytes, and the
        // resize below drops the extra one.
        value.assign(static_cast<size_t>(length) + 1, '\0');
        SendMessage(control, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(value.data()));
        value.resize(static_cast<size_t>(length));
    } else if (SendMessage(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.c_str())) < 0) {
        // No item matched, so the selection is cleared instead of leaving the earlier one.
        SendMessage(control, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    }
}

// The value needs no translation: CB_GETCURSEL answers -1 for no selection, and CB_SETCURSEL with
// -1 clears it.
void DDX_CBIndex(CDataExchange* dx, int id, int& value) {
    HWND control = dx->PrepareCtrl(id);
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(SendMessage(control, CB_GETCURSEL, 0, 0));
    else
        SendMessage(control, CB_SETCURSEL, static_cast<WPARAM>(static_cast<intptr_t>(value)), 0);
}
