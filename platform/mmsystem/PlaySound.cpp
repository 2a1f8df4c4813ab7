#include "platform/mmsystem/PlaySound.h"

#include "platform/base/HostFiles.h"
#include "platform/mmsystem/AudioOutput.h"
#include "platform/mmsystem/WaveImage.h"

#include <algorithm>
#include <cmath>
#include <map>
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
    if ((flags & SND_NOSTOP) && platform::PlaySoundIsSounding())
        return FALSE;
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

namespace {

// A tone of `hz` for `ms` at 22,050 Hz mono 16-bit, faded in and out over 5 ms (no clicks).
std::vector<uint8_t> ToneImage(double hz, uint32_t ms) {
    constexpr uint32_t kRate = 22050;
    const uint32_t frames = kRate * ms / 1000, fade = kRate / 200;
    std::vector<uint8_t> image(44 + size_t(frames) * 2);
    auto put = [&](size_t at, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            image[at + size_t(i)] = uint8_t(value >> (8 * i));
    };
    const char* tags[] = {"RIFF", "WAVE", "fmt ", "data"};
    const size_t at[] = {0, 8, 12, 36};
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c)
            image[at[i] + size_t(c)] = uint8_t(tags[i][c]);
    put(4, uint32_t(image.size() - 8), 4);
    put(16, 16, 4);
    put(20, WAVE_FORMAT_PCM, 2);
    put(22, 1, 2);
    put(24, kRate, 4);
    put(28, kRate * 2, 4);
    put(32, 2, 2);
    put(34, 16, 2);
    put(40, frames * 2, 4);
    for (uint32_t i = 0; i < frames; ++i) {
        const double edge = std::min({1.0, double(i) / fade, double(frames - i) / fade});
        const long v = std::lround(8000 * edge * std::sin(2 * M_PI * hz * i / kRate));
        put(44 + size_t(i) * 2, uint32_t(uint16_t(int16_t(v))), 2);
    }
    return image;
}

} // namespace

bool PlayMessageBeep(UINT type) {
    struct Tone {
        double hz;
        uint32_t ms;
    };
    Tone tone{880, 100}; // the simple beep
    switch (type & 0xF0) {
    case 0x10: tone = {330, 250}; break; // hand: low and long
    case 0x20: tone = {587, 150}; break; // question
    case 0x30: tone = {523, 200}; break; // exclamation
    case 0x40: tone = {784, 150}; break; // asterisk
    default: break;
    }
    // Played where they lie, so kept for the life of the process and never destroyed: a beep just
    // before the program ends is still being read by the audio thread while statics go.
    static auto& images = *new std::map<uint32_t, std::vector<uint8_t>>;
    std::vector<uint8_t>& image = images[uint32_t(tone.hz)];
    if (image.empty())
        image = ToneImage(tone.hz, tone.ms);
    return PlaySoundA(reinterpret_cast<const char*>(image.data()), nullptr,
                      SND_MEMORY | SND_ASYNC | SND_NODEFAULT | SND_NOSTOP) != FALSE;
}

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
