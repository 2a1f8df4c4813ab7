/*
 * Creates, opens and closes sound devices, supplies the behaviour they share, and keeps the
 * program's output format and wave volume. A sample given to Play passes the channel checks and
 * then starts itself on the device; what becomes of it is told through Notify to the installed
 * function. Reports from other threads wait in a locked list until Service delivers them. Format
 * and volume live in globals that can be set without a device, and code that replaces them saves
 * the old value first so that it can be put back.
 */
#include "engine/media/SoundDevice.h"
#include "platform/base/TestChannel.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "engine/media/ChanneledDevice.h"
#include "engine/media/DirectSoundDevice.h"
#include "engine/media/SimpleDevices.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundMixer.h"
#include "engine/media/SoundSample.h"
#include "engine/stage/SystemProbes.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/mmsystem/DirectSound.h"
#include "platform/mmsystem/WaveMix.h"

WAVEFORMATEX gSoundFormat;
int32_t gWaveDeviceId = -1;
int32_t gDirectSoundAllowed = 1;
int32_t gSoundActive = 0;
int32_t gOwnVolume = 0;
uint32_t gAppVolume = 0;
// Holds the system's volume while the program's own is in force, to be restored on deactivation or
// when own volume is turned off.
uint32_t gSavedSystemVolume = 0;
int32_t gSkipToWaveData = 1;
int32_t gFormatFromSample = 0;

namespace {

// Null lets the platform's own libraries answer.
TSoundLibraryProbe gLibraryProbe = nullptr;

// Loads the library and frees it again at once.
bool LibraryLoads(const std::string& name) {
    if (gLibraryProbe)
        return gLibraryProbe(name);
    if (name == "DSound") {
        platform::DirectSoundModule* module = platform::LoadDirectSoundModule(name.c_str());
        platform::FreeDirectSoundModule(module);
        // After the free the pointer serves only as the answer to whether loading worked; it must
        // not be used.
        return module != nullptr;
    }
    if (name == "WavMix32") {
        platform::WaveMixModule* module = platform::LoadWaveMixModule(name.c_str());
        platform::FreeWaveMixModule(module);
        return module != nullptr;
    }
    return false;
}

CSoundDevice* MakeNoSound() { return new CNoSound; }
CSoundDevice* MakeMCISound() { return new CMCISound; }
CSoundDevice* MakeChanneledMCISound() { return new CChanneledMCISound; }
CSoundDevice* MakeWaveMixSound() { return new CWaveMixSound; }
CSoundDevice* MakeCrvnSound() { return new CCrvnSound; }
CSoundDevice* MakeDirectSound() { return new CDirectSound; }

// MulDiv: a × b / c in 64 bits, rounded half away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    const int64_t product = int64_t(a) * b;
    // Half the divisor, added away from zero, does the rounding: 50 percent of 0xFFFF is (3276750
    // + 50) / 100 = 32768. This needs a positive c.
    const int64_t half = c / 2;
    return int32_t(product >= 0 ? (product + half) / c : (product - half) / c);
}

uint32_t VolumeFromPercent(const int percent[2]) {
    // Percentages outside 0 to 100 are clamped after scaling, so 150 gives 0xFFFF and cannot spill
    // into the other channel's word.
    const uint32_t left = uint32_t(std::clamp(MulDiv(percent[0], 0xFFFF, 100), 0, 0xFFFF));
    const uint32_t right = uint32_t(std::clamp(MulDiv(percent[1], 0xFFFF, 100), 0, 0xFFFF));
    return left | right << 16;
}

void PercentFromVolume(uint32_t volume, int percent[2]) {
    // Rounding makes the trip back exact for whole percentages: 32768 gives (3276800 + 32767) /
    // 65535 = 50.
    percent[0] = MulDiv(int32_t(volume & 0xFFFF), 100, 0xFFFF);
    percent[1] = MulDiv(int32_t(volume >> 16), 100, 0xFFFF);
}

