#pragma once
// Samples: the blocks of sound a device plays, and the readers of the RIFF WAVE images they hold.
// A TWaveSample is a WAVE image (or its bare PCM) in memory; TAdpcmWave turns an IMA ADPCM WAVE
// image into a PCM one at the output format's sample width.
//
// Every reader goes through the bounded ByteReader: a chunk that claims more bytes than the image
// holds is refused, never read past. Results follow the multimedia calls: 0 success, the mmio
// error codes below, 1 a refused or damaged format, 7 out of memory. Main thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/mmsystem/WaveOut.h"

class CSoundDevice;

constexpr int kMmioErrCannotOpen = 257;    // no RIFF WAVE form (or an empty image)
constexpr int kMmioErrChunkNotFound = 265; // the form lacks the chunk

constexpr WORD kWaveFormatImaAdpcm = 0x11;

// What a sample is to the devices. Owned by whoever holds it; a device given a sample by Play
// deletes it (CSoundDevice.h).
class TSoundSample {
public:
    TSoundSample(bool ownsData, uintptr_t clientValue) : mOwnsData(ownsData), mClientValue(clientValue) {}
    TSoundSample(const TSoundSample&) = delete; // devices hold on to samples by address
    TSoundSample& operator=(const TSoundSample&) = delete;
    virtual ~TSoundSample() = default;

    virtual bool HasData() const = 0;
    // Frees owned data when nobody holds the sample.
    virtual void ReleaseData() = 0;
    // Plays the sample through the device operation that fits its kind; the device's result.
    virtual int PlayOn(CSoundDevice& device, int channel, int flags) = 0;
    // The block a memory sample plays (null and 0 for other kinds).
    virtual const uint8_t* Data() const { return nullptr; }
    virtual uint32_t Size() const { return 0; }
    // The file or program resource name a named sample plays (null for memory samples). A
    // resource name "#n" stands for the resource numbered n.
    virtual const char* Name() const { return nullptr; }

    // Raised by a device while it still reads the data.
    int32_t HoldCount() const { return mHoldCount; }
    void Hold() { ++mHoldCount; }
    void Unhold() { --mHoldCount; }
    bool OwnsData() const { return mOwnsData; }
    uintptr_t ClientValue() const { return mClientValue; }
    void SetClientValue(uintptr_t value) { mClientValue = value; }
    CSoundDevice* OwnerDevice() const { return mOwner; }
    void SetOwnerDevice(CSoundDevice* device) { mOwner = device; }

private:
    int32_t mHoldCount = 0;
    bool mOwnsData;
    uintptr_t mClientValue;
    CSoundDevice* mOwner = nullptr;
};

// A WAVE image or bare PCM in memory; played with the device's PlayMemory.
class TWaveSample final : public TSoundSample {
public:
    // Over a block; with `owns` the sample deletes[] it (it must come from new uint8_t[]).
    TWaveSample(const uint8_t* data, uint32_t size, bool owns, uintptr_t clientValue);
    // Over the program's own "WAVE" resource of that id (not owned: the resource lives as long as
    // the program's resources). With `skipToData` only its "data" chunk is played (the whole
    // resource when it has none). CResourceException when the program has no such resource or an
    // empty one.
    TWaveSample(UINT resourceId, bool skipToData, uintptr_t clientValue);
    ~TWaveSample() override;
    bool HasData() const override { return mData != nullptr; }
    void ReleaseData() override;
    int PlayOn(CSoundDevice& device, int channel, int flags) override;
    const uint8_t* Data() const override { return mData; }
    uint32_t Size() const override { return mSize; }

private:
    const uint8_t* mData;
    uint32_t mSize;
};

