// Tunebox as a program.
#include "platform/backends/sdl/ProgramBackend.h"
#include "tools/settings/TuneboxApp.h"

#include <cstdio>

// The backend must be up before the app runs, since InitInstance opens a dialog; failure exits
// with 1.
int main() {
    std::string why;
    if (!platform::StartProgramBackend(&why)) {
        std::fprintf(stderr, "tunebox: %s\n", why.c_str());
        return 1;
    }
    CTuneboxApp app;
    return AfxWinMain(app);
}
