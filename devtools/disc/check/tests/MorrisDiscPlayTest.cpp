// Nine Men's Morris from the built disc, as a child meets it: the program started with the disc in
// the CD-ROM drive, the game's plaque clicked on the main menu, a level chosen on the options
// panel and whole games played against the computer by clicks and drags at the point tables'
// places (the child's moves chosen by the game's own search). Every transaction the screen's event
// manager runs is watched: none may run into the 20-second time-out, and at the end the manager
// is idle with nothing left playing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "devtools/disc/check/tests/support/BuiltDisc.h"
#include "engine/foundation/Random.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/ModalPane.h"
#include "entities/EnumIds.h"
#include "entities/VOM.h"
#include "framework/ButtonBar.h"
#include "framework/GameOptionsLayouts.h"
#include "framework/GameOptionsPanels.h"
#include "framework/SaveGamePrompt.h"
#include "framework/Teacher.h"
#include "games/morris/T9mmBoard.h"
#include "games/morris/T9mmGame.h"
#include "games/morris/T9mmHistory.h"
#include "games/morris/T9mmInputController.h"
#include "games/morris/T9mmPiece.h"
#include "games/morris/T9mmPlayPane.h"
#include "games/morris/T9mmPosition.h"
#include "games/morris/T9mmScene.h"
#include "games/morris/T9mmSearch.h"
#include "platform/base/DebugPrint.h"
#include "platform/testing/ImageCompare.h"
#include "shell/MainMenu.h"
#include "shell/UserRoster.h"
#include "shell/tests/support/ShellFixture.h"

namespace morris_disc_play {

constexpr uint32_t kStepMs = 25;
constexpr uint32_t kThinkMs = 1500;

constexpr int32_t kRecorderVIN = 15;
constexpr int32_t kBoardVIN = 6;

struct TPlayed {
    int32_t event;
    int32_t vin;
    int32_t response;
};

// Every event the screens' event managers handed out and every response that played and
// completed, with the VIN that played it, over all visits to the screen.
struct TTransactionLog {
    std::vector<int32_t> events;
    std::vector<TPlayed> played;
    std::vector<TPlayed> completed;
    int32_t Count(int32_t eventId) const { return int32_t(std::count(events.begin(), events.end(), eventId)); }
    bool Played(int32_t vin, int32_t response) const {
        return std::any_of(played.begin(), played.end(),
                           [&](const TPlayed& p) { return p.vin == vin && p.response == response; });
    }
};

// A VIN of its own in one screen's event manager that writes the log.
class TTransactionRecorder final : public CVIN {
public:
    TTransactionRecorder(CVOM& manager, TTransactionLog& log) : CVIN(kRecorderVIN, nullptr, 0, 0), mLog(log), mManager(&manager) {
        manager.RegisterVIN(this, kRecorderVIN);
    }
    ~TTransactionRecorder() override { Leave(); }
    // The manager goes with its screen; the recorder leaves it first.
    void Leave() {
        if (mManager)
            mManager->UnregisterVIN(kRecorderVIN);
        mManager = nullptr;
    }
    CVOM* Manager() const { return mManager; }
    // The screen went, and its manager with it.
    void Forget() { mManager = nullptr; }

