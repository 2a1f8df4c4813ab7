// Clearstone as a program: Windows starts it from the product's Add/Remove Programs entry with the
// quoted folder of the installed Product.Dat.
#include "platform/backends/sdl/ProgramBackend.h"
#include "platform/machine/Process.h"
#include "setup/uninstaller/ClearstoneApp.h"

#include <cstdio>

int main() {
    std::string why;
    if (!platform::StartProgramBackend(&why)) {
        std::fprintf(stderr, "clearstone: %s\n", why.c_str());
        return 1;
    }
    CClearstoneApp app(platform::CommandLineArguments());
    return app.Run();
}
