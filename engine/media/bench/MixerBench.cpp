// The software mixer's cost: eight channels mixed for one second of 22,050 Hz output, pumped every
// 16 ms as the multimedia timer does, with the output pulled as the sound card would. The
// "share_of_real_time" counter is the CPU time one second of sound takes, in seconds (0.005 is
// 0.5 % of one processor). The 8-bit case mixes by table, the 16-bit one by saturating addition.
#include "engine/media/SoundMixer.h"
#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/base/Clock.h"
#include "platform/mmsystem/Timer.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void IgnoreReports(int, int, const uint8_t*, int32_t, void**) {}

void MixEightChannelsForOneSecond(benchmark::State& state) {
    const int bits = int(state.range(0));
    platform::SetMultimediaTimerMode(platform::MultimediaTimerMode::Manual);
    platform::ScopedVirtualClock clock;
    platform::VirtualAudioSink sink(&clock.Clock());
    platform::ScopedAudioOutput output(&sink);
    TSoundMixer mixer;
    if (mixer.Open(1, 22050, bits, &IgnoreReports) != 0) {
        state.SkipWithError("the mixer did not open");
        return;
    }
    // Two seconds of sound per channel, so every channel mixes for the whole second.
    const size_t bytes = size_t(22050) * 2 * size_t(bits / 8);
    std::vector<std::vector<uint8_t>> sounds;
    for (int c = 0; c < kMixerChannels; ++c) {
        sounds.emplace_back(bytes);
        for (size_t i = 0; i < bytes; ++i)
            sounds.back()[i] = uint8_t((i * (c + 3)) >> 2);
    }
    for (auto _ : state) {
        for (int c = 0; c < kMixerChannels; ++c)
            mixer.Start(c, sounds[size_t(c)].data(), int32_t(bytes), 0, nullptr);
        for (int ms = 0; ms < 1000; ms += 16) {
            sink.Advance(16);
            platform::RunDueMultimediaTimers();
        }
        mixer.DeliverReports();
        sink.ClearCaptured();
    }
    state.counters["share_of_real_time"] =
        benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    mixer.StopAll();
}
BENCHMARK(MixEightChannelsForOneSecond)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
