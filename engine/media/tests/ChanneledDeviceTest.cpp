// The channeled devices over one wave output stream: per-channel queues, the one-stream stop rule,
// waiting for the reap, the channel choice, stopping everything, looping buffers, failed starts,
// and completion reports from the output's thread delivered on the main thread.

#include <gtest/gtest.h>

#include "engine/media/ChanneledDevice.h"
#include "engine/media/SoundSample.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/base/Clock.h"
#include "platform/testing/RealTime.h"

using namespace test_devices;

namespace {

// 8,000 Hz mono 8-bit: 8 bytes per millisecond.
class ChanneledMci : public testing::Test {
protected:
    // The format is set before the device is made, since the output opens in it. At 8 bytes per
    // millisecond, an 80-byte sound lasts 10 ms and an 800-byte one 100 ms.
    void SetUp() override {
        SetSoundFormat(nullptr, 1, 8000, 8);
        gSoundActive = 1;
        CSoundDevice* made = nullptr;
        ASSERT_EQ(CreateSoundDevice(&kChanneledMCISoundClass, &made), kSoundOk);
        device = static_cast<CChanneledMCISound*>(made);
        device->SetNotifyProc(&ReportLog::Proc);
        ASSERT_EQ(device->SetChannelCount(4), kSoundOk);
        ASSERT_TRUE(device->OutputOpen());
    }
    void TearDown() override {
        // CloseSoundDevice takes the address of a base-class pointer, and the address of the
        // derived pointer does not convert to that, so a copy is passed.
        CSoundDevice* closing = device;
        EXPECT_EQ(CloseSoundDevice(&closing), kSoundOk);
    }
    // Ownership passes to the device with Play, even when Play fails, so the tests never delete a
    // sample themselves. The counter shows that each one is deleted exactly once.
    CountedSampleWithData* Sound(size_t bytes, uint8_t value) {
        return new CountedSampleWithData(std::vector<uint8_t>(bytes, value), &deletions);
    }
    // The sink uses the clock and the output uses the sink, so they are declared in that order.
    // They are destroyed after TearDown, once the device is closed.
    platform::ScopedVirtualClock clock;
    platform::VirtualAudioSink sink{&clock.Clock()};
    platform::ScopedAudioOutput output{&sink};
    ReportLog log;
    CChanneledMCISound* device = nullptr;
    int deletions = 0;
};

TEST_F(ChanneledMci, PlaysOneSoundAsOneBufferAndReportsItsEndAtTheReap) {
    EXPECT_EQ(device->GetCaps(), 0x101A | kCapsVolume);
    auto* sound = Sound(80, 0x91);
    ASSERT_EQ(device->Play(sound, 1, 0), kSoundOk);
    EXPECT_EQ(log.reports, (std::vector<Report>{{sound, 1, kSoundStarted}}));
    EXPECT_EQ(device->IsPlaying(1), 1);
    const WAVEHDR* header = device->QueuedHeader(1);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->dwLoops, 1u);
    // Both loop flags sit on the one buffer, making it a complete loop by itself. The loop count
    // then decides between playing once (1) and playing endlessly (0xFFFFFFFF), as the looping
    // test shows.
    EXPECT_EQ(header->dwFlags & (WHDR_BEGINLOOP | WHDR_ENDLOOP), WHDR_BEGINLOOP | WHDR_ENDLOOP);
    EXPECT_EQ(header->dwUser, 1u);
    sink.Advance(10);
    EXPECT_EQ(log.reports.size(), 1u) << "the end waits for the main thread";
    // Service is what reaps the finished buffer. It reports the release first and the finish
    // second, and the sample is deleted along the way.
    device->Service();
    EXPECT_EQ(log.reports,
              (std::vector<Report>{{sound, 1, kSoundStarted}, {sound, 1, kSoundReleased}, {sound, 1, kSoundFinished}}));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(device->IsPlaying(1), 0);
    EXPECT_EQ(std::vector<uint8_t>(sink.Captured().begin(), sink.Captured().begin() + 80), std::vector<uint8_t>(80, 0x91));
}