    void NewEvent(const CVOMEvent& event) override { mLog.events.push_back(event.mId); }
    void ResponsePlaying(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence) override {
        mLog.played.push_back({event.mId, vinId, responseId});
        CVIN::ResponsePlaying(responseId, vinId, event, mask, sequence);
    }
    void ResponseCompleted(int32_t responseId, int32_t vinId, const CVOMEvent& event, int32_t mask, int32_t sequence) override {
        mLog.completed.push_back({event.mId, vinId, responseId});
        CVIN::ResponseCompleted(responseId, vinId, event, mask, sequence);
    }

private:
    TTransactionLog& mLog;
    CVOM* mManager;
};

// The longest any transaction stayed current, sampled every step.
struct TTransactionWatch {
    const CVOMTransaction* current = nullptr;
    uint32_t since = 0;
    int32_t event = 0;
    uint32_t longestMs = 0;
    int32_t longestEvent = 0;
};

class MorrisDiscPlay : public ShellTest {
protected:
    MorrisDiscPlay()
            : mTrace([this](platform::TraceChannel, const std::string& line) {
                  if (line.find("timed out") != std::string::npos)
                      timeOuts.push_back(line);
              }) {
        mTraceWas = platform::IsTraceEnabled();
        platform::SetTraceEnabled(true);
        PlantSetting("Special", "Skip Splash Screen", 1);
        PlantSetting("Special", "Sound SAL", 0);
        RegisterMainMenuModule();
        RegisterModuleMaker(kMorrisModule, [](TViewAdapter* host, TGameWorld&) -> std::unique_ptr<TActivity> {
            return std::make_unique<T9mmGame>(host);
        });
        built_disc::Mount(machine.Get());
    }
    ~MorrisDiscPlay() override {
        recorder.reset();
        if (program)
            program->ExitInstance();
        program.reset();
        world.reset();
        platform::SetTraceEnabled(mTraceWas);
    }

    void StartProgram() {
        world = std::make_unique<TGameWorld>();
        program = std::make_unique<CWApp>(*world);
        ASSERT_TRUE(program->InitApplication() && program->InitInstance()) << (BoxTexts().empty() ? "" : BoxTexts().back());
        session.DispatchPending();
        Run(4000); // the introduction
        ASSERT_NE(Menu(), nullptr);
        ASSERT_NE(Menu()->FindButton(kMorrisModule), nullptr)
            << "the menu is built" << (BoxTexts().empty() ? "" : ": " + BoxTexts().back());
    }
    TMainMenuModule* Menu() const { return dynamic_cast<TMainMenuModule*>(gCurrentActivity); }
    T9mmGame* Game() const { return dynamic_cast<T9mmGame*>(gCurrentActivity); }
    T9mmBoard& Board() const { return *Game()->Board(); }
    T9mmPosition& Position() const { return *Game()->Position(); }
    T9mmPlayPane& Play() const { return static_cast<T9mmPlayPane&>(*Game()->PlayPane()); }

