/*
 * Exercises the program's settings object against a simulated machine with its own registry, INI
 * files and audio devices. Values usually go in through a raw store or plain registry calls, then
 * Reset sets the defaults and Read replaces them with what is stored, clamps them and sets the
 * engine's globals. The way back, through Write or the destructor, is checked by reading the
 * registry again. The Windows class, the audio output and the program's file name affect what Read
 * finds, so they are set before it runs.
 */
#include "shell/ProgramSettings.h"

#include "engine/foundation/Dib.h"
#include "engine/media/SoundDevice.h"
#include "engine/stage/SystemProbes.h"
#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Profile.h"
#include "platform/machine/Registry.h"
#include "platform/machine/SystemInfo.h"
#include "platform/mmsystem/AudioOutput.h"
#include "platform/mmsystem/WaveOut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

namespace {

// The probes keep the version they first saw; a test that changes it starts them again.
void SetWindows(platform::WindowsClass kind) {
    platform::SetWindowsVersion(kind);
    ResetSystemProbes();
}

// The program's string table by id. It holds section and key names as well as default texts such
// as the user name "Guest". The tests plant values under the same words written out, so a name
// changed here must be changed in the cases too.
const std::map<uint32_t, std::string> kTexts = {
    {1006, "Guest"},
    {1024, "General"},
    {1025, "Can Add Users"},
    {1026, "Current User"},
    {1027, "Use System Volume"},
    {1028, "Volume"},
    {1029, "Special"},
    {1030, "Ignore WinG"},
    {1031, "Force WinG Orientation"},
    {1032, "Ignore DirectSound"},
    {1033, "Force Wave Device ID"},
    {1034, "Skip Splash Screen"},
    {1035, "Full Access"},
    {1036, "Resource Path"},
    {1037, "Full Screen"},
    {1038, "ResourceDirectory"},
    {1039, "Sound SAL"},
    {1040, "1.0"},
    {1041, "Display Resolution Switcher"},
    {1042, "Nooktop"},
    {1043, "Skip Main Menu"},
    {1044, "Install Path"},
};

// A plain store on the same registry tree, to plant and inspect values.
class RawStore : public TSettingsStore {
public:
    // The same root that the direct registry checks below open, so planted values and inspected
    // keys are in one tree.
    RawStore() : TSettingsStore(HKEY_LOCAL_MACHINE) {}
};

// Gives each test a new machine with Windows 95 as its class and a string loader fed from kTexts.
// There is no audio output by default; a test that needs a wave device adds a sink itself.
class ProgramSettingsTest : public ::testing::Test {
protected:
    ProgramSettingsTest()
            : mLoader([](uint32_t id, std::string& text) {
                  auto found = kTexts.find(id);
                  // An id outside the table is answered as a missing string, and text is left as
                  // it was.
                  if (found == kTexts.end())
                      return false;
                  text = found->second;
                  return true;
              }) {
        // These two names form the path Software\Corvane\Tessary, under which the sections "1.0",
        // "General" and "Special" are keys.
        TSettingsStore::SetApplicationNames("Corvane", "Tessary");
        SetWindows(platform::WindowsClass::Windows95);
    }

