/*
 * Keeps a sorted map from user names to folders and settles which of them is current.
 * CreateUserRoster makes and publishes the one roster and loads it from the disk or from the child
 * desktop's swap file; SignIn then sets the current name, by which the folder and the preferences
 * are looked up. Adding and renaming write to the disk first and change the map afterwards, so a
 * failure leaves the entries as they were. A position is a place in the sorted map, so it can
 * shift whenever a user is added, removed or renamed.
 */
#include "shell/UserRoster.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/stage/SettingsStore.h"
#include "framework/Database.h"
#include "platform/base/DebugPrint.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Profile.h"
#include "shell/ChildDesktop.h"
#include "shell/ProgramSettings.h"

// Points at the object that OwnedRoster holds; it does not own it.
TUserRoster* gUserRoster = nullptr;

namespace {

// A static inside the function is built on first use, so it does not depend on the order in which
// other globals are set up.
std::unique_ptr<TUserRoster>& OwnedRoster() {
    static std::unique_ptr<TUserRoster> roster;
    return roster;
}

TChooseUserHook& ChooseUserHook() {
    static TChooseUserHook hook;
    return hook;
}

// A missing text and an empty one both give the fallback, so the file, section and key names below
// are never empty.
std::string StringOr(uint32_t id, const char* fallback) {
    std::string text;
    if (TSettingsStore::LoadSettingText(id, text) && !text.empty())
        return text;
    return fallback;
}

std::string SectionName() { return StringOr(kStringUserInfoSection, "UserInfo"); }
std::string KeyName() { return StringOr(kStringNameKey, "Name"); }

// The cut counts bytes. Two names that share their first 20 bytes become the same user once cut.
std::string Cut(const std::string& name) { return name.substr(0, std::min(name.size(), kMaxUserNameLength)); }

std::string Upper(std::string text) {
    // The cast matters for characters above 127: where char is signed they are negative, and
    // toupper is undefined for such values.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string WithoutTrailingBackslash(std::string path) {
    // The limit of 3 keeps the root of a drive whole: "C:\" stays, while "C:\Game\" becomes
    // "C:\Game".
    while (path.size() > 3 && path.back() == '\\')
        path.pop_back();
    return path;
}

// The machine's full path without a trailing backslash; empty when the machine refuses it.
std::string FullPath(const std::string& path) {
    try {
        return WithoutTrailingBackslash(platform::CurrentMachine().FullPath(path));
    } catch (const CException&) {
        return {};
    }
}

bool HasLink(const std::string& path) {
    try {
        return platform::CurrentMachine().PathHasLink(path);
    } catch (const CException&) {
        return true; // a path the machine refuses may lead anywhere
    }
}

bool IsStrictlyInside(const std::string& inner, const std::string& outer) {
    if (inner.empty() || outer.empty())
        return false;
    // The closing backslash keeps "C:\Games\Kid00001" from counting as inside "C:\Game", and the
    // size test shuts out the folder itself. Only texts are compared, so both paths must have gone
    // through FullPath first.
    const std::string prefix = Upper(outer.back() == '\\' ? outer : outer + "\\");
    return inner.size() > prefix.size() && Upper(inner).compare(0, prefix.size(), prefix) == 0;
}

bool WriteUserName(const std::string& folder, const std::string& name) {
    const std::string file = TFolderPath::Join(folder, TUserRoster::UserFileName());
    // The call makes the file when it is missing, so it serves a new user and a renaming alike.
    return WritePrivateProfileString(SectionName().c_str(), KeyName().c_str(), Cut(name).c_str(), file.c_str()) != FALSE;
}

} // namespace

std::string TUserRoster::UserFileName() { return StringOr(kStringUserFile, "TSQKID.INI"); }
std::string TUserRoster::GuestName() { return StringOr(kStringGuest, "Guest"); }

TUserRoster::TUserRoster(uint32_t creator, uint32_t type, TProgramSettings& settings)
        : mCurrentName(GuestName()), mCreator(creator), mType(type), mSettings(settings) {
    std::string swap;
    // A fresh swap file whose desktop cannot be used (its folder refused or gone) would leave no
    // child to sign in: the roster keeps its own users then.
    mNooktopMode = GetRecentNooktopSwapFile(swap) && CanUseNooktopSwapFile(swap) ? 1 : 0;
    // The search may have filled in a file that the second test then turned down.
    if (!mNooktopMode)
        swap.clear();
    mSwapFile = swap;
    // This has to come before mMayAdd is worked out, which reads the flag back from the settings.
    mSettings.SetNooktop(mNooktopMode);
    mMayAdd = (mSettings.GetCanAddUsers() && !mSettings.GetNooktop()) ? 1 : 0;
    // In Nooktop mode the name stays the guest's until SignIn reads the swap file.
    if (!mNooktopMode)
        mCurrentName = mSettings.GetCurrentUser();
}

