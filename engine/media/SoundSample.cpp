/*
 * Reads RIFF WAVE images held in memory and turns IMA ADPCM ones into PCM images. The readers
 * share one chunk walk, FindRiffChunk, and parse the body it locates. TAdpcmWave::Read drives the
 * conversion: it checks the fmt chunk, passes the data to TAdpcmBlocks::Init, sizes the output
 * from the block count, writes a header and decodes block by block. The decoders restart their
 * TImaAdpcmState from each block's header, so a block can be decoded without the ones before it.
 * TWaveSample holds a block for a sound device to play.
 */
#include "engine/media/SoundSample.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "engine/media/SoundDevice.h"
#include "platform/base/ByteReader.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Resources.h"

namespace {

// Packs the tag with its first character in the low byte, so it compares directly with what U32LE
// reads: "RIFF" gives 0x46464952.
constexpr uint32_t FourCC(const char (&tag)[5]) {
    return uint32_t(uint8_t(tag[0])) | uint32_t(uint8_t(tag[1])) << 8 | uint32_t(uint8_t(tag[2])) << 16 |
           uint32_t(uint8_t(tag[3])) << 24;
}

constexpr int kDamaged = 1;

// Finds a chunk of the image's WAVE form: its body's offset and size. The form ends at the image's
// end or where its own size says, whichever comes first; a chunk claiming more than that is
// damaged, not read past.
int FindRiffChunk(const uint8_t* image, size_t size, uint32_t id, size_t* offset, uint32_t* chunkSize) {
    if (!image || size < 12)
        return kMmioErrCannotOpen;
    platform::ByteReader reader(image, size, "WAVE image");
    if (reader.U32LE() != FourCC("RIFF"))
        return kMmioErrCannotOpen;
    // The addition is done in 64 bits, so a claimed size near 0xFFFFFFFF cannot wrap round to a
    // tiny form end.
    const uint64_t formEnd = std::min<uint64_t>(8 + uint64_t(reader.U32LE()), size);
    if (reader.U32LE() != FourCC("WAVE"))
        return kMmioErrCannotOpen;
    uint64_t pos = 12;
    while (pos + 8 <= formEnd) {
        reader.Seek(size_t(pos));
        const uint32_t tag = reader.U32LE();
        const uint32_t length = reader.U32LE();
        // The loop condition guarantees pos + 8 <= formEnd, so the subtraction cannot go below
        // zero. An overlong chunk also ends the walk when it is not the wanted one, since the
        // place of the next header is then unknown.
        if (uint64_t(length) > formEnd - pos - 8)
            return tag == id ? kDamaged : kMmioErrChunkNotFound;
        if (tag == id) {
            *offset = size_t(pos + 8);
            *chunkSize = length;
            return 0;
        }
        // Chunk bodies are padded to an even length and the pad byte is not counted in the size: a
        // 5-byte body at position 12 puts the next header at 12 + 8 + 5 + 1 = 26.
        pos += 8 + uint64_t(length) + (length & 1);
    }
    return kMmioErrChunkNotFound;
}

const int kStepTable[89] = {7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
                            31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
                            130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
                            544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
                            2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
                            9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole 4-bit code. The two halves are equal because bit 3 is just the sign: small
// magnitudes (0 to 3) shrink the step by one place, larger ones (4 to 7) grow it by 2 to 8.
const int kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

} // namespace

// The code's low three bits add step, step/2 and step/4 to a base of step/8, and bit 3 negates the
// sum. From predictor 0 and index 0 (step 7), code 7 gives 0 + 7 + 3 + 1 = 11 and moves the index
// to 8. The nibble must be 0..15 and the index 0..88 on entry, as both are used as table
// subscripts.
int TImaAdpcmState::Decode(int nibble) {
    const int step = kStepTable[index];
    int diff = step >> 3;
    if (nibble & 4)
        diff += step;
    if (nibble & 2)
        diff += step >> 1;
    if (nibble & 1)
        diff += step >> 2;
    if (nibble & 8)
        diff = -diff;
    predictor = std::clamp(predictor + diff, -32768, 32767);
    // Updated after the step was read, so the new index takes effect with the next code. The clamp
    // keeps it inside the 89 entries of kStepTable.
    index = std::clamp(index + kIndexTable[nibble], 0, 88);
    return predictor;
}

namespace {

// Writes one sample at the output width: int16 little-endian, or the high byte plus 128.
uint8_t* Put(uint8_t* out, int sample, bool eightBit) {
    // 8-bit WAVE samples are unsigned with silence at 128: -32768 becomes 0, 0 becomes 128 and
    // 32767 becomes 255.
    if (eightBit) {
        *out++ = uint8_t((sample >> 8) + 128);
    } else {
        *out++ = uint8_t(sample & 0xFF);
        *out++ = uint8_t((sample >> 8) & 0xFF);
    }
    return out;
}

// Takes the starting predictor as a signed little-endian 16-bit value and the step index from the
// third byte; the fourth is not read. False means an index that would run past kStepTable, so the
// caller must not decode with that state.
bool ReadHeader(const uint8_t* block, TImaAdpcmState& state) {
    state.predictor = int16_t(block[0] | block[1] << 8);
    state.index = block[2];
    return state.index <= 88;
}

size_t DecodeMono(const uint8_t* source, size_t length, size_t blockSize, uint8_t* out, bool eightBit) {
    uint8_t* start = out;
    // The last block may be shorter than blockSize and is decoded as far as it goes; a tail of
    // fewer than 4 bytes has no full header and is dropped.
    while (length > 3 && blockSize > 3) {
        const size_t block = std::min(blockSize, length);
        TImaAdpcmState state{};
        if (!ReadHeader(source, state))
            return 0;
        out = Put(out, state.predictor, eightBit);
        for (size_t i = 4; i < block; ++i) {
            // The low nibble comes first in time. With the predictor itself written as the first
            // sample, a 36-byte block gives 1 + 2 × 32 = 65 samples.
            out = Put(out, state.Decode(source[i] & 0x0F), eightBit);
            out = Put(out, state.Decode(source[i] >> 4), eightBit);
        }
        source += block;
        length -= block;
    }
    return size_t(out - start);
}

size_t DecodeStereo(const uint8_t* source, size_t length, size_t blockSize, uint8_t* out, bool eightBit) {
    uint8_t* start = out;
    if (blockSize < 8)
        return 0;
    // Unlike the mono decoder, this one takes whole blocks and ignores a shorter tail.
    while (length >= blockSize) {
        TImaAdpcmState left{}, right{};
        if (!ReadHeader(source, left) || !ReadHeader(source + 4, right))
            return 0;
        out = Put(out, left.predictor, eightBit);
        out = Put(out, right.predictor, eightBit);
        // After the two 4-byte headers the codes come in groups of 8 bytes: 4 for the left side,
        // then 4 for the right, which makes 8 samples per side. Leftover bytes that do not fill a
        // group are skipped.
        for (size_t group = 8; group + 8 <= blockSize; group += 8) {
            const uint8_t* l = source + group;
            const uint8_t* r = l + 4;
            for (int n = 0; n < 8; ++n) {
                // Even n takes the low nibble and odd n the high one, so n = 5 reads the high
                // nibble of byte 2. Writing left and right in turn produces interleaved PCM.
                const int shift = (n & 1) * 4;
                out = Put(out, left.Decode((l[n / 2] >> shift) & 0x0F), eightBit);
                out = Put(out, right.Decode((r[n / 2] >> shift) & 0x0F), eightBit);
            }
        }
        source += blockSize;
        length -= blockSize;
    }
    return size_t(out - start);
}

} // namespace

TWaveSample::TWaveSample(const uint8_t* data, uint32_t size, bool owns, uintptr_t clientValue)
        : TSoundSample(owns, clientValue), mData(data), mSize(data ? size : 0) {}

TWaveSample::TWaveSample(UINT resourceId, bool skipToData, uintptr_t clientValue)
        : TSoundSample(false, clientValue), mData(nullptr), mSize(0) {
    const std::vector<uint8_t>* resource = platform::FindWaveResource(resourceId);
    if (!resource || resource->empty())
        throw CResourceException("no WAVE resource " + std::to_string(resourceId));
    mData = resource->data();
    mSize = static_cast<uint32_t>(resource->size());
    if (skipToData)
        FindWaveData(resource->data(), resource->size(), &mData, &mSize);
}

TWaveSample::~TWaveSample() { ReleaseData(); }

// Clearing the pointer and size makes a repeated call harmless, including the one from the
// destructor, and turns HasData false.
void TWaveSample::ReleaseData() {
    if (OwnsData() && HoldCount() <= 0 && mData) {
        delete[] mData;
        mData = nullptr;
        mSize = 0;
    }
}

int TWaveSample::PlayOn(CSoundDevice& device, int channel, int flags) { return device.PlayMemory(this, channel, flags); }

int ReadWaveFormatFromMemory(WAVEFORMATEX& format, const uint8_t* image, size_t size) {
    size_t offset = 0;
    uint32_t length = 0;
    if (const int result = FindRiffChunk(image, size, FourCC("fmt "), &offset, &length))
        return result;
    if (length < 16)
        return kDamaged;
    platform::ByteReader reader(image + offset, length, "WAVE fmt chunk");
    // Filled as a local copy first, so the caller's format stays untouched when the chunk is
    // refused.
    WAVEFORMATEX read;
    read.wFormatTag = reader.U16LE();
    read.nChannels = reader.U16LE();
    read.nSamplesPerSec = reader.U32LE();
    read.nAvgBytesPerSec = reader.U32LE();
    read.nBlockAlign = reader.U16LE();
    read.wBitsPerSample = reader.U16LE();
    read.cbSize = reader.Has(2) ? reader.U16LE() : 0;
    format = read;
    return 0;
}

// A "data" chunk that claims more than the form holds returns 1 and also leaves the outputs on the
// whole image, its size capped to 32 bits.
int FindWaveData(const uint8_t* image, size_t size, const uint8_t** data, uint32_t* dataSize) {
    *data = image;
    *dataSize = uint32_t(std::min<size_t>(size, 0xFFFFFFFF));
    size_t offset = 0;
    uint32_t length = 0;
    if (const int result = FindRiffChunk(image, size, FourCC("data"), &offset, &length))
        return result;
    *data = image + offset;
    *dataSize = length;
    return 0;
}

size_t DecodeAdpcmMono16(const uint8_t* s, size_t n, size_t b, uint8_t* out) { return DecodeMono(s, n, b, out, false); }
size_t DecodeAdpcmMono8(const uint8_t* s, size_t n, size_t b, uint8_t* out) { return DecodeMono(s, n, b, out, true); }
size_t DecodeAdpcmStereo16(const uint8_t* s, size_t n, size_t b, uint8_t* out) { return DecodeStereo(s, n, b, out, false); }
size_t DecodeAdpcmStereo8(const uint8_t* s, size_t n, size_t b, uint8_t* out) { return DecodeStereo(s, n, b, out, true); }

// A mono block of 256 bytes gives 2 × 252 + 1 = 505 samples; a stereo block of 512 bytes gives 1 +
// 8 × 63 = 505 per side.
uint32_t AdpcmSamplesInBlock(uint32_t channels, uint32_t blockSize) {
    if (channels == 1)
        return blockSize >= 4 ? 2 * (blockSize - 4) + 1 : 0;
    if (channels == 2)
        return blockSize >= 8 ? 1 + 8 * ((blockSize - 8) / 8) : 0;
    return 0;
}

// Copies the format but keeps just a pointer to the data, so the image must outlive the decoding.
// The size has to be stored before BlockCount is called, because BlockCount reads it from mInfo.
int TAdpcmBlocks::Init(const TAdpcmInfo& format, const uint8_t* data, uint32_t size) {
    mInfo = std::make_unique<TAdpcmInfo>(format);
    mInfo->data = data;
    mInfo->dataSize = size;
    mInfo->totalSamples = int32_t(BlockCount() * uint32_t(format.samplesPerBlock));
    return 1;
}

// Counts whole blocks; a partial one at the end is left out. Before Init, or with a zero block
// align, the answer is 0 rather than a division by zero.
uint32_t TAdpcmBlocks::BlockCount() const {
    return mInfo && mInfo->format.nBlockAlign ? mInfo->dataSize / mInfo->format.nBlockAlign : 0;
}

// Needs a successful Init, a range within BlockCount and room in `out` for the decoded blocks;
// none of these is checked here.
size_t TAdpcmBlocks::DecodeBlocks(uint32_t first, uint32_t count, uint8_t* out, int outBits) const {
    const size_t align = mInfo->format.nBlockAlign;
    const uint8_t* source = mInfo->data + size_t(first) * align;
    const size_t length = size_t(count) * align;
    const bool eightBit = outBits == 8;
    if (mInfo->format.nChannels == 1)
        return eightBit ? DecodeAdpcmMono8(source, length, align, out) : DecodeAdpcmMono16(source, length, align, out);
    return eightBit ? DecodeAdpcmStereo8(source, length, align, out) : DecodeAdpcmStereo16(source, length, align, out);
}

TAdpcmWave::~TAdpcmWave() { FreeOutput(); }

void TAdpcmWave::FreeOutput() {
    // Without ownership the buffer belongs to whoever took Output(), and the wave merely forgets
    // it. Read starts with this call, so fetch the pointer before reading another image.
    if (mOwnsOutput)
        delete[] mOutput;
    mOutput = nullptr;
    mOutputSize = 0;
    mPcm = nullptr;
    mPcmSize = 0;
    mFormat = WAVEFORMATEX{};
}

int TAdpcmWave::Read(const uint8_t* image, size_t size, const WAVEFORMATEX& target) {
    FreeOutput();
    size_t fmtOffset = 0, dataOffset = 0;
    uint32_t fmtSize = 0, dataSize = 0;
    if (const int result = FindRiffChunk(image, size, FourCC("fmt "), &fmtOffset, &fmtSize))
        return result;
    // 20 bytes are the 18 of WAVEFORMATEX with its extra-size field, plus the 2 of
    // samplesPerBlock.
    if (fmtSize != 20) // the IMA ADPCM format, read whole
        return kDamaged;
    platform::ByteReader reader(image + fmtOffset, fmtSize, "IMA ADPCM fmt chunk");
    TAdpcmInfo info;
    info.format.wFormatTag = reader.U16LE();
    info.format.nChannels = reader.U16LE();
    info.format.nSamplesPerSec = reader.U32LE();
    info.format.nAvgBytesPerSec = reader.U32LE();
    info.format.nBlockAlign = reader.U16LE();
    info.format.wBitsPerSample = reader.U16LE();
    info.format.cbSize = reader.U16LE();
    info.samplesPerBlock = reader.U16LE();
    const WAVEFORMATEX& f = info.format;
    if (f.wFormatTag != kWaveFormatImaAdpcm || f.wBitsPerSample != 4 || (f.nChannels != 1 && f.nChannels != 2) ||
        f.nBlockAlign == 0 || f.nSamplesPerSec == 0)
        return kDamaged;
    // samplesPerBlock sets how much output room a block gets. If it were less than what the block
    // really decodes to, the decoder would write over the next block's place, or past the buffer
    // after the last one.
    if (info.samplesPerBlock == 0 || info.samplesPerBlock < AdpcmSamplesInBlock(f.nChannels, f.nBlockAlign))
        return kDamaged;
    if (target.wBitsPerSample != 8 && target.wBitsPerSample != 16)
        return kDamaged;
    if (const int result = FindRiffChunk(image, size, FourCC("data"), &dataOffset, &dataSize))
        return result;

    try {
        Init(info, image + dataOffset, dataSize);
        const uint64_t bytesPerBlock = uint64_t(info.samplesPerBlock) * f.nChannels * (target.wBitsPerSample / 8);
        const uint64_t pcmSize = uint64_t(BlockCount()) * bytesPerBlock;
        // Worked out in 64 bits, so the product cannot wrap before it is compared with the limit.
        if (pcmSize + 46 > 0x7FFFFFFF)
            return kDamaged;
        mFormat.wFormatTag = WAVE_FORMAT_PCM;
        mFormat.nChannels = f.nChannels;
        mFormat.nSamplesPerSec = f.nSamplesPerSec;
        mFormat.wBitsPerSample = target.wBitsPerSample;
        mFormat.nBlockAlign = WORD(mFormat.nChannels * mFormat.wBitsPerSample / 8);
        mFormat.nAvgBytesPerSec = mFormat.nSamplesPerSec * mFormat.nBlockAlign;
        mFormat.cbSize = 0;

        // The 46 header bytes are 12 for the RIFF form, 8 + 18 for the fmt chunk and 8 for the
        // data chunk's tag and size.
        mOutputSize = uint32_t(pcmSize + 46);
        mOutput = new uint8_t[mOutputSize];
        mPcm = mOutput + 46;
        mPcmSize = uint32_t(pcmSize);
        uint8_t* p = mOutput;
        auto u16 = [&p](uint32_t v) {
            *p++ = uint8_t(v);
            *p++ = uint8_t(v >> 8);
        };
        auto u32 = [&u16](uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        auto tag = [&p](const char* t) {
            std::memcpy(p, t, 4);
            p += 4;
        };
        tag("RIFF");
        // The RIFF size leaves out its own tag and size field, hence 8 less than the whole image.
        u32(mOutputSize - 8);
        tag("WAVE");
        tag("fmt ");
        u32(18);
        u16(mFormat.wFormatTag);
        u16(mFormat.nChannels);
        u32(mFormat.nSamplesPerSec);
        u32(mFormat.nAvgBytesPerSec);
        u16(mFormat.nBlockAlign);
        u16(mFormat.wBitsPerSample);
        u16(mFormat.cbSize);
        tag("data");
        u32(mPcmSize);
        std::memset(mPcm, mFormat.wBitsPerSample == 8 ? 0x80 : 0, mPcmSize);
        // Block by block, so a block decoding to fewer samples than the header promises leaves
        // silence and the next block still starts at its own place. A damaged block ends the
        // decoding; the rest stays silent.
        for (uint32_t block = 0; block < BlockCount(); ++block)
            if (!DecodeBlocks(block, 1, mPcm + size_t(block) * size_t(bytesPerBlock), mFormat.wBitsPerSample))
                break;
    } catch (const std::bad_alloc&) {
        // The format and output size may already be set when the allocation throws; clearing them
        // keeps a failed read from describing a buffer that does not exist.
        FreeOutput();
        mInfo.reset();
        return 7;
    } catch (const CMemoryException&) {
        FreeOutput();
        mInfo.reset();
        return 7;
    }
    // The block info points into the caller's image, which need not live on after Read returns.
    mInfo.reset();
    return 0;
}
