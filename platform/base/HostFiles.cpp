/*
 * Wraps the host's file and process calls so that callers get bytes, names, yes-or-no answers or a
 * CFileException. Reading goes through OpenHostPlainFile, which turns away folders, pipes and
 * devices; atomic writing goes through WriteHostDescriptor to a temporary file that then takes the
 * real name. Where clean-up calls come before a throw, errno is saved first, because they can
 * overwrite it. RunHostProgram starts a child, collects its standard output under a time limit and
 * waits for it to end.
 */
#include "platform/base/HostFiles.h"

#include "platform/base/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// What an entry that is not a plain file is, in words; null for a plain file.
const char* NotPlainFile(mode_t mode) {
    if (S_ISREG(mode))
        return nullptr;
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a pipe";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a plain file";
}

} // namespace

// Returns an open descriptor, which the caller must close, or -1 with errno set. notPlain is
// written only on a refusal, so a caller that sets it to null beforehand can tell a folder or pipe
// from a failed open.
int OpenHostPlainFile(const std::string& hostPath, int flags, const char** notPlain) {
    auto refuse = [&](mode_t mode) {
        if (notPlain)
            *notPlain = NotPlainFile(mode);
        errno = S_ISDIR(mode) ? EISDIR : EINVAL;
        return -1;
    };
    struct stat st;
    // Looking first keeps a pipe or device from being opened at all, as opening one can have
    // effects of its own. A failed stat is passed over: flags may ask for the file to be created,
    // and otherwise open reports the error.
    if (::stat(hostPath.c_str(), &st) == 0 && NotPlainFile(st.st_mode))
        return refuse(st.st_mode);
    // Not blocking, in case the entry was replaced after the look; the descriptor of a plain file
    // then blocks as usual again.
    const int fd = ::open(hostPath.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    if (NotPlainFile(st.st_mode)) {
        ::close(fd);
        return refuse(st.st_mode);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::vector<uint8_t> ReadHostFile(const std::string& hostPath) {
    const char* notPlain = nullptr;
    int fd = OpenHostPlainFile(hostPath, O_RDONLY, &notPlain);
    // The cause is given outright, because the EINVAL set for a pipe or device would map to
    // generic.
    if (fd < 0 && notPlain)
        throw CFileException(CFileException::accessDenied, errno, hostPath, std::string(notPlain) + ", not a file");
    if (fd < 0)
        CFileException::ThrowOsError(errno, hostPath);
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int error = errno;
            ::close(fd);
            CFileException::ThrowOsError(error, hostPath);
        }
        if (n == 0)
            break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

// write may take fewer bytes than asked: if 4 of 10 go out, the loop goes on at p + 4 with 6 left.
// With size 0 nothing is written and the answer is true. The descriptor stays open either way.
bool WriteHostDescriptor(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void WriteHostFileAtomic(const std::string& hostPath, const void* data, size_t size) {
    // The temporary file sits in the same folder, so rename stays within one file system and
    // replaces the old file in one step. A failure before that leaves the old file as it was.
    std::string temp = hostPath + ".tmp-XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        CFileException::ThrowOsError(errno, hostPath);
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        CFileException::ThrowOsError(error, hostPath);
    };
    if (!WriteHostDescriptor(fd, data, size))
        fail(errno);
    // mkstemp gives access to the owner alone, hence the new mode. The fsync comes before the
    // rename so that the real name is not given to data still waiting to be written.
    if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0)
        fail(errno);
    // fail cannot serve from here on, because it would close the descriptor a second time.
    if (::close(fd) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        CFileException::ThrowOsError(error, hostPath);
    }
    if (::rename(temp.c_str(), hostPath.c_str()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        CFileException::ThrowOsError(error, hostPath);
    }
}

// lstat looks at the entry itself, so a link whose target is gone still counts as existing.
bool HostPathExists(const std::string& hostPath) {
    struct stat st;
    return ::lstat(hostPath.c_str(), &st) == 0;
}

bool HostWritableByOthers(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0 && (st.st_mode & S_IWOTH) != 0;
}

bool SetHostWritableByOthers(const std::string& hostPath, bool writable) {
    struct stat st;
    if (::stat(hostPath.c_str(), &st) != 0)
        return false;
    const mode_t mode = writable ? (st.st_mode | S_IWOTH) : (st.st_mode & ~static_cast<mode_t>(S_IWOTH));
    // st_mode also holds the file type; the mask keeps just the permission bits. Mode 0644 becomes
    // 0646 when writable is true.
    return ::chmod(hostPath.c_str(), mode & 07777) == 0;
}

bool HostIsDirectory(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void MakeHostDirectories(const std::string& hostPath) {
    std::error_code ec;
    std::filesystem::create_directories(hostPath, ec);
    // An error is let pass when a folder stands there in the end.
    if (ec && !HostIsDirectory(hostPath))
        CFileException::ThrowOsError(ec.value(), hostPath);
}

bool MakeHostSymbolicLink(const std::string& target, const std::string& linkPath) {
    return ::symlink(target.c_str(), linkPath.c_str()) == 0;
}

void RemoveHostTree(const std::string& hostPath) {
    std::error_code ec;
    std::filesystem::remove_all(hostPath, ec);
}

std::string MakeHostTempDirectory(const std::string& prefix) {
    std::string base = std::filesystem::temp_directory_path().string();
    std::string pattern = base + "/" + prefix + "-XXXXXX";
    // mkdtemp fills in the six X's in place, so pattern then holds the real path.
    if (!::mkdtemp(pattern.data()))
        CFileException::ThrowOsError(errno, pattern);
    return pattern;
}

namespace {

void ListInto(const std::string& root, const std::string& relative, bool recursive, std::vector<std::string>& names) {
    const std::string folder = relative.empty() ? root : root + "/" + relative;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        CFileException::ThrowOsError(errno, folder);
    std::vector<std::string> here;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            here.push_back(name);
    }
    ::closedir(dir);
    // Names are sorted within each folder, not as whole paths: with a folder a and a file a.txt,
    // a/x comes before a.txt. The folder is already closed, so going deeper does not pile up
    // descriptors.
    std::sort(here.begin(), here.end());
    for (const std::string& name : here) {
        const std::string path = relative.empty() ? name : relative + "/" + name;
        if (!recursive) {
            names.push_back(path);
            continue;
        }
        struct stat info {};
        // An entry that vanished since the listing is skipped. lstat does not follow links, so a
        // link back to a parent cannot cause an endless walk; links are not listed either.
        if (::lstat((root + "/" + path).c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode))
            ListInto(root, path, true, names);
        else if (S_ISREG(info.st_mode))
            names.push_back(path);
    }
}

} // namespace

std::vector<std::string> ListHostDirectory(const std::string& hostPath, bool recursive) {
    std::vector<std::string> names;
    ListInto(hostPath, "", recursive, names);
    return names;
}

bool RemoveHostFile(const std::string& hostPath) { return ::remove(hostPath.c_str()) == 0; }

// Returns the exit status, kHostProgramTimedOut after a timeout, or -1 when the program could not
// be started or was ended by a signal. A negative timeout means no limit. Output read before a
// timeout stays in output.
int RunHostProgram(const std::vector<std::string>& arguments, std::string& output, int timeoutMilliseconds) {
    output.clear();
    if (arguments.empty())
        return -1;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // A group of its own, so a program that hangs is stopped with whatever it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMilliseconds);
    bool timedOut = false;
    char buffer[65536];
    for (;;) {
        int wait = -1;
        if (timeoutMilliseconds >= 0) {
            // Worked out anew each round, so output arriving in small pieces does not extend the
            // limit.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) {
                timedOut = true;
                break;
            }
            wait = static_cast<int>(left);
        }
        pollfd ready{pipeFds[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, wait);
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled < 0)
            break;
        if (polled == 0)
            continue; // the deadline is checked above
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means that no write end is open any more, which is why the parent closed its own right
        // after the spawn.
        if (n <= 0)
            break;
        output.append(buffer, size_t(n));
    }
    ::close(pipeFds[0]);
    // The negative number signals the whole group. The child has not been waited for yet, so its
    // number cannot have passed to another process.
    if (timedOut)
        ::kill(-pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    if (timedOut)
        return kHostProgramTimedOut;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace platform
