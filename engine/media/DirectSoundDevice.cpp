/*
 * Mixes sounds through DirectSound, using a primary buffer that loops for as long as the device is
 * active. OpenDevice loads the library and CreateDirectSound makes the object and the primary
 * buffer, which Service makes again if they are missing while sound is active. PlayMemory copies a
 * sample into a new buffer and attaches it to the channel's first record; Service later polls that
 * buffer and marks the record finished, so the base Service can reap it. A null mPrimary means
 * that nothing can be played.
 */
#include "engine/media/DirectSoundDevice.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/media/SoundSample.h"
#include "engine/stage/EngineHost.h"
#include "platform/base/Exceptions.h"

namespace {

// The library, shared by every instance; null while not loaded.
platform::DirectSoundModule* gDirectSoundLibrary = nullptr;

HWND MainWindowForSound() {
    const TEngineHost* host = EngineHost();
    return host ? host->MainWindow() : nullptr;
}

} // namespace

void ForgetDirectSoundLibrary() { gDirectSoundLibrary = nullptr; }

CDirectSound::CDirectSound() {
    mPrimaryDesc.dwSize = 20;
    mPrimaryDesc.dwFlags = DSBCAPS_PRIMARYBUFFER;
}

CDirectSound::~CDirectSound() {
    Stop(kAllChannels);
    // Stop returns early without a primary buffer, so records may remain. Their buffers must be
    // released before CloseDevice frees the library that holds their code.
    ReleaseAllRecords();
    if (gDirectSoundLibrary)
        CloseDevice();
}

int CDirectSound::OpenDevice() {
    if (!gDirectSoundLibrary) {
        gDirectSoundLibrary = platform::LoadDirectSoundModule("DSound");
        if (!gDirectSoundLibrary)
            throw CNotSupportedException();
    }
    // A missing library throws, while a failure here is returned as kSoundFailed. The library is
    // unloaded again, so the next OpenDevice starts from the beginning.
    if (CreateDirectSound() != kSoundOk) {
        CloseDevice();
        return kSoundFailed;
    }
    return kSoundOk;
}

void CDirectSound::ReleaseObjects() {
    // The primary buffer was created by mDirectSound and goes first. Clearing both pointers lets
    // this run repeatedly.
    if (mPrimary) {
        mPrimary->Stop();
        mPrimary->Release();
        mPrimary = nullptr;
    }
    if (mDirectSound) {
        mDirectSound->Release();
        mDirectSound = nullptr;
    }
}

int CDirectSound::CloseDevice() {
    if (gDirectSoundLibrary) {
        // The objects' code lives in the library, so they must be released before it is freed.
        ReleaseObjects();
        platform::FreeDirectSoundModule(gDirectSoundLibrary);
        gDirectSoundLibrary = nullptr;
    }
    return kSoundOk;
}

int CDirectSound::CreateDirectSound() {
    if (!gDirectSoundLibrary)
        return kSoundFailed;
    // Makes repeated calls cheap, as Activate and Service both come here.
    if (mDirectSound && mPrimary)
        return kSoundOk;
    ReleaseObjects();
    auto create =
        reinterpret_cast<DirectSoundCreateProc>(platform::DirectSoundProcAddress(gDirectSoundLibrary, "DirectSoundCreate"));
    if (!create || create(nullptr, &mDirectSound, nullptr) != DS_OK || !mDirectSound) {
        mDirectSound = nullptr;
        return kSoundFailed;
    }
    // The first step that fails skips the rest and leads to the release below. Looping the primary
    // buffer keeps the mixer running through the silence between sounds.
    if (mDirectSound->SetCooperativeLevel(MainWindowForSound(), DSSCL_NORMAL) != DS_OK ||
        mDirectSound->CreateSoundBuffer(&mPrimaryDesc, &mPrimary, nullptr) != DS_OK || !mPrimary ||
        mPrimary->Play(0, 0, DSBPLAY_LOOPING) != DS_OK) {
        // Kept, the object would make every later creation succeed without a primary buffer.
        ReleaseObjects();
        return kSoundFailed;
    }
    return kSoundOk;
}

int CDirectSound::Activate(int active) {
    if (active) {
        CreateDirectSound();
    } else {
        // Must come before ReleaseObjects, because Stop does nothing once mPrimary is null.
        Stop(kAllChannels);
        if (gDirectSoundLibrary)
            ReleaseObjects();
    }
    return kSoundOk;
}

