#pragma once
// The save prompt a game shows when the child leaves a game worth keeping: one look for the three
// games. Each game's pictures have their own sizes (the buttons' places on the panel are the
// game's), drawn with the same frame, question, colours and words.

#include <cstdint>

typedef struct _cairo cairo_t;

namespace disc {

enum class TSavePromptButton { Stay, Leave, Save };

// The panel: a dark wooden frame filling the picture's corners, cream inside, and the question.
void SavePromptBackdrop(cairo_t* cr, int32_t width, int32_t height);
// One button at the picture's size: stay blue, leave ("Don't save") red, save green.
void SavePromptButton(cairo_t* cr, int32_t width, int32_t height, TSavePromptButton button);

} // namespace disc
