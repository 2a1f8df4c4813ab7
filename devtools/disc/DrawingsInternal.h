#pragma once
// The colours the drawings share: the garden, the wooden plaques and signs, the counters and the
// ink of outlines and lettering.

#include <cstdint>

namespace disc {

inline constexpr uint32_t kGrass = 0x7BC45A, kWood = 0xD99A55, kWoodDark = 0x9A5B2A, kCream = 0xFFF4D6;
inline constexpr uint32_t kRed = 0xE0463C, kBlue = 0x3C78D8, kYellow = 0xFFD23F, kInk = 0x3A2A1A;

} // namespace disc
