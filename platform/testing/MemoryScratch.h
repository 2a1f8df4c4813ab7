#pragma once
// For fuzz targets, which make and rewrite scratch files thousands of times a second: puts the
// host's temporary folder (and so every ScopedTestMachine made afterwards) on the memory file
// system when the host has one (/dev/shm), where a flush to disk costs nothing. The files behave
// the same; only the waits for the disk go. Call before the first scratch machine is made.

namespace platform {

void PutScratchFilesInMemory();

} // namespace platform
