#pragma once
// The sound device: the one object every sound of the program plays through. The device is
// chosen once at start (forced by the "Sound SAL" setting, else by the automatic order below),
// created from its device class, opened, handed to the channel layer (SoundChannel.h) and serviced
// by the engine application until the program ends.
//
// Contract
// - Main thread only, except PostNotify: devices whose output runs on another thread post their
//   reports there, and Service delivers them on the main thread, so the notification function and
//   everything behind it (channels, players, the sound cache) only ever run on the main thread.
// - Channels run 0 .. count - 1; kAllChannels (-2) means every channel, kAnyChannel (-1) the one
//   ChooseChannel gives; a number at or above the count wraps to number modulo count. No other
//   negative number is a channel: it gives kSoundBadArgument.
// - A sample handed to Play belongs to the device from then on, whatever the result: one that
//   fails to start is reported kSoundReleased and deleted (a null sample is simply refused).
// - A sample that starts is reported kSoundStarted, then kSoundReleased no later than
//   kSoundFinished.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/Seam.h"
#include "platform/mmsystem/WaveOut.h"

class TSoundSample;

// Notification codes.
constexpr int kSoundStarted = 0;
constexpr int kSoundFinished = 1;
constexpr int kSoundReleased = 2; // the owner may release the resource behind the data

// Result codes of the device operations; other values are wave output errors passed through.
constexpr int kSoundOk = 0;
constexpr int kSoundFailed = 1;
constexpr int kSoundNotOpen = 5;
constexpr int kSoundCannotCreate = 7;
constexpr int kSoundUnsupported = 8;
constexpr int kSoundBadArgument = 11;

// Play flags.
constexpr int kPlayQueue = 0x1; // after what the channel already plays
constexpr int kPlayLoop = 0x2;  // until stopped

constexpr int kAnyChannel = -1;
constexpr int kAllChannels = -2;

// Capability bits.
constexpr int kCapsIndependentChannels = 0x1;
constexpr int kCapsVolume = 0x20;

using SoundNotifyProc = void (*)(TSoundSample* sample, int channel, int code);

class CSoundDevice {
public:
    CSoundDevice() = default;
    CSoundDevice(const CSoundDevice&) = delete; // the channel layer and samples point at the device
    CSoundDevice& operator=(const CSoundDevice&) = delete;
    virtual ~CSoundDevice() = default;

    // The device class's name ("CNoSound", ...).
    virtual const char* ClassName() const = 0;

    virtual int OpenDevice() { return kSoundOk; }
    virtual int CloseDevice() { return kSoundOk; }
    // kCapsVolume when wave device 0 has a volume control.
    virtual int GetCaps();
    // Calls the notification function, when one is installed.
    virtual void Notify(TSoundSample* sample, int channel, int code);
    virtual int Reopen() { return kSoundOk; }
    virtual int GetMaxChannels(int& max) {
        max = 0;
        return kSoundUnsupported;
    }
    virtual int ApplyChannelCount(int /*count*/) { return kSoundUnsupported; }
    virtual int ChooseChannel() { return mChannelCount - 1; }
    virtual int Activate(int /*active*/) { return kSoundOk; }
    // Stamps the service time, delivers the reports posted from other threads, then Reap.
    virtual int Service();
    // Number of finished sounds released.
    virtual int Reap() { return 0; }
    virtual int Play(TSoundSample* sample, int channel, int flags);
    virtual int Stop(int channel);
    virtual int IsPlaying(int /*channel*/) { return 0; }
    virtual int PlayFile(TSoundSample* /*sample*/, int /*channel*/, int /*flags*/) { return kSoundUnsupported; }
    virtual int PlayResource(TSoundSample* /*sample*/, int /*channel*/, int /*flags*/) { return kSoundUnsupported; }
    virtual int PlayMemory(TSoundSample* /*sample*/, int /*channel*/, int /*flags*/) { return kSoundUnsupported; }
    // OpenDevice, then Activate(1) when the application is active.
    virtual int Open();
    // Stop(all), Activate(0) when active, CloseDevice.
    virtual int Close();

    // n < 0 → kSoundBadArgument; the device gets at most its maximum, the count becomes n.
    int SetChannelCount(int n);
    // A negative channel passes only when it is -1 or -2 and (channel AND mask) is not 0; a count
    // of 0 refuses all but -2; a channel at or above the count wraps. kSoundOk or kSoundBadArgument.
    int ValidateChannel(int& channel, int mask) const;
    // First and last channel a channel argument stands for (-2: all of count).
    static void ChannelRange(int channel, int count, int& first, int& last);
    // ValidateChannel(channel, -2), then -1 becomes ChooseChannel.
    int CheckPlayChannel(int& channel);
    // kSoundOk when the device offers at least n channels.
    int CheckChannelCount(int n);

    void SetNotifyProc(SoundNotifyProc proc) { mNotify = proc; }
    SoundNotifyProc NotifyProc() const { return mNotify; }
    int ChannelCount() const { return mChannelCount; }
    uint32_t LastServiceTime() const { return mLastService; }

