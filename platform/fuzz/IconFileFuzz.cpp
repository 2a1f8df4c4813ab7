// libFuzzer target for the icon and cursor reader: the first byte chooses a whole file (even) or one
// DIB image of an entry (odd), the rest is the input. An image the reader takes must be 1 to 256
// pixels each way with every pixel given, and must come back through the writer: as an icon, and
// as a cursor with the hot spot it was read with, the same pixels (each transparent pixel as 0).
// Any crash or sanitizer report is a finding; a file cut short throws CFileException, as expected.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/base/Exceptions.h"
#include "platform/base/IconFile.h"

namespace {

// The pixels as the writer keeps them: a transparent pixel (alpha 0) is written as 0.
std::vector<uint32_t> AsWritten(const std::vector<uint32_t>& argb) {
    std::vector<uint32_t> out = argb;
    for (uint32_t& pixel : out) {
        if ((pixel >> 24) == 0)
            pixel = 0;
    }
    return out;
}

void CheckWritten(const std::vector<uint8_t>& file, const platform::IconImage& image, int hotX, int hotY) {
    platform::IconImage again;
    int x = -1, y = -1;
    if (!platform::DecodeIconFile(platform::ByteReader(file, "again"), &again, &x, &y))
        std::abort();
    if (again.width != image.width || again.height != image.height || again.argb != AsWritten(image.argb) || x != hotX ||
        y != hotY)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const bool wholeFile = data[0] % 2 == 0;
    platform::ByteReader reader(data + 1, size - 1, "fuzz");
    platform::IconImage image;
    int hotX = 0, hotY = 0;
    try {
        if (wholeFile ? !platform::DecodeIconFile(reader, &image, &hotX, &hotY) : !platform::DecodeDibImage(reader, &image))
            return 0;
    } catch (const CFileException&) {
        return 0;
    }
    if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256 ||
        image.argb.size() != size_t(image.width) * size_t(image.height))
        std::abort();
    if (wholeFile && (hotX < 0 || hotX >= image.width || hotY < 0 || hotY >= image.height))
        std::abort();
    CheckWritten(platform::EncodeIconFile(image), image, image.width / 2, image.height / 2);
    CheckWritten(platform::EncodeCursorFile(image, hotX, hotY), image, hotX, hotY);
    return 0;
}
