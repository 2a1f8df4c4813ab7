// The software mixer and its device: the mixed bytes, the client report sequence, the queue
// limits, stopping, activation, the window-timer fallback, and the real timer thread whose
// reports reach the main thread only.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/media/SoundMixer.h"
#include "engine/media/SoundSample.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "engine/stage/SystemProbes.h"
#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/base/Clock.h"
#include "platform/machine/SystemInfo.h"
#include "platform/mmsystem/Timer.h"
#include "platform/testing/RealTime.h"
#include "platform/user/Messages.h"

using namespace test_devices;

namespace {

struct ClientReport {
    int code;
    int channel;
    void* sample;
    bool operator==(const ClientReport&) const = default;
};

std::vector<ClientReport> gClientReports;

void RecordClient(int code, int channel, const uint8_t*, int32_t, void** slot) {
    gClientReports.push_back({code, channel, *slot});
}

// 8,000 Hz mono 8-bit output: buffers of 1,000 bytes, each 125 ms of sound.
class MixerTest : public testing::Test {
protected:
    void SetUp() override { gClientReports.clear(); }
    // One timer period of output, then the timer's due ticks.
    void Tick(uint32_t ms = kMixerTimerMs) {
        sink.Advance(ms);
        platform::RunDueMultimediaTimers();
    }
    platform::ScopedVirtualClock clock;
    platform::VirtualAudioSink sink{&clock.Clock()};
    platform::ScopedAudioOutput output{&sink};
};

std::vector<uint8_t> Ramp(size_t size, int start, int step, int span) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(start + int(i % size_t(span)) * step);
    return bytes;
}

struct MixCase {
    const char* name;
    int bits;
    int a, b, expected;
};

class MixSamplesTable : public testing::TestWithParam<MixCase> {};

