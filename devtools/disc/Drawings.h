#pragma once
// The named drawings and movies the content files use: each draws one picture (its size fixed
// here) or makes one movie. Grouped by screen in the Draw*.cpp files.

#include "devtools/disc/Art.h"

#include <cstdint>
#include <string>
#include <vector>

namespace disc {

struct TDrawingInfo {
    const char* name;
    int32_t width;
    int32_t height;
    void (*draw)(cairo_t*, int32_t width, int32_t height);
};

// A short movie: frames drawn at a time in seconds, with its sound made by a recipe.
struct TMovieInfo {
    const char* name;
    int32_t width;
    int32_t height;
    int32_t frames;
    int32_t framesPerSecond;
    void (*draw)(cairo_t*, int32_t width, int32_t height, double seconds);
};

const TDrawingInfo* FindDrawing(const std::string& name);
const TMovieInfo* FindMovie(const std::string& name);

// The drawings of each group; FindDrawing searches them all.
const std::vector<TDrawingInfo>& MenuDrawings();
const std::vector<TDrawingInfo>& SharedDrawings();
const std::vector<TDrawingInfo>& ProgramDrawings();
const std::vector<TDrawingInfo>& SetupDrawings();
const std::vector<TDrawingInfo>& GomokuDrawings();
const std::vector<TDrawingInfo>& MorrisDrawings();
const std::vector<TDrawingInfo>& MancalaDrawings();
const std::vector<TMovieInfo>& Movies();
const std::vector<TMovieInfo>& GomokuMovies();
const std::vector<TMovieInfo>& MorrisMovies();
const std::vector<TMovieInfo>& MancalaMovies();

} // namespace disc