    // Writes past TProgramSettings, so a number outside the accepted range reaches the registry
    // unchanged.
    void PlantInt(const char* section, const char* key, int32_t value) { ASSERT_TRUE(mRaw.WriteIntByName(section, key, value)); }
    void PlantString(const char* section, const char* key, const char* value) {
        ASSERT_TRUE(mRaw.WriteStringByName(section, key, value));
    }
    // A text value directly under Software\Corvane, stored as the setup tools store it: no terminator.
    void PlantShared(const char* name, const char* value) {
        HKEY key = mRaw.OpenAppKey();
        ASSERT_NE(key, nullptr);
        // The length is strlen without one for the terminator: "Off" is stored as three bytes, and
        // a reader has to go by the stored size.
        ASSERT_EQ(RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), DWORD(std::strlen(value))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    bool Stored(const char* section, const char* key) { return mRaw.HasValue(section, key) != 0; }

    // Declared first, so the machine is there before the loader and the raw store are built and
    // goes away after them.
    platform::ScopedTestMachine mMachine;
    ScopedStringLoader mLoader;
    RawStore mRaw;
};

TEST_F(ProgramSettingsTest, ResetAloneLeavesTheEngineGlobals) {
    // Values that differ from those Read sets below, so a global touched by Reset would show at
    // once. After Read each must have changed.
    gWaveDeviceId = 7;
    gWinGAllowed = 5;
    gForcedWinGOrientation = 5;
    gDirectSoundAllowed = 5;
    TProgramSettings settings;
    settings.Reset();
    EXPECT_EQ(gWaveDeviceId, 7);
    EXPECT_EQ(gWinGAllowed, 5);
    EXPECT_EQ(gForcedWinGOrientation, 5);
    EXPECT_EQ(gDirectSoundAllowed, 5);
    settings.Read();
    EXPECT_EQ(gWaveDeviceId, -1);
    EXPECT_EQ(gWinGAllowed, 1);
    EXPECT_EQ(gForcedWinGOrientation, 0);
    EXPECT_EQ(gDirectSoundAllowed, 1);
}

// The three cases share one registry. The Windows NT case stores its install and resource paths
// there, but they equal the defaults, so the Win32s case after it still gets the same answers.
TEST_F(ProgramSettingsTest, EmptyRegistryGivesTheDefaults) {
    struct Case {
        platform::WindowsClass windows;
        int32_t waveDevice;
        const char* help;
    };
    const Case cases[] = {
        {platform::WindowsClass::Windows95, -1, "C:\\TSQ\\TSQ4.HLP"},
        {platform::WindowsClass::WindowsNT, -1, "C:\\TSQ\\TSQ3.HLP"},
        {platform::WindowsClass::Win32s, 0, "C:\\TSQ\\TSQ3.HLP"},
    };
    for (const Case& c : cases) {
        // Set before Reset and Read, because the defaults depend on the Windows class.
        SetWindows(c.windows);
        TProgramSettings settings;
        settings.Reset();
        settings.Read(); // an empty registry keeps every default
        EXPECT_EQ(settings.GetFullAccess(), 0);
        EXPECT_EQ(settings.GetFullScreen(), 1);
        EXPECT_EQ(settings.GetDisplayResolutionSwitcher(), 1);
        EXPECT_EQ(settings.GetSkipSplashScreen(), 0);
        EXPECT_EQ(settings.GetSkipMainMenu(), 0);
        EXPECT_EQ(settings.GetIgnoreWinG(), 0);
        EXPECT_EQ(settings.GetForceWinGOrientation(), 0);
        EXPECT_EQ(settings.GetIgnoreDirectSound(), 0);
        EXPECT_EQ(settings.GetForceWaveDeviceId(), -1); // clamped: this machine has no wave device
        EXPECT_EQ(settings.GetSoundSal(), -1);
        EXPECT_EQ(settings.GetNooktop(), 0);
        EXPECT_EQ(settings.GetResourcePathSetting(), "C:");
        EXPECT_EQ(settings.GetResourceDirectory(), "\\Data\\");
        EXPECT_EQ(settings.GetCanAddUsers(), 1);
        EXPECT_EQ(settings.GetCurrentUser(), "Guest");
        EXPECT_EQ(settings.GetUseSystemVolume(), 1);
        EXPECT_EQ(settings.GetVolume(), -1);
        EXPECT_EQ(settings.GetInstallPath(), "C:\\TSQ\\");
        // The resource path is the path setting followed by the directory setting: "C:" and
        // "\Data\" give "C:\Data\". The second path adds "WinRes\" to that.
        EXPECT_EQ(settings.GetResourcePath(), "C:\\Data\\");
        EXPECT_EQ(settings.GetWinResPath(), "C:\\Data\\WinRes\\");
        EXPECT_EQ(settings.GetHelpFilePath(), c.help);
        // With Sound SAL at -1 there is no class here, while a stored 5 gives the DirectSound
        // class on the same kind of machine, as AccessorsReadFirst shows.
        EXPECT_EQ(settings.GetSoundDeviceClass(), nullptr);
    }
}

TEST_F(ProgramSettingsTest, WaveDeviceDefaultBeforeReadingFollowsTheWindowsClass) {
    // One wave device makes 0 a valid id, so the Win32s default survives clamping; without a
    // device it becomes -1, as in the test above. The sink is declared before the output that
    // points to it and so outlives it.
    platform::VirtualAudioSink sink;
    platform::ScopedAudioOutput output(&sink);
    struct Case {
        platform::WindowsClass windows;
        int32_t device;
    };
    for (const Case& c : {Case{platform::WindowsClass::Windows95, -1}, Case{platform::WindowsClass::WindowsNT, -1},
                          Case{platform::WindowsClass::Win32s, 0}}) {
        SetWindows(c.windows);
        TProgramSettings settings;
        settings.Reset();
        settings.Read();
        EXPECT_EQ(settings.GetForceWaveDeviceId(), c.device);
        EXPECT_EQ(gWaveDeviceId, c.device);
    }
}

// The upper limit for the wave device is the last one present: with one device, a stored 4 becomes
// 0. Sound SAL is held to -1 to 5 and the orientation to -1 to 1. Flags are not clamped by sign:
// any non-zero number counts as 1, so Skip Splash Screen stored as -1 reads as 1.
TEST_F(ProgramSettingsTest, NumbersAreClampedOnReading) {
    platform::VirtualAudioSink sink;
    // The volume control matters for the last case: without one, Use System Volume stored as 0
    // would be forced back to 1.
    platform::ScopedAudioOutput output(&sink); // one wave device, with a volume control
    struct Case {
        const char* section;
        const char* key;
        int32_t stored;
        // A pointer to the getter, so one loop can check different settings; it is called below
        // through the settings object.
        int32_t (TProgramSettings::*get)();
        int32_t expected;
    };
    const Case cases[] = {
        {"Special", "Sound SAL", 7, &TProgramSettings::GetSoundSal, 5},
        {"Special", "Sound SAL", -3, &TProgramSettings::GetSoundSal, -1},
        {"Special", "Sound SAL", 3, &TProgramSettings::GetSoundSal, 3},
        {"Special", "Force WinG Orientation", 9, &TProgramSettings::GetForceWinGOrientation, 1},
        {"Special", "Force WinG Orientation", -9, &TProgramSettings::GetForceWinGOrientation, -1},
        {"Special", "Force Wave Device ID", 4, &TProgramSettings::GetForceWaveDeviceId, 0},
        {"Special", "Force Wave Device ID", -5, &TProgramSettings::GetForceWaveDeviceId, -1},
        {"Special", "Full Access", 42, &TProgramSettings::GetFullAccess, 1},
        {"Special", "Full Screen", 0, &TProgramSettings::GetFullScreen, 0},
        {"Special", "Skip Splash Screen", -1, &TProgramSettings::GetSkipSplashScreen, 1},
        {"Special", "Skip Main Menu", 2, &TProgramSettings::GetSkipMainMenu, 1},
        {"Special", "Nooktop", 3, &TProgramSettings::GetNooktop, 1},
        {"General", "Volume", 150, &TProgramSettings::GetVolume, 100},
        {"General", "Volume", 99, &TProgramSettings::GetVolume, 99},
        {"General", "Can Add Users", 0, &TProgramSettings::GetCanAddUsers, 0},
        {"General", "Use System Volume", 0, &TProgramSettings::GetUseSystemVolume, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.stored);
        // Made before the value is planted and before settings. It is therefore destroyed after
        // settings, whose destructor may write, and nothing carries over to the next case.
        platform::ScopedTestMachine fresh; // a fresh registry for each case
        PlantInt(c.section, c.key, c.stored);
        TProgramSettings settings;
        settings.Reset();
        settings.Read();
        EXPECT_EQ((settings.*c.get)(), c.expected);
        // Correcting a number while reading does not count as a change to be saved.
        EXPECT_FALSE(settings.IsDirty());
    }
}

TEST_F(ProgramSettingsTest, ReadWritesTheFourEngineGlobals) {
    platform::VirtualAudioSink sink;
    platform::ScopedAudioOutput output(&sink);
    PlantInt("Special", "Ignore WinG", 1);
    PlantInt("Special", "Force WinG Orientation", -1);
    PlantInt("Special", "Ignore DirectSound", 1);
    // Device 0 needs the sink above; with no wave device the id would be clamped to -1.
    PlantInt("Special", "Force Wave Device ID", 0);
    TProgramSettings settings;
    settings.Reset();
    settings.Read();
    EXPECT_EQ(gWaveDeviceId, 0);
    // The two "Ignore" settings reach the engine turned round, as "allowed" flags: a stored 1
    // becomes 0. The orientation and the device id pass through as they are.
    EXPECT_EQ(gWinGAllowed, 0);
    EXPECT_EQ(gForcedWinGOrientation, -1);
    EXPECT_EQ(gDirectSoundAllowed, 0);
}

TEST_F(ProgramSettingsTest, AKeyWithoutANameKeepsItsValue) {
    PlantInt("Special", "Sound SAL", 2);
    // Takes the place of the fixture's loader until the test ends. It refuses one id and answers
    // the others from the table.
    ScopedStringLoader partial([](uint32_t id, std::string& text) {
        if (id == kKeySoundSal)
            return false;
        // The at call throws for an id the table lacks, so a new string that Read asks for must be
        // added to kTexts as well.
        text = kTexts.at(id);
        return true;
    });
    TProgramSettings settings;
    settings.Reset();
    settings.Read();
    // The 2 is in the registry, but without the key's name it cannot be looked up, so the value
    // from Reset stays.
    EXPECT_EQ(settings.GetSoundSal(), -1);
}

// Two texts directly under Software\Corvane act as fallbacks on Windows 95. AutoResize maps
// straight to the resolution switcher, "off" giving 0, while DirectSound maps the other way round,
// "Off" giving Ignore DirectSound 1. Letter case does not matter, but the whole word must match,
// so "Offf" changes nothing.
TEST_F(ProgramSettingsTest, Windows95SharedValuesApplyOnlyWhenSpecialHasNone) {
    struct Case {
        platform::WindowsClass windows;
        const char* autoResize;             // null: not stored
        const char* directSound;            // null: not stored
        // Empty means that nothing is planted, which is not the same as a planted 0.
        std::optional<int32_t> switcher;    // in "Special"
        std::optional<int32_t> ignoreSound; // in "Special"
        int32_t expectedSwitcher;
        int32_t expectedIgnore;
    };
    const Case cases[] = {
        {platform::WindowsClass::Windows95, "off", "Off", {}, {}, 0, 1},
        {platform::WindowsClass::Windows95, "ON", "on", {}, {}, 1, 0},
        {platform::WindowsClass::Windows95, "Off", "Off", 1, 0, 1, 0},      // "Special" wins
        {platform::WindowsClass::Windows95, "maybe", "Offf", {}, {}, 1, 0}, // neither On nor Off
        {platform::WindowsClass::Windows95, nullptr, nullptr, {}, {}, 1, 0},
        {platform::WindowsClass::WindowsNT, "Off", "Off", {}, {}, 1, 0}, // Windows 95 only
    };
    for (const Case& c : cases) {
        platform::ScopedTestMachine fresh; // a fresh registry for each case
        SetWindows(c.windows);
        if (c.autoResize)
            PlantShared("AutoResize", c.autoResize);
        if (c.directSound)
            PlantShared("DirectSound", c.directSound);
        if (c.switcher)
            PlantInt("Special", "Display Resolution Switcher", *c.switcher);
        // Asks whether there is a value, not whether it is non-zero. The third case holds 0 here
        // and must still plant it, since that stored 0 is what overrides the shared "Off".
        if (c.ignoreSound)
            PlantInt("Special", "Ignore DirectSound", *c.ignoreSound);
        TProgramSettings settings;
        settings.Reset();
        settings.Read();
        SCOPED_TRACE(testing::Message() << (c.autoResize ? c.autoResize : "-") << " " << (c.directSound ? c.directSound : "-"));
        EXPECT_EQ(settings.GetDisplayResolutionSwitcher(), c.expectedSwitcher);
        EXPECT_EQ(settings.GetIgnoreDirectSound(), c.expectedIgnore);
        EXPECT_EQ(gDirectSoundAllowed, 1 - c.expectedIgnore);
    }
}

TEST_F(ProgramSettingsTest, ReadOnOffValueReadsByStoredSize) {
    TProgramSettings settings;
    // Neither 0 nor 1, so a call that finds nothing usable can be seen to leave the flag alone.
    // The return value says whether the flag was set.
    int32_t flag = 7;
    EXPECT_EQ(settings.ReadOnOffValue("WinG", &flag), 0); // missing
    EXPECT_EQ(flag, 7);
    PlantShared("WinG", "Off");
    EXPECT_EQ(settings.ReadOnOffValue("WinG", &flag), 1);
    EXPECT_EQ(flag, 0);
    // Shorter than the "Off" it replaces, so just two bytes may be compared.
    PlantShared("WinG", "oN");
    EXPECT_EQ(settings.ReadOnOffValue("WinG", &flag), 1);
    EXPECT_EQ(flag, 1);
    // Begins with "On" but is longer; a comparison of the first two letters would wrongly accept
    // it.
    PlantShared("WinG", "Onward");
    flag = 7;
    EXPECT_EQ(settings.ReadOnOffValue("WinG", &flag), 0);
    EXPECT_EQ(flag, 7);
}

// On Windows NT the first Read takes the three path values from the INI file and stores them in
// the registry. From then on the stored install path marks the copy as done.
TEST_F(ProgramSettingsTest, NtCopiesTheIniFileOnce) {
    SetWindows(platform::WindowsClass::WindowsNT);
    ASSERT_TRUE(WritePrivateProfileString("1.0", "Install Path", "D:\\OLD\\", "TSQ.INI"));
    ASSERT_TRUE(WritePrivateProfileString("1.0", "Resource Path", "E:", "TSQ.INI"));
    ASSERT_TRUE(WritePrivateProfileString("1.0", "ResourceDirectory", "\\Game\\", "TSQ.INI"));
    {
        TProgramSettings settings;
        settings.Reset();
        settings.Read();
        EXPECT_EQ(settings.GetResourcePath(), "E:\\Game\\");
        // The setting keeps the copied text, while the path actually used is worked out from the
        // program's file. The two may differ.
        EXPECT_EQ(settings.GetInstallPathSetting(), "D:\\OLD\\");
        EXPECT_EQ(settings.GetInstallPath(), "C:\\TSQ\\"); // always the program's folder
    }
    EXPECT_EQ(mRaw.GetStringByName("1.0", "Install Path", ""), "D:\\OLD\\");
    EXPECT_EQ(mRaw.GetStringByName("1.0", "Resource Path", ""), "E:");
    EXPECT_EQ(mRaw.GetStringByName("1.0", "ResourceDirectory", ""), "\\Game\\");
    // Once the registry has an install path, the INI file is not read again.
    ASSERT_TRUE(WritePrivateProfileString("1.0", "Resource Path", "F:", "TSQ.INI"));
    // A second object stands for the next run of the program; it must see the registry's "E:" and
    // not the "F:" just put in the INI file.
    TProgramSettings again;
    again.Reset();
    again.Read();
    EXPECT_EQ(again.GetResourcePathSetting(), "E:");
}

// With no INI file to copy, the values in force are stored instead. The install path is among
// them, which is the value that keeps a later run from going to the INI file.
TEST_F(ProgramSettingsTest, NtWithoutIniWritesTheCurrentValues) {
    SetWindows(platform::WindowsClass::WindowsNT);
    {
        TProgramSettings settings;
        settings.Reset();
        settings.Read();
        EXPECT_EQ(settings.GetResourcePath(), "C:\\Data\\");
    }
    EXPECT_EQ(mRaw.GetStringByName("1.0", "Install Path", ""), "C:\\TSQ\\");
    EXPECT_EQ(mRaw.GetStringByName("1.0", "Resource Path", ""), "C:");
}

// The fixture has already chosen Windows 95. The INI file offers "E:", yet the default "C:" stays.
// The check after the block also covers the destructor, which must not store an install path
// either.
TEST_F(ProgramSettingsTest, Windows95NeverCopiesTheIniFile) {
    ASSERT_TRUE(WritePrivateProfileString("1.0", "Resource Path", "E:", "TSQ.INI"));
    {
        TProgramSettings settings;
        settings.Reset();
        settings.Read();
        EXPECT_EQ(settings.GetResourcePathSetting(), "C:");
    }
    EXPECT_FALSE(Stored("1.0", "Install Path"));
}

TEST_F(ProgramSettingsTest, InstallPathIsAlwaysTheProgramFolder) {
    // Set before Read. The folder is the file name up to and including its last backslash, so this
    // gives "D:\GAMES\TSQ\" whatever the registry says.
    mMachine->SetModuleFileName("D:\\GAMES\\TSQ\\TSQ.EXE");
    PlantString("1.0", "Install Path", "Z:\\ELSEWHERE\\");
    TProgramSettings settings;
    settings.Reset();
    settings.Read();
    EXPECT_EQ(settings.GetInstallPath(), "D:\\GAMES\\TSQ\\");
}

TEST_F(ProgramSettingsTest, WriteWritesExactlySixValues) {
    SetWindows(platform::WindowsClass::Windows95);
    {
        TProgramSettings settings;
        settings.Reset();
        settings.Read();
        settings.SetCurrentUser("Anna");
        // The default path is just "C:", so the new letter gives "E:", which is expected in the
        // registry below.
        settings.SetResourceDrive('E');
        EXPECT_TRUE(settings.IsDirty());
        settings.Write();
        EXPECT_FALSE(settings.IsDirty());
    }
    EXPECT_EQ(mRaw.GetStringByName("1.0", "Resource Path", ""), "E:");
    EXPECT_EQ(mRaw.GetStringByName("1.0", "ResourceDirectory", ""), "\\Data\\");
    // The fallback -5 is no value these settings would store, so a missing entry cannot pass for a
    // written one. This matters most for the volume, where -1 is a legitimate stored value.
    EXPECT_EQ(mRaw.GetIntByName("General", "Can Add Users", -5), 1);
    EXPECT_EQ(mRaw.GetStringByName("General", "Current User", ""), "Anna");
    EXPECT_EQ(mRaw.GetIntByName("General", "Use System Volume", -5), 1);
    EXPECT_EQ(mRaw.GetIntByName("General", "Volume", -5), -1);
    EXPECT_FALSE(Stored("1.0", "Install Path"));
    // The settings of "Special" are read but not written back, so a default does not become fixed
    // in the registry.
    for (const char* key :
         {"Full Access", "Full Screen", "Display Resolution Switcher", "Skip Splash Screen", "Skip Main Menu", "Ignore WinG",
          "Force WinG Orientation", "Ignore DirectSound", "Force Wave Device ID", "Sound SAL", "Nooktop"})
        EXPECT_FALSE(Stored("Special", key)) << key;

    // Counting what is stored: two values in "1.0", four in "General".
    for (auto [section, count] : {std::pair{"1.0", 2u}, std::pair{"General", 4u}}) {
        HKEY key = nullptr;
        std::string path = std::string("Software\\Corvane\\Tessary\\") + section;
        ASSERT_EQ(RegOpenKeyEx(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD values = 0;
        // Asks for the number of values alone; the other results are passed as null. The count
        // would also reveal an extra value whose name the checks above do not mention.
        ASSERT_EQ(RegQueryInfoKey(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(values, count) << section;
        RegCloseKey(key);
    }
}

// The uninstaller removed the product while the program ran: its settings do not come back when it
// ends, neither by Write nor by the destructor.
TEST_F(ProgramSettingsTest, AProductRemovedWhileTheProgramRanGetsNoSettingsBack) {
    // Tells whether the product's key exists by trying to open it, and closes it again so that no
    // open handle is left when the key is deleted.
    const auto treeStands = [] {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Corvane\\Tessary", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    };
    {
        TProgramSettings settings;
        settings.Reset();
        settings.Read();
        // Marks the settings as changed, so the later Write has something it would otherwise save.
        settings.SetCurrentUser("Anna");
        ASSERT_TRUE(treeStands()) << "reading made the tree";
        // The sections are deleted before their parent, because RegDeleteKey on Windows NT refuses
        // a key that still has subkeys.
        for (const char* key : {"Software\\Corvane\\Tessary\\1.0", "Software\\Corvane\\Tessary\\General",
                                "Software\\Corvane\\Tessary\\Special", "Software\\Corvane\\Tessary"})
            RegDeleteKey(HKEY_LOCAL_MACHINE, key);
        ASSERT_FALSE(treeStands());
        settings.Write();
        // The change counts as dealt with although nothing was stored, so the destructor has
        // nothing left to save.
        EXPECT_FALSE(settings.IsDirty());
        EXPECT_FALSE(treeStands());
    }
    EXPECT_FALSE(treeStands());
}

// The first two characters are replaced by the new letter and a colon, and the rest is kept:
// "D:\Games" with 'E' becomes "E:\Games". A text shorter than that, such as "D", becomes just
// "E:".
TEST_F(ProgramSettingsTest, SetResourceDrive) {
    struct Case {
        const char* stored;
        char letter;
        const char* expected;
    };
    const Case cases[] = {
        {"D:\\Games", 'E', "E:\\Games"},
        {"", 'E', "E:"},
        {"D", 'E', "E:"},
        {"C:", 'F', "F:"},
    };
    for (const Case& c : cases) {
        // Replaces whatever the previous round left: its settings were changed and saved by their
        // destructor, under this same name.
        PlantString("1.0", "Resource Path", c.stored);
        TProgramSettings settings;
        settings.Reset();
        settings.Read();
        settings.SetResourceDrive(c.letter);
        EXPECT_EQ(settings.GetResourcePathSetting(), c.expected) << c.stored;
        // Both full paths must follow the new drive at once, with no second Read: "E:\Games" gives
        // "E:\Games\Data\".
        EXPECT_EQ(settings.GetResourcePath(), std::string(c.expected) + "\\Data\\");
        EXPECT_EQ(settings.GetWinResPath(), std::string(c.expected) + "\\Data\\WinRes\\");
        EXPECT_TRUE(settings.IsDirty());
    }
}

TEST_F(ProgramSettingsTest, AccessorsReadFirst) {
    PlantInt("Special", "Sound SAL", 5);
    TProgramSettings settings;
    settings.Reset();
    // Read has not been called, so the getter must do it first; otherwise the -1 from Reset would
    // be used and not the planted 5.
    EXPECT_EQ(settings.GetSoundDeviceClass(), &kDirectSoundClass);
    TSettingsStore& store = settings;
    EXPECT_TRUE(store.IsRead());
}

TEST_F(ProgramSettingsTest, VolumeWithOwnVolumeTakesTheWaveVolume) {
    platform::VirtualAudioSink sink;
    platform::ScopedAudioOutput output(&sink);
    // The low word is the left channel and the high word the right, each from 0 to 0xFFFF. 0x4000
    // is 16384 of 65535, which comes to the 25 expected below.
    waveOutSetVolume(nullptr, 0x40004000); // 25 percent
    // A negative number is no usable level. With the system volume switched off the program needs
    // one of its own, so it takes the device's present level and gOwnVolume becomes 1.
    PlantInt("General", "Volume", -7);
    PlantInt("General", "Use System Volume", 0);
    TProgramSettings settings;
    settings.Reset();
    settings.Read();
    EXPECT_EQ(settings.GetUseSystemVolume(), 0);
    EXPECT_EQ(settings.GetVolume(), 25);
    EXPECT_EQ(gOwnVolume, 1);
}

// This machine has no audio output and so no volume control. Use System Volume therefore reads as
// 1 despite the stored 0, while the stored volume of 40 is kept.
TEST_F(ProgramSettingsTest, WithoutVolumeControlSystemVolumeIsForced) {
    PlantInt("General", "Use System Volume", 0);
    PlantInt("General", "Volume", 40);
    TProgramSettings settings;
    settings.Reset();
    settings.Read();
    EXPECT_EQ(settings.GetUseSystemVolume(), 1);
    EXPECT_EQ(settings.GetVolume(), 40);
}

TEST_F(ProgramSettingsTest, DestructorWritesTheSettings) {
    {
        TProgramSettings settings;
        settings.Reset();
        settings.Read();
        // There is no call to Write; the end of the block destroys the object, and that alone must
        // save the name before it is read back.
        settings.SetCurrentUser("Ben");
    }
    EXPECT_EQ(mRaw.GetStringByName("General", "Current User", ""), "Ben");
}

} // namespace
