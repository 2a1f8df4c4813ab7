// IMA ADPCM decoding checked against values worked out by hand from the published step and index
// tables, and against a reference decoder written here from the algorithm's description.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "engine/media/SoundSample.h"
#include "engine/media/tests/support/WaveFixtures.h"

using namespace wave_fixtures;

namespace {

// The published tables, typed in again.
const int kSteps[89] = {7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
                        31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
                        130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
                        544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
                        2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
                        9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

// The decoder state for one channel, carried from nibble to nibble. Both fields are int so that a
// sum can leave the 16-bit range before it is clamped: 32767 plus the largest difference, 61436,
// is 94203. The index must start in 0 to 88, because Step looks it up in kSteps before any
// clamping.
struct Ref {
    int predictor;
    int index;
    int Step(int nibble) {
        // The step comes from the index the previous nibble left. This nibble's own index move
        // affects the next call, so the lookup has to come before the update below.
        const int step = kSteps[index];
        // Bits 2, 1 and 0 add the whole step, its half and its quarter, each shifted separately so
        // that the truncation matches integer decoding. An eighth is added whatever the bits are.
        // Step 16 with nibble 5 gives 2 + 16 + 4 = 22.
        int diff = step >> 3;
        for (int bit = 2; bit >= 0; --bit)
            if (nibble & (1 << bit))
                diff += step >> (2 - bit);
        // Bit 3 is a sign and no part of the size, so nibble 8 still moves the predictor down by
        // an eighth of the step.
        predictor += (nibble & 8) ? -diff : diff;
        predictor = predictor > 32767 ? 32767 : predictor < -32768 ? -32768 : predictor;
        // Small magnitudes (0 to 3) lower the index by one; 4, 5, 6 and 7 raise it by 2, 4, 6 and
        // 8. The sign bit is masked off, so 0x0F moves the index just as 7 does.
        const int move = (nibble & 7) < 4 ? -1 : 2 * ((nibble & 7) - 3);
        index = std::clamp(index + move, 0, 88);
        return predictor;
    }
};

// Decodes one whole mono block. The header's predictor is itself the first sample, so a block of B
// bytes gives 1 + 2 × (B - 4) samples. The block needs at least its four header bytes.
std::vector<int16_t> RefMono(const std::vector<uint8_t>& block) {
    // The cast to int16_t restores the sign of the little-endian predictor: bytes 0x2E 0xFB make
    // 64302, which becomes -1234.
    Ref r{int16_t(block[0] | block[1] << 8), block[2]};
    std::vector<int16_t> out{int16_t(r.predictor)};
    for (size_t i = 4; i < block.size(); ++i) {
        // The low nibble is the earlier sample. Byte 0x87 decodes 7 and then 8, and swapping them
        // would change both values, since each step depends on the one before.
        out.push_back(int16_t(r.Step(block[i] & 15)));
        out.push_back(int16_t(r.Step(block[i] >> 4)));
    }
    return out;
}

// Decodes one stereo block into left, right, left, right order. Each side has its own four-byte
// header and its own state, and neither side's nibbles touch the other's predictor or index.
std::vector<int16_t> RefStereo(const std::vector<uint8_t>& block) {
    Ref l{int16_t(block[0] | block[1] << 8), block[2]};
    Ref r{int16_t(block[4] | block[5] << 8), block[6]};
    std::vector<int16_t> out{int16_t(l.predictor), int16_t(r.predictor)};
    // After the headers the data comes in groups of eight bytes, four for the left side and then
    // four for the right, which give eight samples a side. A trailing group of fewer than eight
    // bytes is ignored.
    for (size_t g = 8; g + 8 <= block.size(); g += 8)
        for (int n = 0; n < 8; ++n) {
            // n / 2 picks the byte and n % 2 the nibble, low first: n = 5 reads the high nibble of
            // the group's third byte.
            out.push_back(int16_t(l.Step((block[g + n / 2] >> (4 * (n % 2))) & 15)));
            out.push_back(int16_t(r.Step((block[g + 4 + n / 2] >> (4 * (n % 2))) & 15)));
        }
    return out;
}

// Joins little-endian byte pairs into samples, whatever the host's byte order. The caller must
// supply at least 2 × count bytes; extra ones are ignored.
std::vector<int16_t> As16(const std::vector<uint8_t>& bytes, size_t count) {
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return out;
}

// A block with a valid header and a fixed pseudo-random body.
std::vector<uint8_t> Block(size_t size, int16_t predictor, uint8_t index, uint32_t seed, int channels = 1) {
    // Size must be at least 4 × channels, because the headers are written over the start of the
    // body.
    std::vector<uint8_t> b(size);
    for (size_t i = 0; i < size; ++i) {
        // The unsigned product wraps modulo 2^32, so a seed gives the same bytes on every
        // platform. The byte is taken from bits 16 to 23, as the low bits of such a generator
        // repeat after short periods.
        seed = seed * 1103515245 + 12345;
        b[i] = uint8_t(seed >> 16);
    }
    // With two channels both headers get the same predictor and index; a test that needs the sides
    // to differ patches the second header afterwards.
    for (int c = 0; c < channels; ++c) {
        b[4 * c] = uint8_t(predictor);
        b[4 * c + 1] = uint8_t(uint16_t(predictor) >> 8);
        b[4 * c + 2] = index;
        b[4 * c + 3] = 0;
    }
    return b;
}

TEST(AdpcmDecode, HandWorkedMonoBlock) {
    // Predictor 0, index 0; nibble 7 (step 7): +7 +3 +1 +0 = 11, index 8; nibble 8 (step 16):
    // -(16 >> 3) = -2, so 9, index 7.
    const uint8_t block[] = {0, 0, 0, 0, 0x87};
    uint8_t out[6] = {};
    // The decoders return bytes written, not samples: the header sample and two nibbles make three
    // samples, or 6 bytes.
    ASSERT_EQ(DecodeAdpcmMono16(block, sizeof block, sizeof block, out), 6u);
    EXPECT_EQ(As16(std::vector<uint8_t>(out, out + 6), 3), (std::vector<int16_t>{0, 11, 9}));
}

struct ClampCase {
    const char* name;
    int16_t predictor;
    uint8_t index;
    // Kept to 0x0F or below, so that the high nibble of the data byte is the 0 decoded second.
    uint8_t nibble;
    int16_t expected;
};

class AdpcmClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(AdpcmClamp, PredictorAndIndexStayInRange) {
    const ClampCase& c = GetParam();
    // Two nibbles: the one under test, then 0, whose step shows where the index ended.
    const uint8_t block[] = {uint8_t(c.predictor), uint8_t(uint16_t(c.predictor) >> 8), c.index, 0, c.nibble};
    uint8_t out[6] = {};
    ASSERT_EQ(DecodeAdpcmMono16(block, sizeof block, sizeof block, out), 6u);
    const auto samples = As16(std::vector<uint8_t>(out, out + 6), 3);
    EXPECT_EQ(samples[1], c.expected);
    // The reference repeats both nibbles to predict the second sample. For BottomStaysBottom the
    // index stays at 88, so nibble 0 adds 32767 >> 3 = 4095 and the sample is -28673; index 87
    // would have added 3724.
    Ref ref{c.predictor, c.index};
    ref.Step(c.nibble);
    EXPECT_EQ(samples[2], int16_t(ref.Step(0)));
}

// The cases start on the limits of the predictor or the index. In IndexZeroMinusOneStaysZero the
// difference is 7 >> 3 = 0, which is why the predictor remains 100. The names become parts of test
// names, so they must be unique and use letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Edges, AdpcmClamp,
                         testing::Values(ClampCase{"TopStaysTop", 32767, 88, 0x07, 32767},
                                         ClampCase{"BottomStaysBottom", -32768, 88, 0x0F, -32768},
                                         ClampCase{"IndexZeroMinusOneStaysZero", 100, 0, 0x00, 100},
                                         ClampCase{"Index88PlusEightStays88", 0, 88, 0x07, 32767}),
                         [](const auto& info) { return info.param.name; });

TEST(AdpcmDecode, MonoBlockOf256BytesGives505Samples) {
    const auto block = Block(256, -1234, 20, 7);
    std::vector<uint8_t> out(2 * 505 + 16, 0xEE);
    ASSERT_EQ(DecodeAdpcmMono16(block.data(), block.size(), block.size(), out.data()), 1010u);
    EXPECT_EQ(As16(out, 505), RefMono(block));
    EXPECT_EQ(out[1010], 0xEE); // nothing written past the block's samples
}

TEST(AdpcmDecode, EightBitOutputIsHighBytePlus128) {
    // The checks look at the first output byte, which is the header's predictor before any nibble
    // is applied: 0, -32768 and 32767 have high bytes 0, -128 and 127, hence 128, 0 and 255.
    const uint8_t zero[] = {0x00, 0x00, 0, 0, 0x00};
    const uint8_t low[] = {0x00, 0x80, 0, 0, 0x00};
    const uint8_t high[] = {0xFF, 0x7F, 0, 0, 0x00};
    uint8_t out[3];
    ASSERT_EQ(DecodeAdpcmMono8(zero, 5, 5, out), 3u);
    EXPECT_EQ(out[0], 128);
    DecodeAdpcmMono8(low, 5, 5, out);
    EXPECT_EQ(out[0], 0);
    DecodeAdpcmMono8(high, 5, 5, out);
    EXPECT_EQ(out[0], 255);
}

TEST(AdpcmDecode, StereoInterleavesLeftThenRight) {
    auto block = Block(40, 300, 30, 99, 2);
    // The right header gets a different predictor and index, so that swapped sides or a shared
    // state would show in the comparison.
    block[4] = uint8_t(-300 & 0xFF);
    block[5] = uint8_t((-300 >> 8) & 0xFF);
    block[6] = 5;
    const auto expected = RefStereo(block);
    // Past the two headers, 32 bytes make four groups of eight samples a side; with the header
    // sample that is 33 a side.
    ASSERT_EQ(expected.size(), 2u * 33);
    std::vector<uint8_t> out(expected.size() * 2);
    ASSERT_EQ(DecodeAdpcmStereo16(block.data(), block.size(), block.size(), out.data()), out.size());
    EXPECT_EQ(As16(out, expected.size()), expected);
    EXPECT_EQ(As16(out, 2), (std::vector<int16_t>{300, -300}));
}

// Index 89 is the first beyond the 89-entry step table. A bad block makes the whole call return 0,
// even when a good block came before it, so the result does not tell how much was decoded.
TEST(AdpcmDecode, StepIndexAbove88StopsTheDecoder) {
    auto good = Block(64, 0, 10, 1);
    auto bad = Block(64, 0, 89, 2);
    std::vector<uint8_t> source = good;
    source.insert(source.end(), bad.begin(), bad.end());
    // Room for two mono blocks of 1 + 2 × 60 = 121 samples at two bytes each.
    std::vector<uint8_t> out(4 * 121);
    EXPECT_EQ(DecodeAdpcmMono16(source.data(), source.size(), 64, out.data()), 0u);
    EXPECT_EQ(DecodeAdpcmStereo16(bad.data(), bad.size(), 64, out.data()), 0u);
}

TEST(AdpcmWave, DecodesWholeImageKeepingRateAndChannelsAtTargetWidth) {
    ImaFmt f;
    f.channels = 2;
    f.rate = 22050;
    f.blockAlign = 72; // 1 + 8 × 8 = 65 samples per side
    f.samplesPerBlock = 65;
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < 3; ++i) {
        const auto b = Block(72, int16_t(i * 1000), uint8_t(i * 7), i + 3, 2);
        data.insert(data.end(), b.begin(), b.end());
    }
    const auto image = ImaWave(f, data);
    WAVEFORMATEX target;
    target.wFormatTag = 1;
    // Channels and rate deliberately differ from the source's. The checks below show that the
    // target's sample width alone is taken over, while 2 channels and 22050 Hz come from the
    // image.
    target.nChannels = 1;
    target.nSamplesPerSec = 11025;
    target.wBitsPerSample = 16;
    target.nBlockAlign = 2;
    TAdpcmWave wave(true);
    ASSERT_EQ(wave.Read(image.data(), image.size(), target), 0);
    EXPECT_EQ(wave.Format().nChannels, 2);
    EXPECT_EQ(wave.Format().nSamplesPerSec, 22050u);
    EXPECT_EQ(wave.Format().wBitsPerSample, 16);
    EXPECT_EQ(wave.Format().nBlockAlign, 4);
    EXPECT_EQ(wave.PcmSize(), 3u * 65 * 2 * 2);
    ASSERT_EQ(wave.OutputSize(), wave.PcmSize() + 46);
    // The image reads back as a PCM WAVE of the same format.
    WAVEFORMATEX read;
    ASSERT_EQ(ReadWaveFormatFromMemory(read, wave.Output(), wave.OutputSize()), 0);
    EXPECT_EQ(read, wave.Format());
    const uint8_t* pcm = nullptr;
    uint32_t pcmSize = 0;
    ASSERT_EQ(FindWaveData(wave.Output(), wave.OutputSize(), &pcm, &pcmSize), 0);
    // Equal pointers show that Pcm() points into the image Output() returns and is not a separate
    // copy.
    EXPECT_EQ(pcm, wave.Pcm());
    EXPECT_EQ(pcmSize, wave.PcmSize());
    std::vector<int16_t> expected;
    // Each block restarts from its own header, so the reference decodes them one by one and joins
    // the results.
    for (uint32_t i = 0; i < 3; ++i) {
        const auto block = std::vector<uint8_t>(data.begin() + 72 * i, data.begin() + 72 * (i + 1));
        const auto ref = RefStereo(block);
        expected.insert(expected.end(), ref.begin(), ref.end());
    }
    EXPECT_EQ(As16(std::vector<uint8_t>(wave.Pcm(), wave.Pcm() + wave.PcmSize()), expected.size()), expected);
}

