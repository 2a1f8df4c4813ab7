#pragma once
// Files of the setup folder that are neither pictures nor texts: the game's animated wait cursor
// ("wait.ani", which the installer copies beside the program).

#include "platform/base/IconFile.h"

#include <cstdint>
#include <vector>

namespace disc {

// An animated cursor file (RIFF 'ACON': its 'anih' header, then a LIST 'fram' of one cursor file
// per frame, shown in order, each for `jiffies` sixtieths of a second). All frames share the hot
// spot and must have one size. Throws std::invalid_argument for no frames, frames of different
// sizes or a hot spot outside them.
std::vector<uint8_t> EncodeAnimatedCursor(const std::vector<platform::IconImage>& frames, int hotX, int hotY, uint32_t jiffies);

// The wait cursor's frames: 32 by 32, three stones passing round a small wooden bowl.
std::vector<platform::IconImage> WaitCursorFrames();
inline constexpr int kWaitCursorHotX = 16;
inline constexpr int kWaitCursorHotY = 16;
inline constexpr uint32_t kWaitCursorJiffies = 8;

// The whole wait.ani file.
std::vector<uint8_t> WaitCursorFile();

} // namespace disc
