#pragma once
// Starting programs on the machine, shaped after the Win32 process calls: CreateProcess, WinExec,
// WaitForSingleObject, GetExitCodeProcess, CloseHandle and GetCommandLine.
//
// Emulated executables
// A program file on the machine's drives (for example "D:\Crvsetup\TSQ.EXE") is not a Windows
// program but a small text file that names which of the project's Linux programs it stands for
// and carries the file's version stamp. The disc builder writes them; WriteEmulatedExecutable
// does it for tests and tools:
//
//     TSQ-PROGRAM 1
//     program setstone
//     version 1.0.0.3
//
// - The first line is exactly "TSQ-PROGRAM 1": the format's mark and revision. A file without the
//   mark is no program (CreateProcess fails with ERROR_BAD_EXE_FORMAT).
// - "program" names a Linux program of the project: 1 to 64 letters, digits, '_' or '-'. It is
//   looked up only in the program folder (setting TSQ_PROGRAM_DIR, by default the folder of the
//   running program), so no file on the machine can make the layer run anything else on the host.
// - "version" is the file version stamp: four decimal numbers of 0 to 65535 joined by '.', most
//   significant first, as a version block's FILEVERSION holds them.
// - Lines end in LF or CR LF; blank lines and lines beginning with '#' are skipped. Both keys must
//   be present, each once; any other key is refused. The whole file is at most 4096 bytes.
// A file with the mark that breaks any of these rules is damaged: reading it throws
// CFileException(invalidFile) naming the file and the fault; CreateProcess answers
// ERROR_BAD_EXE_FORMAT and traces the reason.
//
// Started programs
// The program runs as a real child process on the same machine (the same root, so the same drives,
// registry and files; a registry folder a test named apart from the root is not passed on), with the Windows command line, the
// emulated path it was started as (GetModuleFileName) and its current folder (settings TSQ_MACHINE_ROOT, TSQ_MODULE_FILE,
// TSQ_COMMAND_LINE, TSQ_COMMAND_ARGS, TSQ_CURRENT_DIRECTORY). Waiting is a real wait on the
// child. A child that ends by a signal answers the exit code 0xC0000000 + the signal number.
// Tests install a RecordingProcessLauncher instead (ScopedProcessLauncher) to see what would be
// started and to script exit codes. Main thread only.

#include "platform/base/WinErrors.h"
#include "platform/base/WinTypes.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct EmulatedExecutable {
    std::string program; // the Linux program's name
    uint16_t version[4] = {0, 0, 0, 0};
};

// The file's text for the fields (the format above; lines end in CR LF).
std::string FormatEmulatedExecutable(const EmulatedExecutable& exe);
// Parses a file's bytes; `path` names it in errors. Throws CFileException(invalidFile) when the
// mark is missing or the file is damaged.
EmulatedExecutable ParseEmulatedExecutable(const std::vector<uint8_t>& bytes, const std::string& path);
// Whether the bytes begin with the format's mark line.
bool HasEmulatedExecutableMark(const std::vector<uint8_t>& bytes);
// Reads the file at the Windows path: nullopt when it is missing or carries no mark; throws
// CFileException(invalidFile) when it is damaged.
std::optional<EmulatedExecutable> ReadEmulatedExecutable(const std::string& windowsPath);
// Writes the file (folders must exist). Throws CFileException; refuses a bad program name.
void WriteEmulatedExecutable(const std::string& windowsPath, const EmulatedExecutable& exe);
// True for a name the format accepts.
bool IsValidProgramName(const std::string& name);

// What a start hands to the launcher, all resolved.
struct ProcessStart {
    std::string program;          // the Linux program's name
    std::string hostProgram;      // its host path in the program folder
    std::string moduleFileName;   // the full Windows path of the emulated executable
    std::string commandLine;      // the whole Windows command line
    std::string arguments;        // the command line after the program's name, leading blanks skipped
    std::string currentDirectory; // the full Windows path of the child's current folder
};

class RunningProcess {
public:
    virtual ~RunningProcess() = default;
    // Waits up to timeoutMs (0xFFFFFFFF: until it ends) and returns whether it has ended.
    virtual bool Wait(uint32_t timeoutMs) = 0;
    // The exit code once it has ended; nullopt while it runs (never waits).
    virtual std::optional<DWORD> ExitCode() = 0;
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts the program, or returns null with *error set to a Win32 error code.
    virtual std::unique_ptr<RunningProcess> Start(const ProcessStart& start, DWORD* error) = 0;
};

