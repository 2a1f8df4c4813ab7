// The WaveMix and MCI devices, and every device class forced by the "Sound SAL" setting with its
// system component present and absent.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/media/ChanneledDevice.h"
#include "engine/media/SimpleDevices.h"
#include "engine/media/SoundSample.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/mmsystem/DirectSound.h"
#include "platform/mmsystem/PlaySound.h"
#include "platform/mmsystem/WaveImage.h"
#include "platform/mmsystem/WaveMix.h"

namespace simple_devices_test {

using namespace test_devices;
using wave_fixtures::PcmWave;

namespace {

// Packs samples as a WAVE data chunk holds them, low byte first. -200 is 0xFF38 in 16 bits and
// becomes 0x38, 0xFF; the masks drop the sign bits that the promotion to int adds.
std::vector<uint8_t> Mono16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(uint8_t(s & 0xFF));
        bytes.push_back(uint8_t((s >> 8) & 0xFF));
    }
    return bytes;
}

// Base of the WaveMix and MCI tests. A test calls Open once to make its device, plays samples that
// count their own deletion, and reads the reports in log and the bytes in sink. TearDown closes
// the device, so a test must not close it itself or leave the member pointing elsewhere.
class DeviceTest : public testing::Test {
protected:
    // The output format and the active flag are global and are set here because Open creates the
    // device afterwards.
    void SetUp() override {
        SetSoundFormat(nullptr, 1, 22050, 16);
        gSoundActive = 1;
    }
    // Closing has to give back the WaveMix module as well. The check also runs after the MCI
    // tests, where the count must simply be 0.
    void TearDown() override {
        EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
        EXPECT_EQ(platform::LoadedWaveMixModules(), 0);
    }
    // The notify procedure is set before anything is played, so log holds the reports from the
    // first play onwards.
    void Open(const TSoundDeviceClass& deviceClass) {
        ASSERT_EQ(CreateSoundDevice(&deviceClass, &device), kSoundOk);
        device->SetNotifyProc(&ReportLog::Proc);
        ASSERT_EQ(device->SetChannelCount(8), kSoundOk);
    }
    // The order of these members matters: sink keeps a pointer to the clock, and output one to
    // sink. Members are destroyed in reverse, so output goes before the sink it points to, and
    // sink before the clock.
    platform::ScopedVirtualClock clock;
    platform::VirtualAudioSink sink{&clock.Clock()};
    platform::ScopedAudioOutput output{&sink};
    ReportLog log;
    CSoundDevice* device = nullptr;
    // Samples hold a pointer to this counter and raise it when they are deleted. It outlives them
    // because TearDown closes the device before the members go.
    int deletions = 0;
};

using WaveMixTest = DeviceTest;

TEST_F(WaveMixTest, ReportsEverythingAtOnceAndMixesTheWave) {
    Open(kWaveMixSoundClass);
    EXPECT_EQ(device->GetCaps(), 0x121F | kCapsVolume);
    const std::vector<uint8_t> pcm = Mono16({100, -200, 300, -400, 500, -600, 700, -800});
    auto* sound = new CountedSampleWithData(PcmWave(1, 22050, 16, pcm), &deletions);
    // Whatever the sink took while the device was opening is dropped, so that the first captured
    // byte is the first byte of the wave.
    sink.ClearCaptured();
    ASSERT_EQ(device->Play(sound, 3, 0), kSoundOk);
    // The clock has not moved since Play, so all three reports came from inside that call. A
    // receiver must therefore expect the end of a sound before Play has returned.
    EXPECT_EQ(log.reports,
              (std::vector<Report>{{sound, 3, kSoundStarted}, {sound, 3, kSoundReleased}, {sound, 3, kSoundFinished}}));
    EXPECT_EQ(deletions, 1) << "deleted at once: WaveMix keeps its own copy";
    sink.Advance(1);
    const std::vector<uint8_t>& played = sink.Captured();
    // Eight samples take 16 bytes. Two more are required so that the byte after the wave can be
    // read and seen to be silence.
    ASSERT_GE(played.size(), pcm.size() + 2);
    EXPECT_EQ(std::vector<uint8_t>(played.begin(), played.begin() + ptrdiff_t(pcm.size())), pcm);
    EXPECT_EQ(played[pcm.size()], 0);
    device->Service();
    EXPECT_GE(platform::WaveMixPumps(), 1);
}

