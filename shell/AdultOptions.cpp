/*
 * Edits the users and the volume directly: a change goes to the roster or the settings as soon as
 * it is made, and none waits for OK. OnCommand and WindowProc turn notifications into handler
 * calls, and the handlers for adding, renaming and removing end by refilling the list, choosing a
 * selection and refreshing the buttons. Each list item carries its roster position, because its
 * place in the list need not be the same. Those positions hold only until the roster changes, so a
 * refill has to follow such a change.
 */
#include "shell/AdultOptions.h"

#include <strings.h>

#include "engine/media/SoundDevice.h"
#include "engine/media/SoundSample.h"
#include "shell/Application.h"
#include "shell/InfoDialogs.h"
#include "shell/ProgramSettings.h"
#include "shell/UserRoster.h"

namespace {

bool IsGuest(const std::string& name) { return strcasecmp(name.c_str(), TUserRoster::GuestName().c_str()) == 0; }

} // namespace

// Keeps references to the roster and the settings, so both must outlive the dialog. The guest is
// the selected name until OnInitDialog reads the setting.
CAdultOptionsDlg::CAdultOptionsDlg(TUserRoster& roster, TProgramSettings& settings, HWND parent)
        : CWDialog(kAdultOptionsDialog, parent), mRoster(roster), mSettings(settings), mSelectedName(TUserRoster::GuestName()) {}

BOOL CAdultOptionsDlg::OnInitDialog() {
    mList.SubclassDlgItem(kAdultUserList, this);
    CWDialog::OnInitDialog();
    // The setting and the member have opposite senses: using the system's volume is index 0 of the
    // radio group.
    mOwnVolume = mSettings.GetUseSystemVolume() ? 0 : 1;
    mVolume = mSettings.GetVolume();
    mSlider.SetThreeDLookFlag(&mThreeDLook);
    // The slider counts in steps of five: a volume of 50 puts it at 10, and 53 is cut down to 10
    // as well. OnSliderPosition multiplies by five to come back.
    mSlider.Attach(kAdultVolumeSlider, m_hWnd, 0, 20, mVolume / 5, 1, TRUE);
    // Without a volume control on the wave device, the program's own volume cannot be chosen.
    if (!HasWaveVolumeControl())
        ::EnableWindow(GetDlgItem(kAdultOwnVolume), FALSE);
    FillList();
    mAllowNewUsers = mSettings.GetCanAddUsers() ? 1 : 0;
    mSelectedName = mSettings.GetCurrentUser();
    SelectUserName(mList, mSelectedName);
    UpdateButtons();
    // Copies the members into the check box and the radio buttons, so it has to come after they
    // are set.
    UpdateData(FALSE);
    return TRUE;
}

void CAdultOptionsDlg::DoDataExchange(CDataExchange* dx) {
    DDX_Check(dx, kAdultAllowNewUsers, mAllowNewUsers);
    DDX_Radio(dx, kAdultSystemVolume, mOwnVolume);
}

void CAdultOptionsDlg::FillList() {
    mList.ResetContent();
    const int32_t count = mRoster.Count();
    for (int32_t position = 0; position < count; ++position) {
        const int item = mList.AddString(mRoster.Entry(position).name.c_str());
        // AddString answers a negative number when it fails, and then there is no item to carry
        // the position.
        if (item >= 0)
            mList.SetItemData(item, static_cast<UINT_PTR>(position));
    }
}

int32_t CAdultOptionsDlg::SelectedPosition() const {
    const int selected = mList.GetCurSel();
    return selected < 0 ? -1 : static_cast<int32_t>(mList.GetItemData(selected));
}

void CAdultOptionsDlg::UpdateButtons() {
    ::EnableWindow(GetDlgItem(kAdultVolumeSlider), mOwnVolume ? TRUE : FALSE);
    if (mRoster.IsNooktopMode()) {
        for (int id : {kAdultAllowNewUsers, kAdultAdd, kAdultRename, kAdultRemove})
            ::EnableWindow(GetDlgItem(id), FALSE);
        return;
    }
    std::string selected;
    const int item = mList.GetCurSel();
    if (item >= 0)
        mList.GetText(item, selected);
    // The item test comes first; without a selection the text is empty and says nothing about the
    // guest.
    const BOOL mayChange = item >= 0 && !IsGuest(selected) ? TRUE : FALSE;
    ::EnableWindow(GetDlgItem(kAdultRename), mayChange);
    ::EnableWindow(GetDlgItem(kAdultRemove), mayChange);
}

