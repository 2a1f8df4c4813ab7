// The program started from the built disc: the Mancala plaque on the main menu opens the game
// without a message, its options panel starts a game, and a click on a pit plays it. The films:
// Alt + rules and the advisor's offer each show the prompt and the preview, the clip plays, and
// the child's next click is a move of the same game.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "devtools/disc/check/tests/support/ProgramFromDisc.h"
#include "engine/foundation/Random.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/PixMapPane.h"
#include "engine/stage/ViewAdapter.h"
#include "entities/EnumIds.h"
#include "entities/VIN.h"
#include "entities/VOM.h"
#include "framework/Board.h"
#include "framework/ButtonBar.h"
#include "framework/GameOptionsLayouts.h"
#include "framework/OptionsPanel.h"
#include "games/mancala/MancalaBoard.h"
#include "games/mancala/MancalaGame.h"
#include "games/mancala/MancalaHistory.h"
#include "games/mancala/MancalaPosition.h"
#include "games/mancala/MancalaScreenController.h"
#include "platform/testing/ImageCompare.h"
#include "shell/MainMenu.h"
#include "shell/UserRoster.h"

namespace mancala_from_the_menu_test {

// A VIN of its own in the screen's event manager that lists, in order, the responses that started
// playing to an event: {VIN, response}. Its id is the Animal's, which level 1 has not.
class TPlayedResponses final : public CVIN {
public:
    static constexpr int32_t kVIN = 15;
    TPlayedResponses(CVOM& manager, int32_t eventId) : CVIN(kVIN, nullptr, 0, 0), mManager(manager), mEventId(eventId) {
        manager.RegisterVIN(this, kVIN);
    }
    ~TPlayedResponses() override { mManager.UnregisterVIN(kVIN); }
    void ResponsePlaying(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence) override {
        if (event.mId == mEventId)
            played.push_back({vinId, responseId});
        CVIN::ResponsePlaying(responseId, vinId, event, mask, sequence);
    }
    std::vector<std::pair<int32_t, int32_t>> played;

private:
    CVOM& mManager;
    int32_t mEventId;
};

class MancalaFromTheMenu : public ProgramFromDiscTest {
protected:
    MancalaFromTheMenu() {
        RegisterModuleMaker(kMancalaModule, [](TViewAdapter* host, TGameWorld&) -> std::unique_ptr<TActivity> {
            return std::make_unique<TMancalaGame>(host);
        });
    }
    TMancalaGame* Game() const { return dynamic_cast<TMancalaGame*>(gCurrentActivity); }
    TMancalaScreenController* Screen() const { return static_cast<TMancalaScreenController*>(Game()->Controller()); }

