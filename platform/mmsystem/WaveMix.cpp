/*
 * Mixes queued waves from eight channels into one 16-bit stream for the audio output. Callers load
 * the module, look up the entries by name, configure the one session, open channels and waves,
 * then play; OpenWave converts each wave to the session's format, so mixing is plain addition.
 * Activate hands MixWaveMix to the output, whose thread then drains the queues. gWaveMixLock
 * protects the queues, and the session's removal, against that thread; the other state belongs to
 * the main thread.
 */
#include "platform/mmsystem/WaveMix.h"

#include "platform/base/HostFiles.h"
#include "platform/mmsystem/AudioOutput.h"
#include "platform/mmsystem/MmsystemInternal.h"
#include "platform/mmsystem/WaveImage.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Has no content: the address of its one instance serves as the module handle.
struct platform::WaveMixModule {};

struct MIXWAVE {
    std::vector<uint8_t> pcm; // 16-bit, in the session's format
};

namespace {

constexpr int kChannels = 8;

// One queued playing of a wave. It doesn't own the wave, so FreeWave must remove it before the
// wave is deleted. The position is in bytes and belongs to the voice, so one wave can play on
// several channels at once.
struct Voice {
    MIXWAVE* wave;
    uint32_t playsLeft; // 0xFFFF...: endless
    size_t position = 0;
};

struct Session {
    platform::AudioFormat format;
    bool open[kChannels] = {};
    std::deque<Voice> queues[kChannels]; // guarded by gWaveMixLock
    // Owns the waves, and is also the test of whether a wave pointer is still valid. The mixing
    // thread doesn't touch it, so it needs no lock.
    std::set<MIXWAVE*> waves;
    // Set only while this session has started the output; null means inactive.
    platform::AudioOutput* running = nullptr;
};

bool gWaveMixPresent = true;
int gWaveMixModules = 0;
int gPumps = 0;
platform::WaveMixModule gWaveMixModule;
Session* gSession = nullptr;
std::mutex gWaveMixLock;

// Without a session gSession is null, so the null test keeps a null handle from matching it.
bool IsSession(HANDLE handle) { return handle && handle == gSession; }

// The output's thread.
void MixWaveMix(uint8_t* out, size_t bytes) {
    const size_t samples = bytes / 2;
    // 32-bit sums leave room for eight channels at full level; clamping waits until all are added.
    std::vector<int32_t> sum(samples, 0);
    platform::AudioFormat format{22050, 1, 16};
    {
        std::lock_guard<std::mutex> hold(gWaveMixLock);
        if (gSession)
            format = gSession->format;
        if (gSession)
            for (auto& queue : gSession->queues) {
                size_t done = 0;
                // Goes on to the next play or the next wave within the same buffer, so queued
                // waves follow each other without a gap.
                while (done < samples && !queue.empty()) {
                    Voice& voice = queue.front();
                    const std::vector<uint8_t>& pcm = voice.wave->pcm;
                    const size_t n = std::min(samples - done, (pcm.size() - voice.position) / 2);
                    for (size_t i = 0; i < n; ++i)
                        sum[done + i] += int16_t(pcm[voice.position + 2 * i] | pcm[voice.position + 2 * i + 1] << 8);
                    done += n;
                    voice.position += 2 * n;
                    // Also true when one odd byte is left, which can't form a sample.
                    if (voice.position + 1 >= pcm.size()) {
                        voice.position = 0;
                        if (voice.playsLeft != 0xFFFFFFFF && --voice.playsLeft == 0)
                            queue.pop_front();
                        else if (pcm.size() < 2)
                            queue.pop_front(); // nothing to repeat
                    }
                }
            }
    }
    for (size_t i = 0; i < samples; ++i) {
        // Two channels at 20000 add up to 40000, which is held at 32767 instead of wrapping to a
        // negative value.
        const int v = std::clamp(sum[i], -32768, 32767);
        out[2 * i] = uint8_t(v & 0xFF);
        out[2 * i + 1] = uint8_t((v >> 8) & 0xFF);
    }
    if (bytes & 1)
        out[bytes - 1] = 0;
    platform::ScaleByWaveVolume(format, out, bytes);
}

// Called without gWaveMixLock, which the mixing thread takes: holding it here could block both
// sides if Stop waits for that thread.
void Deactivate(Session& session) {
    if (session.running) {
        session.running->Stop();
        session.running = nullptr;
    }
}

HANDLE ConfigureInit(const MIXCONFIG* config) {
    if (gSession || !platform::CurrentAudioOutput())
        return nullptr;
    uint16_t channels = 1;
    // The channel count is read only when its flag is set, and anything but 2 becomes mono. The
    // requested sampling rate isn't used.
    if (config && (config->dwFlags & WMIX_CONFIG_CHANNELS))
        channels = config->wChannels == 2 ? 2 : 1;
    gSession = new Session;
    gSession->format = {22050, channels, 16};
    return gSession;
}

UINT OpenChannel(HANDLE handle, int channel, DWORD flags) {
    if (!IsSession(handle))
        return MMSYSERR_INVALHANDLE;
    // The flags are compared as whole values, not tested as bits. For the first two forms channel
    // becomes a count, so a count of 3 opens channels 0 to 2; otherwise it is a single index from
    // 0 to 7.
    if (flags == WMIX_OPENALL)
        channel = kChannels;
    if (flags == WMIX_OPENALL || flags == WMIX_OPENCOUNT) {
        if (channel < 1 || channel > kChannels)
            return MMSYSERR_INVALPARAM;
        for (int i = 0; i < channel; ++i)
            gSession->open[i] = true;
        return MMSYSERR_NOERROR;
    }
    if (channel < 0 || channel >= kChannels)
        return MMSYSERR_INVALPARAM;
    gSession->open[channel] = true;
    return MMSYSERR_NOERROR;
}

UINT Activate(HANDLE handle, BOOL activate) {
    if (!IsSession(handle))
        return MMSYSERR_INVALHANDLE;
    if (!activate) {
        Deactivate(*gSession);
        return MMSYSERR_NOERROR;
    }
    // Activating twice succeeds without starting the output again.
    if (gSession->running)
        return MMSYSERR_NOERROR;
    platform::AudioOutput* output = platform::CurrentAudioOutput();
    if (!output)
        return MMSYSERR_NODRIVER;
    if (!output->Start(gSession->format, &MixWaveMix))
        return MMSYSERR_ALLOCATED;
    // Recorded only after a successful start, so Deactivate never stops an output that something
    // else holds.
    gSession->running = output;
    return MMSYSERR_NOERROR;
}

LPMIXWAVE OpenWave(HANDLE handle, const void* source, HINSTANCE__*, DWORD flags) {
    if (!IsSession(handle) || !source)
        return nullptr;
    // Declared out here because image points into it until the conversion below is done.
    std::vector<uint8_t> file;
    const uint8_t* image = nullptr;
    size_t size = 0;
    // Memory is tested before resource, and with neither flag the source is taken as a file name.
    if (flags & WMIX_MEMORY) {
        const auto* info = static_cast<const MMIOINFO*>(source);
        if (info->fccIOProc != FOURCC_MEM || !info->pchBuffer || info->cchBuffer <= 0)
            return nullptr;
        image = reinterpret_cast<const uint8_t*>(info->pchBuffer);
        size = size_t(info->cchBuffer);
    } else if (flags & WMIX_RESOURCE) {
        const std::vector<uint8_t>* wave = platform::FindProgramWave(static_cast<const char*>(source));
        if (!wave)
            return nullptr;
        image = wave->data();
        size = wave->size();
    } else {
        // A file that can't be read gives null like other bad sources; no exception reaches the
        // caller.
        try {
            file = platform::ReadHostFile(static_cast<const char*>(source));
        } catch (...) {
            return nullptr;
        }
        image = file.data();
        size = file.size();
    }
    platform::WaveImage parsed;
    if (!platform::ParseWaveImage(image, size, parsed) || !platform::IsPlayablePcm(parsed.format))
        return nullptr;
    WAVEFORMATEX mix;
    mix.wFormatTag = WAVE_FORMAT_PCM;
    mix.nChannels = gSession->format.channels;
    mix.nSamplesPerSec = gSession->format.rate;
    mix.wBitsPerSample = 16;
    mix.nBlockAlign = WORD(mix.nChannels * 2);
    mix.nAvgBytesPerSec = mix.nSamplesPerSec * mix.nBlockAlign;
    auto* wave = new MIXWAVE;
    wave->pcm = platform::ConvertPcm(parsed.data, parsed.dataSize, parsed.format, mix);
    gSession->waves.insert(wave);
    return wave;
}

UINT Play(const MIXPLAYPARAMS* params) {
    if (!params || !IsSession(params->hMixSession))
        return MMSYSERR_INVALHANDLE;
    const int channel = params->iChannel;
    // The pointer is looked up in the session's set without being followed, so a freed or foreign
    // wave is refused.
    if (channel < 0 || channel >= kChannels || !gSession->open[channel] || !gSession->waves.count(params->lpMixWave))
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> hold(gWaveMixLock);
    auto& queue = gSession->queues[channel];
    // Also cuts off the wave now playing, as it stays at the front of the queue until it ends.
    if (params->dwFlags & WMIX_CLEARQUEUE)
        queue.clear();
    // wLoops counts repeats after the first play: 0 gives 1 play, 2 gives 3. 0xFFFF becomes the
    // endless mark that the mixer doesn't count down.
    const uint32_t plays = params->wLoops == 0xFFFF ? 0xFFFFFFFF : uint32_t(params->wLoops) + 1;
    queue.push_back({params->lpMixWave, plays});
    return MMSYSERR_NOERROR;
}

UINT FlushChannel(HANDLE handle, int channel, DWORD flags) {
    if (!IsSession(handle))
        return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> hold(gWaveMixLock);
    // With this flag the channel number is ignored, even one out of range. The flushed waves stay
    // loaded and can be played again.
    if (flags & WMIX_ALL) {
        for (auto& queue : gSession->queues)
            queue.clear();
        return MMSYSERR_NOERROR;
    }
    if (channel < 0 || channel >= kChannels)
        return MMSYSERR_INVALPARAM;
    gSession->queues[channel].clear();
    return MMSYSERR_NOERROR;
}

UINT FreeWave(HANDLE handle, LPMIXWAVE wave) {
    if (!IsSession(handle))
        return MMSYSERR_INVALHANDLE;
    if (!gSession->waves.erase(wave))
        return MMSYSERR_INVALPARAM;
    {
        // The voices go before the delete below: once the lock is released, the mixing thread
        // can't reach the wave. Other queued voices keep their order and position.
        std::lock_guard<std::mutex> hold(gWaveMixLock);
        for (auto& queue : gSession->queues)
            queue.erase(std::remove_if(queue.begin(), queue.end(), [wave](const Voice& v) { return v.wave == wave; }),
                        queue.end());
    }
    delete wave;
    return MMSYSERR_NOERROR;
}

void Pump() { ++gPumps; }

UINT CloseSession(HANDLE handle) {
    if (!IsSession(handle))
        return MMSYSERR_INVALHANDLE;
    // The order matters: the output stops, then the session is unhooked under the lock, then
    // memory is freed. A mix still under way finds either the whole session or none.
    Deactivate(*gSession);
    Session* closing = nullptr;
    {
        std::lock_guard<std::mutex> hold(gWaveMixLock);
        closing = std::exchange(gSession, nullptr);
    }
    for (MIXWAVE* wave : closing->waves)
        delete wave;
    delete closing;
    return MMSYSERR_NOERROR;
}

} // namespace

