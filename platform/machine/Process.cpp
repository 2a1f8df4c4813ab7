/*
 * Starts other programs of the emulated Windows as host processes and serves the Win32 calls that
 * start, wait for and close them. CreateProcess settles the module path, arguments and folder,
 * reads the small text file that stands there as the executable, and turns the program name in it
 * into a host path. The launcher in use then gives back a RunningProcess, which the handle table
 * keeps until CloseHandle. The start values reach a real child through TSQ_ environment variables,
 * not through argv. The handle table and the launcher slot are function-local statics shared
 * between calls.
 */
#include "platform/machine/Process.h"

#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Settings.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/TextFile.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <map>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// The mark and both limits below are spelled out again in the parser's error texts, so change them
// together.
constexpr const char* kMark = "TSQ-PROGRAM 1";
constexpr size_t kMaxFileBytes = 4096;
constexpr size_t kMaxProgramName = 64;

// CreateProcess catches this exception, prints its text and answers ERROR_BAD_EXE_FORMAT.
[[noreturn]] void Damaged(const std::string& path, const std::string& why) {
    throw CFileException(CFileException::invalidFile, -1, path, "damaged program file: " + why);
}

bool ParseVersion(const std::string& text, uint16_t out[4]) {
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        size_t start = pos;
        uint32_t value = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + static_cast<uint32_t>(text[pos] - '0');
            // Checked after each digit, so value is at most 65535 before the next multiplication
            // and cannot overflow 32 bits however long the digit run is.
            if (value > 0xFFFF)
                return false;
            ++pos;
        }
        if (pos == start)
            return false;
        out[i] = static_cast<uint16_t>(value);
        if (i < 3) {
            if (pos >= text.size() || text[pos] != '.')
                return false;
            ++pos;
        }
    }
    return pos == text.size();
}

// The host folder holding the programs: the setting wins, else the folder of the running
// executable, so "/opt/x/PROG" gives "/opt/x". The current folder serves when the link cannot be
// read.
std::string ProgramFolder() {
    if (!Settings().programDir.empty())
        return Settings().programDir;
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating zero, so the length must come from its result.
    std::string self(buffer, static_cast<size_t>(n));
    return self.substr(0, self.rfind('/'));
}

// ---------------------------------------------------------------------------------------------
// The real launcher

class ChildProcess final : public RunningProcess {
public:
    // Takes over a pid that nobody else may wait for: the host hands out a child's exit status
    // only once.
    explicit ChildProcess(pid_t pid) : mPid(pid) {}
    // Releases the descriptor only; a child that is still running goes on.
    ~ChildProcess() override {
        if (mPidFd >= 0)
            ::close(mPidFd);
    }
    ChildProcess(const ChildProcess&) = delete; // owns the child's pid and its descriptor
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Answers whether the child has ended. A stored exit code settles it at once; an endless wait
    // blocks in waitpid, a zero one only polls, and a finite one sleeps on the process descriptor.
    bool Wait(uint32_t timeoutMs) override {
        if (mExit)
            return true;
        if (timeoutMs == INFINITE)
            return Reap(0);
        if (Reap(WNOHANG) || timeoutMs == 0)
            return mExit.has_value();
        // A finite wait sleeps on the child's process descriptor until it ends or time is up.
        if (mPidFd < 0)
            mPidFd = static_cast<int>(::syscall(SYS_pidfd_open, mPid, 0));
        if (mPidFd < 0)
            return false;
        pollfd fd{mPidFd, POLLIN, 0};
        int ready;
        do {
            // poll takes a signed int and treats a negative figure as endless, so times above
            // INT_MAX are cut to it instead of turning negative.
            ready = ::poll(&fd, 1, static_cast<int>(std::min<uint32_t>(timeoutMs, INT_MAX)));
        } while (ready < 0 && errno == EINTR);
        // The descriptor turns readable when the child has ended, but the status still has to be
        // collected, which fills mExit.
        return ready > 0 && Reap(WNOHANG);
    }

