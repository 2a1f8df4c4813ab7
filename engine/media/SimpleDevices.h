#pragma once
// The two simpler devices besides the silent one (SoundDevice.h): CWaveMixSound plays through the
// WaveMix library, loaded by name when the device opens; CMCISound plays one sound at a time
// through PlaySoundA. Neither learns when a sound ends: WaveMix reports every sound started,
// released and finished at once; the MCI device estimates the end from the sound's length and
// ends it at the first Service after that. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/media/SoundDevice.h"
#include "platform/mmsystem/WaveMix.h"

class CWaveMixSound final : public CSoundDevice {
public:
    // CUserException while the library, a session or opened channels exist (one WaveMix device
    // lives at a time).
    CWaveMixSound();
    ~CWaveMixSound() override;
    const char* ClassName() const override { return "CWaveMixSound"; }
    // Loads "WavMix32" (CNotSupportedException when it cannot be loaded) and opens a session with
    // the output format's channel count: 0, or 1 without a session.
    int OpenDevice() override;
    int CloseDevice() override;
    int GetCaps() override { return CSoundDevice::GetCaps() | 0x121F; }
    int GetMaxChannels(int& max) override {
        max = 8;
        return kSoundOk;
    }
    int ApplyChannelCount(int count) override;
    int Activate(int active) override;
    // The base Service; then a pending reactivation is retried, or WaveMix is pumped.
    int Service() override;
    // Reports started, released, finished at once and deletes the sample.
    int Play(TSoundSample* sample, int channel, int flags) override;
    int Stop(int channel) override;
    int PlayMemory(TSoundSample* sample, int channel, int flags) override;
    int PlayResource(TSoundSample* sample, int channel, int flags) override;
    int PlayFile(TSoundSample* sample, int channel, int flags) override;

    bool ReactivationPending() const { return mReactivationPending != 0; }
    // Waves opened and not yet freed (each is freed once it can no longer sound: when its channel
    // is cleared by a later sound or stopped, and at close).
    size_t OpenWaves() const;

private:
    int PlayWave(int channel, LPMIXWAVE wave, int flags);
    int OpenAndPlay(TSoundSample* sample, int channel, int flags, const void* source, DWORD kind);
    void FreeChannelWaves(int channel);
    int32_t mReactivationPending = 0;
};

class CMCISound final : public CSoundDevice {
public:
    ~CMCISound() override;
    const char* ClassName() const override { return "CMCISound"; }
    int GetCaps() override { return CSoundDevice::GetCaps() | 0x101C; }
    int GetMaxChannels(int& max) override {
        max = 1;
        return kSoundOk;
    }
    int ApplyChannelCount(int) override { return kSoundOk; }
    int IsPlaying(int) override { return mCurrent ? 1 : 0; }
    // Stops whatever plays first (the queue flag has no effect).
    int Play(TSoundSample* sample, int channel, int flags) override;
    int PlayMemory(TSoundSample* sample, int channel, int flags) override;
    int PlayResource(TSoundSample* sample, int channel, int flags) override;
    int PlayFile(TSoundSample* sample, int channel, int flags) override;
    // The base Service; Stop(all) once the estimated end time has passed.
    int Service() override;
    int Stop(int channel) override;

    TSoundSample* CurrentSample() const { return mCurrent; }
    bool HasEndTime() const { return mHasEnd; }
    uint32_t EndTime() const { return mEndTime; }

private:
    int PlayNamed(TSoundSample* sample, int flags, DWORD kind);
    TSoundSample* mCurrent = nullptr;
    uint32_t mEndTime = 0;
    bool mHasEnd = false;
    int mChannel = 0;
    bool mHolding = false;         // the system plays the current sample's data where it lies
    bool mReleaseReported = false; // kSoundReleased already given for the current sample
};

// Forgets the WaveMix library and session without closing them (the layer's reset; the platform's
// reset drops them).
void ForgetWaveMixSession();
