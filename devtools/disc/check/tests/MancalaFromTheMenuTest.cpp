// The program started from the built disc: the Mancala plaque on the main menu opens the game
// without a message, its options panel starts a game, and a click on a pit plays it.

#include <gtest/gtest.h>

#include <memory>

#include "engine/stage/DeferredCall.h"
#include "engine/stage/PixMapPane.h"
#include "engine/stage/ViewAdapter.h"
#include "framework/GameOptionsLayouts.h"
#include "framework/OptionsPanel.h"
#include "games/mancala/MancalaBoard.h"
#include "games/mancala/MancalaGame.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/MancalaScreenController.h"
#include "platform/testing/ImageCompare.h"
#include "shell/MainMenu.h"
#include "shell/UserRoster.h"
#include "shell/tests/support/ShellFixture.h"

namespace mancala_from_the_menu_test {

class MancalaFromTheMenu : public ShellTest {
protected:
    MancalaFromTheMenu() {
        PlantSetting("Special", "Skip Splash Screen", 1);
        PlantSetting("Special", "Sound SAL", 0);
        RegisterMainMenuModule();
        RegisterModuleMaker(kMancalaModule, [](TViewAdapter* host, TGameWorld&) -> std::unique_ptr<TActivity> {
            return std::make_unique<TMancalaGame>(host);
        });
    }
    ~MancalaFromTheMenu() override {
        if (program)
            program->ExitInstance();
        program.reset();
        world.reset();
    }
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 25) {
            session.RunFor(25);
            for (int i = 0; i < 4; ++i) {
                RunDeferredCalls();
                session.DispatchPending();
            }
        }
    }
    TMancalaGame* Game() const { return dynamic_cast<TMancalaGame*>(gCurrentActivity); }

    std::unique_ptr<TGameWorld> world;
    std::unique_ptr<CWApp> program;
    ScopedChooseUserHook hook{[](TUserRoster&, const std::string& initial) { return initial; }};
};

TEST_F(MancalaFromTheMenu, ThePlaqueOpensTheGameAndItPlays) {
    platform::DriveInfo cd;
    cd.letter = 'D';
    cd.type = DRIVE_CDROM;
    cd.hostFolder = TSQ_DISC_DIR;
    cd.label = "TESSARY";
    machine->MountDrive(cd);
    world = std::make_unique<TGameWorld>();
    program = std::make_unique<CWApp>(*world);
    ASSERT_TRUE(program->InitApplication() && program->InitInstance()) << (BoxTexts().empty() ? "" : BoxTexts().back());
    session.DispatchPending();
    Run(4000); // the introduction
    auto* menu = dynamic_cast<TMainMenuModule*>(gCurrentActivity);
    ASSERT_NE(menu, nullptr);
    const TMainMenuButton* plaque = menu->FindButton(kMancalaModule);
    ASSERT_NE(plaque, nullptr);
    const TRect& r = plaque->Rect();
    // The plaque takes presses on its centred picture's opaque pixels: a child clicks its middle.
    POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(menu->PlayPane()->Host()->ViewWindow(), &centre);
    session.Click(centre.x, centre.y);
    Run(2000);
    ASSERT_NE(Game(), nullptr) << "the Mancala screen is open";
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();

    // A first visit: the options panel comes once the characters are idle; play at level 1.
    for (int i = 0; i < 400 && !gModalPane; ++i)
        Run(25);
    auto* panel = dynamic_cast<TOptionsPanel*>(gModalPane);
    ASSERT_NE(panel, nullptr) << "the options panel is up";
    panel->PressButton(kOptionsOnePlayer);
    TMancalaGame* game = Game();
    for (int i = 0; i < 800 && !(game->StartState() == kStartStatePlaying && game->Board()->GetVOMState() == kVOMStateIdle &&
                                 game->Position() && game->Position()->Count(0) > 0);
         ++i)
        Run(25);
    ASSERT_EQ(game->StartState(), kStartStatePlaying) << "the game started";
    Run(3000); // the deal lands
    const int32_t stones = game->Position()->Count(2);
    ASSERT_GT(stones, 0);

    auto* screen = static_cast<TMancalaScreenController*>(game->Controller());
    const TPoint pit = screen->Scene()->GetPitPosition(2);
    const HWND view = screen->Host()->ViewWindow();
    POINT at{pit.x, pit.y};
    ClientToScreen(view, &at);
    session.Click(at.x, at.y);
    Run(100);
    EXPECT_EQ(game->Position()->Count(2), 0) << "the click on the pit played it";
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

} // namespace mancala_from_the_menu_test
