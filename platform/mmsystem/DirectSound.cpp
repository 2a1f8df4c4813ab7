/*
 * Offers the DirectSound interfaces on top of the platform's audio output and mixes the sounds in
 * software. A program gets CreateDevice through the module functions, and the device makes the
 * buffers. A secondary buffer is filled through Lock, converted to the mix format in Unlock and
 * entered in gVoices by Play. The output's thread calls Mix, which adds up the voices and drops
 * those that have ended. Nothing is heard until a primary buffer plays, because that starts the
 * output. gMixLock keeps the two threads apart.
 */
#include "platform/mmsystem/DirectSound.h"

#include "platform/mmsystem/AudioOutput.h"
#include "platform/mmsystem/MmsystemInternal.h"
#include "platform/mmsystem/WaveImage.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

// Has no content: only the address of its one instance is used, as the module handle.
struct platform::DirectSoundModule {};

namespace {

using platform::AudioFormat;

// Each sound is converted to this format before it is mixed, so Mix only has to add samples.
constexpr AudioFormat kMixFormat{22050, 2, 16};

WAVEFORMATEX MixWaveFormat() {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = kMixFormat.channels;
    f.nSamplesPerSec = kMixFormat.rate;
    f.wBitsPerSample = kMixFormat.bits;
    f.nBlockAlign = WORD(f.nChannels * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nSamplesPerSec * f.nBlockAlign;
    return f;
}

bool gDirectSoundPresent = true;
// Successful loads not yet freed. At zero the procedure lookup refuses the handle.
int gDirectSoundModules = 0;
platform::DirectSoundModule gDirectSoundModule;
platform::DirectSoundFaults gFaults;
std::atomic<int> gLiveObjects{0};

class SoundBuffer;

// The mix: every secondary buffer that plays, and the output while a primary buffer plays.
std::mutex gMixLock;                       // guards gVoices and every buffer's play state
// Not owned. A buffer takes itself out under the lock before it is destroyed, so the mixing thread
// never meets a deleted one.
std::vector<SoundBuffer*> gVoices;         // playing secondary buffers
// Remembered so that the output that was started is the one stopped, even if another has become
// current.
platform::AudioOutput* gRunning = nullptr; // main thread only
int gPlayingPrimaries = 0;                 // main thread only

void Mix(uint8_t* out, size_t bytes);

// Starts with one reference, which belongs to the caller. The destructor is private, so an object
// can go only through Release.
class SoundDevice final : public IDirectSound {
public:
    SoundDevice() { ++gLiveObjects; }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override {
        // The count is kept in a local because the member is gone after the delete.
        const uint32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        if (gFaults.cooperativeLevel)
            return DSERR_GENERIC;
        return level == 0 ? DSERR_INVALIDPARAM : DS_OK;
    }
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override;

private:
    ~SoundDevice() override { --gLiveObjects; }
    uint32_t mRefs = 1;
};

// Serves both kinds of buffer. A primary holds no sound and only keeps the output running; a
// secondary has its data twice, as written by the program and as converted for the mix.
class SoundBuffer final : public IDirectSoundBuffer {
public:
    SoundBuffer(SoundDevice* device, bool primary, const WAVEFORMATEX& format, DWORD bytes)
            : mDevice(device), mPrimary(primary), mFormat(format), mBytes(bytes) {
        ++gLiveObjects;
        // Given back in the destructor, so a program may release the device before its buffers.
        mDevice->AddRef();
    }
    uint32_t AddRef() override { return ++mRefs; }
    uint32_t Release() override {
        const uint32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        if (mPrimary) {
            if (mPrimaryPlaying)
                return DS_OK;
            // Only the first primary to play starts the output; later ones just raise the count.
            // Both failures return before any state changes, so Play can be tried again.
            if (gPlayingPrimaries == 0) {
                platform::AudioOutput* output = platform::CurrentAudioOutput();
                if (!output)
                    return DSERR_NODRIVER;
                if (!output->Start(kMixFormat, &Mix))
                    return DSERR_ALLOCATED;
                gRunning = output;
            }
            ++gPlayingPrimaries;
            mPrimaryPlaying = true;
            return DS_OK;
        }
        std::lock_guard<std::mutex> hold(gMixLock);
        // Playing a buffer that already plays starts it over.
        mPosition = 0;
        mLooping = (flags & DSBPLAY_LOOPING) != 0;
        // A buffer must be in the list once only: a second entry would add it twice and advance
        // its position at double speed.
        if (!mPlaying) {
            mPlaying = true;
            gVoices.push_back(this);
        }
        return DS_OK;
    }
    HRESULT Stop() override {
        if (mPrimary) {
            StopPrimary();
            return DS_OK;
        }
        std::lock_guard<std::mutex> hold(gMixLock);
        Unlink();
        return DS_OK;
    }
    HRESULT GetStatus(DWORD* status) override {
        if (!status)
            return DSERR_INVALIDPARAM;
        if (mPrimary) {
            *status = mPrimaryPlaying ? DSBSTATUS_PLAYING | DSBSTATUS_LOOPING : 0;
            return DS_OK;
        }
        std::lock_guard<std::mutex> hold(gMixLock);
        *status = mPlaying ? DSBSTATUS_PLAYING | (mLooping ? DSBSTATUS_LOOPING : 0) : 0;
        return DS_OK;
    }
    HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2, DWORD) override {
        if (mPrimary || !part1 || !bytes1 || offset != 0 || bytes > mBytes)
            return DSERR_INVALIDPARAM;
        // The first lock gives zeroed bytes; later ones keep the contents and the address, as the
        // size stays the same. gMixLock is not needed because the mix reads mMixed, not mData.
        mData.resize(mBytes);
        *part1 = mData.data();
        *bytes1 = bytes;
        if (part2)
            *part2 = nullptr;
        if (bytes2)
            *bytes2 = 0;
        return DS_OK;
    }
    HRESULT Unlock(void* part1, DWORD, void*, DWORD) override {
        if (mPrimary || part1 != mData.data())
            return DSERR_INVALIDPARAM;
        // The conversion runs before the lock is taken, so the mixing thread waits only for the
        // swap. The old samples end up in the local vector, which is freed after the lock is
        // released.
        std::vector<uint8_t> converted = platform::ConvertPcm(mData.data(), mData.size(), mFormat, MixWaveFormat());
        std::lock_guard<std::mutex> hold(gMixLock);
        mMixed.swap(converted);
        // A playing buffer may have received shorter data, and the position must not lie beyond
        // it.
        mPosition = std::min(mPosition, mMixed.size());
        return DS_OK;
    }

    // The mix's thread, under gMixLock: adds the buffer's next frames; false once it has ended.
    bool MixInto(int16_t* out, size_t samples) {
        // Copies in pieces up to the buffer's end. With 8 bytes of data, position 6, looping and
        // three samples wanted, it adds one sample, wraps to 0 and adds two more, leaving the
        // position at 4.
        size_t done = 0;
        while (done < samples) {
            if (mPosition >= mMixed.size()) {
                // A looping buffer that was never unlocked has no data and ends here; it would
                // otherwise loop without adding anything.
                if (!mLooping || mMixed.empty())
                    return false;
                mPosition = 0;
            }
            const size_t n = std::min(samples - done, (mMixed.size() - mPosition) / 2);
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* p = mMixed.data() + mPosition + 2 * i;
                // Added as int so that loud voices are cut off at the limit instead of wrapping:
                // 30000 + 10000 gives 32767.
                const int sum = out[done + i] + int16_t(p[0] | p[1] << 8);
                out[done + i] = int16_t(std::clamp(sum, -32768, 32767));
            }
            done += n;
            mPosition += 2 * n;
            if (n == 0)
                mPosition = mMixed.size();
        }
        // A sound whose last sample just fills the block still returns true and is dropped at the
        // next call.
        return true;
    }
    // Mix calls this under the lock and removes the list entry itself, by index; Unlink would
    // change the list during that loop.
    void EndFromMix() { mPlaying = false; }

private:
    ~SoundBuffer() override {
        if (mPrimary) {
            StopPrimary();
        } else {
            std::lock_guard<std::mutex> hold(gMixLock);
            Unlink();
        }
        // May delete the device, so it comes after all other use of it.
        mDevice->Release();
        --gLiveObjects;
    }
    // Under gMixLock.
    void Unlink() {
        mPlaying = false;
        // Does nothing for a buffer that is not in the list, so Stop may be called at any time.
        gVoices.erase(std::remove(gVoices.begin(), gVoices.end(), this), gVoices.end());
    }
    void StopPrimary() {
        // The flag makes each primary count once, however often it is stopped or then destroyed.
        if (!mPrimaryPlaying)
            return;
        mPrimaryPlaying = false;
        if (--gPlayingPrimaries == 0 && gRunning) {
            gRunning->Stop();
            gRunning = nullptr;
        }
    }

