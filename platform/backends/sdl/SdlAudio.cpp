#include "platform/backends/sdl/SdlAudio.h"

#include "platform/mmsystem/AudioOutput.h"

#include <SDL.h>

#include <memory>
#include <utility>

namespace platform {
namespace {

class SdlAudioOutput final : public AudioOutput {
public:
    ~SdlAudioOutput() override { Stop(); }
    const char* Name() const override { return "SDL Audio Output"; }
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
        want.samples = 1024;
        want.callback = &SdlAudioOutput::Callback;
        want.userdata = this;
        mPull = std::move(pull);
        SDL_AudioSpec have{};
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0); // SDL converts to the card's own format
        if (!mDevice) {
            mPull = nullptr;
            return false;
        }
        SDL_PauseAudioDevice(mDevice, 0);
        return true;
    }
    void Stop() override {
        if (!mDevice)
            return;
        SDL_CloseAudioDevice(mDevice); // waits for a running callback to finish
        mDevice = 0;
        mPull = nullptr;
    }

private:
    static void Callback(void* self, Uint8* stream, int length) {
        auto* output = static_cast<SdlAudioOutput*>(self);
        output->mPull(stream, size_t(length));
    }
    SDL_AudioDeviceID mDevice = 0;
    AudioPull mPull;
};

std::unique_ptr<SdlAudioOutput> gSdlAudio;

} // namespace

bool InstallSdlAudio(std::string* why) {
    if (gSdlAudio)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (why)
            *why = std::string("no sound card: ") + SDL_GetError();
        return false;
    }
    gSdlAudio = std::make_unique<SdlAudioOutput>();
    SetAudioOutput(gSdlAudio.get());
    return true;
}

void RemoveSdlAudio() {
    if (!gSdlAudio)
        return;
    if (CurrentAudioOutput() == gSdlAudio.get())
        SetAudioOutput(nullptr);
    gSdlAudio.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace platform