TEST_P(MixSamplesTable, AddsAndClips) {
    const MixCase& c = GetParam();
    if (c.bits == 8) {
        uint8_t destination = uint8_t(c.a);
        const uint8_t source = uint8_t(c.b);
        TSoundMixer::MixSamples(&destination, &source, 1, 8);
        EXPECT_EQ(destination, c.expected);
    } else {
        uint8_t destination[2] = {uint8_t(c.a & 0xFF), uint8_t((c.a >> 8) & 0xFF)};
        const uint8_t source[2] = {uint8_t(c.b & 0xFF), uint8_t((c.b >> 8) & 0xFF)};
        TSoundMixer::MixSamples(destination, source, 2, 16);
        EXPECT_EQ(int16_t(destination[0] | destination[1] << 8), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, MixSamplesTable,
                         testing::Values(MixCase{"FullScaleClipsHigh", 8, 255, 255, 255}, MixCase{"ZerosClipLow", 8, 0, 0, 0},
                                         MixCase{"MidpointsStay", 8, 128, 128, 128},
                                         MixCase{"AddsAboutMidpoint", 8, 200, 100, 172},
                                         MixCase{"SixteenClipsHigh", 16, 30000, 10000, 32767},
                                         MixCase{"SixteenClipsLow", 16, -30000, -10000, -32768},
                                         MixCase{"SixteenAdds", 16, 1000, -250, 750}),
                         [](const auto& info) { return info.param.name; });

TEST(MixSamples, OtherWidthsLeaveTheDestination) {
    uint8_t destination[4] = {1, 2, 3, 4};
    const uint8_t source[4] = {9, 9, 9, 9};
    TSoundMixer::MixSamples(destination, source, 4, 24);
    EXPECT_EQ(std::vector<uint8_t>(destination, destination + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

// Two channels: A (4,500 bytes) fills the three buffers Start mixes and part of the fourth; B,
// started on channel 1 with the loop flag (which this mixer does not honour), joins in the fourth.
TEST_F(MixerTest, MixesTwoChannelsToTheExactBytes) {
    SetSoundFormat(nullptr, 1, 8000, 8);
    CSoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&kCrvnSoundClass, &device), kSoundOk);
    ReportLog log;
    device->SetNotifyProc(&ReportLog::Proc);
    ASSERT_EQ(device->SetChannelCount(8), kSoundOk);
    ASSERT_EQ(gSoundMixer->BufferSize(), 1000);
    const std::vector<uint8_t> a = Ramp(4500, 100, 3, 40);
    const std::vector<uint8_t> b = Ramp(700, 90, 5, 30);
    ASSERT_EQ(device->Play(new TWaveSample(a.data(), uint32_t(a.size()), false, 0), 0, 0), kSoundOk);
    ASSERT_EQ(device->Play(new TWaveSample(b.data(), uint32_t(b.size()), false, 0), 1, kPlayLoop), kSoundOk);
    for (int i = 0; i < 60; ++i) // 960 ms
        Tick();
    device->Service();

    std::vector<uint8_t> expected(a.begin(), a.begin() + 3000); // the three buffers of Start
    for (size_t i = 0; i < 1000; ++i) {
        const int sum = a[3000 + i] + (i < b.size() ? b[i] : 128);
        expected.push_back(uint8_t(std::clamp(sum - 128, 0, 255)));
    }
    for (size_t i = 0; i < 500; ++i)
        expected.push_back(a[4000 + i]);
    expected.resize(expected.size() + 500, 0x80);
    const std::vector<uint8_t>& played = sink.Captured();
    ASSERT_GE(played.size(), expected.size() + 1000);
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + ptrdiff_t(expected.size())), expected);
    EXPECT_TRUE(std::all_of(played.begin() + ptrdiff_t(expected.size()), played.end(), [](uint8_t v) { return v == 0x80; }))
        << "silence once both have ended; B played once";
    EXPECT_EQ(log.Codes(),
              (std::vector<int>{kSoundStarted, kSoundStarted, kSoundReleased, kSoundFinished, kSoundReleased, kSoundFinished}));
    EXPECT_FALSE(gSoundMixer->IsRunning()) << "a full turn of silent buffers ends the output";
    EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
}

// Sound resources hold whole RIFF images; with skipping off (as the shell has it) the mixer still
// plays only the "data" chunk, never the header.
TEST_F(MixerTest, NeverMixesARiffHeader) {
    SetSoundFormat(nullptr, 1, 8000, 8);
    gSkipToWaveData = 0;
    CSoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&kCrvnSoundClass, &device), kSoundOk);
    device->SetChannelCount(8);
    const std::vector<uint8_t> data = Ramp(300, 60, 1, 100);
    const std::vector<uint8_t> image =
        wave_fixtures::Riff({{"fmt ", wave_fixtures::PcmFmt(1, 8000, 8)}, {"LIST", {1, 2, 3}}, {"data", data}});
    ASSERT_EQ(device->Play(new TWaveSample(image.data(), uint32_t(image.size()), false, 0), 0, 0), kSoundOk);
    Tick(125);
    const std::vector<uint8_t>& played = sink.Captured();
    ASSERT_GE(played.size(), 1000u);
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + 300), data);
    EXPECT_EQ(played[300], 0x80);
    // A RIFF image without a data chunk has nothing to play: refused.
    const std::vector<uint8_t> headerOnly = wave_fixtures::Riff({{"fmt ", wave_fixtures::PcmFmt(1, 8000, 8)}});
    ReportLog log;
    device->SetNotifyProc(&ReportLog::Proc);
    EXPECT_EQ(device->Play(new TWaveSample(headerOnly.data(), uint32_t(headerOnly.size()), false, 0), 1, 0), kSoundFailed);
    EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundReleased}));
    EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
}

// The timer's pump holds its reports for the main thread; these tests hand them over after each
// tick, as the device's Service does.
class RawMixer : public MixerTest {
protected:
    void SetUp() override {
        MixerTest::SetUp();
        ASSERT_EQ(mixer.Open(1, 8000, 8, &RecordClient), kSoundOk);
    }
    void Tick(uint32_t ms = kMixerTimerMs) {
        MixerTest::Tick(ms);
        mixer.DeliverReports();
    }
    TSoundMixer mixer;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(5000, 0x90);
    int s1 = 1, s2 = 2, s3 = 3;
};

