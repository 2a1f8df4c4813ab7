/*
 * Plays caller-owned PCM buffers through the installed audio output, one open stream at a time.
 * waveOutWrite appends headers to the stream's queue on the caller's thread; the function given to
 * Start runs Pull on the output's thread, which copies from the head of the queue, marks finished
 * buffers done and reports them. The two sides meet under gLock, while the open handle, the volume
 * and the write refusal are atomics read without it. An output must be installed with
 * SetAudioOutput before a stream can open, and the queue must be empty, played out or reset,
 * before it can close.
 */
#include "platform/mmsystem/WaveOut.h"

#include "platform/mmsystem/AudioOutput.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

struct HWAVEOUT__ {
    platform::AudioFormat format;
    WaveOutProc callback = nullptr;
    DWORD_PTR instance = 0;
    std::deque<WAVEHDR*> queue; // guarded by gLock
    DWORD loopsLeft = 0;        // plays still owed by the looping buffer at the queue's head
    bool paused = false;        // guarded by gLock
};

namespace {

platform::AudioOutput* gOutput = nullptr;
std::atomic<HWAVEOUT> gOpen{nullptr}; // the one open stream
std::mutex gLock;                     // guards gOpen's queue against the output's thread
// Belongs to the device, not to the stream: opening and closing leave it as it is.
std::atomic<DWORD> gVolume{0xFFFFFFFF};
std::atomic<MMRESULT> gWriteRefusal{MMSYSERR_NOERROR};

// Compares the handle without reading through it, so null or a handle already closed can be tested
// too.
bool Valid(HWAVEOUT wave) { return wave && wave == gOpen.load(); }

// The block align must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4.
bool FormatFits(const WAVEFORMATEX& f) {
    return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
           (f.wBitsPerSample == 8 || f.wBitsPerSample == 16) && f.nSamplesPerSec >= 1000 && f.nSamplesPerSec <= 192000 &&
           f.nBlockAlign == f.nChannels * f.wBitsPerSample / 8;
}

// Runs the callback on the calling thread. For WOM_DONE the caller holds gLock, which is not
// recursive, so a callback that called waveOutWrite would lock it twice.
void Notify(HWAVEOUT wave, UINT message, DWORD_PTR param) {
    if (wave->callback)
        wave->callback(wave, message, wave->instance, param, 0);
}

// The plays owed by the buffer now at the head of the queue.
void StartHead(HWAVEOUT wave) {
    wave->loopsLeft = 1;
    if (wave->queue.empty())
        return;
    const WAVEHDR* header = wave->queue.front();
    if ((header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP)) == (WHDR_BEGINLOOP | WHDR_ENDLOOP) && header->dwLoops > 1)
        wave->loopsLeft = header->dwLoops;
}

// The output's thread: copies queued buffers in order, silence after the last one.
void Pull(HWAVEOUT wave, uint8_t* out, size_t bytes) {
    std::lock_guard<std::mutex> hold(gLock);
    size_t done = 0;
    // With buffers of 300 and 500 bytes queued and 400 bytes wanted, the first pass copies 300 and
    // finishes its buffer; the second copies 100 and leaves reserved at 100 for the next call.
    while (!wave->paused && done < bytes && !wave->queue.empty()) {
        WAVEHDR* header = wave->queue.front();
        const size_t left = header->dwBufferLength - header->reserved;
        const size_t n = std::min(left, bytes - done);
        if (n)
            std::memcpy(out + done, header->lpData + header->reserved, n);
        done += n;
        header->reserved += n;
        if (header->reserved >= header->dwBufferLength) {
            // dwLoops = 3 starts loopsLeft at 3: two rewinds bring it down to 1, and the third
            // play ends the buffer. An empty buffer must not rewind, since it adds nothing to done
            // and the loop could spin without end.
            if (wave->loopsLeft > 1 && header->dwBufferLength > 0) {
                if (wave->loopsLeft != 0xFFFFFFFF)
                    --wave->loopsLeft;
                header->reserved = 0;
                continue;
            }
            wave->queue.pop_front();
            StartHead(wave);
            header->reserved = 0;
            // The owner may reuse the buffer as soon as it sees WHDR_DONE, so the play position is
            // cleared before this.
            header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
            Notify(wave, WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
        }
    }
    // 8-bit PCM is unsigned with its middle at 0x80, 16-bit is signed around 0. A paused stream or
    // an empty queue gets its whole request filled here; only the copied bytes are scaled
    // afterwards.
    std::memset(out + done, wave->format.bits == 8 ? 0x80 : 0, bytes - done);
    platform::ScaleByWaveVolume(wave->format, out, done);
}

} // namespace

