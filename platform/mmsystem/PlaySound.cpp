#include "platform/mmsystem/PlaySound.h"

#include "platform/base/HostFiles.h"
#include "platform/mmsystem/AudioOutput.h"
#include "platform/mmsystem/WaveImage.h"

#include <vector>

namespace {

struct Playing {
    HWAVEOUT wave = nullptr;
    WAVEHDR header;
    std::vector<uint8_t> owned; // a file's bytes
};

Playing gPlaying;

void StopPlaying() {
    if (!gPlaying.wave)
        return;
    waveOutReset(gPlaying.wave);
    waveOutUnprepareHeader(gPlaying.wave, &gPlaying.header, sizeof(WAVEHDR));
    waveOutClose(gPlaying.wave);
    gPlaying.wave = nullptr;
    gPlaying.header = WAVEHDR{};
    gPlaying.owned.clear();
}

} // namespace

BOOL PlaySoundA(const char* sound, HMODULE /*module*/, DWORD flags) {
    StopPlaying();
    if (!sound)
        return TRUE;
    std::vector<uint8_t> owned;
    const uint8_t* image = nullptr;
    size_t size = 0;
    if ((flags & SND_RESOURCE) == SND_RESOURCE) {
        const std::vector<uint8_t>* wave = platform::FindProgramWave(sound);
        if (!wave)
            return FALSE;
        image = wave->data();
        size = wave->size();
    } else if (flags & SND_MEMORY) {
        image = reinterpret_cast<const uint8_t*>(sound);
        // The image's own RIFF size says how long it is; anything not starting as one is refused.
        if (image[0] != 'R' || image[1] != 'I' || image[2] != 'F' || image[3] != 'F')
            return FALSE;
        size = 8 + size_t(image[4] | image[5] << 8 | image[6] << 16 | uint32_t(image[7]) << 24);
    } else {
        try {
            owned = platform::ReadHostFile(sound);
        } catch (...) {
            return FALSE;
        }
        image = owned.data();
        size = owned.size();
    }
    platform::WaveImage parsed;
    if (!platform::ParseWaveImage(image, size, parsed) || !platform::IsPlayablePcm(parsed.format))
        return FALSE;
    HWAVEOUT wave = nullptr;
    if (waveOutOpen(&wave, WAVE_MAPPER, &parsed.format, nullptr, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
        return FALSE;
    gPlaying.wave = wave;
    gPlaying.owned = std::move(owned);
    WAVEHDR& header = gPlaying.header;
    header = WAVEHDR{};
    header.lpData = reinterpret_cast<char*>(const_cast<uint8_t*>(parsed.data));
    header.dwBufferLength = parsed.dataSize - parsed.dataSize % parsed.format.nBlockAlign;
    if (flags & SND_LOOP) {
        header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
        header.dwLoops = 0xFFFFFFFF;
    }
    if (waveOutPrepareHeader(wave, &header, sizeof header) != MMSYSERR_NOERROR ||
        waveOutWrite(wave, &header, sizeof header) != MMSYSERR_NOERROR) {
        StopPlaying();
        return FALSE;
    }
    return TRUE;
}

namespace platform {

bool PlaySoundIsSounding() { return gPlaying.wave && !(gPlaying.header.dwFlags & WHDR_DONE); }

void ResetPlaySound() {
    if (!CurrentAudioOutput()) { // the output went with its test; ResetWaveOut drops the stream
        gPlaying.wave = nullptr;
        gPlaying.header = WAVEHDR{};
        gPlaying.owned.clear();
        return;
    }
    StopPlaying();
}

} // namespace platform
