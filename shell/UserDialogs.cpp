/*
 * Runs the modal dialogs in which a user is chosen, added or renamed. RunChooseUserDialog hands
 * over the roster and the initial name before DoModal, and the choice comes back through
 * mChosenName whichever way the dialog ended. Adding a name opens a second dialog over the first;
 * it checks the trimmed name against the roster and passes it to Accept, the step in which adding
 * and renaming differ.
 */
#include "shell/UserDialogs.h"

#include "engine/foundation/GdiHelpers.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/classlib/WinApp.h"
#include "shell/Application.h"
#include "shell/GameWorld.h"
#include "shell/ProgramSettings.h"
#include "shell/UserRoster.h"

namespace {

HWND MainWindow() {
    CWinApp* app = AfxGetApp();
    return app ? app->m_hMainWnd : nullptr;
}

} // namespace

// --- CWDialog ----------------------------------------------------------------------------------

CWDialog::CWDialog(UINT templateId, HWND parent) : CDialog(templateId, parent ? parent : MainWindow()) {}

BOOL CWDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}

INT_PTR CWDialog::DoModal() {
    const INT_PTR result = CDialog::DoModal();
    RedrawWindowTree(nullptr, kRedrawInvalidate | kRedrawUpdate, 1);
    return result;
}

std::string TrimName(const std::string& name) {
    const size_t first = name.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    // A character other than a blank exists here, so last is valid too. In "  Tom " first is 2 and
    // last is 4, which keeps 3 characters.
    const size_t last = name.find_last_not_of(" \t");
    return name.substr(first, last - first + 1);
}

void SelectUserName(CListBox& list, const std::string& name) {
    const int count = list.GetCount();
    int guest = -1;
    const std::string guestName = TUserRoster::GuestName();
    for (int i = 0; i < count; ++i) {
        std::string text;
        list.GetText(i, text);
        if (text == name) {
            list.SetCurSel(i);
            return;
        }
        // The guest is only remembered, because an exact or a prefix match still goes before him.
        if (guest < 0 && text == guestName)
            guest = i;
    }
    // The search from -1 starts at the top, and SelectString makes the selection itself.
    if (list.SelectString(-1, name.c_str()) >= 0)
        return;
    // An empty list gets -1, which means no selection.
    list.SetCurSel(guest >= 0 ? guest : count > 0 ? 0 : -1);
}

// --- CAddUserDlg and CRenameUserDlg -----------------------------------------------------------

CAddUserDlg::CAddUserDlg(TUserRoster& roster, HWND parent, UINT templateId) : CWDialog(templateId, parent), mRoster(roster) {}

BOOL CAddUserDlg::OnInitDialog() {
    // The limit can be set only once mEdit is attached to its control. It equals the length to
    // which the roster cuts names, so a typed name is stored as it was checked.
    mEdit.SubclassDlgItem(kUserNameEdit, this);
    mEdit.LimitText(static_cast<int>(kMaxUserNameLength));
    return CWDialog::OnInitDialog();
}

void CAddUserDlg::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kUserNameEdit, mName); }

// EndDialog is reached only when Accept returns normally. Until then mName holds the text as
// typed, not the trimmed name.
void CAddUserDlg::OnOK() {
    UpdateData(TRUE);
    const std::string name = TrimName(mName);
    if (name.empty()) {
        Refuse(kInvalidNameMessage);
        return;
    }
    if (!mRoster.IsNameFree(name)) {
        Refuse(kNameUsedMessage);
        return;
    }
    try {
        Accept(name);
    } catch (const CException& error) {
        // The user could not be made (a full or read-only disk): the child may try again.
        const std::string text = MessageForException(error);
        // An exception without a text of its own gets the general text of a plain CException.
        RefuseWith(text.empty() ? MessageForException(CException()) : text);
        return;
    }
    mName = name;
    EndDialog(IDOK);
}

void CAddUserDlg::Accept(const std::string& name) { mRoster.AddUser(name); }

void CAddUserDlg::Refuse(const char* message) { RefuseWith(message); }

void CAddUserDlg::RefuseWith(const std::string& message) {
    AfxMessageBox(message, MB_OK);
    mEdit.SetFocus();
    // The range 0 to -1 is the whole text, so the next key typed replaces the refused name.
    mEdit.SetSel(0, -1);
    mEdit.SendMessage(EM_SCROLLCARET);
}

// --- CChooseUserDlg ----------------------------------------------------------------------------

CChooseUserDlg::CChooseUserDlg(HWND parent) : CWDialog(kChooseUserDialog, parent), mChosenName(TUserRoster::GuestName()) {}

BOOL CChooseUserDlg::OnInitDialog() {
    mList.SubclassDlgItem(kChooseUserList, this);
    mAddName.SubclassDlgItem(kChooseUserAddName, this);
    CWDialog::OnInitDialog();
    // The list has to be attached and filled before a name can be selected in it.
    FillList();
    SelectUserName(mList, mChosenName);
    mAddName.EnableWindow(mRoster && mRoster->Settings().GetCanAddUsers() ? TRUE : FALSE);
    return TRUE;
}

void CChooseUserDlg::FillList() {
    mList.ResetContent();
    if (!mRoster)
        return;
    for (const std::string& name : mRoster->Names())
        mList.AddString(name.c_str());
}

void CChooseUserDlg::OnOK() {
    const int selected = mList.GetCurSel();
    // With nothing selected the earlier choice stands.
    if (selected >= 0)
        mList.GetText(selected, mChosenName);
    EndDialog(IDOK);
}

BOOL CChooseUserDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == kChooseUserList && code == LBN_DBLCLK) {
        OnOK();
        return TRUE;
    }
    if (id == kChooseUserAddName && code == BN_CLICKED) {
        OnAddName();
        return TRUE;
    }
    if (id == kChooseUserQuit && code == BN_CLICKED) {
        OnQuit();
        return TRUE;
    }
    return CWDialog::OnCommand(wParam, lParam);
}

void CChooseUserDlg::OnAddName() {
    if (!mRoster)
        return;
    CAddUserDlg add(*mRoster, m_hWnd);
    if (add.DoModal() != IDOK)
        return;
    // The name is taken at once and not on OK, so the added user stays the choice even when the
    // dialog is then cancelled.
    mChosenName = add.Name();
    FillList();
    SelectUserName(mList, mChosenName);
    UpdateData(FALSE);
}

// The list's selection is not read here, so an entry that was only clicked does not become the
// chosen name.
void CChooseUserDlg::OnQuit() {
    EndDialog(IDOK);
    if (gGameWorld)
        gGameWorld->RequestExit();
}

std::string RunChooseUserDialog(TUserRoster& roster, const std::string& initial) {
    CChooseUserDlg dialog;
    dialog.SetUsers(&roster);
    dialog.SetChosenName(initial);
    dialog.DoModal();
    return dialog.ChosenName();
}