TEST_F(RawMixer, ShortSoundOnSilentOutputCountsDownInStart) {
    ASSERT_EQ(mixer.Start(0, bytes.data(), 200, 0, &s1), 0);
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{3, 0, &s1}, {1, 0, &s1}}));
    EXPECT_EQ(mixer.IsIdle(0), 1) << "three mixes in Start counted the state down";
    gClientReports.clear();
    Tick(125); // buffer 0 played; the next tick pumps
    Tick();
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{2, 0, &s1}, {4, 0, nullptr}}));
    gClientReports.clear();
    mixer.Pump();
    EXPECT_TRUE(gClientReports.empty()) << "no report twice";
}

TEST_F(RawMixer, QueuedSoundStartsInTheMixWhereTheFirstEnds) {
    const std::vector<uint8_t> first(3500, 0x90), second(800, 0x70);
    ASSERT_EQ(mixer.Start(2, first.data(), 3500, 0, &s1), 2); // buffers 0..2 hold 3,000 bytes of it
    ASSERT_EQ(mixer.Start(2, second.data(), 800, 1, &s2), 2);
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{3, 2, &s1}, {1, 2, &s1}})) << "the second waits its turn";
    gClientReports.clear();
    Tick(125);
    Tick(); // buffer 0 again: the first's last 500 bytes end, the second starts in the same mix
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{1, 2, &s2}}));
    gClientReports.clear();
    Tick(125);
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{2, 2, &s1}})) << "finished entries come at the next pump";
    Tick(500);
    std::vector<uint8_t> expected(first);
    expected.insert(expected.end(), second.begin(), second.end());
    expected.resize(5000, 0x80);
    const std::vector<uint8_t>& played = sink.Captured();
    ASSERT_GE(played.size(), 5000u);
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + 5000), expected) << "one after the other, no gap";
}

TEST_F(RawMixer, SoundEndingExactlyWithAMixLeavesTheNextToTheNextMix) {
    ASSERT_EQ(mixer.Start(0, bytes.data(), 4000, 0, &s1), 0); // its last 1,000 bytes fill buffer 0 again
    ASSERT_EQ(mixer.Start(0, bytes.data(), 1000, 1, &s2), 0);
    ASSERT_EQ(mixer.Start(0, bytes.data() + 1000, 1000, 1, &s3), 0);
    gClientReports.clear();
    Tick(125);
    Tick(); // s1 ends in this mix; s2 gets its code 1 here and is mixed from the next one
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{1, 0, &s2}}));
    gClientReports.clear();
    Tick(125); // s2 whole in buffer 1: it ends there and s3 gets its code 1 in the same mix
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{2, 0, &s1}, {1, 0, &s3}}));
}

// A sound queued after the channel's last sound has been mixed out (but before the channel went
// idle) starts at once: it is reported started by Start, since no mix will.
TEST_F(RawMixer, SoundQueuedAfterTheLastEndedIsReportedStarted) {
    ASSERT_EQ(mixer.Start(0, bytes.data(), 2000, 0, &s1), 0); // ends in buffer 1 of Start
    gClientReports.clear();
    ASSERT_EQ(mixer.Start(0, bytes.data(), 500, 1, &s2), 0);
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{3, 0, &s2}, {1, 0, &s2}}));
}

TEST_F(RawMixer, ThirtyThirdQueuedSoundIsRefused) {
    for (int i = 0; i < kMixerQueueLength; ++i)
        ASSERT_EQ(mixer.Start(4, bytes.data(), 4000, 1, &s1), 4) << i;
    EXPECT_EQ(mixer.Start(4, bytes.data(), 4000, 1, &s2), -1);
    EXPECT_EQ(mixer.Start(8, bytes.data(), 10, 0, &s2), -1);
    EXPECT_EQ(mixer.Start(-2, bytes.data(), 10, 0, &s2), -1);
    EXPECT_EQ(mixer.Start(0, nullptr, 10, 0, &s2), -1);
    EXPECT_EQ(mixer.Start(0, bytes.data(), 0, 0, &s2), -1);
}

