#pragma once
// The game program's settings: troubleshooting overrides (section "Special"), where the game data
// lies (section "1.0") and the grown-up's choices (section "General"), kept in the registry under
// HKEY_LOCAL_MACHINE\Software\Corvane\Tessary. Sections and keys are string ids whose texts are
// the registry names.
//
// Contract
// - Read loads every setting (a missing key keeps the current value), clamps the numbers, applies
//   the Windows 95 overrides, makes the one-time copy of TSQ.INI on NT, and is the one call that
//   writes the engine's globals gWaveDeviceId, gWinGAllowed, gForcedWinGOrientation and
//   gDirectSoundAllowed. Reset only puts the defaults back.
// - Write writes exactly six values ("Resource Path", "ResourceDirectory", "Can Add Users",
//   "Current User", "Use System Volume", "Volume"), changed or not; the destructor writes them.
//   When the registry tree is gone (the product was removed while the program ran) it writes
//   nothing, so the removal leaves nothing of the product behind.
// - Every accessor reads the settings first when they have not been read yet.
// - Main thread only.

#include "engine/stage/SettingsStore.h"

#include <cstdint>
#include <string>

struct TSoundDeviceClass;

// The string ids of the settings' sections and keys.
enum TSettingsStringId : uint32_t {
    kSectionGeneral = 1024,
    kKeyCanAddUsers = 1025,
    kKeyCurrentUser = 1026,
    kKeyUseSystemVolume = 1027,
    kKeyVolume = 1028,
    kSectionSpecial = 1029,
    kKeyIgnoreWinG = 1030,
    kKeyForceWinGOrientation = 1031,
    kKeyIgnoreDirectSound = 1032,
    kKeyForceWaveDeviceId = 1033,
    kKeySkipSplashScreen = 1034,
    kKeyFullAccess = 1035,
    kKeyResourcePath = 1036,
    kKeyFullScreen = 1037,
    kKeyResourceDirectory = 1038,
    kKeySoundSal = 1039,
    kSectionVersion = 1040,
    kKeyDisplayResolutionSwitcher = 1041,
    kKeyNooktop = 1042,
    kKeySkipMainMenu = 1043,
    kKeyInstallPath = 1044,
    kStringGuest = 1006,
};

class TProgramSettings : public TSettingsStore {
public:
    TProgramSettings();
    ~TProgramSettings() override;                       // writes the settings
    TProgramSettings(const TProgramSettings&) = delete; // one per program
    TProgramSettings& operator=(const TProgramSettings&) = delete;

    void Reset() override;
    void Read() override;
    virtual void Write();

    // "On"/"Off" (any case) stored as a string of that name under HKEY_LOCAL_MACHINE\Software\Corvane,
    // read by its stored size (the setup tools store no terminator). 1 with the flag set when found;
    // 0 with the flag untouched otherwise.
    int32_t ReadOnOffValue(const char* name, int32_t* flag) const;

    // Setters mark the settings dirty.
    void SetResourceDrive(char letter);
    void SetCurrentUser(const std::string& name);
    void SetCanAddUsers(int32_t flag);
    void SetUseSystemVolume(int32_t flag); // also configures the application's volume
    void SetVolume(int32_t percent);       // also sets the application's volume
    void SetFullScreen(int32_t flag);      // Cover Desktop's choice (written by no one)
    void SetNooktop(int32_t flag);         // the roster's finding at its start (never written)

    // The class "Sound SAL" names; null for the automatic choice.
    const TSoundDeviceClass* GetSoundDeviceClass();

    int32_t GetFullAccess();
    int32_t GetFullScreen();
    int32_t GetDisplayResolutionSwitcher();
    int32_t GetSkipSplashScreen();
    int32_t GetSkipMainMenu();
    int32_t GetIgnoreWinG();
    int32_t GetForceWinGOrientation();
    int32_t GetIgnoreDirectSound();
    int32_t GetForceWaveDeviceId();
    int32_t GetSoundSal();
    int32_t GetNooktop();
    std::string GetInstallPathSetting();
    std::string GetResourcePathSetting();
    std::string GetResourceDirectory();
    int32_t GetCanAddUsers();
    std::string GetCurrentUser();
    int32_t GetUseSystemVolume();
    int32_t GetVolume();
    // Derived: the program's folder with its final backslash; Resource Path + ResourceDirectory;
    // that + "WinRes\"; the help file on the resource drive.
    std::string GetInstallPath();
    std::string GetResourcePath();
    std::string GetWinResPath();
    std::string GetHelpFilePath();

private:
    void EnsureRead();
    void UpdateDerivedPaths();
    void ReadFlag(uint32_t keyId, int32_t& field);
    void ReadNumber(uint32_t keyId, int32_t& field);
    bool HasSpecialValue(uint32_t keyId) const;
    void ReadVersionStrings();
    void CopyIniOnce();
    void PushToEngine() const;

    int32_t mFullAccess = 0;
    int32_t mFullScreen = 0;
    int32_t mDisplayResolutionSwitcher = 0;
    int32_t mSkipSplashScreen = 0;
    int32_t mSkipMainMenu = 0;
    int32_t mIgnoreWinG = 0;
    int32_t mForceWinGOrientation = 0;
    int32_t mIgnoreDirectSound = 0;
    int32_t mForceWaveDeviceId = 0;
    int32_t mSoundSal = 0;
    int32_t mNooktop = 0;
    std::string mInstallPathSetting;
    std::string mResourcePathSetting;
    std::string mResourceDirectory;
    int32_t mCanAddUsers = 0;
    std::string mCurrentUser;
    int32_t mUseSystemVolume = 0;
    int32_t mVolume = 0;

    std::string mResourcePath;
    std::string mWinResPath;
    std::string mInstallPath;
    std::string mHelpFilePath;
};
