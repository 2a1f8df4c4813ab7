// The device interface: channel arguments, the silent device, creation and closing, the output
// format, activation and the application's own volume, and reports posted from other threads.

#include <gtest/gtest.h>

#include <memory>

#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/SoundSample.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/base/Exceptions.h"

using namespace test_devices;

namespace {

// Drives the device layer through small fakes and compares return codes, the order of reports and
// how often each sample was deleted. Channel and play tests use a channeled fake and the silent
// device. Creation, format and activation tests use a scripted device whose results and call
// counts live in file-level variables. The volume and thread tests install a virtual output for
// the length of one test. Much of what is checked is shared state of the layer, such as
// gSoundFormat and gSoundActive, so the order of calls within a test matters.
struct ChannelCase {
    const char* name;
    int count;
    int channel;
    int mask;
    int result;
    int resolved;
};

class ChannelValidation : public testing::TestWithParam<ChannelCase> {};

TEST_P(ChannelValidation, AcceptsWrapsOrRefuses) {
    const ChannelCase& c = GetParam();
    ChanneledTestDevice device;
    ASSERT_EQ(device.SetChannelCount(c.count), kSoundOk);
    int channel = c.channel;
    EXPECT_EQ(device.ValidateChannel(channel, c.mask), c.result);
    // ValidateChannel takes the channel by reference and may rewrite it. The resolved value of a
    // refused row is only filler and is not compared.
    if (c.result == kSoundOk) {
        EXPECT_EQ(channel, c.resolved);
    }
}

// With 8 channels an index wraps by remainder: 8 gives 0 and 9 gives 1. Negative numbers do not
// wrap: -1 and -2 come back unchanged if the mask admits them, and lower ones are refused whatever
// the mask. With a count of 0 there is nothing to wrap into, so 0 and -1 are refused while -2
// still passes.
INSTANTIATE_TEST_SUITE_P(Table, ChannelValidation,
                         testing::Values(ChannelCase{"First", 8, 0, -2, kSoundOk, 0}, ChannelCase{"Last", 8, 7, -2, kSoundOk, 7},
                                         ChannelCase{"CountWrapsToZero", 8, 8, -2, kSoundOk, 0},
                                         ChannelCase{"NineIsOne", 8, 9, -2, kSoundOk, 1},
                                         ChannelCase{"AnyPasses", 8, -1, -2, kSoundOk, -1},
                                         ChannelCase{"AllPasses", 8, -2, -2, kSoundOk, -2},
                                         ChannelCase{"AnyRefusedByMaskZero", 8, -1, 0, kSoundBadArgument, 0},
                                         ChannelCase{"MinusThreeRefused", 8, -3, -2, kSoundBadArgument, 0},
                                         ChannelCase{"MinusFiveRefusedThoughMaskAdmitsIt", 8, -5, -2, kSoundBadArgument, 0},
                                         ChannelCase{"IntMinRefused", 8, INT_MIN, -1, kSoundBadArgument, 0},
                                         ChannelCase{"NoChannelsRefusesZero", 0, 0, -2, kSoundBadArgument, 0},
                                         ChannelCase{"NoChannelsRefusesAny", 0, -1, -2, kSoundBadArgument, 0},
                                         ChannelCase{"NoChannelsAdmitsAll", 0, -2, -2, kSoundOk, -2}),
                         [](const auto& info) { return info.param.name; });

// The requested count and the count the device can serve are separate. Asking for 8 from a device
// with 1 applies 1 but keeps 8, so channel numbers go on wrapping at 8. CheckChannelCount measures
// against the device's limit instead, and a refused count leaves the old one in place.
TEST(SoundDevice, ChannelCountIsKeptWhenTheDeviceOffersFewer) {
    ChanneledTestDevice device;
    device.maxChannels = 1;
    ASSERT_EQ(device.SetChannelCount(8), kSoundOk);
    EXPECT_EQ(device.applied, 1);
    EXPECT_EQ(device.ChannelCount(), 8);
    EXPECT_EQ(device.SetChannelCount(-1), kSoundBadArgument);
    EXPECT_EQ(device.ChannelCount(), 8);
    EXPECT_EQ(device.CheckChannelCount(1), kSoundOk);
    EXPECT_EQ(device.CheckChannelCount(2), kSoundBadArgument);
}

TEST(SoundDevice, PlayWrapsChannelsAndResolvesAny) {
    ReportLog log;
    ChanneledTestDevice device;
    device.SetNotifyProc(&ReportLog::Proc);
    ASSERT_EQ(device.SetChannelCount(8), kSoundOk);
    EXPECT_EQ(device.Play(new CountedSample, 9, 0), kSoundOk);
    EXPECT_EQ(device.Play(new CountedSample, -1, 0), kSoundOk);
    // The device is handed resolved numbers, not the raw ones: 9 becomes 9 - 8 = 1, and -1 becomes
    // 7, the last of the eight.
    EXPECT_EQ(device.played, (std::vector<int>{1, 7}));
}

struct RefusedPlay {
    const char* name;
    int channel;
};

class SoundDeviceRefusedPlay : public testing::TestWithParam<RefusedPlay> {};

// Every device consumes the sample it is given: a refused channel reports it released and deletes
// it, the base device and the silent one alike.
TEST_P(SoundDeviceRefusedPlay, ReleasesAndDeletesTheSample) {
    ChanneledTestDevice channeled;
    CNoSound silent;
    for (CSoundDevice* device : {static_cast<CSoundDevice*>(&channeled), static_cast<CSoundDevice*>(&silent)}) {
        // The log and the deletion counter are new for each device, so each must show exactly one
        // release of its own. After Play the sample is gone and only the counter may be read.
        ReportLog log;
        device->SetNotifyProc(&ReportLog::Proc);
        ASSERT_EQ(device->SetChannelCount(8), kSoundOk);
        int deletions = 0;
        auto* sample = new CountedSample(&deletions);
        EXPECT_EQ(device->Play(sample, GetParam().channel, 0), kSoundBadArgument) << device->ClassName();
        EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundReleased})) << device->ClassName();
        EXPECT_EQ(deletions, 1) << device->ClassName();
    }
}

