#include "platform/user/SharedWindows.h"

#include "platform/base/Clock.h"
#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"
#include "platform/user/Window.h"
#include "platform/user/WindowSystemInternal.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sstream>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

// Foreign handles carry the owning process and its handle value; local handles never reach bit 62.
constexpr uintptr_t kForeignTag = uintptr_t{1} << 62;

bool gSharing = false;
uint32_t gLastRaiseCheck = 0;

std::string Folder() { return CurrentMachine().Root() + "/windows"; }
std::string ListPath(long pid) { return Folder() + "/" + std::to_string(pid) + ".txt"; }
std::string RaisePath(long pid) { return Folder() + "/" + std::to_string(pid) + ".raise"; }

// Field `number` (3 the state, 22 the start time) of /proc/<pid>/stat; empty when it cannot be read.
std::string StatField(long pid, int number) {
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadHostFile("/proc/" + std::to_string(pid) + "/stat");
    } catch (const CFileException&) {
        return {};
    }
    std::string text(bytes.begin(), bytes.end());
    size_t close = text.rfind(')'); // the command name may hold spaces
    if (close == std::string::npos)
        return {};
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    for (int i = 3; i <= number && fields >> field; ++i) {}
    return field;
}

// The process's start time, which tells a reused process id apart.
std::string StartTime(long pid) { return StatField(pid, 22); }

// The threads the process still has (its task folder's entries), the ended leader among them.
int ThreadCount(long pid) {
    DIR* dir = ::opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (!dir)
        return 0;
    int count = 0;
    while (const dirent* entry = ::readdir(dir))
        count += entry->d_name[0] != '.' ? 1 : 0;
    ::closedir(dir);
    return count;
}

// A process that has ended but is not yet reaped (a zombie, or one being torn down) has no windows:
// a copy killed a moment ago must not keep the next one from starting.
bool ProcessAlive(long pid) {
    if (pid <= 0 || (::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM))
        return false;
    const std::string state = StatField(pid, 3);
    // A leader that has ended while its other threads are still being torn down still holds the
    // process's files (its program file among them): only alone is it gone.
    return (state != "Z" && state != "X") || ThreadCount(pid) > 1;
}

char gListPath[4096]; // for the exit handler, which must not touch objects being destroyed

void RemoveListAtExit() {
    if (gListPath[0])
        ::unlink(gListPath);
}

HWND ForeignHandle(long pid, uintptr_t local) {
    return reinterpret_cast<HWND>(kForeignTag | (static_cast<uintptr_t>(pid) << 32) | (local & 0xFFFFFFFFu));
}

long PidOf(HWND hwnd) { return static_cast<long>((reinterpret_cast<uintptr_t>(hwnd) & ~kForeignTag) >> 32); }
uintptr_t LocalOf(HWND hwnd) { return reinterpret_cast<uintptr_t>(hwnd) & 0xFFFFFFFFu; }

// Writes without forcing to disk: the list is advisory and rewritten often. The temporary file
// is new under a unique name (O_EXCL), so a link planted beside the list is never written through.
void WriteQuickly(const std::string& path, const std::string& text) {
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return;
    bool ok = WriteHostDescriptor(fd, text.data(), text.size());
    ok = ::fchmod(fd, 0644) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
        ::unlink(temp.c_str());
}

struct Entry {
    uintptr_t handle = 0;
    std::string className;
    std::string title;
};

// "start <start time>", then lines of "<handle>\t<class>\t<title>". Empty, and *running false,
// when the list's process is gone (or its id now belongs to another process).
std::vector<Entry> ReadList(long pid, bool* running = nullptr) {
    const std::string path = ListPath(pid);
    std::vector<Entry> entries;
    std::vector<uint8_t> bytes;
    if (running)
        *running = false;
    try {
        bytes = ReadHostFile(path);
    } catch (const CFileException&) {
        return entries;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    if (!std::getline(in, line) || line.compare(0, 6, "start ") != 0 || !ProcessAlive(pid) || line.substr(6) != StartTime(pid)) {
        std::remove(path.c_str()); // left behind by a program that ended without removing it
        return entries;
    }
    if (running)
        *running = true;
    while (std::getline(in, line)) {
        size_t a = line.find('\t');
        size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        if (b == std::string::npos)
            continue;
        Entry e;
        e.handle = static_cast<uintptr_t>(std::strtoull(line.substr(0, a).c_str(), nullptr, 16));
        e.className = line.substr(a + 1, b - a - 1);
        e.title = line.substr(b + 1);
        entries.push_back(e);
    }
    return entries;
}

std::string Clean(std::string s) {
    for (char& c : s)
        if (c == '\t' || c == '\n' || c == '\r')
            c = ' ';
    return s;
}

} // namespace

