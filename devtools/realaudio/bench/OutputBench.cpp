// The real output path: the sound layer over SDL's audio device (the disk driver writing to
// /dev/null in real time, on SDL's thread), the mixer's timer on its own thread.
//
// - MixEightChannelsThroughTheOutput: eight channels sounding for one second of audio through the
//   mixer device (CCrvnSound) or DirectSound, and the same second with none; "share_of_real_time"
//   is the process's CPU time over the second (0.001 is 0.1 % of one core), every thread included:
//   mixing, the wave output's pull, SDL's own work and the device's servicing every 16 ms.
// - PlayToFirstSamples: the time from a device Play to the moment the sound's first sample would
//   leave the device: until the pull hands it to SDL, plus its place in that block, plus one
//   device buffer still ahead of it. On an idle output, and while another channel sounds (the
//   mixer then adds the sound to the next buffer of its ring that is not yet written).
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/SoundMixer.h"
#include "engine/media/SoundSample.h"
#include "platform/backends/sdl/SdlAudio.h"
#include "platform/mmsystem/AudioOutput.h"
#include "platform/mmsystem/Timer.h"

#include <benchmark/benchmark.h>

#include "platform/base/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kRate = 22050;

std::vector<uint8_t> ToneWave(uint32_t ms, int amplitude, double hz) {
    const uint32_t frames = kRate * ms / 1000;
    std::vector<uint8_t> image(44 + size_t(frames) * 2);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            image[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    auto put16 = [&](size_t at, uint16_t v) {
        image[at] = uint8_t(v);
        image[at + 1] = uint8_t(v >> 8);
    };
    std::memcpy(&image[0], "RIFF", 4);
    put32(4, uint32_t(image.size() - 8));
    std::memcpy(&image[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, kRate);
    put32(28, kRate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(&image[36], "data", 4);
    put32(40, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        // Never 0, so the sound is told from silence from its first sample on.
        int v = int(std::lround(amplitude * std::sin(2 * M_PI * hz * i / kRate)));
        v = v >= 0 ? std::max(v, 1) : v;
        put16(44 + size_t(i) * 2, uint16_t(int16_t(v)));
    }
    return image;
}

class WaveOfBlock final : public TSoundSample {
public:
    explicit WaveOfBlock(const std::vector<uint8_t>& image) : TSoundSample(false, 0), mImage(image) {}
    bool HasData() const override { return true; }
    void ReleaseData() override {}
    int PlayOn(CSoundDevice& device, int channel, int flags) override { return device.PlayMemory(this, channel, flags); }
    const uint8_t* Data() const override { return mImage.data(); }
    uint32_t Size() const override { return uint32_t(mImage.size()); }

private:
    const std::vector<uint8_t>& mImage;
};

// Passes the SDL output through, noting when a block first carries a sample at least `loud`.
class WatchedOutput final : public platform::AudioOutput {
public:
    explicit WatchedOutput(platform::AudioOutput* inner) : mInner(inner) {}
    const char* Name() const override { return mInner->Name(); }
    bool Supports(const platform::AudioFormat& format) const override { return mInner->Supports(format); }
    bool Start(const platform::AudioFormat& format, platform::AudioPull pull) override {
        return mInner->Start(format, [this, format, pull](uint8_t* out, size_t bytes) {
            pull(out, bytes);
            if (!mArmed.load() || format.bits != 16)
                return;
            const size_t frame = format.BytesPerFrame();
            for (size_t i = 0; i + 1 < bytes; i += frame)
                if (std::abs(int(int16_t(out[i] | out[i + 1] << 8))) >= mLoud) {
                    mFirstFrame = double(i / frame) / format.rate;
                    mSeen = Clock::now().time_since_epoch().count();
                    mArmed = false;
                    return;
                }
        });
    }
    void Stop() override { mInner->Stop(); }
    void Arm(int loud) {
        mLoud = loud;
        mSeen = 0;
        mArmed = true;
    }
    // Seconds into the block where the loud sample sits; when it was pulled (0: not yet).
    double FirstFrame() const { return mFirstFrame; }
    int64_t Seen() const { return mSeen.load(); }

private:
    platform::AudioOutput* mInner;
    std::atomic<bool> mArmed{false};
    std::atomic<int64_t> mSeen{0};
    std::atomic<double> mFirstFrame{0};
    int mLoud = 0;
};

struct RealOutput {
    bool ok = false;
    std::string why;
    RealOutput() {
        ok = platform::InstallSdlDiskAudio("/dev/null", &why);
        platform::SetMultimediaTimerMode(platform::MultimediaTimerMode::Threads);
        SetSoundFormat(nullptr, 1, int(kRate), 16);
        gSkipToWaveData = 0;
        gSoundActive = 1;
    }
    ~RealOutput() { platform::RemoveSdlAudio(); }
};

const TSoundDeviceClass& DeviceOf(const benchmark::State& state) {
    return state.range(0) == 5 ? kDirectSoundClass : kCrvnSoundClass;
}

// The device the benchmark plays through, over the real output, with eight channels.
struct OpenDevice {
    CSoundDevice* device = nullptr;
    explicit OpenDevice(const TSoundDeviceClass& deviceClass) {
        if (CreateSoundDevice(&deviceClass, &device) != kSoundOk)
            return;
        SetChanneledSoundDevice(device);
        SetSoundChannelCount(8);
    }
    ~OpenDevice() {
        SetChanneledSoundDevice(nullptr);
        CloseSoundDevice(&device);
    }
    // Services the device every `everyMs` (the latency is watched to the millisecond; the cost is
    // taken with the mixer timer's period, the program's idle loop being no busier).
    template <class Done>
    void ServiceUntil(Done done, Clock::time_point end, uint32_t everyMs = 1) {
        while (!done() && Clock::now() < end) {
            device->Service();
            Sleep(everyMs);
        }
    }
};

void MixEightChannelsThroughTheOutput(benchmark::State& state) {
    RealOutput output;
    if (!output.ok) {
        state.SkipWithError(output.why.c_str());
        return;
    }
    OpenDevice open(DeviceOf(state));
    if (!open.device) {
        state.SkipWithError("the device did not open");
        return;
    }
    const std::vector<uint8_t> tone = ToneWave(1500, 3000, 440);
    double cpuSeconds = 0;
    for (auto _ : state) {
        for (int c = 0; c < int(state.range(1)); ++c)
            open.device->Play(new WaveOfBlock(tone), c, 0);
        const std::clock_t before = std::clock(); // every thread of the process
        open.ServiceUntil([] { return false; }, Clock::now() + std::chrono::seconds(1), kMixerTimerMs);
        cpuSeconds += double(std::clock() - before) / CLOCKS_PER_SEC;
        open.device->Stop(kAllChannels);
    }
    state.counters["share_of_real_time"] = cpuSeconds / double(state.iterations());
}
// Arguments: the device (4 the mixer, 5 DirectSound), the channels sounding (0: the idle output's
// own cost, to take from the cost with eight).
BENCHMARK(MixEightChannelsThroughTheOutput)
    ->Args({4, 0})
    ->Args({4, 8})
    ->Args({5, 0})
    ->Args({5, 8})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void PlayToFirstSamples(benchmark::State& state) {
    RealOutput output;
    if (!output.ok) {
        state.SkipWithError(output.why.c_str());
        return;
    }
    WatchedOutput watched(platform::CurrentAudioOutput());
    platform::ScopedAudioOutput install(&watched);
    const bool busy = state.range(1) != 0;
    OpenDevice open(DeviceOf(state));
    if (!open.device) {
        state.SkipWithError("the device did not open");
        return;
    }
    const std::vector<uint8_t> quiet = ToneWave(60000, 200, 220); // under the watch's threshold
    const std::vector<uint8_t> loud = ToneWave(300, 20000, 880);
    if (busy)
        open.device->Play(new WaveOfBlock(quiet), 0, 0);
    double worst = 0;
    uint32_t phase = 0;
    for (auto _ : state) {
        Sleep(37 + (phase++ * 13) % 50); // starts at every point of the output's cycle
        watched.Arm(10000);
        const auto play = Clock::now();
        open.device->Play(new WaveOfBlock(loud), 1, 0);
        open.ServiceUntil([&] { return watched.Seen() != 0; }, play + std::chrono::seconds(2));
        if (!watched.Seen()) {
            state.SkipWithError("the sound never reached the output");
            break;
        }
        const platform::SdlAudioBuffer buffer = platform::CurrentSdlAudioBuffer();
        const double pulled = double(watched.Seen() - play.time_since_epoch().count()) * Clock::period::num / Clock::period::den;
        const double latency = pulled + watched.FirstFrame() + double(buffer.frames) / buffer.rate;
        worst = std::max(worst, latency);
        state.SetIterationTime(latency);
        open.device->Stop(1);
        open.ServiceUntil([] { return false; }, Clock::now() + std::chrono::milliseconds(busy ? 50 : 400));
    }
    const platform::SdlAudioBuffer buffer = platform::CurrentSdlAudioBuffer();
    state.counters["worst_ms"] = worst * 1000;
    state.counters["device_buffer_ms"] = buffer.rate ? 1000.0 * buffer.frames / buffer.rate : 0;
}
// Arguments: the device (4 the mixer, 5 DirectSound), whether another channel sounds meanwhile.
BENCHMARK(PlayToFirstSamples)
    ->Args({4, 0})
    ->Args({4, 1})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Iterations(20)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
