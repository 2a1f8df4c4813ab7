// Whole Gomoku games from the built disc: the screen opens on the disc's pictures, sounds,
// characters and tables; the child's stones are carried to the intersections with the mouse; the
// computer's stones are put down by the board's behaviours that the disc's event tables choose
// (at levels 6-8 after the Geisha's reach); at the end the screen shows exactly the position.

#include "engine/foundation/ColorTable.h"
#include "engine/foundation/ElfLibrary.h"
#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/Random.h"
#include "engine/foundation/RefPtr.h"
#include "engine/media/SoundCache.h"
#include "engine/media/Video.h"
#include "entities/Characters.h"
#include "entities/VOM.h"
#include "framework/GameModule.h"
#include "framework/RealWorldVideoPane.h"
#include "games/gomoku/GomokuComputerPlayer.h"
#include "games/gomoku/GomokuHistory.h"
#include "games/gomoku/GomokuScreenController.h"
#include "games/gomoku/tests/support/GomokuModuleFixture.h"
#include "platform/base/DebugPrint.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/testing/ImageCompare.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <cstring>

namespace gomoku_disc_play {

class GomokuDiscPlay : public gomoku_testing::GomokuModuleTest {
protected:
    void SetUp() override {
        GomokuModuleTest::SetUp();
        platform::DriveInfo cd;
        cd.letter = 'D';
        cd.type = DRIVE_CDROM;
        cd.hostFolder = TSQ_DISC_DIR;
        machine->MountDrive(cd);
        mLibrary = TRefPtr<TElfLibrary>::Adopt(OpenElfLibrary("D:\\Data\\KESTREL.ELF"));
        mLibrary->AddRef();
        AddLibrary(mLibrary.Get());
        RegisterPictureLoaders();
        RegisterSoundLoaders();
        // The application palette as the main menu, the screen before, left it.
        TPaletteRecord menu{};
        LoadPalette(menu, 6000);
        MakePaletteFromColors(menu.entries, menu.count, &mAppPalette, nullptr);
        module = std::make_unique<TGomokuGame>();
    }
    void TearDown() override {
        GomokuModuleTest::TearDown();
        ResetVideoGlobals();
        EmptySoundCache();
        RemoveLibrary(mLibrary.Get());
    }

    // The screen opened and a game started for the record, as the options panel's confirmation
    // starts one: the board's clear-board behaviour from the disc's tables asks for the new game.
    void OpenAt(int16_t level, int32_t size) {
        TLevelRecord& record = *module->GetLevelRecord();
        record.level = level;
        record.gameOption = size;
        module->Activate();
        Board().mDeferredCommand = kBoardCommandNone; // no options panel: the test chooses
        module->ApplyOptions(record);
        for (int32_t t = 0; t < 20000 && module->StartState() != kStartStatePlaying; t += 25)
            Step(25);
    }

    TGomokuScreenController& Screen() { return static_cast<TGomokuScreenController&>(*module->Controller()); }
    TGomokuDrawnScene& Drawn() { return *Screen().DrawnScene(); }
    TPoint At(int32_t x, int32_t y) { return Drawn().SlotToPoint(x, y); }
    // A press on the intersection and the release there, as the pane's mouse handling runs them.
    void ClickAt(TPoint point) {
        Screen().HandleButtonDown({point.x, point.y, 0});
        if (gMouseTracker)
            Screen().HandleButtonUp({point.x, point.y, 0});
    }
    // The screen shows every stone of the position and nothing runs or waits to complete.
    bool Settled() {
        for (int32_t x = 0; x < Position().Size(); ++x) {
            for (int32_t y = 0; y < Position().Size(); ++y) {
                if (Drawn().StoneAt(x, y) != Position().Cell(x, y))
                    return false;
            }
        }
        return Drawn().RunningAnimations() == 0 && Drawn().DeferredBehavior() == kGomokuNoBehavior;
    }
    // The event manager has no transaction running and none waiting: the characters have had their
    // say.
    bool Idle() { return module->GetVOM()->CurrentTransaction() == nullptr && module->GetVOM()->Queue().IsEmpty(); }
    // Steps until the child may move again, the computer's stone shown and its behaviour done, or
    // the game is over.
    void StepUntilChildsTurn() {
        for (int32_t t = 0; t < 30000; t += 25) {
            if (Position().State() == kGomokuGameOver)
                return;
            if (Position().SideToMove() == 1 && Settled() && Idle() && Board().IsLegalChildMove(FreeSlotNear(0, 0)))
                return;
            Step(25);
        }
    }

