// libFuzzer target for the WAVE reader that PlaySound and WaveMix share: a WAVE it takes has its
// samples inside the input, and a playable one comes back through the writer with the same format
// and samples. Any crash or sanitizer report is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/mmsystem/WaveImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::WaveImage wave;
    if (!platform::ParseWaveImage(data, size, wave))
        return 0;
    if (wave.dataSize > 0 && (wave.data < data || wave.data + wave.dataSize > data + size))
        std::abort();
    if (!platform::IsPlayablePcm(wave.format))
        return 0;
    const std::vector<uint8_t> image = platform::MakeWaveImage(wave.format, wave.data, wave.dataSize);
    platform::WaveImage again;
    const WAVEFORMATEX& a = again.format;
    const WAVEFORMATEX& b = wave.format;
    if (!platform::ParseWaveImage(image.data(), image.size(), again) || again.dataSize != wave.dataSize ||
        a.wFormatTag != b.wFormatTag || a.nChannels != b.nChannels || a.nSamplesPerSec != b.nSamplesPerSec ||
        a.wBitsPerSample != b.wBitsPerSample || (wave.dataSize && std::memcmp(again.data, wave.data, wave.dataSize) != 0))
        std::abort();
    return 0;
}