UINT waveOutGetNumDevs() { return gOutput ? 1 : 0; }

MMRESULT waveOutGetDevCaps(UINT deviceId, WAVEOUTCAPS* caps) {
    if (!gOutput || (deviceId != 0 && deviceId != WAVE_MAPPER))
        return MMSYSERR_BADDEVICEID;
    if (!caps)
        return MMSYSERR_INVALPARAM;
    *caps = WAVEOUTCAPS{};
    caps->szPname = gOutput->Name();
    caps->vDriverVersion = 0x0100;
    caps->wChannels = 2;
    caps->dwFormats = 0xFFF; // every 11, 22 and 44 kHz PCM format
    caps->dwSupport = WAVECAPS_VOLUME | WAVECAPS_LRVOLUME;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutOpen(HWAVEOUT* wave, UINT deviceId, const WAVEFORMATEX* format, WaveOutProc callback, DWORD_PTR instance,
                     DWORD flags) {
    if (!gOutput || (deviceId != 0 && deviceId != WAVE_MAPPER))
        return MMSYSERR_BADDEVICEID;
    if (!format)
        return MMSYSERR_INVALPARAM;
    if ((flags & ~(WAVE_FORMAT_QUERY | CALLBACK_FUNCTION)) != 0)
        return MMSYSERR_INVALFLAG;
    const platform::AudioFormat audio{format->nSamplesPerSec, format->nChannels, format->wBitsPerSample};
    if (!FormatFits(*format) || !gOutput->Supports(audio))
        return WAVERR_BADFORMAT;
    // Answered before the handle and the open stream are looked at, so a query works with a null
    // wave and while another stream is open.
    if (flags & WAVE_FORMAT_QUERY)
        return MMSYSERR_NOERROR;
    if (!wave)
        return MMSYSERR_INVALPARAM;
    if (gOpen)
        return MMSYSERR_ALLOCATED;
    auto* opened = new HWAVEOUT__;
    opened->format = audio;
    if (flags & CALLBACK_FUNCTION) {
        opened->callback = callback;
        opened->instance = instance;
    }
    gOpen = opened;
    if (!gOutput->Start(audio, [opened](uint8_t* out, size_t bytes) { Pull(opened, out, bytes); })) {
        gOpen = nullptr;
        delete opened;
        return MMSYSERR_NODRIVER;
    }
    *wave = opened;
    Notify(opened, WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT wave) {
    if (!Valid(wave))
        return MMSYSERR_INVALHANDLE;
    {
        std::lock_guard<std::mutex> hold(gLock);
        if (!wave->queue.empty())
            return WAVERR_STILLPLAYING;
    }
    if (gOutput)
        gOutput->Stop(); // outside the lock: the output's thread may be waiting for it
    gOpen = nullptr;
    // The stream must still exist here, because Notify takes the callback and instance from it.
    Notify(wave, WOM_CLOSE, 0);
    delete wave;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT wave, WAVEHDR* header, UINT headerSize) {
    if (!Valid(wave))
        return MMSYSERR_INVALHANDLE;
    if (!header || headerSize < sizeof(WAVEHDR) || (!header->lpData && header->dwBufferLength))
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> hold(gLock);
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT wave, WAVEHDR* header, UINT headerSize) {
    if (!Valid(wave))
        return MMSYSERR_INVALHANDLE;
    if (!header || headerSize < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    std::lock_guard<std::mutex> hold(gLock);
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT wave, WAVEHDR* header, UINT headerSize) {
    if (!Valid(wave))
        return MMSYSERR_INVALHANDLE;
    if (!header || headerSize < sizeof(WAVEHDR))
        return MMSYSERR_INVALPARAM;
    // Refused before the header is touched, so its flags stay as they were and the caller can
    // write it again.
    if (const MMRESULT refusal = gWriteRefusal.load())
        return refusal;
    std::lock_guard<std::mutex> hold(gLock);
    if (!(header->dwFlags & WHDR_PREPARED))
        return WAVERR_UNPREPARED;
    if (header->dwFlags & WHDR_INQUEUE)
        return WAVERR_STILLPLAYING;
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    header->reserved = 0;
    wave->queue.push_back(header);
    // Only a buffer that lands at the head sets the loop count; doing it for later ones would
    // restart the count of the buffer being played. Those get theirs when Pull reaches them.
    if (wave->queue.size() == 1)
        StartHead(wave);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutReset(HWAVEOUT wave) {
    if (!Valid(wave))
        return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> hold(gLock);
    while (!wave->queue.empty()) {
        WAVEHDR* header = wave->queue.front();
        wave->queue.pop_front();
        header->reserved = 0;
        header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        Notify(wave, WOM_DONE, reinterpret_cast<DWORD_PTR>(header));
    }
    wave->loopsLeft = 0;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPause(HWAVEOUT wave) {
    if (!Valid(wave))
        return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> hold(gLock);
    wave->paused = true;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT wave) {
    if (!Valid(wave))
        return MMSYSERR_INVALHANDLE;
    std::lock_guard<std::mutex> hold(gLock);
    wave->paused = false;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutGetVolume(HWAVEOUT wave, DWORD* volume) {
    if (wave ? !Valid(wave) : !gOutput)
        return wave ? MMSYSERR_INVALHANDLE : MMSYSERR_NODRIVER;
    if (!volume)
        return MMSYSERR_INVALPARAM;
    *volume = gVolume.load();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutSetVolume(HWAVEOUT wave, DWORD volume) {
    if (wave ? !Valid(wave) : !gOutput)
        return wave ? MMSYSERR_INVALHANDLE : MMSYSERR_NODRIVER;
    gVolume.store(volume);
    return MMSYSERR_NOERROR;
}

namespace platform {

AudioOutput* SetAudioOutput(AudioOutput* output) { return std::exchange(gOutput, output); }

// Left from the low word, right from the high.
void ScaleByWaveVolume(const AudioFormat& format, uint8_t* out, size_t bytes) {
    const DWORD volume = gVolume.load();
    if (volume == 0xFFFFFFFF)
        return;
    const uint32_t sides[2] = {volume & 0xFFFF, volume >> 16};
    const size_t sampleBytes = format.bits / 8;
    for (size_t i = 0, n = 0; i + sampleBytes <= bytes; i += sampleBytes, ++n) {
        // n counts samples from the start of out, so stereo data must begin with a left sample;
        // mono uses the left volume alone.
        const uint32_t gain = sides[format.channels == 2 ? n % 2 : 0];
        if (sampleBytes == 1) {
            // Unsigned samples are scaled about their middle: 228 is 100 above it, and at a gain
            // of 0x8000 becomes 128 + 50 = 178.
            const int v = (int(out[i]) - 128) * int(gain) / 0xFFFF;
            out[i] = uint8_t(v + 128);
        } else {
            const int16_t s = int16_t(out[i] | (out[i + 1] << 8));
            // A gain of 0xFFFF is unity, and 32767 * 65535 still fits in a 32-bit int. At 0x8000 a
            // sample of 10000 becomes 5000.
            const int v = int(s) * int(gain) / 0xFFFF;
            out[i] = uint8_t(v & 0xFF);
            out[i + 1] = uint8_t((v >> 8) & 0xFF);
        }
    }
}
AudioOutput* CurrentAudioOutput() { return gOutput; }

void ResetWaveOut() {
    if (HWAVEOUT open = gOpen.exchange(nullptr)) {
        if (gOutput)
            gOutput->Stop();
        // Stop comes first because Pull changes the same queue. Clearing WHDR_INQUEUE lets the
        // headers be unprepared or written to a later stream; WHDR_DONE is not set, as they did
        // not finish.
        for (WAVEHDR* header : open->queue)
            header->dwFlags &= ~WHDR_INQUEUE;
        delete open;
    }
    gVolume.store(0xFFFFFFFF);
    gWriteRefusal.store(MMSYSERR_NOERROR);
}

void SetWaveOutWriteRefusal(MMRESULT result) { gWriteRefusal.store(result); }

} // namespace platform