TEST_F(WaveMixTest, WavesAreFreedOnceTheyCanNoLongerSound) {
    Open(kWaveMixSoundClass);
    auto& waveMix = static_cast<CWaveMixSound&>(*device);
    // 2,000 samples last about 90 ms and the clock stands still in this test, so no wave ends by
    // itself and the counts change through Play and Stop alone.
    const std::vector<uint8_t> image = PcmWave(1, 22050, 16, Mono16(std::vector<int16_t>(2000, 40)));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(device->Play(new CountedSampleWithData(image, &deletions), 0, 0), kSoundOk);
    EXPECT_EQ(waveMix.OpenWaves(), 1u) << "each play cleared the channel's queue, freeing the waves before it";
    EXPECT_EQ(platform::LiveWaveMixWaves(), 1);
    ASSERT_EQ(device->Play(new CountedSampleWithData(image, &deletions), 0, kPlayQueue), kSoundOk);
    // Queueing keeps the wave already on channel 0, and the loop goes to channel 1: one, one
    // queued and one looping make 3.
    ASSERT_EQ(device->Play(new CountedSampleWithData(image, &deletions), 1, kPlayLoop), kSoundOk);
    EXPECT_EQ(platform::LiveWaveMixWaves(), 3) << "a queued wave may still sound";
    // Drops both waves of channel 0, the sounding one and the queued one, and leaves the loop on
    // channel 1.
    device->Stop(0);
    EXPECT_EQ(platform::LiveWaveMixWaves(), 1);
    device->Stop(kAllChannels);
    EXPECT_EQ(platform::LiveWaveMixWaves(), 0);
    // Three plays, one queued and one looped: every sample was deleted, though its wave could live
    // on in the mixer.
    EXPECT_EQ(deletions, 5);
}

TEST_F(WaveMixTest, NumberSignNameFindsTheProgramResource) {
    const std::vector<uint8_t> pcm = Mono16({11, 22, 33, 44});
    const platform::ProgramWaves waves{{"#1019", PcmWave(1, 22050, 16, pcm)}};
    platform::SetProgramWaves(&waves);
    Open(kWaveMixSoundClass);
    sink.ClearCaptured();
    // The sample carries no data, just a name, so the device must fetch the wave from the
    // program's resources set above. The four samples come out as 8 bytes.
    ASSERT_EQ(device->Play(new CountedSampleWithData({}, &deletions, "#1019"), 0, 0), kSoundOk);
    sink.Advance(1);
    EXPECT_EQ(std::vector<uint8_t>(sink.Captured().begin(), sink.Captured().begin() + 8), pcm);
    EXPECT_EQ(device->Play(new CountedSampleWithData({}, &deletions, "#1080"), 0, 0), kSoundFailed) << "no such resource";
    // The refused sample is deleted like the played one. A caller must not touch or delete a
    // sample after handing it to Play, whatever the result.
    EXPECT_EQ(deletions, 2);
}

TEST_F(WaveMixTest, BareBlockIsRefused) {
    Open(kWaveMixSoundClass);
    // A hundred bytes of 1 have no RIFF header, so there is no format to play them by. The sample
    // gets a release report without a start or a finish.
    auto* bare = new CountedSampleWithData(std::vector<uint8_t>(100, 1), &deletions);
    EXPECT_EQ(device->Play(bare, 0, 0), kSoundFailed);
    EXPECT_EQ(log.reports, (std::vector<Report>{{bare, 0, kSoundReleased}}));
    EXPECT_EQ(deletions, 1);
}