// Reads the "fmt " chunk of a RIFF WAVE image into `format`: 0, an mmio error, or 1 for a chunk
// shorter than 16 bytes. A 16-byte (PCM) chunk has no extra-size field: it reads as 0.
int ReadWaveFormatFromMemory(WAVEFORMATEX& format, const uint8_t* image, size_t size);
// The "data" chunk of a RIFF WAVE image. `data` and `dataSize` start as the whole image and keep
// it when the image has no WAVE form or no data chunk (the mmio error is returned then).
int FindWaveData(const uint8_t* image, size_t size, const uint8_t** data, uint32_t* dataSize);

// One channel of the IMA ADPCM decoder: the predicted sample and the step index. Decode takes
// one 4-bit code and answers the next sample; an encoder follows the same state to choose codes.
struct TImaAdpcmState {
    int predictor = 0;
    int index = 0; // 0..88
    int Decode(int nibble);
};

// The IMA ADPCM decoders over whole blocks of `blockSize` bytes; bytes written, 0 when a block's
// step index is above 88 (the output after the last good block is left as it was).
// Mono: a block of B bytes gives 2 × (B - 4) + 1 samples. Stereo: 1 + 8 × ((B - 8) / 8) per side.
size_t DecodeAdpcmMono16(const uint8_t* source, size_t length, size_t blockSize, uint8_t* out);
size_t DecodeAdpcmMono8(const uint8_t* source, size_t length, size_t blockSize, uint8_t* out);
size_t DecodeAdpcmStereo16(const uint8_t* source, size_t length, size_t blockSize, uint8_t* out);
size_t DecodeAdpcmStereo8(const uint8_t* source, size_t length, size_t blockSize, uint8_t* out);
// Samples per channel one block of that size decodes to (0 for a block too small).
uint32_t AdpcmSamplesInBlock(uint32_t channels, uint32_t blockSize);

// The ADPCM blocks of one image.
struct TAdpcmInfo {
    int32_t totalSamples = 0; // per channel
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    WAVEFORMATEX format;
    WORD samplesPerBlock = 0;
};

class TAdpcmBlocks {
public:
    TAdpcmBlocks() = default;
    TAdpcmBlocks(const TAdpcmBlocks&) = delete;
    TAdpcmBlocks& operator=(const TAdpcmBlocks&) = delete;
    virtual ~TAdpcmBlocks() = default;
    virtual int Init(const TAdpcmInfo& format, const uint8_t* data, uint32_t size);
    uint32_t BlockCount() const;
    // Decodes `count` blocks from `first` into `out` at `outBits` (8, else 16); bytes written.
    size_t DecodeBlocks(uint32_t first, uint32_t count, uint8_t* out, int outBits) const;

protected:
    std::unique_ptr<TAdpcmInfo> mInfo;
};

// An IMA ADPCM WAVE image decoded to a PCM WAVE image. The output keeps the ADPCM's rate and
// channels and takes the target's sample width; each block gives samples per block × channels ×
// bytes per sample, a block that decodes to fewer samples leaving silence.
class TAdpcmWave final : public TAdpcmBlocks {
public:
    explicit TAdpcmWave(bool ownsOutput) : mOwnsOutput(ownsOutput) {}
    ~TAdpcmWave() override;
    // 0, an mmio error, 1 for a refused format (tag, bits, channels, block align, samples per
    // block, a short or oversized fmt chunk, data past the image), 7 out of memory.
    int Read(const uint8_t* image, size_t size, const WAVEFORMATEX& target);

    // The image (RIFF header of 46 bytes, then the PCM), made with new uint8_t[]; a caller that
    // made the wave without ownership deletes[] it.
    uint8_t* Output() const { return mOutput; }
    uint32_t OutputSize() const { return mOutputSize; }
    uint8_t* Pcm() const { return mPcm; }
    uint32_t PcmSize() const { return mPcmSize; }
    // The PCM format written into the image.
    const WAVEFORMATEX& Format() const { return mFormat; }

private:
    void FreeOutput();
    bool mOwnsOutput;
    uint8_t* mOutput = nullptr;
    uint32_t mOutputSize = 0;
    uint8_t* mPcm = nullptr;
    uint32_t mPcmSize = 0;
    WAVEFORMATEX mFormat;
};
