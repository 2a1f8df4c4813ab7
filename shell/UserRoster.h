#pragma once
// The children who use the program. Each user has a name and a folder of his or her own, which
// holds the user file TSQKID.INI ([UserInfo] Name=), the preferences file Prefs.dat and the saved
// games. The roster lists the users, signs one in, adds, renames and removes users for the
// grown-up's dialogs and hands out the current user's folder and preferences database; it is the
// framework's current user (framework/CurrentUser.h) while it exists. When the child desktop
// Nooktop runs, its children and its current child are the users (ChildDesktop.h).
//
// Contract
// - User folders "Kid%05u" are made in the user data folder (the program's folder); a user file at
//   any depth below it (at most kMaxUserScanDepth folders down) gives a user. Scans work on
//   absolute paths (the current folder is never changed) and follow no links. Names are at most
//   20 characters, ordered byte by byte (Tom and tom are two users); of two folders with the same
//   name the first in path order counts and the other is left alone.
// - Nobody is signed in until SignIn has run. SignIn asks the Choose User hook when one is
//   installed (the application installs the Choose User dialog, UserDialogs.h); without it the setting Current User is signed in
//   ("Guest" when that name has no entry). In Nooktop mode the child desktop's current child is signed in, under its whole name;
//   a current name without an entry has no folder and no preferences.
// - AddUser and RenameUser throw CFileException when the folder or the user file cannot be
//   written (accessDenied) or no folder number is free (directoryFull); no entry is added or
//   renamed then. RemoveUser deletes only a folder strictly inside the user data folder that holds
//   the user file, reached without links; otherwise it deletes nothing and keeps the entry.
// - GetCurrentUserPrefs replaces a damaged Prefs.dat (TDatabaseException, or a file that ends
//   early) by an empty one; any other error passes on and the file stays.
// - Nooktop mode is decided once, when the roster is made, and given to the setting Nooktop.
// - One roster (gUserRoster), made by the world at its start. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/CurrentUser.h"
#include "platform/base/Seam.h"
#include "shell/FileUtilities.h"

class TDatabase;
class TProgramSettings;

inline constexpr size_t kMaxUserNameLength = 20;
inline constexpr uint32_t kMaxUserFolderNumber = 99998;
inline constexpr int32_t kMaxUserScanDepth = 8;
inline constexpr char kPrefsFileName[] = "Prefs.dat";
// String ids of the user file's name, section and key, and of the guest's name.
inline constexpr uint32_t kStringUserFile = 1005;
inline constexpr uint32_t kStringUserInfoSection = 1022;
inline constexpr uint32_t kStringNameKey = 1023;

class TUserRoster : public TCurrentUser {
public:
    struct TEntry {
        std::string name;
        TFolderPath folder; // a Windows path without a trailing backslash
    };

    // Empty, nobody signed in; Nooktop mode when a fresh swap file is found (the setting Nooktop
    // follows); outside it the current name is the setting Current User.
    TUserRoster(uint32_t creator, uint32_t type, TProgramSettings& settings);
    ~TUserRoster() override;
    TUserRoster(const TUserRoster&) = delete; // one roster; the seam points at it
    TUserRoster& operator=(const TUserRoster&) = delete;

    // The users again: Nooktop's children (once) or the user files below the user data folder.
    void LoadUsers();
    // The position of the user (cut to 20 characters), made when new. In Nooktop mode only an
    // existing name answers; an unknown one -1.
    int32_t AddUser(const std::string& name);
    // False when the folder may not be deleted (see the contract); the entry then stays.
    bool RemoveUser(int32_t position);
    // The entry's new position; -1 for a bad position or a name another user has.
    int32_t RenameUser(int32_t position, const std::string& newName);
    // Chooses the current user (see the contract).
    void SignIn();

    bool IsNameFree(const std::string& name) const;
    // -1 when no entry has the name.
    int32_t FindUser(const std::string& name) const;
    int32_t Count() const { return static_cast<int32_t>(mUsers.size()); }
    // The entry at a position in name order (0 .. Count() - 1).
    TEntry Entry(int32_t position) const;
    std::vector<std::string> Names() const;

    bool IsSignedIn() const override { return mSignedIn != 0; }
    std::string GetCurrentUserName() const override { return mCurrentName; }
    // The folder of the entry named like the current user; empty when there is none.
    std::string GetCurrentUserFolder() const override;
    TDatabase* GetCurrentUserPrefs() override;

    bool IsNooktopMode() const { return mNooktopMode != 0; }
    bool MayAdd() const { return mMayAdd != 0; }
    const std::string& SwapFile() const { return mSwapFile; }
    TProgramSettings& Settings() const { return mSettings; }
    // The user file's name and the guest's name as the string table has them.
    static std::string UserFileName();
    static std::string GuestName();

private:
    friend TUserRoster* CreateUserRoster(uint32_t, uint32_t, TProgramSettings&);
    void LoadFromFolders(const std::string& folder, int32_t depth);
    void LoadNooktopChildren();
    TFolderPath CreateUser(const std::string& name);
    int32_t PositionOf(std::map<std::string, TFolderPath>::const_iterator it) const;
    void ClosePrefsIn(const TFolderPath& folder);
    // AddUser for the guest at start and sign-in: a folder that cannot be made leaves the guest
    // without one.
    void EnsureGuest();
    // The desktop's current child cannot be read at sign-in: the roster goes back to the program's
    // own users (the setting Nooktop cleared, adding allowed as the setting says).
    void LeaveNooktopMode();

    int32_t mMayAdd = 0;
    std::string mSwapFile;
    std::map<std::string, TFolderPath> mUsers; // std::string orders byte by byte
    std::string mCurrentName;
    int32_t mSignedIn = 0;
    std::unique_ptr<TDatabase> mPrefs;
    TFolderPath mPrefsFolder;
    uint32_t mCreator;
    uint32_t mType;
    int32_t mNooktopMode = 0;
    bool mNooktopLoaded = false;
    TProgramSettings& mSettings;
};

extern TUserRoster* gUserRoster;

// Makes the roster (gUserRoster, and the framework's current user), loads the users and, outside
// Nooktop mode, makes sure the setting Current User (cut to 20 characters) names a user: else it
// becomes "Guest", who is made when missing.
TUserRoster* CreateUserRoster(uint32_t creator, uint32_t type, TProgramSettings& settings);
// Deletes the roster (closing the preferences database) and uninstalls it as the current user.
void DeleteUserRoster();

// What SignIn asks to choose a user (the Choose User dialog): the roster and the initial choice
// in, the chosen name out (empty: nobody). Empty: the initial choice is taken.
using TChooseUserHook = std::function<std::string(TUserRoster& roster, const std::string& initial)>;
TChooseUserHook SetChooseUserHook(TChooseUserHook hook);
using ScopedChooseUserHook = platform::ScopedSeam<&SetChooseUserHook>;