    // The play pane as the display shows it: the application palette, as the screen left it,
    // realised in the foreground as the main window does, and each pixel the display's entry
    // nearest its colour in that palette.
    platform::Surface8 ScreenPicture() {
        auto picture = std::make_unique<TLayerBitmap>(TExtent{kModuleScreenWidth, kModuleScreenHeight}, false);
        {
            Screen().RepaintNow();
            TBitmapPort port(picture.get());
            Screen().Draw(port, nullptr);
        }
        HDC screen = GetDC(nullptr);
        HPALETTE old = SelectPalette(screen, mAppPalette, FALSE);
        RealizePalette(screen);
        SelectPalette(screen, old, TRUE);
        ReleaseDC(nullptr, screen);
        PALETTEENTRY logical[256] = {};
        mAppPalette.GetPaletteEntries(0, 256, logical);
        uint8_t shown[256] = {};
        const platform::Palette256& hardware = platform::HardwarePalette();
        for (size_t i = 0; i < 256; ++i) {
            int32_t best = INT32_MAX;
            for (size_t h = 0; h < 256; ++h) {
                const int32_t dr = int32_t(hardware[h].r) - logical[i].peRed;
                const int32_t dg = int32_t(hardware[h].g) - logical[i].peGreen;
                const int32_t db = int32_t(hardware[h].b) - logical[i].peBlue;
                if (dr * dr + dg * dg + db * db < best) {
                    best = dr * dr + dg * dg + db * db;
                    shown[i] = uint8_t(h);
                }
            }
        }
        platform::Surface8 surface(picture->Width(), picture->Height());
        for (int32_t y = 0; y < picture->Height(); ++y) {
            const uint8_t* row = picture->Dib()->RowAddress(y);
            for (int32_t x = 0; x < picture->Width(); ++x)
                surface.At(x, y) = shown[row[x]];
        }
        return surface;
    }