    // Time passes in frame ticks; posted and deferred work runs as the message loop would.
    void Run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += kStepMs) {
            session.RunFor(kStepMs);
            for (int i = 0; i < 4; ++i) {
                RunDeferredCalls();
                session.DispatchPending();
            }
            Watch();
        }
    }
    template <class Done>
    bool RunUntil(uint32_t ms, Done done) {
        for (uint32_t t = 0; t < ms && !done(); t += kStepMs)
            Run(kStepMs);
        return done();
    }
    void Watch() {
        CVOM* vom = Game() ? Game()->GetVOM() : nullptr;
        if (!vom && recorder)
            recorder->Forget();
        if (vom && (!recorder || recorder->Manager() != vom)) {
            recorder.reset();
            recorder = std::make_unique<TTransactionRecorder>(*vom, log);
        }
        const CVOMTransaction* current = vom ? vom->CurrentTransaction() : nullptr;
        const uint32_t now = session.Now();
        if (current != watch.current || (current && current->Event().mId != watch.event)) {
            watch.current = current;
            watch.since = now;
            watch.event = current ? current->Event().mId : 0;
        } else if (current && now - watch.since > watch.longestMs) {
            watch.longestMs = now - watch.since;
            watch.longestEvent = watch.event;
        }
    }

    // The save prompt's own loop: the child clicks "save" (once; then the loop only passes time).
    static bool SavePromptPump(int*) {
        MorrisDiscPlay& self = *sPlaying;
        if (gModalPane && !self.mSaveClicked) {
            const TPoint root = gModalPane->GetRootOffset();
            const TPoint at = k9mmSavePromptLayout.save.at;
            self.session.Click(root.x + at.x + 20, root.y + at.y + 15);
            self.mSaveClicked = true;
        }
        self.session.RunFor(kStepMs);
        RunDeferredCalls();
        return true;
    }
    // The leave button, the prompt answered "save", the menu, then the plaque again.
    void LeaveSavingAndReopen() {
        ScopedModalMessagePump pump(&SavePromptPump);
        sPlaying = this;
        mSaveClicked = false;
        ClickBarButton(kLeaveCommand);
        ASSERT_TRUE(RunUntil(5000, [this] { return Menu() != nullptr && Menu()->FindButton(kMorrisModule) != nullptr; }))
            << "the screen was not left";
        EXPECT_TRUE(mSaveClicked) << "no save prompt";
        OpenMorris();
    }
    void ClickBarButton(int32_t command) {
        TButtonBar* bar = Game()->FindButtonBar();
        ASSERT_NE(bar, nullptr);
        TPane* button = bar->FindByTag(uint32_t(command));
        ASSERT_NE(button, nullptr);
        ClickPane(*button, {button->Rect().Width() / 2, button->Rect().Height() / 2});
    }

    void ClickPane(const TPane& pane, TPoint at) {
        const TPoint root = pane.GetRootOffset();
        session.Click(root.x + at.x, root.y + at.y);
        Run(kStepMs);
    }
    void OpenMorris() {
        const TMainMenuButton* plaque = Menu()->FindButton(kMorrisModule);
        ASSERT_NE(plaque, nullptr);
        ClickPane(*plaque, {plaque->Rect().Width() / 2, plaque->Rect().Height() / 2});
        ASSERT_TRUE(RunUntil(3000, [this] { return Game() != nullptr; }))
            << "the plaque opened no game" << (BoxTexts().empty() ? "" : ": " + BoxTexts().back());
    }
    static T9mmOptionsPanel* FindPanel(TPane* pane) {
        if (auto* panel = dynamic_cast<T9mmOptionsPanel*>(pane))
            return panel;
        if (auto* container = dynamic_cast<TContainerPane*>(pane)) {
            for (int32_t i = 0; i < container->ChildCount(); ++i)
                if (T9mmOptionsPanel* found = FindPanel(container->ChildAtIndex(i)))
                    return found;
        }
        return nullptr;
    }
    // The options panel the first visit (or the options button) shows: the level set on its slider,
    // then a click on "one player" or "two players".
    void ChooseOptions(int16_t level, bool twoPlayers = false) {
        T9mmOptionsPanel* panel = nullptr;
        ASSERT_TRUE(RunUntil(20000, [&] { return (panel = FindPanel(Game()->PlayPane())) != nullptr; })) << "no options panel";
        panel->GetLevelSlider()->SetValue(level);
        const TOptionsPushSpec& push = twoPlayers ? k9mmOptionsLayout.twoPlayers : k9mmOptionsLayout.onePlayer;
        ClickPane(*panel, {push.at.x + 30, push.at.y + 20});
        ASSERT_TRUE(RunUntil(20000, [this] { return Game()->StartState() == kStartStatePlaying; }))
            << "no game started at level " << level << " (start state " << Game()->StartState() << ")";
        EXPECT_EQ(Game()->GetLevelRecord()->level, level);
    }

    TPoint PointOnScreen(int32_t point) const {
        const TPoint at = Play().Scene()->GetLocationPosition(point, nullptr);
        const TPoint root = Play().GetRootOffset();
        return {root.x + at.x, root.y + at.y};
    }
    bool PaneIdle() const { return Play().PendingAnimationCount() == 0 && !Play().HasDeferredChildMove(); }
    // A patient child: the computer's move is drawn, everything said and any film offered watched
    // before the next click (a click would bring whatever still runs to its end at once).
    bool ChildToMove() const {
        const int32_t side = Position().GetSideToMove();
        const CVOM* vom = Game()->GetVOM();
        return side != 0 && side != Board().mComputerSide && !Board().mComputersTurn && PaneIdle() &&
               Board().mPromptRequest == kNoPromptRequest && Board().TeacherState() != kTeacherNoGame && vom->Queue().IsEmpty() &&
               vom->CurrentTransaction() == nullptr;
    }
    // The child's move as a search of `level` chooses it, made with the mouse at the table's points.
    void ChildPlays(int32_t level) {
        T9mmSearch search;
        search.SetSide(Position().GetSideToMove());
        search.SetLevel(level);
        search.SetPosition(&Position());
        search.SetClickProbe([] { return false; });
        ASSERT_EQ(search.ChooseMove(Position().GetPlayerTwoMoves()), 1);
        const T9mmMove move = search.GetBestMove();
        const size_t before = Board().History()->UndoList().size();
        const int32_t state = Position().GetState();
        if (move.from == k9mmHand1 || move.from == k9mmHand2) {
            const TPoint to = PointOnScreen(move.to);
            session.Click(to.x, to.y);
        } else {
            const TPoint from = PointOnScreen(move.from);
            const TPoint to = move.to == k9mmLost1 || move.to == k9mmLost2 ? from : PointOnScreen(move.to);
            session.MoveMouse(from.x, from.y);
            session.Press(from.x, from.y);
            Run(kStepMs);
            session.MoveMouse((from.x + to.x) / 2, (from.y + to.y) / 2);
            Run(kStepMs);
            session.MoveMouse(to.x, to.y);
            session.Release(to.x, to.y);
        }
        ASSERT_TRUE(
            RunUntil(5000, [&] { return Board().History()->UndoList().size() != before || Position().GetState() != state; }))
            << "the board never got " << move.from << "->" << move.to << " (prompt state " << Board().mPromptState << ", request "
            << Board().mPromptRequest << ", video pane " << (Game()->PlayPane()->VideoPane() != nullptr) << ", movie "
            << Game()->IsMoviePlaying() << ", start state " << Game()->StartState() << ", teacher " << Board().TeacherState()
            << ")";
    }
    // Plays until the child has made `childMoves` more moves or the game ends.
    void PlayToTheEnd(int32_t childLevel, int32_t childMoves = 1000) {
        for (int32_t guard = 0; guard < 100000 && !Position().IsGameOver() && childMoves > 0; ++guard) {
            if (ChildToMove()) {
                // The child looks at the board a moment first; advice may come meanwhile.
                Run(kThinkMs);
                if (!ChildToMove())
                    continue;
                ChildPlays(childLevel);
                --childMoves;
                if (HasFatalFailure())
                    return;
            } else {
                Run(kStepMs);
            }
        }
        ASSERT_TRUE(Position().IsGameOver() || childMoves == 0)
            << "the game stood still after " << Board().History()->UndoList().size() << " moves";
    }
    // Once the game is over and its last words are said, nothing is left running.
    void ExpectAllAtRest() {
        CVOM* vom = Game()->GetVOM();
        EXPECT_TRUE(RunUntil(30000,
                             [&] {
                                 return vom->CurrentTransaction() == nullptr && vom->SuspendedTransaction() == nullptr &&
                                        vom->Queue().IsEmpty() && PaneIdle();
                             }))
            << "still current: event " << (vom->CurrentTransaction() ? vom->CurrentTransaction()->Event().mId : 0);
        EXPECT_EQ(CVOM::LastQueueTrans(), 0) << "the manager last said it was busy";
        EXPECT_EQ(Board().BlocksRandomActions(), 0);
        EXPECT_TRUE(timeOuts.empty()) << timeOuts.front();
        EXPECT_LT(watch.longestMs, kTransactionTimeOutMs) << "event " << watch.longestEvent;
        EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
        // Every event was answered by a character.
        for (int32_t event : log.events) {
            EXPECT_TRUE(std::any_of(log.played.begin(), log.played.end(),
                                    [&](const TPlayed& p) { return p.event == event && p.vin >= 1 && p.vin <= 5; }))
                << "no character answered event " << event << DumpFor(event);
        }
        // Every board behaviour that played reported its end.
        for (const TPlayed& p : log.played) {
            if (p.vin != kBoardVIN)
                continue;
            const auto& done = log.completed;
            EXPECT_TRUE(
                std::any_of(done.begin(), done.end(),
                            [&](const auto& c) { return c.vin == p.vin && c.response == p.response && c.event == p.event; }))
                << "board behaviour " << p.response << " for event " << p.event << " never completed";
        }
    }
    std::string DumpFor(int32_t event) const {
        std::string text;
        for (const TPlayed& p : log.played)
            if (p.event == event)
                text += " played " + std::to_string(p.vin) + ":" + std::to_string(p.response);
        for (const TPlayed& p : log.completed)
            if (p.event == event)
                text += " completed " + std::to_string(p.vin) + ":" + std::to_string(p.response);
        return text;
    }
    // Every point's man stands on its point, and only there.
    void ExpectMenOnTheirPoints() {
        T9mmScene& scene = *Play().Scene();
        for (int32_t p = 0; p < k9mmPointCount; ++p)
            EXPECT_EQ(scene.FindPieceAt(p) != nullptr, Position().GetLocation(p) != 0) << "point " << p;
    }

    std::unique_ptr<TGameWorld> world;
    std::unique_ptr<CWApp> program;
    TTransactionWatch watch;
    TTransactionLog log;
    std::unique_ptr<TTransactionRecorder> recorder;
    static inline MorrisDiscPlay* sPlaying = nullptr;
    bool mSaveClicked = false;
    std::vector<std::string> timeOuts;
    ScopedChooseUserHook hook{[](TUserRoster&, const std::string& initial) { return initial; }};

