// Every film of the built disc as the program plays it: each game's rules and second films from its
// button bar, and the shared clip from the real-world catalogue (Alt + rules). Frames taken at
// several moments are compared with the film's own frame for that moment (decoded from the file,
// mapped through its colours, stretched to the player's place) as the screen shows them through
// the hardware palette; after the film the screen has its own colours again.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devtools/disc/check/tests/support/ProgramFromDisc.h"
#include "engine/media/Video.h"
#include "engine/media/tests/support/FilmOnScreen.h"
#include "entities/VIN.h"
#include "framework/Board.h"
#include "framework/GameModule.h"
#include "framework/GameOptionsLayouts.h"
#include "framework/InputController.h"
#include "framework/OptionsPanel.h"
#include "framework/RealWorldVideoPane.h"
#include "games/gomoku/GomokuGame.h"
#include "games/mancala/MancalaGame.h"
#include "games/morris/T9mmGame.h"
#include "platform/gdi/Display.h"
#include "platform/gdi/Screen.h"

namespace films_on_the_disc {

enum class TTrigger { Rules, Second, Clip };

struct TFilm {
    const char* name;
    uint32_t module;
    int32_t number;
    TTrigger trigger;
};

// The films and how a child meets them. The clip is the one film of the real-world catalogue; it
// plays through the screen's palette, the others with their own colours.
const TFilm kFilms[] = {
    {"Morris rules", kMorrisModule, 16600, TTrigger::Rules},   {"Morris tips", kMorrisModule, 16500, TTrigger::Second},
    {"Mancala rules", kMancalaModule, 23600, TTrigger::Rules}, {"Mancala world", kMancalaModule, 23500, TTrigger::Second},
    {"Gomoku rules", kGomokuModule, 30600, TTrigger::Rules},   {"Gomoku tips", kGomokuModule, 30500, TTrigger::Second},
    {"the shared clip", kMancalaModule, 7000, TTrigger::Clip},
};

class FilmsOnTheDisc : public ProgramFromDiscTest {
protected:
    FilmsOnTheDisc() {
        RegisterModuleMaker(kMorrisModule, [](TViewAdapter* host, TGameWorld&) -> std::unique_ptr<TActivity> {
            return std::make_unique<T9mmGame>(host);
        });
        RegisterModuleMaker(kMancalaModule, [](TViewAdapter* host, TGameWorld&) -> std::unique_ptr<TActivity> {
            return std::make_unique<TMancalaGame>(host);
        });
        RegisterModuleMaker(kGomokuModule, [](TViewAdapter* host, TGameWorld&) -> std::unique_ptr<TActivity> {
            return std::make_unique<TGomokuGame>(host);
        });
    }
    TGameModule* Game() const { return dynamic_cast<TGameModule*>(gCurrentActivity); }
    bool AtRest() const {
        TGameModule* game = Game();
        return game && game->StartState() == kStartStatePlaying && game->GetBoard() &&
               game->GetBoard()->GetVOMState() == kVOMStateIdle && !gModalPane;
    }

    // The game's screen, through the switch a screen asks for, and a one-player game started on its
    // options panel.
    void OpenGame(uint32_t module) {
        if (Game() && Game()->Code() == module)
            return;
        if (Game())
            Game()->SetAskBeforeLeaving(false); // leaves without the save prompt
        ASSERT_TRUE(gCurrentScene->GoToActivity(module));
        ASSERT_TRUE(RunUntil(5000, [&] { return Game() && Game()->Code() == module; })) << "the screen did not open";
        ASSERT_TRUE(RunUntil(10000, [] { return gModalPane != nullptr; })) << "no options panel";
        auto* panel = dynamic_cast<TOptionsPanel*>(gModalPane);
        ASSERT_NE(panel, nullptr);
        panel->PressButton(kOptionsOnePlayer);
        ASSERT_TRUE(RunUntil(30000, [this] { return AtRest(); })) << "the game did not start";
        Run(2000);
    }
    // The player of the film that plays now, or null.
    TAviPlayer* PlayingFilm(TTrigger trigger) const {
        TGameModule* game = Game();
        TMoviePane* pane = nullptr;
        if (game && trigger == TTrigger::Clip)
            pane = game->GetInputController() ? game->GetInputController()->VideoPane() : nullptr;
        else if (game)
            pane = game->MoviePane();
        TAviPlayer* player = pane ? pane->Player() : nullptr;
        return player && player->IsPlaying() ? player : nullptr;
    }
    static uint32_t Position(TAviPlayer& player) {
        MCI_STATUS_PARMS status;
        status.dwItem = MCI_STATUS_POSITION;
        EXPECT_EQ(mciSendCommand(player.DeviceId(), MCI_STATUS, MCI_STATUS_ITEM, &status), 0u);
        return uint32_t(status.dwReturn);
    }
    // The screen as it stands, in colour.
    static std::vector<platform::RGBColor> ScreenColours() {
        std::vector<platform::RGBColor> colours;
        for (int32_t y = 0; y < platform::kScreenHeight; ++y)
            for (int32_t x = 0; x < platform::kScreenWidth; ++x)
                colours.push_back(platform::HardwarePalette()[platform::ScreenSurface().At(x, y)]);
        return colours;
    }
    static double MeanDifference(const std::vector<platform::RGBColor>& a, const std::vector<platform::RGBColor>& b) {
        int64_t total = 0;
        for (size_t i = 0; i < a.size(); ++i)
            total += std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) + std::abs(a[i].b - b[i].b);
        return double(total) / (3.0 * double(a.size()));
    }
    // The hardware palette shows the application palette's colours: the screen's own.
    static std::string PaletteFault() {
        PALETTEENTRY app[256];
        if (!DrawPalette() || DrawPalette()->GetPaletteEntries(0, 256, app) != 256)
            return "no application palette";
        for (size_t i = 10; i < 246; ++i) {
            const platform::RGBColor shown = platform::HardwarePalette()[i];
            if (shown.r != app[i].peRed || shown.g != app[i].peGreen || shown.b != app[i].peBlue)
                return "entry " + std::to_string(i) + " is not the screen's colour";
        }
        return {};
    }