// Installs the launcher every start goes through; null restores the real one (posix_spawn).
// Returns the previous one. The caller keeps ownership (ScopedProcessLauncher does both).
ProcessLauncher* SetProcessLauncher(ProcessLauncher* launcher);
ProcessLauncher& CurrentProcessLauncher();

// The fake for unit tests: records every start; each started process has already ended with the
// next scripted exit code (0 when none is left), or the start fails with the next scripted error.
class RecordingProcessLauncher final : public ProcessLauncher {
public:
    void ScriptExitCode(DWORD code) { mScript.push_back({false, code}); }
    void ScriptStartFailure(DWORD error) { mScript.push_back({true, error}); }
    const std::vector<ProcessStart>& Starts() const { return mStarts; }
    std::unique_ptr<RunningProcess> Start(const ProcessStart& start, DWORD* error) override;

private:
    struct Step {
        bool fails;
        DWORD value;
    };
    std::deque<Step> mScript;
    std::vector<ProcessStart> mStarts;
};

// Installs a recording launcher for a scope and restores the previous one.
class ScopedProcessLauncher {
public:
    ScopedProcessLauncher() : mPrevious(SetProcessLauncher(&mLauncher)) {}
    ~ScopedProcessLauncher() { SetProcessLauncher(mPrevious); }
    ScopedProcessLauncher(const ScopedProcessLauncher&) = delete; // the installed pointer refers to mLauncher
    ScopedProcessLauncher& operator=(const ScopedProcessLauncher&) = delete;
    RecordingProcessLauncher& Get() { return mLauncher; }
    RecordingProcessLauncher* operator->() { return &mLauncher; }

private:
    RecordingProcessLauncher mLauncher;
    ProcessLauncher* mPrevious;
};

// The program the Windows command line starts and the rest of the line, by the Windows rules: a
// line that begins with '"' names the program up to the closing quote. Otherwise the line's
// prefixes that end before a blank are tried from the longest to the shortest (so a folder name
// with a blank never lets "C:\Program.exe" stand in for "C:\Program Files\...\X.exe"); a name
// without an extension is tried with ".exe"; a name without a folder is looked for in the
// program's own folder, the current folder, the system folder and the Windows folder. The first
// existing file wins. False when none exists.
bool ResolveCommandLine(const std::string& commandLine, std::string* moduleFileName, std::string* arguments);

// The command line after the program's name, as this program was started.
std::string CommandLineArguments();

// The host folder of the project's Linux programs (TSQ_PROGRAM_DIR, else this program's own).
std::string LinuxProgramFolder();

} // namespace platform

inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

struct STARTUPINFO {
    DWORD cb = 0;
    DWORD dwFlags = 0;
    WORD wShowWindow = 0;
};
struct PROCESS_INFORMATION {
    HANDLE hProcess = nullptr;
    HANDLE hThread = nullptr;
    DWORD dwProcessId = 0;
    DWORD dwThreadId = 0;
};

// Starts an emulated executable (see above). With `applicationName` that file is started and the
// command line (or, when null, the application name) is handed on; without it the program comes
// from the command line (ResolveCommandLine). Attributes, inheritance, creation flags, the
// environment and the start-up information are accepted and not used. The current folder must
// exist (ERROR_DIRECTORY); null keeps this program's. FALSE with the last error
// (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_BAD_EXE_FORMAT, ...) when nothing started.
BOOL CreateProcess(const char* applicationName, char* commandLine, void* processAttributes, void* threadAttributes,
                   BOOL inheritHandles, DWORD creationFlags, void* environment, const char* currentDirectory,
                   STARTUPINFO* startupInfo, PROCESS_INFORMATION* processInformation);
// Starts the command line and forgets the process: above 31 when it started, else 2 (file not
// found), 3 (path not found), 11 (bad format) or 0.
UINT WinExec(const char* commandLine, UINT show);
// WAIT_OBJECT_0 when the process has ended, WAIT_TIMEOUT when it still runs after ms
// milliseconds (INFINITE waits for its end), WAIT_FAILED for a handle that is not a process.
DWORD WaitForSingleObject(HANDLE handle, DWORD ms);
// STILL_ACTIVE while the process runs, then its exit code; never waits.
BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode);
// Closes a process or thread handle; a running process goes on running.
BOOL CloseHandle(HANDLE handle);
// The whole command line this program was started with.
const char* GetCommandLine();
