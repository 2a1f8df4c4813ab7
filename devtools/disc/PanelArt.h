#pragma once
// The wooden panel and push buttons that several screens share: the save prompt, one look for the
// three games (each game's pictures have their own sizes, as the buttons' places on the panel are
// the game's), and the Mancala options panel.

#include <cstdint>

typedef struct _cairo cairo_t;

namespace disc {

// A cream panel in a wooden frame with a soft shadow below right; rounded, its corners transparent.
void ShadowedPanel(cairo_t* cr, int32_t width, int32_t height);
// A push button of `cells` cells side by side (resting, pressed, disabled) with its caption in
// white on the face colour, the disabled cell grey.
void PushButtonCells(cairo_t* cr, int32_t width, int32_t height, int32_t cells, const char* caption, uint32_t face);

enum class TSavePromptButton { Stay, Leave, Save };

// The save prompt's panel with its question.
void SavePromptBackdrop(cairo_t* cr, int32_t width, int32_t height);
// One button of the save prompt at the picture's size: stay green, leave ("Don't save") red, save
// blue.
void SavePromptButton(cairo_t* cr, int32_t width, int32_t height, TSavePromptButton button);

} // namespace disc