// AllChannels is refused here although ValidateChannel can admit -2: a play needs one definite
// channel.
INSTANTIATE_TEST_SUITE_P(Table, SoundDeviceRefusedPlay,
                         testing::Values(RefusedPlay{"MinusThree", -3}, RefusedPlay{"MinusHundred", -100},
                                         RefusedPlay{"AllChannels", -2}),
                         [](const auto& info) { return info.param.name; });

// With a null sample there is nothing to release, so the refusal shows in the return code alone.
// One log covers both devices because it must stay empty throughout.
TEST(SoundDevice, PlayWithoutSampleReportsNothing) {
    ReportLog log;
    CNoSound silent;
    ChanneledTestDevice channeled;
    for (CSoundDevice* device : {static_cast<CSoundDevice*>(&channeled), static_cast<CSoundDevice*>(&silent)}) {
        device->SetNotifyProc(&ReportLog::Proc);
        device->SetChannelCount(8);
        EXPECT_EQ(device->Play(nullptr, 0, 0), kSoundBadArgument);
    }
    EXPECT_TRUE(log.reports.empty());
}

TEST(SoundDevice, FailedPlayOnTheDeviceReleasesTheSample) {
    ReportLog log;
    ChanneledTestDevice device;
    device.failPlays = true;
    device.SetNotifyProc(&ReportLog::Proc);
    device.SetChannelCount(8);
    int deletions = 0;
    auto* sample = new CountedSample(&deletions);
    EXPECT_EQ(device.Play(sample, 3, 0), kSoundFailed);
    // The sample is already deleted here; its address is compared but not followed. The single
    // entry also shows that a play that fails on the device is not reported as started.
    EXPECT_EQ(log.reports, (std::vector<Report>{{sample, 3, kSoundReleased}}));
    EXPECT_EQ(deletions, 1);
}

