#include "platform/machine/FilesInUse.h"

#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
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

namespace {

// A running program's file carries a shared read lock of its open file (an open-file-description
// lock, apart from FileHold's), which every process sees and which goes with the program.
int gProgramFileFd = -1; // this program's, while it holds its file (HoldProgramFile)

// The regular file, opened for the lock calls; -1 when it is missing, a link or not regular. Never
// waits (a FIFO stays closed).
int OpenForLock(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether a running program (this one too) has the file as its program file. Takes no lock.
bool IsRunningProgramFile(const std::string& hostPath) {
    const int fd = OpenForLock(hostPath);
    if (fd < 0)
        return false;
    struct flock probe {};
    probe.l_type = F_WRLCK; // the whole file: any read lock of another open file stands in its way
    probe.l_whence = SEEK_SET;
    const bool running = ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    ::close(fd);
    return running;
}

} // namespace

bool IsHostFileInUse(const std::string& hostPath) {
    return CurrentMachine().FilesInUse().count(hostPath) != 0 || IsRunningProgramFile(hostPath);
}

void FreeAllFilesInUse() {
    CurrentMachine().FilesInUse().clear();
    if (gProgramFileFd >= 0)
        ::close(gProgramFileFd);
    gProgramFileFd = -1;
}

void HoldProgramFile() {
    if (gProgramFileFd >= 0)
        return;
    std::string host;
    try {
        host = CurrentMachine().HostPath(CurrentMachine().ModuleFileName());
    } catch (const CException&) {
        return; // no machine, or a program file outside it: nothing to hold
    }
    // Not inherited by the programs this one starts: the hold ends with this program.
    const int fd = OpenForLock(host);
    if (fd < 0)
        return;
    struct flock hold {};
    hold.l_type = F_RDLCK; // copies of the program hold it side by side
    hold.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &hold) != 0) {
        ::close(fd);
        return;
    }
    gProgramFileFd = fd;
}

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
