#pragma once
// The program's dialogs and the three that deal with user names. CWDialog, the base of every
// dialog of the game, centres the dialog on its owner and redraws the game window when the dialog
// has closed, so no trace of it stays on the stage. Choose User asks for a user at sign-in (the
// roster's Choose User hook); Add User and Rename User take a new name and check it against the
// roster.
// - Choose User preselects the initial name as SelectUserName does (the exact entry, else the
//   first that begins with it, so that Tom, gone, preselects Tommy). "&Add Name..." is enabled only
//   with the setting Can Add Users; a user added through it is chosen and stays selected while the
//   dialog stays open. OK and a double-click choose the selected entry; Quit ends the dialog and
//   asks the world to end the program (the name chosen so far is still signed in); Esc keeps the
//   initial name.
// - Add and Rename take at most 20 characters; the name is trimmed of blanks; an empty name is
//   refused with "That name is invalid.  Please try another.", a name the roster has (letter case
//   counts) with "That name is already being used.  Please try another.", each time with the
//   name selected in the edit for another try. Add User makes the user (AddUser; a folder that
//   cannot be made throws CFileException through the class library's exception path and the dialog
//   stays open); Rename User only ends with the name and leaves the renaming to its caller.
// Main thread only.

#include <string>

#include "platform/classlib/Dialog.h"

class TUserRoster;

// Template ids and controls.
inline constexpr UINT kChooseUserDialog = 1008;
inline constexpr UINT kAddUserDialog = 1009;
inline constexpr UINT kRenameUserDialog = 1017;
inline constexpr int kChooseUserList = 8009;
inline constexpr int kChooseUserAddName = 8008;
inline constexpr int kChooseUserQuit = 8010;
inline constexpr int kUserNameEdit = 8007;

inline constexpr char kInvalidNameMessage[] = "That name is invalid.  Please try another.";
inline constexpr char kNameUsedMessage[] = "That name is already being used.  Please try another.";

class CWDialog : public CDialog {
public:
    // parent: the owner; null means the program's main window.
    explicit CWDialog(UINT templateId, HWND parent = nullptr);

    // The class library's, then the dialog is centred on its owner; TRUE.
    BOOL OnInitDialog() override;
    // The class library's; afterwards the game window's tree is redrawn at once.
    INT_PTR DoModal() override;
};

// The name with the blanks (spaces and tabs) at both ends removed.
std::string TrimName(const std::string& name);

// Selects a user's name in a list of users: the entry equal to the name (letter case counts), else
// the first entry from the top that begins with it in any letter case, else "Guest", else the first
// entry. The exact entry comes first because two users may differ only in letter case.
void SelectUserName(CListBox& list, const std::string& name);

class CAddUserDlg : public CWDialog {
public:
    CAddUserDlg(TUserRoster& roster, HWND parent = nullptr, UINT templateId = kAddUserDialog);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void DoDataExchange(CDataExchange* dx) override;

    // The name typed (trimmed once OK accepted it); the initial text before the dialog runs.
    const std::string& Name() const { return mName; }
    void SetName(const std::string& name) { mName = name; }

protected:
    // Called with the accepted name; Add User makes the user. A CException (the user's folder or
    // file could not be made) is shown over the dialog, which stays open with the name selected.
    virtual void Accept(const std::string& name);
    TUserRoster& mRoster;

private:
    // Shows the refusal and gives the edit the focus with its whole text selected.
    void Refuse(const char* message);
    void RefuseWith(const std::string& message);
    CEdit mEdit;
    std::string mName;
};

class CRenameUserDlg : public CAddUserDlg {
public:
    explicit CRenameUserDlg(TUserRoster& roster, HWND parent = nullptr) : CAddUserDlg(roster, parent, kRenameUserDialog) {}

protected:
    void Accept(const std::string&) override {}
};

class CChooseUserDlg : public CWDialog {
public:
    explicit CChooseUserDlg(HWND parent = nullptr);

    // The roster whose users the list shows (and Add Name adds to).
    void SetUsers(TUserRoster* roster) { mRoster = roster; }
    // The chosen name: the initial choice before the dialog runs, the choice after it.
    const std::string& ChosenName() const { return mChosenName; }
    void SetChosenName(const std::string& name) { mChosenName = name; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

private:
    void FillList();
    void OnAddName();
    void OnQuit();

    CListBox mList;
    CButton mAddName;
    std::string mChosenName;
    TUserRoster* mRoster = nullptr;
};

// The roster's Choose User hook in the running program: the dialog over the main window; the
// chosen name.
std::string RunChooseUserDialog(TUserRoster& roster, const std::string& initial);