// Defined here because destroying mPrefs needs the complete TDatabase, which the header only
// declares.
TUserRoster::~TUserRoster() = default;

// The map has no index, so the position is counted from the start; the end iterator, meaning not
// found, gives -1.
int32_t TUserRoster::PositionOf(std::map<std::string, TFolderPath>::const_iterator it) const {
    return it == mUsers.end() ? -1 : static_cast<int32_t>(std::distance(mUsers.begin(), it));
}

int32_t TUserRoster::FindUser(const std::string& name) const { return PositionOf(mUsers.find(name)); }

bool TUserRoster::IsNameFree(const std::string& name) const { return mUsers.count(name) == 0; }

TUserRoster::TEntry TUserRoster::Entry(int32_t position) const {
    if (position < 0 || position >= Count())
        return {};
    auto it = std::next(mUsers.begin(), position);
    return {it->first, it->second};
}

std::vector<std::string> TUserRoster::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, folder] : mUsers)
        names.push_back(name);
    return names;
}

void TUserRoster::LoadUsers() {
    if (mNooktopMode) {
        if (!mNooktopLoaded)
            LoadNooktopChildren();
        // Set even when no child could be read, so later calls do not try the swap file again.
        // LeaveNooktopMode clears it.
        mNooktopLoaded = true;
        return;
    }
    // Starting from nothing drops users whose folders have gone from the disk.
    mUsers.clear();
    const std::string dataFolder = FullPath(GetUserDataFolder().Str());
    if (!dataFolder.empty() && !HasLink(dataFolder))
        LoadFromFolders(dataFolder, 0);
}