TEST_F(RawMixer, StopChannelReportsTheRestOnceThenDrained) {
    ASSERT_EQ(mixer.Start(1, bytes.data(), 4000, 0, &s1), 1);
    ASSERT_EQ(mixer.Start(1, bytes.data(), 100, 1, &s2), 1);
    ASSERT_EQ(mixer.Start(1, bytes.data(), 100, 1, &s3), 1);
    gClientReports.clear();
    mixer.StopChannel(1);
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{2, 1, &s1}, {2, 1, &s2}, {2, 1, &s3}, {4, 1, nullptr}}));
    EXPECT_EQ(mixer.IsIdle(1), 1);
    gClientReports.clear();
    for (int i = 0; i < 40; ++i)
        Tick();
    for (const ClientReport& r : gClientReports)
        EXPECT_EQ(r.sample, nullptr) << "a stopped entry is not reported with its sample again";
    mixer.StopChannel(1);
    mixer.StopChannel(9);
}

// A sound that ended in a mix whose pump has not come yet is reported by a stop: the stopped output
// would never pump again to report it, and its sample would never be let go.
TEST_F(RawMixer, StopAllReportsSoundsThatEndedBeforeTheirPump) {
    ASSERT_EQ(mixer.Start(0, bytes.data(), 200, 0, &s1), 0);
    ASSERT_EQ(mixer.IsIdle(0), 1);
    gClientReports.clear();
    mixer.StopAll();
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{2, 0, &s1}, {4, 0, nullptr}}));
    gClientReports.clear();
    for (int i = 0; i < 20; ++i)
        Tick();
    EXPECT_TRUE(gClientReports.empty());
}

TEST_F(RawMixer, AnyChannelClaimsIdleChannelsInOrder) {
    EXPECT_EQ(mixer.Start(-1, bytes.data(), 4000, 0, &s1), 0);
    EXPECT_EQ(mixer.Start(-1, bytes.data(), 4000, 0, &s2), 1);
    EXPECT_EQ(mixer.Start(-1, bytes.data(), 4000, 0, &s3), 2);
    for (int i = 3; i < kMixerChannels; ++i)
        EXPECT_EQ(mixer.Start(-1, bytes.data(), 4000, 0, &s3), i);
    clock.Advance(10);
    EXPECT_EQ(mixer.Start(-1, bytes.data(), 4000, 0, &s3), 0) << "all busy: the one whose output started first";
}

TEST_F(RawMixer, DeactivationClosesAndActivationRestores) {
    ASSERT_EQ(mixer.Start(0, bytes.data(), 4000, 0, &s1), 0);
    mixer.StopAll();
    mixer.Activate(0);
    EXPECT_FALSE(mixer.IsOpen());
    EXPECT_EQ(platform::LiveMultimediaTimers(), 0);
    EXPECT_EQ(platform::OpenTimerPeriods(), 0);
    EXPECT_EQ(mixer.Start(0, bytes.data(), 10, 0, &s1), -1) << "closed output";
    mixer.Activate(1);
    EXPECT_TRUE(mixer.IsOpen());
    EXPECT_EQ(platform::LiveMultimediaTimers(), 1);
    EXPECT_EQ(mixer.Start(0, bytes.data(), 10, 0, &s1), 0);
}