TEST(AdpcmWave, EightBitTargetHalvesThePcm) {
    const auto block = Block(256, 500, 12, 5);
    const auto image = ImaWave(ImaFmt{}, block);
    WAVEFORMATEX target;
    target.wBitsPerSample = 8;
    TAdpcmWave wave(true);
    ASSERT_EQ(wave.Read(image.data(), image.size(), target), 0);
    EXPECT_EQ(wave.PcmSize(), 505u);
    const auto ref = RefMono(block);
    // The shift rounds downwards: the first sample, 500, gives 1 + 128 = 129, while -1 gives 127.
    for (size_t i = 0; i < ref.size(); ++i)
        ASSERT_EQ(wave.Pcm()[i], uint8_t((ref[i] >> 8) + 128)) << "sample " << i;
}

struct DamagedCase {
    const char* name;
    std::vector<uint8_t> image;
    int expected;
};

// Changes the format fields and keeps an intact 256-byte data block, so a refusal can come from
// the format alone. It takes a plain function pointer, so the lambdas passed in cannot capture.
std::vector<uint8_t> WithFmt(void (*change)(ImaFmt&)) {
    ImaFmt f;
    change(f);
    return ImaWave(f, Block(256, 0, 0, 1));
}

class AdpcmDamaged : public testing::TestWithParam<DamagedCase> {};