namespace platform {

WaveMixModule* LoadWaveMixModule(const char* name) {
    if (!gWaveMixPresent || !mmsystem_internal::IsLibraryName(name, "wavmix32"))
        return nullptr;
    ++gWaveMixModules;
    return &gWaveMixModule;
}

// A foreign module or one free too many is ignored, so the count stays at 0 or above. A session
// left open isn't closed.
void FreeWaveMixModule(WaveMixModule* module) {
    if (module == &gWaveMixModule && gWaveMixModules > 0)
        --gWaveMixModules;
}

// Finds nothing once the last module has been freed. Names must match exactly, including case, and
// the caller must cast the result back to the entry's own type before calling it.
WaveMixProc WaveMixProcAddress(WaveMixModule* module, const char* name) {
    if (module != &gWaveMixModule || gWaveMixModules == 0 || !name)
        return nullptr;
    struct Entry {
        const char* name;
        WaveMixProc proc;
    };
    static const Entry kEntries[] = {
        {"WaveMixConfigureInit", reinterpret_cast<WaveMixProc>(&ConfigureInit)},
        {"WaveMixOpenChannel", reinterpret_cast<WaveMixProc>(&OpenChannel)},
        {"WaveMixActivate", reinterpret_cast<WaveMixProc>(&Activate)},
        {"WaveMixOpenWave", reinterpret_cast<WaveMixProc>(&OpenWave)},
        {"WaveMixPlay", reinterpret_cast<WaveMixProc>(&Play)},
        {"WaveMixFlushChannel", reinterpret_cast<WaveMixProc>(&FlushChannel)},
        {"WaveMixFreeWave", reinterpret_cast<WaveMixProc>(&FreeWave)},
        {"WaveMixPump", reinterpret_cast<WaveMixProc>(&Pump)},
        {"WaveMixCloseSession", reinterpret_cast<WaveMixProc>(&CloseSession)},
    };
    for (const Entry& entry : kEntries)
        if (std::strcmp(entry.name, name) == 0)
            return entry.proc;
    return nullptr;
}

// Affects later loads only; modules already loaded go on working.
void SetWaveMixPresent(bool present) { gWaveMixPresent = present; }
int LoadedWaveMixModules() { return gWaveMixModules; }
int LiveWaveMixWaves() { return gSession ? int(gSession->waves.size()) : 0; }
int WaveMixPumps() { return gPumps; }

void ResetWaveMix() {
    if (gSession) {
        // An output that is no longer current may be gone, so the pointer is cleared and
        // CloseSession won't call Stop through it.
        if (gSession->running && CurrentAudioOutput() != gSession->running)
            gSession->running = nullptr; // the output went with its test
        CloseSession(gSession);
    }
    gWaveMixPresent = true;
    gWaveMixModules = 0;
    gPumps = 0;
}

} // namespace platform
