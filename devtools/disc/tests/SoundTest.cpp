/*
 * Checks the sounds the disc builder makes by passing them to the readers the programs use. Known
 * samples are encoded as IMA or PCM waves, read back and compared with the source, within an error
 * bound for IMA. Effects and speech have no source to compare with, so they are made more than
 * once and checked for equality, loudness and length. The speech test also edits the cache between
 * calls, so its steps depend on their order.
 */
#include "devtools/disc/Sound.h"

#include "engine/media/SoundSample.h"
#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/mmsystem/WaveImage.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A sine at 22050 samples a second, starting from zero. The amplitude must stay within 32767, or
// the rounded value would not fit the 16-bit sample.
std::vector<int16_t> Tone(size_t n, double hz, double amplitude) {
    std::vector<int16_t> out(n);
    for (size_t i = 0; i < n; ++i)
        out[i] = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / 22050.0)));
    return out;
}

// The output format asked of the decoder, one channel at 22050 samples a second. The sizes follow
// from the bits: 16 gives 2 bytes a sample and 44100 a second, 8 gives 1 and 22050.
WAVEFORMATEX Pcm(int bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 22050;
    f.wBitsPerSample = WORD(bits);
    f.nBlockAlign = WORD(bits / 8);
    f.nAvgBytesPerSec = 22050 * f.nBlockAlign;
    return f;
}

// One signal and the largest difference allowed at any of its own samples. The padding after the
// signal is judged separately.
struct ImaCase {
    const char* name;
    std::vector<int16_t> samples;
    int maxError; // the codec's error on this signal
};

class DiscImaEncoder : public ::testing::TestWithParam<ImaCase> {};

// The program's own decoder reads what the encoder writes, and gives back the source within the
// codec's error; the first sample of every block is exact.
TEST_P(DiscImaEncoder, TheProgramsDecoderGivesBackTheSource) {
    const ImaCase& c = GetParam();
    const std::vector<uint8_t> image = disc::EncodeImaWave(c.samples);
    TAdpcmWave wave(true);
    ASSERT_EQ(wave.Read(image.data(), image.size(), Pcm(16)), 0) << c.name;
    EXPECT_EQ(wave.Format().nSamplesPerSec, 22050u);
    EXPECT_EQ(wave.Format().nChannels, 1u);
    // A block opens with 4 bytes that hold its first sample whole, and each later byte holds two
    // 4-bit codes. A block of 512 bytes would thus give 2 * 508 + 1 = 1017 samples.
    const uint32_t perBlock = 2 * (disc::kImaBlockAlign - 4) + 1;
    // Rounds up, so a part-filled block counts as one. With 1017 samples a block, 3000 samples
    // need 4016 / 1017 = 3 blocks and a single sample needs 1.
    const size_t blocks = (c.samples.size() + perBlock - 1) / perBlock;
    ASSERT_EQ(wave.PcmSize(), blocks * perBlock * 2) << c.name << ": the last block is padded whole";
    // Points into the buffer held by wave, so wave has to live as long as the comparisons below.
    const int16_t* decoded = reinterpret_cast<const int16_t*>(wave.Pcm());
    int worst = 0;
    for (size_t i = 0; i < c.samples.size(); ++i) {
        worst = std::max(worst, std::abs(int(decoded[i]) - int(c.samples[i])));
        if (i % perBlock == 0) {
            EXPECT_EQ(decoded[i], c.samples[i]) << c.name << " block start " << i;
        }
    }
    EXPECT_LE(worst, c.maxError) << c.name;
    // A signal that fills its last block has no padding to look at, and its last sample may be
    // loud.
    if (c.samples.size() < blocks * perBlock) {
        EXPECT_LE(std::abs(int(decoded[blocks * perBlock - 1])), 16) << c.name << ": the padding settles to silence";
    }

    // The 8-bit output of the same decoder agrees with the 16-bit one.
    TAdpcmWave narrow(true);
    ASSERT_EQ(narrow.Read(image.data(), image.size(), Pcm(8)), 0);
    // 8-bit waves are unsigned with silence at 128: the high byte of 0 becomes 128, of -32768
    // becomes 0 and of 32767 becomes 255. In the one-sample case index 100 lies in the padding.
    EXPECT_EQ(narrow.Pcm()[100], uint8_t((decoded[100] >> 8) + 128));
}