    std::optional<DWORD> ExitCode() override {
        if (!mExit)
            Reap(WNOHANG);
        return mExit;
    }

private:
    // Collects the exit status once and keeps it in mExit. With WNOHANG, waitpid answers 0 for a
    // child that still runs, which counts as not done; with 0 it blocks. A signal that interrupts
    // the call just repeats it.
    bool Reap(int flags) {
        int status = 0;
        pid_t done;
        do {
            done = ::waitpid(mPid, &status, flags);
        } while (done < 0 && errno == EINTR);
        if (done != mPid)
            return false;
        // A normal exit keeps its code; death by signal becomes 0xC0000000 plus the signal number,
        // so SIGSEGV (11) reads as 0xC000000B.
        if (WIFEXITED(status))
            mExit = static_cast<DWORD>(WEXITSTATUS(status));
        else
            mExit = 0xC0000000u + static_cast<DWORD>(WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        return true;
    }

    // mPidFd is opened by the first finite wait that has to sleep and reused by later ones; mExit
    // stays empty until the child has been reaped.
    pid_t mPid;
    int mPidFd = -1;
    std::optional<DWORD> mExit;
};

// Runs the host program with posix_spawn. On failure it sets *error and returns null; on success
// *error is left alone.
class SpawnLauncher final : public ProcessLauncher {
public:
    std::unique_ptr<RunningProcess> Start(const ProcessStart& start, DWORD* error) override {
        // The child's environment: ours without the start values, then this start's.
        const char* kOwn[] = {"TSQ_MACHINE_ROOT=", "TSQ_BACKEND=",      "TSQ_WINDOWS_VERSION=", "TSQ_PROGRAM_DIR=",
                              "TSQ_MODULE_FILE=",  "TSQ_COMMAND_LINE=", "TSQ_COMMAND_ARGS=",    "TSQ_CURRENT_DIRECTORY="};
        std::vector<std::string> env;
        for (char** e = environ; e && *e; ++e) {
            // The prefixes include the '=', so a variable whose name merely begins with one of
            // these names is still passed on. Inherited values must go, or the child would find
            // two entries for one name.
            bool own = std::any_of(std::begin(kOwn), std::end(kOwn),
                                   [&](const char* prefix) { return std::strncmp(*e, prefix, std::strlen(prefix)) == 0; });
            if (!own)
                env.push_back(*e);
        }
        const std::string folder = start.hostProgram.substr(0, start.hostProgram.rfind('/'));
        env.push_back("TSQ_MACHINE_ROOT=" + CurrentMachine().Root());
        env.push_back("TSQ_BACKEND=" + Settings().backend);
        env.push_back("TSQ_WINDOWS_VERSION=" + Settings().windowsVersion);
        env.push_back("TSQ_PROGRAM_DIR=" + folder);
        env.push_back("TSQ_MODULE_FILE=" + start.moduleFileName);
        env.push_back("TSQ_COMMAND_LINE=" + start.commandLine);
        env.push_back("TSQ_COMMAND_ARGS=" + start.arguments);
        env.push_back("TSQ_CURRENT_DIRECTORY=" + start.currentDirectory);
        // envp points into the strings of env, so it is built only after the last push_back: a
        // growing vector moves its strings and would leave the pointers stale.
        std::vector<char*> envp;
        for (std::string& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        // Checked ahead of the spawn so that the message can name both the Windows program and the
        // host file that stands for it.
        if (::access(start.hostProgram.c_str(), X_OK) != 0) {
            DebugPrint("CreateProcess: %s stands for %s, which is not there", start.moduleFileName.c_str(),
                       start.hostProgram.c_str());
            *error = ERROR_FILE_NOT_FOUND;
            return nullptr;
        }
        std::string argv0 = start.hostProgram;
        // The child gets no arguments here; they travel in TSQ_COMMAND_LINE and TSQ_COMMAND_ARGS.
        char* argv[] = {argv0.data(), nullptr};
        pid_t pid = 0;
        int result = ::posix_spawn(&pid, start.hostProgram.c_str(), nullptr, nullptr, argv, envp.data());
        // posix_spawn returns the error number itself and does not report through errno.
        if (result != 0) {
            DebugPrint("CreateProcess: cannot start %s: %s", start.hostProgram.c_str(), std::strerror(result));
            *error = result == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
            return nullptr;
        }
        return std::make_unique<ChildProcess>(pid);
    }
};

// A process that is over from the start, so waits succeed at once and the exit code is known.
// RecordingProcessLauncher hands these out.
class EndedProcess final : public RunningProcess {
public:
    explicit EndedProcess(DWORD code) : mCode(code) {}
    bool Wait(uint32_t) override { return true; }
    std::optional<DWORD> ExitCode() override { return mCode; }

private:
    DWORD mCode;
};

// Null means the real launcher. The slot borrows the pointer, so whoever sets it keeps the object
// alive while it is in use.
ProcessLauncher*& LauncherSlot() {
    static ProcessLauncher* launcher = nullptr;
    return launcher;
}

// ---------------------------------------------------------------------------------------------
// Handles: process handles hold the process; thread handles only exist to be closed.

struct HandleEntry {
    std::shared_ptr<RunningProcess> process; // null for a thread handle
};

// Keyed by the handle's numeric value. An entry exists from NewHandle until CloseHandle.
std::map<uintptr_t, HandleEntry>& Handles() {
    static std::map<uintptr_t, HandleEntry> handles;
    return handles;
}

// Values rise by 4 from 0x7A004, so the process and thread handles of one start lie 4 apart, and a
// closed handle's number is not handed out again.
HANDLE NewHandle(std::shared_ptr<RunningProcess> process) {
    static uintptr_t next = 0x7A000;
    next += 4;
    Handles()[next] = HandleEntry{std::move(process)};
    return reinterpret_cast<HANDLE>(next);
}

// Null for an unknown or closed handle. The pointer stays good while other handles come and go, as
// map entries do not move, but not past the closing of this one.
HandleEntry* FindHandle(HANDLE handle) {
    auto it = Handles().find(reinterpret_cast<uintptr_t>(handle));
    return it == Handles().end() ? nullptr : &it->second;
}

// Only a dot after the last '\' or ':' counts: "C:\A.B\PROG" has no extension.
bool HasExtension(const std::string& path) {
    size_t slash = path.find_last_of("\\:");
    size_t dot = path.rfind('.');
    return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The part before the last '\', without it: "C:\A\P.EXE" gives "C:\A", but a file in the root
// gives just "C:", a case CreateProcess has to allow for.
std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The full path of an existing file the name stands for, or empty.
std::string FindProgramFile(const std::string& name) {
    std::vector<std::string> tries;
    // Only a name without folder or drive is searched for; any other is tried as it stands.
    const bool bare = name.find_first_of("\\/:") == std::string::npos;
    std::vector<std::string> names = {name};
    if (!HasExtension(name))
        names.push_back(name + ".exe");
    // Folders are the inner loop: the name as given is looked for in the running program's folder,
    // the current, system and Windows folders before ".exe" is tried in the first of them.
    for (const std::string& n : names) {
        if (bare) {
            char buffer[260];
            tries.push_back(FolderOf(CurrentMachine().ModuleFileName()) + "\\" + n);
            tries.push_back(CurrentMachine().CurrentDirectory() + "\\" + n);
            GetSystemDirectory(buffer, sizeof buffer);
            tries.push_back(std::string(buffer) + "\\" + n);
            GetWindowsDirectory(buffer, sizeof buffer);
            tries.push_back(std::string(buffer) + "\\" + n);
        } else {
            tries.push_back(n);
        }
    }
    for (const std::string& t : tries) {
        try {
            std::string full = CurrentMachine().FullPath(t);
            if (FileExists(full))
                return full;
        } catch (const CFileException&) {
            // A candidate that is no valid path is simply not the program.
        }
    }
    return {};
}

// Drops blanks and tabs from position from onwards; the cap keeps substr from throwing on a start
// past the end.
std::string SkipBlanks(const std::string& text, size_t from) {
    while (from < text.size() && (text[from] == ' ' || text[from] == '\t'))
        ++from;
    return text.substr(std::min(from, text.size()));
}

} // namespace

std::string FormatEmulatedExecutable(const EmulatedExecutable& exe) {
    std::string text = std::string(kMark) + "\r\nprogram " + exe.program + "\r\nversion ";
    for (int i = 0; i < 4; ++i)
        text += (i ? "." : "") + std::to_string(exe.version[i]);
    return text + "\r\n";
}

// CreateProcess appends this name to a host folder, so the absence of '/' and '.' keeps the result
// directly inside that folder. The cast matters because isalnum is undefined for negative char
// values.
bool IsValidProgramName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxProgramName && std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
    });
}