TEST_F(ChanneledMci, ASoundOnAnotherChannelStopsChannelZeroOnTheOneStream) {
    auto* first = Sound(800, 0x90);
    auto* second = Sound(800, 0x70);
    ASSERT_EQ(device->Play(first, 0, 0), kSoundOk);
    // Without kPlayQueue the new sound does not wait. Channel 0 is stopped inside this call, so
    // its release and finish are reported before the new start, with no Service in between.
    ASSERT_EQ(device->Play(second, 2, 0), kSoundOk);
    EXPECT_EQ(
        log.reports,
        (std::vector<Report>{
            {first, 0, kSoundStarted}, {first, 0, kSoundReleased}, {first, 0, kSoundFinished}, {second, 2, kSoundStarted}}));
    EXPECT_EQ(device->IsPlaying(0), 0);
    EXPECT_EQ(device->IsPlaying(2), 1);
    EXPECT_EQ(deletions, 1);
}

TEST_F(ChanneledMci, QueuedSoundOnAnotherChannelWaitsForTheReap) {
    auto* first = Sound(80, 0x90);
    auto* second = Sound(80, 0x70);
    ASSERT_EQ(device->Play(first, 0, 0), kSoundOk);
    ASSERT_EQ(device->Play(second, 1, kPlayQueue), kSoundOk);
    // A single record that has not started does not count as playing, although it is in the queue.
    // With two waiting records the answer changes, as TwoWaitingRecordsCountAsPlaying checks.
    EXPECT_EQ(device->IsPlaying(1), 0) << "one record that waits";
    EXPECT_EQ(device->QueuedHeader(1), nullptr) << "not started while channel 0 plays";
    sink.AdvanceOnOutputThread(10); // the first buffer ends on the output's thread
    EXPECT_EQ(log.reports.size(), 1u);
    device->Service(); // reaps the first, starts the second
    EXPECT_EQ(
        log.reports,
        (std::vector<Report>{
            {first, 0, kSoundStarted}, {first, 0, kSoundReleased}, {first, 0, kSoundFinished}, {second, 1, kSoundStarted}}));
    sink.Advance(10);
    device->Service();
    EXPECT_EQ(deletions, 2);
    const std::vector<uint8_t>& played = sink.Captured();
    // The two sounds are 80 bytes each and must lie back to back. No gap appears because the sink
    // is not advanced between the first sound's end and the Service that starts the second.
    ASSERT_GE(played.size(), 160u);
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + 80), std::vector<uint8_t>(80, 0x90));
    EXPECT_EQ(std::vector<uint8_t>(played.begin() + 80, played.begin() + 160), std::vector<uint8_t>(80, 0x70));
}

TEST_F(ChanneledMci, QueuedSoundsOnOneChannelFollowEachOther) {
    auto* a = Sound(40, 0x81);
    auto* b = Sound(40, 0x82);
    auto* c = Sound(40, 0x83);
    ASSERT_EQ(device->Play(a, 3, 0), kSoundOk);
    ASSERT_EQ(device->Play(b, 3, kPlayQueue), kSoundOk);
    ASSERT_EQ(device->Play(c, 3, kPlayQueue), kSoundOk);
    EXPECT_EQ(device->QueueLength(3), 3u);
    // Each sound lasts 5 ms (40 bytes), so every pass ends exactly one, and its Service reaps that
    // one and starts the next.
    for (int i = 0; i < 3; ++i) {
        sink.Advance(5);
        device->Service();
    }
    EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundStarted, kSoundReleased, kSoundFinished, kSoundStarted, kSoundReleased,
                                             kSoundFinished, kSoundStarted, kSoundReleased, kSoundFinished}));
    EXPECT_EQ(deletions, 3);
}

TEST_F(ChanneledMci, TwoWaitingRecordsCountAsPlaying) {
    ASSERT_EQ(device->Play(Sound(800, 0x90), 0, 0), kSoundOk);
    ASSERT_EQ(device->Play(Sound(80, 0x90), 1, kPlayQueue), kSoundOk);
    ASSERT_EQ(device->Play(Sound(80, 0x90), 1, kPlayQueue), kSoundOk);
    EXPECT_EQ(device->QueuedHeader(1), nullptr) << "neither has started";
    // The answer here comes from the number of records, not from a started buffer: the channel has
    // no header yet still counts as playing.
    EXPECT_EQ(device->IsPlaying(1), 1);
}

TEST_F(ChanneledMci, AllChannelsBusyChoosesChannelZero) {
    ASSERT_EQ(device->Play(Sound(800, 0x90), 0, 0), kSoundOk);
    // With channel 0 busy, the choice falls on the lowest free channel.
    EXPECT_EQ(device->ChooseChannel(), 1);
    for (int channel = 1; channel < 4; ++channel)
        ASSERT_EQ(device->Play(Sound(800, 0x90), channel, kPlayQueue), kSoundOk);
    // Channels 1 to 3 hold one waiting record each, for which IsPlaying would answer 0. They are
    // passed over all the same, so a waiting record is enough to make a channel busy for the
    // choice.
    EXPECT_EQ(device->ChooseChannel(), 0);
    ASSERT_EQ(device->Play(Sound(800, 0x90), kAnyChannel, kPlayQueue), kSoundOk);
    EXPECT_EQ(device->QueueLength(0), 2u) << "channel -1 went to channel 0";
}