private:
    bool mTraceWas = false;
    platform::ScopedTraceSink mTrace;
};

// A whole game against the computer at the first level of each range, left half-way with the
// game saved and opened again from the menu (the screen it comes back to is the range's golden
// picture).
class MorrisDiscWholeGame : public MorrisDiscPlay, public testing::WithParamInterface<int16_t> {};

TEST_P(MorrisDiscWholeGame, TheChildPlaysToTheEndByClicks) {
    const int16_t level = GetParam();
    RandomSeedWith(uint32_t(level));
    StartProgram();
    OpenMorris();
    ChooseOptions(level);
    EXPECT_EQ(log.Count(kSGDialog), 1);
    EXPECT_TRUE(log.Played(kBoardVIN, k9mmBoardClearBoard)) << "the new game's dialog event cleared the board";
    PlayToTheEnd(10, 6);
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil(20000, [this] { return ChildToMove(); }));
    std::vector<int32_t> before;
    for (int32_t p = 0; p < k9mmLocationCount; ++p)
        before.push_back(Position().GetLocation(p));
    const size_t moves = Board().History()->UndoList().size();

    LeaveSavingAndReopen();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(RunUntil(20000, [this] { return ChildToMove(); })) << "the saved game did not come back to the child";
    for (int32_t p = 0; p < k9mmLocationCount; ++p)
        EXPECT_EQ(Position().GetLocation(p), before[size_t(p)]) << "location " << p;
    EXPECT_EQ(Board().History()->UndoList().size(), moves);
    ExpectMenOnTheirPoints();
    const HWND view = Play().Host()->ViewWindow();
    InvalidateRect(view, nullptr, FALSE);
    UpdateWindow(view);
    EXPECT_EQ(
        platform::CompareWithGolden(__FILE__, "morris-disc-level-" + std::to_string(level), platform::ScreenShot(0, 0, 640, 480)),
        "");

    PlayToTheEnd(10);
    if (HasFatalFailure())
        return;
    EXPECT_NE(Position().GetWinner(), 0);
    ExpectAllAtRest();
    ExpectMenOnTheirPoints();
    EXPECT_EQ(Board().TeacherState(), kTeacherNoGame);
    // The computer's moves were drawn by the board's behaviours.
    EXPECT_EQ(log.Count(kOTOppPlacePiece), 9);
    EXPECT_TRUE(log.Played(kBoardVIN, k9mmBoardOppPlaceMove));
    EXPECT_TRUE(log.Played(kBoardVIN, k9mmBoardOppPieceCaptured) || log.Played(kBoardVIN, k9mmBoardChildPieceCaptured))
        << "no man was taken";
}