TEST_F(WaveMixTest, OnlyOneWaveMixDeviceLives) {
    Open(kWaveMixSoundClass);
    // The constructor throws while another WaveMix device lives, whereas CreateSoundDevice hands
    // its caller an error code for the same condition.
    EXPECT_THROW(CWaveMixSound(), CUserException);
    CSoundDevice* second = nullptr;
    EXPECT_EQ(CreateSoundDevice(&kWaveMixSoundClass, &second), kSoundCannotCreate);
}

// When the output is held by someone else at activation, the device retries at each Service.
TEST_F(WaveMixTest, FailedActivationIsRetriedByService) {
    Open(kWaveMixSoundClass);
    auto& waveMix = static_cast<CWaveMixSound&>(*device);
    // Deactivating makes the device let go of the wave output, which lets the test open it next
    // and play the part of the other program.
    ActivateSound(device, 0);
    HWAVEOUT other = nullptr;
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    // One channel of 16 bits makes 2 bytes a frame, and 22,050 frames of 2 bytes make the 44,100
    // bytes per second below.
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 44100;
    ASSERT_EQ(waveOutOpen(&other, WAVE_MAPPER, &format, nullptr, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    // The error of the failed open is passed on to the caller, and the device also remembers that
    // it still has to be activated.
    EXPECT_EQ(ActivateSound(device, 1), int(MMSYSERR_ALLOCATED));
    EXPECT_TRUE(waveMix.ReactivationPending());
    // The output is still taken, so this attempt fails too and the request stays pending. The next
    // one comes after waveOutClose and succeeds.
    device->Service();
    EXPECT_TRUE(waveMix.ReactivationPending());
    waveOutClose(other);
    device->Service();
    EXPECT_FALSE(waveMix.ReactivationPending());
    EXPECT_TRUE(sink.Running());
}

using MciTest = DeviceTest;

TEST_F(MciTest, EndsAtTheEstimatedTime) {
    Open(kMCISoundClass);
    EXPECT_EQ(device->GetCaps(), 0x101C | kCapsVolume);
    // 44,118 bytes in all at 44,100 bytes per second: (44,118,000 - 18,000) / 44,100 = 1,000 ms.
    const std::vector<uint8_t> image = PcmWave(1, 22050, 16, std::vector<uint8_t>(44118 - 44, 0));
    // The 44 bytes are the RIFF header (12), the format chunk (8 + 16) and the data chunk's header
    // (8). The estimate counts the whole block, header included, so the size is checked before the
    // end time is.
    ASSERT_EQ(image.size(), 44118u);
    auto* sound = new CountedSampleWithData(image, &deletions);
    const uint32_t start = timeGetTime();
    ASSERT_EQ(device->Play(sound, 5, kPlayQueue), kSoundOk);
    auto& mci = static_cast<CMCISound&>(*device);
    EXPECT_TRUE(mci.HasEndTime());
    EXPECT_EQ(mci.EndTime(), start + 1000);
    EXPECT_EQ(log.reports, (std::vector<Report>{{sound, 5, kSoundStarted}})) << "eight logical channels over the one";
    EXPECT_TRUE(platform::PlaySoundIsSounding());
    // One millisecond before the estimate the sound still counts as playing. The test calls
    // Service after each step, and the finish is looked for after the second one, when the 1,000
    // ms are full.
    sink.Advance(999);
    device->Service();
    // The sound was played on channel 5 but is asked about on channel 0, since the logical
    // channels share one real sound.
    EXPECT_EQ(device->IsPlaying(0), 1);
    sink.Advance(1);
    device->Service();
    EXPECT_EQ(device->IsPlaying(0), 0);
    EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundStarted, kSoundReleased, kSoundFinished}));
    EXPECT_EQ(deletions, 1);
}

