/*
 * Plays samples through two system sound paths behind the common device interface. The WaveMix
 * side keeps its library, session and open waves in file-wide variables, so OpenDevice must
 * succeed before channels are opened or a sound is played, and waves are tracked per channel until
 * they can be freed. The PlaySoundA side tracks a single current sample, and Service and Stop
 * decide when that sample is reported finished and deleted. In both, Play gives the reports, while
 * the PlayMemory, PlayResource and PlayFile overrides only start the sound.
 */
#include "engine/media/SimpleDevices.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <utility>

#include "engine/media/SoundSample.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/mmsystem/PlaySound.h"
#include "platform/mmsystem/WaveImage.h"

namespace {

// One WaveMix session at a time, process-wide.
platform::WaveMixModule* gWaveMixLibrary = nullptr;
HANDLE gMixSession = nullptr;
// The count last accepted by the library; while it is nonzero the constructor refuses to make a
// device.
int gOpenedMixChannels = 0;
// The waves opened on each channel that may still sound.
std::map<int, std::vector<LPMIXWAVE>> gChannelWaves;

// Looks the function up by name at each call. The cast checks nothing, so Proc must match the
// named function's signature, and the library must be loaded first.
template <typename Proc>
Proc Entry(const char* name) {
    return reinterpret_cast<Proc>(platform::WaveMixProcAddress(gWaveMixLibrary, name));
}

bool WaveMixReady() { return gWaveMixLibrary && gMixSession; }

} // namespace

CWaveMixSound::CWaveMixSound() {
    if (gWaveMixLibrary || gMixSession || gOpenedMixChannels)
        throw CUserException("only one WaveMix device may live at a time");
}

CWaveMixSound::~CWaveMixSound() {
    if (gWaveMixLibrary)
        CloseDevice();
}

// A repeated call reuses the loaded library and a live session, so a failed session can be tried
// again without loading the library twice.
int CWaveMixSound::OpenDevice() {
    if (!gWaveMixLibrary) {
        gWaveMixLibrary = platform::LoadWaveMixModule("WavMix32");
        if (!gWaveMixLibrary)
            throw CNotSupportedException();
    }
    if (!gMixSession) {
        WAVEFORMATEX format;
        GetDefaultSoundFormat(this, &format);
        MIXCONFIG config;
        config.wSize = 10;
        // Only the channel count is flagged as given; the sampling rate is left to the library.
        config.dwFlags = WMIX_CONFIG_CHANNELS;
        config.wChannels = format.nChannels;
        config.wSamplingRate = 0;
        auto configure = Entry<WaveMixConfigureInitProc>("WaveMixConfigureInit");
        gMixSession = configure ? configure(&config) : nullptr;
    }
    return gMixSession ? kSoundOk : kSoundFailed;
}

// Works from the inside out: waves are freed while the session lives, the session is closed while
// the library is loaded, and the library goes last. Calling it on a closed device does nothing
// harmful and still returns kSoundOk.
int CWaveMixSound::CloseDevice() {
    if (gWaveMixLibrary && gMixSession) {
        FreeChannelWaves(kAllChannels);
        if (auto close = Entry<WaveMixCloseSessionProc>("WaveMixCloseSession"))
            close(gMixSession);
        gMixSession = nullptr;
        gOpenedMixChannels = 0;
    }
    if (gWaveMixLibrary) {
        platform::FreeWaveMixModule(gWaveMixLibrary);
        gWaveMixLibrary = nullptr;
    }
    gChannelWaves.clear();
    return kSoundOk;
}

int CWaveMixSound::ApplyChannelCount(int count) {
    if (!WaveMixReady())
        return kSoundNotOpen;
    const UINT result = Entry<WaveMixOpenChannelProc>("WaveMixOpenChannel")(gMixSession, count, WMIX_OPENCOUNT);
    // A refused count leaves the old one recorded; the caller gets the library's own error code.
    if (result == MMSYSERR_NOERROR)
        gOpenedMixChannels = count;
    return int(result);
}