INSTANTIATE_TEST_SUITE_P(Ranges, MorrisDiscWholeGame, testing::Values(int16_t(1), int16_t(6), int16_t(9)));

// Every level's game starts: the board is cleared and the child's first man lands on its point.
TEST_F(MorrisDiscPlay, AGameStartsAtEveryLevel) {
    RandomSeedWith(3);
    StartProgram();
    OpenMorris();
    for (int16_t level = 1; level <= 10; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        if (level > 1) {
            // The options button on the bar opens the panel again.
            ASSERT_TRUE(RunUntil(30000, [this] { return ChildToMove() || Position().GetSideToMove() == 0; }));
            ClickBarButton(kOptionsCommand);
        }
        ChooseOptions(level);
        ASSERT_TRUE(RunUntil(30000, [this] { return ChildToMove(); })) << "the child never got the move";
        ChildPlays(1);
        if (HasFatalFailure())
            return;
        ASSERT_EQ(Position().GetHand(1), 8);
        ASSERT_TRUE(RunUntil(10000, [this] { return PaneIdle(); }));
        ExpectMenOnTheirPoints();
    }
    EXPECT_TRUE(timeOuts.empty()) << timeOuts.front();
}

} // namespace morris_disc_play

namespace morris_disc_play {

// The bar's films: the rules movie plays to its end and the game goes on; Alt + rules shows the
// film prompt with its preview, then the real-world film.
TEST_F(MorrisDiscPlay, TheRulesMovieAndWithAltAFilmFromTheCatalogue) {
    RandomSeedWith(4);
    StartProgram();
    OpenMorris();
    ChooseOptions(1);
    ASSERT_TRUE(RunUntil(30000, [this] { return ChildToMove(); }));

    ClickBarButton(kRulesMovieCommand);
    ASSERT_TRUE(RunUntil(2000, [this] { return Game()->IsMoviePlaying(); })) << "the rules movie did not start";
    ASSERT_TRUE(RunUntil(90000, [this] { return !Game()->IsMoviePlaying(); })) << "the rules movie never ended";
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();

    session.KeyDown(VK_MENU);
    ClickBarButton(kRulesMovieCommand);
    session.KeyUp(VK_MENU);
    ASSERT_TRUE(RunUntil(5000, [this] { return Board().mPromptState == kPromptWaiting; })) << "no film prompt";
    EXPECT_NE(Board().mPreviewSprite, nullptr) << "the film's preview shows";
    ASSERT_TRUE(RunUntil(10000, [this] { return Game()->PlayPane()->VideoPane() != nullptr; })) << "the film did not start";
    ASSERT_TRUE(RunUntil(30000, [this] {
        return Game()->PlayPane()->VideoPane() == nullptr && Board().mPromptState == kPromptNone;
    })) << "the film never ended";
    ASSERT_TRUE(RunUntil(30000, [this] { return ChildToMove(); })) << "the game did not go on";
    ChildPlays(1);
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    EXPECT_TRUE(timeOuts.empty()) << timeOuts.front();
}

} // namespace morris_disc_play