void ShareTopLevelWindows(bool on) {
    if (gSharing == on)
        return;
    gSharing = on;
    if (on) {
        MakeHostDirectories(Folder());
        std::snprintf(gListPath, sizeof gListPath, "%s", ListPath(::getpid()).c_str());
        static bool handlerInstalled = false;
        if (!handlerInstalled)
            handlerInstalled = std::atexit(RemoveListAtExit) == 0;
        PublishTopLevelWindows();
    } else {
        std::remove(ListPath(::getpid()).c_str());
        std::remove(RaisePath(::getpid()).c_str());
        gListPath[0] = '\0';
    }
}

bool SharingTopLevelWindows() { return gSharing; }

void ResetSharedWindows() {
    if (gListPath[0]) {
        std::string raise = gListPath; // the list's path with ".raise" for ".txt"
        raise.replace(raise.size() - 4, 4, ".raise");
        std::remove(raise.c_str());
        ::unlink(gListPath);
    }
    gListPath[0] = '\0';
    gSharing = false;
    gLastRaiseCheck = 0;
}

void PublishTopLevelWindows() {
    if (!gSharing)
        return;
    std::ostringstream out;
    out << "start " << StartTime(::getpid()) << '\n';
    EnumWindows([&](HWND h) {
        char className[256];
        GetClassName(h, className, sizeof className);
        out << std::hex << reinterpret_cast<uintptr_t>(h) << std::dec << '\t' << Clean(className) << '\t'
            << Clean(GetWindowTextString(h)) << '\n';
        return TRUE;
    });
    WriteQuickly(ListPath(::getpid()), out.str());
}

// The processes with a list in the machine's folder, this one too.
std::vector<long> ListedProcesses() {
    std::vector<long> pids;
    DIR* dir = ::opendir(Folder().c_str());
    if (!dir)
        return pids;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0)
            pids.push_back(std::strtol(name.c_str(), nullptr, 10));
    }
    ::closedir(dir);
    return pids;
}

HWND FindForeignWindow(const char* className, const char* title) {
    if (!gSharing)
        return nullptr;
    for (long pid : ListedProcesses()) {
        if (pid == ::getpid())
            continue;
        for (const Entry& e : ReadList(pid)) {
            if (className && *className && ::strcasecmp(className, e.className.c_str()) != 0)
                continue;
            if (title && *title && e.title != title)
                continue;
            return ForeignHandle(pid, e.handle);
        }
    }
    return nullptr;
}

bool EndOtherPrograms(uint32_t timeoutMs) {
    if (!gSharing)
        return true;
    std::vector<long> asked;
    for (long pid : ListedProcesses()) {
        bool running = false;
        ReadList(pid, &running);
        if (pid != ::getpid() && running && ::kill(static_cast<pid_t>(pid), SIGTERM) == 0)
            asked.push_back(pid);
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        asked.erase(std::remove_if(asked.begin(), asked.end(), [](long pid) { return !ProcessAlive(pid); }), asked.end());
        if (asked.empty())
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20)); // another process: nothing to wake us
    }
}

bool IsForeignWindow(HWND hwnd) { return (reinterpret_cast<uintptr_t>(hwnd) & kForeignTag) != 0; }

bool ForeignWindowAlive(HWND hwnd) {
    if (!IsForeignWindow(hwnd) || !gSharing)
        return false;
    for (const Entry& e : ReadList(PidOf(hwnd)))
        if ((e.handle & 0xFFFFFFFFu) == LocalOf(hwnd))
            return true;
    return false;
}

bool RaiseForeignWindow(HWND hwnd) {
    if (!ForeignWindowAlive(hwnd))
        return false;
    char text[32];
    std::snprintf(text, sizeof text, "%lx\n", static_cast<unsigned long>(LocalOf(hwnd)));
    WriteQuickly(RaisePath(PidOf(hwnd)), text);
    return true;
}

HWND TakeRaiseRequest() {
    if (!gSharing)
        return nullptr;
    uint32_t now = timeGetTime();
    if (now - gLastRaiseCheck < 250)
        return nullptr;
    gLastRaiseCheck = now;
    std::string path = RaisePath(::getpid());
    if (!HostPathExists(path))
        return nullptr;
    std::vector<uint8_t> bytes;
    try {
        bytes = ReadHostFile(path);
    } catch (const CFileException&) {
        return nullptr;
    }
    std::remove(path.c_str());
    auto handle = static_cast<uintptr_t>(std::strtoull(std::string(bytes.begin(), bytes.end()).c_str(), nullptr, 16));
    HWND local = reinterpret_cast<HWND>(handle);
    return IsWindow(local) ? local : nullptr;
}

} // namespace platform
