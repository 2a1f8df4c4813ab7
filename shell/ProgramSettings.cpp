/*
 * Keeps the program's options between runs and hands them to the engine. Reset fills in defaults,
 * Read replaces them with whatever is stored, and Write puts a part of them back, at the latest on
 * destruction. The getters and several setters call EnsureRead, so the first access does the
 * reading. Setters mark the store dirty, and those that change a path part also rebuild the
 * derived paths. Inside Read the order counts: values are clamped and overridden before they are
 * pushed to the engine, and the base's Read comes after the volume is applied.
 */
#include "shell/ProgramSettings.h"

#include "engine/foundation/Dib.h"
#include "engine/media/SoundDevice.h"
#include "engine/stage/SystemProbes.h"
#include "platform/classlib/WinApp.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Registry.h"
#include "platform/mmsystem/WaveOut.h"
#include "shell/Application.h"
#include "shell/MainFrame.h"

#include <algorithm>
#include <cctype>

namespace {

// The lower bound wins if the bounds cross, since it is applied last.
int32_t Clamp(int32_t value, int32_t low, int32_t high) { return std::max(low, std::min(value, high)); }

// The text starts empty and the load's result is not looked at, so callers that need a name test
// for an empty string, as Reset does.
std::string Text(uint32_t id) {
    std::string text;
    TSettingsStore::LoadSettingText(id, text);
    return text;
}

// Keeps the trailing backslash, so a file name can be appended directly: "C:\Games\Play.exe" gives
// "C:\Games\". The length is capped at 259 because a path that does not fit is reported with the
// full buffer size. A failed call has length 0 and gives an empty string.
std::string ProgramFolder() {
    char buffer[260] = {};
    DWORD length = GetModuleFileName(nullptr, buffer, sizeof buffer);
    std::string program(buffer, std::min<DWORD>(length, sizeof buffer - 1));
    size_t slash = program.find_last_of('\\');
    return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

// The sizes are compared first because std::equal reads as many characters from the second text as
// the first one has. The casts are needed because tolower is undefined for negative char values.
bool SameTextIgnoringCase(const std::string& a, const char* b) {
    std::string other(b);
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

TProgramSettings::TProgramSettings() : TSettingsStore(HKEY_LOCAL_MACHINE) {}

// Writes here, while this class's fields still exist; in the base's destructor they would already
// be gone.
TProgramSettings::~TProgramSettings() { Write(); }

void TProgramSettings::Reset() {
    mFullAccess = 0;
    mFullScreen = 1;
    mDisplayResolutionSwitcher = 1;
    mSkipSplashScreen = 0;
    mSkipMainMenu = 0;
    mIgnoreWinG = 0;
    mForceWinGOrientation = 0;
    mIgnoreDirectSound = 0;
    mForceWaveDeviceId = IsWin32s() ? 0 : -1;
    mSoundSal = -1;
    mNooktop = 0;
    mInstallPathSetting = ProgramFolder();
    // Together with the directory on the next line this makes the default resource path
    // "C:\Data\".
    mResourcePathSetting = "C:";
    mResourceDirectory = "\\Data\\";
    mCanAddUsers = 1;
    // The guest name comes from the setting texts, with a fixed word in case that text is empty,
    // so the current user has a name after a reset.
    mCurrentUser = Text(kStringGuest);
    if (mCurrentUser.empty())
        mCurrentUser = "Guest";
    mUseSystemVolume = 1;
    mVolume = -1;
    UpdateDerivedPaths();
    TSettingsStore::Reset();
}

// Any number other than 0 counts as on: a stored 5 or -1 becomes 1, so the flags can be compared
// and written as 0 or 1.
void TProgramSettings::ReadFlag(uint32_t keyId, int32_t& field) {
    ReadNumber(keyId, field);
    field = field != 0 ? 1 : 0;
}

void TProgramSettings::ReadNumber(uint32_t keyId, int32_t& field) {
    std::string key;
    if (!LoadSettingText(keyId, key))
        return; // a key without a name keeps its value
    field = GetInt(kSectionSpecial, key.c_str(), field);
}

// Tells a stored value from a default, which ReadNumber cannot do because it gives back the
// field's own value in both cases. Read uses it to let a value in "Special" win over a shared one.
bool TProgramSettings::HasSpecialValue(uint32_t keyId) const {
    std::string section, key;
    if (!LoadSettingText(kSectionSpecial, section) || !LoadSettingText(keyId, key))
        return false;
    return HasValue(section.c_str(), key.c_str()) != 0;
}

void TProgramSettings::ReadVersionStrings() {
    mInstallPathSetting = GetString(kSectionVersion, kKeyInstallPath, mInstallPathSetting);
    mResourcePathSetting = GetString(kSectionVersion, kKeyResourcePath, mResourcePathSetting);
    mResourceDirectory = GetString(kSectionVersion, kKeyResourceDirectory, mResourceDirectory);
}

// A stored install path is the sign that the copy has been made, so it is asked for first, with an
// empty default.
void TProgramSettings::CopyIniOnce() {
    if (!GetString(kSectionVersion, kKeyInstallPath, "").empty())
        return;
    // The store is pointed at the INI file only for this reading and must be back on the registry
    // before the writes below, or they would go to the file. A value the INI lacks keeps its
    // present setting, and that is what gets copied.
    Init(kPrivateIni, GetRoot(), "TSQ.INI");
    ReadVersionStrings();
    Init(kRegistry, GetRoot(), nullptr);
    WriteString(kSectionVersion, kKeyInstallPath, mInstallPathSetting.c_str());
    WriteString(kSectionVersion, kKeyResourcePath, mResourcePathSetting.c_str());
    WriteString(kSectionVersion, kKeyResourceDirectory, mResourceDirectory.c_str());
}

// The engine's WinG and DirectSound switches say "allowed" while the settings say "ignore", so
// both are inverted: mIgnoreWinG = 1 gives gWinGAllowed = 0.
void TProgramSettings::PushToEngine() const {
    gWaveDeviceId = mForceWaveDeviceId;
    gWinGAllowed = mIgnoreWinG ? 0 : 1;
    gForcedWinGOrientation = mForceWinGOrientation;
    gDirectSoundAllowed = mIgnoreDirectSound ? 0 : 1;
}

void TProgramSettings::Read() {
    // "Special": integers with the current values as defaults, then the clamps.
    ReadFlag(kKeyFullAccess, mFullAccess);
    ReadFlag(kKeyFullScreen, mFullScreen);
    ReadFlag(kKeyDisplayResolutionSwitcher, mDisplayResolutionSwitcher);
    ReadFlag(kKeySkipSplashScreen, mSkipSplashScreen);
    ReadFlag(kKeySkipMainMenu, mSkipMainMenu);
    ReadFlag(kKeyIgnoreWinG, mIgnoreWinG);
    ReadNumber(kKeyForceWinGOrientation, mForceWinGOrientation);
    ReadFlag(kKeyIgnoreDirectSound, mIgnoreDirectSound);
    ReadNumber(kKeyForceWaveDeviceId, mForceWaveDeviceId);
    ReadNumber(kKeySoundSal, mSoundSal);
    mForceWinGOrientation = Clamp(mForceWinGOrientation, -1, 1);
    // Device numbers run from 0 to the count less one. Two devices allow -1 to 1; with none the
    // upper bound is -1 as well, so any stored number becomes -1.
    mForceWaveDeviceId = Clamp(mForceWaveDeviceId, -1, static_cast<int32_t>(waveOutGetNumDevs()) - 1);
    mSoundSal = Clamp(mSoundSal, -1, 5);

    // The values the other programs of the product share on Windows 95, where "Special" has none.
    if (IsWindows95()) {
        if (!HasSpecialValue(kKeyDisplayResolutionSwitcher))
            ReadOnOffValue("AutoResize", &mDisplayResolutionSwitcher);
        // The shared value has the opposite sense: "On" clears mIgnoreDirectSound and "Off" sets
        // it. Any other text makes the call return 0 and leaves the setting alone.
        int32_t directSound = 0;
        if (!HasSpecialValue(kKeyIgnoreDirectSound) && ReadOnOffValue("DirectSound", &directSound))
            mIgnoreDirectSound = directSound ? 0 : 1;
    }
    // Copies the values, so it has to follow the clamps and the shared overrides above.
    PushToEngine();

    // Comes before ReadVersionStrings, which then reads the registry values this may just have
    // filled in.
    if (!IsWindows95() && !IsWin32s())
        CopyIniOnce();
    ReadVersionStrings();
    UpdateDerivedPaths();

    mCanAddUsers = GetInt(kSectionGeneral, Text(kKeyCanAddUsers).c_str(), mCanAddUsers) != 0 ? 1 : 0;
    mCurrentUser = GetString(kSectionGeneral, kKeyCurrentUser, mCurrentUser);
    mUseSystemVolume = GetInt(kSectionGeneral, Text(kKeyUseSystemVolume).c_str(), mUseSystemVolume) != 0 ? 1 : 0;
    mVolume = GetInt(kSectionGeneral, Text(kKeyVolume).c_str(), mVolume);
    ReadFlag(kKeyNooktop, mNooktop);
    // Values from 0 to 99 stay as they are, larger ones become 100 and negative ones -1: 250 gives
    // 100, -7 gives -1. SetUseSystemVolume below tests for exactly -1.
    if (mVolume > 99)
        mVolume = 100;
    else if (mVolume < 0)
        mVolume = -1;

    if (!HasWaveVolumeControl())
        mUseSystemVolume = 1;
    // Called for its effect on the sound volume, not for the assignment. It does not call
    // EnsureRead, which would start Read again here, as the store counts as read only after the
    // base's Read. The dirty mark it leaves is cleared there too.
    SetUseSystemVolume(mUseSystemVolume);
    TSettingsStore::Read(); // clean and read

    // A frame that already stands takes the display settings now (the first reading comes
    // before it is made, and it takes them when it is made).
    CWApp* app = GameApp();
    // Only the application's own settings object may change the frame; another instance being read
    // leaves it alone.
    if (app && &app->Settings() == this && app->Frame() && app->Frame()->Window())
        app->Frame()->ApplyDisplaySettings();
}

void TProgramSettings::Write() {
    // Reading made the tree at start: only a removal since then takes it away.
    if (RegistryTreeGone()) {
        // Nothing is written in this case, since writing would bring the removed tree back.
        SetDirty(false);
        return;
    }
    WriteString(kSectionVersion, kKeyResourcePath, mResourcePathSetting.c_str());
    WriteString(kSectionVersion, kKeyResourceDirectory, mResourceDirectory.c_str());
    WriteInt(kSectionGeneral, Text(kKeyCanAddUsers).c_str(), mCanAddUsers);
    WriteString(kSectionGeneral, kKeyCurrentUser, mCurrentUser.c_str());
    WriteInt(kSectionGeneral, Text(kKeyUseSystemVolume).c_str(), mUseSystemVolume);
    WriteInt(kSectionGeneral, Text(kKeyVolume).c_str(), mVolume);
    SetDirty(false);
}

// Returns 1 only when the text is "On" or "Off" in any case, such as "ON"; otherwise it returns 0
// and *flag keeps its value, so callers can pass a live setting. The key is closed right after the
// reading, before the branches that return.
int32_t TProgramSettings::ReadOnOffValue(const char* name, int32_t* flag) const {
    HKEY key = OpenAppKey();
    if (!key)
        return 0;
    const std::string missing(1, '\x01'); // no stored text can be this
    std::string value = ReadRegistryString(key, name, missing);
    RegCloseKey(key);
    if (SameTextIgnoringCase(value, "On")) {
        *flag = 1;
        return 1;
    }
    if (SameTextIgnoringCase(value, "Off")) {
        *flag = 0;
        return 1;
    }
    return 0;
}

// Must run after each change to the resource path or directory. "C:" and "\Data\" give "C:\Data\",
// then "C:\Data\WinRes\", and on Windows 95 the help file "C:\TSQ\TSQ4.HLP". The help file takes
// only the first two characters, the drive. mInstallPath comes from the running program, not from
// the stored install path.
void TProgramSettings::UpdateDerivedPaths() {
    mInstallPath = ProgramFolder();
    mResourcePath = mResourcePathSetting + mResourceDirectory;
    mWinResPath = mResourcePath + "WinRes\\";
    mHelpFilePath = mResourcePath.substr(0, 2) + (IsWindows95() ? "\\TSQ\\TSQ4.HLP" : "\\TSQ\\TSQ3.HLP");
    // The application's help commands open this file, once there is an application.
    if (CWinApp* app = AfxGetApp())
        app->m_pszHelpFilePath = mHelpFilePath;
}

void TProgramSettings::EnsureRead() {
    if (!IsRead())
        Read();
}

void TProgramSettings::SetFullScreen(int32_t flag) {
    mFullScreen = flag ? 1 : 0;
    SetDirty(true);
}

// Reads first, because a first Read after the change would put the stored path over the new
// letter. Given 'D', "C:\Games" becomes "D:\Games", while a path without a drive is replaced
// entirely by "D:".
void TProgramSettings::SetResourceDrive(char letter) {
    EnsureRead();
    if (mResourcePathSetting.size() >= 2 && mResourcePathSetting[1] == ':')
        mResourcePathSetting[0] = letter;
    else
        mResourcePathSetting = std::string(1, letter) + ":";
    SetDirty(true);
    UpdateDerivedPaths();
}

void TProgramSettings::SetCurrentUser(const std::string& name) {
    EnsureRead();
    mCurrentUser = name;
    SetDirty(true);
}

void TProgramSettings::SetCanAddUsers(int32_t flag) {
    EnsureRead();
    mCanAddUsers = flag ? 1 : 0;
    SetDirty(true);
}

void TProgramSettings::SetNooktop(int32_t flag) {
    EnsureRead();
    mNooktop = flag ? 1 : 0;
    SetDirty(true);
}

// The stored volume is offered in both entries. When it is -1 the second argument is 1, and the
// first entry is afterwards taken back as the volume, so mVolume receives whatever the call left
// there.
void TProgramSettings::SetUseSystemVolume(int32_t flag) {
    mUseSystemVolume = flag;
    SetDirty(true);
    int percent[2] = {mVolume, mVolume};
    ConfigureAppVolume(flag ? 0 : 1, mVolume == -1 ? 1 : 0, percent);
    if (mVolume == -1)
        mVolume = percent[0];
}

// Takes effect at once, with the same percentage in both entries; the dirty mark leaves the
// storing to a later Write.
void TProgramSettings::SetVolume(int32_t percent) {
    mVolume = percent;
    SetDirty(true);
    const int pair[2] = {percent, percent};
    SetAppVolume(pair);
}

const TSoundDeviceClass* TProgramSettings::GetSoundDeviceClass() {
    EnsureRead();
    return SoundDeviceClassForSetting(mSoundSal);
}

// The first getter called may run the whole of Read, including its effects on the engine and the
// volume. Texts are returned by value, so a caller's copy does not change when a setter runs
// later.
#define TSQ_SETTING_GETTER(type, name, field)                                                                                    \
    type TProgramSettings::name() {                                                                                              \
        EnsureRead();                                                                                                            \
        return field;                                                                                                            \
    }
TSQ_SETTING_GETTER(int32_t, GetFullAccess, mFullAccess)
TSQ_SETTING_GETTER(int32_t, GetFullScreen, mFullScreen)
TSQ_SETTING_GETTER(int32_t, GetDisplayResolutionSwitcher, mDisplayResolutionSwitcher)
TSQ_SETTING_GETTER(int32_t, GetSkipSplashScreen, mSkipSplashScreen)
TSQ_SETTING_GETTER(int32_t, GetSkipMainMenu, mSkipMainMenu)
TSQ_SETTING_GETTER(int32_t, GetIgnoreWinG, mIgnoreWinG)
TSQ_SETTING_GETTER(int32_t, GetForceWinGOrientation, mForceWinGOrientation)
TSQ_SETTING_GETTER(int32_t, GetIgnoreDirectSound, mIgnoreDirectSound)
TSQ_SETTING_GETTER(int32_t, GetForceWaveDeviceId, mForceWaveDeviceId)
TSQ_SETTING_GETTER(int32_t, GetSoundSal, mSoundSal)
TSQ_SETTING_GETTER(int32_t, GetNooktop, mNooktop)
TSQ_SETTING_GETTER(std::string, GetInstallPathSetting, mInstallPathSetting)
TSQ_SETTING_GETTER(std::string, GetResourcePathSetting, mResourcePathSetting)
TSQ_SETTING_GETTER(std::string, GetResourceDirectory, mResourceDirectory)
TSQ_SETTING_GETTER(int32_t, GetCanAddUsers, mCanAddUsers)
TSQ_SETTING_GETTER(std::string, GetCurrentUser, mCurrentUser)
TSQ_SETTING_GETTER(int32_t, GetUseSystemVolume, mUseSystemVolume)
TSQ_SETTING_GETTER(int32_t, GetVolume, mVolume)
TSQ_SETTING_GETTER(std::string, GetInstallPath, mInstallPath)
TSQ_SETTING_GETTER(std::string, GetResourcePath, mResourcePath)
TSQ_SETTING_GETTER(std::string, GetWinResPath, mWinResPath)
TSQ_SETTING_GETTER(std::string, GetHelpFilePath, mHelpFilePath)
#undef TSQ_SETTING_GETTER