// The bounds grow with the loudness and speed of the signal, since 4-bit codes follow steep
// changes less closely. The tests are named by index because a test name may not hold the spaces
// these case names have.
INSTANTIATE_TEST_SUITE_P(Signals, DiscImaEncoder,
                         ::testing::Values(ImaCase{"quiet tone", Tone(3000, 440, 3000), 300},
                                           ImaCase{"loud tone", Tone(5000, 300, 30000), 3000},
                                           ImaCase{"one block exactly", Tone(1017, 1000, 8000), 1200},
                                           ImaCase{"one sample", {1234}, 0},
                                           ImaCase{"silence", std::vector<int16_t>(2500, 0), 8}),
                         [](const ::testing::TestParamInfo<ImaCase>& info) { return "Case" + std::to_string(info.index); });

// A jump from the lowest to the highest value: the code climbs without wrapping round and catches up.
TEST(DiscSound, AFullScaleStepClimbsWithoutWrapping) {
    std::vector<int16_t> step(2000, -32768);
    std::fill(step.begin() + 1000, step.end(), 32767);
    const std::vector<uint8_t> image = disc::EncodeImaWave(step);
    TAdpcmWave wave(true);
    ASSERT_EQ(wave.Read(image.data(), image.size(), Pcm(16)), 0);
    const int16_t* decoded = reinterpret_cast<const int16_t*>(wave.Pcm());
    EXPECT_LE(decoded[999], -32000);
    // The decoder needs many codes to cross the whole range, so the samples just after the jump
    // only have to rise. A value that wrapped past 32767 would turn negative and fail here.
    for (size_t i = 1000; i < 1100; ++i)
        ASSERT_GE(decoded[i], decoded[i - 1]) << i;
    EXPECT_GE(decoded[1100], 32000);
    EXPECT_GE(decoded[1999], 32000);
}

TEST(DiscSound, PcmWavesAreAtTheOutputFormatWithTheCanonicalHeader) {
    for (int bits : {16, 8}) {
        const std::vector<uint8_t> image = disc::EncodePcmWave(Tone(100, 440, 10000), bits);
        // The header takes 44 bytes, so 100 samples make 244 bytes at 16 bits and 144 at 8.
        ASSERT_EQ(image.size(), 44u + 100u * size_t(bits / 8)) << bits;
        platform::WaveImage wave;
        ASSERT_TRUE(platform::ParseWaveImage(image.data(), image.size(), wave));
        EXPECT_EQ(wave.format.nSamplesPerSec, 22050u);
        EXPECT_EQ(wave.format.wBitsPerSample, bits);
        // The parsed wave points into image instead of holding a copy, so image must outlive it.
        EXPECT_EQ(wave.data, image.data() + 44);
    }
}

disc::TSourceLine Line(std::vector<std::string> words) {
    disc::TSourceLine line;
    line.place = {"disc/x/content.txt", 4};
    // This must come before the move below, which leaves words without its contents; the two lists
    // have to be of equal length.
    line.quoted.assign(words.size(), false);
    line.words = std::move(words);
    return line;
}