namespace morris_disc_play {

// The coach offers a film while the child still has men to place: the prompt and the preview
// show, the film plays to its end, and the child's next click is a move of the same game.
TEST_F(MorrisDiscPlay, TheCoachOffersAFilmAndTheGameGoesOn) {
    RandomSeedWith(5);
    StartProgram();
    OpenMorris();
    ChooseOptions(1);
    // The coach reads the computer's move once the characters are quiet; this child waits for it.
    bool offered = false;
    const auto coachHadItsSay = [&] {
        offered = Board().mPromptRequest != kNoPromptRequest;
        return offered || (ChildToMove() && CVOM::LastQueueTrans() == 0);
    };
    for (int32_t guard = 0; guard < 9 && !offered; ++guard) {
        ASSERT_TRUE(RunUntil(60000, coachHadItsSay)) << "the child never got the move";
        Run(kThinkMs);
        if (!offered && !(offered = Board().mPromptRequest != kNoPromptRequest) && ChildToMove())
            ChildPlays(1);
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(offered) << "the coach offered no film while the child placed";
    EXPECT_NE(Board().mPromptRequest, kAltPromptRequest);
    EXPECT_GE(log.Count(kCCPlayMovie), 1);
    EXPECT_TRUE(log.Played(kBoardVIN, k9mmBoardPlayRealWorldVideo));
    ASSERT_TRUE(RunUntil(5000, [this] { return Board().mPromptState == kPromptWaiting; })) << "no film prompt";
    EXPECT_NE(Board().mPreviewSprite, nullptr) << "the film's preview shows";
    ASSERT_TRUE(RunUntil(10000, [this] { return Game()->PlayPane()->VideoPane() != nullptr; })) << "the film did not start";
    ASSERT_TRUE(RunUntil(30000, [this] {
        return Game()->PlayPane()->VideoPane() == nullptr && Board().mPromptState == kPromptNone;
    })) << "the film never ended";

    const size_t moves = Board().History()->UndoList().size();
    const int32_t hand = Position().GetHand(1);
    ASSERT_TRUE(RunUntil(30000, [this] { return ChildToMove(); })) << "the game did not go on";
    EXPECT_EQ(FindPanel(Game()->PlayPane()), nullptr) << "the options panel came back";
    SCOPED_TRACE("the child's first move after the film");
    ChildPlays(1);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Game()->StartState(), kStartStatePlaying);
    EXPECT_EQ(Board().History()->UndoList().size(), moves + 1) << "the click was no move of this game";
    EXPECT_EQ(Position().GetHand(1), hand - 1);
    EXPECT_EQ(log.Count(kSGDialog), 1) << "the game was started again";
    PlayToTheEnd(10);
    if (HasFatalFailure())
        return;
    ExpectAllAtRest();
    ExpectMenOnTheirPoints();
}

// Before the first move the child clicks one of the computer's men, asking it to begin: the
// computer places first, the hands are exchanged, and the game is played to its end.
TEST_F(MorrisDiscPlay, TheComputerBeginsWhenTheChildClicksItsMen) {
    RandomSeedWith(6);
    StartProgram();
    OpenMorris();
    ChooseOptions(6);
    ASSERT_TRUE(RunUntil(30000, [this] { return ChildToMove(); }));
    const T9mmPiece& theirs = *Play().Scene()->FarMen().front();
    const TPoint root = Play().GetRootOffset();
    session.Click(root.x + theirs.Position().x + theirs.Hotspot().x, root.y + theirs.Position().y + theirs.Hotspot().y);
    ASSERT_TRUE(RunUntil(30000, [this] { return Position().GetHand(1) == 8; })) << "the computer did not begin";
    EXPECT_EQ(Board().IsComputerFirst(), 1);
    EXPECT_TRUE(log.Played(kBoardVIN, k9mmBoardOppMovesFirst));
    PlayToTheEnd(10);
    if (HasFatalFailure())
        return;
    ExpectAllAtRest();
    ExpectMenOnTheirPoints();
}

// Two children at one screen, each move made with the mouse; the Albatross holds up the signs.
TEST_F(MorrisDiscPlay, TwoChildrenPlayAGameToTheEnd) {
    RandomSeedWith(8);
    StartProgram();
    OpenMorris();
    ChooseOptions(7, true);
    EXPECT_EQ(Board().mComputerSide, 0);
    PlayToTheEnd(6);
    if (HasFatalFailure())
        return;
    ExpectAllAtRest();
    ExpectMenOnTheirPoints();
    EXPECT_GE(log.Count(kPT2PPlayer1PlacePiece) + log.Count(kEM2PPlayer1Turn) + log.Count(kCM2PTurnCompletePlayer1), 1);
}

} // namespace morris_disc_play