uint32_t WaveVolume() {
    // Starts at 0 so that the result is defined even if the call does not fill it in.
    DWORD volume = 0;
    waveOutGetVolume(nullptr, &volume);
    return volume;
}

// Stores the format; with a device, reopens it, and on failure puts the old format back and
// reopens once more, returning the first failure.
int InstallFormat(CSoundDevice* device, const WAVEFORMATEX& format) {
    if (!device) {
        gSoundFormat = format;
        return kSoundOk;
    }
    // An unchanged format returns early, so sounds are not disturbed by a needless reopen.
    if (format == gSoundFormat)
        return kSoundOk;
    const WAVEFORMATEX previous = gSoundFormat;
    // Reopen takes no format argument, so the new one must be in the global before the call.
    gSoundFormat = format;
    const int result = device->Reopen();
    if (result != kSoundOk) {
        gSoundFormat = previous;
        // The result of this second reopen is dropped, because the caller needs the error that
        // made the new format fail.
        device->Reopen();
    }
    return result;
}

} // namespace

const TSoundDeviceClass kNoSoundClass{"CNoSound", &MakeNoSound};
const TSoundDeviceClass kMCISoundClass{"CMCISound", &MakeMCISound};
const TSoundDeviceClass kChanneledMCISoundClass{"CChanneledMCISound", &MakeChanneledMCISound};
const TSoundDeviceClass kWaveMixSoundClass{"CWaveMixSound", &MakeWaveMixSound};
const TSoundDeviceClass kCrvnSoundClass{"CCrvnSound", &MakeCrvnSound};
const TSoundDeviceClass kDirectSoundClass{"CDirectSound", &MakeDirectSound};
// The channeled base has no output of its own: it is never created by itself.
const TSoundDeviceClass kChanneledSoundDeviceClass{"CChanneledSoundDevice", nullptr};

int CSoundDevice::GetCaps() { return HasWaveVolumeControl() ? kCapsVolume : 0; }

void CSoundDevice::Notify(TSoundSample* sample, int channel, int code) {
    if (mNotify)
        mNotify(sample, channel, code);
}

int CSoundDevice::Service() {
    mLastService = timeGetTime();
    // Posted reports go out before Reap releases finished sounds.
    DeliverPostedNotices();
    return Reap();
}

void CSoundDevice::ReleaseFailedSample(TSoundSample* sample, int channel) {
    // The receiver may read the sample during the report, for example its client value, so the
    // delete has to come last.
    Notify(sample, channel, kSoundReleased);
    delete sample;
}

int CSoundDevice::Play(TSoundSample* sample, int channel, int flags) {
    // Finished sounds are released first, before the new sample is looked at.
    Reap();
    if (!sample)
        return kSoundBadArgument;
    // All-channels is refused here because CheckPlayChannel lets -2 through. The check also
    // changes channel in place, so a failure is reported for the wrapped or chosen number, not the
    // one passed in.
    int result = channel == kAllChannels ? kSoundBadArgument : CheckPlayChannel(channel);
    if (result == kSoundOk)
        result = sample->PlayOn(*this, channel, flags);
    if (result != kSoundOk)
        ReleaseFailedSample(sample, channel);
    return result;
}

int CSoundDevice::Stop(int channel) {
    // The base only validates and reaps; it silences nothing itself. Both -1 and -2 pass with this
    // mask.
    if (const int result = ValidateChannel(channel, kAllChannels))
        return result;
    return Reap();
}

int CSoundDevice::Open() {
    int result = OpenDevice();
    // A failed activation makes the whole open fail, and CreateSoundDevice then closes and deletes
    // the device.
    if (result == kSoundOk && gSoundActive)
        result = Activate(1);
    return result;
}

int CSoundDevice::Close() {
    // Sounds are stopped while the device is still open and active; closing comes last.
    Stop(kAllChannels);
    if (gSoundActive)
        Activate(0);
    return CloseDevice();
}