// Looks at the first 64 bytes only, ample for the 13-character mark and its line end, so a large
// ordinary file is not split into lines.
bool HasEmulatedExecutableMark(const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines = SplitTextLines(
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(bytes.size(), 64))));
    return !lines.empty() && lines[0] == kMark;
}

// Strict by design of the format: an unknown key, a repeated key or a missing one throws through
// Damaged. Empty lines and those starting with '#' are skipped, and the two keys may come in
// either order.
EmulatedExecutable ParseEmulatedExecutable(const std::vector<uint8_t>& bytes, const std::string& path) {
    if (bytes.size() > kMaxFileBytes)
        Damaged(path, "longer than 4096 bytes");
    std::vector<std::string> lines = SplitTextLines(bytes);
    if (lines.empty() || lines[0] != kMark)
        Damaged(path, "it does not begin with the line \"TSQ-PROGRAM 1\"");
    EmulatedExecutable exe;
    bool haveProgram = false;
    bool haveVersion = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        if (line.empty() || line[0] == '#')
            continue;
        size_t blank = line.find(' ');
        std::string key = line.substr(0, blank);
        // Everything after the first blank is the value; a second blank would belong to it and
        // make the name or version invalid.
        std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
        if (key == "program") {
            if (haveProgram)
                Damaged(path, where + "a second \"program\"");
            if (!IsValidProgramName(value))
                Damaged(path, where + "the program name must be 1 to 64 letters, digits, '_' or '-'");
            exe.program = value;
            haveProgram = true;
        } else if (key == "version") {
            if (haveVersion)
                Damaged(path, where + "a second \"version\"");
            if (!ParseVersion(value, exe.version))
                Damaged(path, where + "the version must be four numbers of 0 to 65535 joined by '.'");
            haveVersion = true;
        } else {
            Damaged(path, where + "unknown key \"" + key.substr(0, 32) + "\"");
        }
    }
    if (!haveProgram)
        Damaged(path, "no \"program\" line");
    if (!haveVersion)
        Damaged(path, "no \"version\" line");
    return exe;
}