TEST_F(RawMixer, ReactivationThatCannotOpenStaysSilent) {
    mixer.Activate(0);
    HWAVEOUT other = nullptr;
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 8000;
    format.wBitsPerSample = 8;
    format.nBlockAlign = 1;
    format.nAvgBytesPerSec = 8000;
    ASSERT_EQ(waveOutOpen(&other, WAVE_MAPPER, &format, nullptr, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    mixer.Activate(1);
    EXPECT_FALSE(mixer.IsOpen()) << "the output is someone else's";
    EXPECT_EQ(platform::LiveMultimediaTimers(), 0);
    EXPECT_EQ(mixer.Start(0, bytes.data(), 10, 0, &s1), -1);
    waveOutClose(other);
    mixer.Activate(1);
    EXPECT_EQ(mixer.Start(0, bytes.data(), 10, 0, &s1), 0);
}

TEST_F(MixerTest, WithoutAMultimediaTimerTheWindowTimerPumpsWithLargerBuffers) {
    platform::SetMultimediaTimersRefused(true);
    TSoundMixer mixer;
    ASSERT_EQ(mixer.Open(1, 22050, 16, &RecordClient), kSoundOk);
    EXPECT_TRUE(mixer.UsesWindowTimer());
    EXPECT_EQ(mixer.BufferSize(), 3400 * 2 * 2) << "3400 × bytes per sample × (rate / 11025)";
    std::vector<uint8_t> bytes(2000, 0x11);
    int sample = 7;
    ASSERT_EQ(mixer.Start(0, bytes.data(), 2000, 0, &sample), 0);
    gClientReports.clear();
    sink.Advance(320); // buffer 0 (13,600 bytes at 44,100 bytes per second) has played
    MSG msg;
    int pumps = 0;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        pumps += msg.message == WM_TIMER;
        DispatchMessage(&msg);
    }
    EXPECT_GE(pumps, 1);
    EXPECT_EQ(gClientReports, (std::vector<ClientReport>{{2, 0, &sample}, {4, 0, nullptr}}));
}

TEST_F(MixerTest, OnWin32sTheWindowTimerIsUsedAtOnce) {
    platform::SetWindowsVersion(platform::WindowsClass::Win32s);
    ResetSystemProbes();
    TSoundMixer mixer;
    ASSERT_EQ(mixer.Open(1, 22050, 8, &RecordClient), kSoundOk);
    EXPECT_TRUE(mixer.UsesWindowTimer());
    EXPECT_EQ(platform::LiveMultimediaTimers(), 0);
    EXPECT_EQ(mixer.BufferSize(), 3400 * 1 * 2);
}

TEST_F(MixerTest, WithNeitherTimerNorWindowOpenFails) {
    SetSoundFormat(nullptr, 1, 8000, 8);
    platform::SetMultimediaTimersRefused(true);
    // 8,000 Hz leaves no room for the window timer's buffers (rate / 11025 is 0).
    TSoundMixer mixer;
    EXPECT_EQ(mixer.Open(1, 8000, 8, &RecordClient), kSoundCannotCreate);
}

TEST_F(MixerTest, RefusedFormatIsReturned) {
    TSoundMixer mixer;
    EXPECT_EQ(mixer.Open(3, 8000, 8, &RecordClient), int(WAVERR_BADFORMAT));
}

TEST_F(MixerTest, DeviceStopsAndReportsAndDeactivates) {
    SetSoundFormat(nullptr, 1, 8000, 8);
    gSoundActive = 1;
    CSoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&kCrvnSoundClass, &device), kSoundOk);
    ReportLog log;
    device->SetNotifyProc(&ReportLog::Proc);
    device->SetChannelCount(8);
    EXPECT_EQ(device->GetCaps(), 0x1005 | kCapsVolume);
    std::vector<uint8_t> bytes(4000, 0x90);
    int deletions = 0;
    auto* first = new CountedSample(&deletions);
    ASSERT_EQ(device->Play(new TWaveSample(bytes.data(), 4000, false, 0), 3, 0), kSoundOk);
    EXPECT_EQ(device->IsPlaying(3), 1);
    EXPECT_EQ(device->IsPlaying(11), 1) << "11 wraps to 3";
    EXPECT_EQ(device->IsPlaying(-1), 0);
    EXPECT_EQ(device->Play(first, 3, 0), kSoundFailed) << "a sample without data";
    EXPECT_EQ(deletions, 1);
    log.reports.clear();
    EXPECT_EQ(device->Stop(3), kSoundOk);
    EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundReleased, kSoundFinished}));
    EXPECT_EQ(device->IsPlaying(3), 0);
    EXPECT_EQ(device->Stop(-3), kSoundBadArgument);
    ASSERT_EQ(device->Play(new TWaveSample(bytes.data(), 4000, false, 0), 5, 0), kSoundOk);
    log.reports.clear();
    ActivateSound(device, 0);
    EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundReleased, kSoundFinished})) << "deactivation stops every channel";
    EXPECT_EQ(device->Play(new TWaveSample(bytes.data(), 4000, false, 0), 5, 0), kSoundFailed) << "no output meanwhile";
    ActivateSound(device, 1);
    EXPECT_EQ(device->Play(new TWaveSample(bytes.data(), 4000, false, 0), 5, 0), kSoundOk);
    EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
    EXPECT_EQ(gSoundMixer, nullptr);
}

