#pragma once
// Whole-file reads and safe writes on host paths, for the layer itself (screenshots, the machine's
// drive table) and for test fixtures. Programs above the layer use DiskFile.h with machine paths.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Opens a plain file with open(2)'s flags (close-on-exec added). Nothing else is opened, and the
// open never waits: a folder, pipe, device or socket at the path is refused without being opened
// (a pipe nobody writes would hold the caller for good). Answers the descriptor, or -1 with errno;
// for an entry that is not a plain file errno is EISDIR (a folder) or EINVAL, and *notPlain, when
// given, says what it is ("a pipe").
int OpenHostPlainFile(const std::string& hostPath, int flags, const char** notPlain = nullptr);
// Reads a plain file whole (OpenHostPlainFile). Throws CFileException naming the file when it
// cannot: the cause from errno, or accessDenied saying what the entry is instead of a file.
std::vector<uint8_t> ReadHostFile(const std::string& hostPath);
// Writes a temporary file beside the target, flushes it to disk and renames it over the target,
// so the target is either the old file or the whole new one. The temporary is removed on failure.
void WriteHostFileAtomic(const std::string& hostPath, const void* data, size_t size);
inline void WriteHostFileAtomic(const std::string& hostPath, const std::vector<uint8_t>& bytes) {
    WriteHostFileAtomic(hostPath, bytes.data(), bytes.size());
}
// Writes all the bytes to an open descriptor (short writes and interruptions continued); false with
// errno when it cannot.
bool WriteHostDescriptor(int fd, const void* data, size_t size);
bool HostPathExists(const std::string& hostPath);
bool HostIsDirectory(const std::string& hostPath);
// Creates the folder and missing parents; throws CFileException when it cannot.
void MakeHostDirectories(const std::string& hostPath);
// Removes a folder tree (no error when missing). Does not follow symbolic links.
void RemoveHostTree(const std::string& hostPath);
// Makes `linkPath` a symbolic link to `target`; false when it cannot.
bool MakeHostSymbolicLink(const std::string& target, const std::string& linkPath);
// Whether users other than the owner and the owner's group may write the file or folder (false
// when it does not exist). Follows symbolic links.
bool HostWritableByOthers(const std::string& hostPath);
// Gives or takes the others' write permission; false when it cannot.
bool SetHostWritableByOthers(const std::string& hostPath, bool writable);
// A fresh, empty folder under the system's temporary folder, named after the prefix.
std::string MakeHostTempDirectory(const std::string& prefix);
// The names in a folder ("." and ".." left out), sorted; with `recursive`, every plain file below
// it as a path relative to it ("a/b.txt"), links not followed. Throws CFileException when the
// folder cannot be read.
std::vector<std::string> ListHostDirectory(const std::string& hostPath, bool recursive = false);
// Removes one file or empty folder; false when it cannot (or it is missing).
bool RemoveHostFile(const std::string& hostPath);

// Runs a host program with these arguments, found on PATH, with no shell between: nothing in an
// argument is ever read as a command. Its standard output is gathered into `output`, its standard
// input and error go to /dev/null. Answers its exit status, or -1 when it could not be started or
// did not exit normally. With a time-out (milliseconds; negative: none), a program still running
// then is killed with everything it started and kHostProgramTimedOut is answered. For build tools
// and the print service; the programs start processes through the machine layer.
inline constexpr int kHostProgramTimedOut = -2;
int RunHostProgram(const std::vector<std::string>& arguments, std::string& output, int timeoutMilliseconds = -1);

} // namespace platform
