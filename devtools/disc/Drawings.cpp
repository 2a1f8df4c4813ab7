/*
 * Looks up a drawing or a movie by its exact name, group by group in the order listed. The answer
 * points into the group's own vector, or is nullptr when nothing matches; a name held twice gives
 * the earlier entry.
 */
#include "devtools/disc/Drawings.h"

namespace disc {

const TDrawingInfo* FindDrawing(const std::string& name) {
    for (const auto* group : {&MenuDrawings(), &SharedDrawings(), &ProgramDrawings(), &SetupDrawings(), &GomokuDrawings(),
                              &MorrisDrawings(), &MancalaDrawings()}) {
        for (const TDrawingInfo& info : *group) {
            if (name == info.name)
                return &info;
        }
    }
    return nullptr;
}

const TMovieInfo* FindMovie(const std::string& name) {
    for (const auto* group : {&Movies(), &GomokuMovies(), &MorrisMovies(), &MancalaMovies()}) {
        for (const TMovieInfo& info : *group) {
            if (name == info.name)
                return &info;
        }
    }
    return nullptr;
}

} // namespace disc
