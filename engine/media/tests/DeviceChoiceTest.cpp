// The device choice under each Windows version class, by the "Sound SAL" setting, and the media
// answers this layer gives the system probes.

#include <gtest/gtest.h>

#include <string>

#include "engine/media/MediaProbe.h"
#include "engine/media/SoundDevice.h"
#include "engine/stage/SystemProbes.h"
#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/machine/SystemInfo.h"
#include "platform/mmsystem/DirectSound.h"

namespace {

// Stands in for the machine's media answers. Left at its defaults it describes a machine with no
// wave device and no DirectSound.
class ScriptedMedia final : public TMediaProbe {
public:
    UINT WaveOutDeviceCount() override { return devices; }
    UINT WaveOutCaps(UINT id, TWaveOutCapsInfo& caps) override {
        // Valid ids run from 0 to devices - 1. The id is unsigned, so -1 arrives as a very large
        // number and is refused here.
        if (id >= devices)
            return kMMSysErrBadDeviceId;
        caps.productName = "scripted";
        return kMMSysErrNoError;
    }
    bool DirectSoundAvailable() override { return directSound; }
    bool MciCommand(const std::string&, std::string&) override { return false; }
    UINT devices = 0;
    bool directSound = false;
};

// The library probe is a plain function with no object behind it, so its answers have to live in
// globals. A name other than the two known ones does not load.
bool gDSoundLoads = false, gWaveMixLoads = false;
bool Libraries(const std::string& name) { return name == "DSound" ? gDSoundLoads : name == "WavMix32" ? gWaveMixLoads : false; }

// The fields from windows to waveMixLoads are the inputs to the choice, and expected is the class
// name that must come out. The name field becomes the test's name.
struct ChoiceCase {
    const char* name;
    platform::WindowsClass windows;
    bool directSoundAllowed;
    bool dsoundLoads;
    bool directSoundWorks;
    int waveDeviceId;
    UINT waveDevices;
    bool waveMixLoads;
    const char* expected;
};

class DeviceChoice : public testing::TestWithParam<ChoiceCase> {};

// The cases fix this order: DirectSound if Windows 95, the setting, the library and the probe all
// agree; then the mixer if the wave device is valid; then WaveMix if its library loads; and
// silence last.
TEST_P(DeviceChoice, TakesTheFirstTestThatPasses) {
    const ChoiceCase& c = GetParam();
    platform::SetWindowsVersion(c.windows);
    // The reset follows the version change, so the probes answer afresh for this case's version.
    ResetSystemProbes();
    ScriptedMedia media;
    media.devices = c.waveDevices;
    media.directSound = c.directSoundWorks;
    ScopedMediaProbe probe(&media);
    gDSoundLoads = c.dsoundLoads;
    gWaveMixLoads = c.waveMixLoads;
    ScopedSoundLibraryProbe libraries(&Libraries);
    gDirectSoundAllowed = c.directSoundAllowed;
    gWaveDeviceId = c.waveDeviceId;
    EXPECT_STREQ(ChooseSoundDeviceClass().name, c.expected);
}

using platform::WindowsClass;
// Cases two to six each change one input of the first, showing that every DirectSound condition is
// needed by itself. The later ones make the wave device invalid, for example id 3 with one device.
// Id -1 is accepted even with no devices, while id 0 is then refused.
INSTANTIATE_TEST_SUITE_P(
    Table, DeviceChoice,
    testing::Values(
        ChoiceCase{"Win95DirectSound", WindowsClass::Windows95, true, true, true, 0, 1, false, "CDirectSound"},
        ChoiceCase{"Win95IgnoreDirectSound", WindowsClass::Windows95, false, true, true, 0, 1, false, "CCrvnSound"},
        ChoiceCase{"Win95DSoundMissing", WindowsClass::Windows95, true, false, true, 0, 1, false, "CCrvnSound"},
        ChoiceCase{"Win95DirectSoundCannotCreate", WindowsClass::Windows95, true, true, false, 0, 1, false, "CCrvnSound"},
        ChoiceCase{"NTNeverDirectSound", WindowsClass::WindowsNT, true, true, true, 0, 1, false, "CCrvnSound"},
        ChoiceCase{"Win32sNeverDirectSound", WindowsClass::Win32s, true, true, true, 0, 1, false, "CCrvnSound"},
        ChoiceCase{"Win95BadDeviceWaveMix", WindowsClass::Windows95, true, false, false, 3, 1, true, "CWaveMixSound"},
        ChoiceCase{"NTBadDeviceNoWaveMix", WindowsClass::WindowsNT, true, false, false, 3, 1, false, "CNoSound"},
        ChoiceCase{"Win32sBadDeviceNoWaveMix", WindowsClass::Win32s, true, false, false, 3, 1, false, "CNoSound"},
        ChoiceCase{"NoDevicesMapperStillValid", WindowsClass::WindowsNT, true, false, false, -1, 0, false, "CCrvnSound"},
        ChoiceCase{"NoDevicesForcedIdSilent", WindowsClass::Windows95, true, false, false, 0, 0, false, "CNoSound"}),
    [](const auto& info) { return info.param.name; });

TEST(DeviceChoice, McISoundOnlyOffWin32sAndNeverBeforeTheMixer) {
    // MCI's own test (not Win32s and a valid device) is reached only when the mixer's identical
    // device test failed, so the automatic order never ends there; its own answer still follows
    // the version class.
    ScriptedMedia media;
    media.devices = 1;
    ScopedMediaProbe probe(&media);
    for (auto [windows, expected] : {std::pair{WindowsClass::Windows95, true}, std::pair{WindowsClass::WindowsNT, true},
                                     std::pair{WindowsClass::Win32s, false}}) {
        platform::SetWindowsVersion(windows);
        ResetSystemProbes();
        // This has to be set in each pass, because the previous one left the invalid id 5 behind.
        gWaveDeviceId = 0;
        EXPECT_EQ(CanUseMCISound(), expected);
        gWaveDeviceId = 5;
        EXPECT_FALSE(CanUseMCISound());
    }
}

TEST(DeviceChoice, SettingNamesTheClass) {
    // Negative settings give no class, and 9, above the last setting, gives the same class as 5.
    const std::pair<int, const char*> table[] = {
        {-7, nullptr},        {-1, nullptr},     {0, "CNoSound"},     {1, "CMCISound"},   {2, "CChanneledMCISound"},
        {3, "CWaveMixSound"}, {4, "CCrvnSound"}, {5, "CDirectSound"}, {9, "CDirectSound"}};
    for (const auto& [value, name] : table) {
        const TSoundDeviceClass* chosen = SoundDeviceClassForSetting(value);
        if (!name)
            EXPECT_EQ(chosen, nullptr) << value;
        else
            EXPECT_STREQ(chosen ? chosen->name : "", name) << value;
    }
}

TEST(DeviceChoice, NoAutomaticChoiceIsTheChanneledMciDevice) {
    ScriptedMedia media;
    ScopedMediaProbe probe(&media);
    ScopedSoundLibraryProbe libraries(&Libraries);
    for (WindowsClass windows : {WindowsClass::Windows95, WindowsClass::WindowsNT, WindowsClass::Win32s})
        for (int mask = 0; mask < 16; ++mask) {
            // The four bits of mask switch the wave device, DirectSound, the DSound library and
            // the WavMix32 library, which gives 48 combinations over three versions. Mask 9, for
            // example, is one wave device with WavMix32 loading and no DirectSound.
            platform::SetWindowsVersion(windows);
            ResetSystemProbes();
            media.devices = mask & 1;
            media.directSound = mask & 2;
            gDSoundLoads = mask & 4;
            gWaveMixLoads = mask & 8;
            // Id 0 is valid just when the mask's lowest bit provides a device, so both outcomes of
            // the device test are covered.
            gWaveDeviceId = 0;
            EXPECT_STRNE(ChooseSoundDeviceClass().name, "CChanneledMCISound");
        }
}

TEST(SoundMediaProbe, AnswersFromTheWaveOutputThisMachineHas) {
    InstallSoundMediaProbe();
    platform::SetWindowsVersion(WindowsClass::Windows95);
    ResetSystemProbes();
    // These two checks must come before the sink is made, while there is no audio output to find.
    EXPECT_EQ(IsWaveDeviceValid(0), 0) << "no sound card";
    EXPECT_EQ(IsDirectSoundPresent(), 0);
    platform::VirtualAudioSink sink;
    platform::ScopedAudioOutput output(&sink);
    EXPECT_EQ(IsWaveDeviceValid(0), 1);
    // The sink counts as a single device, so 0 is its only valid id.
    EXPECT_EQ(IsWaveDeviceValid(1), 0);
    EXPECT_EQ(IsDirectSoundPresent(), 1) << "DirectSound plays through the sound card";
    EXPECT_NE(DescribeWaveDriver().find(sink.Name()), std::string::npos) << DescribeWaveDriver();
    EXPECT_STREQ(ChooseSoundDeviceClass().name, "CDirectSound");
    // The sound card stays, so the choice must fall to the mixer and not to silence.
    platform::SetDirectSoundPresent(false);
    ResetSystemProbes();
    EXPECT_EQ(IsDirectSoundPresent(), 0) << "the library is absent";
    EXPECT_STREQ(ChooseSoundDeviceClass().name, "CCrvnSound");
}

} // namespace
