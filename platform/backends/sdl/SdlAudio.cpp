#include "platform/backends/sdl/SdlAudio.h"
#include "platform/base/TestChannel.h"

#include "platform/base/DebugPrint.h"
#include "platform/mmsystem/AudioOutput.h"

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace platform {
namespace {

class SdlAudioOutput final : public AudioOutput {
public:
    // `driver`: the name of the audio driver SDL started ("pulseaudio", "alsa", "disk" ...).
    explicit SdlAudioOutput(const char* driver) : mName(std::string("SDL Audio (") + (driver ? driver : "?") + ")") {}
    ~SdlAudioOutput() override { Stop(); }
    const char* Name() const override { return mName.c_str(); }
    bool Supports(const AudioFormat& format) const override {
        return (format.channels == 1 || format.channels == 2) && (format.bits == 8 || format.bits == 16) && format.rate > 0;
    }
    bool Start(const AudioFormat& format, AudioPull pull) override {
        if (mDevice)
            return false;
        SDL_AudioSpec want{};
        want.freq = int(format.rate);
        want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
        want.channels = Uint8(format.channels);
        want.samples = SdlAudioBufferFrames(format.rate);
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        mPull = std::move(pull); // before the device exists: its thread reads it
        SDL_AudioSpec have{};
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); // SDL converts to the card's own format
        if (!mDevice) {
            DebugPrintOn(TraceChannel::Sound, "SDL audio: the device cannot be opened: %s", SDL_GetError());
            mPull = nullptr;
            return false;
        }
        mBuffer = SdlAudioBuffer{have.samples, uint32_t(have.freq)};
        SDL_PauseAudioDevice(mDevice, 0);
        TestSay("audio-output opened");
        return true;
    }
    void Stop() override {
        if (!mDevice)
            return;
        SDL_CloseAudioDevice(mDevice); // waits for a running callback to finish
        mDevice = 0;
        mPull = nullptr;
        mBuffer = SdlAudioBuffer{};
        TestSay("audio-output closed");
    }
    SdlAudioBuffer Buffer() const { return mBuffer; }

private:
    static void Callback(void* self, Uint8* stream, int length) {
        auto* output = static_cast<SdlAudioOutput*>(self);
        output->mPull(stream, size_t(length));
    }
    std::string mName;
    SDL_AudioDeviceID mDevice = 0;
    AudioPull mPull; // written only while no device is open
    SdlAudioBuffer mBuffer;
};

std::unique_ptr<SdlAudioOutput> gSdlAudio;

} // namespace

uint16_t SdlAudioBufferFrames(uint32_t rate) {
    uint32_t frames = 64;
    while (frames * 2 * 1000 <= uint64_t(rate) * 25 && frames < 8192)
        frames *= 2;
    return uint16_t(frames);
}

SdlAudioBuffer CurrentSdlAudioBuffer() { return gSdlAudio ? gSdlAudio->Buffer() : SdlAudioBuffer{}; }

bool InstallSdlAudio(std::string* why) {
    if (gSdlAudio)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why)
            *why = std::string("no sound card: ") + SDL_GetError();
        return false;
    }
    gSdlAudio = std::make_unique<SdlAudioOutput>(SDL_GetCurrentAudioDriver());
    SetAudioOutput(gSdlAudio.get());
    DebugPrintOn(TraceChannel::Sound, "SDL audio: %s", gSdlAudio->Name());
    return true;
}

bool InstallSdlDiskAudio(const std::string& file, std::string* why) {
    if (gSdlAudio) {
        if (why)
            *why = "an SDL audio output is installed already";
        return false;
    }
    // SDL reads both when its audio subsystem starts.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    return InstallSdlAudio(why);
}

void RemoveSdlAudio() {
    if (!gSdlAudio)
        return;
    if (CurrentAudioOutput() == gSdlAudio.get())
        SetAudioOutput(nullptr);
    gSdlAudio.reset(); // closes a stream still open
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace platform