    // Any thread: a report to be delivered by the next Service on the main thread.
    void PostNotify(TSoundSample* sample, int channel, int code);
    // Main thread: delivers the posted reports in the order posted; how many.
    int DeliverPostedNotices();

protected:
    // The common failure path: kSoundReleased for the sample, then it is deleted.
    void ReleaseFailedSample(TSoundSample* sample, int channel);

private:
    struct Posted {
        TSoundSample* sample;
        int channel;
        int code;
    };
    SoundNotifyProc mNotify = nullptr;
    int mChannelCount = 0;
    uint32_t mLastService = 0;
    std::mutex mPostedLock;
    std::vector<Posted> mPosted; // guarded by mPostedLock
};

// Plays nothing; every sound starts and finishes at once, so whatever waits for sounds runs on
// without a sound card.
class CNoSound final : public CSoundDevice {
public:
    const char* ClassName() const override { return "CNoSound"; }
    int GetCaps() override { return 0x1000; }
    int GetMaxChannels(int& max) override;
    int ApplyChannelCount(int) override { return kSoundOk; }
    // Reports kSoundStarted, kSoundReleased, kSoundFinished during the call and deletes the sample.
    int Play(TSoundSample* sample, int channel, int flags) override;
};

// A device class: its name and how a device of it is made (null: not available in this build).
struct TSoundDeviceClass {
    const char* name;
    CSoundDevice* (*create)();
};
extern const TSoundDeviceClass kNoSoundClass;
extern const TSoundDeviceClass kMCISoundClass;
extern const TSoundDeviceClass kChanneledMCISoundClass;
extern const TSoundDeviceClass kWaveMixSoundClass;
extern const TSoundDeviceClass kCrvnSoundClass;
extern const TSoundDeviceClass kDirectSoundClass;
extern const TSoundDeviceClass kChanneledSoundDeviceClass;

// The class the "Sound SAL" setting names, clamped to -1 .. 5 first; null for -1 (the automatic
// choice).
const TSoundDeviceClass* SoundDeviceClassForSetting(int value);

// Globals of the device layer.
extern WAVEFORMATEX gSoundFormat; // all zero until set
extern int32_t gWaveDeviceId;     // -1: the wave mapper
extern int32_t gDirectSoundAllowed;
extern int32_t gSoundActive;
extern int32_t gOwnVolume;
extern uint32_t gAppVolume;         // left low word, right high word
extern uint32_t gSavedSystemVolume; // same form
extern int32_t gSkipToWaveData;
extern int32_t gFormatFromSample;

// Whether a system library can be loaded ("DSound", "WavMix32"). By default the platform's
// libraries answer (they can be made absent); tests may install their own answer.
using TSoundLibraryProbe = bool (*)(const std::string& name);
TSoundLibraryProbe SetSoundLibraryProbe(TSoundLibraryProbe probe);
using ScopedSoundLibraryProbe = platform::ScopedSeam<&SetSoundLibraryProbe>;

bool CanUseDirectSound();
bool CanUseWaveMix();
bool CanUseMCISound();
// The automatic choice: DirectSound, the mixer device over a valid wave device, WaveMix, MCI over
// a valid wave device (not on Win32s), else the silent device.
const TSoundDeviceClass& ChooseSoundDeviceClass();

// Creates a device of the class (null: the automatic choice) and opens it. A class that cannot
// make a device (or whose constructor throws) gives kSoundCannotCreate; an exception in Open gives
// kSoundFailed; a failed open closes and deletes the device. `device` receives it or null.
int CreateSoundDevice(const TSoundDeviceClass* deviceClass, CSoundDevice** device);
// Takes the device out of the pointer (which becomes null), closes and deletes it; the channel
// layer forgets it first. An exception in Close gives kSoundFailed. Null: 0.
int CloseSoundDevice(CSoundDevice** device);

// The stretch of a sample's block a device plays: the "data" chunk when skipping is on or the
// block is a RIFF image (a RIFF image's header is never played: without a data chunk nothing is
// left), else the whole block; cut to whole frames of `blockAlign` bytes.
void SampleDataForOutput(const uint8_t* block, uint32_t size, WORD blockAlign, const uint8_t** data, uint32_t* dataSize);

// Output format. Reopen on change; a failed reopen puts the previous format back.
int SetSoundFormat(CSoundDevice* device, int channels, int samplesPerSecond, int bits);
int SetSoundFormatFromWave(CSoundDevice* device, const uint8_t* image, size_t size);
// Installs 22,050 Hz stereo 16 bits when no format is set yet, then copies gSoundFormat out.
int GetDefaultSoundFormat(CSoundDevice* device, WAVEFORMATEX* format);

// Application activation and its own wave volume.
int ActivateSound(CSoundDevice* device, int active);
// Percent pairs are {left, right}. 1, or 0 when wave device 0 has no volume control.
int ConfigureAppVolume(int ownVolume, int takeSystemVolume, int percent[2]);
int SetAppVolume(const int percent[2]);
bool HasWaveVolumeControl();