// Going inactive stops every channel first and cancels a waiting retry. A refused activation is
// remembered in mReactivationPending, and Service tries it again.
int CWaveMixSound::Activate(int active) {
    if (!WaveMixReady())
        return kSoundNotOpen;
    if (!active) {
        Stop(kAllChannels);
        mReactivationPending = 0;
    }
    const UINT result = Entry<WaveMixActivateProc>("WaveMixActivate")(gMixSession, active ? TRUE : FALSE);
    if (active && result != MMSYSERR_NOERROR)
        mReactivationPending = 1;
    return int(result);
}

int CWaveMixSound::Service() {
    const int reaped = CSoundDevice::Service();
    if (!gWaveMixLibrary)
        return reaped;
    // The retry waits until gSoundActive is set; until then the pump keeps running. It switches
    // the session off before on, and a second refusal leaves the flag set for the next Service.
    if (mReactivationPending && gMixSession && gSoundActive) {
        auto activate = Entry<WaveMixActivateProc>("WaveMixActivate");
        activate(gMixSession, FALSE);
        mReactivationPending = activate(gMixSession, TRUE) != MMSYSERR_NOERROR ? 1 : 0;
    } else {
        Entry<WaveMixPumpProc>("WaveMixPump")();
    }
    return reaped;
}

int CWaveMixSound::Play(TSoundSample* sample, int channel, int flags) {
    const int result = CSoundDevice::Play(sample, channel, flags);
    if (result != kSoundOk)
        return result; // the base Play has reported the sample released and deleted it
    ValidateChannel(channel, kAllChannels);
    if (channel == kAnyChannel)
        channel = ChooseChannel();
    // The three reports pass the sample itself, so the delete must come after them.
    Notify(sample, channel, kSoundStarted);
    Notify(sample, channel, kSoundReleased);
    Notify(sample, channel, kSoundFinished);
    delete sample;
    return kSoundOk;
}

// Frees the waves of one channel, or of all with kAllChannels. Without a live session the lists
// are just dropped. The loop continues from the iterator erase returns, as the erased one is no
// longer valid.
void CWaveMixSound::FreeChannelWaves(int channel) {
    auto freeWave = WaveMixReady() ? Entry<WaveMixFreeWaveProc>("WaveMixFreeWave") : nullptr;
    for (auto it = gChannelWaves.begin(); it != gChannelWaves.end();) {
        if (channel != kAllChannels && it->first != channel) {
            ++it;
            continue;
        }
        if (freeWave)
            for (LPMIXWAVE wave : it->second)
                freeWave(gMixSession, wave);
        it = gChannelWaves.erase(it);
    }
}

size_t CWaveMixSound::OpenWaves() const {
    size_t count = 0;
    for (const auto& [channel, waves] : gChannelWaves)
        count += waves.size();
    return count;
}

int CWaveMixSound::Stop(int channel) {
    // Stopping a device that is not open counts as success.
    if (!WaveMixReady())
        return kSoundOk;
    if (const int result = ValidateChannel(channel, kAllChannels))
        return result;
    // The queue is flushed before the waves are freed, so the library holds none of them when
    // their memory goes.
    Entry<WaveMixFlushChannelProc>("WaveMixFlushChannel")(gMixSession, channel, channel == kAllChannels ? WMIX_ALL : 0);
    FreeChannelWaves(channel);
    return CSoundDevice::Stop(channel);
}