    TRefPtr<TElfLibrary> mLibrary;
    CPalette mAppPalette;
    ScopedDrawPalette mDrawPalette{&mAppPalette};
};

struct GameCase {
    int16_t level;
    int32_t size;
};

class GomokuDiscGames : public GomokuDiscPlay, public testing::WithParamInterface<GameCase> {};

// The event manager's record of every response that ended, by name (ended by itself or completed
// at once by a click), and of the game-over events, in order.
struct TTransactionRecord {
    std::vector<std::string> completed;
    std::vector<std::string> gameOver;
    platform::ScopedTraceSink sink{[this](platform::TraceChannel channel, const std::string& line) {
        if (channel != platform::TraceChannel::Events)
            return;
        for (const std::string prefix : {"CVOM::ResponseCompleted(", "CVOM::CompleteResponse("}) {
            if (line.rfind(prefix, 0) == 0)
                completed.push_back(line.substr(prefix.size(), line.find(')') - prefix.size()));
        }
        const size_t at = line.find("EVENT: GO");
        if (at != std::string::npos) {
            gameOver.push_back(line.substr(at + 7));
            completed.push_back("game over");
        }
    }};
    TTransactionRecord() { platform::SetTraceEnabled(true); }
    ~TTransactionRecord() { platform::ResetTracing(); }
    int32_t Count(const std::string& response) const { return int32_t(std::count(completed.begin(), completed.end(), response)); }
};

TEST_P(GomokuDiscGames, PlayedToTheEndByClickingIntersections) {
    const GameCase& c = GetParam();
    TTransactionRecord record;
    OpenAt(c.level, c.size);
    ASSERT_EQ(module->StartState(), kStartStatePlaying) << "the disc's tables start the game";
    ASSERT_NE(Screen().DrawnScene(), nullptr);
    ASSERT_EQ(Drawn().Size(), c.size);
    // A seeded strong player chooses the child's stones.
    TGomokuComputerPlayer child;
    child.SetPosition(&Position());
    child.SetSide(1);
    child.SetLevel(10);
    child.SeedRandom(uint32_t(c.level * 100 + c.size));
    int32_t childStones = 0;
    for (int32_t turn = 0; turn < c.size * c.size && Position().State() != kGomokuGameOver; ++turn) {
        StepUntilChildsTurn();
        if (Position().State() == kGomokuGameOver)
            break;
        child.ClearMoveReady();
        ASSERT_TRUE(child.GetMove());
        const TGomokuSlot slot = child.ChosenSlot();
        ClickAt(At(slot.X(), slot.Y()));
        ASSERT_EQ(Position().Cell(slot.X(), slot.Y()), 1) << "turn " << turn;
        ++childStones;
    }
    ASSERT_EQ(Position().State(), kGomokuGameOver);
    // The last stone, the five in a row's highlight and the answers to the game's end run out; the
    // screen shows the position.
    Step(100);
    for (int32_t t = 0; t < 20000 && !(Settled() && Idle()); t += 25)
        Step(25);
    int32_t computerStones = 0;
    for (int32_t x = 0; x < c.size; ++x) {
        for (int32_t y = 0; y < c.size; ++y) {
            ASSERT_EQ(Drawn().StoneAt(x, y), Position().Cell(x, y)) << x << "," << y;
            computerStones += Position().Cell(x, y) == 2 ? 1 : 0;
        }
    }
    EXPECT_GT(childStones, 4);
    EXPECT_GT(computerStones, 0) << "the disc's tables draw the computer's stones";
    // Every computer's stone was one completed placing behaviour of the board, at 6-8 each after
    // the Geisha's reach; the game began with the board cleared, and the characters spoke.
    EXPECT_EQ(record.Count("kGomBrdClearBoard"), 1);
    EXPECT_EQ(record.Count("kGomBrdOppPlacesPiece"), computerStones);
    EXPECT_EQ(record.Count("kGomGeiPlacesPiece"), c.level >= 6 && c.level <= 8 ? computerStones : 0);
    ASSERT_EQ(record.gameOver.size(), 1u);
    const bool won = record.gameOver[0] == "GOChildWins" || record.gameOver[0] == "GOOppWins";
    EXPECT_EQ(record.Count("kGomBrdHiliteChild5inRow") + record.Count("kGomBrdHiliteOpp5inRow"), won ? 1 : 0)
        << "the winning five shown after " << record.gameOver[0];
    // A character greeted the child before the first stone, and one answered the game's end.
    auto spoken = [](const std::string& name) {
        return name.rfind("kGomSam", 0) == 0 || name.rfind("kGomGei", 0) == 0 || name.rfind("kGomDgn", 0) == 0 ||
               name.rfind("kGomMon", 0) == 0 || name.rfind("kGomTrt", 0) == 0;
    };
    const auto end = std::find(record.completed.begin(), record.completed.end(), "game over");
    EXPECT_TRUE(record.Count("kGomSamGreeting") + record.Count("kGomGeiGreeting") + record.Count("kGomDgnGreeting") == 1);
    EXPECT_TRUE(std::any_of(end, record.completed.end(), spoken)) << "nobody answered " << record.gameOver[0];
}

INSTANTIATE_TEST_SUITE_P(Table, GomokuDiscGames,
                         testing::Values(GameCase{1, 9}, GameCase{1, 13}, GameCase{1, 18}, GameCase{6, 9}, GameCase{6, 13},
                                         GameCase{6, 18}, GameCase{9, 9}, GameCase{9, 13}, GameCase{9, 18}),
                         [](const testing::TestParamInfo<GameCase>& info) {
                             return "Level" + std::to_string(info.param.level) + "Lines" + std::to_string(info.param.size);
                         });

// Each level range's screen after the child's first stones: the garden, the board, the stones at
// their intersections and the characters in their places.
class GomokuDiscScreens : public GomokuDiscPlay, public testing::WithParamInterface<GameCase> {};

TEST_P(GomokuDiscScreens, LookAsTheGoldenPicture) {
    const GameCase& c = GetParam();
    RandomSeedWith(uint32_t(c.level)); // the characters' choices of response
    OpenAt(c.level, c.size);
    ASSERT_EQ(module->StartState(), kStartStatePlaying);
    for (const TPoint slot : {TPoint{c.size / 2, c.size / 2}, TPoint{c.size / 2 + 1, c.size / 2}, TPoint{2, 3}}) {
        StepUntilChildsTurn();
        const TGomokuSlot free = FreeSlotNear(slot.x, slot.y);
        ClickAt(At(free.X(), free.Y()));
    }
    StepUntilChildsTurn();
    Step(3000);
    const std::string name = "gomoku-level" + std::to_string(c.level) + "-" + std::to_string(c.size) + "-lines";
    EXPECT_EQ(platform::CompareWithGolden(__FILE__, name, ScreenPicture()), "");
}

INSTANTIATE_TEST_SUITE_P(Ranges, GomokuDiscScreens, testing::Values(GameCase{1, 9}, GameCase{6, 13}, GameCase{9, 18}),
                         [](const testing::TestParamInfo<GameCase>& info) {
                             return "Level" + std::to_string(info.param.level) + "Lines" + std::to_string(info.param.size);
                         });

// A game starts at every level and every board size: the screen's scene is the one of the level
// group and size, and its characters stand on the disc's first looks.
TEST_F(GomokuDiscPlay, AGameStartsAtEveryLevelAndSize) {
    for (int16_t level = 1; level <= 10; ++level) {
        for (int32_t size = 9; size <= 18; ++size) {
            SCOPED_TRACE(testing::Message() << "level " << level << ", " << size << " lines");
            module = std::make_unique<TGomokuGame>();
            OpenAt(level, size);
            ASSERT_EQ(module->StartState(), kStartStatePlaying);
            ASSERT_NE(Screen().DrawnScene(), nullptr);
            EXPECT_EQ(Drawn().Size(), size);
            EXPECT_EQ(Drawn().Group(), level <= 5 ? 0 : level <= 8 ? 1 : 2);
            EXPECT_EQ(Position().State() == kGomokuGameOver, false);
        }
    }
}

} // namespace gomoku_disc_play