TEST(NoSound, ReportsStartedReleasedFinishedDuringPlay) {
    ReportLog log;
    CNoSound device;
    device.SetNotifyProc(&ReportLog::Proc);
    ASSERT_EQ(device.SetChannelCount(8), kSoundOk);
    int deletions = 0;
    auto* sample = new CountedSample(&deletions);
    EXPECT_EQ(device.Play(sample, 2, kPlayLoop), kSoundOk);
    // The silent device runs the whole sequence before Play returns, even with the loop flag,
    // which is why channel 2 is no longer playing just afterwards. Released comes before finished.
    EXPECT_EQ(log.reports,
              (std::vector<Report>{{sample, 2, kSoundStarted}, {sample, 2, kSoundReleased}, {sample, 2, kSoundFinished}}));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(device.IsPlaying(2), 0);
    EXPECT_EQ(device.GetCaps(), 0x1000);
    int max = 0;
    EXPECT_EQ(device.GetMaxChannels(max), kSoundOk);
    EXPECT_EQ(max, INT_MAX);
}

// Devices whose constructor or Open misbehaves.
int gOpenCalls = 0, gCloseCalls = 0, gActivations = 0, gDestroyed = 0, gReopens = 0;
// Results and counters stay outside the object because creation and closing delete the device, and
// the tests read the counts after that.
int gOpenResult = 0, gReopenResult = 0;
bool gOpenThrows = false, gCloseThrows = false;

class ScriptedDevice final : public CSoundDevice {
public:
    ~ScriptedDevice() override { ++gDestroyed; }
    const char* ClassName() const override { return "ScriptedDevice"; }
    int OpenDevice() override {
        ++gOpenCalls;
        if (gOpenThrows)
            throw CMemoryException();
        return gOpenResult;
    }
    int CloseDevice() override {
        ++gCloseCalls;
        if (gCloseThrows)
            throw CUserException();
        return kSoundOk;
    }
    // The argument is ignored, so gActivations counts switching on and switching off alike.
    int Activate(int) override {
        ++gActivations;
        return kSoundOk;
    }
    int Reopen() override {
        ++gReopens;
        return gReopenResult;
    }
};

// Resets the script and counters before each test. gSoundFormat and gSoundActive are not touched
// here, so a test that depends on them sets them or relies on their starting values.
class SoundDeviceCreation : public testing::Test {
protected:
    void SetUp() override {
        gOpenCalls = gCloseCalls = gActivations = gDestroyed = gReopens = 0;
        gOpenResult = gReopenResult = 0;
        gOpenThrows = gCloseThrows = false;
    }
};

const TSoundDeviceClass kScripted{"ScriptedDevice", [] { return static_cast<CSoundDevice*>(new ScriptedDevice); }};
// The return type is spelled out because a lambda that only throws would otherwise be deduced to
// return void.
const TSoundDeviceClass kThrowing{"Throwing", []() -> CSoundDevice* { throw CUserException("only one may live"); }};

TEST_F(SoundDeviceCreation, ConstructorThatThrowsGivesCannotCreate) {
    // A non-null start value proves that a failed creation writes null to the pointer and does not
    // just leave it alone.
    CSoundDevice* device = reinterpret_cast<CSoundDevice*>(0x1);
    EXPECT_EQ(CreateSoundDevice(&kThrowing, &device), kSoundCannotCreate);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(CreateSoundDevice(&kChanneledSoundDeviceClass, &device), kSoundCannotCreate) << "no output of its own";
    EXPECT_EQ(device, nullptr);
}

// A code returned by the open reaches the caller unchanged, 32 in and 32 out, while an exception
// has no code and becomes kSoundFailed. gDestroyed is not reset between the halves, so 2 means one
// deletion for each failure.
TEST_F(SoundDeviceCreation, FailedOpenClosesAndDeletesTheDevice) {
    CSoundDevice* device = nullptr;
    gOpenResult = 32;
    EXPECT_EQ(CreateSoundDevice(&kScripted, &device), 32);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(gCloseCalls, 1);
    EXPECT_EQ(gDestroyed, 1);
    gOpenResult = 0;
    gOpenThrows = true;
    EXPECT_EQ(CreateSoundDevice(&kScripted, &device), kSoundFailed);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(gDestroyed, 2);
}