    SoundDevice* mDevice;
    bool mPrimary;
    WAVEFORMATEX mFormat;
    DWORD mBytes;
    uint32_t mRefs = 1;
    bool mPrimaryPlaying = false;
    std::vector<uint8_t> mData;  // as written through Lock
    std::vector<uint8_t> mMixed; // the data in the mix format; guarded by gMixLock
    size_t mPosition = 0;        // bytes of mMixed played; guarded by gMixLock
    bool mLooping = false;       // guarded by gMixLock
    bool mPlaying = false;       // guarded by gMixLock
};

HRESULT SoundDevice::CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void*) {
    // 20 is the size that DSBUFFERDESC carries by default.
    if (!desc || !buffer || desc->dwSize < 20)
        return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
        if (gFaults.primaryBuffer)
            return DSERR_GENERIC;
        *buffer = new SoundBuffer(this, true, MixWaveFormat(), 0);
        return DS_OK;
    }
    if (gFaults.secondaryBuffer)
        return DSERR_OUTOFMEMORY;
    if (!desc->lpwfxFormat || desc->dwBufferBytes == 0)
        return DSERR_INVALIDPARAM;
    // Refused here, so Unlock has only playable formats to convert.
    if (!platform::IsPlayablePcm(*desc->lpwfxFormat))
        return DSERR_BADFORMAT;
    *buffer = new SoundBuffer(this, false, *desc->lpwfxFormat, desc->dwBufferBytes);
    return DS_OK;
}

