/*
 * Compares indexed pictures pixel by pixel and palette entry by entry, and turns the result into
 * text for a test's failure message. CompareWithGolden loads the stored picture and hands over to
 * ExplainImageMismatch, which gets the facts from CompareImages and the wording from Describe. An
 * empty string means a match all the way up, so callers can simply expect emptiness.
 */
#include "platform/testing/ImageCompare.h"

#include "platform/base/Exceptions.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Settings.h"
#include "platform/gdi/Screen.h"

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
        // The separator is needed only when a size or pixel part came before it.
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
    // With different sizes no pixel is compared, so the pixel count stays 0 and the first position
    // stays -1; the palettes are still compared below.
    if (actual.Width() != expected.Width() || actual.Height() != expected.Height()) {
        d.sizesDiffer = true;
    } else {
        for (int y = 0; y < actual.Height(); ++y) {
            for (int x = 0; x < actual.Width(); ++x) {
                uint8_t a = actual.Row(y)[x];
                uint8_t e = expected.Row(y)[x];
                if (a == e)
                    continue;
                // The old count is tested, so only the first mismatch in row order records its
                // place and indices.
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
        // A failed write only adds to the text: the mismatch itself must still reach the test.
        text += std::string(" (the pictures could not be written: ") + e.what() + ")";
    }
    return text;
}

std::string CompareWithGolden(const char* testSource, const std::string& name, const Surface8& actual) {
    const std::string source = testSource;
    // For a source "a/tests/XTest.cpp" this gives "a/tests/golden/<name>.bmp". Without a slash,
    // npos + 1 wraps to 0 and the path starts at "golden/".
    const std::string golden = source.substr(0, source.find_last_of('/') + 1) + "golden/" + name + ".bmp";
    // Whatever non-empty value is set triggers the rewrite, even "0".
    if (!EnvironmentValue("TSQ_UPDATE_GOLDEN").empty())
        WriteHostFileAtomic(golden, EncodeBmp8(actual, HardwarePalette()));
    Surface8 expected;
    Palette256 palette;
    LoadBmp8(golden, &expected, &palette);
    return ExplainImageMismatch(name, actual, HardwarePalette(), expected, palette);
}

Surface8 ScreenShot(int left, int top, int right, int bottom) {
    // Right and bottom are exclusive: (10, 20, 14, 23) gives a picture 4 wide and 3 high.
    Surface8 shot(right - left, bottom - top);
    for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x)
            shot.At(x, y) = ScreenSurface().At(left + x, top + y);
    return shot;
}

} // namespace platform
