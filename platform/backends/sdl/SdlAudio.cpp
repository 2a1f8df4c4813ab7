#include "platform/backends/sdl/SdlAudio.h"
#include "platform/base/TestChannel.h"

#include "platform/base/DebugPrint.h"
#include "platform/mmsystem/AudioOutput.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

// One stream on the device: its samples widened to 16-bit stereo exactly (a mono sample goes to
// both sides), and resampled by SDL when its rate is not the device's.
class StreamFeed {
public:
    StreamFeed(const AudioFormat& format, AudioPull pull) : mFormat(format), mPull(std::move(pull)) {}
    ~StreamFeed() {
        if (mResampler)
            SDL_FreeAudioStream(mResampler);
    }
    StreamFeed(const StreamFeed&) = delete; // owns SDL's resampler
    StreamFeed& operator=(const StreamFeed&) = delete;

    // False when SDL cannot convert the stream's rate.
    bool Prepare() {
        if (mFormat.rate == kSdlAudioFormat.rate)
            return true;
        mResampler = SDL_NewAudioStream(AUDIO_S16LSB, 2, int(mFormat.rate), AUDIO_S16LSB, 2, int(kSdlAudioFormat.rate));
        if (!mResampler)
            DebugPrintOn(TraceChannel::Sound, "SDL audio: %u Hz cannot be played: %s", unsigned(mFormat.rate), SDL_GetError());
        return mResampler != nullptr;
    }

    // Fills `bytes` of the device's format. The output's thread.
    void Fill(uint8_t* out, size_t bytes) {
        const size_t frames = bytes / kSdlAudioFormat.BytesPerFrame();
        if (!mResampler) {
            Widen(frames, out);
            return;
        }
        const size_t ask = size_t(uint64_t(frames) * mFormat.rate / kSdlAudioFormat.rate) + 1;
        mWide.resize(ask * kSdlAudioFormat.BytesPerFrame());
        while (size_t(SDL_AudioStreamAvailable(mResampler)) < bytes) {
            Widen(ask, mWide.data());
            if (SDL_AudioStreamPut(mResampler, mWide.data(), int(mWide.size())) != 0)
                break;
        }
        const int got = SDL_AudioStreamGet(mResampler, out, int(bytes));
        const size_t filled = got > 0 ? size_t(got) : 0;
        std::memset(out + filled, 0, bytes - filled);
    }

private:
    // Pulls `frames` frames of the stream and writes them as 16-bit stereo to `out`.
    void Widen(size_t frames, uint8_t* out) {
        const size_t bytesPerSample = mFormat.bits / 8;
        mSource.resize(frames * mFormat.BytesPerFrame());
        mPull(mSource.data(), mSource.size());
        for (size_t frame = 0; frame < frames; ++frame)
            for (size_t side = 0; side < 2; ++side) {
                const uint8_t* sample =
                    mSource.data() + (frame * mFormat.channels + (mFormat.channels == 2 ? side : 0)) * bytesPerSample;
                const uint16_t value =
                    bytesPerSample == 1 ? uint16_t((int(sample[0]) - 128) * 256) : uint16_t(sample[0] | sample[1] << 8);
                out[4 * frame + 2 * side] = uint8_t(value & 0xFF);
                out[4 * frame + 2 * side + 1] = uint8_t(value >> 8);
            }
    }

    AudioFormat mFormat;
    AudioPull mPull;
    SDL_AudioStream* mResampler = nullptr;
    std::vector<uint8_t> mSource; // the stream's own bytes of one pull
    std::vector<uint8_t> mWide;   // widened before resampling
};

class SdlAudioOutput final : public AudioOutput {
public:
    // `driver`: the name of the audio driver SDL started ("pulseaudio", "alsa", "disk" ...).
    explicit SdlAudioOutput(const char* driver) : mName(std::string("SDL Audio (") + (driver ? driver : "?") + ")") {}
    ~SdlAudioOutput() override {
        if (!mDevice)
            return;
        SDL_CloseAudioDevice(mDevice); // waits for a running callback to finish
        TestSay("audio-output closed");
    }
    SdlAudioOutput(const SdlAudioOutput&) = delete; // the device's callback holds it
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    // Opens SDL's device at kSdlAudioFormat, playing silence; null (with the reason) when it
    // cannot be opened.
    static std::unique_ptr<SdlAudioOutput> Open(std::string* why) {
        SDL_AudioSpec want{};
        want.freq = int(kSdlAudioFormat.rate);
        want.format = AUDIO_S16LSB;
        want.channels = Uint8(kSdlAudioFormat.channels);
        want.samples = SdlAudioBufferFrames(kSdlAudioFormat.rate);
        want.callback = &SdlAudioOutput::Callback;
        SDL_AudioSpec have{};
        auto output = std::make_unique<SdlAudioOutput>(SDL_GetCurrentAudioDriver());
        want.userdata = output.get();
        // SDL converts to the card's own format.
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (!device) {
            if (why)
                *why = std::string("no sound card: the device cannot be opened: ") + SDL_GetError();
            return nullptr;
        }
        output->mDevice = device;
        output->mBuffer = SdlAudioBuffer{have.samples, uint32_t(have.freq)};
        SDL_PauseAudioDevice(device, 0);
        TestSay("audio-output opened");
        return output;
    }

    const char* Name() const override { return mName.c_str(); }
    bool Supports(const AudioFormat& format) const override {
        return (format.channels == 1 || format.channels == 2) && (format.bits == 8 || format.bits == 16) && format.rate > 0;
    }
    bool Start(const AudioFormat& format, AudioPull pull) override {
        if (mFeed || !Supports(format))
            return false;
        auto feed = std::make_unique<StreamFeed>(format, std::move(pull));
        if (!feed->Prepare())
            return false;
        SDL_LockAudioDevice(mDevice);
        mFeed = std::move(feed);
        SDL_UnlockAudioDevice(mDevice);
        return true;
    }
    void Stop() override {
        SDL_LockAudioDevice(mDevice); // waits for a running callback to finish
        std::unique_ptr<StreamFeed> gone = std::move(mFeed);
        SDL_UnlockAudioDevice(mDevice);
    }
    SdlAudioBuffer Buffer() const { return mBuffer; }

private:
    static void Callback(void* self, Uint8* stream, int length) {
        auto* output = static_cast<SdlAudioOutput*>(self);
        if (output->mFeed)
            output->mFeed->Fill(stream, size_t(length));
        else
            std::memset(stream, 0, size_t(length));
    }
    std::string mName;
    SDL_AudioDeviceID mDevice = 0;
    SdlAudioBuffer mBuffer;
    std::unique_ptr<StreamFeed> mFeed; // changed only with the device locked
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
    gSdlAudio = SdlAudioOutput::Open(why);
    if (!gSdlAudio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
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
    gSdlAudio.reset(); // closes the device, and drops a stream still on it
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace platform