// Keeps two cases apart: nullopt for a file that is missing or lacks the mark, an exception for
// one that has the mark but is damaged.
std::optional<EmulatedExecutable> ReadEmulatedExecutable(const std::string& windowsPath) {
    if (!FileExists(windowsPath))
        return std::nullopt;
    CFile file(windowsPath.c_str(), CFile::modeRead);
    // One byte more than the limit is asked for, so that an overlong file arrives as 4097 bytes
    // and the parser can refuse it.
    std::vector<uint8_t> bytes(kMaxFileBytes + 1);
    bytes.resize(file.Read(bytes.data(), static_cast<UINT>(bytes.size())));
    if (!HasEmulatedExecutableMark(bytes))
        return std::nullopt;
    return ParseEmulatedExecutable(bytes, CurrentMachine().FullPath(windowsPath));
}

// The name is checked before anything is written, so a refused one leaves an existing file
// untouched.
void WriteEmulatedExecutable(const std::string& windowsPath, const EmulatedExecutable& exe) {
    if (!IsValidProgramName(exe.program))
        throw CFileException(CFileException::invalidFile, -1, windowsPath, "bad program name");
    std::string text = FormatEmulatedExecutable(exe);
    SafeSaveBytes(windowsPath, std::vector<uint8_t>(text.begin(), text.end()));
}

// Records the start, failing ones included, then plays the next scripted step, whose value is the
// error or the exit code. With the script used up, a start succeeds with exit code 0.
std::unique_ptr<RunningProcess> RecordingProcessLauncher::Start(const ProcessStart& start, DWORD* error) {
    mStarts.push_back(start);
    Step step{false, 0};
    if (!mScript.empty()) {
        step = mScript.front();
        mScript.pop_front();
    }
    if (step.fails) {
        *error = step.value;
        return nullptr;
    }
    return std::make_unique<EndedProcess>(step.value);
}