TEST_F(MciTest, LoopingSoundHasNoEndTimeAndPlaysUntilStopped) {
    Open(kMCISoundClass);
    const std::vector<uint8_t> pcm = Mono16({1000, 2000, 3000});
    ASSERT_EQ(device->Play(new CountedSampleWithData(PcmWave(1, 22050, 16, pcm), &deletions), 0, kPlayLoop), kSoundOk);
    EXPECT_FALSE(static_cast<CMCISound&>(*device).HasEndTime());
    // No time has passed since Play, so the capture starts on the first sample of the pattern and
    // the comparison below stays in step.
    sink.ClearCaptured();
    sink.Advance(1000);
    device->Service();
    EXPECT_EQ(device->IsPlaying(0), 1);
    const std::vector<uint8_t>& played = sink.Captured();
    // Three samples of 2 bytes repeat every 6 bytes. The bound leaves out an incomplete repetition
    // at the end of the capture.
    for (size_t i = 0; i + 6 <= played.size(); i += 6)
        ASSERT_EQ(std::vector<uint8_t>(played.begin() + ptrdiff_t(i), played.begin() + ptrdiff_t(i) + 6), pcm) << i;
    device->Stop(kAllChannels);
    EXPECT_FALSE(platform::PlaySoundIsSounding());
    EXPECT_EQ(deletions, 1);
}

// One row of the end-time table. The byte rate is written into the format chunk as given, even
// where it does not fit the sample rate.
struct EndTimeCase {
    const char* name;
    uint32_t avgBytesPerSecond;
    // Bytes in the data chunk alone; the estimate works on the whole image, which is 44 bytes
    // longer.
    size_t dataBytes;
    bool hasEnd;
};

class MciEndTime : public DeviceTest, public testing::WithParamInterface<EndTimeCase> {};

// The estimate is made in 64 bits; a zero byte rate or a block too short to estimate gives no end
// time rather than a wrapped one.
TEST_P(MciEndTime, IsEstimatedOnlyWhenItCanBe) {
    Open(kMCISoundClass);
    std::vector<uint8_t> fmt = wave_fixtures::PcmFmt(1, 22050, 16);
    // Bytes 8 to 11 of the format chunk hold the average byte rate, low byte first: 44,100 is
    // 0xAC44 and is stored as 44 AC 00 00. The other fields keep describing 22,050 Hz mono.
    fmt[8] = uint8_t(GetParam().avgBytesPerSecond);
    fmt[9] = uint8_t(GetParam().avgBytesPerSecond >> 8);
    fmt[10] = uint8_t(GetParam().avgBytesPerSecond >> 16);
    fmt[11] = uint8_t(GetParam().avgBytesPerSecond >> 24);
    const std::vector<uint8_t> image =
        wave_fixtures::Riff({{"fmt ", fmt}, {"data", std::vector<uint8_t>(GetParam().dataBytes, 0)}});
    ASSERT_EQ(device->Play(new CountedSampleWithData(image, &deletions), 0, 0), kSoundOk);
    auto& mci = static_cast<CMCISound&>(*device);
    EXPECT_EQ(mci.HasEndTime(), GetParam().hasEnd);
    if (GetParam().hasEnd) {
        // At most 2^31 - 1 ms ahead, so that the end stays in the future on the wrapping clock.
        const uint64_t expected =
            std::min<uint64_t>((uint64_t(image.size()) * 1000 - 18000) / GetParam().avgBytesPerSecond, 0x7FFFFFFF);
        // The unsigned difference stays right even if the end time has wrapped past 2^32 and the
        // present time has not.
        EXPECT_EQ(mci.EndTime() - timeGetTime(), uint32_t(expected));
    }
}

