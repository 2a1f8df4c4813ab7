#pragma once
// The grown-up's section: the Adult Options dialog, opened from the game window (command 5004, or
// a board's request 'ADLT'). It adds, renames and removes users, decides whether children may add
// themselves at sign-in, and sets the volume: the system's own, or the program's with the bitmap
// slider in steps of 5 %. Its menu offers Exit and the help commands.
// - The list preselects the setting Current User as SelectUserName does (the exact entry, else the
//   first that begins with it, else "Guest"); choosing another user makes it the setting Current
//   User.
// - Rename and Remove need a selection, and are disabled for the guest (in any letter case), who
//   can be neither renamed nor removed (Remove still refuses him with a message). In Nooktop mode
//   the users cannot be changed here, only the volume.
// - Remove asks first; whatever the answer the list is filled again with the first user selected.
// - The slider moves the volume only while the program's own volume is chosen; each choice plays
//   a test sound on the application's sound device (failures to play are ignored).
// Main thread only.

#include <cstdint>
#include <string>

#include "shell/BitmapScrollBar.h"
#include "shell/UserDialogs.h"

class TProgramSettings;
class TUserRoster;

inline constexpr UINT kAdultOptionsDialog = 1013;
inline constexpr UINT kAdultOptionsMenu = 1018;
inline constexpr int kAdultUserList = 8027;
inline constexpr int kAdultAdd = 8029;
inline constexpr int kAdultRename = 8030;
inline constexpr int kAdultRemove = 8031;
inline constexpr int kAdultAllowNewUsers = 8028;
inline constexpr int kAdultSystemVolume = 8026;
inline constexpr int kAdultOwnVolume = 8025;
inline constexpr int kAdultVolumeSlider = 8023;
// The three-dimensional controls' subclass notification: the dialog has the 3-D look.
inline constexpr UINT kThreeDSubclassMessage = 0x11F0;
// Test sounds ('WAVE' resources of the program).
inline constexpr UINT kTestSound = 1019;
inline constexpr UINT kTestSound8Bit = 1080;

inline constexpr char kCannotRemoveGuestMessage[] = "Sorry, you cannot remove the Guest user.";
inline constexpr char kConfirmRemoveMessage[] = "Are you sure that you want to delete a user?";

class CAdultOptionsDlg : public CWDialog {
public:
    CAdultOptionsDlg(TUserRoster& roster, TProgramSettings& settings, HWND parent = nullptr);

    BOOL OnInitDialog() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void DoDataExchange(CDataExchange* dx) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const std::string& SelectedName() const { return mSelectedName; }
    int32_t Volume() const { return mVolume; }
    const CBitmapScrollBar& Slider() const { return mSlider; }

private:
    void FillList();
    void UpdateButtons();
    // The roster position stored with the selected item; -1 without a selection.
    int32_t SelectedPosition() const;
    void OnSelectionChange();
    void OnAdd();
    void OnRename();
    void OnRemove();
    void OnVolumeChoice(bool own);
    void OnSliderPosition(int position);
    void PlayTestSound(UINT id);

    TUserRoster& mRoster;
    TProgramSettings& mSettings;
    CListBox mList;
    CBitmapScrollBar mSlider;
    int mAllowNewUsers = 0;
    std::string mSelectedName;
    int mOwnVolume = 0; // the radio group's index: 0 the system's volume, 1 the program's
    int32_t mVolume = 50;
    BOOL mThreeDLook = FALSE;
};

// Runs the dialog over the main window with the roster and the application's settings; nothing
// without a roster or an application.
void RunAdultOptionsDialog();