int CWaveMixSound::PlayWave(int channel, LPMIXWAVE wave, int flags) {
    if (const int result = CheckPlayChannel(channel))
        return result;
    // Without kPlayQueue the new sound replaces what the channel holds. With it, the earlier waves
    // may still sound and stay listed.
    const bool clears = !(flags & kPlayQueue);
    MIXPLAYPARAMS params;
    params.wSize = 24;
    params.hMixSession = gMixSession;
    params.iChannel = channel;
    params.lpMixWave = wave;
    params.hWndNotify = nullptr;
    params.dwFlags = WMIX_HIPRIORITY | (clears ? WMIX_CLEARQUEUE : 0);
    // A loop count of 0xFFFF repeats the wave without end.
    params.wLoops = (flags & kPlayLoop) ? 0xFFFF : 0;
    const UINT result = Entry<WaveMixPlayProc>("WaveMixPlay")(&params);
    // A refused wave never enters gChannelWaves, so it has to be freed here.
    if (result != MMSYSERR_NOERROR) {
        Entry<WaveMixFreeWaveProc>("WaveMixFreeWave")(gMixSession, wave);
        return int(result);
    }
    // Done after the play call has succeeded and before the new wave is listed; in the other order
    // the new wave would be freed with the old ones.
    if (clears)
        FreeChannelWaves(channel); // cleared from the channel's queue: they can no longer sound
    gChannelWaves[channel].push_back(wave);
    return kSoundOk;
}

int CWaveMixSound::OpenAndPlay(TSoundSample* sample, int channel, int flags, const void* source, DWORD kind) {
    if (!WaveMixReady())
        return kSoundNotOpen;
    // The hold spans both opening and playing, and is undone whether or not the wave opens.
    sample->Hold();
    LPMIXWAVE wave = Entry<WaveMixOpenWaveProc>("WaveMixOpenWave")(gMixSession, source, nullptr, kind);
    const int result = wave ? PlayWave(channel, wave, flags) : kSoundFailed;
    sample->Unhold();
    return result;
}

// Presents the sample's bytes to the library as a file in memory. The buffer length is a signed
// 32-bit field, so a larger size is capped at INT32_MAX.
int CWaveMixSound::PlayMemory(TSoundSample* sample, int channel, int flags) {
    MMIOINFO info;
    info.fccIOProc = FOURCC_MEM;
    info.pchBuffer = reinterpret_cast<char*>(const_cast<uint8_t*>(sample->Data()));
    info.cchBuffer = int32_t(std::min<uint32_t>(sample->Size(), INT32_MAX));
    return OpenAndPlay(sample, channel, flags, &info, WMIX_MEMORY);
}

int CWaveMixSound::PlayResource(TSoundSample* sample, int channel, int flags) {
    const char* name = sample->Name();
    if (!name)
        return kSoundFailed;
    // "#1019" names the resource numbered 1019.
    const char* source = name;
    // Only a '#' followed purely by digits counts as a number, passed as a small integer in place
    // of a pointer: "#1019" becomes 1019, while "#12a" stays a name. The mask keeps the low 16
    // bits, so "#70000" becomes 4464.
    if (name[0] == '#' && name[1] && std::all_of(name + 1, name + std::char_traits<char>::length(name), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        }))
        source = reinterpret_cast<const char*>(uintptr_t(std::stoul(name + 1) & 0xFFFF));
    return OpenAndPlay(sample, channel, flags, source, WMIX_RESOURCE);
}

int CWaveMixSound::PlayFile(TSoundSample* sample, int channel, int flags) {
    if (!sample->Name())
        return kSoundFailed;
    return OpenAndPlay(sample, channel, flags, sample->Name(), WMIX_FILE);
}

void ForgetWaveMixSession() {
    gWaveMixLibrary = nullptr;
    gMixSession = nullptr;
    gOpenedMixChannels = 0;
    gChannelWaves.clear();
}

CMCISound::~CMCISound() {
    if (mCurrent)
        Stop(kAllChannels);
}

int CMCISound::Play(TSoundSample* sample, int channel, int flags) {
    if (!sample)
        return kSoundBadArgument;
    if (const int result = channel == kAllChannels ? kSoundBadArgument : CheckPlayChannel(channel)) {
        ReleaseFailedSample(sample, channel); // a sample handed over is always consumed
        return result;
    }
    // The previous sound is stopped, reported and deleted before the new one starts, and the end
    // time is cleared now because PlayMemory may set it during the base Play.
    Stop(kAllChannels);
    mHasEnd = false;
    mEndTime = 0;
    // Comparing the hold count before and after shows whether the system still needs the sample.
    // From 0, a memory sound leaves 1, so its release waits for Stop; a named sound holds and lets
    // go, leaves 0, and is reported released at once.
    const int32_t holds = sample->HoldCount();
    if (const int result = CSoundDevice::Play(sample, channel, flags))
        return result;
    mCurrent = sample;
    mChannel = channel;
    mHolding = sample->HoldCount() != holds;
    mReleaseReported = !mHolding;
    Notify(sample, channel, kSoundStarted);
    if (!mHolding)
        Notify(sample, channel, kSoundReleased);
    return kSoundOk;
}

