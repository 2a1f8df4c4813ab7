// A game screen on a headless machine with a view and real movie files: the rules movie plays over
// the screen and stops from the message loop when clicked or when it ends (never inside the pane's
// own handler); a movie that cannot start leaves the screen as it was; a screen deleted with a
// stop pending cancels it; the help commands' stop; and the whole round of a test module that
// opens, plays and stops a movie, saves, opens again from the save and leaves.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/Video.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/ModalPane.h"
#include "engine/stage/Scene.h"
#include "engine/stage/ViewAdapter.h"
#include "engine/stage/tests/support/NullEngineHost.h"
#include "entities/VOM.h"
#include "framework/ButtonBar.h"
#include "framework/GameModule.h"
#include "framework/InputController.h"
#include "platform/gdi/Gdi.h"
#include "platform/machine/DiskFile.h"
#include "platform/testing/MovieFixtures.h"
#include "platform/user/Messages.h"
#include "support/GameModuleFixture.h"
#include "support/ModalSteps.h"
#include "support/ModuleTestBoard.h"
#include "support/TeacherFixture.h"

namespace {

using framework_testing::AddBarPictures;
using framework_testing::FakeUser;
using framework_testing::InstallPictures;
using framework_testing::kFolder;
using framework_testing::kSavePath;
using framework_testing::ModuleTestBoard;
using framework_testing::RecordingScene;
using framework_testing::TestGameModule;
using framework_testing::TResourceList;
using framework_testing::TTestOnePlayerTeacher;

constexpr int kMovieWidth = 16;
constexpr int kMovieHeight = 8;
constexpr int kMovieFrames = 6; // 100 ms each
constexpr int32_t kRulesMovie = 16600;

using Host = stage_fixtures::NullEngineHost;

int32_t gAnswer = kSaveAnswerSave;
int32_t AnswerScripted(TGameModule&) { return gAnswer; }

class GameModuleEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        WNDCLASS wc;
        wc.lpszClassName = "GameModuleTestFrame";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
        ASSERT_NE(RegisterClass(&wc), 0);
        main = CreateWindow("GameModuleTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        ASSERT_TRUE(view.Create(main, RECT{0, 0, 640, 480}));
        adapter.SetView(&view);
        view.SetAdapter(&adapter);
        InstallVideoMessageHook();
        host.main = main;
        SetEngineHost(&host);
        scene.Start();
        PublishWorldTaskLists({&timers, &events, &entities, &players});

        SetVideoBasePath("C:\\DATA\\KESTREL.ELF");
        CreateDirectory("C:\\DATA", nullptr);
        platform::SafeSaveBytes("C:\\DATA\\16600.avi", movies::MovieBytes(kMovieWidth, kMovieHeight, kMovieFrames, true));
        TResourceList resources;
        AddBarPictures(resources, 16000);
        // The Nine Men's Morris save prompt: backdrop, stay, save and leave.
        resources.push_back({{kImgType, 15056}, framework_testing::ButtonPicture(15056, 133, 50)});
        for (int32_t id : {15057, 15058, 15059})
            resources.push_back({{kImgType, id}, framework_testing::ButtonPicture(id, 12, 8)});
        InstallPictures(resources);
        session.DispatchPending();
    }
    void TearDown() override {
        scene.End();
        DiscardDeferredCalls();
        PublishWorldTaskLists({});
        SetEngineHost(nullptr);
    }

    // A test module for the view whose board (made before the saved game is read) is attached to
    // the screen's CVOM and runs the framework's own suspend and resume.
    std::unique_ptr<TestGameModule> MakeModule() {
        auto module = std::make_unique<TestGameModule>(&adapter);
        module->beforeLoad = [](TestGameModule& m) {
            auto board = std::make_unique<ModuleTestBoard>(&m);
            board->passOn = true;
            m.board = std::move(board);
        };
        module->afterOpen = [](TestGameModule& m) { m.board->Attach(m.GetVOM(), m.AnimLayer(), 0, 0, 0, 0, 0); };
        return module;
    }
    // Makes a module and switches to it as the world does; the scene owns it.
    TestGameModule& SwitchTo() {
        auto module = MakeModule();
        TestGameModule& made = *module;
        scene.SwitchActivity(std::move(module));
        return made;
    }
    static ModuleTestBoard& BoardOf(TestGameModule& m) { return static_cast<ModuleTestBoard&>(*m.GetBoard()); }
    bool ListsSuspended() {
        return timers.IsSuspended() && events.IsSuspended() && entities.IsSuspended() && players.IsSuspended();
    }
    bool ListsRunning() {
        return !timers.IsSuspended() && !events.IsSuspended() && !entities.IsSuspended() && !players.IsSuspended();
    }
    // The activity the scene was last asked to go to, from the main window's queue (0: none).
    uint32_t RequestedActivity() {
        MSG msg;
        uint32_t code = 0;
        while (PeekMessage(&msg, main, kActivityRequestMessage, kActivityRequestMessage, PM_REMOVE))
            code = uint32_t(msg.lParam);
        return code;
    }

    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    Host host;
    HWND main = nullptr;
    CWXView view;
    TViewAdapter adapter;
    RecordingScene scene;
    TTaskList frame;
    TTaskList timers{100, false, false, &frame};
    TTaskList events{50, false, false, &frame};
    TTaskList entities{100, false, false, &frame};
    TTaskList players{0, false, false, &frame};
    FakeUser user{kFolder};
};

