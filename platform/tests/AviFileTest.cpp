// The movie reader over files of our own writer: every frame comes back as written, uncompressed
// and RLE8, in any order; damaged files are refused whole with the cause that says why; RLE8 data
// never writes outside its picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/mmsystem/AviFile.h"
#include "platform/mmsystem/AviWriter.h"
#include "platform/testing/MovieFixtures.h"

namespace {

using platform::AviFile;

// The decoded picture (bottom-up, padded rows) turned back into top-down rows of `width`.
std::vector<uint8_t> TopDown(std::span<const uint8_t> picture, int width, int height) {
    // Rounds up to a multiple of four: a width of 13 has a stride of 16, while 16 stays 16.
    const size_t stride = (size_t(width) + 3) & ~size_t(3);
    std::vector<uint8_t> rows(size_t(width) * size_t(height));
    // Copies only the width of each row, which leaves the padding bytes behind.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rows[size_t(y) * size_t(width)], &picture[size_t(height - 1 - y) * stride], size_t(width));
    return rows;
}

// Returns the offset of the tag itself, so a chunk's size field is at +4 and its data at +8.
// Throwing on a missing tag keeps a damage case from patching some unrelated place.
size_t Find(const std::vector<uint8_t>& bytes, const char* tag, size_t from = 0) {
    auto it = std::search(bytes.begin() + ptrdiff_t(from), bytes.end(), tag, tag + 4);
    if (it == bytes.end())
        throw std::runtime_error(std::string("no ") + tag);
    return size_t(it - bytes.begin());
}
// RIFF numbers are little-endian, so the lowest byte goes first whatever the host's order.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

// Gives the cause the reader refuses the bytes with, or -1 when it accepts them. Exceptions of
// other types pass through and fail the test.
int CauseOf(std::vector<uint8_t> bytes) {
    try {
        AviFile file(std::move(bytes), "test.avi");
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_strFileName, "test.avi");
        return e.m_cause;
    }
    return -1;
}

struct RoundTripCase {
    const char* name;
    int width, height;
    bool rle8;
};

class AviRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(AviRoundTrip, EveryFrameComesBackAsWrittenInAnyOrder) {
    const RoundTripCase c = GetParam();
    AviFile file(movies::MovieBytes(c.width, c.height, 6, c.rle8), "m.avi");
    EXPECT_EQ(file.Width(), c.width);
    EXPECT_EQ(file.Height(), c.height);
    EXPECT_EQ(file.FrameCount(), 6u);
    EXPECT_EQ(file.IsRle(), c.rle8);
    EXPECT_EQ(file.MicroSecondsPerFrame(), 100000u);
    EXPECT_EQ(file.LengthMs(), 600u);
    // The header describes the decoded picture, so it says uncompressed even for an RLE8 movie.
    EXPECT_EQ(file.Info()->bmiHeader.biCompression, BI_RGB);
    EXPECT_EQ(file.Colors()[77], movies::MovieColors()[77]);
    // Jumps ahead to 5, back to 3 and back to 0, so a frame that depended on the one decoded just
    // before it would show up here.
    for (uint32_t k : {0u, 1u, 2u, 5u, 3u, 4u, 0u, 5u}) {
        const auto picture = file.DecodeFrame(k);
        ASSERT_EQ(picture.size(), file.Stride() * uint32_t(c.height));
        EXPECT_EQ(TopDown(picture, c.width, c.height), movies::MovieFrame(c.width, c.height, int(k))) << "frame " << k;
        EXPECT_EQ(file.DecodedFrame(), int64_t(k));
    }
}