TEST(DiscSound, EffectsFollowTheirRecipesAndComeOutTheSameEveryTime) {
    for (const char* recipe : {"click", "tick", "pop", "drop", "chime", "ambience"}) {
        const auto a = disc::SynthesiseEffect(Line({recipe}), 0);
        const auto b = disc::SynthesiseEffect(Line({recipe}), 0);
        EXPECT_EQ(a, b) << recipe;
        ASSERT_FALSE(a.empty()) << recipe;
        // The loudest sample, up or down, is widened to int first because -32768 has no positive
        // 16-bit counterpart.
        int peak = 0;
        for (int16_t s : a)
            peak = std::max(peak, std::abs(int(s)));
        EXPECT_GT(peak, 2000) << recipe << " is audible";
        EXPECT_LE(peak, 30000) << recipe << " does not clip";
    }
    // 100 milliseconds at 22050 samples a second is 2205 samples.
    EXPECT_EQ(disc::SynthesiseEffect(Line({"chime", "ms=100"}), 0).size(), 2205u);
    EXPECT_NE(disc::SynthesiseEffect(Line({"drop", "seed=1"}), 0), disc::SynthesiseEffect(Line({"drop", "seed=2"}), 0));
}

TEST(DiscSound, AnUnknownRecipeOrOptionNamesTheLine) {
    try {
        disc::SynthesiseEffect(Line({"thunder"}), 0);
        ADD_FAILURE();
    } catch (const CUserException& e) {
        EXPECT_STREQ(e.what(),
                     "disc/x/content.txt:4: unknown effect recipe \"thunder\" (click, pop, drop, chime, tick, ambience)");
    }
    // Here the recipe is known but the option is not, so the options are checked as well.
    EXPECT_THROW(disc::SynthesiseEffect(Line({"click", "pitch=3"}), 0), CUserException);
}

TEST(DiscSound, SpeechIsCachedByItsTextAndVoice) {
    const std::string cache = platform::MakeHostTempDirectory("disc-speech");
    disc::TVoice voice;
    voice.name = "test";
    voice.variant = "f3";
    voice.pitch = 60;
    const disc::TSourcePlace place{"disc/x/content.txt", 9};
    const auto first = disc::Speak("Hello there", voice, cache, place);
    ASSERT_GT(first.size(), 22050u / 4) << "at least a quarter second of speech";
    int peak = 0;
    for (int16_t s : first)
        peak = std::max(peak, std::abs(int(s)));
    EXPECT_GT(peak, 1000);

    // A second request reads the cache: change the cached samples and see them come back.
    std::vector<std::string> files;
    // Exactly one file must be found, because files[0] is taken below to be the cached speech.
    for (const std::string& name : platform::ListHostDirectory(cache))
        files.push_back(cache + "/" + name);
    ASSERT_EQ(files.size(), 1u) << "one cached sound, no leftover text file";
    // The cache holds bare 16-bit samples, low byte first and with no header, so these six bytes
    // are the samples 1, 2 and 3. No real speech could be mistaken for them.
    const std::vector<uint8_t> marked = {1, 0, 2, 0, 3, 0};
    platform::WriteHostFileAtomic(files[0], marked);
    EXPECT_EQ(disc::Speak("Hello there", voice, cache, place), (std::vector<int16_t>{1, 2, 3}));
    // With the file gone the speech has to be made afresh, and it must equal the first result
    // sample for sample.
    ASSERT_TRUE(platform::RemoveHostFile(files[0]));
    EXPECT_EQ(disc::Speak("Hello there", voice, cache, place), first) << "synthesised again the same";
    // The sound for pitch 60 is still in the cache. If the pitch were not part of what identifies
    // a cached sound, that one would come back here.
    voice.pitch = 30;
    const auto lower = disc::Speak("Hello there", voice, cache, place);
    EXPECT_NE(lower, first) << "another voice is another sound";
    platform::RemoveHostTree(cache);
}

TEST(DiscSound, AVoiceVariantMustBeAPlainWord) {
    disc::TVoice voice;
    voice.name = "bad";
    // A variant such as f3 is accepted, but the semicolon and the space here are not.
    voice.variant = "f3; rm";
    EXPECT_THROW(disc::Speak("Hi", voice, "/nonexistent", {"v.txt", 1}), CUserException);
}

} // namespace
