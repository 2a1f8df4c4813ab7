#include "platform/machine/FilesInUse.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace platform {

bool SetFileInUse(const std::string& windowsPath, bool inUse) {
    std::string host;
    try {
        host = CurrentMachine().HostPath(windowsPath);
    } catch (const CFileException&) {
        return false;
    }
    if (inUse)
        CurrentMachine().FilesInUse().insert(host);
    else
        CurrentMachine().FilesInUse().erase(host);
    return true;
}

bool IsFileInUse(const std::string& windowsPath) {
    try {
        return IsHostFileInUse(CurrentMachine().HostPath(windowsPath));
    } catch (const CFileException&) {
        return false;
    }
}

bool IsHostFileInUse(const std::string& hostPath) { return CurrentMachine().FilesInUse().count(hostPath) != 0; }

void FreeAllFilesInUse() { CurrentMachine().FilesInUse().clear(); }

namespace {

// The open, locked descriptor of the file, or -1 when it is missing, a link or held elsewhere.
int LockFile(const std::string& windowsPath) {
    std::string host;
    try {
        host = CurrentMachine().HostPath(windowsPath);
    } catch (const CFileException&) {
        return -1;
    }
    const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

FileHold::FileHold(const std::string& windowsPath) : mFd(LockFile(windowsPath)) {}

FileHold::~FileHold() { Release(); }

FileHold::FileHold(FileHold&& other) noexcept : mFd(std::exchange(other.mFd, -1)) {}

FileHold& FileHold::operator=(FileHold&& other) noexcept {
    if (this != &other) {
        Release();
        mFd = std::exchange(other.mFd, -1);
    }
    return *this;
}

void FileHold::Release() {
    if (mFd >= 0)
        ::close(mFd); // closing the descriptor ends the lock
    mFd = -1;
}

bool IsFileHeld(const std::string& windowsPath) {
    if (!FileExists(windowsPath))
        return false;
    FileHold probe(windowsPath);
    return !probe.IsHeld();
}

} // namespace platform
