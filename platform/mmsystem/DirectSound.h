#pragma once
// The DirectSound library as a run-time component: the program loads "DSound" by name and looks
// up DirectSoundCreate, which gives a device object; the device makes a primary buffer (playing
// it keeps the output running) and secondary buffers that hold one sound each and are mixed into
// the output while they play. Everything sounds through the audio output (AudioOutput.h), which
// the device takes while its primary buffer plays: a wave output stream open meanwhile makes the
// primary's Play fail, and the other way round.
//
// Contract
// - LoadDirectSoundModule("DSound") (any case, with or without ".dll") gives a module while the
//   library is present; tests make it absent. Modules are counted. DirectSoundProcAddress knows
//   "DirectSoundCreate" (a DirectSoundCreateProc).
// - DirectSoundCreate gives DSERR_NODRIVER without an audio output. Objects are counted
//   (AddRef/Release); a buffer keeps its device alive.
// - The output is mixed at 22,050 Hz, 16 bits, stereo; a secondary buffer may hold any PCM that
//   WaveImage.h calls playable and is converted when it is unlocked. A buffer plays from its
//   start; without DSBPLAY_LOOPING it stops by itself at its end (GetStatus then no longer says
//   DSBSTATUS_PLAYING).
// - The device's calls run on the main thread; the mixing runs on the output's thread.

#include "platform/mmsystem/WaveOut.h"

#include <cstdint>

using HRESULT = int32_t;

constexpr HRESULT DS_OK = 0;
constexpr HRESULT DSERR_GENERIC = HRESULT(0x80004005);
constexpr HRESULT DSERR_INVALIDPARAM = HRESULT(0x80070057);
constexpr HRESULT DSERR_OUTOFMEMORY = HRESULT(0x8007000E);
constexpr HRESULT DSERR_ALLOCATED = HRESULT(0x8878000A);
constexpr HRESULT DSERR_BADFORMAT = HRESULT(0x88780064);
constexpr HRESULT DSERR_NODRIVER = HRESULT(0x88780078);
constexpr HRESULT DSERR_PRIOLEVELNEEDED = HRESULT(0x88780046);

constexpr DWORD DSSCL_NORMAL = 1;

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_STATIC = 0x00000002;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;

constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;

struct DSBUFFERDESC {
    DWORD dwSize = 20;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0; // 0 for the primary buffer
    DWORD dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr; // null for the primary buffer
};

class IDirectSoundBuffer {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // Only from offset 0 is a buffer locked whole; the second part is then empty.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** part1, DWORD* bytes1, void** part2, DWORD* bytes2, DWORD flags) = 0;
    virtual HRESULT Unlock(void* part1, DWORD bytes1, void* part2, DWORD bytes2) = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};

class IDirectSound {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) = 0;

protected:
    virtual ~IDirectSound() = default;
};

// guid: null for the default device.
using DirectSoundCreateProc = HRESULT (*)(const void* guid, IDirectSound** device, void* outer);

namespace platform {

struct DirectSoundModule;
using DirectSoundProc = void (*)();

DirectSoundModule* LoadDirectSoundModule(const char* name);
void FreeDirectSoundModule(DirectSoundModule* module);
DirectSoundProc DirectSoundProcAddress(DirectSoundModule* module, const char* name);

// Test settings; ResetDirectSound puts back the defaults (present, nothing failing) and drops every
// object a test left.
struct DirectSoundFaults {
    bool create = false;           // DirectSoundCreate fails
    bool cooperativeLevel = false; // SetCooperativeLevel fails
    bool primaryBuffer = false;    // CreateSoundBuffer of the primary fails
    bool secondaryBuffer = false;  // CreateSoundBuffer of a secondary fails
};
void SetDirectSoundPresent(bool present);
void SetDirectSoundFaults(const DirectSoundFaults& faults);
int LoadedDirectSoundModules();
// Device and buffer objects alive (tests check that nothing leaks).
int LiveDirectSoundObjects();
void ResetDirectSound();

} // namespace platform