TEST_F(ChanneledMci, StopAllReleasesEveryWaitingSound) {
    auto* playing = Sound(800, 0x90);
    ASSERT_EQ(device->Play(playing, 0, 0), kSoundOk);
    // Channel 0 gets a waiting sound behind the playing one, so five samples are in the device:
    // one playing and four waiting.
    std::vector<TSoundSample*> waiting;
    for (int channel = 0; channel < 4; ++channel) {
        waiting.push_back(Sound(100, 0x80));
        ASSERT_EQ(device->Play(waiting.back(), channel, kPlayQueue), kSoundOk);
    }
    log.reports.clear();
    EXPECT_EQ(device->Stop(kAllChannels), kSoundOk);
    // The playing sound is both released and finished, but the waiting ones are just released
    // because they never started. A start among these reports would mean that stopping channel 0
    // had let its next sound begin.
    std::vector<Report> expected{{playing, 0, kSoundReleased}, {playing, 0, kSoundFinished}};
    for (int channel = 0; channel < 4; ++channel)
        expected.push_back({waiting[size_t(channel)], channel, kSoundReleased});
    EXPECT_EQ(log.reports, expected);
    EXPECT_EQ(deletions, 5);
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(device->QueueLength(channel), 0u);
        EXPECT_EQ(device->IsPlaying(channel), 0);
    }
}

TEST_F(ChanneledMci, LoopingSoundIsWrittenEndlessAndEndsOnlyByStop) {
    auto* loop = Sound(40, 0x95);
    ASSERT_EQ(device->Play(loop, 2, kPlayLoop), kSoundOk);
    const WAVEHDR* header = device->QueuedHeader(2);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->dwLoops, 0xFFFFFFFFu);
    for (int i = 0; i < 10; ++i) {
        sink.Advance(50);
        device->Service();
    }
    EXPECT_EQ(log.reports.size(), 1u) << "still playing after 500 ms of a 5 ms sound";
    // 500 ms at 8 bytes per millisecond is 4,000 bytes. Comparing the whole capture also shows
    // that no silence slips in where the 40-byte buffer repeats.
    EXPECT_EQ(sink.Captured(), std::vector<uint8_t>(4000, 0x95));
    // Stop reports the release and the finish before it returns, so no Service is needed here.
    device->Stop(2);
    EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundStarted, kSoundReleased, kSoundFinished}));
    EXPECT_EQ(deletions, 1);
}

// A start that fails on the wave output is reported released once, the sample deleted once, and
// its buffer freed with its record; the sound queued behind it on that channel stays.
TEST_F(ChanneledMci, FailedStartIsReleasedOnceAndItsBufferFreed) {
    platform::SetWaveOutWriteRefusal(MMSYSERR_NOMEM);
    auto* failing = Sound(80, 0x90);
    // The output's own error code comes back from Play, and no start is reported because the
    // buffer was never accepted.
    EXPECT_EQ(device->Play(failing, 1, 0), int(MMSYSERR_NOMEM));
    EXPECT_EQ(log.reports, (std::vector<Report>{{failing, 1, kSoundReleased}}));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(device->QueueLength(1), 0u);
    // The refusal stays in force until it is cleared, and the next Play has to succeed on the same
    // channel.
    platform::SetWaveOutWriteRefusal(MMSYSERR_NOERROR);
    auto* next = Sound(80, 0x90);
    EXPECT_EQ(device->Play(next, 1, 0), kSoundOk);
}

TEST_F(ChanneledMci, WithoutOutputPlaysReportNotOpen) {
    ActivateSound(device, 0);
    EXPECT_FALSE(device->OutputOpen());
    auto* sound = Sound(80, 0x90);
    log.reports.clear();
    // Play takes the sample even when the output is closed: it is reported released and deleted,
    // so the caller must not use it after the error.
    EXPECT_EQ(device->Play(sound, 0, 0), kSoundNotOpen);
    EXPECT_EQ(log.reports, (std::vector<Report>{{sound, 0, kSoundReleased}}));
    EXPECT_EQ(deletions, 1);
    ActivateSound(device, 1);
    EXPECT_TRUE(device->OutputOpen());
    EXPECT_EQ(device->Play(Sound(80, 0x90), 0, 0), kSoundOk);
}

