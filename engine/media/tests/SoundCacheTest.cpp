// The sound cache: sharing by id, purging and flushing, the loader order, durations.

#include <gtest/gtest.h>

#include "engine/foundation/Purger.h"
#include "engine/foundation/tests/support/ResourceLibraryFake.h"
#include "engine/media/SoundCache.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "platform/base/Exceptions.h"

using namespace wave_fixtures;

namespace {

// Gives each test an empty library with the sound loaders registered. Tests put images into it by
// id and load them through handles or PreloadSound, and must let go of their handles before
// TearDown.
class CachedSounds : public testing::Test {
protected:
    void SetUp() override {
        library = new testing_resources::MemoryLibrary;
        AddLibrary(library);
        RegisterSoundLoaders();
    }
    // Nothing cached outlives the test (the program's exit would find it unreleased).
    void TearDown() override { EXPECT_EQ(EmptySoundCache(), 0) << "a handle outlived its test"; }
    // dataBytes counts the samples alone; PcmWave puts 44 bytes of header before them.
    void PutWave(int32_t id, uint16_t channels, uint32_t rate, uint16_t bits, size_t dataBytes) {
        library->Put(kWaveSoundType, id, PcmWave(channels, rate, bits, std::vector<uint8_t>(dataBytes, 0x80)));
    }
    testing_resources::MemoryLibrary* library = nullptr;
};

TEST_F(CachedSounds, TwoHandlesShareOneEntryUntilFlushed) {
    PutWave(3, 1, 22050, 16, 100);
    EXPECT_FALSE(IsSoundCached(3));
    {
        TSoundHandle first(3);
        {
            TSoundHandle second(3);
            EXPECT_EQ(&first.Entry(), &second.Entry());
            EXPECT_EQ(first.Entry().HandleCount(), 2);
            // A flush drops entries without handles, so this one, with two, has to survive it.
            FlushSoundCache();
            EXPECT_TRUE(IsSoundCached(3));
        }
        FlushSoundCache();
        EXPECT_TRUE(IsSoundCached(3)) << "one handle still alive";
        EXPECT_EQ(first.Entry().HandleCount(), 1);
    }
    // Losing the last handle does not free the sound. It waits in the cache for a flush or the
    // purger, and a new handle could still share it.
    EXPECT_TRUE(IsSoundCached(3)) << "cached after the last handle";
    FlushSoundCache();
    EXPECT_FALSE(IsSoundCached(3));
}

TEST_F(CachedSounds, PreloadCachesAndSwallowsUnknownIds) {
    PutWave(8, 1, 11025, 8, 10);
    EXPECT_FALSE(IsSoundCached(8));
    PreloadSound(8);
    EXPECT_TRUE(IsSoundCached(8));
    // Preloading leaves no handle behind, so the entry can be flushed or purged at once.
    EXPECT_EQ(SoundCache().at(8)->HandleCount(), 0);
    EXPECT_NO_THROW(PreloadSound(999));
    EXPECT_FALSE(IsSoundCached(999));
    // The same unknown id that preloading passes over makes a handle throw, as a handle must have
    // an entry to refer to.
    EXPECT_THROW(TSoundHandle(999), CResourceException);
}

TEST_F(CachedSounds, AdpcmIsLoadedBeforeWaveForTheSameId) {
    ImaFmt f;
    // An IMA block of one channel has a 4-byte header that holds the first sample, then two
    // samples a byte: 1 + 32 * 2 = 65.
    f.blockAlign = 36;
    f.samplesPerBlock = 65;
    std::vector<uint8_t> block(36, 0x11);
    // Byte 2 of the block header is the step index; 0 starts the decoder at its smallest step.
    block[2] = 0;
    library->Put(kAdpcmSoundType, 4, ImaWave(f, block));
    PutWave(4, 1, 22050, 16, 10);
    SetSoundFormat(nullptr, 1, 22050, 16);
    TSoundHandle handle(4);
    auto* adpcm = dynamic_cast<TAdpcmSound*>(&handle.Entry());
    ASSERT_NE(adpcm, nullptr);
    EXPECT_EQ(adpcm->Size(), 65u * 2) << "the decoded PCM, without header";
    // 65 frames at 22,050 Hz.
    EXPECT_EQ(adpcm->GetDuration(), 65u * 1000 / 22050);
}

// The decoded sound is brought to the output format whole (rate and channels too), so that the
// mixer, which adds raw PCM, never mixes a sound at the wrong speed.
TEST_F(CachedSounds, AdpcmIsConvertedToTheOutputFormat) {
    ImaFmt f;
    f.channels = 2;
    // With two channels 8 of the 16 bytes are headers, which leaves 4 bytes or 8 samples for each
    // channel. With the header's sample that makes 9 frames, and the 32 bytes below are two such
    // blocks.
    f.blockAlign = 16;
    f.samplesPerBlock = 9;
    library->Put(kAdpcmSoundType, 5, ImaWave(f, std::vector<uint8_t>(32, 0)));
    // Set before the handle is made, because loading the sound is what decodes and converts it.
    SetSoundFormat(nullptr, 1, 11025, 8);
    TSoundHandle handle(5);
    auto& adpcm = dynamic_cast<TAdpcmSound&>(handle.Entry());
    EXPECT_EQ(adpcm.Size(), 9u) << "two blocks of 9 frames at 22,050 Hz give 9 mono frames at 11,025 Hz";
    EXPECT_EQ(adpcm.Format().wBitsPerSample, 8);
    EXPECT_EQ(adpcm.Format().nChannels, 1);
    EXPECT_EQ(adpcm.Format().nSamplesPerSec, 11025u);
    // The data is read between Lock and Unlock, and copied into a vector for the comparison before
    // the lock is given up.
    handle.Lock();
    const auto* pcm = static_cast<const TSoundResource&>(adpcm).Data();
    // 8-bit PCM is unsigned with its middle at 0x80, so 16-bit zeros must become 0x80 and not 0.
    EXPECT_EQ(std::vector<uint8_t>(pcm, pcm + 9), std::vector<uint8_t>(9, 0x80)) << "silence stays silence";
    handle.Unlock();
}

TEST_F(CachedSounds, AdpcmKeepsItsFormatBeforeAnOutputFormatIsSet) {
    ImaFmt f;
    f.channels = 2;
    f.blockAlign = 16;
    f.samplesPerBlock = 9;
    library->Put(kAdpcmSoundType, 5, ImaWave(f, std::vector<uint8_t>(32, 0)));
    TSoundHandle handle(5);
    auto& adpcm = dynamic_cast<TAdpcmSound&>(handle.Entry());
    EXPECT_EQ(adpcm.Size(), 2u * 9 * 2 * 2) << "two blocks of 9 frames, two channels, 16 bits";
    EXPECT_EQ(adpcm.Format().nSamplesPerSec, 22050u);
    // The 18 frames count as 36 samples, giving 36,000 / 22,050 = 1 ms after the cut.
    EXPECT_EQ(adpcm.GetDuration(), 2u * 18 * 1000 / 22050) << "the channels are not counted";
}

TEST_F(CachedSounds, DamagedAdpcmIsNotCached) {
    // The chunks are well formed, but the format is plain PCM under the ADPCM type. The loader
    // must refuse it and leave no half-made entry behind.
    library->Put(kAdpcmSoundType, 6, Riff({{"fmt ", PcmFmt(1, 22050, 16)}, {"data", {1, 2, 3, 4}}}));
    EXPECT_THROW(TSoundHandle(6), CResourceException);
    EXPECT_FALSE(IsSoundCached(6));
}

TEST_F(CachedSounds, PurgerTakesOnlyEntriesWithoutHandles) {
    PutWave(1, 1, 22050, 16, 1000);
    PutWave(2, 1, 22050, 16, 1000);
    PreloadSound(1);
    TSoundHandle held(2);
    held.Preload();
    // The held entry is on the purge list too, so the purger has to look at the handles when it
    // picks an entry.
    ASSERT_EQ(TPurgeList::Count(), 2u);
    // 1,000 bytes of data and 44 of header, plus 32 for the entry, are reported as 1,076 bytes
    // freed.
    EXPECT_EQ(PurgeOne(0), 1044u + 32) << "the image (44 bytes of header) and the entry";
    EXPECT_FALSE(IsSoundCached(1));
    EXPECT_EQ(PurgeOne(0), 0u) << "the held entry stays";
    EXPECT_TRUE(IsSoundCached(2));
}

TEST_F(CachedSounds, EmptiedBeforeThePurgerGoes) {
    InstallPurger(kPurgerReserve);
    PutWave(1, 1, 22050, 16, 10);
    PutWave(2, 1, 22050, 16, 10);
    PreloadSound(1);
    PreloadSound(2);
    ASSERT_EQ(TPurgeList::Count(), 2u);
    // Emptying the cache also takes its entries off the purge list, so it has to happen while the
    // purger is still there.
    EXPECT_EQ(EmptySoundCache(), 0);
    EXPECT_EQ(TPurgeList::Count(), 0u);
    EXPECT_TRUE(SoundCache().empty());
    RemovePurger();
}

// One wave image and the length in milliseconds that the cache must report for it.
struct DurationCase {
    const char* name;
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
    size_t dataBytes;
    uint32_t expected;
};

class SoundDuration : public CachedSounds, public testing::WithParamInterface<DurationCase> {};

TEST_P(SoundDuration, CountsSamplesOfOneChannel) {
    const DurationCase& c = GetParam();
    PutWave(10, c.channels, c.rate, c.bits, c.dataBytes);
    TSoundHandle handle(10);
    EXPECT_EQ(handle.Entry().GetDuration(), c.expected);
}

// The length is the data bytes divided by the bytes in a sample, times 1,000, divided by the rate.
// Stereo16 has 88,200 / 2 = 44,100 samples, so 2,000 ms. The long sound has 20,000,000 samples;
// times 1,000 that passes 2^32, so the product needs 64 bits. A zero rate gives 0 instead of a
// division by zero.
INSTANTIATE_TEST_SUITE_P(Table, SoundDuration,
                         testing::Values(DurationCase{"Mono16", 1, 22050, 16, 44100, 1000},
                                         DurationCase{"Mono8", 1, 22050, 8, 22050, 1000},
                                         // The channels are not counted: one second of stereo
                                         // reports two.
                                         DurationCase{"Stereo16ReportsTwiceItsLength", 2, 22050, 16, 88200, 2000},
                                         DurationCase{"RateZero", 1, 0, 16, 44100, 0},
                                         DurationCase{"LongSoundDoesNotWrap", 1, 8000, 16, 40000000, 2500000}),
                         [](const auto& info) { return info.param.name; });

TEST_F(CachedSounds, DurationOfAWaveWithChunksBeforeItsData) {
    // The LIST chunk has an odd length, and RIFF pads chunks to an even one, so the search for the
    // data must step over 8 bytes and not 7. The 11,025 bytes are then one second of 8-bit sound.
    library->Put(
        kWaveSoundType, 12,
        Riff({{"fmt ", PcmFmt(1, 11025, 8)}, {"LIST", std::vector<uint8_t>(7, 1)}, {"data", std::vector<uint8_t>(11025, 0x80)}}));
    TSoundHandle handle(12);
    EXPECT_EQ(handle.Entry().GetDuration(), 1000u);
}

} // namespace