int CSoundDevice::SetChannelCount(int n) {
    if (n < 0)
        return kSoundBadArgument;
    int max = 0;
    if (const int result = GetMaxChannels(max))
        return result;
    if (const int result = ApplyChannelCount(std::min(max, n)))
        return result;
    // The count becomes n even when the device was given fewer: with a maximum of 8 and n = 12 the
    // device applies 8, but channel 10 still validates as 10. On an error above, the old count
    // stays.
    mChannelCount = n;
    return kSoundOk;
}

int CSoundDevice::ValidateChannel(int& channel, int mask) const {
    if (channel < 0) {
        // The mask picks which special channels are allowed: -2 admits both -1 and -2, while a
        // mask of 1 admits -1 (-1 & 1 = 1) but refuses -2 (-2 & 1 = 0).
        if ((channel != kAnyChannel && channel != kAllChannels) || (channel & mask) == 0)
            return kSoundBadArgument;
        // Without channels there is none to choose, so -1 is refused; -2 passes as an empty range,
        // which lets Close stop everything on a device that has no channels yet.
        if (mChannelCount == 0 && channel != kAllChannels)
            return kSoundBadArgument;
        return kSoundOk;
    }
    if (mChannelCount == 0)
        return kSoundBadArgument;
    if (channel >= mChannelCount)
        channel %= mChannelCount;
    return kSoundOk;
}

void CSoundDevice::ChannelRange(int channel, int count, int& first, int& last) {
    if (channel == kAllChannels) {
        first = 0;
        // With a count of 0 this gives last = -1, so a loop from first to last does not run.
        last = count - 1;
    } else {
        // A single channel is not checked against count; callers must do that themselves, as
        // ChannelNotifyProc does.
        first = last = channel;
    }
}

int CSoundDevice::CheckPlayChannel(int& channel) {
    if (const int result = ValidateChannel(channel, kAllChannels))
        return result;
    if (channel == kAnyChannel)
        channel = ChooseChannel();
    return kSoundOk;
}

int CSoundDevice::CheckChannelCount(int n) {
    int max = 0;
    // A device that cannot tell its maximum is refused for whatever n.
    if (GetMaxChannels(max) != kSoundOk || n > max)
        return kSoundBadArgument;
    return kSoundOk;
}

void CSoundDevice::PostNotify(TSoundSample* sample, int channel, int code) {
    std::lock_guard<std::mutex> hold(mPostedLock);
    mPosted.push_back({sample, channel, code});
}

int CSoundDevice::DeliverPostedNotices() {
    std::vector<Posted> posted;
    {
        std::lock_guard<std::mutex> hold(mPostedLock);
        // The list is swapped out under the lock and delivered without it, so a notification
        // function may itself call PostNotify without deadlock. Reports posted meanwhile wait for
        // the next delivery.
        posted.swap(mPosted);
    }
    for (const Posted& p : posted)
        Notify(p.sample, p.channel, p.code);
    return int(posted.size());
}

int CNoSound::GetMaxChannels(int& max) {
    // No practical limit, so SetChannelCount passes the full n on.
    max = INT_MAX;
    return kSoundOk;
}

int CNoSound::Play(TSoundSample* sample, int channel, int /*flags*/) {
    if (!sample)
        return kSoundBadArgument;
    const int result = channel == kAllChannels ? kSoundBadArgument : CheckPlayChannel(channel);
    if (result != kSoundOk) {
        ReleaseFailedSample(sample, channel);
        return result;
    }
    // The hold covers the three reports, and the count is tested only after it is given back: a
    // sample that someone else still holds is not deleted here.
    sample->Hold();
    Notify(sample, channel, kSoundStarted);
    Notify(sample, channel, kSoundReleased);
    Notify(sample, channel, kSoundFinished);
    sample->Unhold();
    if (sample->HoldCount() <= 0)
        delete sample;
    return kSoundOk;
}