// A failed Read must leave no partial result: no output pointer and a PCM size of zero.
TEST_P(AdpcmDamaged, IsRefusedWithoutOutput) {
    WAVEFORMATEX target;
    target.wBitsPerSample = 16;
    TAdpcmWave wave(true);
    EXPECT_EQ(wave.Read(GetParam().image.data(), GetParam().image.size(), target), GetParam().expected);
    EXPECT_EQ(wave.Output(), nullptr);
    EXPECT_EQ(wave.PcmSize(), 0u);
}

// The expected code separates the kinds of damage: 1 for a format or chunk size that is refused,
// kMmioErrChunkNotFound for an absent data chunk, and kMmioErrCannotOpen for input that is not
// RIFF or is empty. SamplesPerBlockTooSmall is one below the 505 samples a 256-byte mono block
// holds.
INSTANTIATE_TEST_SUITE_P(
    Table, AdpcmDamaged,
    testing::Values(DamagedCase{"PcmTag", WithFmt([](ImaFmt& f) { f.tag = 1; }), 1},
                    DamagedCase{"ThreeBits", WithFmt([](ImaFmt& f) { f.bits = 3; }), 1},
                    DamagedCase{"ThreeChannels", WithFmt([](ImaFmt& f) { f.channels = 3; }), 1},
                    DamagedCase{"NoChannels", WithFmt([](ImaFmt& f) { f.channels = 0; }), 1},
                    DamagedCase{"BlockAlignZero", WithFmt([](ImaFmt& f) { f.blockAlign = 0; }), 1},
                    DamagedCase{"SamplesPerBlockTooSmall", WithFmt([](ImaFmt& f) { f.samplesPerBlock = 504; }), 1},
                    DamagedCase{"ShortFmtChunk", Riff({{"fmt ", PcmFmt(1, 22050, 4)}, {"data", Block(256, 0, 0, 1)}}), 1},
                    DamagedCase{"OversizedFmtChunk",
                                Riff({{"fmt ",
                                       [] {
                                           auto b = ImaFmtBody(ImaFmt{});
                                           // Added bytes are zero and the leading fields keep
                                           // their values, so the chunk's length is what gets it
                                           // refused.
                                           b.resize(24);
                                           return b;
                                       }()},
                                      {"data", Block(256, 0, 0, 1)}}),
                                1},
                    DamagedCase{"DataPastTheImage", Riff({{"fmt ", ImaFmtBody(ImaFmt{})}, {"data", Block(256, 0, 0, 1), 4096}}),
                                1},
                    DamagedCase{"NoDataChunk", Riff({{"fmt ", ImaFmtBody(ImaFmt{})}}), kMmioErrChunkNotFound},
                    DamagedCase{"NotRiff", std::vector<uint8_t>(64, 'x'), kMmioErrCannotOpen},
                    DamagedCase{"Empty", {}, kMmioErrCannotOpen}),
    [](const auto& info) { return info.param.name; });