TEST_F(GameModuleEndToEnd, TheRulesMoviePlaysOverTheScreenWithEverythingSuspended) {
    TestGameModule& m = SwitchTo();
    m.PlayRulesMovie();
    ASSERT_TRUE(m.IsMoviePlaying());
    TModuleMoviePane* pane = m.MoviePane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->Tag(), kModuleMoviePaneTag);
    EXPECT_EQ(pane->Parent(), m.RootPane());
    EXPECT_TRUE(pane->IsMoviePlaying());
    EXPECT_EQ(pane->Player()->FileName(), "C:\\DATA\\16600.avi");
    EXPECT_FALSE(m.GetInputController()->IsVisibleFlag());
    EXPECT_TRUE(ListsSuspended());
    // A second request while one plays changes nothing.
    m.PlaySecondMovie();
    EXPECT_EQ(m.MoviePane(), pane);
}

TEST_F(GameModuleEndToEnd, AClickOnTheMovieStopsItFromTheMessageLoopNotInsideTheHandler) {
    TestGameModule& m = SwitchTo();
    m.PlayRulesMovie();
    TModuleMoviePane* pane = m.MoviePane();
    ASSERT_NE(pane, nullptr);
    TPaneRef alive(pane);
    EXPECT_EQ(pane->OnButtonDown(TMouseEvent{}), 1);
    EXPECT_EQ(alive.Get(), pane) << "the pane outlives its own click";
    EXPECT_TRUE(m.IsMoviePlaying());
    pane->OnButtonDown(TMouseEvent{}); // a second click posts no second stop

    RunDeferredCalls();
    EXPECT_EQ(alive.Get(), nullptr);
    EXPECT_FALSE(m.IsMoviePlaying());
    EXPECT_EQ(m.MoviePane(), nullptr);
    EXPECT_TRUE(m.GetInputController()->IsVisibleFlag());
    EXPECT_TRUE(ListsRunning());
    EXPECT_EQ(BoardOf(m).suspends, 1);
    EXPECT_EQ(BoardOf(m).resumes, 1);
}

TEST_F(GameModuleEndToEnd, TheMoviesEndStopsItFromTheMessageLoop) {
    TestGameModule& m = SwitchTo();
    m.PlayRulesMovie();
    session.RunFor(kMovieFrames * 100 + 200); // the end notice goes through the view
    EXPECT_TRUE(m.IsMoviePlaying()) << "the stop waits for the message loop";
    RunDeferredCalls();
    EXPECT_FALSE(m.IsMoviePlaying());
    EXPECT_EQ(m.MoviePane(), nullptr);
    EXPECT_TRUE(ListsRunning());
}

TEST_F(GameModuleEndToEnd, AMovieThatCannotStartLeavesTheScreenAsItWas) {
    TestGameModule& m = SwitchTo();
    m.SetMovieIds(16601, 0); // no such file
    EXPECT_THROW(m.PlayRulesMovie(), CFileException);
    EXPECT_FALSE(m.IsMoviePlaying());
    EXPECT_EQ(m.MoviePane(), nullptr);
    EXPECT_EQ(m.RootPane()->FindByTag(kModuleMoviePaneTag), nullptr);
    EXPECT_TRUE(m.GetInputController()->IsVisibleFlag());
    EXPECT_TRUE(ListsRunning());
    EXPECT_EQ(BoardOf(m).suspends, BoardOf(m).resumes);
    // Movie id 0 is no movie at all.
    m.PlaySecondMovie();
    EXPECT_FALSE(m.IsMoviePlaying());
}

TEST_F(GameModuleEndToEnd, AModuleDeletedWithAStopPendingCancelsIt) {
    auto module = MakeModule();
    module->OnBeforeActivate();
    module->OpenScreen();
    module->PlayRulesMovie();
    module->MoviePane()->OnKeyDown(TKeyEvent{});
    module->OnDeactivated();
    module.reset();
    EXPECT_NO_THROW(RunDeferredCalls()); // the sanitizer build sees any use of the deleted module
}

