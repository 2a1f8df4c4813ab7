// libFuzzer target for the cursor file reader (.cur and animated .ani): a cursor it takes has at
// least one frame, every frame 1 to 256 pixels each way with every pixel given and its hot spot
// inside, and a sequence that names only frames it has. Any crash or sanitizer report is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/user/Cursor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::CursorImage cursor;
    if (!platform::DecodeCursorFile(std::vector<uint8_t>(data, data + size), &cursor))
        return 0;
    if (cursor.frames.empty())
        std::abort();
    for (const platform::IconImage& frame : cursor.frames) {
        if (frame.width < 1 || frame.width > 256 || frame.height < 1 || frame.height > 256 ||
            frame.argb.size() != size_t(frame.width) * size_t(frame.height))
            std::abort();
    }
    const platform::CursorFrame& first = cursor.frames[0];
    if (cursor.hotX < 0 || cursor.hotX >= first.width || cursor.hotY < 0 || cursor.hotY >= first.height)
        std::abort();
    if (!cursor.stepMs.empty() && cursor.stepMs.size() != cursor.stepFrames.size())
        std::abort();
    for (size_t frame : cursor.stepFrames)
        if (frame >= cursor.frames.size())
            std::abort();
    return 0;
}