// Unlike the block decoders, which return 0 here, Read succeeds and keeps the full size of three
// blocks. The third block is valid but is not decoded either: samples 505 to 1514 are all zero.
TEST(AdpcmWave, DamagedBlockLeavesSilenceFromThereOn) {
    const auto first = Block(256, 4000, 30, 8);
    const auto second = Block(256, 0, 90, 9);
    const auto third = Block(256, 100, 10, 10);
    std::vector<uint8_t> data = first;
    data.insert(data.end(), second.begin(), second.end());
    data.insert(data.end(), third.begin(), third.end());
    const auto image = ImaWave(ImaFmt{}, data);
    WAVEFORMATEX target;
    target.wBitsPerSample = 16;
    TAdpcmWave wave(true);
    ASSERT_EQ(wave.Read(image.data(), image.size(), target), 0);
    ASSERT_EQ(wave.PcmSize(), 3u * 505 * 2);
    const auto pcm = As16(std::vector<uint8_t>(wave.Pcm(), wave.Pcm() + wave.PcmSize()), 3 * 505);
    EXPECT_EQ(std::vector<int16_t>(pcm.begin(), pcm.begin() + 505), RefMono(first));
    EXPECT_TRUE(std::all_of(pcm.begin() + 505, pcm.end(), [](int16_t s) { return s == 0; }));
}

} // namespace
