#pragma once
// Text for the drawn message box: Liberation Sans through FreeType into a 32-bit pixel buffer.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::sdl {

struct Argb {
    uint32_t* pixels;
    int width;
    int height;
    int pitch; // in pixels
};

class BoxText {
public:
    // Loads the font; throws CNotSupportedException when it is missing.
    explicit BoxText(int pixelSize, bool bold = false);
    ~BoxText();
    BoxText(const BoxText&) = delete; // owns FreeType handles
    BoxText& operator=(const BoxText&) = delete;

    int LineHeight() const;
    int Ascent() const;
    int Width(const std::string& text) const;
    // Draws one line with its baseline at y.
    void Draw(Argb target, int x, int baselineY, const std::string& text, uint32_t colour) const;
    // Splits the text into lines no wider than maxWidth at spaces (and at '\n'). A word wider than
    // maxWidth by itself (a long path) is broken after a backslash or slash where one fits, else
    // between characters.
    std::vector<std::string> Wrap(const std::string& text, int maxWidth) const;
    // The width of the widest word (text between spaces and line ends).
    int WidestWord(const std::string& text) const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

} // namespace platform::sdl