int CMCISound::PlayMemory(TSoundSample* sample, int /*channel*/, int flags) {
    // The system reads the image from where it lies, trusting its RIFF size: only a whole, readable
    // image is handed over.
    platform::WaveImage image;
    if (!platform::ParseWaveImage(sample->Data(), sample->Size(), image))
        return kSoundFailed;
    // On success the hold stays, because an asynchronous PlaySoundA returns while the bytes are
    // still being read; Stop undoes it.
    sample->Hold();
    const DWORD loop = (flags & kPlayLoop) ? SND_LOOP : 0;
    if (!PlaySoundA(reinterpret_cast<const char*>(sample->Data()), nullptr, SND_MEMORY | SND_NODEFAULT | SND_ASYNC | loop)) {
        sample->Unhold();
        return kSoundFailed;
    }
    // A looping sound gets no end time and plays until something stops it.
    if (!loop) {
        WAVEFORMATEX format;
        const uint64_t size = sample->Size();
        // The size test keeps the unsigned subtraction from wrapping. For 22068 bytes at 22050
        // bytes a second the estimate is (22068000 - 18000) / 22050 = 1000 ms.
        if (ReadWaveFormatFromMemory(format, sample->Data(), sample->Size()) == 0 && format.nAvgBytesPerSec > 0 &&
            size * 1000 > 18000) {
            const uint64_t lengthMs = (size * 1000 - 18000) / format.nAvgBytesPerSec;
            mEndTime = timeGetTime() + uint32_t(std::min<uint64_t>(lengthMs, 0x7FFFFFFF));
            mHasEnd = true;
        }
    }
    return kSoundOk;
}

// The hold covers only the call itself, unlike in PlayMemory. No end time is set, so the sample
// stays current until Stop or the next Play.
int CMCISound::PlayNamed(TSoundSample* sample, int flags, DWORD kind) {
    if (!sample->Name())
        return kSoundFailed;
    sample->Hold();
    const BOOL played =
        PlaySoundA(sample->Name(), nullptr, kind | SND_NODEFAULT | SND_ASYNC | ((flags & kPlayLoop) ? SND_LOOP : 0));
    sample->Unhold();
    return played ? kSoundOk : kSoundFailed;
}

int CMCISound::PlayResource(TSoundSample* sample, int, int flags) { return PlayNamed(sample, flags, SND_RESOURCE); }
int CMCISound::PlayFile(TSoundSample* sample, int, int flags) { return PlayNamed(sample, flags, SND_FILENAME); }

int CMCISound::Service() {
    const int reaped = CSoundDevice::Service();
    if (mCurrent && mHasEnd && platform::TimeReached(timeGetTime(), mEndTime))
        Stop(kAllChannels);
    return reaped;
}

int CMCISound::Stop(int channel) {
    if (const int result = ValidateChannel(channel, kAllChannels))
        return result;
    // A null name silences the current sound. This comes before Unhold and delete, since the
    // system may be reading the sample's bytes until then.
    PlaySoundA(nullptr, nullptr, SND_NODEFAULT | SND_ASYNC);
    // Cleared before the reports, so a report that stops the device again finds nothing to report.
    if (TSoundSample* sample = std::exchange(mCurrent, nullptr)) {
        mHasEnd = false;
        mEndTime = 0;
        if (!mReleaseReported)
            Notify(sample, mChannel, kSoundReleased);
        Notify(sample, mChannel, kSoundFinished);
        if (mHolding)
            sample->Unhold();
        delete sample;
    }
    return CSoundDevice::Stop(channel);
}