// Collects the whole folder and closes the search before going deeper, so only one search handle
// is open at a time. The sorted order then decides which folder wins when a name occurs twice.
void TUserRoster::LoadFromFolders(const std::string& folder, int32_t depth) {
    struct TFound {
        std::string name;
        bool isFolder;
    };
    std::vector<TFound> found;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(TFolderPath::Join(folder, "*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::string name = data.cFileName;
        // This leaves out "." and "..", which would lead the scan back to where it came from, and
        // with them other names that begin with a dot.
        if (name.empty() || name[0] == '.')
            continue;
        found.push_back({name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFile(find, &data));
    FindClose(find);
    // Path order: the names as Windows compares them, whatever order the disk lists them in.
    std::sort(found.begin(), found.end(), [](const TFound& a, const TFound& b) { return Upper(a.name) < Upper(b.name); });

    const std::string userFile = Upper(UserFileName());
    for (const TFound& entry : found) {
        const std::string path = TFolderPath::Join(folder, entry.name);
        if (path.size() > kMaxPathLength || HasLink(path))
            continue;
        if (entry.isFolder) {
            // The data folder has depth 0, so a user file 8 folders down is still found and one 9
            // folders down is not.
            if (depth < kMaxUserScanDepth)
                LoadFromFolders(path, depth + 1);
        } else if (Upper(entry.name) == userFile) {
            const std::string name = Cut(platform::ReadProfileString(SectionName(), KeyName(), "C", path));
            // When Kid00000 and Kid00003 both hold the name Tom, Kid00000 is visited first and the
            // second emplace changes nothing.
            mUsers.emplace(name, TFolderPath(folder)); // the first folder of a name keeps it
        }
    }
}

void TUserRoster::LoadNooktopChildren() {
    const int32_t count = ReadChildCount(mSwapFile);
    if (count <= 0)
        return;
    std::vector<TChildRecord> children;
    if (!ReadChildRecords(mSwapFile, children, count))
        return;
    for (const TChildRecord& child : children) {
        const std::string name = ChildName(child);
        std::string folder;
        // The first child of a name wins here too. Names go in uncut, because SignIn takes the
        // current child's name uncut and the folder lookup needs an exact match.
        if (name.empty() || mUsers.count(name) || !GetChildFolder(mSwapFile, child, folder))
            continue;
        mUsers.emplace(name, TFolderPath(WithoutTrailingBackslash(folder)));
    }
}

TFolderPath TUserRoster::CreateUser(const std::string& name) {
    const std::string dataFolder = GetUserDataFolder().Str();
    // The lowest free number is taken, so gaps are filled again: with Kid00000 and Kid00002
    // present the new folder is Kid00001.
    for (uint32_t n = 0; n <= kMaxUserFolderNumber; ++n) {
        char leaf[16];
        std::snprintf(leaf, sizeof leaf, "Kid%05u", n);
        const std::string folder = TFolderPath::Join(dataFolder, leaf);
        // A plain file of that name also counts as taken.
        if (GetFileAttributes(folder.c_str()) != INVALID_FILE_ATTRIBUTES)
            continue;
        if (!CreateFolderTree(folder))
            CFileException::Throw(CFileException::accessDenied, folder);
        if (!WriteUserName(folder, name)) {
            // RemoveDirectory removes only an empty folder, so it cannot take other files with it.
            RemoveDirectory(folder.c_str()); // no half-made user is left behind
            CFileException::Throw(CFileException::accessDenied, TFolderPath::Join(folder, UserFileName()));
        }
        return TFolderPath(folder);
    }
    CFileException::Throw(CFileException::directoryFull, dataFolder);
}

int32_t TUserRoster::AddUser(const std::string& name) {
    const std::string cut = Cut(name);
    auto it = mUsers.find(cut);
    // In Nooktop mode the call ends here, before any folder is made; an unknown name is then the
    // end iterator and gives -1.
    if (it != mUsers.end() || mNooktopMode)
        return PositionOf(it);
    // An exception from here leaves the map untouched.
    TFolderPath folder = CreateUser(cut);
    return PositionOf(mUsers.emplace(cut, std::move(folder)).first);
}

void TUserRoster::EnsureGuest() {
    try {
        // AddUser changes nothing when the guest is already there, so this may be called at any
        // time.
        AddUser(GuestName());
    } catch (const CFileException&) {
        // The guest then has no folder: nothing is kept for him, and the program goes on.
    }
}

void TUserRoster::ClosePrefsIn(const TFolderPath& folder) {
    // Only the database of this very folder is closed; another user's stays open.
    if (mPrefs && !mPrefsFolder.Differs(folder)) {
        mPrefs.reset();
        mPrefsFolder = TFolderPath();
    }
}

bool TUserRoster::RemoveUser(int32_t position) {
    if (position < 0 || position >= Count())
        return false;
    auto it = std::next(mUsers.begin(), position);
    const std::string folder = FullPath(it->second.Str());
    const std::string dataFolder = FullPath(GetUserDataFolder().Str());
    const std::string userFile = TFolderPath::Join(folder, UserFileName());
    // These tests come before anything is closed or deleted. An empty folder, which FullPath gives
    // for a refused path, fails the first of them.
    if (!IsStrictlyInside(folder, dataFolder) || HasLink(folder) || !DiskFileExists(userFile))
        return false;
    // An open preferences file could keep Windows from deleting the folder.
    ClosePrefsIn(it->second);
    DeleteFolderTree(folder);
    // The user file alone decides success, because it is what makes the folder a user at the next
    // scan. Other files left behind do not bring the user back.
    if (DiskFileExists(userFile))
        return false; // the user's file could not go: the user stays
    // Removing the current user also signs him out. The name must be compared before the erase,
    // which destroys it->first.
    if (it->first == mCurrentName) {
        mCurrentName.clear();
        mSignedIn = 0;
    }
    mUsers.erase(it);
    return true;
}

int32_t TUserRoster::RenameUser(int32_t position, const std::string& newName) {
    if (position < 0 || position >= Count())
        return -1;
    const std::string cut = Cut(newName);
    auto it = std::next(mUsers.begin(), position);
    // Keeping the same name counts as success and writes nothing; it must be tested first, or the
    // next test would find the user's own entry.
    if (it->first == cut)
        return position;
    if (mUsers.count(cut))
        return -1;
    if (!WriteUserName(it->second.Str(), cut))
        CFileException::Throw(CFileException::accessDenied, TFolderPath::Join(it->second.Str(), UserFileName()));
    // Both are copied because the erase ends the iterator. A map key cannot be changed in place,
    // so the entry is taken out and put in again, often elsewhere: in Ann, Bob, Tom, renaming
    // position 0 to Zoe returns 2.
    const std::string oldName = it->first;
    TFolderPath folder = it->second;
    mUsers.erase(it);
    auto added = mUsers.emplace(cut, std::move(folder)).first;
    if (oldName == mCurrentName)
        mCurrentName = cut;
    return PositionOf(added);
}

void TUserRoster::SignIn() {
    if (mNooktopMode) {
        std::string name;
        std::string folder;
        // An empty name counts as unreadable, since it could not be signed in.
        if (ReadSwapFile(mSwapFile, name, folder) && !name.empty()) {
            mCurrentName = name;
            mSignedIn = 1;
            return;
        }
        LeaveNooktopMode(); // the desktop's child cannot be had: somebody of our own signs in
    }
    LoadUsers();
    const std::string guest = GuestName();
    if (!mUsers.count(guest)) {
        EnsureGuest();
        LoadUsers();
    }
    std::string initial = mSettings.GetCurrentUser();
    // The roster already shows the last user's name while the hook runs, though mSignedIn is not
    // yet touched.
    mCurrentName = initial;
    std::string chosen;
    if (ChooseUserHook()) {
        // The hook gets the roster itself and may add users to it. Its answer is not checked
        // against the map; a name without an entry simply has no folder.
        chosen = ChooseUserHook()(*this, initial);
    } else {
        // Without the dialog the last user is signed in again, or the guest when he is gone.
        chosen = mUsers.count(initial) ? initial : guest;
    }
    mCurrentName = chosen;
    // An empty choice is stored as well and leaves nobody signed in.
    mSettings.SetCurrentUser(chosen);
    mSignedIn = chosen.empty() ? 0 : 1;
}

void TUserRoster::LeaveNooktopMode() {
    platform::DebugPrint("TUserRoster: the child desktop's current child cannot be read; the program's own users sign in");
    // With the mode off, the LoadUsers that follows in SignIn scans the folders, and AddUser can
    // make users again.
    mNooktopMode = 0;
    mNooktopLoaded = false;
    mSwapFile.clear();
    mUsers.clear();
    mPrefs.reset();
    mPrefsFolder = TFolderPath();
    mSettings.SetNooktop(0);
    mMayAdd = mSettings.GetCanAddUsers() ? 1 : 0;
    mCurrentName = Cut(mSettings.GetCurrentUser());
}

std::string TUserRoster::GetCurrentUserFolder() const {
    auto it = mUsers.find(mCurrentName);
    return it == mUsers.end() ? std::string() : it->second.Str();
}

// The roster owns the database. The pointer ends when this is called for a user with another
// folder, when the user is removed, or when the roster leaves Nooktop mode or is deleted.
TDatabase* TUserRoster::GetCurrentUserPrefs() {
    const std::string folder = GetCurrentUserFolder();
    if (folder.empty())
        return nullptr;
    // The folder is compared and not the name, so a renamed user keeps the open database.
    if (mPrefs && !mPrefsFolder.Differs(TFolderPath(folder)))
        return mPrefs.get();
    // The old database closes before the next one opens. The folder is cleared with it, so an
    // exception below leaves no folder recorded without a database.
    mPrefs.reset();
    mPrefsFolder = TFolderPath();
    const std::string path = TFilePath(folder, kPrefsFileName).Str();
    try {
        mPrefs = std::make_unique<TDatabase>(path, mCreator, mType);
    } catch (const TDatabaseException&) {
        DeleteDiskFile(path);
        mPrefs = std::make_unique<TDatabase>(path, mCreator, mType);
    } catch (const CFileException& error) {
        // Only a file that ends early is taken as damaged. Another cause, such as a refused
        // access, says nothing about the contents, so the file must not be deleted for it.
        if (error.m_cause != CFileException::endOfFile)
            throw;
        DeleteDiskFile(path); // too short for its own header: damaged
        mPrefs = std::make_unique<TDatabase>(path, mCreator, mType);
    }
    mPrefsFolder = TFolderPath(folder);
    return mPrefs.get();
}

TUserRoster* CreateUserRoster(uint32_t creator, uint32_t type, TProgramSettings& settings) {
    // The old roster goes before the new one is built, so there are never two.
    DeleteUserRoster();
    OwnedRoster() = std::make_unique<TUserRoster>(creator, type, settings);
    TUserRoster* roster = OwnedRoster().get();
    gUserRoster = roster;
    SetCurrentUser(roster);
    roster->LoadUsers();
    if (!settings.GetNooktop()) {
        const std::string current = Cut(settings.GetCurrentUser());
        // The setting is written only when the cut changed it, as each setter marks the settings
        // dirty.
        if (current != settings.GetCurrentUser())
            settings.SetCurrentUser(current);
        roster->mCurrentName = current;
        // The setting names nobody on the disk, so the guest takes its place in both the settings
        // and the roster.
        if (!roster->mUsers.count(current)) {
            const std::string guest = TUserRoster::GuestName();
            settings.SetCurrentUser(guest);
            roster->mCurrentName = guest;
            roster->EnsureGuest();
            roster->LoadUsers();
        }
    }
    return roster;
}

void DeleteUserRoster() {
    // Another current user installed in the meantime is left in place. Both pointers are cleared
    // before the roster is destroyed, so neither is left pointing at a dead object.
    if (CurrentUser() == gUserRoster && gUserRoster)
        SetCurrentUser(nullptr);
    gUserRoster = nullptr;
    OwnedRoster().reset();
}

// The earlier hook is handed back so that the caller can install it again; an empty hook makes
// SignIn choose without asking.
TChooseUserHook SetChooseUserHook(TChooseUserHook hook) {
    TChooseUserHook previous = std::move(ChooseUserHook());
    ChooseUserHook() = std::move(hook);
    return previous;
}