// With formats taken from the samples, the output is opened again in each sample's own format.
TEST_F(ChanneledMci, FormatFromTheSampleReopensTheOutput) {
    gFormatFromSample = 1;
    // Six bytes are three 16-bit frames with the values 1, 2 and 3.
    const std::vector<uint8_t> pcm{1, 0, 2, 0, 3, 0};
    auto* sound = new CountedSampleWithData(wave_fixtures::PcmWave(1, 4000, 16, pcm), &deletions);
    ASSERT_EQ(device->Play(sound, 0, 0), kSoundOk);
    // Play overwrites the global output format with that of the sample, replacing the 8,000 Hz
    // 8-bit format from SetUp.
    EXPECT_EQ(gSoundFormat.nSamplesPerSec, 4000u);
    EXPECT_EQ(gSoundFormat.wBitsPerSample, 16);
    sink.ClearCaptured();
    sink.Advance(1); // 4 frames of 16 bits at 4,000 Hz
    // One millisecond is 8 bytes. The sound fills 6 of them, and the fourth frame is silence.
    EXPECT_EQ(sink.Captured(), (std::vector<uint8_t>{1, 0, 2, 0, 3, 0, 0, 0}));
}

TEST_F(ChanneledMci, BadChannelReleasesTheSample) {
    auto* sound = Sound(80, 0x90);
    EXPECT_EQ(device->Play(sound, -5, 0), kSoundBadArgument);
    // The report carries the channel number as the caller gave it, not a wrapped one. Above the
    // range numbers do wrap: 6 modulo 4 channels is 2.
    EXPECT_EQ(log.reports, (std::vector<Report>{{sound, -5, kSoundReleased}}));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(device->Play(nullptr, 0, 0), kSoundBadArgument);
    EXPECT_EQ(device->Play(Sound(80, 0x90), 6, 0), kSoundOk) << "6 wraps to 2";
    EXPECT_EQ(device->IsPlaying(2), 1);
}

TEST_F(ChanneledMci, FewerChannelsStopTheOnesGoing) {
    auto* going = Sound(800, 0x90);
    ASSERT_EQ(device->Play(going, 3, 0), kSoundOk);
    // Channel 3 lies outside the new count of two, so its sound has to end inside this call. The
    // three codes are there without a Service.
    ASSERT_EQ(device->SetChannelCount(2), kSoundOk);
    EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundStarted, kSoundReleased, kSoundFinished}));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(device->QueueLength(3), 0u);
}

// Reports fired on the output's thread (waveOutReset's too) reach the notification function on the
// main thread, in the order the buffers finished.
TEST_F(ChanneledMci, CompletionReportsArriveOnTheMainThreadInOrder) {
    // The notification lambda has no captures and so can reach only static variables. They keep
    // their values between runs in one process, which is why they are set again below.
    static uint64_t mainThread;
    static std::vector<std::pair<TSoundSample*, int>> seen;
    static bool offMain;
    mainThread = platform::CurrentThreadToken();
    seen.clear();
    offMain = false;
    device->SetNotifyProc([](TSoundSample* sample, int, int code) {
        // The flag stays set once any report arrives on another thread, so a single stray one
        // fails the test at the end.
        offMain = offMain || platform::CurrentThreadToken() != mainThread;
        seen.push_back({sample, code});
    });
    std::vector<TSoundSample*> sounds;
    for (int i = 0; i < 3; ++i) {
        sounds.push_back(Sound(24, uint8_t(0x90 + i)));
        // The first sound starts at once and the other two queue behind it. Each lasts 3 ms (24
        // bytes).
        ASSERT_EQ(device->Play(sounds.back(), 0, i ? kPlayQueue : 0), kSoundOk);
    }
    for (int i = 0; i < 3; ++i) {
        // Each pass ends one buffer on the output's thread and then services the device on the
        // test's thread, where the reports must arrive.
        sink.AdvanceOnOutputThread(3);
        device->Service();
    }
    std::vector<std::pair<TSoundSample*, int>> expected;
    for (TSoundSample* s : sounds) {
        expected.push_back({s, kSoundStarted});
        expected.push_back({s, kSoundReleased});
        expected.push_back({s, kSoundFinished});
    }
    // The samples are deleted by now, so their pointers serve as identities and must not be
    // followed. All three were allocated before the first was freed, so their addresses differ.
    EXPECT_EQ(seen, expected);
    EXPECT_FALSE(offMain);
}

} // namespace