// The real thread: the multimedia timer pumps on its own thread while the output plays on
// another; nothing reaches the notification function until the main thread's Service.
TEST_F(MixerTest, TimerThreadPumpsAndServiceDeliversOnTheMainThread) {
    platform::SetMultimediaTimerMode(platform::MultimediaTimerMode::Threads);
    SetSoundFormat(nullptr, 1, 8000, 8);
    CSoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&kCrvnSoundClass, &device), kSoundOk);
    static uint64_t mainThread;
    static std::vector<int> codes;
    static bool offMainThread;
    mainThread = platform::CurrentThreadToken();
    codes.clear();
    offMainThread = false;
    device->SetNotifyProc([](TSoundSample*, int, int code) {
        offMainThread = offMainThread || platform::CurrentThreadToken() != mainThread;
        codes.push_back(code);
    });
    device->SetChannelCount(8);
    std::vector<uint8_t> bytes(1500, 0x99);
    ASSERT_EQ(device->Play(new TWaveSample(bytes.data(), 1500, false, 0), 0, 0), kSoundOk);
    ASSERT_EQ(codes, (std::vector<int>{kSoundStarted}));
    // Play the output on its thread until the timer thread has seen the sound end and written
    // silence; it never delivers.
    const uint64_t deadline = platform::RealMs() + 20000;
    while (gSoundMixer->IsRunning() && platform::RealMs() < deadline) {
        sink.AdvanceOnOutputThread(40);
        platform::WaitRealMs(20);
    }
    ASSERT_FALSE(gSoundMixer->IsRunning()) << "the timer thread never pumped";
    EXPECT_EQ(codes, (std::vector<int>{kSoundStarted})) << "held for the main thread";
    device->Service();
    EXPECT_EQ(codes, (std::vector<int>{kSoundStarted, kSoundReleased, kSoundFinished}));
    EXPECT_FALSE(offMainThread);
    const std::vector<uint8_t>& played = sink.Captured();
    ASSERT_GE(played.size(), 1500u);
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + 1500), bytes);
    EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
    EXPECT_EQ(platform::LiveMultimediaTimers(), 0);
}

// Main-thread calls racing the timer thread: every sound is reported exactly once, whatever the
// interleaving.
TEST_F(MixerTest, MainThreadCallsRaceTheTimerThreadSafely) {
    platform::SetMultimediaTimerMode(platform::MultimediaTimerMode::Threads);
    SetSoundFormat(nullptr, 1, 8000, 8);
    CSoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&kCrvnSoundClass, &device), kSoundOk);
    ReportLog log;
    device->SetNotifyProc(&ReportLog::Proc);
    device->SetChannelCount(8);
    std::vector<uint8_t> bytes(600, 0x88);
    int deletions = 0;
    for (int round = 0; round < 40; ++round) {
        device->Play(new CountedSampleWithData(bytes, &deletions), round % 8, round % 3 == 0 ? kPlayQueue : 0);
        sink.AdvanceOnOutputThread(30);
        if (round % 5 == 0)
            device->Stop(kAllChannels);
        device->Service();
        platform::WaitRealMs(3);
    }
    device->Stop(kAllChannels);
    device->Service();
    EXPECT_EQ(deletions, 40);
    int finished = 0, released = 0;
    for (const Report& r : log.reports) {
        finished += r.code == kSoundFinished;
        released += r.code == kSoundReleased;
    }
    EXPECT_EQ(finished, 40);
    EXPECT_EQ(released, 40);
    EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
}

} // namespace
