#pragma once
// Files that a running Windows holds open. Nothing on the host holds a machine's file open, so the
// machine keeps the list itself: whoever stands for the running system (a test, the disc builder's
// sample machine) marks a file in use. The program file of every running program on the machine
// (HoldProgramFile) is in use as well. A file in use cannot be deleted, replaced or moved away
// (DeleteFile, MoveFile(Ex) and CopyFile over it fail with ERROR_SHARING_VIOLATION); reading it is
// allowed. The machine's simulated restart (Restart.h) frees every file of the list and this
// program's own before it carries out the waiting replacements, as a fresh start of Windows does.
//
// Paths are Windows paths, compared as the machine resolves them (without regard to case). The
// list belongs to the machine in use and is forgotten with it. Main thread only.

#include <string>

namespace platform {

// Marks or frees the file; false when the path cannot be resolved on the machine.
bool SetFileInUse(const std::string& windowsPath, bool inUse);
bool IsFileInUse(const std::string& windowsPath);
// The same for a host path the caller already resolved.
bool IsHostFileInUse(const std::string& hostPath);
// Frees every file of the list, and this program's own file (a restart, a new machine).
void FreeAllFilesInUse();

// The running program holds its own program file (GetModuleFileName), as Windows holds a running
// program's file, until it ends or the machine restarts: every program on the machine then sees
// the file in use. Copies of one program hold their file side by side. The real programs call it
// once at start; nothing is held when the file is not a regular file on the machine.
void HoldProgramFile();

// A hold on a file that every program on the machine can see (a host file lock, so it ends with
// the object or with the program, however the program ends): a program holds its own working file
// while it runs, and a later program tells one left behind by a killed program from one in use.
class FileHold {
public:
    FileHold() = default;
    // Holds the file when it exists and nobody else holds it (see IsHeld).
    explicit FileHold(const std::string& windowsPath);
    ~FileHold();
    FileHold(FileHold&& other) noexcept;
    FileHold& operator=(FileHold&& other) noexcept;
    FileHold(const FileHold&) = delete; // one owner per hold
    FileHold& operator=(const FileHold&) = delete;
    bool IsHeld() const { return mFd >= 0; }
    void Release();

private:
    int mFd = -1;
};

// Whether a program (this one or another) holds the file; false when it is missing.
bool IsFileHeld(const std::string& windowsPath);

} // namespace platform