// Width 13 needs row padding. Width 300 exceeds the 255 pixels one RLE8 run can hold, so a row
// cannot be a single code.
INSTANTIATE_TEST_SUITE_P(Forms, AviRoundTrip,
                         testing::Values(RoundTripCase{"Uncompressed", 16, 8, false},
                                         RoundTripCase{"UncompressedOddWidth", 13, 7, false}, RoundTripCase{"Rle8", 16, 8, true},
                                         RoundTripCase{"Rle8OddWidth", 13, 7, true}, RoundTripCase{"Rle8Wide", 300, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AviReader, SoundChunksAreJoinedInFileOrderAndTheIndexIsOptional) {
    platform::AviWriterSettings settings = movies::MovieSettings(8, 4, true);
    // Block align and byte rate are not set here; the checks below expect 1 channel of 8 bits to
    // give 1 byte a block and 8000 bytes a second.
    WAVEFORMATEX pcm;
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 1;
    pcm.nSamplesPerSec = 8000;
    pcm.wBitsPerSample = 8;
    settings.sound = pcm;
    platform::AviWriter writer(settings);
    for (int k = 0; k < 3; ++k) {
        writer.AddFrame(movies::MovieFrame(8, 4, k));
        // Each chunk has its own byte value, so the joined sound shows the order. Five is odd, so
        // RIFF adds a pad byte after each chunk, which must not appear among the 15 expected
        // bytes.
        writer.AddSound(std::vector<uint8_t>(5, uint8_t(0x80 + k)));
    }
    std::vector<uint8_t> bytes = writer.Bytes();
    {
        AviFile file(bytes, "s.avi");
        ASSERT_TRUE(file.HasSound());
        EXPECT_EQ(file.SoundFormat().nAvgBytesPerSec, 8000u);
        EXPECT_EQ(file.SoundFormat().nBlockAlign, 1);
        const std::vector<uint8_t> expected{0x80, 0x80, 0x80, 0x80, 0x80, 0x81, 0x81, 0x81,
                                            0x81, 0x81, 0x82, 0x82, 0x82, 0x82, 0x82};
        EXPECT_EQ(file.Sound(), expected);
    }
    // Without the index the movie list is read chunk by chunk.
    const size_t idx1 = Find(bytes, "idx1");
    bytes.resize(idx1);
    // The RIFF size at offset 4 excludes its own 8-byte header. It must shrink with the file, or
    // the file would count as cut short.
    Put32(bytes, 4, uint32_t(bytes.size() - 8));
    AviFile file(bytes, "s.avi");
    EXPECT_EQ(file.FrameCount(), 3u);
    EXPECT_EQ(file.Sound().size(), 15u);
    EXPECT_EQ(TopDown(file.DecodeFrame(2), 8, 4), movies::MovieFrame(8, 4, 2));
}

TEST(AviReader, SoundInAnotherFormatIsLeftOut) {
    platform::AviWriterSettings settings = movies::MovieSettings(8, 4, false);
    WAVEFORMATEX pcm;
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 2;
    pcm.nSamplesPerSec = 11025;
    pcm.wBitsPerSample = 16;
    settings.sound = pcm;
    platform::AviWriter writer(settings);
    writer.AddFrame(movies::MovieFrame(8, 4, 0));
    writer.AddSound(std::vector<uint8_t>(8, 1));
    std::vector<uint8_t> bytes = writer.Bytes();
    const size_t auds = Find(bytes, "auds");
    // Searching from the sound stream's type skips the video stream's own strf.
    const size_t strf = Find(bytes, "strf", auds);
    bytes[strf + 8] = 2; // an ADPCM format tag
    AviFile file(bytes, "s.avi");
    EXPECT_FALSE(file.HasSound());
    EXPECT_TRUE(file.Sound().empty());
    // Sound that cannot be used must not cost the picture: the frame is still there.
    EXPECT_EQ(file.FrameCount(), 1u);
}

// One way to spoil a good movie: the function edits its bytes in place, and the cause is what the
// reader must then report.
struct DamageCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    int cause;
};

class AviDamage : public testing::TestWithParam<DamageCase> {};

TEST_P(AviDamage, IsRefusedWithItsCause) {
    // Three uncompressed frames of 8 x 4, so each frame holds 32 bytes with no padding.
    std::vector<uint8_t> bytes = movies::MovieBytes(8, 4, 3, false);
    GetParam().damage(bytes);
    EXPECT_EQ(CauseOf(bytes), GetParam().cause);
}

// A file that ends too early gives endOfFile; one whose contents contradict themselves or are not
// supported gives invalidFile.
constexpr int kInvalid = CFileException::invalidFile;
constexpr int kEnd = CFileException::endOfFile;

// The one-line cases on strf patch the bitmap header, which starts 8 bytes after the tag: width at
// 4, height at 8, bit count at 14, compression at 16, colours used at 32.
INSTANTIATE_TEST_SUITE_P(
    Files, AviDamage,
    testing::Values(DamageCase{"Empty", [](auto& b) { b.clear(); }, kEnd},
                    DamageCase{"NotRiff", [](auto& b) { b[0] = 'X'; }, kInvalid},
                    DamageCase{"NotAvi", [](auto& b) { b[8] = 'W'; }, kInvalid},
                    DamageCase{"Truncated", [](auto& b) { b.resize(b.size() - 20); }, kEnd},
                    DamageCase{"ChunkPastItsList",
                               [](auto& b) {
                                   const size_t avih = Find(b, "avih");
                                   // The size field now claims far more than the list around the
                                   // chunk holds.
                                   Put32(b, avih + 4, 100000);
                               },
                               kInvalid},
                    DamageCase{"IndexEntryOutsideTheMovieList",
                               [](auto& b) {
                                   const size_t idx1 = Find(b, "idx1");
                                   // Past the chunk header (8) and the first 16-byte entry, the
                                   // offset field sits 8 into the second entry, after its id and
                                   // flags.
                                   Put32(b, idx1 + 8 + 16 + 8, 0x7FFFFF00);
                               },
                               kInvalid},
                    DamageCase{"IndexEntryOffByTwo",
                               [](auto& b) {
                                   const size_t idx1 = Find(b, "idx1");
                                   // The offset stays within the list but no longer meets the
                                   // start of a chunk.
                                   Put32(b, idx1 + 8 + 16 + 8, Get32(b, idx1 + 8 + 16 + 8) + 2);
                               },
                               kInvalid},
                    DamageCase{"IndexSizeDiffersFromTheChunk",
                               [](auto& b) {
                                   const size_t idx1 = Find(b, "idx1");
                                   // The size is the last field of an entry, at 12. The first
                                   // entry now says 31 where the chunk says 32.
                                   Put32(b, idx1 + 8 + 12, Get32(b, idx1 + 8 + 12) - 1);
                               },
                               kInvalid},
                    DamageCase{"IndexWithAPartEntry",
                               [](auto& b) {
                                   const size_t idx1 = Find(b, "idx1");
                                   // Entries are 16 bytes, so a size 4 smaller no longer divides
                                   // evenly.
                                   Put32(b, idx1 + 4, Get32(b, idx1 + 4) - 4);
                               },
                               kInvalid},
                    DamageCase{"FrameSmallerThanItsPicture",
                               [](auto& b) {
                                   // The first frame chunk and its index entry both say 4 bytes less.
                                   const size_t movi = Find(b, "movi");
                                   // The index repeats the id 00db in its entries; starting at
                                   // movi finds the chunk itself.
                                   const size_t frame = Find(b, "00db", movi);
                                   Put32(b, frame + 4, Get32(b, frame + 4) - 4);
                                   const size_t idx1 = Find(b, "idx1");
                                   // Chunk and index must agree on 28 bytes, or the size mismatch
                                   // between them would be the reason for refusal instead of the
                                   // picture's missing 4 bytes.
                                   Put32(b, idx1 + 8 + 12, Get32(b, idx1 + 8 + 12) - 4);
                               },
                               kInvalid},
                    DamageCase{"FourBitVideo", [](auto& b) { b[Find(b, "strf") + 8 + 14] = 4; }, kInvalid},
                    DamageCase{"OtherCompression", [](auto& b) { Put32(b, Find(b, "strf") + 8 + 16, 2); }, kInvalid},
                    DamageCase{"ZeroWidth", [](auto& b) { Put32(b, Find(b, "strf") + 8 + 4, 0); }, kInvalid},
                    DamageCase{"HugeHeight", [](auto& b) { Put32(b, Find(b, "strf") + 8 + 8, 100000); }, kInvalid},
                    DamageCase{"TooManyColours", [](auto& b) { Put32(b, Find(b, "strf") + 8 + 32, 257); }, kInvalid},
                    DamageCase{"NoVideoStream", [](auto& b) { std::memcpy(&b[Find(b, "vids")], "txts", 4); }, kInvalid},
                    DamageCase{"NoFrameRate",
                               [](auto& b) {
                                   const size_t strh = Find(b, "strh");
                                   // Offset 20 of the stream header is the time scale.
                                   Put32(b, strh + 8 + 20, 0);
                                   // The main header starts with the microseconds per frame, a
                                   // second source for the frame time, so it is cleared too.
                                   Put32(b, Find(b, "avih") + 8, 0);
                               },
                               kInvalid},
                    DamageCase{"NoMovieList", [](auto& b) { std::memcpy(&b[Find(b, "movi")], "junk", 4); }, kInvalid}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AviReader, AMovieWithoutFramesIsRefused) {
    // The writer itself accepts having no frames; the refusal comes from the reader.
    platform::AviWriter writer(movies::MovieSettings(8, 4, false));
    EXPECT_EQ(CauseOf(writer.Bytes()), CFileException::invalidFile);
}

// RLE8 on a 4 x 3 picture (stride 4), rows from the bottom.
std::vector<uint8_t> Decode(const std::vector<uint8_t>& data, std::vector<uint8_t> picture = std::vector<uint8_t>(12, 9)) {
    // The picture starts as all 9 by default, so a pixel the data skips is seen as a 9 in the
    // result.
    platform::DecodeRle8(data, picture.data(), 4, 3, 4, "rle");
    return picture;
}

TEST(Rle8, RunsLiteralsAndDeltasDrawOverThePictureBefore) {
    // Bottom row: three literal pixels 6 7 1 (padded to a word), a run of one 5; end of line; a
    // delta of (1, 1) skips the middle row and lands on the top row at x 1; a run of 3 × 8; end.
    const std::vector<uint8_t> data{0, 3, 6, 7, 1, 0, 1, 5, 0, 0, 0, 2, 1, 1, 3, 8, 0, 1};
    // The 9 that opens the top row is the pixel the delta steps over.
    EXPECT_EQ(Decode(data), (std::vector<uint8_t>{6, 7, 1, 5, 9, 9, 9, 9, 9, 8, 8, 8}));
}

TEST(Rle8, DataEndingBetweenCodesEndsThePicture) {
    // One run of four fills the bottom row and no end code follows. That is accepted, unlike data
    // that stops inside a code, and the upper rows keep their 9s.
    EXPECT_EQ(Decode({4, 1}), (std::vector<uint8_t>{1, 1, 1, 1, 9, 9, 9, 9, 9, 9, 9, 9}));
}

struct RleDamage {
    const char* name;
    std::vector<uint8_t> data;
};

class Rle8Damage : public testing::TestWithParam<RleDamage> {};

TEST_P(Rle8Damage, ThrowsAndWritesNothingOutside) {
    // The decoder is told of 12 bytes only, so a write just past them lands in the guard instead
    // of foreign memory.
    std::vector<uint8_t> picture(12 + 8, 9); // eight guard bytes after the picture
    try {
        platform::DecodeRle8(GetParam().data, picture.data(), 4, 3, 4, "rle");
        ADD_FAILURE() << "no exception";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    }
    // Checked after the exception too, since damage may be noticed only after some pixels were
    // drawn.
    for (size_t i = 12; i < picture.size(); ++i)
        EXPECT_EQ(picture[i], 9) << "guard byte " << i;
}

// On 4 x 3 pixels: a run of 5 and a literal of 5 overflow the row, a literal of 4 has 2 bytes
// left, a delta lacks its second byte, a delta climbs 4 rows, three line ends leave the picture
// before a pixel is drawn, and a lone 0 lacks the byte that completes it.
INSTANTIATE_TEST_SUITE_P(Data, Rle8Damage,
                         testing::Values(RleDamage{"RunPastTheRow", {5, 1, 0, 1}},
                                         RleDamage{"LiteralPastTheRow", {0, 5, 1, 2, 3, 4, 5, 0}},
                                         RleDamage{"LiteralCutOff", {0, 4, 1, 2}}, RleDamage{"DeltaCutOff", {0, 2, 1}},
                                         RleDamage{"DeltaAboveThePicture", {0, 2, 0, 4, 1, 1}},
                                         RleDamage{"RowsPastTheTop", {0, 0, 0, 0, 0, 0, 1, 1}}, RleDamage{"CodeCutOff", {0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AviWriter, RefusesWhatTheReaderWouldRefuse) {
    EXPECT_THROW(platform::AviWriter(movies::MovieSettings(0, 4, false)), CNotSupportedException);
    EXPECT_THROW(platform::AviWriter(movies::MovieSettings(5000, 4, false)), CNotSupportedException);
    platform::AviWriter writer(movies::MovieSettings(4, 4, true));
    // A 4 x 4 frame needs exactly 16 bytes; 15 is one short.
    EXPECT_THROW(writer.AddFrame(std::vector<uint8_t>(15)), CNotSupportedException);
    // These settings name no sound format, so there is no stream to add sound to.
    EXPECT_THROW(writer.AddSound(std::vector<uint8_t>(4)), CNotSupportedException);
    platform::AviWriterSettings adpcm = movies::MovieSettings(4, 4, false);
    adpcm.sound = WAVEFORMATEX{};
    adpcm.sound->wFormatTag = 0x11;
    // A format other than PCM is refused at construction, before a frame is added.
    EXPECT_THROW(platform::AviWriter{adpcm}, CNotSupportedException);
}

TEST(AviWriter, Rle8KeepsRunsShorterThanThePicture) {
    // A flat picture codes as one run per row.
    const std::vector<uint8_t> flat(64 * 4, 42);
    const std::vector<uint8_t> data = platform::EncodeRle8(flat, 64, 4);
    // Each row is a run (64, 42) and an end of line (0, 0), except that the last ends with the end
    // of picture (0, 1): 16 bytes for 256 pixels.
    EXPECT_EQ(data, (std::vector<uint8_t>{64, 42, 0, 0, 64, 42, 0, 0, 64, 42, 0, 0, 64, 42, 0, 1}));
}

} // namespace