    void PlayAndCompare(const TFilm& film) {
        OpenGame(film.module);
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(RunUntil(30000, [this] { return AtRest(); }));
        const std::vector<platform::RGBColor> before = ScreenColours();
        if (film.trigger == TTrigger::Clip) {
            session.KeyDown(VK_MENU);
            ClickBarButton(*Game(), kRulesMovieCommand);
            session.KeyUp(VK_MENU);
        } else {
            ClickBarButton(*Game(), film.trigger == TTrigger::Rules ? kRulesMovieCommand : kSecondMovieCommand);
        }
        ASSERT_TRUE(RunUntil(15000, [&] { return PlayingFilm(film.trigger) != nullptr; })) << "the film did not start";
        TAviPlayer* player = PlayingFilm(film.trigger);
        EXPECT_EQ(player->FileName(), "D:\\Data\\WinRes\\" + std::to_string(film.number) + ".avi");
        platform::AviFile decoded = platform::AviFile::Load(player->FileName());
        POINT at{player->GetPosition().x, player->GetPosition().y};
        ClientToScreen(player->ParentWindow(), &at);
        const TExtent size = player->GetSize();
        const bool ownColours = (player->Options() & kAviOwnPalette) != 0;

        // Four moments spread over the film, each the frame its time has come for.
        const uint32_t frames = decoded.FrameCount();
        int32_t compared = 0;
        uint32_t firstShown = 0, firstTime = 0;
        for (uint32_t k = 1; k <= 4; ++k) {
            const uint32_t due = frames * k / 5;
            if (!RunUntil(60000, [&] { return !PlayingFilm(film.trigger) || Position(*player) >= due; }) ||
                !PlayingFilm(film.trigger))
                break;
            const uint32_t shown = Position(*player);
            const film_testing::TFilmOnScreen seen = film_testing::CompareFilmFrame(
                decoded, shown, at.x, at.y, size.x, size.y, platform::ScreenSurface(), platform::HardwarePalette());
            EXPECT_EQ(seen.stray, 0) << "frame " << shown << ": " << seen.Text();
            EXPECT_LT(seen.mean, ownColours ? 1.0 : 8.0) << "frame " << shown << ": " << seen.Text();
            if (compared == 0) {
                firstShown = shown;
                firstTime = session.Now();
            } else {
                const uint64_t due = uint64_t(session.Now() - firstTime) * 1000 / decoded.MicroSecondsPerFrame() + firstShown;
                EXPECT_LE(std::max<uint64_t>(shown, due) - std::min<uint64_t>(shown, due), 1u)
                    << "frame " << shown << " at its time";
            }
            ++compared;
        }
        EXPECT_GE(compared, 3) << "the film ended before it was seen";

        if (film.trigger != TTrigger::Clip && PlayingFilm(film.trigger)) {
            // A click stops a film of the button bar.
            session.Click(at.x + size.x / 2, at.y + size.y / 2);
        }
        ASSERT_TRUE(RunUntil(60000, [&] { return !PlayingFilm(film.trigger); })) << "the film did not stop";
        ASSERT_TRUE(RunUntil(30000, [this] { return AtRest() && !Game()->IsMoviePlaying(); }));
        Run(1000);
        EXPECT_EQ(PaletteFault(), "") << "after the film";
        // Nothing of the film is left: the screen is as it was, but for the characters' idle moves.
        EXPECT_LT(MeanDifference(before, ScreenColours()), 6.0) << "after the film";
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    }
};

TEST_F(FilmsOnTheDisc, EachFilmShowsItsOwnFramesAndLeavesTheScreensColours) {
    StartProgram();
    if (HasFatalFailure())
        return;
    for (const TFilm& film : kFilms) {
        SCOPED_TRACE(film.name);
        PlayAndCompare(film);
        if (HasFatalFailure())
            return;
    }
}

} // namespace films_on_the_disc