int CDirectSound::Service() {
    if (gSoundActive && !mPrimary)
        CreateDirectSound();
    // Polled before the base Service runs, so an ended sound is reaped and the next one in its
    // queue started within the same call.
    for (int c = 0; c < QueueCount(); ++c) {
        TQueuedSound* head = QueueHead(c);
        if (!head || head->state.load() != kQueuedPlaying || !head->deviceData)
            continue;
        // Starts at 0, so a GetStatus call that fails without writing it counts as ended. A
        // looping buffer keeps reporting DSBSTATUS_PLAYING until it is stopped.
        DWORD status = 0;
        static_cast<IDirectSoundBuffer*>(head->deviceData)->GetStatus(&status);
        if (!(status & DSBSTATUS_PLAYING)) {
            Notify(head->sample, c, kSoundFinished);
            head->state.store(kQueuedFinished);
        }
    }
    return CChanneledSoundDevice::Service();
}

void CDirectSound::ReleaseDeviceData(TQueuedSound& record) {
    if (auto* buffer = static_cast<IDirectSoundBuffer*>(record.deviceData)) {
        buffer->Release();
        record.deviceData = nullptr;
    }
}

int CDirectSound::Reap() {
    // Each sound's data was copied into its own buffer, so no sample is held here.
    return RemoveFinishedHeads(false);
}

int CDirectSound::Stop(int channel) {
    if (const int result = ValidateChannel(channel, kAllChannels))
        return result;
    if (!mPrimary)
        return kSoundOk;
    // Every channel has its own buffer, so the visit answers true to reach them all. The finish is
    // reported here because the base Stop removes the records before Service could poll them.
    ForEachPlayingHead(channel, [this](int c, TQueuedSound& head) {
        if (head.deviceData)
            static_cast<IDirectSoundBuffer*>(head.deviceData)->Stop();
        Notify(head.sample, c, kSoundFinished);
        head.state.store(kQueuedFinished);
        return true;
    });
    return CChanneledSoundDevice::Stop(channel);
}

int CDirectSound::PlayMemory(TSoundSample* sample, int channel, int flags) {
    sample->Hold();
    TQueuedSound* record = QueueHead(channel);
    int result = kSoundOk;
    if (!mPrimary || !record) {
        result = kSoundNotOpen;
    } else {
        WAVEFORMATEX format;
        // The default format is used when the sample's own is switched off or cannot be read.
        if (!gFormatFromSample || ReadWaveFormatFromMemory(format, sample->Data(), sample->Size()) != 0)
            GetDefaultSoundFormat(this, &format);
        const uint8_t* data = nullptr;
        uint32_t size = 0;
        SampleDataForOutput(sample->Data(), sample->Size(), format.nBlockAlign, &data, &size);
        DSBUFFERDESC desc;
        desc.dwSize = 20;
        desc.dwFlags = DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
        desc.dwBufferBytes = size;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        // Failure is assumed, and only a successful Play of the buffer changes it.
        result = kSoundFailed;
        if (mDirectSound->CreateSoundBuffer(&desc, &buffer, nullptr) == DS_OK && buffer) {
            // Attached at once, so that AbandonStart releases the buffer if Lock or Play fails.
            record->deviceData = buffer;
            void* part1 = nullptr;
            void* part2 = nullptr;
            DWORD bytes1 = 0, bytes2 = 0;
            if (buffer->Lock(0, size, &part1, &bytes1, &part2, &bytes2, 0) == DS_OK) {
                // Locking the whole buffer from offset 0 does not wrap: for 1000 bytes, part1
                // covers all 1000 and part2 is empty.
                std::memcpy(part1, data, std::min<DWORD>(bytes1, size));
                buffer->Unlock(part1, bytes1, part2, bytes2);
                if (buffer->Play(0, 0, (flags & kPlayLoop) ? DSBPLAY_LOOPING : 0) == DS_OK)
                    result = kSoundOk;
            }
        }
    }
    if (result != kSoundOk)
        return AbandonStart(record, sample, result);
    record->state.store(kQueuedPlaying);
    Notify(sample, channel, kSoundStarted);
    Notify(sample, channel, kSoundReleased); // the data now lives in the buffer
    // The hold ends after both reports, so it still covers the sample while they are handled.
    sample->Unhold();
    return kSoundOk;
}
