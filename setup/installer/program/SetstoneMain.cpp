// setstone: the installer in a real window. It runs as the program file the machine was told
// (TSQ_MODULE_FILE, e.g. D:\Crvsetup\Setstone.exe on the mounted disc) and reads Product.Dat beside it.
#include "platform/backends/sdl/ProgramBackend.h"
#include "platform/base/Settings.h"
#include "setup/installer/SetstoneWindows.h"

#include <cstdio>
#include <string>

int main() {
    std::string why;
    if (!platform::StartProgramBackend(&why)) {
        std::fprintf(stderr, "setstone: %s\n", why.c_str());
        return 1;
    }
    CSetstoneWindows windows;
    CSetstoneApp app(windows, platform::Settings().commandArguments);
    return app.Run();
}
