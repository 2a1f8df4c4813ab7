// The DirectSound device over the platform's DirectSound library: independent channels mixed to
// the exact bytes, looping, the end found by Service, deactivation, and recovery after a failed
// creation.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/media/DirectSoundDevice.h"
#include "engine/media/SoundSample.h"
#include "engine/media/tests/support/TestDevices.h"
#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/base/Clock.h"
#include "platform/mmsystem/DirectSound.h"

using namespace test_devices;

namespace {

// Packs samples as raw little-endian PCM with no wave header. For example, -2 is 0xFFFE and
// becomes the bytes FE and FF; the mask after the shift drops the sign bits.
std::vector<uint8_t> Mono16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes;
    for (int16_t s : samples) {
        bytes.push_back(uint8_t(s & 0xFF));
        bytes.push_back(uint8_t((s >> 8) & 0xFF));
    }
    return bytes;
}

// The library mixes at 22,050 Hz 16-bit stereo; the output format here is 22,050 Hz mono 16-bit.
class DirectSoundTest : public testing::Test {
protected:
    void SetUp() override {
        SetSoundFormat(nullptr, 1, 22050, 16);
        gSoundActive = 1;
    }
    // Opening is separate from SetUp so that the tests for a missing library or sound card can
    // prepare their conditions before a device is created.
    void Open() {
        CSoundDevice* made = nullptr;
        ASSERT_EQ(CreateSoundDevice(&kDirectSoundClass, &made), kSoundOk);
        device = static_cast<CDirectSound*>(made);
        device->SetNotifyProc(&ReportLog::Proc);
        ASSERT_EQ(device->SetChannelCount(8), kSoundOk);
    }
    void TearDown() override {
        // The device is still null in tests that never call Open. The leak checks below run for
        // them too.
        if (device) {
            CSoundDevice* closing = device;
            EXPECT_EQ(CloseSoundDevice(&closing), kSoundOk);
        }
        EXPECT_EQ(platform::LiveDirectSoundObjects(), 0) << "every buffer and object released";
        EXPECT_EQ(platform::LoadedDirectSoundModules(), 0);
    }
    // Left samples of the captured stereo output.
    std::vector<int16_t> LeftSamples() const {
        std::vector<int16_t> left;
        const std::vector<uint8_t>& bytes = sink.Captured();
        // A stereo 16-bit frame takes four bytes, left before right and low byte first. The bound
        // i + 3 leaves out an incomplete frame at the end.
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            left.push_back(int16_t(bytes[i] | bytes[i + 1] << 8));
        return left;
    }
    platform::ScopedVirtualClock clock;
    platform::VirtualAudioSink sink{&clock.Clock()};
    platform::ScopedAudioOutput output{&sink};
    ReportLog log;
    CDirectSound* device = nullptr;
    int deletions = 0;
};

TEST_F(DirectSoundTest, TwoChannelsOneLoopingMixToTheExactSamples) {
    Open();
    EXPECT_EQ(device->GetCaps(), 0x111B | kCapsVolume);
    // The looping ramp runs from -15000 to 14700 and the other from 30000 down to 25100. Their
    // sums go from 15000 at frame 0 to 24800 at frame 49, so each frame has its own expected value
    // and none is clipped.
    std::vector<int16_t> a(100), b(50);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = int16_t(int(i) * 300 - 15000);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = int16_t(30000 - int(i) * 100);
    // Clearing comes after Open and before the first Play, so that captured frame 0 is the first
    // frame of both sounds.
    sink.ClearCaptured();
    auto* looping = new CountedSampleWithData(Mono16(a), &deletions);
    auto* once = new CountedSampleWithData(Mono16(b), &deletions);
    ASSERT_EQ(device->Play(looping, 0, kPlayLoop), kSoundOk);
    ASSERT_EQ(device->Play(once, 1, 0), kSoundOk);
    // This device reports the release straight after the start, while the sound still plays. The
    // sample itself is deleted when the sound ends: the counter below reaches 1 with the finish
    // and 2 after Stop.
    EXPECT_EQ(
        log.reports,
        (std::vector<Report>{
            {looping, 0, kSoundStarted}, {looping, 0, kSoundReleased}, {once, 1, kSoundStarted}, {once, 1, kSoundReleased}}));
    sink.Advance(20); // 441 frames
    const std::vector<int16_t> left = LeftSamples();
    ASSERT_EQ(left.size(), 441u);
    for (size_t i = 0; i < left.size(); ++i) {
        // The looping sound wraps every 100 frames, so 441 frames cover four rounds and 41 frames
        // more. The other sound adds nothing from frame 50 on.
        const int sum = a[i % a.size()] + (i < b.size() ? b[i] : 0);
        ASSERT_EQ(left[i], std::clamp(sum, -32768, 32767)) << "frame " << i;
    }
    const std::vector<uint8_t>& bytes = sink.Captured();
    for (size_t i = 0; i < bytes.size(); i += 4)
        ASSERT_TRUE(bytes[i] == bytes[i + 2] && bytes[i + 1] == bytes[i + 3]) << "mono on both sides, frame " << i / 4;

    log.reports.clear();
    device->Service();
    EXPECT_EQ(log.reports, (std::vector<Report>{{once, 1, kSoundFinished}})) << "found ended by the next Service";
    EXPECT_EQ(deletions, 1);
    // Another second passes, some 220 rounds of a loop that lasts about 4.5 ms.
    for (int i = 0; i < 5; ++i) {
        sink.Advance(200);
        device->Service();
    }
    EXPECT_EQ(log.reports.size(), 1u) << "the looping sound never finishes by itself";
    EXPECT_EQ(device->IsPlaying(0), 1);
    device->Stop(0);
    EXPECT_EQ(log.reports.back(), (Report{looping, 0, kSoundFinished}));
    EXPECT_EQ(deletions, 2);
}