// Returns the former launcher so that the caller can put it back; null brings back the real one.
ProcessLauncher* SetProcessLauncher(ProcessLauncher* launcher) {
    ProcessLauncher* previous = LauncherSlot();
    LauncherSlot() = launcher;
    return previous;
}

ProcessLauncher& CurrentProcessLauncher() {
    static SpawnLauncher real;
    return LauncherSlot() ? *LauncherSlot() : real;
}

// Splits a command line into an existing program file and the rest. The outputs are written only
// when a file was found.
bool ResolveCommandLine(const std::string& commandLine, std::string* moduleFileName, std::string* arguments) {
    std::string line = SkipBlanks(commandLine, 0);
    if (!line.empty() && line[0] == '"') {
        // Without a closing quote the whole remainder is the name and there are no arguments.
        size_t close = line.find('"', 1);
        std::string name = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        std::string found = FindProgramFile(name);
        if (found.empty())
            return false;
        *moduleFileName = found;
        *arguments = close == std::string::npos ? std::string() : SkipBlanks(line, close + 1);
        return true;
    }
    // Unquoted names may contain blanks, so each place where a run of blanks begins is a possible
    // end of the name, as is the end of the line. "C:\MY APP\P.EXE /x" gives 5, 15 and 18.
    std::vector<size_t> ends;
    for (size_t i = 0; i < line.size(); ++i)
        if ((line[i] == ' ' || line[i] == '\t') && i > 0 && line[i - 1] != ' ' && line[i - 1] != '\t')
            ends.push_back(i);
    ends.push_back(line.size());
    // The longest candidate goes first: in that example 18 names no file, 15 finds "C:\MY
    // APP\P.EXE", and "/x" is left as the arguments.
    for (auto it = ends.rbegin(); it != ends.rend(); ++it) {
        std::string found = FindProgramFile(line.substr(0, *it));
        if (!found.empty()) {
            *moduleFileName = found;
            *arguments = SkipBlanks(line, *it);
            return true;
        }
    }
    return false;
}

std::string CommandLineArguments() { return Settings().commandArguments; }

std::string LinuxProgramFolder() { return ProgramFolder(); }

} // namespace platform

// ---------------------------------------------------------------------------------------------
// Win32 calls

