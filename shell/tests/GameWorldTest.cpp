// The game world: its four task lists and their intervals, its start and end, the library it
// opens, and the codes it can and cannot make modules of.

#include <gtest/gtest.h>

#include "engine/foundation/ResourceLibrary.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/Video.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/ViewAdapter.h"
#include "framework/CurrentUser.h"
#include "framework/WorldTaskLists.h"
#include "platform/user/Window.h"
#include "shell/ProgramSettings.h"
#include "shell/UserRoster.h"
#include "support/ShellFixture.h"

namespace {

// Counts its runs and writes its name into a shared log.
class CountingTask : public TListedTask {
public:
    CountingTask(char name, std::string* log) : TListedTask(0, false, false, nullptr), mName(name), mLog(log) {}
    int32_t Run() override {
        ++runs;
        *mLog += mName;
        return 1;
    }
    int runs = 0;

private:
    char mName;
    // Borrowed from the test and shared by its tasks, so the order of the letters is the order of
    // the runs. The string has to outlive the tasks.
    std::string* mLog;
};

// The engine host of the world's tests: only a main window for the requests to go to.
class WindowHost : public TEngineHost {
public:
    explicit WindowHost(HWND window) : mWindow(window) {}
    HWND MainWindow() const override { return mWindow; }
    CPalette* AppPalette() override { return &mPalette; }
    HBITMAP LoadBitmapResource(int32_t) override { return nullptr; }
    bool LoadString(uint32_t id, std::string& text) override { return platform::FindResourceString(id, &text); }
    void ReportException(CException&) override {}
    TMediaProbe* MediaProbe() override { return nullptr; }

private:
    HWND mWindow;
    CPalette mPalette;
};

// Members are destroyed in reverse order, and the declarations rely on it: the world goes first,
// while its settings and host still exist, and the installed host is withdrawn before the host
// object is freed. The world is also built before the constructor's body runs, so it gets its
// settings through SetSettings.
class GameWorldTest : public ShellTest {
protected:
    GameWorldTest() {
        WNDCLASS wc;
        wc.lpszClassName = "WorldMain";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
        RegisterClass(&wc);
        // The window has to exist before the host is made, since the host copies the handle once.
        main = CreateWindow("WorldMain", "main", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        host = std::make_unique<WindowHost>(main);
        installed = std::make_unique<ScopedEngineHost>(host.get());
        settings.Reset();
        settings.Read();
        world.SetSettings(&settings);
        SetChanneledSoundDevice(&device); // what the application hands the channels before the world starts
    }
    // This body runs before the members are destroyed, so the channels let go of the device while
    // it still exists.
    ~GameWorldTest() override { SetChanneledSoundDevice(nullptr); }
    // The activity requests posted to the main window, in order.
    std::vector<uint32_t> Requests() {
        std::vector<uint32_t> codes;
        MSG msg;
        // Each call empties the queue of these requests, so a second call sees only what was
        // posted since. The filter leaves other messages, such as WM_COMMAND, in place for the
        // test to fetch.
        while (PeekMessage(&msg, main, kActivityRequestMessage, kActivityRequestMessage, PM_REMOVE))
            codes.push_back(static_cast<uint32_t>(msg.lParam));
        return codes;
    }

    HWND main = nullptr;
    CNoSound device;
    std::unique_ptr<WindowHost> host;
    std::unique_ptr<ScopedEngineHost> installed;
    TProgramSettings settings;
    TGameWorld world;
};

TEST_F(GameWorldTest, ListsAreMadeWithTheirIntervalsAndPublishedWhileTheWorldLives) {
    EXPECT_EQ(gGameWorld, &world);
    EXPECT_EQ(world.TimerList().Interval(), 100);
    EXPECT_EQ(world.EventList().Interval(), 50);
    EXPECT_EQ(world.EntityList().Interval(), 100);
    EXPECT_EQ(world.PlayerList().Interval(), 0);
    EXPECT_EQ(WorldTaskLists().timers, &world.TimerList());
    EXPECT_EQ(WorldTaskLists().events, &world.EventList());
    EXPECT_EQ(WorldTaskLists().entities, &world.EntityList());
    EXPECT_EQ(WorldTaskLists().players, &world.PlayerList());
    // The suspension reaches the lists through the published pointers, not through the world
    // object.
    SuspendWorldTaskLists(true);
    EXPECT_TRUE(world.TimerList().IsSuspended() && world.EventList().IsSuspended() && world.EntityList().IsSuspended() &&
                world.PlayerList().IsSuspended());
    SuspendWorldTaskLists(false);
    EXPECT_FALSE(world.PlayerList().IsSuspended());
    {
        TGameWorld other;
        EXPECT_EQ(gGameWorld, &other);
    }
    // The second world's end clears the pointers and does not put the first one back, although
    // that one is still alive.
    EXPECT_EQ(gGameWorld, nullptr);
    EXPECT_EQ(WorldTaskLists().timers, nullptr);
}

TEST_F(GameWorldTest, StartOpensTheLibraryEntersTheListsInOrderAndAsksForTheMainMenu) {
    // The library has to be on the disk before Start, which opens it; planted later it would not
    // be counted below.
    PlantLibrary();
    RegisterTestModule(kMainMenuModule);
    world.Start();
    EXPECT_EQ(world.DataPath(), "C:\\Data\\");
    EXPECT_EQ(GetVideoBasePath(), "C:\\Data\\WinRes\\");
    EXPECT_EQ(LibraryCount(), 1);
    EXPECT_TRUE(HasResource('DATA', 1));
    EXPECT_EQ(SoundChannels().size(), 8u);
    EXPECT_EQ(SoundPool().size(), 4u);
    EXPECT_EQ(world.FrameTasks().Count(), 4);
    for (TTaskList* list : {&world.TimerList(), &world.EventList(), &world.EntityList(), &world.PlayerList()})
        EXPECT_TRUE(world.FrameTasks().Contains(list));
    // Start only posts the request for the main menu. The module is not made until someone handles
    // that message.
    EXPECT_EQ(Requests(), (std::vector<uint32_t>{kMainMenuModule}));
    ASSERT_NE(gUserRoster, nullptr);
    EXPECT_EQ(CurrentUser(), gUserRoster);
    EXPECT_EQ(gUserRoster->Names(), std::vector<std::string>{"Guest"});

    world.End();
    // The roster lives from Start to End and serves as the current user meanwhile, so pointers to
    // it must not be kept past End.
    EXPECT_EQ(gUserRoster, nullptr);
    EXPECT_EQ(CurrentUser(), nullptr);
    EXPECT_EQ(LibraryCount(), 0);
    EXPECT_TRUE(SoundPool().empty());
    EXPECT_EQ(world.FrameTasks().Count(), 0);
}

TEST_F(GameWorldTest, MissingLibraryLeavesTheWorldWithoutOneAndADamagedOneEndsTheStart) {
    RegisterTestModule(kMainMenuModule);
    world.Start();
    EXPECT_EQ(LibraryCount(), 0) << "no file: the world goes on";
    // Reading the requests here also removes them, so the empty queue checked after the failed
    // start cannot be blamed on this one.
    EXPECT_EQ(Requests(), (std::vector<uint32_t>{kMainMenuModule}));
    EXPECT_EQ(world.TakeStartFailure(), nullptr);
    world.End();

    ASSERT_TRUE(CreateFolderTree("C:\\Data"));
    // The file exists but begins with the letter n, not the byte 0x7F that opens an ELF file, so
    // this is a damaged library and not a missing one.
    platform::WriteHostFileAtomic(machine->HostPath("C:\\Data\\KESTREL.ELF"), std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', 'n'});
    EXPECT_THROW(world.Start(), CException);
    // The failure is both thrown and kept. Taking it hands it over and clears it, so the second
    // call gets null.
    EXPECT_NE(world.TakeStartFailure(), nullptr);
    EXPECT_EQ(world.TakeStartFailure(), nullptr) << "taken once";
    EXPECT_EQ(LibraryCount(), 0);
    EXPECT_TRUE(Requests().empty()) << "no main menu after a failed start";
}

TEST_F(GameWorldTest, ListsRunAtTheirIntervalsOnTheFramesTicks) {
    RegisterTestModule(kMainMenuModule);
    world.Start();
    std::string log;
    CountingTask timer('t', &log), event('e', &log), entity('n', &log), player('p', &log);
    world.TimerList().Add(&timer);
    world.EventList().Add(&event);
    world.EntityList().Add(&entity);
    world.PlayerList().Add(&player);
    std::vector<std::string> ticks;
    for (int tick = 0; tick < 16; ++tick) { // 400 ms of 25 ms frame ticks
        // The clock moves 25 ms before the lists run, so index 1 is 50 ms and index 3 is 100 ms.
        // In 400 ms an interval of 50 comes due 8 times and one of 100 comes due 4 times; the
        // players' interval of 0 is due at every tick, 16 times.
        session.Clock().Advance(25);
        log.clear();
        world.RunFrameTasks();
        ticks.push_back(log);
    }
    EXPECT_EQ(ticks[1], "ep");
    EXPECT_EQ(ticks[3], "tenp") << "all four lists due: they run in their order";
    EXPECT_EQ(timer.runs, 4);
    EXPECT_EQ(event.runs, 8);
    EXPECT_EQ(entity.runs, 4);
    EXPECT_EQ(player.runs, 16);
    // The tasks are locals and the lists were given their addresses, so they are taken out before
    // the test returns.
    world.TimerList().Remove(&timer);
    world.EventList().Remove(&event);
    world.EntityList().Remove(&entity);
    world.PlayerList().Remove(&player);
    world.End();
}

TEST_F(GameWorldTest, CodesWithoutAMakerAreRefusedBeforeTheModuleIsAsked) {
    RegisterTestModule(kMainMenuModule);
    RegisterTestModule(kGomokuModule);
    TViewAdapter adapter;
    world.Start();
    // Throws away the main menu request left by Start, so later checks see only what GoToActivity
    // posts.
    Requests();
    world.SwitchActivity(world.CreateModule(&adapter, kMainMenuModule));
    ASSERT_NE(gCurrentActivity, nullptr);

    // No module is registered for this code, and that is found out before the current module is
    // asked to leave.
    EXPECT_FALSE(world.GoToActivity(kMancalaModule));
    EXPECT_EQ(leaveAsked, 0) << "no save prompt for a switch that cannot happen";
    EXPECT_EQ(world.CreateModule(&adapter, kAdultSectionCode), nullptr);
    EXPECT_EQ(world.CreateModule(&adapter, kMancalaModule), nullptr);
    // A board's request for the grown-ups' section keeps the screen: the section's command goes
    // to the main window, no module is asked to leave or requested.
    EXPECT_TRUE(world.GoToActivity(kAdultSectionCode));
    EXPECT_EQ(leaveAsked, 0);
    EXPECT_EQ(Requests(), std::vector<uint32_t>{});
    MSG msg;
    // Requests has just been called and did not take this message, because it removes activity
    // requests only.
    ASSERT_TRUE(PeekMessage(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(LOWORD(msg.wParam), kCmdParentSection);

    mayLeave = false; // the child stays in the game
    EXPECT_FALSE(world.GoToActivity(kGomokuModule));
    EXPECT_EQ(leaveAsked, 1);
    // Quitting depends on the same answer from the current module as switching does: 0 while it
    // refuses, 1 once it agrees.
    EXPECT_EQ(world.MayQuit(), 0);
    mayLeave = true;
    EXPECT_TRUE(world.GoToActivity(kGomokuModule));
    // There is one request and not two, since the refused attempt before it posted nothing.
    EXPECT_EQ(Requests(), (std::vector<uint32_t>{kGomokuModule}));
    EXPECT_EQ(world.MayQuit(), 1);
    world.End();
}

} // namespace