// gSoundActive has to be set before creation, since that is when the new device gets its first
// Activate call. Closing makes the second call before the device is destroyed.
TEST_F(SoundDeviceCreation, OpenActivatesWhileTheApplicationIsActive) {
    gSoundActive = 1;
    CSoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&kScripted, &device), kSoundOk);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(gActivations, 1);
    SetChanneledSoundDevice(device);
    EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(gActivations, 2);
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(gChanneledSoundDevice, nullptr) << "the channel layer forgets the closed device";
}

// The exception from CloseDevice is turned into a return code and the pointer still becomes null.
// The second close therefore has no device to call, although gCloseThrows is still set.
TEST_F(SoundDeviceCreation, CloseThatThrowsStillDeletes) {
    CSoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&kScripted, &device), kSoundOk);
    gCloseThrows = true;
    EXPECT_EQ(CloseSoundDevice(&device), kSoundFailed);
    EXPECT_EQ(gDestroyed, 1);
    EXPECT_EQ(CloseSoundDevice(&device), kSoundOk) << "a null device";
}

// One channel of 16 bits is 2 bytes a block, and 22050 × 2 = 44100 bytes per second. Setting the
// same format again skips Reopen. The new format fails in the first Reopen, the old one is put
// back, and a second Reopen follows, hence 2; the caller gets the error code.
TEST_F(SoundDeviceCreation, SameFormatDoesNotReopenAndAFailedReopenRestores) {
    ScriptedDevice device;
    EXPECT_EQ(SetSoundFormat(nullptr, 1, 22050, 16), kSoundOk);
    EXPECT_EQ(gSoundFormat.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(gSoundFormat.nBlockAlign, 2);
    EXPECT_EQ(SetSoundFormat(&device, 1, 22050, 16), kSoundOk);
    EXPECT_EQ(gReopens, 0);
    gReopenResult = WAVERR_BADFORMAT;
    EXPECT_EQ(SetSoundFormat(&device, 2, 44100, 16), int(WAVERR_BADFORMAT));
    EXPECT_EQ(gReopens, 2);
    EXPECT_EQ(gSoundFormat.nChannels, 1);
    EXPECT_EQ(gSoundFormat.nSamplesPerSec, 22050u);
}

// Needs a start with no format set. The first call fills in the default: 2 channels × 2 bytes = 4
// a block, and 22050 × 4 = 88200 bytes per second. Once SetSoundFormat has stored another format,
// the getter returns that one.
TEST_F(SoundDeviceCreation, DefaultFormatIsInstalledOnce) {
    WAVEFORMATEX f;
    EXPECT_EQ(GetDefaultSoundFormat(nullptr, &f), kSoundOk);
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.nAvgBytesPerSec, 88200u);
    EXPECT_EQ(f.nBlockAlign, 4);
    SetSoundFormat(nullptr, 1, 11025, 8);
    GetDefaultSoundFormat(nullptr, &f);
    EXPECT_EQ(f.nSamplesPerSec, 11025u);
}

TEST_F(SoundDeviceCreation, FormatFromWaveReadsTheFmtChunk) {
    const auto image = wave_fixtures::PcmWave(1, 11025, 8, {1, 2, 3});
    EXPECT_EQ(SetSoundFormatFromWave(nullptr, image.data(), image.size()), kSoundOk);
    EXPECT_EQ(gSoundFormat.nSamplesPerSec, 11025u);
    // Thirty zero bytes carry no RIFF tag, so the call fails and the format taken from the good
    // image must survive.
    const std::vector<uint8_t> junk(30, 0);
    EXPECT_EQ(SetSoundFormatFromWave(nullptr, junk.data(), junk.size()), kMmioErrCannotOpen);
    EXPECT_EQ(gSoundFormat.nSamplesPerSec, 11025u);
}