TEST_F(DirectSoundTest, SecondSoundOnAChannelStopsTheFirst) {
    Open();
    auto* first = new CountedSampleWithData(Mono16(std::vector<int16_t>(1000, 500)), &deletions);
    auto* second = new CountedSampleWithData(Mono16(std::vector<int16_t>(1000, 700)), &deletions);
    ASSERT_EQ(device->Play(first, 2, 0), kSoundOk);
    // Channels are independent here, but a channel plays one sound at a time. The first is
    // finished and deleted inside this call, before the second starts.
    ASSERT_EQ(device->Play(second, 2, 0), kSoundOk);
    EXPECT_EQ(log.Codes(), (std::vector<int>{kSoundStarted, kSoundReleased, kSoundFinished, kSoundStarted, kSoundReleased}));
    EXPECT_EQ(log.reports[2].sample, first);
    EXPECT_EQ(deletions, 1);
}

TEST_F(DirectSoundTest, PlaysAgainAfterDeactivationAndActivation) {
    Open();
    // 5,000 samples last about 227 ms and no time passes here, so the sound is still playing when
    // the device is deactivated.
    ASSERT_EQ(device->Play(new CountedSampleWithData(Mono16(std::vector<int16_t>(5000, 9)), &deletions), 0, 0), kSoundOk);
    ActivateSound(device, 0);
    EXPECT_FALSE(device->HasPrimaryBuffer());
    EXPECT_EQ(deletions, 1) << "deactivation stopped the channel";
    // The refused sample is taken over by Play and is not the test's to delete.
    EXPECT_EQ(device->Play(new CountedSampleWithData(Mono16({1, 2}), &deletions), 0, 0), kSoundNotOpen);
    EXPECT_EQ(device->Stop(0), kSoundOk) << "without a primary buffer";
    ActivateSound(device, 1);
    // The same device object gets its primary buffer back, with no need to create it again.
    EXPECT_TRUE(device->HasPrimaryBuffer());
    EXPECT_EQ(device->Play(new CountedSampleWithData(Mono16({1, 2}), &deletions), 0, 0), kSoundOk);
}

// A creation that fails after the object was made lets the object go, so the next Service makes
// everything afresh and sounds play again without waiting for a reactivation.
TEST_F(DirectSoundTest, FailedCreationIsRetriedByService) {
    Open();
    // Deactivating first makes the next activation create the DirectSound object and its primary
    // buffer again, which is where the fault strikes.
    ActivateSound(device, 0);
    platform::DirectSoundFaults faults;
    faults.primaryBuffer = true;
    platform::SetDirectSoundFaults(faults);
    ActivateSound(device, 1);
    EXPECT_FALSE(device->HasPrimaryBuffer());
    EXPECT_EQ(platform::LiveDirectSoundObjects(), 0) << "the object was let go";
    // The fault has to be lifted before Service, whose retry would otherwise fail in the same way.
    platform::SetDirectSoundFaults({});
    device->Service();
    EXPECT_TRUE(device->HasPrimaryBuffer());
    EXPECT_EQ(device->Play(new CountedSampleWithData(Mono16({5, 6, 7}), &deletions), 0, 0), kSoundOk);
}

TEST_F(DirectSoundTest, FailedBufferIsReleasedOnceAndNothingLeaks) {
    Open();
    platform::DirectSoundFaults faults;
    // The primary buffer exists since Open, so this fault touches just the buffer made for the
    // sound, and Play fails without a start being reported. TearDown then checks that no object is
    // left.
    faults.secondaryBuffer = true;
    platform::SetDirectSoundFaults(faults);
    auto* sound = new CountedSampleWithData(Mono16({1, 2, 3}), &deletions);
    EXPECT_EQ(device->Play(sound, 4, 0), kSoundFailed);
    EXPECT_EQ(log.reports, (std::vector<Report>{{sound, 4, kSoundReleased}}));
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(device->QueueLength(4), 0u);
}

TEST_F(DirectSoundTest, WithoutTheLibraryOpeningFails) {
    platform::SetDirectSoundPresent(false);
    CSoundDevice* made = nullptr;
    EXPECT_EQ(CreateSoundDevice(&kDirectSoundClass, &made), kSoundFailed);
    // A failed creation leaves the pointer null, so there is nothing to close.
    EXPECT_EQ(made, nullptr);
}

TEST_F(DirectSoundTest, WithoutASoundCardOpeningFails) {
    // This inner scope hides the fixture's sink until the test ends.
    platform::ScopedAudioOutput none(nullptr);
    // With no faults set, the failure can be put down to the missing sound card.
    platform::SetDirectSoundFaults({});
    CSoundDevice* made = nullptr;
    EXPECT_EQ(CreateSoundDevice(&kDirectSoundClass, &made), kSoundFailed);
    EXPECT_EQ(made, nullptr);
}

} // namespace
