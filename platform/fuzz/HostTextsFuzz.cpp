// libFuzzer target for the host's texts the programs read: the first byte chooses what the rest
// becomes, 0 the print service's lpstat output, 1 the user's "user-dirs.dirs", 2 the window list
// another running program shares. Any crash, sanitizer report or escaped exception is a finding;
// a queue name the service answers must pass IsSafeQueueName.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/base/HostFiles.h"
#include "platform/machine/Machine.h"
#include "platform/printing/CupsPrintService.h"
#include "platform/printing/DesktopPrintSpooler.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/MemoryScratch.h"
#include "platform/user/SharedWindows.h"
#include "platform/user/Window.h"

namespace {

platform::ScopedTestMachine* gMachine = nullptr;
platform::HeadlessSession* gSession = nullptr;

void Lpstat(const std::string& text) {
    platform::CupsPrintService service([&](const std::vector<std::string>&, std::string& output) {
        output = text;
        return 0;
    });
    for (const std::string& queue : service.Queues())
        if (!platform::CupsPrintService::IsSafeQueueName(queue))
            std::abort();
    const std::string queue = service.DefaultQueue();
    if (!queue.empty() && !platform::CupsPrintService::IsSafeQueueName(queue))
        std::abort();
}

void UserDirs(const std::string& text) {
    const std::string folder = platform::DocumentsFolderFromUserDirs(text, "/home/someone");
    if (!folder.empty() && folder[0] != '/')
        std::abort(); // a documents folder is an absolute host path
}

// The start time of a process (field 22 of /proc/<pid>/stat), as a live program's list names it.
std::string StartTime(long pid) {
    const std::vector<uint8_t> bytes = platform::ReadHostFile("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat(bytes.begin(), bytes.end());
    size_t at = stat.rfind(')');
    for (int field = 2; field < 22 && at != std::string::npos; ++field)
        at = stat.find(' ', at + 1);
    if (at == std::string::npos)
        return {};
    const size_t end = stat.find(' ', at + 1);
    return stat.substr(at + 1, end - at - 1);
}

void WindowList(const std::string& text) {
    // The list of a program that runs: this one's parent.
    const long parent = static_cast<long>(::getppid());
    const std::string folder = gMachine->Root() + "/windows";
    platform::MakeHostDirectories(folder);
    const std::string list = "start " + StartTime(parent) + "\n" + text;
    platform::WriteHostFileAtomic(folder + "/" + std::to_string(parent) + ".txt", list.data(), list.size());
    HWND found = FindWindow(nullptr, "TSQ");
    if (found)
        IsWindow(found);
    FindWindow("MainFrame", nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    if (!gMachine) {
        platform::PutScratchFilesInMemory();
        gMachine = new platform::ScopedTestMachine;
        gSession = new platform::HeadlessSession;
        platform::ShareTopLevelWindows(true);
    }
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    switch (data[0] % 3) {
    case 0: Lpstat(text); break;
    case 1: UserDirs(text); break;
    default: WindowList(text); break;
    }
    return 0;
}