BOOL CAdultOptionsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
    // The low word names the control or menu item, the high word the notification. Only the list
    // looks at the notification; its other ones are taken here without effect.
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    switch (id) {
    case kAdultUserList:
        if (code == LBN_SELCHANGE)
            OnSelectionChange();
        return TRUE;
    case kAdultAdd: OnAdd(); return TRUE;
    case kAdultRename: OnRename(); return TRUE;
    case kAdultRemove: OnRemove(); return TRUE;
    case kAdultAllowNewUsers:
        // The state is read from the control itself and stored at once, which keeps the member and
        // the setting alike.
        mAllowNewUsers = IsDlgButtonChecked(kAdultAllowNewUsers) == BST_CHECKED ? 1 : 0;
        mSettings.SetCanAddUsers(mAllowNewUsers);
        return TRUE;
    case kAdultSystemVolume: OnVolumeChoice(false); return TRUE;
    case kAdultOwnVolume: OnVolumeChoice(true); return TRUE;
    case kCmdExit:
        // The dialog is ended before the exit command is posted, so the program's exit does not
        // start inside the dialog's own loop.
        OnCancel();
        if (CWApp* app = GameApp())
            app->PostExitCommand();
        return TRUE;
    case kCmdSystemInformation: RunSystemInfoDialog(m_hWnd); return TRUE;
    case kCmdAbout: RunAboutDialog(m_hWnd); return TRUE;
    case kCmdHelpContents:
    case kCmdHelpUsing:
        if (CWApp* app = GameApp())
            app->OnCommand(static_cast<UINT>(id));
        return TRUE;
    default: return CWDialog::OnCommand(wParam, lParam);
    }
}

// Both messages are only noted here and still go on to the base class, whose answer is returned.
LRESULT CAdultOptionsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kThreeDSubclassMessage)
        mThreeDLook = TRUE;
    else if (message == kScrollBarPositionMessage)
        OnSliderPosition(static_cast<int>(wParam));
    return CWDialog::WindowProc(message, wParam, lParam);
}

void CAdultOptionsDlg::OnSelectionChange() {
    const int item = mList.GetCurSel();
    // With no selection the last name and the setting Current User stay as they were; only the
    // buttons are refreshed.
    if (item >= 0) {
        mList.GetText(item, mSelectedName);
        mSettings.SetCurrentUser(mSelectedName);
    }
    UpdateButtons();
}

void CAdultOptionsDlg::OnAdd() {
    CAddUserDlg add(mRoster, m_hWnd);
    if (add.DoModal() != IDOK)
        return;
    // The new name is remembered before the refill, which empties the list and loses the old
    // selection.
    mSelectedName = add.Name();
    FillList();
    SelectUserName(mList, mSelectedName);
    UpdateData(FALSE);
    UpdateButtons();
}

void CAdultOptionsDlg::OnRename() {
    const int32_t position = SelectedPosition();
    if (position < 0)
        return;
    std::string selected;
    mList.GetText(mList.GetCurSel(), selected);
    if (IsGuest(selected))
        return;
    CRenameUserDlg rename(mRoster, m_hWnd);
    rename.SetName(selected);
    // A name with nothing left after TrimName is treated like Cancel.
    if (rename.DoModal() != IDOK || TrimName(rename.Name()).empty())
        return;
    // RenameUser answers the user's position after the change, which may be a new one, so the name
    // is read back from there. A negative answer means no rename, and the old name is selected
    // again.
    const int32_t renamed = mRoster.RenameUser(position, TrimName(rename.Name()));
    mSelectedName = renamed >= 0 ? mRoster.Entry(renamed).name : selected;
    FillList();
    SelectUserName(mList, mSelectedName);
    UpdateData(FALSE);
    UpdateButtons();
}

void CAdultOptionsDlg::OnRemove() {
    const int32_t position = SelectedPosition();
    if (position < 0)
        return;
    std::string selected;
    mList.GetText(mList.GetCurSel(), selected);
    if (IsGuest(selected)) {
        AfxMessageBox(kCannotRemoveGuestMessage, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // No is the default button, so pressing Enter straight away does not delete the user.
    if (AfxMessageBox(kConfirmRemoveMessage, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
        mRoster.RemoveUser(position);
    FillList();
    // An empty list gets -1, which means no selection.
    mList.SetCurSel(mList.GetCount() > 0 ? 0 : -1);
    UpdateData(FALSE);
    UpdateButtons();
}

void CAdultOptionsDlg::OnVolumeChoice(bool own) {
    mOwnVolume = own ? 1 : 0;
    mSettings.SetUseSystemVolume(own ? 0 : 1);
    UpdateButtons();
    WAVEFORMATEX format{};
    CWApp* app = GameApp();
    // The 8-bit sound is chosen only when the device reports 8 bits as its default format. With no
    // application, no device or a failed query the other test sound is asked for.
    const bool eightBits =
        app && app->SoundDevice() && GetDefaultSoundFormat(app->SoundDevice(), &format) == kSoundOk && format.wBitsPerSample == 8;
    PlayTestSound(eightBits ? kTestSound8Bit : kTestSound);
}

void CAdultOptionsDlg::OnSliderPosition(int position) {
    if (!mOwnVolume)
        return;
    // Position 13 becomes a volume of 65. The volume is stored before the test sound starts.
    mVolume = position * 5;
    mSettings.SetVolume(mVolume);
    PlayTestSound(kTestSound);
}

void CAdultOptionsDlg::PlayTestSound(UINT id) {
    try {
        CWApp* app = GameApp();
        CSoundDevice* device = app ? app->SoundDevice() : nullptr;
        if (!device)
            return;
        // The device owns what it is given and deletes it when the sound is done: a new sample over
        // the program's resource for every test sound.
        device->Play(new TWaveSample(id, false, 0), device->ChooseChannel(), 0);
    } catch (...) {
        // A test sound that cannot be played is left out.
    }
}

void RunAdultOptionsDialog() {
    CWApp* app = GameApp();
    if (!app || !gUserRoster)
        return;
    CAdultOptionsDlg dialog(*gUserRoster, app->Settings());
    dialog.DoModal();
}
