#pragma once
// PlaySoundA: the system's one-sound player. It plays a RIFF WAVE image from memory, a file or a
// program resource through the wave output, one sound at a time; each call stops the sound before
// it. It needs the wave output for itself while a sound plays (or has played and not been
// stopped): another waveOutOpen meanwhile gets MMSYSERR_ALLOCATED.
//
// Contract
// - SND_MEMORY: `sound` is the image; it must stay valid until the sound is stopped (the bytes
//   are played where they lie). SND_FILENAME: a host path, read whole. SND_RESOURCE: a program
//   wave (WaveImage.h: FindProgramWave). Otherwise the name is taken as a file.
// - A null `sound` stops whatever plays and answers TRUE.
// - SND_LOOP plays until the next call. Without SND_ASYNC the sound is still started and left
//   playing (nothing here waits for sound).
// - FALSE when the image cannot be read, is not playable PCM, or the output refuses it; SND_NODEFAULT
//   is accepted (no default sound is ever played instead).
// - SND_NOSTOP: while a sound is sounding nothing is stopped and the answer is FALSE.
// - Main thread only.

#include "platform/mmsystem/WaveOut.h"

struct HINSTANCE__;
using HMODULE = HINSTANCE__*;

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_MEMORY = 0x0004;
constexpr DWORD SND_LOOP = 0x0008;
constexpr DWORD SND_NOSTOP = 0x0010;
constexpr DWORD SND_FILENAME = 0x00020000;
constexpr DWORD SND_RESOURCE = 0x00040004;

BOOL PlaySoundA(const char* sound, HMODULE module, DWORD flags);

namespace platform {
// True while PlaySoundA's sound is sounding (not yet played out, or looping).
bool PlaySoundIsSounding();
// Stops the sound and gives the wave output back (tests).
void ResetPlaySound();
// The system's beep of a message-box kind (MB_ICONHAND, MB_ICONQUESTION, MB_ICONEXCLAMATION,
// MB_ICONASTERISK; anything else, 0xFFFFFFFF included, is the simple beep): a short tone of its
// own pitch through PlaySoundA with SND_NOSTOP, so it never cuts a sound already playing and is
// left out while the wave output is another player's. True when it sounds.
bool PlayMessageBeep(UINT type);
} // namespace platform
