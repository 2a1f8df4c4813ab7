// playwave: plays one sound resource of a resource library through the machine's audio output
// (SDL), for trying sounds and the audio path without the game. No window is opened.
//
//   playwave LIBRARY ID
//
// LIBRARY is a path of the machine the programs see (e.g. C:\SOUNDS.ELF; see TSQ_MACHINE_ROOT).
// The sound is looked up in the sound cache like the game does ('IMA ' before 'WAVE'), then its
// PCM is written to the wave output and the program waits until the output has taken all of it.
// Without a sound card it says so and plays through the silent device instead (exit status 3).
// SDL_AUDIODRIVER chooses SDL's audio driver: "disk" writes the output to SDL_DISKAUDIOFILE.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/SoundSample.h"
#include "platform/backends/sdl/SdlAudio.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/mmsystem/WaveOut.h"

namespace {

std::atomic<bool> gDone{false};

void OnWave(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (message == WOM_DONE)
        gDone = true;
}

int Usage(const char* why) {
    std::fprintf(stderr, "playwave: %s\nusage: playwave LIBRARY ID\n", why);
    return 2;
}

// The sound's PCM and its format: a 'WAVE' sound's data chunk, an 'IMA ' sound's decoded PCM.
bool PcmOf(TSoundCacheEntry& entry, const uint8_t** pcm, uint32_t* size, WAVEFORMATEX* format) {
    if (auto* adpcm = dynamic_cast<TAdpcmSound*>(&entry)) {
        *pcm = adpcm->Data();
        *size = adpcm->Size();
        *format = adpcm->Format();
        return true;
    }
    auto& wave = dynamic_cast<TSoundResource&>(entry);
    return ReadWaveFormatFromMemory(*format, wave.Data(), wave.Size()) == 0 &&
           FindWaveData(wave.Data(), wave.Size(), pcm, size) == 0;
}

int PlaySilently(int32_t id) {
    CSoundDevice* device = nullptr;
    if (CreateSoundDevice(&kNoSoundClass, &device) != kSoundOk)
        return Usage("the silent device cannot be made");
    SetChanneledSoundDevice(device);
    SetSoundChannelCount(1);
    int started = 0;
    {
        TSoundPlayer player;
        started = player.PlaySoundId(id, false);
    }
    CloseSoundDevice(&device);
    std::printf("playwave: sound %d %s through the silent device\n", id, started ? "played" : "could not be played");
    return 3;
}

int Play(const char* library, long id) {
    {
        AddLibrary(OpenElfLibrary(library));
        RegisterSoundLoaders();
        // No output format is set: each sound plays in its own ('IMA ' sounds decode to 16 bits),
        // where the cache would otherwise convert it to the output's format.
        std::string why;
        const bool audio = platform::InstallSdlAudio(&why);
        InstallSoundMediaProbe();
        if (!audio) {
            std::fprintf(stderr, "playwave: %s\n", why.c_str());
            return PlaySilently(int32_t(id));
        }

        TSoundHandle handle{int32_t(id)};
        handle.Lock();
        const uint8_t* pcm = nullptr;
        uint32_t size = 0;
        WAVEFORMATEX format;
        if (!PcmOf(handle.Entry(), &pcm, &size, &format)) {
            std::fprintf(stderr, "playwave: sound %ld is not a readable WAVE image\n", id);
            return 1;
        }
        HWAVEOUT wave = nullptr;
        MMRESULT result = waveOutOpen(nullptr, WAVE_MAPPER, &format, nullptr, 0, WAVE_FORMAT_QUERY);
        if (result == MMSYSERR_NOERROR)
            result = waveOutOpen(&wave, WAVE_MAPPER, &format, &OnWave, 0, CALLBACK_FUNCTION);
        if (result != MMSYSERR_NOERROR) {
            std::fprintf(stderr, "playwave: the output refused %u Hz, %u channels, %u bits (error %u)\n",
                         unsigned(format.nSamplesPerSec), unsigned(format.nChannels), unsigned(format.wBitsPerSample),
                         unsigned(result));
            platform::RemoveSdlAudio();
            return PlaySilently(int32_t(id));
        }
        WAVEHDR header;
        header.lpData = reinterpret_cast<char*>(const_cast<uint8_t*>(pcm));
        header.dwBufferLength = size;
        waveOutPrepareHeader(wave, &header, sizeof header);
        waveOutWrite(wave, &header, sizeof header);
        const uint32_t limit = timeGetTime() + 1000 + uint32_t(uint64_t(size) * 1000 / format.nAvgBytesPerSec) * 2;
        while (!gDone && !platform::TimeReached(timeGetTime(), limit))
            Sleep(10);
        Sleep(250); // the output's last block is still on its way out of SDL
        waveOutReset(wave);
        waveOutUnprepareHeader(wave, &header, sizeof header);
        waveOutClose(wave);
        handle.Unlock();
        platform::RemoveSdlAudio();
        if (!gDone) {
            std::fprintf(stderr, "playwave: the output did not finish in time\n");
            return 1;
        }
        std::printf("playwave: played sound %ld (%u bytes at %u Hz)\n", id, unsigned(size), unsigned(format.nSamplesPerSec));
        return 0;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return Usage("a library and a sound id are needed");
    char* end = nullptr;
    const long id = std::strtol(argv[2], &end, 10);
    if (!*argv[2] || *end)
        return Usage("the sound id is a whole number");
    int result = 1;
    try {
        result = Play(argv[1], id);
    } catch (const CException& e) {
        std::fprintf(stderr, "playwave: %s\n", e.what());
    }
    // The exit routine: the cache goes while the libraries behind it are still open.
    EmptySoundCache();
    RemoveAllLibraries();
    return result;
}