// The large block is 5,000,044 bytes: times 1,000 it passes 2^32, and the estimate is
// 5,000,026,000 / 44,100 = 113,379 ms. At 1 byte per second the same block would give
// 5,000,026,000 ms, which is cut to 2,147,483,647. The ordinary one is 4,436,000 / 44,100 = 100
// ms. A zero rate cannot be divided by, so that row has no end.
INSTANTIATE_TEST_SUITE_P(Table, MciEndTime,
                         testing::Values(EndTimeCase{"ZeroByteRate", 0, 100, false},
                                         EndTimeCase{"BigBlockNeedsSixtyFourBits", 44100, 5000000, true},
                                         EndTimeCase{"FarEndIsKeptAhead", 1, 5000000, true},
                                         EndTimeCase{"Ordinary", 44100, 4410, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(MciTest, BadChannelReleasesAndDeletesTheSample) {
    Open(kMCISoundClass);
    auto* sound = new CountedSampleWithData(PcmWave(1, 22050, 16, Mono16({1})), &deletions);
    // A negative number that is not a known channel is refused before anything starts. The release
    // report repeats the number just as the caller gave it.
    EXPECT_EQ(device->Play(sound, -4, 0), kSoundBadArgument);
    EXPECT_EQ(log.reports, (std::vector<Report>{{sound, -4, kSoundReleased}}));
    EXPECT_EQ(deletions, 1);
}

// A report whose receiver stops the device again gets no second pair of reports.
TEST_F(MciTest, StopReportsOnceEvenWhenAReportStopsAgain) {
    Open(kMCISoundClass);
    // A lambda passed as a plain function pointer cannot capture, so it reaches the device and the
    // list through statics. They outlive the test, which is why both are set afresh before use.
    static CSoundDevice* stopping;
    static std::vector<int> codes;
    stopping = device;
    codes.clear();
    device->SetNotifyProc([](TSoundSample*, int, int code) {
        codes.push_back(code);
        // The second Stop runs inside the first one, while the release is still being reported.
        // The device must already count the sound as stopped by then, or this would recurse or
        // report twice.
        if (code == kSoundReleased)
            stopping->Stop(kAllChannels);
    });
    ASSERT_EQ(device->Play(new CountedSampleWithData(PcmWave(1, 22050, 16, Mono16({1, 2})), &deletions), 0, 0), kSoundOk);
    device->Stop(kAllChannels);
    EXPECT_EQ(codes, (std::vector<int>{kSoundStarted, kSoundReleased, kSoundFinished}));
    EXPECT_EQ(deletions, 1);
}

TEST_F(MciTest, NextPlayStopsTheCurrentSound) {
    Open(kMCISoundClass);
    // 5,000 samples last about 227 ms and the clock stands still, so the first sound is surely
    // unfinished when the second is played.
    auto* first = new CountedSampleWithData(PcmWave(1, 22050, 16, Mono16(std::vector<int16_t>(5000, 3))), &deletions);
    auto* second = new CountedSampleWithData(PcmWave(1, 22050, 16, Mono16({1, 2})), &deletions);
    ASSERT_EQ(device->Play(first, 0, 0), kSoundOk);
    // Even kPlayQueue does not queue here: the device has room for one sound, so the first is
    // released and finished before the second starts.
    ASSERT_EQ(device->Play(second, 0, kPlayQueue), kSoundOk);
    EXPECT_EQ(
        log.reports,
        (std::vector<Report>{
            {first, 0, kSoundStarted}, {first, 0, kSoundReleased}, {first, 0, kSoundFinished}, {second, 0, kSoundStarted}}));
    EXPECT_EQ(static_cast<CMCISound&>(*device).CurrentSample(), second);
}

TEST_F(MciTest, NamedResourceIsReleasedAtOnce) {
    const platform::ProgramWaves waves{{"#1080", PcmWave(1, 22050, 16, Mono16({4, 5}))}};
    platform::SetProgramWaves(&waves);
    Open(kMCISoundClass);
    auto* named = new CountedSampleWithData({}, &deletions, "#1080");
    ASSERT_EQ(device->Play(named, 0, 0), kSoundOk);
    // The sound comes from the program's resource and not from the sample's memory, so the sample
    // can go while the sound plays on. A sample with its own data is released at the end instead.
    EXPECT_EQ(log.reports, (std::vector<Report>{{named, 0, kSoundStarted}, {named, 0, kSoundReleased}}));
    device->Stop(kAllChannels);
    EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundStarted, kSoundReleased, kSoundFinished})) << "released once";
}

TEST_F(MciTest, UnreadableBlockIsRefused) {
    Open(kMCISoundClass);
    // The size field reads 0x7FFFFFFF, low byte first, in a block of 8 bytes. Reading on by that
    // size would run far past the block.
    auto* bare = new CountedSampleWithData(std::vector<uint8_t>{'R', 'I', 'F', 'F', 0xFF, 0xFF, 0xFF, 0x7F}, &deletions);
    EXPECT_EQ(device->Play(bare, 0, 0), kSoundFailed) << "a RIFF size past the block is never trusted";
    EXPECT_EQ(deletions, 1);
}

