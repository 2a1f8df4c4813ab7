// libFuzzer target for the files that start programs: the first byte chooses what the rest
// becomes, 0 a shell link ("*.lnk"), read and started, 1 a program stub (an emulated executable),
// parsed and started. Programs start through a recording launcher, never for real. Any crash,
// sanitizer report or escaped exception other than the file's own CFileException is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/base/HostFiles.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/machine/ShellLink.h"
#include "platform/testing/MemoryScratch.h"

namespace {

platform::ScopedTestMachine* gMachine = nullptr;

void Start(const std::string& commandLine) {
    STARTUPINFO startup;
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    std::string line = commandLine;
    if (CreateProcess(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
}

void Link(const std::vector<uint8_t>& bytes) {
    platform::WriteHostFileAtomic(gMachine->Get().HostPath("C:\\FUZZ.LNK"), bytes);
    try {
        const platform::ShellLink link = platform::ReadShellLink("C:\\FUZZ.LNK");
        if (link.target.empty())
            std::abort(); // a link without a target is damaged
    } catch (const CFileException&) {
        return;
    }
    PROCESS_INFORMATION info;
    if (platform::StartShellLink("C:\\FUZZ.LNK", &info)) {
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
}

void Stub(const std::vector<uint8_t>& bytes) {
    try {
        const platform::EmulatedExecutable exe = platform::ParseEmulatedExecutable(bytes, "C:\\FUZZ.EXE");
        // What is parsed comes back through the writer the same.
        const std::string text = platform::FormatEmulatedExecutable(exe);
        const platform::EmulatedExecutable again =
            platform::ParseEmulatedExecutable(std::vector<uint8_t>(text.begin(), text.end()), "C:\\FUZZ.EXE");
        if (again.program != exe.program)
            std::abort();
    } catch (const CFileException&) {
        // damaged
    }
    platform::WriteHostFileAtomic(gMachine->Get().HostPath("C:\\FUZZ.EXE"), bytes);
    Start("C:\\FUZZ.EXE -x");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    if (!gMachine) {
        platform::PutScratchFilesInMemory();
        gMachine = new platform::ScopedTestMachine;
        new platform::ScopedProcessLauncher; // kept for the whole run: nothing starts for real
    }
    const std::vector<uint8_t> bytes(data + 1, data + size);
    if (data[0] % 2 == 0)
        Link(bytes);
    else
        Stub(bytes);
    return 0;
}