    // The program from the disc, the plaque clicked, and a one-player game at level 1 dealt.
    void OpenAndStart() {
        StartProgram();
        if (HasFatalFailure())
            return;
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
    }
    // A click on the centre of a pit, on the screen.
    void ClickPit(int32_t pit) {
        const TPoint at = Screen()->Scene()->GetPitPosition(pit);
        POINT p{at.x, at.y};
        ClientToScreen(Screen()->Host()->ViewWindow(), &p);
        session.Click(p.x, p.y);
        Run(100);
    }
    int32_t ChildSide() const { return Game()->Board()->mComputerSide == 1 ? 2 : 1; }
    // The child may click: its side moves, and nothing runs on the board or the screen.
    bool ChildToMove() const {
        TMancalaGame* game = Game();
        return game->StartState() == kStartStatePlaying && game->Board()->GetVOMState() == kVOMStateIdle &&
               Screen()->PendingCount() == 0 && game->Position()->SideToMove() == ChildSide() && !gModalPane;
    }
    // The first of the child's pits with stones in it, or -1.
    int32_t AChildPit() const {
        const int32_t first = ChildSide() == 2 ? 7 : 0;
        for (int32_t pit = first; pit < first + 6; ++pit)
            if (Game()->Position()->Count(pit) > 0)
                return pit;
        return -1;
    }
    int32_t StonesOnTheBoard() const {
        int32_t total = 0;
        for (int32_t location = 0; location < 14; ++location)
            total += Game()->Position()->Count(location);
        return total;
    }
    // The film's prompt and preview show, the clip plays to its end, and the prompt is gone.
    void WatchTheFilm() {
        CBoard& board = *Game()->Board();
        ASSERT_TRUE(RunUntil(5000, [&] { return board.mPromptState == kPromptWaiting; })) << "no film prompt";
        EXPECT_NE(board.mPreviewSprite, nullptr) << "the film's preview shows";
        ASSERT_TRUE(RunUntil(10000, [this] { return Screen()->VideoPane() != nullptr; })) << "the film did not start";
        ASSERT_TRUE(RunUntil(30000, [&] { return Screen()->VideoPane() == nullptr && board.mPromptState == kPromptNone; }))
            << "the film never ended";
    }
    // After a film: the child's next click on one of its pits is a move of the same game.
    void TheGameGoesOn() {
        TMancalaGame* game = Game();
        const TMancalaPosition* position = game->Position();
        ASSERT_TRUE(RunUntil(30000, [this] { return ChildToMove(); })) << "the game did not go on";
        const size_t moves = game->Board()->History()->UndoList().size();
        const int32_t stones = StonesOnTheBoard();
        const int32_t pit = AChildPit();
        ASSERT_GE(pit, 0);
        ClickPit(pit);
        EXPECT_EQ(game->Position(), position) << "the game was set up again";
        EXPECT_EQ(position->Count(pit), 0) << "the click on the pit played it";
        EXPECT_EQ(game->Board()->History()->UndoList().size(), moves + 1) << "the click was no move of this game";
        EXPECT_EQ(StonesOnTheBoard(), stones);
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    }
};

TEST_F(MancalaFromTheMenu, ThePlaqueOpensTheGameAndItPlays) {
    OpenAndStart();
    if (HasFatalFailure())
        return;
    TMancalaGame* game = Game();
    ASSERT_GT(game->Position()->Count(2), 0);
    ClickPit(2);
    EXPECT_EQ(game->Position()->Count(2), 0) << "the click on the pit played it";
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
}

// The rules button plays the rules movie; with Alt it asks for the next film of the catalogue: the
// prompt and its preview show, the clip plays, and the game goes on where it stood.
TEST_F(MancalaFromTheMenu, TheRulesMovieAndWithAltAFilmFromTheCatalogue) {
    RandomSeedWith(4);
    OpenAndStart();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil(30000, [this] { return ChildToMove(); }));
    ClickBarButton(*Game(), kRulesMovieCommand);
    ASSERT_TRUE(RunUntil(2000, [this] { return Game()->IsMoviePlaying(); })) << "the rules movie did not start";
    ASSERT_TRUE(RunUntil(90000, [this] { return !Game()->IsMoviePlaying(); })) << "the rules movie never ended";
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();

    ASSERT_TRUE(RunUntil(30000, [this] { return ChildToMove(); }));
    session.KeyDown(VK_MENU);
    ClickBarButton(*Game(), kRulesMovieCommand);
    session.KeyUp(VK_MENU);
    EXPECT_EQ(Game()->Board()->mPromptRequest, kAltPromptRequest);
    WatchTheFilm();
    if (HasFatalFailure())
        return;
    TheGameGoesOn();
}

// The advisor offers the clip now and then after the computer's move: the watcher speaks, then the
// board shows the prompt and the preview, the clip plays, and the child's next click is a move of
// the same game.
TEST_F(MancalaFromTheMenu, TheAdvisorOffersAFilmAndTheGameGoesOn) {
    RandomSeedWith(5);
    OpenAndStart();
    if (HasFatalFailure())
        return;
    CBoard& board = *Game()->Board();
    ASSERT_NE(Game()->GetVOM(), nullptr);
    TPlayedResponses film(*Game()->GetVOM(), kCCPlayMovie);
    bool offered = false;
    const auto askedForAFilm = [&] {
        return offered = board.mPromptRequest != kNoPromptRequest || board.mPromptState != kPromptNone;
    };
    for (int32_t move = 0; move < 40 && !offered; ++move) {
        ASSERT_TRUE(RunUntil(60000, [&] { return askedForAFilm() || ChildToMove(); })) << "the child never got the move";
        // The advisor reads the computer's move once the characters are quiet.
        if (offered || RunUntil(2000, askedForAFilm))
            break;
        if (ChildToMove()) {
            const int32_t pit = AChildPit();
            ASSERT_GE(pit, 0) << "the game ended before any offer";
            ClickPit(pit);
        }
    }
    ASSERT_TRUE(offered) << "no film was offered in a game";
    EXPECT_NE(board.mPromptRequest, kAltPromptRequest);
    WatchTheFilm();
    // The watcher's line comes first; the board's prompt follows it.
    ASSERT_GE(film.played.size(), 2u);
    EXPECT_EQ(film.played.front(), std::make_pair(13, int32_t(301082)));
    EXPECT_EQ(film.played.back(), std::make_pair(6, int32_t(kMancalaBoardPlayRealWorldVideo)));
    if (HasFatalFailure())
        return;
    TheGameGoesOn();
}

} // namespace mancala_from_the_menu_test
