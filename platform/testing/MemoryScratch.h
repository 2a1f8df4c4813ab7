#pragma once
// For fuzz targets, which make and rewrite scratch files thousands of times a second: puts the
// host's temporary folder (and so every ScopedTestMachine made afterwards) on the memory file
// system when the host has one (/dev/shm), where a flush to disk costs nothing. The files behave
// the same; only the waits for the disk go. The folder is the process's own and goes when the
// process ends. Call before the first scratch machine is made.

namespace platform {

void PutScratchFilesInMemory();

} // namespace platform
