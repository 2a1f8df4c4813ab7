// libFuzzer target for the sample readers: the input is a WAVE image. Its format and data chunks
// are read, it is decoded as IMA ADPCM at both output widths, and its bytes are also run through
// the raw block decoders with a block size taken from the first byte. Any crash or sanitizer
// report is a finding; the readers raise nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/media/SoundSample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WAVEFORMATEX format;
    ReadWaveFormatFromMemory(format, data, size);
    const uint8_t* pcm = nullptr;
    uint32_t pcmSize = 0;
    FindWaveData(data, size, &pcm, &pcmSize);
    if (pcm < data || pcm + pcmSize > data + size)
        __builtin_trap();

    for (WORD bits : {WORD(8), WORD(16)}) {
        WAVEFORMATEX target;
        target.wBitsPerSample = bits;
        TAdpcmWave wave(true);
        if (wave.Read(data, size, target) == 0 && wave.OutputSize() != wave.PcmSize() + 46)
            __builtin_trap();
    }

    if (size > 1 && size <= 4096) {
        const size_t block = 4 + data[0];
        const size_t blocks = (size - 1) / block + 1;
        // Room for the most a block can give: mono 2 × (B - 4) + 1 samples, stereo 2 × (1 + B - 8).
        std::vector<uint8_t> out(blocks * (2 * block + 2) * 2);
        DecodeAdpcmMono16(data + 1, size - 1, block, out.data());
        DecodeAdpcmMono8(data + 1, size - 1, block, out.data());
        DecodeAdpcmStereo16(data + 1, size - 1, block, out.data());
        DecodeAdpcmStereo8(data + 1, size - 1, block, out.data());
    }
    return 0;
}