const TSoundDeviceClass* SoundDeviceClassForSetting(int value) {
    static const TSoundDeviceClass* const kTable[] = {&kNoSoundClass,      &kMCISoundClass,  &kChanneledMCISoundClass,
                                                      &kWaveMixSoundClass, &kCrvnSoundClass, &kDirectSoundClass};
    // Out-of-range settings go to the nearest end: 9 becomes 5, the last entry, and -7 becomes -1,
    // the automatic choice.
    value = std::clamp(value, -1, 5);
    return value < 0 ? nullptr : kTable[value];
}

// Hands back the previous probe so that the caller can restore it.
TSoundLibraryProbe SetSoundLibraryProbe(TSoundLibraryProbe probe) { return std::exchange(gLibraryProbe, probe); }

// The tests run left to right and stop at the first that fails, so the library is loaded only when
// the setting and the system allow it, and DirectSound is asked for only once the library loads.
bool CanUseDirectSound() { return gDirectSoundAllowed && IsWindows95() && LibraryLoads("DSound") && IsDirectSoundPresent(); }

bool CanUseWaveMix() { return LibraryLoads("WavMix32"); }

bool CanUseMCISound() { return !IsWin32s() && IsWaveDeviceValid(gWaveDeviceId); }

const TSoundDeviceClass& ChooseSoundDeviceClass() {
    if (CanUseDirectSound())
        return kDirectSoundClass;
    if (IsWaveDeviceValid(gWaveDeviceId))
        return kCrvnSoundClass;
    if (CanUseWaveMix())
        return kWaveMixSoundClass;
    if (CanUseMCISound())
        return kMCISoundClass;
    return kNoSoundClass;
}

int CreateSoundDevice(const TSoundDeviceClass* deviceClass, CSoundDevice** device) {
    *device = nullptr;
    if (!deviceClass)
        deviceClass = &ChooseSoundDeviceClass();
    CSoundDevice* made = nullptr;
    try {
        // A class without a create function counts as one that cannot make a device.
        made = deviceClass->create ? deviceClass->create() : nullptr;
    } catch (...) {
        made = nullptr;
    }
    if (!made)
        return kSoundCannotCreate;
    int result = kSoundOk;
    try {
        result = made->Open();
    } catch (...) {
        result = kSoundFailed;
    }
    if (result != kSoundOk) {
        // Close may throw on a half-opened device; swallowing that keeps the delete and lets the
        // caller see the error from Open.
        try {
            made->Close();
        } catch (...) {}
        delete made;
        return result;
    }
    *device = made;
    platform::TestSay("sound-device %s", deviceClass->name);
    return kSoundOk;
}

int CloseSoundDevice(CSoundDevice** device) {
    // The caller's pointer is cleared before anything else, so code that runs during the close
    // does not find a device on its way out.
    CSoundDevice* closing = std::exchange(*device, nullptr);
    if (!closing)
        return kSoundOk;
    // Channel objects that outlive the device test this global before each call, so it must be
    // null before the delete. The device keeps its notification function, so reports made while it
    // closes still reach the channels.
    if (gChanneledSoundDevice == closing)
        SetChanneledSoundDevice(nullptr);
    int result = kSoundOk;
    try {
        result = closing->Close();
    } catch (...) {
        result = kSoundFailed;
    }
    delete closing;
    return result;
}

void SampleDataForOutput(const uint8_t* block, uint32_t size, WORD blockAlign, const uint8_t** data, uint32_t* dataSize) {
    *data = block;
    *dataSize = block ? size : 0;
    // The size test comes first so that the comparison does not read past a block shorter than 4
    // bytes.
    if (block && size >= 4 && std::memcmp(block, "RIFF", 4) == 0) {
        if (FindWaveData(block, size, data, dataSize) != 0)
            *dataSize = 0;
    } else if (gSkipToWaveData) {
        FindWaveData(block, size, data, dataSize);
    }
    // Drops a trailing partial frame: 1003 bytes with 4-byte frames leave 1000. The test also
    // keeps a blockAlign of 0 out of the modulo.
    if (blockAlign > 1)
        *dataSize -= *dataSize % blockAlign;
}

