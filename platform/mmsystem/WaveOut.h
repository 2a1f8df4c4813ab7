#pragma once
// Wave output: the calls the sound layer makes to play PCM through the machine's audio output.
// One output device (id 0, also reached as the wave mapper) exists while an audio output is
// installed (AudioOutput.h); without one the machine has no wave device and every open fails.
//
// Contract
// - Buffers (WAVEHDR) are the caller's: prepare, write, wait for WHDR_DONE (or the WOM_DONE
//   callback), unprepare. The bytes must stay valid from the write until the buffer is done.
// - Buffers play in the order written. A buffer is done when its last byte has been handed to the
//   output; the callback then runs on the output's thread (the audio thread with SDL, the test's
//   thread headless). The callback must not call any waveOut function: it may only record or post.
// - Reset marks every queued buffer done (their callbacks run on the caller's thread before Reset
//   returns); Close refuses with WAVERR_STILLPLAYING while buffers are queued.
// - Volumes pack left in the low word and right in the high word, each 0..0xFFFF; the volume of
//   device 0 (null handle) scales every open stream.
// - A buffer with WHDR_BEGINLOOP | WHDR_ENDLOOP plays dwLoops times (0 counts as once;
//   0xFFFFFFFF is as good as endless) before it is done; an empty buffer is done at once.
// - A paused stream plays silence and keeps its buffers until waveOutRestart.
// - Any thread may call; each call is atomic with respect to the output's thread. A buffer's
//   flags may be read on any thread while the output writes them (WHDR_DONE is polled).

#include "platform/base/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <string>

using DWORD_PTR = uintptr_t;
using MMRESULT = UINT;

struct HWAVEOUT__;
using HWAVEOUT = HWAVEOUT__*;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = 0xFFFFFFFF;
constexpr WORD WAVE_FORMAT_PCM = 1;

// waveOutOpen flags.
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001; // only ask whether the format can be played
constexpr DWORD CALLBACK_NULL = 0x00000;
constexpr DWORD CALLBACK_FUNCTION = 0x30000;

// Callback messages.
constexpr UINT WOM_OPEN = 0x3BB;
constexpr UINT WOM_CLOSE = 0x3BC;
constexpr UINT WOM_DONE = 0x3BD; // param1: the WAVEHDR*

// WAVEHDR flags.
constexpr DWORD WHDR_DONE = 0x01;
constexpr DWORD WHDR_PREPARED = 0x02;
constexpr DWORD WHDR_BEGINLOOP = 0x04;
constexpr DWORD WHDR_ENDLOOP = 0x08;
constexpr DWORD WHDR_INQUEUE = 0x10;

// WAVEOUTCAPS support bits.
constexpr DWORD WAVECAPS_VOLUME = 0x0004;
constexpr DWORD WAVECAPS_LRVOLUME = 0x0008;

// 18 bytes in files: format tag, channels, samples per second, average bytes per second, block
// align, bits per sample, extra size.
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
    bool operator==(const WAVEFORMATEX&) const = default;
};

// A DWORD that one thread may write while another reads it: the flags of a buffer, which the
// output's thread sets while the writer polls them. Reads and writes are whole and ordered.
class TAtomicDword {
public:
    TAtomicDword(DWORD value = 0) : mValue(value) {}
    TAtomicDword(const TAtomicDword& other) : mValue(other.mValue.load()) {}
    TAtomicDword& operator=(const TAtomicDword& other) {
        mValue.store(other.mValue.load());
        return *this;
    }
    TAtomicDword& operator=(DWORD value) {
        mValue.store(value);
        return *this;
    }
    operator DWORD() const { return mValue.load(); }
    TAtomicDword& operator|=(DWORD bits) {
        mValue.fetch_or(bits);
        return *this;
    }
    TAtomicDword& operator&=(DWORD bits) {
        mValue.fetch_and(bits);
        return *this;
    }

private:
    std::atomic<DWORD> mValue;
};

struct WAVEHDR {
    char* lpData = nullptr;
    DWORD dwBufferLength = 0;
    DWORD dwBytesRecorded = 0;
    DWORD_PTR dwUser = 0;
    TAtomicDword dwFlags = 0;
    DWORD dwLoops = 0;
    WAVEHDR* lpNext = nullptr;
    DWORD_PTR reserved = 0; // bytes already played, while queued
};

struct WAVEOUTCAPS {
    WORD wMid = 0;
    WORD wPid = 0;
    DWORD vDriverVersion = 0; // high byte major, low byte minor
    std::string szPname;
    DWORD dwFormats = 0;
    WORD wChannels = 0;
    DWORD dwSupport = 0;
};

using WaveOutProc = void (*)(HWAVEOUT wave, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

// 1 while an audio output is installed, else 0.
UINT waveOutGetNumDevs();
// MMSYSERR_BADDEVICEID for an id other than 0 or WAVE_MAPPER, or without an output.
MMRESULT waveOutGetDevCaps(UINT deviceId, WAVEOUTCAPS* caps);
// Opens the device for the PCM format (8 or 16 bits, 1 or 2 channels, a rate the output takes):
// WAVERR_BADFORMAT otherwise; with WAVE_FORMAT_QUERY only the answer, no handle. One stream at a
// time: MMSYSERR_ALLOCATED while another is open. An output that cannot start gives
// MMSYSERR_NODRIVER. With CALLBACK_FUNCTION, `callback` receives WOM_OPEN before this returns.
MMRESULT waveOutOpen(HWAVEOUT* wave, UINT deviceId, const WAVEFORMATEX* format, WaveOutProc callback, DWORD_PTR instance,
                     DWORD flags);
// WAVERR_STILLPLAYING while buffers are queued; WOM_CLOSE, then the handle is gone.
MMRESULT waveOutClose(HWAVEOUT wave);
MMRESULT waveOutPrepareHeader(HWAVEOUT wave, WAVEHDR* header, UINT headerSize);
// WAVERR_STILLPLAYING while the buffer is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT wave, WAVEHDR* header, UINT headerSize);
// WAVERR_UNPREPARED for a buffer not prepared; queues it (clearing WHDR_DONE).
MMRESULT waveOutWrite(HWAVEOUT wave, WAVEHDR* header, UINT headerSize);
MMRESULT waveOutReset(HWAVEOUT wave);
// Pause holds the stream (silence plays, nothing is consumed) until Restart.
MMRESULT waveOutPause(HWAVEOUT wave);
MMRESULT waveOutRestart(HWAVEOUT wave);
// A null handle means device 0.
MMRESULT waveOutGetVolume(HWAVEOUT wave, DWORD* volume);
MMRESULT waveOutSetVolume(HWAVEOUT wave, DWORD volume);

namespace platform {
// Closes every open stream without callbacks, puts the volume back to full and ends any refusal
// (tests).
void ResetWaveOut();
// Makes every waveOutWrite answer `result` without queueing (MMSYSERR_NOERROR: writes work
// again), as a driver that has run out of room would (tests).
void SetWaveOutWriteRefusal(MMRESULT result);
} // namespace platform
