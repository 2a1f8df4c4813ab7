// The program the process tests start through an emulated executable. Its command line is
// "<exit code> [<file> [<sleep ms>]]": it writes "<module path>|<arguments>|<current folder>" into
// the file (a machine path, relative to its current folder), sleeps, and ends with the exit code.
#include "platform/base/Clock.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/machine/TextFile.h"

#include <cstdlib>
#include <sstream>
#include <string>

int main() {
    std::istringstream args(platform::CommandLineArguments());
    int exitCode = 0;
    std::string file;
    uint32_t sleepMs = 0;
    args >> exitCode >> file >> sleepMs;
    if (!file.empty()) {
        platform::Machine& machine = platform::CurrentMachine();
        platform::TextFile out;
        if (!out.Open(file, "w"))
            return 100;
        std::string line =
            machine.ModuleFileName() + "|" + platform::CommandLineArguments() + "|" + machine.CurrentDirectory() + "\n";
        if (!out.Puts(line.c_str()))
            return 101;
        out.Close();
    }
    if (sleepMs)
        Sleep(sleepMs);
    return exitCode;
}
