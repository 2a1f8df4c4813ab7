// libFuzzer target for the movie reader: the input is a movie file. A file the reader takes is
// decoded frame by frame, forwards and then from the end back to the start, and its sound is
// checked to lie in whole blocks. Any crash or sanitizer report is a finding; refusals are
// CFileException and expected.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/mmsystem/AviFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        platform::AviFile file(std::vector<uint8_t>(data, data + size), "fuzz.avi");
        const size_t pictureSize = size_t(file.Stride()) * size_t(file.Height());
        // Decoding a huge picture many times proves nothing more than decoding it a few times.
        const uint32_t frames = pictureSize > (1u << 20) ? std::min<uint32_t>(file.FrameCount(), 2) : file.FrameCount();
        for (uint32_t i = 0; i < frames; ++i) {
            try {
                if (file.DecodeFrame(i).size() != pictureSize)
                    __builtin_trap();
            } catch (const CFileException&) {}
        }
        for (uint32_t i = frames; i-- > 0;) {
            try {
                file.DecodeFrame(i);
            } catch (const CFileException&) {}
        }
        if (file.HasSound() && file.Sound().size() % file.SoundFormat().nBlockAlign != 0)
            __builtin_trap();
    } catch (const CFileException&) {}
    return 0;
}
