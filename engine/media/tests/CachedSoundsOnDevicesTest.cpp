// Cached sounds through every device: decoded ADPCM plays on each, and a sound in another format
// than the output's is converted when it loads, so the mixer plays it at the right speed and width.

#include <gtest/gtest.h>

#include <memory>

#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundMixer.h"
#include "engine/media/tests/support/TestDevices.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/base/Clock.h"
#include "platform/base/Exceptions.h"
#include "platform/mmsystem/Timer.h"

using namespace test_devices;

namespace {

constexpr int32_t kAdpcmId = 5;
constexpr int32_t kSlowWaveId = 6;

// The parameter is a sound setting from 0 to 5, which SetUp turns into a device class, so the same
// body runs once per class.
class CachedOnDevice : public testing::TestWithParam<int> {
protected:
    void SetUp() override {
        auto* library = new testing_resources::MemoryLibrary;
        wave_fixtures::ImaFmt ima;
        ima.rate = 11025;
        std::vector<uint8_t> blocks(256 * 2, 0x31);
        // Byte 2 of an IMA ADPCM block header is the decoder's starting step index, after the
        // two-byte first sample. Each 256-byte block carries its own header, so it is set in both.
        blocks[2] = blocks[256 + 2] = 10; // step index
        library->Put(kAdpcmSoundType, kAdpcmId, wave_fixtures::ImaWave(ima, blocks));
        library->Put(kWaveSoundType, kSlowWaveId, wave_fixtures::PcmWave(1, 11025, 8, std::vector<uint8_t>(100, 0xA0)));
        AddLibrary(library);
        // The output format has to be in place before a sound loads, because loading is where a
        // wave is converted to it.
        SetSoundFormat(nullptr, 1, 22050, 16);
        gSoundActive = 1;
        ASSERT_EQ(CreateSoundDevice(SoundDeviceClassForSetting(GetParam()), &device), kSoundOk);
        SetChanneledSoundDevice(device);
        SetSoundChannelCount(8);
    }
    void TearDown() override {
        // Detaching comes first, so the channel layer keeps no pointer to a closed device. The
        // cache is emptied last, when nothing should still hold a sound.
        SetChanneledSoundDevice(nullptr);
        EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
        EXPECT_EQ(EmptySoundCache(), 0) << "a sound is still held";
    }
    platform::ScopedVirtualClock clock;
    platform::VirtualAudioSink sink{&clock.Clock()};
    platform::ScopedAudioOutput output{&sink};
    CSoundDevice* device = nullptr;
};

TEST_P(CachedOnDevice, DecodedAdpcmAndConvertedWavesPlay) {
    {
        // The inner scope destroys the player before the last Service and before TearDown counts
        // the sounds still held.
        TSoundPlayer player;
        EXPECT_EQ(player.PlaySoundId(kAdpcmId, false), 1) << device->ClassName();
        EXPECT_EQ(player.PlaySoundId(kSlowWaveId, false), 1) << device->ClassName();
        // Forty steps of 16 ms make 640 ms, well past the 9 ms or so of the slow wave (100 samples
        // at 11,025 Hz).
        for (int i = 0; i < 40; ++i) {
            sink.Advance(16);
            platform::RunDueMultimediaTimers();
            device->Service();
        }
        player.Stop();
    }
    device->Service();
}

// Test names must be unique within a suite, which holds because settings 0 to 5 name six different
// classes.
INSTANTIATE_TEST_SUITE_P(EveryClass, CachedOnDevice, testing::Values(0, 1, 2, 3, 4, 5),
                         [](const auto& info) { return std::string(SoundDeviceClassForSetting(info.param)->name); });

TEST(CachedConversion, SlowEightBitWaveReachesTheMixerAtTheOutputRateAndWidth) {
    auto* library = new testing_resources::MemoryLibrary;
    library->Put(kWaveSoundType, kSlowWaveId, wave_fixtures::PcmWave(1, 11025, 8, std::vector<uint8_t>(100, 0xA0)));
    AddLibrary(library);
    platform::ScopedVirtualClock clock;
    platform::VirtualAudioSink sink{&clock.Clock()};
    platform::ScopedAudioOutput output{&sink};
    SetSoundFormat(nullptr, 1, 22050, 16);
    gSkipToWaveData = 0; // as the shell has it: the mixer still finds the data chunk
    CSoundDevice* device = nullptr;
    ASSERT_EQ(CreateSoundDevice(&kCrvnSoundClass, &device), kSoundOk);
    SetChanneledSoundDevice(device);
    SetSoundChannelCount(8);
    {
        TSoundPlayer player;
        ASSERT_EQ(player.PlaySoundId(kSlowWaveId, false), 1);
        sink.Advance(50);
        platform::RunDueMultimediaTimers();
        device->Service();
    }
    const std::vector<uint8_t>& played = sink.Captured();
    // The two loops below read 200 + 50 samples of two bytes each, so 500 bytes must exist before
    // they index the capture. The 50 ms played give about 2,200.
    ASSERT_GE(played.size(), 500u);
    // 100 samples of 0xA0 at 11,025 Hz: 200 samples of (0xA0 - 128) << 8 at 22,050 Hz, 16 bits.
    for (size_t i = 0; i < 200; ++i)
        ASSERT_EQ(int16_t(played[2 * i] | played[2 * i + 1] << 8), 0x20 << 8) << "sample " << i;
    for (size_t i = 200; i < 250; ++i)
        ASSERT_EQ(int16_t(played[2 * i] | played[2 * i + 1] << 8), 0) << "silence after, sample " << i;
    SetChanneledSoundDevice(nullptr);
    EXPECT_EQ(CloseSoundDevice(&device), kSoundOk);
    EXPECT_EQ(EmptySoundCache(), 0);
}

TEST(CachedConversion, SoundTheOutputCannotPlayIsRefusedAtLoad) {
    auto* library = new testing_resources::MemoryLibrary;
    std::vector<uint8_t> fmt = wave_fixtures::PcmFmt(1, 22050, 16);
    // Offset 14 of a PCM format block is the low byte of its bits per sample. The other fields
    // still describe 16 bits.
    fmt[14] = 24; // 24 bits per sample
    library->Put(kWaveSoundType, 9, wave_fixtures::Riff({{"fmt ", fmt}, {"data", std::vector<uint8_t>(30, 0)}}));
    library->Put(kWaveSoundType, 10, wave_fixtures::PcmWave(1, 22050, 16, std::vector<uint8_t>(30, 0)));
    AddLibrary(library);
    RegisterSoundLoaders();
    SetSoundFormat(nullptr, 1, 22050, 16);
    EXPECT_THROW(TSoundHandle(9), CResourceException);
    EXPECT_FALSE(IsSoundCached(9));
    {
        // The handle has to be gone before EmptySoundCache, which would otherwise count its sound
        // as held.
        TSoundHandle same(10);
        auto& entry = dynamic_cast<TWaveSound&>(same.Entry());
        // The 44 bytes are the RIFF header (12), the format chunk (8 + 16) and the data chunk's
        // header (8).
        EXPECT_EQ(entry.Size(), 44u + 30u) << "already in the output format: kept as it is";
    }
    EXPECT_EQ(EmptySoundCache(), 0);
}

} // namespace