int SetSoundFormat(CSoundDevice* device, int channels, int samplesPerSecond, int bits) {
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = WORD(channels);
    format.nSamplesPerSec = DWORD(samplesPerSecond);
    // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes a frame, and at 22050 Hz 88200 bytes a second.
    format.nBlockAlign = WORD(channels * bits / 8);
    format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
    format.wBitsPerSample = WORD(bits);
    format.cbSize = 0;
    return InstallFormat(device, format);
}

int SetSoundFormatFromWave(CSoundDevice* device, const uint8_t* image, size_t size) {
    WAVEFORMATEX format;
    // The image is read into a local format, so one that cannot be read leaves the current format
    // and the device alone.
    if (const int result = ReadWaveFormatFromMemory(format, image, size))
        return result;
    return InstallFormat(device, format);
}

int GetDefaultSoundFormat(CSoundDevice* device, WAVEFORMATEX* format) {
    // A tag of 0 means that no format is set; the PCM tag is 1.
    if (gSoundFormat.wFormatTag == 0)
        SetSoundFormat(device, 2, 22050, 16);
    if (format)
        *format = gSoundFormat;
    return kSoundOk;
}

bool HasWaveVolumeControl() {
    WAVEOUTCAPS caps;
    return waveOutGetDevCaps(0, &caps) == MMSYSERR_NOERROR && (caps.dwSupport & WAVECAPS_VOLUME);
}

int ActivateSound(CSoundDevice* device, int active) {
    // Reduced to 0 or 1 so that the comparison below recognises a repeated call, which must not
    // save the volume a second time.
    active = active ? 1 : 0;
    if (active == gSoundActive)
        return kSoundOk;
    gSoundActive = active;
    if (gOwnVolume) {
        if (active) {
            // Read before the program's volume is set; the other way round it would save the
            // program's own value as the system's.
            gSavedSystemVolume = WaveVolume();
            waveOutSetVolume(nullptr, gAppVolume);
        } else {
            waveOutSetVolume(nullptr, gSavedSystemVolume);
        }
    }
    return device ? device->Activate(active) : kSoundOk;
}

int ConfigureAppVolume(int ownVolume, int takeSystemVolume, int percent[2]) {
    if (!HasWaveVolumeControl())
        return 0;
    if (takeSystemVolume) {
        // While the program's own volume is in force, the current wave volume is the program's, so
        // the system's has to come from the saved value. In this branch percent is an output; in
        // the other it is the input.
        gAppVolume = (gSoundActive && gOwnVolume) ? gSavedSystemVolume : WaveVolume();
        PercentFromVolume(gAppVolume, percent);
    } else {
        gAppVolume = VolumeFromPercent(percent);
    }
    // Remembered before the flag is overwritten, since the steps below depend on the change from
    // old to new.
    const bool wasOwn = gOwnVolume != 0;
    gOwnVolume = ownVolume ? 1 : 0;
    if (gSoundActive) {
        if (gOwnVolume) {
            // Saved only when own volume is being switched on; if it was on already, the current
            // volume is the program's, and saving it would lose the system's.
            if (!wasOwn)
                gSavedSystemVolume = WaveVolume();
            waveOutSetVolume(nullptr, gAppVolume);
        } else if (wasOwn) {
            // Turning own volume off while active gives the system its volume back at once. While
            // inactive nothing is set here; ActivateSound applies the choice later.
            waveOutSetVolume(nullptr, gSavedSystemVolume);
        }
    }
    return 1;
}

int SetAppVolume(const int percent[2]) {
    gAppVolume = VolumeFromPercent(percent);
    if (gOwnVolume)
        return int(waveOutSetVolume(nullptr, gAppVolume));
    return kSoundOk;
}