namespace gomoku_disc_play {

int32_t gSaveAnswer = kSaveAnswerSave;
int32_t ScriptedSaveAnswer(TGameModule&) { return gSaveAnswer; }

class GomokuDiscSessions : public GomokuDiscPlay {
protected:
    // The kind of stone the screen shows for a cell: with the computer playing, its side is drawn
    // as the opponent's stones whichever side it plays.
    int32_t ShownKind(int32_t cell) {
        if (cell == 0 || Board().mComputerSide == 0)
            return cell;
        return cell == Board().mComputerSide ? kGomokuOpponentStone : kGomokuChildStone;
    }
    bool ShowsThePosition() {
        for (int32_t x = 0; x < Position().Size(); ++x) {
            for (int32_t y = 0; y < Position().Size(); ++y) {
                if (Drawn().StoneAt(x, y) != ShownKind(Position().Cell(x, y)))
                    return false;
            }
        }
        return true;
    }
    bool AtRest() {
        return ShowsThePosition() && Drawn().RunningAnimations() == 0 && Drawn().DeferredBehavior() == kGomokuNoBehavior &&
               Idle();
    }
    // Steps until the side to move may put a stone down (either child in a two-player game), with
    // the screen settled, or the game is over.
    void StepUntilAStoneMayGoDown() {
        for (int32_t t = 0; t < 30000; t += 25) {
            if (Position().State() == kGomokuGameOver)
                return;
            if (AtRest() && Board().IsLegalChildMove(FreeSlotNear(0, 0)))
                return;
            Step(25);
        }
    }
    // A frame, then the window messages it posted (the movie player's notifications).
    void StepWithMessages() {
        Step(25);
        session.DispatchPending();
    }
    // Steps until the stones and the characters are at rest.
    void StepUntilAtRest() {
        Step(100);
        for (int32_t t = 0; t < 20000 && !AtRest(); t += 25)
            Step(25);
    }
    void ExpectTheScreenShowsThePosition() {
        for (int32_t x = 0; x < Position().Size(); ++x) {
            for (int32_t y = 0; y < Position().Size(); ++y)
                ASSERT_EQ(Drawn().StoneAt(x, y), ShownKind(Position().Cell(x, y))) << x << "," << y;
        }
    }
};

// Two children at one screen take turns at the intersections until one has five in a row.
TEST_F(GomokuDiscSessions, TwoChildrenPlayAGameToTheEnd) {
    TTransactionRecord record;
    module->GetLevelRecord()->twoPlayer = 1;
    OpenAt(4, 9);
    ASSERT_EQ(module->StartState(), kStartStatePlaying);
    EXPECT_EQ(Board().mComputerSide, 0);
    TGomokuComputerPlayer players[2];
    for (int32_t side = 1; side <= 2; ++side) {
        players[side - 1].SetPosition(&Position());
        players[side - 1].SetSide(side);
        players[side - 1].SetLevel(side == 1 ? 10 : 2);
        players[side - 1].SeedRandom(uint32_t(side * 17));
    }
    int32_t stones[2] = {0, 0};
    for (int32_t turn = 0; turn < 81 && Position().State() != kGomokuGameOver; ++turn) {
        StepUntilAStoneMayGoDown();
        if (Position().State() == kGomokuGameOver)
            break;
        const int32_t side = Position().SideToMove();
        ASSERT_TRUE(side == 1 || side == 2);
        TGomokuComputerPlayer& player = players[side - 1];
        player.ClearMoveReady();
        ASSERT_TRUE(player.GetMove());
        const TGomokuSlot slot = player.ChosenSlot();
        ClickAt(At(slot.X(), slot.Y()));
        ASSERT_EQ(Position().Cell(slot.X(), slot.Y()), side) << "turn " << turn;
        ++stones[side - 1];
    }
    ASSERT_EQ(Position().State(), kGomokuGameOver);
    StepUntilAtRest();
    ExpectTheScreenShowsThePosition();
    EXPECT_GE(stones[0], 5);
    EXPECT_GE(stones[1], stones[0] - 1);
    // No computer stone was put down; the game began with a cleared board and ended once.
    EXPECT_EQ(record.Count("kGomBrdOppPlacesPiece"), 0);
    EXPECT_EQ(record.Count("kGomBrdClearBoard"), 1);
    EXPECT_EQ(record.gameOver.size(), 1u);
}

// Before the first stone the child clicks the Samurai, asking him to begin: his stone goes down
// first, the child's stones follow, and the game is played to its end.
TEST_F(GomokuDiscSessions, TheComputerBeginsWhenTheChildClicksItsCharacter) {
    TTransactionRecord record;
    RandomSeedWith(6);
    OpenAt(1, 9);
    ASSERT_EQ(module->StartState(), kStartStatePlaying);
    for (int32_t t = 0; t < 20000 && !Idle(); t += 25)
        Step(25);
    CVIN* samurai = module->GetVOM()->FindVIN(7);
    ASSERT_NE(samurai, nullptr);
    samurai->OnVINClick();
    for (int32_t t = 0; t < 30000 && Position().StonesPlayed(1) == 0; t += 25)
        Step(25);
    ASSERT_EQ(Position().StonesPlayed(1), 1) << "the computer did not begin";
    EXPECT_EQ(Board().mComputerSide, 1);
    EXPECT_EQ(Position().StonesPlayed(2), 0);
    EXPECT_EQ(record.Count("kGomBrdOppMovesFirst"), 1);

    TGomokuComputerPlayer child;
    child.SetPosition(&Position());
    child.SetSide(2);
    child.SetLevel(10);
    child.SeedRandom(6);
    for (int32_t turn = 0; turn < 81 && Position().State() != kGomokuGameOver; ++turn) {
        StepUntilAStoneMayGoDown();
        if (Position().State() == kGomokuGameOver)
            break;
        ASSERT_EQ(Position().SideToMove(), 2);
        child.ClearMoveReady();
        ASSERT_TRUE(child.GetMove());
        const TGomokuSlot slot = child.ChosenSlot();
        ClickAt(At(slot.X(), slot.Y()));
        ASSERT_EQ(Position().Cell(slot.X(), slot.Y()), 2) << "turn " << turn;
    }
    ASSERT_EQ(Position().State(), kGomokuGameOver);
    StepUntilAtRest();
    ExpectTheScreenShowsThePosition();
    EXPECT_EQ(record.Count("kGomBrdOppPlacesPiece"), Position().StonesPlayed(1));
}

// A game left half-way with the board saved comes back with its stones, drawn on the screen, and
// the child's next click goes on with it.
TEST_F(GomokuDiscSessions, SavedLeftAndReopenedTheGameResumesWithItsStones) {
    const ScopedSavePromptRunner answers(&ScriptedSaveAnswer);
    gSaveAnswer = kSaveAnswerSave;
    RandomSeedWith(9);
    OpenAt(6, 13);
    ASSERT_EQ(module->StartState(), kStartStatePlaying);
    for (const TPoint near : {TPoint{6, 6}, TPoint{7, 6}, TPoint{2, 3}, TPoint{10, 9}}) {
        StepUntilChildsTurn();
        const TGomokuSlot slot = FreeSlotNear(near.x, near.y);
        ClickAt(At(slot.X(), slot.Y()));
    }
    StepUntilChildsTurn();
    ASSERT_NE(Position().State(), kGomokuGameOver);
    const TGomokuPosition before = Position();
    const size_t moves = Board().History()->UndoList().size();
    ASSERT_EQ(moves, 8u);

    ASSERT_TRUE(module->CanLeave());
    module->Deactivate();
    module.reset();
    module = std::make_unique<TGomokuGame>();
    module->Activate();
    for (int32_t t = 0; t < 20000 && module->StartState() != kStartStatePlaying; t += 25)
        Step(25);
    ASSERT_EQ(module->StartState(), kStartStatePlaying) << "the saved game did not come back";
    EXPECT_EQ(module->GetLevelRecord()->level, 6);
    ASSERT_EQ(Position().Size(), 13);
    ASSERT_NE(Screen().DrawnScene(), nullptr);
    StepUntilChildsTurn();
    for (int32_t x = 0; x < 13; ++x) {
        for (int32_t y = 0; y < 13; ++y)
            EXPECT_EQ(Position().Cell(x, y), before.Cell(x, y)) << x << "," << y;
    }
    ExpectTheScreenShowsThePosition();
    EXPECT_EQ(Board().History()->UndoList().size(), moves);

    const TGomokuSlot slot = FreeSlotNear(6, 7);
    ClickAt(At(slot.X(), slot.Y()));
    EXPECT_EQ(Position().Cell(slot.X(), slot.Y()), 1);
    StepUntilChildsTurn();
    EXPECT_EQ(Board().History()->UndoList().size(), moves + 2) << "the game did not go on";
}

// The bar's films: the rules movie and the tips movie play until the child clicks them away; Alt + rules shows the
// film prompt with its preview, then a real-world clip; after it the child's click is a move of
// the same game.
TEST_F(GomokuDiscSessions, TheMoviesAndWithAltAClipThenTheGameGoesOn) {
    RandomSeedWith(4);
    SetVideoBasePath("D:\\Data\\WinRes\\"); // as the world sets it from the settings
    OpenAt(1, 9);
    ASSERT_EQ(module->StartState(), kStartStatePlaying);
    StepUntilChildsTurn();
    ClickAt(At(4, 4));
    StepUntilChildsTurn();
    const size_t moves = Board().History()->UndoList().size();
    ASSERT_EQ(moves, 2u);

    for (const int32_t command : {kRulesMovieCommand, kSecondMovieCommand}) {
        SCOPED_TRACE(command);
        Screen().OnCommand(command, 0);
        for (int32_t t = 0; t < 2000 && !module->IsMoviePlaying(); t += 25)
            StepWithMessages();
        ASSERT_TRUE(module->IsMoviePlaying()) << "the movie did not start";
        // It plays on until the child clicks it away (with no main window its end goes unnoticed).
        for (int32_t t = 0; t < 2000; t += 25)
            StepWithMessages();
        ASSERT_TRUE(module->IsMoviePlaying());
        ASSERT_NE(module->MoviePane(), nullptr);
        module->MoviePane()->OnButtonDown({10, 10, 0});
        for (int32_t t = 0; t < 2000 && module->IsMoviePlaying(); t += 25)
            StepWithMessages();
        ASSERT_FALSE(module->IsMoviePlaying()) << "the click did not stop the movie";
    }

    session.KeyDown(VK_MENU);
    Screen().OnCommand(kRulesMovieCommand, 0);
    session.KeyUp(VK_MENU);
    for (int32_t t = 0; t < 5000 && Board().mPromptState != kPromptWaiting; t += 25)
        StepWithMessages();
    ASSERT_EQ(Board().mPromptState, kPromptWaiting) << "no film prompt";
    EXPECT_NE(Board().mPreviewSprite, nullptr) << "the clip's preview shows";
    for (int32_t t = 0; t < 10000 && Screen().VideoPane() == nullptr; t += 25)
        StepWithMessages();
    ASSERT_NE(Screen().VideoPane(), nullptr) << "the clip did not start";
    for (int32_t t = 0; t < 2000; t += 25)
        StepWithMessages();
    ASSERT_NE(Screen().VideoPane(), nullptr);
    // The player's notice that the clip reached its end, which with no main window has nowhere to
    // arrive by itself.
    Screen().VideoPane()->OnMovieState(1);
    for (int32_t t = 0; t < 60000 && !(Screen().VideoPane() == nullptr && Board().mPromptState == kPromptNone); t += 25)
        StepWithMessages();
    ASSERT_EQ(Screen().VideoPane(), nullptr) << "the clip never ended";
    ASSERT_EQ(Board().mPromptState, kPromptNone);

    StepUntilChildsTurn();
    EXPECT_EQ(module->StartState(), kStartStatePlaying);
    EXPECT_EQ(Board().History()->UndoList().size(), moves) << "the films changed the game";
    const TGomokuSlot slot = FreeSlotNear(5, 5);
    ClickAt(At(slot.X(), slot.Y()));
    EXPECT_EQ(Position().Cell(slot.X(), slot.Y()), 1);
    EXPECT_EQ(Board().History()->UndoList().size(), moves + 1) << "the click was no move of this game";
}

} // namespace gomoku_disc_play
