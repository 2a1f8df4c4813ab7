// Lanthorn as a program: a shortcut starts it with the product id, the disc's name and the command
// line to start from the disc.
#include "platform/backends/sdl/ProgramBackend.h"
#include "platform/machine/Process.h"
#include "tools/launcher/LanthornApp.h"

#include <cstdio>

int main() {
    std::string why;
    if (!platform::StartProgramBackend(&why)) {
        std::fprintf(stderr, "lanthorn: %s\n", why.c_str());
        return 1;
    }
    CLanthornApp app(platform::CommandLineArguments());
    return AfxWinMain(app);
}
