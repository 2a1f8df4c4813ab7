#pragma once
// The game program started headless from the built disc, as a child starts it: the disc mounted as
// D: with its label, the splash screen skipped, the introduction run, the main menu up. The tests
// then step the program's time and messages as its message loop would.

#include <functional>
#include <memory>
#include <string>

#include "devtools/disc/check/tests/support/BuiltDisc.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/ViewAdapter.h"
#include "framework/ButtonBar.h"
#include "framework/GameModule.h"
#include "shell/MainMenu.h"
#include "shell/UserRoster.h"
#include "shell/tests/support/ShellFixture.h"

class ProgramFromDiscTest : public ShellTest {
protected:
    ProgramFromDiscTest() {
        PlantSetting("Special", "Skip Splash Screen", 1);
        PlantSetting("Special", "Sound SAL", 0);
        RegisterMainMenuModule();
    }
    ~ProgramFromDiscTest() override {
        if (program)
            program->ExitInstance();
        program.reset();
        world.reset();
    }

    // Time moves on in steps of 25 ms; after each, the deferred calls and the messages run.
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            session.RunFor(25);
            for (int i = 0; i < 4; ++i) {
                RunDeferredCalls();
                session.DispatchPending();
            }
        }
    }
    bool RunUntil(uint32_t ms, const std::function<bool()>& done) {
        for (uint32_t t = 0; t < ms; t += 25) {
            if (done())
                return true;
            Run(25);
        }
        return done();
    }

    // The program from the disc, through its introduction to the main menu.
    void StartProgram() {
        built_disc::Mount(machine.Get());
        world = std::make_unique<TGameWorld>();
        program = std::make_unique<CWApp>(*world);
        ASSERT_TRUE(program->InitApplication() && program->InitInstance()) << (BoxTexts().empty() ? "" : BoxTexts().back());
        session.DispatchPending();
        Run(4000); // the introduction
        ASSERT_NE(dynamic_cast<TMainMenuModule*>(gCurrentActivity), nullptr) << "the main menu is up";
    }

    // A click on the middle of the game's bar button for the command.
    void ClickBarButton(TGameModule& game, int32_t command) {
        TButtonBar* bar = game.FindButtonBar();
        ASSERT_NE(bar, nullptr);
        TPane* button = bar->FindByTag(uint32_t(command));
        ASSERT_NE(button, nullptr);
        const TPoint root = button->GetRootOffset();
        POINT p{root.x + button->Rect().Width() / 2, root.y + button->Rect().Height() / 2};
        ClientToScreen(game.Host()->ViewWindow(), &p);
        session.Click(p.x, p.y);
        Run(100);
    }

    std::unique_ptr<TGameWorld> world;
    std::unique_ptr<CWApp> program;
    ScopedChooseUserHook hook{[](TUserRoster&, const std::string& initial) { return initial; }};
};