// Only a change of state reaches the device: the first call and the final switch to 0 count, the
// repeated 1 does not.
TEST_F(SoundDeviceCreation, ActivationTwiceWithTheSameStateDoesNothing) {
    ScriptedDevice device;
    EXPECT_EQ(ActivateSound(&device, 1), kSoundOk);
    EXPECT_EQ(ActivateSound(&device, 1), kSoundOk);
    EXPECT_EQ(gActivations, 1);
    ActivateSound(&device, 0);
    EXPECT_EQ(gActivations, 2);
}

// The low word of a wave volume is the left side and the high word the right. 50 percent of 0xFFFF
// rounds to 0x8000 and 100 percent is 0xFFFF, giving 0xFFFF8000. The application's volume is in
// force while it is active, and deactivation puts back the saved system value.
TEST(SoundVolume, OwnVolumeFollowsActivation) {
    platform::VirtualAudioSink sink;
    platform::ScopedAudioOutput output(&sink);
    ASSERT_TRUE(HasWaveVolumeControl());
    // The qualified call bypasses the silent device's own override and asks the base class, whose
    // answer depends on the output installed.
    EXPECT_EQ(CNoSound().CSoundDevice::GetCaps(), kCapsVolume);
    waveOutSetVolume(nullptr, 0x40004000);
    ActivateSound(nullptr, 1);
    int percent[2] = {50, 100};
    ASSERT_EQ(ConfigureAppVolume(1, 0, percent), 1);
    EXPECT_EQ(gAppVolume, 0xFFFF8000u);
    DWORD volume = 0;
    waveOutGetVolume(nullptr, &volume);
    EXPECT_EQ(volume, 0xFFFF8000u);
    EXPECT_EQ(gSavedSystemVolume, 0x40004000u);
    ActivateSound(nullptr, 0);
    waveOutGetVolume(nullptr, &volume);
    EXPECT_EQ(volume, 0x40004000u);
    // With 1 as the second argument the array is filled, not read: 0x4000 of 0xFFFF is 25 percent
    // on both sides.
    int taken[2] = {0, 0};
    ASSERT_EQ(ConfigureAppVolume(1, 1, taken), 1);
    EXPECT_EQ(taken[0], 25);
    EXPECT_EQ(taken[1], 25);
    const int quiet[2] = {0, 10};
    ActivateSound(nullptr, 1);
    EXPECT_EQ(SetAppVolume(quiet), 0);
    waveOutGetVolume(nullptr, &volume);
    // Left is 0, and 10 percent of 65535 is 6553.5, rounded up to 6554 in the high word.
    EXPECT_EQ(volume, uint32_t(6554) << 16);
}

// No virtual output is installed here, so there is no volume control and the request must leave
// both globals at zero.
TEST(SoundVolume, WithoutAVolumeControlNothingChanges) {
    EXPECT_FALSE(HasWaveVolumeControl());
    EXPECT_EQ(CNoSound().CSoundDevice::GetCaps(), 0);
    int percent[2] = {10, 10};
    EXPECT_EQ(ConfigureAppVolume(1, 0, percent), 0);
    EXPECT_EQ(gOwnVolume, 0);
    EXPECT_EQ(gAppVolume, 0u);
}

