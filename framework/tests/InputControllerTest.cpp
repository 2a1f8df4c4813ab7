// The input controller on a headless game screen: the bar's commands (with Alt for the real-world
// videos), the order in which clicks are gated, the bar's presses that suspend and resume the
// screen, the choice of videos over the catalogue's keys, and a video led in by the board's movie
// prompt, shown in its pane and closed again.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/tests/support/AnimationFixtures.h"
#include "engine/foundation/AnimFormat.h"
#include "engine/foundation/Random.h"
#include "engine/media/Video.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/ViewAdapter.h"
#include "framework/Board.h"
#include "framework/ButtonBar.h"
#include "framework/GameModule.h"
#include "framework/InputController.h"
#include "framework/RealWorldVideoPane.h"
#include "framework/VideoCatalogue.h"
#include "framework/tests/support/ButtonFixtures.h"
#include "framework/tests/support/GameModuleFixture.h"
#include "framework/tests/support/ModuleTestBoard.h"
#include "framework/tests/support/TestGameModule.h"
#include "framework/tests/support/VideoFixtures.h"
#include "platform/base/Exceptions.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/testing/MovieFixtures.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

namespace input_controller_test {

namespace {

using namespace framework_testing;

constexpr int kMovieWidth = 16;
constexpr int kMovieHeight = 8;
// The whole clip lasts 600 ms, and the tests' waits are built on that: 700 ms sees it end, while
// 200 ms after its start it still plays.
constexpr int kMovieFrames = 6; // 100 ms each
// Deliberately out of order and with a gap: the catalogue must walk them as 7001, 7002, 7003,
// 7010, and 7005 lies in the range without being a video.
const std::vector<int32_t> kVideos{7003, 7001, 7010, 7002};
constexpr int32_t kPromptCel = 15999; // the prompt animations' one picture

// The test module with the bar's movies logged instead of played.
class ControllerTestModule : public TestGameModule {
public:
    using TestGameModule::TestGameModule;
    void PlayRulesMovie() override { log.push_back("rules movie"); }
    void PlaySecondMovie() override { log.push_back("second movie"); }
    std::vector<std::string> log;
};

// A game screen opened as the world opens it, in a view window (the video's notices reach the
// players through it), with a board whose suspend and resume are the framework's own, and the
// module's video catalogue.
class InputControllerFixture : public GameModuleTest {
protected:
    // The view and the adapter must point at each other before a module is made on the adapter.
    // The screen itself is not open yet; a test does that with OpenScreen or Open.
    void SetUp() override {
        GameModuleTest::SetUp();
        WNDCLASS wc{};
        wc.lpszClassName = "ControllerTestFrame";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT { return DefWindowProc(h, m, w, l); };
        RegisterClass(&wc);
        main = CreateWindow("ControllerTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        ASSERT_TRUE(view.Create(main, RECT{0, 0, 640, 480}));
        adapter.SetView(&view);
        view.SetAdapter(&adapter);
        // The hook is process-wide state, so the one it replaces is kept for TearDown to put back.
        previousHook = InstallVideoMessageHook();
        SetVideoBasePath("C:\\DATA\\");
        CreateDirectory("C:\\DATA", nullptr);
        auto made = std::make_unique<ControllerTestModule>(&adapter);
        // The plain pointer is taken before the move empties made. From here module owns the
        // object and game only borrows it.
        game = made.get();
        module = std::move(made);
    }
    // The module goes first, while the view, the adapter and the window it works with still exist.
    // Then the adapter lets go of the root pane, and calls still queued are dropped unrun, since
    // they could refer to objects that are gone. The window goes last.
    void TearDown() override {
        module.reset();
        adapter.SetRootPane(nullptr);
        DiscardDeferredCalls();
        SetViewMessageHook(previousHook);
        GameModuleTest::TearDown();
        if (main)
            DestroyWindow(main);
    }

    // Opens the screen over a library with the bar's pictures, the prompt's two animations, the
    // catalogue of `videos` with a preview picture each, and an empty 'blb ' 9000.
    void OpenScreen(const std::vector<int32_t>& videos = kVideos) {
        TResourceList extra;
        // Every frame lasts 100 ms and shows the same picture, so the frame count alone sets the
        // length. The tests' waits rest on these two lengths: 600 ms gets past the opening
        // animation, 400 or 500 ms past the closing one.
        auto anim = [](int32_t frames) {
            std::vector<animation_fixtures::Frame> list;
            for (int32_t i = 0; i < frames; ++i)
                list.push_back({100, 0, 0, 0, {{kPromptCel, 0, 0}}});
            return WriteAnim(animation_fixtures::AnimOf(1, list));
        };
        extra.push_back({{kImgType, kPromptCel}, animation_fixtures::Img(33, 4, 4)});
        extra.push_back({{kAnimType, 16000}, anim(5)}); // 500 ms
        extra.push_back({{kAnimType, 16001}, anim(3)}); // 300 ms
        extra.push_back({{kVideoListType, kVideoListId}, VideoList(videos)});
        extra.push_back({{kVideoLevelsType, 9000}, VideoLevels({})});
        for (const int32_t id : videos)
            extra.push_back({{kImgType, id}, animation_fixtures::Img(uint8_t(id % 200 + 1), 8, 6)});
        // Runs as part of Open, so the board and the catalogue are in place when the lines after
        // Open fetch them. The lambda captures nothing and reaches the module through its
        // argument. The board is attached before the module takes ownership of it.
        game->afterOpen = [](TestGameModule& m) {
            auto made = std::make_unique<ModuleTestBoard>(&m);
            made->passOn = true;
            made->Attach(m.GetVOM(), m.AnimLayer(), 0, 0, 0, 0, 0);
            m.board = std::move(made);
            // 9000 is the id under which the level resource was added above.
            m.SetVideoCatalogue(std::make_unique<TVideoCatalogue>(1, 9000));
        };
        Open(*game, extra);
        controller = game->GetInputController();
        // The cast holds because the hook above put a ModuleTestBoard there.
        board = static_cast<ModuleTestBoard*>(game->board.get());
        bar = game->FindButtonBar();
        // An ASSERT in a helper ends only the helper; the test that called OpenScreen runs on
        // after it.
        ASSERT_NE(controller, nullptr);
        ASSERT_NE(board, nullptr);
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(CurrentGameModule(), game);
    }
    // The folder is the one SetUp gave as the video base path, and the file name is the video's
    // id. A test that skips this call gets a video that is in the catalogue but has no clip.
    void SaveMovie(int32_t id) {
        platform::SafeSaveBytes("C:\\DATA\\" + std::to_string(id) + ".avi",
                                movies::MovieBytes(kMovieWidth, kMovieHeight, kMovieFrames, true));
    }

    // 25 ms frames as the message loop runs them: due messages (the video's timer and notices),
    // the scene's frame tasks and the world's lists, then the deferred calls.
    void Run(uint32_t ms) {
        // Time advances in whole steps, so 3500 ms is 140 passes and 0 runs nothing at all.
        // Deferred calls come last in a pass, so one posted by a message or a task of that pass
        // still runs within it.
        for (uint32_t t = 0; t < ms; t += 25) {
            session.RunFor(25);
            scene.RunFrameTasks();
            frame.Run();
            RunDeferredCalls();
        }
    }

    // Goes from the button's own coordinates to the bar's by adding the button's position, then to
    // the screen's by adding the bar's corner. A negative x gives a point left of the button.
    TPoint ButtonPoint(int32_t command, TPoint inButton = {19, 18}) const {
        const TButtonBarButton* button = bar->FindButton(command);
        return inButton.Add(button->Position()).Add({kButtonBarRect.left, kButtonBarRect.top});
    }
    TPane* Root() const { return game->RootPane(); }
    // Mouse input enters at the root pane as a user's would, so it passes the panes' own routing
    // before it reaches a button or the controller.
    void Press(TPoint p) { Root()->HandleButtonDown({p.x, p.y, 0}); }
    void Move(TPoint p) { Root()->HandleMouseMove({p.x, p.y, 0}); }
    void Release(TPoint p) { Root()->HandleButtonUp({p.x, p.y, 0}); }
    void Click(TPoint p) {
        Press(p);
        Release(p);
    }
    bool Logged(const std::string& what) const { return std::find(game->log.begin(), game->log.end(), what) != game->log.end(); }
    // This and ListsRunning are not opposites: each wants all four lists in one state, so with
    // some suspended and some running both are false.
    bool ListsSuspended() const {
        return timers.IsSuspended() && events.IsSuspended() && entities.IsSuspended() && players.IsSuspended();
    }
    bool ListsRunning() const {
        return !timers.IsSuspended() && !events.IsSuspended() && !entities.IsSuspended() && !players.IsSuspended();
    }

    HWND main = nullptr;
    CWXView view;
    TViewAdapter adapter;
    TViewMessageHook previousHook = nullptr;
    // These four are borrowed. game is set with the module; OpenScreen fills the others from the
    // open screen. None may be used once the module is reset, and the controller not after
    // Deactivate either.
    ControllerTestModule* game = nullptr;
    TInputController* controller = nullptr;
    ModuleTestBoard* board = nullptr;
    TButtonBar* bar = nullptr;
};

TEST_F(InputControllerFixture, EachGameScreenMakesItsControllerAndBarFromItsPictureBase) {
    for (const auto& [index, base] : {std::pair{0, 16000}, std::pair{1, 23000}, std::pair{2, 30000}}) {
        SCOPED_TRACE("game " + std::to_string(index));
        auto made = std::make_unique<ControllerTestModule>(&adapter);
        game = made.get();
        module = std::move(made);
        // Set before Open, because the bar is made during the opening and takes its picture base
        // from the game's index: 0 gives 16000, 1 gives 23000.
        game->gameIndex = index;
        Open(*game);
        TInputController* madeController = game->GetInputController();
        ASSERT_NE(madeController, nullptr);
        EXPECT_EQ(madeController->Tag(), kPixMapPaneTag);
        EXPECT_EQ(madeController->Rect(), TRect(0, 0, 640, 480)) << "as large as the root pane";
        EXPECT_EQ(madeController->Module(), game);
        TButtonBar* madeBar = game->FindButtonBar();
        ASSERT_NE(madeBar, nullptr);
        EXPECT_EQ(madeBar->Parent(), madeController);
        EXPECT_EQ(madeBar->PictureBase(), base);
        EXPECT_EQ(madeBar->Module(), game);
        EXPECT_EQ(madeBar->Rect(), kButtonBarRect);
        // Closes this screen before the next pass opens another; the reset in TearDown then finds
        // nothing to do.
        module.reset();
    }
}

// --- Commands ---------------------------------------------------------------------------------

using InputController = InputControllerFixture;

TEST_F(InputController, EachBarCommandReachesTheModuleOrTheBoard) {
    OpenScreen();
    struct Case {
        int32_t command;
        const char* logged;  // by the module, or null
        int16_t playerAfter; // the test history swaps the player on undo and redo
        bool resumes;
    };
    const Case cases[] = {
        {kRulesMovieCommand, "rules movie", 1, false},
        {kSecondMovieCommand, "second movie", 1, false},
        {kOptionsCommand, nullptr, 1, false},
        {kRedoCommand, nullptr, 2, true},
        {kUndoCommand, nullptr, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("command " + std::to_string(c.command));
        // Every row starts from the same state, chosen so that a change shows: lists suspended, a
        // new game waiting on the board, player 1 to move, an empty log and the wait cursor.
        board->SuspendEverything();
        board->mDeferredCommand = kBoardCommandNewGame;
        board->mCurrentPlayer = 1;
        game->log.clear();
        const int32_t options = game->optionsShown;
        SetCursor(LoadCursor(nullptr, IDC_WAIT));
        EXPECT_EQ(controller->OnCommand(c.command, 0), 1);
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW)) << "the arrow is set first";
        if (c.logged)
            EXPECT_EQ(game->log, std::vector<std::string>{c.logged});
        else
            EXPECT_TRUE(game->log.empty());
        EXPECT_EQ(game->optionsShown, options + (c.command == kOptionsCommand ? 1 : 0));
        EXPECT_EQ(board->mCurrentPlayer, c.playerAfter);
        EXPECT_EQ(ListsRunning(), c.resumes) << "undo and redo resume; the movies and the panel resume when they end";
        // Opening the options drops the new game that was waiting; the other four commands leave
        // it on the board.
        EXPECT_EQ(board->mDeferredCommand, c.command == kOptionsCommand ? kBoardCommandNone : kBoardCommandNewGame);
    }
    EXPECT_EQ(controller->OnCommand(4242, 0), 0) << "not the controller's";
}

TEST_F(InputController, AReleaseOnABarButtonRoutesItsCommandToTheController) {
    OpenScreen();
    Click(ButtonPoint(kSecondMovieCommand));
    EXPECT_TRUE(Logged("second movie"));
}

TEST_F(InputController, WithAltHeldTheRulesButtonLeadsIntoTheNextRealWorldVideo) {
    OpenScreen();
    // The key stays down on the test machine until KeyUp, and the command looks at it when it
    // runs. Without it the same command would log the rules movie.
    session.KeyDown(VK_MENU);
    controller->SetVideoId(7002);
    EXPECT_EQ(controller->OnCommand(kRulesMovieCommand, 0), 1);
    EXPECT_EQ(controller->ChosenVideo(), 7003) << "the key after 7002";
    EXPECT_EQ(board->mPromptRequest, kAltPromptRequest);
    EXPECT_TRUE(ListsSuspended()) << "the prompt suspends everything";
    EXPECT_FALSE(Logged("rules movie"));
    session.KeyUp(VK_MENU);
}

TEST_F(InputController, TheLeaveButtonLeavesFromTheMessageLoop) {
    OpenScreen();
    // Opening the screen may have queued calls of its own, so the test counts from here rather
    // than from zero.
    const int32_t queued = gDeferredCalls.Count();
    EXPECT_EQ(controller->OnCommand(kLeaveCommand, 0), 1);
    // The second command is taken as well but finds a leave already posted and adds none.
    EXPECT_EQ(controller->OnCommand(kLeaveCommand, 0), 1);
    EXPECT_EQ(gDeferredCalls.Count(), queued + 1) << "one leave is posted";
    EXPECT_EQ(board->mDeferredCommand, kBoardCommandNone) << "nothing happens inside the handler";
    // Now the posted call does the leaving: it clears the posted mark, gives the board its main
    // menu command and moves the start state to pending.
    RunDeferredCalls();
    EXPECT_FALSE(controller->HasPostedLeave());
    EXPECT_EQ(board->mDeferredCommand, kBoardCommandMainMenu);
    EXPECT_EQ(game->StartState(), kStartStatePending);
    EXPECT_FALSE(game->AsksBeforeLeaving());
}

TEST_F(InputController, AScreenClosedWithTheLeavePendingTakesItOutOfTheQueue) {
    OpenScreen();
    const int32_t queued = gDeferredCalls.Count();
    controller->OnCommand(kLeaveCommand, 0);
    ASSERT_EQ(gDeferredCalls.Count(), queued + 1);
    // Destroying the controller must withdraw its posted call, or the queue would later call into
    // a dead object. The fixture's controller pointer is not used after this; only game is.
    module->Deactivate(); // the controller goes with the screen's panes
    EXPECT_EQ(gDeferredCalls.Count(), queued);
    RunDeferredCalls();
    EXPECT_EQ(game->StartState(), kStartStatePlaying) << "nobody asked to leave";
    EXPECT_TRUE(game->AsksBeforeLeaving());
}

// --- Clicks -----------------------------------------------------------------------------------

TEST_F(InputController, ClicksAreGatedByThePromptAndTheStartStateAndStopTheHilites) {
    OpenScreen();
    struct Case {
        const char* what;
        int32_t startState;
        int32_t promptRequest;
        int32_t taken; // 0: passed on to the layers, which hold nothing here
    };
    // The rows change one thing at a time: the start state alone is enough to take the click, and
    // so is a prompt request while the game is in play.
    const Case cases[] = {
        {"in play", kStartStatePlaying, kNoPromptRequest, 0},
        {"a leave or restart pending", kStartStatePending, kNoPromptRequest, 1},
        {"no game", kStartStateNoGame, kNoPromptRequest, 1},
        {"a prompt requested, in play", kStartStatePlaying, kAltPromptRequest, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        module->SetStartState(c.startState);
        board->mPromptRequest = c.promptRequest;
        // The hilite is started afresh for each row because the click of the row before ended it,
        // and the ASSERT makes sure there is something to stop.
        bar->HiliteButton(kOptionsCommand, 16000, {0, 0}, {10, 10}, 5000);
        ASSERT_TRUE(bar->FindButton(kOptionsCommand)->IsHiliting());
        EXPECT_EQ(controller->OnButtonDown({100, 100, 0}), c.taken);
        EXPECT_FALSE(bar->FindButton(kOptionsCommand)->IsHiliting()) << "every click stops the hilites";
    }
    board->mPromptRequest = kNoPromptRequest;
}

TEST_F(InputController, AClickWhileAModuleMoviePlaysStopsItFromTheMessageLoop) {
    OpenScreen();
    SaveMovie(16600);
    module->PlayMovie(16600);
    ASSERT_TRUE(module->IsMoviePlaying());
    // Both gates are now closed. If the prompt were asked first, the click would be taken without
    // stopping the movie, and the check after the deferred calls would catch that.
    board->mPromptRequest = kAltPromptRequest; // the movie comes first
    // The click only posts the stop, so the movie is not torn down while the handler is still on
    // the stack.
    EXPECT_EQ(controller->OnButtonDown({100, 100, 0}), 1);
    EXPECT_TRUE(module->IsMoviePlaying()) << "never stopped inside the click";
    RunDeferredCalls();
    EXPECT_FALSE(module->IsMoviePlaying());
    board->mPromptRequest = kNoPromptRequest;
}

// --- Bar presses ------------------------------------------------------------------------------

TEST_F(InputController, PressingABarButtonAndSlidingOffSuspendsAndResumesWithoutACommand) {
    OpenScreen();
    Press(ButtonPoint(kUndoCommand, {10, 18}));
    EXPECT_TRUE(ListsSuspended());
    EXPECT_TRUE(bar->FindButton(kUndoCommand)->LooksPressed());
    // The point lies 30 to the left of the button. The button keeps the mouse while it is held, so
    // leaving it resumes nothing yet; the release decides.
    Move(ButtonPoint(kUndoCommand, {-30, 18}));
    EXPECT_TRUE(ListsSuspended()) << "still held";
    Release(ButtonPoint(kUndoCommand, {-30, 18}));
    EXPECT_TRUE(ListsRunning());
    EXPECT_EQ(board->mCurrentPlayer, 1) << "no undo";

    // The same press again, this time released on the button, so the two outcomes stand side by
    // side: player 1 stays after sliding off, player 2 comes up after the undo.
    Press(ButtonPoint(kUndoCommand, {10, 18}));
    EXPECT_TRUE(ListsSuspended());
    Release(ButtonPoint(kUndoCommand, {10, 18}));
    EXPECT_EQ(board->mCurrentPlayer, 2) << "the undo ran";
    EXPECT_TRUE(ListsRunning()) << "the undo command resumes";
}

TEST_F(InputController, ABarButtonRefusesPressesOnlyWhileAMovieCoversItOrTheScreenIsLeft) {
    OpenScreen();
    SaveMovie(16600);
    TButtonBarButton& second = *bar->FindButton(kSecondMovieCommand);
    // In the button's own coordinates, since the calls below go straight to the button and not
    // through the root pane.
    const TMouseEvent onPicture{19, 18, 0};
    // The controller (and with it the bar) is hidden while a module movie plays; the button asks
    // the module itself all the same.
    module->PlayMovie(16600);
    ASSERT_TRUE(module->IsMoviePlaying());
    // Sets the lists running before the refused presses, so the ListsRunning check further down
    // can tell whether one of them suspended anything.
    board->ResumeEverything();
    EXPECT_EQ(second.HandleButtonDown(onPicture), 0) << "a movie plays";
    module->StopMovie(0);

    module->SetStartState(kStartStatePending);
    // The pending start state alone does not refuse a press; this flag does. It is cleared below
    // while the start state stays pending, and the next click is then accepted.
    board->mLeavePending = 1;
    EXPECT_EQ(second.HandleButtonDown(onPicture), 0) << "a leave is pending";
    // A refused press must not take the mouse either, or later moves and releases would go to a
    // button that was never pressed.
    EXPECT_EQ(gMouseTracker, nullptr);
    EXPECT_TRUE(ListsRunning()) << "a refused press suspends nothing";
    board->mLeavePending = 0;

    second.SetDisabled(true, false);
    EXPECT_EQ(second.HandleButtonDown(onPicture), 0) << "it shows disabled";
    second.SetDisabled(false, false);

    // A new game waiting to start (the options' Play! until the characters have greeted) takes the
    // press: the button looks enabled.
    Click(ButtonPoint(kSecondMovieCommand));
    EXPECT_TRUE(Logged("second movie")) << "a restart is pending";
    game->log.clear();
    module->SetStartState(kStartStateNoGame);
    Click(ButtonPoint(kSecondMovieCommand));
    EXPECT_TRUE(Logged("second movie")) << "a screen without a game still plays its movies";
}

// A press on a bar button while the movie prompt is up in any of its phases is the child's choice:
// the prompt ends as its own end would (the video not counted as seen, no video started later)
// and the button's command runs. Before, the press fell through to the screen and only moved the
// prompt on (started its video, or cut its closing animation short): the click was lost.
TEST_F(InputController, APressOnABarButtonEndsTheMoviePromptAndActs) {
    OpenScreen();
    // The clip exists, so a prompt that wrongly ran on could really start its video, and the check
    // that none started means something.
    SaveMovie(7003);
    struct Phase {
        const char* name;
        uint32_t runMs; // after the request
        int32_t state;
    };
    // The opening animation lasts 500 ms: after 0 ms only the request stands, after 100 ms the
    // animation is running, and after 600 ms the prompt waits.
    for (const Phase phase : {Phase{"requested, not yet shown", 0, kPromptNone}, Phase{"animating", 100, kPromptAnimating},
                              Phase{"waiting with its preview", 600, kPromptWaiting}}) {
        SCOPED_TRACE(phase.name);
        game->log.clear();
        controller->SetVideoId(7003);
        board->RequestMoviePrompt(kAltPromptRequest);
        Run(phase.runMs);
        ASSERT_EQ(board->mPromptRequest, kAltPromptRequest);
        ASSERT_EQ(board->mPromptState, phase.state);
        Click(ButtonPoint(kSecondMovieCommand));
        EXPECT_TRUE(Logged("second movie")) << "the button acted";
        // The test module only logs its movie, so no movie end comes to resume the lists; the test
        // does it in its place.
        board->ResumeEverything(); // as the movie's end does
        // The closing animation's 300 ms and the 3000 ms wait come to 3300 ms, so a video start
        // left pending would have happened by now.
        Run(3500);                 // the closing animation, and the 3 s the preview would have waited
        EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
        EXPECT_EQ(board->mPromptState, kPromptNone);
        EXPECT_TRUE(controller->VideoPane() == nullptr || !controller->VideoPane()->IsMoviePlaying()) << "no video started";
        EXPECT_TRUE(ListsRunning());
    }
    // While the prompt closes after its video the press acts too.
    game->log.clear();
    board->RequestMoviePrompt(kAltPromptRequest);
    Run(600);
    // Ends the prompt by hand from its waiting state, which starts the 300 ms closing animation;
    // the click that follows falls inside it.
    board->EndMoviePrompt(0);
    ASSERT_EQ(board->mPromptState, kPromptClosing);
    Click(ButtonPoint(kSecondMovieCommand));
    EXPECT_TRUE(Logged("second movie"));
    board->ResumeEverything();
    Run(500);
    EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
}

// --- Video choice -----------------------------------------------------------------------------

TEST_F(InputController, SetVideoIdKeepsAnIdWithinTheCatalogueAndOtherwiseTakesTheLowest) {
    OpenScreen();
    struct Case {
        int32_t given, chosen;
    };
    // Only the two ends of the range are tested, not membership: 7005 is kept although there is no
    // such video, while 6999, 7011 and 0 fall back to the lowest key.
    for (const Case c : {Case{7003, 7003}, Case{7010, 7010}, Case{7005, 7005}, Case{6999, 7001}, Case{7011, 7001}, Case{0, 7001},
                         Case{7001, 7001}}) {
        controller->SetVideoId(c.given);
        EXPECT_EQ(controller->ChosenVideo(), c.chosen) << "given " << c.given;
        EXPECT_EQ(controller->LowestVideo(), 7001);
        EXPECT_EQ(controller->HighestVideo(), 7010);
    }
}

TEST_F(InputController, NextVideoWalksTheCatalogueInOrderAndWraps) {
    OpenScreen();
    controller->SetVideoId(7002);
    std::vector<int32_t> seen;
    for (int i = 0; i < 5; ++i) {
        controller->NextVideo();
        seen.push_back(controller->ChosenVideo());
    }
    // Five steps over four keys: up to 7010, round to 7001, and on until 7003 comes a second time.
    EXPECT_EQ(seen, (std::vector<int32_t>{7003, 7010, 7001, 7002, 7003}));
    controller->SetVideoId(7005); // within the range, but no such video
    // With no place in the catalogue to go on from, the step takes the lowest key, not the next
    // higher one, 7010.
    controller->NextVideo();
    EXPECT_EQ(controller->ChosenVideo(), 7001);
}

TEST_F(InputController, TheFirstNextVideoDrawsAtRandom) {
    OpenScreen();
    const std::vector<int32_t> keys{7001, 7002, 7003, 7010};
    for (const uint32_t seed : {1u, 2u, 77u}) {
        // The seed is set twice: the first time to learn which index it draws, the second so that
        // the controller draws the same one. This holds only while the controller's choice is the
        // first draw after seeding.
        RandomSeedWith(seed);
        const int32_t index = RandomBelow(4);
        RandomSeedWith(seed);
        // A controller of its own, because the random draw happens only while no video has been
        // chosen yet; after that NextVideo walks the keys in order.
        TInputController fresh(Root(), game);
        EXPECT_EQ(fresh.ChosenVideo(), 0);
        fresh.NextVideo();
        EXPECT_EQ(fresh.ChosenVideo(), keys[size_t(index)]) << "seed " << seed;
        EXPECT_EQ(fresh.LowestVideo(), 7001);
        EXPECT_EQ(fresh.HighestVideo(), 7010);
    }
}

TEST_F(InputController, AnEmptyCatalogueDrawsNothingAndThePromptEndsWithoutAVideo) {
    OpenScreen({});
    controller->NextVideo();
    EXPECT_EQ(controller->ChosenVideo(), 0);
    // With no keys there is no range to fall back on, so the choice stays 0 and PrepareVideo has
    // nothing to make ready.
    controller->SetVideoId(7001);
    EXPECT_EQ(controller->ChosenVideo(), 0);
    controller->PrepareVideo();
    EXPECT_FALSE(controller->IsVideoReady());

    session.KeyDown(VK_MENU);
    controller->OnCommand(kRulesMovieCommand, 0);
    session.KeyUp(VK_MENU);
    // The prompt is requested even without a video to show. It runs its full course and ends by
    // itself, so the screen does not stay suspended.
    EXPECT_EQ(board->mPromptRequest, kAltPromptRequest);
    // The opening animation with 100 ms to spare, the three-second wait, and the closing animation
    // with 100 ms to spare: 4000 ms in all.
    Run(600 + 3000 + 400);
    EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
    EXPECT_EQ(board->mPromptState, kPromptNone);
    EXPECT_EQ(controller->VideoPane(), nullptr);
    EXPECT_TRUE(ListsRunning());
}

TEST_F(InputController, AMissingClipEndsThePromptAndPassesTheErrorOn) {
    OpenScreen();
    controller->SetVideoId(7002); // no 7002.avi
    // Sets up by hand what a prompt leaves behind at the moment it asks for its video, without
    // running its animation first.
    board->mPromptRequest = kAltPromptRequest;
    board->SuspendEverything();
    // The error reaches the caller, but the prompt is ended before it does; otherwise the lists
    // would stay suspended with nothing left to resume them.
    EXPECT_THROW(controller->PrepareVideo(), CFileException);
    EXPECT_FALSE(controller->IsVideoReady());
    // The pane is made before the clip is opened, so it exists here without a player until the
    // board closes it.
    ASSERT_NE(controller->VideoPane(), nullptr);
    EXPECT_EQ(controller->VideoPane()->Player(), nullptr);
    EXPECT_TRUE(ListsRunning()) << "the prompt's end resumes everything";
    EXPECT_EQ(board->mPromptState, kPromptClosing) << "the closing animation plays";
    controller->ShowVideo(); // nothing prepared: the prompt is ended again, nothing plays
    EXPECT_FALSE(controller->VideoPane()->IsMoviePlaying());
    Run(500);
    EXPECT_EQ(controller->VideoPane(), nullptr) << "the board's message closed the pane";
}

// --- A video from prompt to close ---------------------------------------------------------------

class InputControllerEndToEnd : public InputControllerFixture {};

TEST_F(InputControllerEndToEnd, AClickWhileThePromptWaitsPlaysTheVideoWhoseEndClosesThePrompt) {
    OpenScreen();
    SaveMovie(7003);
    // Alt and the rules button step on to the next key, so 7002 is set to have 7003 play.
    controller->SetVideoId(7002);
    session.KeyDown(VK_MENU);
    Click(ButtonPoint(kRulesMovieCommand));
    session.KeyUp(VK_MENU);
    ASSERT_EQ(controller->ChosenVideo(), 7003);
    EXPECT_EQ(board->mPromptRequest, kAltPromptRequest);
    Run(600); // the prompt animation (500 ms)
    ASSERT_EQ(board->mPromptState, kPromptWaiting);
    EXPECT_EQ(controller->VideoPane(), nullptr) << "made on first use";

    // A click on the screen during the wait starts the video at once.
    Click({100, 100});
    // The prompt has no phase of its own while the video plays; the suspended lists are what still
    // holds the screen.
    EXPECT_EQ(board->mPromptState, kPromptNone);
    ASSERT_NE(controller->VideoPane(), nullptr);
    TRealWorldVideoPane* videoPane = controller->VideoPane();
    EXPECT_TRUE(controller->IsVideoReady());
    EXPECT_TRUE(videoPane->IsMoviePlaying());
    EXPECT_TRUE(videoPane->IsVisibleFlag()) << "shown while it plays";
    EXPECT_EQ(videoPane->Rect(), TRect(420, 16, 420 + kMovieWidth, 16 + kMovieHeight)) << "the player sized it";
    EXPECT_EQ(videoPane->Parent(), controller);
    EXPECT_TRUE(ListsSuspended()) << "still suspended while the video plays";

    // Runs 700 ms for a clip of 600 ms. The lists resume as soon as the video ends, before the
    // closing animation is over.
    Run(kMovieFrames * 100 + 100); // the video ends
    EXPECT_TRUE(ListsRunning()) << "its end ended the prompt";
    EXPECT_EQ(controller->VideoPane(), nullptr) << "the board's message closed the pane";
    Run(400); // the closing animation
    EXPECT_EQ(board->mPromptState, kPromptNone);
    EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
}

TEST_F(InputControllerEndToEnd, AClickWhileTheVideoPlaysStopsItAndTheStopEndsThePrompt) {
    OpenScreen();
    SaveMovie(7001);
    controller->SetVideoId(7001);
    // The prompt is requested on the board itself, without the bar or Alt, so the video set above
    // is the one that plays.
    board->RequestMoviePrompt(1005033);
    // The video starts about 3500 ms in, after 500 ms of animation and the wait. At 3700 ms it has
    // played some 200 of its 600 ms, so the click below meets it running.
    Run(600 + 3000 + 100); // the animation, then the three seconds
    ASSERT_NE(controller->VideoPane(), nullptr);
    ASSERT_TRUE(controller->VideoPane()->IsMoviePlaying());
    // The lists run again right after the click: this stop acts at once, unlike the one for a
    // module movie, which waits for the deferred calls.
    Click({100, 100});
    EXPECT_TRUE(ListsRunning());
    Run(500);
    EXPECT_EQ(controller->VideoPane(), nullptr);
    EXPECT_EQ(board->mPromptRequest, kNoPromptRequest);
}

TEST_F(InputControllerEndToEnd, ClosingTheVideoPaneWhileItPlaysLeavesThePromptAloneAndTheScreenClosesCleanly) {
    OpenScreen();
    SaveMovie(7001);
    controller->SetVideoId(7001);
    board->RequestMoviePrompt(1005033);
    Run(600 + 3000 + 100);
    ASSERT_NE(controller->VideoPane(), nullptr);
    ASSERT_TRUE(controller->VideoPane()->IsMoviePlaying());
    // Closing the pane stops the player too, but unlike a click or the clip's own end this stop
    // must not reach the prompt, so the request is still there afterwards.
    controller->CloseVideoPane();
    EXPECT_EQ(controller->VideoPane(), nullptr);
    EXPECT_EQ(platform::OpenMciDeviceCount(), 0);
    EXPECT_EQ(board->mPromptRequest, 1005033) << "the close's stop did not end the prompt again";
    EXPECT_EQ(board->mPromptState, kPromptNone) << "no closing animation";

    // A screen that closes while a video plays takes the pane down with the controller.
    controller->PrepareVideo();
    controller->ShowVideo();
    ASSERT_TRUE(controller->VideoPane()->IsMoviePlaying());
    module.reset();
    EXPECT_EQ(platform::OpenMciDeviceCount(), 0);
    // Runs the loop once more with the module gone: messages or calls still queued for the player
    // or the pane must not reach the destroyed objects.
    Run(100);
}

} // namespace

} // namespace input_controller_test
