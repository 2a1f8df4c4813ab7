#pragma once
// Where each game's options panel puts its controls: one table per game, read by the panels when
// they build themselves and by nothing else. Positions are in the panel's coordinates (the
// backdrop's top-left is (0, 0)); a size of (0, 0) takes the size of one cell of the picture.

#include <array>
#include <cstdint>

#include "engine/foundation/Geometry.h"

inline constexpr int32_t kOptionsLevelSliderId = 101;
inline constexpr int32_t kOptionsBoardSizeSliderId = 102;
inline constexpr int32_t kOptionsBoardSizeStripId = 103;
inline constexpr int32_t kOptionsFirstChoiceA = 201; // the first option set
inline constexpr int32_t kOptionsFirstChoiceB = 202;
inline constexpr int32_t kOptionsGameChoiceBase = 301;
inline constexpr int32_t kOptionsOnePlayer = 1;
inline constexpr int32_t kOptionsCancel = 2;

// A choice button: two cells (off, on), a rectangular hit area of its size.
struct TOptionsChoiceLayout {
    int32_t command;
    TPoint at;
    TExtent size;
};

// A push button: three cells (normal, pressed, disabled), hit where the picture is painted.
struct TOptionsPushLayout {
    int32_t command;
    int32_t picture;
    TPoint at;
};

// A slider whose ten stops carry the values first, first + 1, … first + 9.
struct TOptionsSliderLayout {
    int32_t id;
    TPoint at;
    TExtent size;
    int32_t thumbPicture;
    std::array<int32_t, 10> stopOffsets; // along the track from its left end
    int32_t firstValue;
};

struct TOptionsPanelLayout {
    int32_t backdropPicture;
    int32_t clickSound; // every control's; the sliders play it when let go
    int32_t greetingSound;
    TOptionsSliderLayout levelSlider;
    int32_t choicePicture;
    std::array<TOptionsChoiceLayout, 2> firstChoices; // 201, 202
    TOptionsPushLayout cancel;
    TOptionsPushLayout twoPlayers; // the game's own two-player command
    TOptionsPushLayout onePlayer;
    std::array<TRect, 3> levelRegions; // levels 1-5, 6-8, 9-10

    // The game option as choice buttons 301, 302, … (none for a slider)
    int32_t gameChoicePicture;
    int32_t gameChoiceCount;
    std::array<TOptionsChoiceLayout, 5> gameChoices;

    // The game option as a board-size slider with its picture strip
    bool hasBoardSize;
    TOptionsSliderLayout boardSizeSlider;
    TPoint boardSizeStripAt;
    int32_t boardSizeStripPicture;
    int32_t boardSizeStripCells;
};

extern const TOptionsPanelLayout k9mmOptionsLayout;
extern const TOptionsPanelLayout kMancalaOptionsLayout;
extern const TOptionsPanelLayout kGomokuOptionsLayout;