// "Sound SAL" forces each class; with its system component absent the device does what it can:
// the ones that need the component fail to open (the shell then falls back to silence).
struct ForcedCase {
    const char* name;
    int setting;
    const char* className;
    // What CreateSoundDevice returns once the output, DirectSound and WaveMix are gone; kSoundOk
    // means that the class opens even then.
    int resultWhenAbsent;
};

class ForcedDevice : public testing::TestWithParam<ForcedCase> {
protected:
    void SetUp() override { SetSoundFormat(nullptr, 1, 22050, 16); }
};

TEST_P(ForcedDevice, IsMadeWithItsComponentAndBehavesWithout) {
    const ForcedCase& c = GetParam();
    const TSoundDeviceClass* forced = SoundDeviceClassForSetting(c.setting);
    ASSERT_NE(forced, nullptr);
    {
        // The sink lives in this inner block alone. When the block ends the output is taken away
        // again, which gives the second half its missing sound card.
        platform::VirtualAudioSink sink;
        platform::ScopedAudioOutput output(&sink);
        gSoundActive = 1;
        CSoundDevice* device = nullptr;
        ASSERT_EQ(CreateSoundDevice(forced, &device), kSoundOk);
        EXPECT_STREQ(device->ClassName(), c.className);
        device->SetChannelCount(8);
        ReportLog log;
        device->SetNotifyProc(&ReportLog::Proc);
        EXPECT_EQ(device->Play(new CountedSampleWithData(PcmWave(1, 22050, 16, Mono16({1, 2, 3, 4}))), 0, 0), kSoundOk);
        // Guards the call of front() below, which is undefined on an empty list.
        ASSERT_FALSE(log.reports.empty());
        EXPECT_EQ(log.reports.front().code, kSoundStarted);
        EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
        gSoundActive = 0;
    }
    // Absent: no sound card, and neither library.
    platform::SetDirectSoundPresent(false);
    platform::SetWaveMixPresent(false);
    CSoundDevice* device = nullptr;
    EXPECT_EQ(CreateSoundDevice(forced, &device), c.resultWhenAbsent);
    // The pointer must be null exactly when creation failed, so callers may test either one.
    EXPECT_EQ(device != nullptr, c.resultWhenAbsent == kSoundOk);
    if (device) {
        device->SetChannelCount(8);
        ReportLog log;
        device->SetNotifyProc(&ReportLog::Proc);
        int deletions = 0;
        // The result is left open, because a device that opens without a card may play or refuse.
        // Both ways must delete the sample, and a refusal must report a release and nothing else.
        const int result = device->Play(new CountedSampleWithData(PcmWave(1, 22050, 16, Mono16({1})), &deletions), 0, 0);
        EXPECT_EQ(deletions, 1) << "played or refused, the sample is gone";
        if (result != kSoundOk) {
            EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundReleased}));
        }
        EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
    }
}

// Silence and the two MCI classes open without any component. The mixer class passes on the wave
// output's own error for the missing card, while WaveMix and DirectSound give the general failure
// code.
INSTANTIATE_TEST_SUITE_P(Table, ForcedDevice,
                         testing::Values(ForcedCase{"Silent", 0, "CNoSound", kSoundOk},
                                         ForcedCase{"Mci", 1, "CMCISound", kSoundOk},
                                         ForcedCase{"ChanneledMci", 2, "CChanneledMCISound", kSoundOk},
                                         ForcedCase{"WaveMix", 3, "CWaveMixSound", kSoundFailed},
                                         ForcedCase{"Mixer", 4, "CCrvnSound", int(MMSYSERR_BADDEVICEID)},
                                         ForcedCase{"DirectSound", 5, "CDirectSound", kSoundFailed}),
                         [](const auto& info) { return info.param.name; });

} // namespace

} // namespace simple_devices_test
