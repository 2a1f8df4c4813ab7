#pragma once
// The DirectSound device: a channeled device (ChanneledDevice.h) that plays each sound in a
// DirectSound buffer of its own, so any number of channels sound at once. The library "DSound" is
// loaded when the device opens and its DirectSoundCreate looked up by name. The end of a sound is
// found by polling the buffers in Service, so kSoundFinished comes up to one service period after
// the sound ended. Main thread only.

#include "engine/media/ChanneledDevice.h"
#include "platform/mmsystem/DirectSound.h"

class CDirectSound final : public CChanneledSoundDevice {
public:
    CDirectSound();
    ~CDirectSound() override;
    const char* ClassName() const override { return "CDirectSound"; }
    // Loads the library (CNotSupportedException when it cannot be loaded), then CreateDirectSound.
    int OpenDevice() override;
    int CloseDevice() override;
    int GetCaps() override { return CSoundDevice::GetCaps() | 0x111B; }
    int Activate(int active) override;
    int Service() override;
    int Reap() override;
    int Stop(int channel) override;
    int PlayMemory(TSoundSample* sample, int channel, int flags) override;
    // 0 when the object and a playing primary buffer exist; 1 otherwise. A failure after the
    // object was made releases it again, so the next call starts afresh.
    int CreateDirectSound();

    bool HasPrimaryBuffer() const { return mPrimary != nullptr; }

protected:
    void ReleaseDeviceData(TQueuedSound& record) override;

private:
    void ReleaseObjects();
    IDirectSound* mDirectSound = nullptr;
    DSBUFFERDESC mPrimaryDesc;
    IDirectSoundBuffer* mPrimary = nullptr;
};

// Forgets the loaded library without freeing it (the layer's reset; the platform's reset drops it).
void ForgetDirectSoundLibrary();
