#pragma once
// Image cursors: a program's own cursors (registered under resource ids, as its resources would
// hold them) and cursor files (.cur, and animated .ani) on the machine. LoadCursor, SetCursor and
// ShowCursor in Window.h work with these handles like with the system's cursors.
//
// Contract
// - Pixels are 0xAARRGGBB, rows top-down; alpha 0 is transparent.
// - The layer owns every image cursor until DestroyCursor; handles of system cursors need none.
// - A damaged or unsupported cursor file gives a null handle (no exception), as the system's call.
// - Main thread only.

#include "platform/base/IconFile.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A cursor's frame is an icon file's image (IconFile.h).
using CursorFrame = IconImage;

struct CursorImage {
    std::vector<CursorFrame> frames; // at least one
    int hotX = 0;
    int hotY = 0;
    // Display time of each step in ms, and the frame each step shows (both as long as each other;
    // one step per frame when empty).
    std::vector<uint32_t> stepMs;
    std::vector<size_t> stepFrames;
};

HCURSOR CreateImageCursor(CursorImage image);
// The image of an image cursor; null for system cursors and unknown handles.
const CursorImage* CursorImageOf(HCURSOR cursor);
// Makes an image cursor the program's cursor resource `id` (for LoadCursor(instance, id) with any
// non-null instance, or ids below 32001 with none). The layer keeps the handle.
void RegisterCursorResource(UINT id, HCURSOR cursor);
// The cursor registered under the id; else the program's cursor file of that id (Resources.h),
// made into a cursor and registered on first use; null when there is neither or the file is
// damaged.
HCURSOR CursorResource(UINT id);

// Parses .cur and .ani file bytes (1, 4, 8, 24 and 32 bits per pixel with their masks); false for
// anything else or damage.
bool DecodeCursorFile(const std::vector<uint8_t>& bytes, CursorImage* out);
// Forgets every image cursor and resource (test fixtures).
void ResetCursors();

} // namespace platform

// Loads a .cur or .ani file from the machine; null when missing, unreadable or damaged.
HCURSOR LoadCursorFromFile(const char* path);
// FALSE for system cursors and unknown handles; the current cursor cannot be destroyed.
BOOL DestroyCursor(HCURSOR cursor);
