#pragma once
// Global memory blocks, measured against the machine's memory figures (SystemInfo.h): a block is
// refused when it does not fit in the available physical memory plus page file, less what the
// program already holds in global blocks. So a test that lowers the figures sees allocations fail
// as on a small machine. Main thread only.

#include "platform/base/WinTypes.h"

#include <cstddef>

using HGLOBAL = void*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// Null when the block does not fit (or bytes is 0).
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Null on success; the handle back when it was not a block of ours.
HGLOBAL GlobalFree(HGLOBAL block);
// Blocks never move here: the lock is the block's address.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
size_t GlobalSize(HGLOBAL block);

namespace platform {
// Bytes held in global blocks now.
size_t GlobalBytesInUse();
} // namespace platform