// A device over the wave output: the output finishes buffers on its own thread, where the device
// may only post; the main thread's Service delivers the reports.
class WaveTestDevice final : public CSoundDevice {
public:
    const char* ClassName() const override { return "WaveTestDevice"; }
    // Opens with the current gSoundFormat, so the format must be set before the device is created.
    // The object's address travels as callback data because OnWave is static.
    int OpenDevice() override {
        return int(waveOutOpen(&mWave, WAVE_MAPPER, &gSoundFormat, &WaveTestDevice::OnWave, reinterpret_cast<DWORD_PTR>(this),
                               CALLBACK_FUNCTION));
    }
    int CloseDevice() override { return mWave ? int(waveOutClose(mWave)) : kSoundOk; }
    int GetMaxChannels(int& max) override {
        max = 1;
        return kSoundOk;
    }
    int ApplyChannelCount(int) override { return kSoundOk; }
    int PlayMemory(TSoundSample* sample, int channel, int) override {
        auto& wave = static_cast<TWaveSample&>(*sample);
        // The output keeps the header's address until the buffer is done. A separate allocation
        // keeps that address fixed when the vector grows.
        mHeaders.push_back(std::make_unique<WAVEHDR>());
        WAVEHDR& header = *mHeaders.back();
        header.lpData = reinterpret_cast<char*>(const_cast<uint8_t*>(wave.Data()));
        header.dwBufferLength = wave.Size();
        header.dwUser = reinterpret_cast<DWORD_PTR>(sample);
        // The header points straight into the sample's bytes, so the sample must outlive playback.
        // The test's notification function undoes this hold when the sound finishes.
        sample->Hold();
        waveOutPrepareHeader(mWave, &header, sizeof header);
        // Reported before the write, so that nothing posted from the output's thread can come
        // ahead of it.
        Notify(sample, channel, kSoundStarted);
        return int(waveOutWrite(mWave, &header, sizeof header));
    }
    bool finishedOnOutputThread = false;

private:
    static void OnWave(HWAVEOUT, UINT message, DWORD_PTR self, DWORD_PTR param, DWORD_PTR) {
        // Open and close messages arrive here too and carry no header, so param may be cast only
        // after this check.
        if (message != WOM_DONE)
            return;
        auto* device = reinterpret_cast<WaveTestDevice*>(self);
        auto* sample = reinterpret_cast<TSoundSample*>(reinterpret_cast<WAVEHDR*>(param)->dwUser);
        device->finishedOnOutputThread = platform::VirtualAudioSink::OnOutputThread();
        device->PostNotify(sample, 0, kSoundReleased);
        device->PostNotify(sample, 0, kSoundFinished);
    }
    HWAVEOUT mWave = nullptr;
    std::vector<std::unique_ptr<WAVEHDR>> mHeaders;
};

TEST(SoundDeviceThreads, ReportsFromTheOutputThreadArriveOnTheMainThread) {
    // These are static because the notification function is a lambda without captures, and they
    // are cleared because static contents outlast one run of the test.
    static std::vector<bool> deliveredOnOutputThread;
    static std::vector<int> codes;
    deliveredOnOutputThread.clear();
    codes.clear();
    platform::VirtualAudioSink sink;
    platform::ScopedAudioOutput output(&sink);
    // At 1000 Hz, mono and 8 bits, one byte lasts one millisecond, so the 20 bytes below end
    // exactly after an advance of 20.
    SetSoundFormat(nullptr, 1, 1000, 8);
    CSoundDevice* device = nullptr;
    static const TSoundDeviceClass kWaveTest{"WaveTestDevice", [] { return static_cast<CSoundDevice*>(new WaveTestDevice); }};
    ASSERT_EQ(CreateSoundDevice(&kWaveTest, &device), kSoundOk);
    device->SetNotifyProc([](TSoundSample* sample, int, int code) {
        deliveredOnOutputThread.push_back(platform::VirtualAudioSink::OnOutputThread());
        codes.push_back(code);
        // Finished is the last report for a sample. Deleting it at the released report would leave
        // the finished one with a dead pointer.
        if (code == kSoundFinished) {
            sample->Unhold();
            delete sample;
        }
    });
    ASSERT_EQ(device->SetChannelCount(1), kSoundOk);
    const std::vector<uint8_t> bytes(20, 0x90);
    ASSERT_EQ(device->Play(new TWaveSample(bytes.data(), uint32_t(bytes.size()), false, 0), 0, 0), kSoundOk);
    EXPECT_EQ(codes, (std::vector<int>{kSoundStarted}));
    sink.AdvanceOnOutputThread(20);
    auto* wave = static_cast<WaveTestDevice*>(device);
    EXPECT_TRUE(wave->finishedOnOutputThread) << "the buffer finished on the output's thread";
    EXPECT_EQ(codes, (std::vector<int>{kSoundStarted})) << "nothing is delivered there";
    device->Service();
    EXPECT_EQ(codes, (std::vector<int>{kSoundStarted, kSoundReleased, kSoundFinished}));
    EXPECT_EQ(deliveredOnOutputThread, std::vector<bool>(3, false));
    EXPECT_EQ(sink.Captured(), bytes);
    EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
}

} // namespace