// The output's thread.
void Mix(uint8_t* out, size_t bytes) {
    // Counts both channels: 4096 bytes are 2048 samples, or 1024 stereo frames. The sum starts at
    // zero, so silence comes out when no voice plays.
    const size_t samples = bytes / 2;
    std::vector<int16_t> sum(samples, 0);
    {
        std::lock_guard<std::mutex> hold(gMixLock);
        // After an erase the next voice has moved to index i, so i advances only when a voice
        // stays.
        for (size_t i = 0; i < gVoices.size();) {
            if (gVoices[i]->MixInto(sum.data(), samples)) {
                ++i;
            } else {
                gVoices[i]->EndFromMix();
                gVoices.erase(gVoices.begin() + ptrdiff_t(i));
            }
        }
    }
    // The lock is already released, as only the local sum is needed now. Samples go out low byte
    // first.
    for (size_t i = 0; i < samples; ++i) {
        out[2 * i] = uint8_t(sum[i] & 0xFF);
        out[2 * i + 1] = uint8_t((sum[i] >> 8) & 0xFF);
    }
    if (bytes & 1)
        out[bytes - 1] = 0;
    platform::ScaleByWaveVolume(kMixFormat, out, bytes);
}

HRESULT CreateDevice(const void* guid, IDirectSound** device, void* outer) {
    // Only the default device without an outer object is supported.
    if (!device || outer || guid)
        return DSERR_INVALIDPARAM;
    *device = nullptr;
    if (gFaults.create || !platform::CurrentAudioOutput())
        return DSERR_NODRIVER;
    *device = new SoundDevice;
    return DS_OK;
}

} // namespace

namespace platform {

DirectSoundModule* LoadDirectSoundModule(const char* name) {
    if (!gDirectSoundPresent || !mmsystem_internal::IsLibraryName(name, "dsound"))
        return nullptr;
    ++gDirectSoundModules;
    // Each load gives the same handle, so only the count tells them apart.
    return &gDirectSoundModule;
}

void FreeDirectSoundModule(DirectSoundModule* module) {
    // Foreign handles and surplus frees are ignored, which keeps the count from going below zero.
    if (module == &gDirectSoundModule && gDirectSoundModules > 0)
        --gDirectSoundModules;
}

DirectSoundProc DirectSoundProcAddress(DirectSoundModule* module, const char* name) {
    if (module != &gDirectSoundModule || gDirectSoundModules == 0 || !name || std::strcmp(name, "DirectSoundCreate") != 0)
        return nullptr;
    // The caller must cast this back to DirectSoundCreateProc before calling it.
    return reinterpret_cast<DirectSoundProc>(&CreateDevice);
}

void SetDirectSoundPresent(bool present) { gDirectSoundPresent = present; }
void SetDirectSoundFaults(const DirectSoundFaults& faults) { gFaults = faults; }
int LoadedDirectSoundModules() { return gDirectSoundModules; }
int LiveDirectSoundObjects() { return gLiveObjects.load(); }

void ResetDirectSound() {
    // Compared first, so the remembered output is not called once another one has become current.
    if (gRunning && CurrentAudioOutput() == gRunning)
        gRunning->Stop();
    gRunning = nullptr;
    gPlayingPrimaries = 0;
    {
        std::lock_guard<std::mutex> hold(gMixLock);
        gVoices.clear();
    }
    gDirectSoundPresent = true;
    gFaults = DirectSoundFaults{};
    gDirectSoundModules = 0;
    // Objects a test leaked stay allocated (their owners are gone); the count starts again.
    gLiveObjects.store(0);
}

} // namespace platform
