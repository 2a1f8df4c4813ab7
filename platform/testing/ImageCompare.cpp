#include "platform/testing/ImageCompare.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"

#include <filesystem>
#include <sstream>

namespace platform {

std::string ImageDifference::Describe() const {
    if (Same())
        return "the pictures are the same";
    std::ostringstream out;
    if (sizesDiffer)
        out << "the sizes differ";
    if (differingPixels) {
        out << differingPixels << " pixel(s) differ, the first at (" << firstX << ", " << firstY << "): expected index "
            << expectedIndex << ", actual " << actualIndex;
    }
    if (differingEntries) {
        if (sizesDiffer || differingPixels)
            out << "; ";
        out << differingEntries << " palette entr" << (differingEntries == 1 ? "y differs" : "ies differ") << ", the first "
            << firstEntry;
    }
    return out.str();
}

ImageDifference CompareImages(const Surface8& actual, const Palette256& actualPalette, const Surface8& expected,
                              const Palette256& expectedPalette) {
    ImageDifference d;
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
        d.sizesDiffer = true;
    } else {
        for (int y = 0; y < actual.Height(); ++y) {
            for (int x = 0; x < actual.Width(); ++x) {
                uint8_t a = actual.Row(y)[x];
                uint8_t e = expected.Row(y)[x];
                if (a == e)
                    continue;
                if (d.differingPixels++ == 0) {
                    d.firstX = x;
                    d.firstY = y;
                    d.expectedIndex = e;
                    d.actualIndex = a;
                }
            }
        }
    }
    for (int i = 0; i < 256; ++i) {
        if (actualPalette[static_cast<size_t>(i)] == expectedPalette[static_cast<size_t>(i)])
            continue;
        if (d.differingEntries++ == 0)
            d.firstEntry = i;
    }
    return d;
}

std::string ExplainImageMismatch(const std::string& name, const Surface8& actual, const Palette256& actualPalette,
                                 const Surface8& expected, const Palette256& expectedPalette) {
    ImageDifference d = CompareImages(actual, actualPalette, expected, expectedPalette);
    if (d.Same())
        return {};
    std::string folder = EnvironmentValue("TSQ_IMAGE_DIFF_DIR", std::filesystem::temp_directory_path().string());
    std::string base = folder + "/" + name;
    std::string text = d.Describe();
    try {
        SaveBmp8(base + "-actual.bmp", actual, actualPalette);
        SaveBmp8(base + "-expected.bmp", expected, expectedPalette);
        text += " (see " + base + "-actual.bmp and " + base + "-expected.bmp)";
    } catch (const CFileException& e) {
        text += std::string(" (the pictures could not be written: ") + e.what() + ")";
    }
    return text;
}

} // namespace platform
