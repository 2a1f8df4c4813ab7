// The RIFF readers over WAVE images in memory.

#include <gtest/gtest.h>

#include "engine/media/SoundSample.h"
#include "engine/media/tests/support/WaveFixtures.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Resources.h"

using namespace wave_fixtures;

namespace {

TEST(WaveRead, PcmFmtChunkOf16BytesReadsWithZeroExtraSize) {
    // The 16-byte chunk is followed by "data": its bytes must not be taken for the extra size.
    const auto image = PcmWave(1, 22050, 16, std::vector<uint8_t>(10, 1));
    WAVEFORMATEX f;
    // The field starts out nonzero, so the zero expected at the end proves that the reader wrote
    // it rather than left it alone.
    f.cbSize = 0x7777;
    ASSERT_EQ(ReadWaveFormatFromMemory(f, image.data(), image.size()), 0);
    EXPECT_EQ(f.wFormatTag, 1);
    EXPECT_EQ(f.nChannels, 1);
    EXPECT_EQ(f.nSamplesPerSec, 22050u);
    EXPECT_EQ(f.nAvgBytesPerSec, 44100u);
    EXPECT_EQ(f.nBlockAlign, 2);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.cbSize, 0);
}

TEST(WaveRead, ChunksAfterAnOddSizedOneAreFound) {
    // The LIST body of 3 bytes takes a pad byte, so the fmt chunk's header starts at offset 12 + 8
    // + 3 + 1 = 24; a walk that forgot the padding would look at 23 and lose both chunks.
    const auto image = Riff({{"LIST", {1, 2, 3}}, {"fmt ", PcmFmt(2, 11025, 8)}, {"data", {9, 9, 9, 9}}});
    WAVEFORMATEX f;
    ASSERT_EQ(ReadWaveFormatFromMemory(f, image.data(), image.size()), 0);
    EXPECT_EQ(f.nChannels, 2);
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(FindWaveData(image.data(), image.size(), &data, &size), 0);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(data[0], 9);
}

// A row carries one expected result per reader because they can fail independently: a broken fmt
// chunk can sit beside a readable data chunk, and the reverse.
struct BadImage {
    const char* name;
    std::vector<uint8_t> image;
    int fmtResult;
    int dataResult;
};

class WaveReadBad : public testing::TestWithParam<BadImage> {};

TEST_P(WaveReadBad, FailsAndLeavesTheWholeBlockAsData) {
    const auto& c = GetParam();
    WAVEFORMATEX f;
    // A marker that a failing read must not overwrite; rows whose format is readable skip that
    // check.
    f.nChannels = 42;
    EXPECT_EQ(ReadWaveFormatFromMemory(f, c.image.data(), c.image.size()), c.fmtResult);
    if (c.fmtResult != 0) {
        EXPECT_EQ(f.nChannels, 42);
    }
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(FindWaveData(c.image.data(), c.image.size(), &data, &size), c.dataResult);
    if (c.dataResult != 0) {
        EXPECT_EQ(data, c.image.data());
        EXPECT_EQ(size, c.image.size());
    }
}

// The headers keep the sizes written before the cut, so they can claim bytes beyond the new end.
// The image is passed by value, and the caller's copy stays whole.
std::vector<uint8_t> Truncated(std::vector<uint8_t> image, size_t size) {
    image.resize(size);
    return image;
}

// The last row's image is 12 + 8 + 16 + 8 + 2 = 46 bytes; cut to 30 it keeps 10 of the 16 fmt
// bytes and loses the data header, so each reader fails in its own way. In the row before it the
// data header claims 100000 bytes where 2 exist.
INSTANTIATE_TEST_SUITE_P(
    Table, WaveReadBad,
    testing::Values(BadImage{"NoRiffHeader", std::vector<uint8_t>(40, 0x55), kMmioErrCannotOpen, kMmioErrCannotOpen},
                    BadImage{"TooShort", {'R', 'I', 'F', 'F'}, kMmioErrCannotOpen, kMmioErrCannotOpen},
                    BadImage{"NoDataChunk", Riff({{"fmt ", PcmFmt(1, 8000, 8)}}), 0, kMmioErrChunkNotFound},
                    BadImage{"FmtTooShort", Riff({{"fmt ", {1, 0, 1, 0}}, {"data", {1}}}), 1, 0},
                    BadImage{"DataClaimsMoreThanTheImage", Riff({{"fmt ", PcmFmt(1, 8000, 8)}, {"data", {1, 2}, 100000}}), 0, 1},
                    BadImage{"CutInsideTheFmtChunk", Truncated(PcmWave(1, 8000, 8, {1, 2}), 30), 1, kMmioErrChunkNotFound}),
    [](const auto& info) { return info.param.name; });

} // namespace

namespace {

// The program's own test sounds: the whole resource, or only its "data" chunk; a missing or empty
// resource is refused with the resource exception, and the sample never owns the resource.
TEST(WaveSampleFromResource, TakesTheWholeResourceOrItsDataChunk) {
    const std::vector<uint8_t> pcm = {1, 2, 3, 4, 5, 6};
    platform::ResourceSet resources;
    resources.waves[1019] = PcmWave(1, 22050, 16, pcm);
    resources.waves[1080] = {};
    resources.waves[1081] = {7, 7, 7}; // no RIFF form: kept whole
    const platform::ScopedProgramResources installed(&resources);

    const TWaveSample whole(1019, false, 42);
    // Equal addresses show that the sample points into the resource instead of copying it, so the
    // resource set must outlive the sample.
    EXPECT_EQ(whole.Data(), resources.waves[1019].data());
    EXPECT_EQ(whole.Size(), resources.waves[1019].size());
    EXPECT_EQ(whole.ClientValue(), 42u);
    EXPECT_FALSE(whole.OwnsData());

    const TWaveSample data(1019, true, 0);
    ASSERT_EQ(data.Size(), pcm.size());
    EXPECT_EQ(std::vector<uint8_t>(data.Data(), data.Data() + data.Size()), pcm);

    // Asking for the data chunk of bytes that hold none is no error: the sample falls back to all
    // 3 bytes.
    const TWaveSample bare(1081, true, 0);
    EXPECT_EQ(bare.Size(), 3u);

    EXPECT_THROW(TWaveSample(1080, false, 0), CResourceException) << "empty";
    EXPECT_THROW(TWaveSample(1020, true, 0), CResourceException) << "missing";
}

} // namespace
