// tsq: the game program. The world is made first and ends last; the application between them
// runs the start-up, the message loop and the exit, and its settings are written when it ends,
// while the platform still stands.
#include <cstdio>
#include <string>

#include "engine/media/AppSoundService.h"
#include "games/gomoku/GomokuGame.h"
#include "games/mancala/MancalaGame.h"
#include "games/morris/T9mmGame.h"
#include "platform/backends/sdl/ProgramBackend.h"
#include "platform/machine/Machine.h"
#include "shell/Application.h"
#include "shell/GameWorld.h"
#include "shell/MainMenu.h"
#include "shell/ProgramResources.h"

int main() {
    std::string why;
    if (!platform::StartProgramBackend(&why)) {
        std::fprintf(stderr, "tsq: %s\n", why.c_str());
        return 1;
    }
    const platform::ScopedProgramResources resources(&TsqResources());
    SetAppSoundService(&MediaSoundService());
    RegisterMainMenuModule();
    RegisterModuleMaker(kMorrisModule, [](TViewAdapter* host, TGameWorld&) -> std::unique_ptr<TActivity> {
        return std::make_unique<T9mmGame>(host);
    });
    RegisterModuleMaker(kMancalaModule, [](TViewAdapter* host, TGameWorld&) -> std::unique_ptr<TActivity> {
        return std::make_unique<TMancalaGame>(host);
    });
    RegisterModuleMaker(kGomokuModule, [](TViewAdapter* host, TGameWorld&) -> std::unique_ptr<TActivity> {
        return std::make_unique<TGomokuGame>(host);
    });
    int code = 0;
    {
        TGameWorld world;
        CWApp app(world);
        code = AfxWinMain(app);
        if (app.DiscMissing()) {
            std::fprintf(stderr, "tsq: %s is on no drive of the machine in %s (the stand-in disc is not built or not mounted)\n",
                         app.MissingLibraryPath().c_str(), platform::CurrentMachine().Root().c_str());
            code = 1;
        }
    }
    return code;
}