BOOL CreateProcess(const char* applicationName, char* commandLine, void*, void*, BOOL, DWORD, void*, const char* currentDirectory,
                   STARTUPINFO*, PROCESS_INFORMATION* processInformation) {
    using namespace platform;
    // The unnamed parameters (security, inheritance, flags, environment, startup data) have no
    // effect. Failures return FALSE with the last error set before any handle is made.
    ProcessStart start;
    try {
        Machine& machine = CurrentMachine();
        if (applicationName && *applicationName) {
            start.moduleFileName = machine.FullPath(applicationName);
            if (!FileExists(start.moduleFileName)) {
                // A missing file in an existing folder is "file not found", otherwise the path is
                // at fault. A length of 2 is a bare "C:", the drive's root, which is accepted
                // without asking FolderExists.
                SetLastError(FolderExists(FolderOf(start.moduleFileName)) || FolderOf(start.moduleFileName).size() == 2
                                 ? ERROR_FILE_NOT_FOUND
                                 : ERROR_PATH_NOT_FOUND);
                return FALSE;
            }
            start.commandLine = commandLine && *commandLine ? commandLine : applicationName;
            // With an application name given, the first word of the command line is only stepped
            // over, never looked up: "x.exe /a" yields "/a" whatever x.exe is.
            std::string line = commandLine ? SkipBlanks(commandLine, 0) : std::string();
            if (!line.empty()) {
                // The program's own name opens the line; what follows it is the arguments.
                size_t end = line[0] == '"' ? line.find('"', 1) : line.find_first_of(" \t");
                start.arguments = end == std::string::npos ? std::string() : SkipBlanks(line, end + 1);
            }
        } else {
            if (!commandLine || !ResolveCommandLine(commandLine, &start.moduleFileName, &start.arguments)) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return FALSE;
            }
            start.commandLine = commandLine;
        }
        if (currentDirectory && *currentDirectory) {
            std::string folder = machine.FullPath(currentDirectory);
            // Three characters are a root such as "C:\", accepted without the folder check.
            if (!FolderExists(folder) && folder.size() != 3) {
                SetLastError(ERROR_DIRECTORY);
                return FALSE;
            }
            start.currentDirectory = folder;
        } else {
            start.currentDirectory = machine.CurrentDirectory();
        }
        std::optional<EmulatedExecutable> exe;
        // Caught separately because the outer handler would turn a damaged program file into
        // ERROR_PATH_NOT_FOUND.
        try {
            exe = ReadEmulatedExecutable(start.moduleFileName);
        } catch (const CFileException& e) {
            DebugPrint("CreateProcess: %s", e.what());
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return FALSE;
        }
        if (!exe) {
            DebugPrint("CreateProcess: %s is no program file", start.moduleFileName.c_str());
            SetLastError(ERROR_BAD_EXE_FORMAT);
            return FALSE;
        }
        start.program = exe->program;
        start.hostProgram = ProgramFolder() + "/" + exe->program;
    } catch (const CFileException&) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    DWORD error = ERROR_SUCCESS;
    std::unique_ptr<RunningProcess> process = CurrentProcessLauncher().Start(start, &error);
    if (!process) {
        // A launcher may fail without giving a reason; callers must still not see a last error of
        // 0 after FALSE.
        SetLastError(error ? error : ERROR_ACCESS_DENIED);
        return FALSE;
    }
    HANDLE processHandle = NewHandle(std::shared_ptr<RunningProcess>(std::move(process)));
    // The null process marks a thread handle: it can be closed, but waiting on it or asking for an
    // exit code fails with ERROR_INVALID_HANDLE.
    HANDLE threadHandle = NewHandle(nullptr);
    if (processInformation) {
        processInformation->hProcess = processHandle;
        processInformation->hThread = threadHandle;
        // The ids are the handle values, not the host's pid.
        processInformation->dwProcessId = static_cast<DWORD>(reinterpret_cast<uintptr_t>(processHandle));
        processInformation->dwThreadId = static_cast<DWORD>(reinterpret_cast<uintptr_t>(threadHandle));
    } else {
        // Nobody could close handles the caller never receives, so they go at once; the started
        // program is not stopped by this.
        CloseHandle(processHandle);
        CloseHandle(threadHandle);
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

// Failures map to the small codes callers of this old call test for; by its convention a result
// above 31 means success, hence the 33.
UINT WinExec(const char* commandLine, UINT) {
    if (!commandLine)
        return 0;
    // CreateProcess takes a writable command line, so it gets a copy.
    std::string line = commandLine;
    PROCESS_INFORMATION info;
    STARTUPINFO startup;
    startup.cb = sizeof startup;
    if (!CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        switch (GetLastError()) {
        case ERROR_FILE_NOT_FOUND: return 2;
        case ERROR_PATH_NOT_FOUND: return 3;
        case ERROR_BAD_EXE_FORMAT: return 11;
        default: return 0;
        }
    }
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return 33;
}

// Only handles with a process can be waited on. A Wait that answers false is passed on as
// WAIT_TIMEOUT.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
    platform::HandleEntry* entry = platform::FindHandle(handle);
    if (!entry || !entry->process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    return entry->process->Wait(ms) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
    platform::HandleEntry* entry = platform::FindHandle(process);
    if (!entry || !entry->process) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::optional<DWORD> code = entry->process->ExitCode();
    // A process without an exit code yet is reported as STILL_ACTIVE, and the call still succeeds.
    if (exitCode)
        *exitCode = code.value_or(STILL_ACTIVE);
    return TRUE;
}

// Erasing the entry drops the table's hold on the process object. A second close of the same
// handle finds nothing and fails.
BOOL CloseHandle(HANDLE handle) {
    if (platform::Handles().erase(reinterpret_cast<uintptr_t>(handle)) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

const char* GetCommandLine() {
    // Static so that the returned pointer outlives the call; the next call rewrites the text.
    // Without a command line setting, the quoted module path stands in.
    static std::string line;
    line = platform::Settings().commandLine.empty() ? "\"" + platform::CurrentMachine().ModuleFileName() + "\""
                                                    : platform::Settings().commandLine;
    return line.c_str();
}
