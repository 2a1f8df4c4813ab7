#pragma once
// Comparing 8-bit pictures in tests so that a failure explains itself: the index buffer and the
// palette are compared apart; a mismatch reports how many pixels differ and the first of them,
// and writes the actual and expected pictures as BMP files beside the test log.

#include "platform/gdi/Surface.h"

#include <string>

namespace platform {

struct ImageDifference {
    bool sizesDiffer = false;
    int differingPixels = 0;
    int firstX = -1; // the first differing pixel in row order
    int firstY = -1;
    int expectedIndex = 0;
    int actualIndex = 0;
    int differingEntries = 0; // palette entries
    int firstEntry = -1;
    bool Same() const { return !sizesDiffer && differingPixels == 0 && differingEntries == 0; }
    std::string Describe() const;
};

ImageDifference CompareImages(const Surface8& actual, const Palette256& actualPalette, const Surface8& expected,
                              const Palette256& expectedPalette);

// Empty when the pictures are the same. Otherwise the description, after writing
// "<name>-actual.bmp" and "<name>-expected.bmp" into the folder named by TSQ_IMAGE_DIFF_DIR
// (default: the system's temporary folder), whose paths the description names.
std::string ExplainImageMismatch(const std::string& name, const Surface8& actual, const Palette256& actualPalette,
                                 const Surface8& expected, const Palette256& expectedPalette);

// Compares a picture drawn in the hardware palette with the golden picture golden/<name>.bmp in
// the folder of the test source (pass __FILE__): empty when they are the same, else the
// description of ExplainImageMismatch. With TSQ_UPDATE_GOLDEN=1 the golden picture is written anew
// first (look at it before committing it).
std::string CompareWithGolden(const char* testSource, const std::string& name, const Surface8& actual);

// A copy of the screen's pixels inside the rectangle, e.g. a window's from GetWindowRect.
Surface8 ScreenShot(int left, int top, int right, int bottom);

} // namespace platform