TEST_F(GameModuleEndToEnd, TheHelpCommandsStopTheMoviesFromTheMessageLoop) {
    StopGameModuleMovies(); // no game screen: nothing
    TestGameModule& m = SwitchTo();
    m.PlayRulesMovie();
    StopGameModuleMovies();
    EXPECT_TRUE(m.IsMoviePlaying());
    RunDeferredCalls();
    EXPECT_FALSE(m.IsMoviePlaying());
}

TEST_F(GameModuleEndToEnd, LeavingStopsTheMovieAtOnce) {
    TestGameModule& m = SwitchTo();
    m.PlayRulesMovie();
    user.SetSignedIn(false);
    EXPECT_TRUE(m.CanLeave());
    EXPECT_FALSE(m.IsMoviePlaying());
    EXPECT_EQ(m.MoviePane(), nullptr);
}

// Without a scripted runner the game's own save prompt asks over the input controller; S saves.
TEST_F(GameModuleEndToEnd, TheGamesOwnSavePromptAsksOverTheControllerAndSSaves) {
    ScopedModalMessagePump pump(&RunModalStep);
    TestGameModule& m = SwitchTo();
    BoardOf(m).inProgress = 1;
    TPane* prompt = nullptr;
    gModalSteps = {[&] { prompt = gModalPane; }, [&] { gModalPane->OnKeyDown(TKeyEvent{'S', 0}); }};
    EXPECT_EQ(m.PromptToSave(), 1);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(m.SaveAnswer(), kSaveAnswerSave);
    EXPECT_EQ(gModalPane, nullptr);
    const std::vector<uint8_t> bytes = platform::ReadWholeFile(kSavePath);
    ASSERT_GT(bytes.size(), framework_testing::kBoardFlagOffset);
    EXPECT_EQ(bytes[framework_testing::kBoardFlagOffset], 1);
    gModalSteps.clear();
    DeleteClosedModalPanes();
}

// The round of the issue: open, play and stop a movie, save on leaving, open again from the save,
// and leave through the Leave button once the characters are done.
TEST_F(GameModuleEndToEnd, OpensPlaysAndStopsAMovieSavesLoadsAndLeaves) {
    ScopedSavePromptRunner runner(AnswerScripted);
    TestGameModule& first = SwitchTo();
    first.record = TLevelRecord{4, 1, 1, 0, 9};
    ModuleTestBoard& firstBoard = BoardOf(first);
    firstBoard.inProgress = 1;
    firstBoard.mGameInProgress = 1;
    firstBoard.history.moves = {3, 1, 4};

    first.PlayRulesMovie();
    ASSERT_TRUE(first.IsMoviePlaying());
    first.MoviePane()->OnButtonDown(TMouseEvent{});
    RunDeferredCalls();
    ASSERT_FALSE(first.IsMoviePlaying());

    // The world switches to a new screen: the child is asked and saves with the board.
    gAnswer = kSaveAnswerSave;
    ASSERT_TRUE(scene.CanClose());
    ASSERT_TRUE(platform::FileExists(kSavePath));
    TestGameModule& second = SwitchTo();
    EXPECT_EQ(CurrentGameModule(), &second);
    EXPECT_EQ(second.record, (TLevelRecord{4, 1, 1, 0, 9}));
    EXPECT_EQ(second.loadedBoardFlag, 1);
    EXPECT_EQ(BoardOf(second).history.moves, (std::vector<int32_t>{3, 1, 4}));
    EXPECT_EQ(BoardOf(second).mGameInProgress, 1);
    EXPECT_EQ(second.GetVOM()->VOMFlag(), 1);
    EXPECT_NE(second.FindButtonBar(), nullptr);

    // The Leave button: saved (the child chose to save again), the board announces the game state
    // and the main menu is asked for once the screen's CVOM is idle.
    TTestOnePlayerTeacher teacher(second.GetVOM());
    BoardOf(second).mTeacher = &teacher;
    BoardOf(second).inProgress = 1;
    second.RequestLeave(kBoardCommandMainMenu);
    EXPECT_EQ(second.StartState(), kStartStatePending);
    EXPECT_EQ(BoardOf(second).mLeavePending, 1);
    for (int i = 0; i < 10; ++i) {
        session.Clock().Advance(50);
        frame.Run();
    }
    EXPECT_EQ(RequestedActivity(), uint32_t('MMOD'));
    EXPECT_EQ(BoardOf(second).mDeferredCommand, kBoardCommandNone);
    BoardOf(second).mTeacher = nullptr;
}

} // namespace
