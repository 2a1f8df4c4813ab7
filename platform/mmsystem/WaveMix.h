#pragma once
// The WaveMix library as a run-time component: "WavMix32" is loaded by name and its entries looked
// up by name. A session mixes up to eight channels, each a queue of waves that play one after the
// other, into the audio output (AudioOutput.h) while the session is active.
//
// Contract
// - LoadWaveMixModule("WavMix32") (any case, with or without ".dll") gives a module while the
//   library is present; tests make it absent. Modules are counted. WaveMixProcAddress knows the
//   entries below by their names ("WaveMixConfigureInit", ...).
// - One session at a time; WaveMixConfigureInit gives null while one exists or without an audio
//   output. The mix runs at 22,050 Hz, 16 bits, with the configured channel count (1 or 2).
// - WaveMixOpenWave reads the wave whole and converts it to the mix format, so the source need not
//   stay valid; the wave lives until WaveMixFreeWave or the end of the session. Sources: a host file
//   (WMIX_FILE), a program wave (WMIX_RESOURCE; WaveImage.h), or memory given by an MMIOINFO whose
//   fccIOProc is "MEM " (WMIX_MEMORY).
// - WaveMixPlay queues the wave on an open channel (WMIX_CLEARQUEUE first empties the queue);
//   wLoops 0xFFFF repeats it until flushed, otherwise it plays wLoops + 1 times.
// - WaveMixActivate(TRUE) takes the audio output (MMSYSERR_ALLOCATED while a wave output stream
//   holds it), FALSE gives it back; the queues keep their place meanwhile. WaveMixPump has nothing
//   left to do here: the output's thread mixes.
// - Results are MMSYSERR codes. Main thread only, except the mixing.

#include "platform/mmsystem/MmioInfo.h"
#include "platform/mmsystem/WaveOut.h"

struct HINSTANCE__;

struct MIXCONFIG {
    WORD wSize = 10;
    DWORD dwFlags = 0;  // WMIX_CONFIG_CHANNELS: wChannels is given
    WORD wChannels = 1; // 1 mono, 2 stereo
    WORD wSamplingRate = 0;
};
constexpr DWORD WMIX_CONFIG_CHANNELS = 0x1;

struct MIXWAVE;
using LPMIXWAVE = MIXWAVE*;

struct MIXPLAYPARAMS {
    WORD wSize = 24;
    HANDLE hMixSession = nullptr;
    int iChannel = 0;
    LPMIXWAVE lpMixWave = nullptr;
    HWND hWndNotify = nullptr;
    DWORD dwFlags = 0;
    WORD wLoops = 0;
};

// WaveMixOpenWave sources.
constexpr DWORD WMIX_FILE = 0x1;
constexpr DWORD WMIX_RESOURCE = 0x2;
constexpr DWORD WMIX_MEMORY = 0x4;
// WaveMixPlay flags.
constexpr DWORD WMIX_QUEUEWAVE = 0x0;
constexpr DWORD WMIX_CLEARQUEUE = 0x1;
constexpr DWORD WMIX_HIPRIORITY = 0x4;
// WaveMixOpenChannel / WaveMixFlushChannel flags.
constexpr DWORD WMIX_OPENSINGLE = 0x0;
constexpr DWORD WMIX_OPENALL = 0x1;
constexpr DWORD WMIX_OPENCOUNT = 0x2;
constexpr DWORD WMIX_ALL = 0x1;

using WaveMixConfigureInitProc = HANDLE (*)(const MIXCONFIG* config);
using WaveMixOpenChannelProc = UINT (*)(HANDLE session, int channel, DWORD flags);
using WaveMixActivateProc = UINT (*)(HANDLE session, BOOL activate);
// source: a file or resource name, or an MMIOINFO* with WMIX_MEMORY.
using WaveMixOpenWaveProc = LPMIXWAVE (*)(HANDLE session, const void* source, HINSTANCE__* instance, DWORD flags);
using WaveMixPlayProc = UINT (*)(const MIXPLAYPARAMS* params);
using WaveMixFlushChannelProc = UINT (*)(HANDLE session, int channel, DWORD flags);
using WaveMixFreeWaveProc = UINT (*)(HANDLE session, LPMIXWAVE wave);
using WaveMixPumpProc = void (*)();
using WaveMixCloseSessionProc = UINT (*)(HANDLE session);

namespace platform {

struct WaveMixModule;
using WaveMixProc = void (*)();

WaveMixModule* LoadWaveMixModule(const char* name);
void FreeWaveMixModule(WaveMixModule* module);
WaveMixProc WaveMixProcAddress(WaveMixModule* module, const char* name);

// Tests: presence (ResetWaveMix: present), counts, and the session left behind dropped.
void SetWaveMixPresent(bool present);
int LoadedWaveMixModules();
int LiveWaveMixWaves();
int WaveMixPumps();
void ResetWaveMix();

} // namespace platform
