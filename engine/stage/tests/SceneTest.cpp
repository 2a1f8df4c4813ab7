// The scene controller and its activities: the order of the hooks in a switch, refusals, an
// exception during a switch bringing the old screen back, requests through the main window, and
// the frame task list.

#include "engine/stage/Scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/foundation/Dib.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/SystemInfo.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"

namespace scene_test {

namespace {

// Shared by the activities and the scene, because an activity's last entry, "deleted", has to
// outlive the activity that writes it. The tests clear it just before the step they check, so an
// expected list holds the hooks of that step alone.
std::vector<std::string> gLog;

// Undoes the packing of a four-letter code, highest byte first: 'GAME' is 0x47414D45 and gives
// 'G', 'A', 'M', 'E'. The log entries and the failure traces can then be read as text.
std::string CodeName(uint32_t code) { return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)}; }

// An activity that logs its hooks; each hook can be told to refuse or throw.
class LoggedActivity : public TActivity {
public:
    LoggedActivity(TViewAdapter* host, uint32_t code) : TActivity(host, code), name(CodeName(code)) {}
    ~LoggedActivity() override { Log("deleted"); }

    // The comma logs the question first and then yields the flag, so a refusal leaves its entry
    // too.
    bool CanActivate() override { return Log("CanActivate"), canActivate; }
    bool CanLeave() override { return Log("CanLeave"), canLeave; }
    void OnBeforeActivate() override { Log("OnBeforeActivate"); }
    // Logs before throwing, so a failed opening still shows that the hook was reached. A throw
    // here comes after the old screen has been closed, which is the hard case for a switch.
    void OnScreenOpened() override {
        Log("OnScreenOpened");
        if (throwOnOpen)
            throw CResourceException("the screen's picture is missing");
    }
    void OnActivated() override { Log("OnActivated"); }
    void OnAfterActivate() override { Log("OnAfterActivate"); }
    // One flag makes both this hook and OnDeactivated throw, so leaving a screen has to get past a
    // failure at either of them.
    void OnScreenClosing() override {
        Log("OnScreenClosing");
        if (throwOnClose)
            throw CException("closing failed");
    }
    void OnDeactivated() override {
        Log("OnDeactivated");
        if (throwOnClose)
            throw CException("deactivation failed");
    }
    // Ignores the size it is offered. The fixture's view starts at 320 by 200, so a client width
    // of 640 after a switch can only come from this answer.
    TExtent GetScreenSize(TExtent) override { return {640, 480}; }
    // Returns 1 whatever the id is; the test expects this very value back from the root pane's
    // RouteCommand, which shows that the result travels back as well as the command.
    int32_t OnCommand(int32_t id, int32_t) override { return Log("command " + std::to_string(id)), 1; }
    // Builds the palette from one number: null when colour is 0, otherwise black everywhere except
    // entry 10.
    std::unique_ptr<TPaletteRecord> LoadScreenPalette() override {
        if (!colour)
            return nullptr;
        auto record = std::make_unique<TPaletteRecord>();
        for (int i = 0; i < 256; ++i)
            record->entries[i] = {0, 0, 0, 0};
        // The lowest byte goes in first and the entries start with blue: 0x00336699 is stored as
        // 0x99, 0x66, 0x33 and is expected on the display as red 0x33, green 0x66, blue 0x99.
        // Entry 10 is the first one after the ten static colours at the low end, so the system's
        // own colours don't cover it.
        record->entries[10] = {uint8_t(colour), uint8_t(colour >> 8), uint8_t(colour >> 16), 0};
        record->count = 256;
        return record;
    }

    std::string name;
    bool canActivate = true;
    bool canLeave = true;
    bool throwOnOpen = false;
    bool throwOnClose = false;
    // Red, green and blue from the high byte down, as in 0x00RRGGBB. 0 means that the activity has
    // no palette at all, so black can't be asked for this way.
    uint32_t colour = 0;

private:
    void Log(const std::string& what) { gLog.push_back(name + " " + what); }
};

// The game world: makes logged activities from their codes, 'ADLT' names none.
class TestScene : public TSceneController {
public:
    // The flags are set before the activity is handed over, because CanActivate is the first hook
    // of a switch and would be missed by a later change. A null result is passed on to
    // SwitchActivity, which has to take it as "stay where you are".
    std::unique_ptr<TActivity> CreateActivity(TViewAdapter* host, uint32_t code) override {
        if (code == 'ADLT')
            return nullptr;
        auto activity = std::make_unique<LoggedActivity>(host, code);
        if (code == 'FAIL')
            activity->throwOnOpen = true;
        if (code == 'NOPE')
            activity->canActivate = false;
        return activity;
    }
    // The scene's own entries carry no activity name, which keeps them apart from the hooks of a
    // screen.
    void OnStart() override { gLog.push_back("OnStart"); }
    void OnEnd() override { gLog.push_back("OnEnd"); }
};

class StageView : public CWXView {};

// The application's main window: carries out screen requests as the main frame does.
class SceneTest : public ::testing::Test, public TEngineHost {
protected:
    // The order counts: the window class before the window, the main window before the view that
    // is its child, and the view, adapter and host before Start, so that the scene starts with all
    // of them in place.
    void SetUp() override {
        gLog.clear();
        WNDCLASS wc;
        wc.lpszClassName = "SceneTestFrame";
        // The handler captures the fixture, so the window must not get messages once the fixture
        // is gone. A request carries the activity's code in its lParam; view and adapter are tied
        // to each other before the scene carries it out, because the switch hands the new root
        // pane to the view through the adapter.
        wc.lpfnWndProc = [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
            if (m == kActivityRequestMessage) {
                adapter.SetView(&view);
                view.SetAdapter(&adapter);
                scene.OnActivityRequest(&adapter, uint32_t(l));
                return 0;
            }
            return DefWindowProc(h, m, w, l);
        };
        ASSERT_NE(RegisterClass(&wc), 0);
        main = CreateWindow("SceneTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        ASSERT_TRUE(view.Create(main, RECT{0, 0, 320, 200}));
        adapter.SetView(&view);
        host.emplace(this);
        scene.Start();
    }
    // Also runs after tests that have already ended the scene, so End has to bear a second call.
    // The log is cleared last because End writes to it.
    void TearDown() override {
        scene.End();
        gLog.clear();
    }
    // Null when there is no current activity and also when it is of another class, so tests that
    // can't be sure assert on it before using it.
    LoggedActivity* Current() { return dynamic_cast<LoggedActivity*>(gCurrentActivity); }
    // Hands over a null activity as it is when the code names none; the refusal test depends on
    // that.
    void SwitchTo(uint32_t code) { scene.SwitchActivity(scene.CreateActivity(&adapter, code)); }

    HWND MainWindow() const override { return main; }
    CPalette* AppPalette() override { return &palette; }
    // From here on the host has nothing to offer: no bitmaps, no strings, no media probe. Reported
    // exceptions are dropped, so a test sees a failure only when it is thrown through the call it
    // makes.
    HBITMAP LoadBitmapResource(int32_t) override { return nullptr; }
    bool LoadString(uint32_t, std::string&) override { return false; }
    void ReportException(CException&) override {}
    TMediaProbe* MediaProbe() override { return nullptr; }

    // Members are destroyed from the last to the first: the scene goes while host, adapter and
    // view still exist, and the session, declared first, outlives the windows and everything drawn
    // on them.
    platform::HeadlessSession session;
    CPalette palette;
    HWND main = nullptr;
    StageView view;
    TViewAdapter adapter;
    std::optional<ScopedEngineHost> host;
    TestScene scene;
};

TEST_F(SceneTest, ASwitchRunsTheHooksInOrderAndHandsTheRootPaneToTheView) {
    EXPECT_EQ(gCurrentScene, &scene);
    RECT box;
    // Leaves the whole view waiting to be painted. If nothing is left to update after the switch,
    // the painting was done inside it and not put off to a later message.
    InvalidateRect(view.Window(), nullptr, TRUE);
    gLog.clear();
    SwitchTo('MMOD');
    EXPECT_FALSE(GetUpdateRect(view.Window(), &box, FALSE)) << "the new screen was painted before the switch returned";
    EXPECT_EQ(gLog, (std::vector<std::string>{"MMOD CanActivate", "MMOD OnBeforeActivate", "MMOD OnScreenOpened",
                                              "MMOD OnActivated", "MMOD OnAfterActivate"}))
        << "the first screen is only activated";
    LoggedActivity* menu = Current();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsActive());
    ASSERT_NE(menu->RootPane(), nullptr);
    EXPECT_EQ(adapter.RootPane(), menu->RootPane());
    // The root pane covers the full size given by GetScreenSize, starts at the origin and carries
    // the activity's code as its tag.
    EXPECT_EQ(menu->RootPane()->Rect(), TRect(0, 0, 640, 480));
    EXPECT_EQ(menu->RootPane()->Tag(), uint32_t('MMOD'));
    RECT client;
    GetClientRect(view.Window(), &client);
    EXPECT_EQ(client.right, 640) << "the view was given the screen's size";

    gLog.clear();
    EXPECT_EQ(menu->RootPane()->RouteCommand(12, 0), 1);
    EXPECT_EQ(gLog, std::vector<std::string>{"MMOD command 12"}) << "the root's commands reach the activity";

    gLog.clear();
    SwitchTo('GAME');
    // The new screen is asked before the old one is touched, so a refusal costs nothing. The old
    // one is deleted only after the new one is fully active, because until then it may be needed
    // again.
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"GAME CanActivate", "MMOD OnScreenClosing", "MMOD OnDeactivated", "GAME OnBeforeActivate",
                                        "GAME OnScreenOpened", "GAME OnActivated", "GAME OnAfterActivate", "MMOD deleted"}));
    EXPECT_EQ(Current()->name, "GAME");
    EXPECT_EQ(adapter.RootPane(), Current()->RootPane());
}

TEST_F(SceneTest, ARefusedOrUnknownScreenLeavesTheCurrentOneUntouched) {
    SwitchTo('MMOD');
    LoggedActivity* menu = Current();
    // Kept to tell the same pane from a newly built one: a refused switch must not even rebuild
    // the root.
    TPane* root = menu->RootPane();
    struct Case {
        uint32_t code;
        std::vector<std::string> log;
    };
    // The two cases stop at different points: 'NOPE' is made, asked and deleted, which logs two
    // entries, while 'ADLT' never becomes an activity and logs nothing.
    const Case cases[] = {{'NOPE', {"NOPE CanActivate", "NOPE deleted"}}, {'ADLT', {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CodeName(c.code));
        gLog.clear();
        SwitchTo(c.code);
        EXPECT_EQ(gLog, c.log);
        EXPECT_EQ(gCurrentActivity, menu);
        EXPECT_TRUE(menu->IsActive());
        EXPECT_EQ(menu->RootPane(), root);
        EXPECT_EQ(adapter.RootPane(), root);
    }
}

TEST_F(SceneTest, AnExceptionDuringASwitchBringsTheOldScreenBack) {
    SwitchTo('MMOD');
    LoggedActivity* menu = Current();
    gLog.clear();
    EXPECT_THROW(SwitchTo('FAIL'), CResourceException);
    // The old screen is already closed when the new one throws. The new one gets its closing hook
    // twice here, so that hook must bear repeated calls, and it is deleted before the old screen
    // goes through its activation hooks again. The old one isn't asked CanActivate a second time,
    // and the exception reaches the caller only after all this.
    EXPECT_EQ(gLog,
              (std::vector<std::string>{"FAIL CanActivate", "MMOD OnScreenClosing", "MMOD OnDeactivated", "FAIL OnBeforeActivate",
                                        "FAIL OnScreenOpened", "FAIL OnScreenClosing", "FAIL OnScreenClosing",
                                        "FAIL OnDeactivated", "FAIL deleted", "MMOD OnBeforeActivate", "MMOD OnScreenOpened",
                                        "MMOD OnActivated", "MMOD OnAfterActivate"}));
    EXPECT_EQ(gCurrentActivity, menu);
    EXPECT_TRUE(menu->IsActive());
    ASSERT_NE(menu->RootPane(), nullptr);
    EXPECT_EQ(adapter.RootPane(), menu->RootPane()) << "the view shows the old screen again";

    gLog.clear();
    scene.End();
    EXPECT_EQ(gCurrentActivity, nullptr);
    EXPECT_EQ(gCurrentScene, nullptr);
    EXPECT_EQ(adapter.RootPane(), nullptr);
    // Only the last entry is compared, because End first closes the current screen and that logs
    // hooks of its own.
    EXPECT_EQ(gLog.back(), "OnEnd");
}

TEST_F(SceneTest, TheFirstScreenFailingLeavesNoScreen) {
    // With no earlier screen there is nothing to bring back: the exception still comes out, and
    // neither the current activity nor the view's root may be left pointing at the failed one.
    EXPECT_THROW(SwitchTo('FAIL'), CResourceException);
    EXPECT_EQ(gCurrentActivity, nullptr);
    EXPECT_EQ(adapter.RootPane(), nullptr);
}

TEST_F(SceneTest, RequestsArePostedAndCarriedOutInOrderUnlessTheScreenRefusesToBeLeft) {
    EXPECT_TRUE(scene.CanClose()) << "no screen yet";
    // True means that the request was accepted and posted to the main window, not that the switch
    // has happened; that takes DispatchPending, which brings the message to the window procedure
    // set in SetUp.
    EXPECT_TRUE(scene.GoToActivity('MMOD'));
    EXPECT_EQ(gCurrentActivity, nullptr) << "never on the spot";
    session.DispatchPending();
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->name, "MMOD");

    EXPECT_TRUE(scene.GoToActivity('GAM1'));
    EXPECT_TRUE(scene.GoToActivity('GAM2'));
    gLog.clear();
    session.DispatchPending();
    EXPECT_EQ(Current()->name, "GAM2");
    // The final screen alone would also fit a queue that dropped the first request. One deletion
    // of GAM1 proves that it was made and then replaced.
    EXPECT_EQ(std::count(gLog.begin(), gLog.end(), "GAM1 deleted"), 1) << "both switches ran, in order";

    // Leaving, closing and exiting all ask the current screen, and the refusal comes at once,
    // before a message is posted.
    Current()->canLeave = false;
    gLog.clear();
    EXPECT_FALSE(scene.GoToActivity('MMOD'));
    EXPECT_FALSE(scene.CanClose());
    EXPECT_FALSE(scene.RequestExit());
    EXPECT_EQ(session.DispatchPending(), 0) << "nothing posted";
    EXPECT_EQ(Current()->name, "GAM2");

    Current()->canLeave = true;
    EXPECT_TRUE(scene.RequestExit());
    MSG msg;
    // Taken from the queue instead of dispatched, so that the exit command can be read and doesn't
    // reach the window procedure.
    ASSERT_TRUE(PeekMessage(&msg, main, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(msg.wParam, kAppExitCommand);
}

TEST_F(SceneTest, ClosingExceptionsAreSwallowedSoAScreenCanAlwaysEnd) {
    SwitchTo('MMOD');
    // Failures while closing are treated differently from failures while opening: an exception
    // that got out of SwitchTo or End here would fail the test, whereas an opening failure is
    // passed on to the caller.
    Current()->throwOnClose = true;
    gLog.clear();
    SwitchTo('GAME');
    EXPECT_EQ(Current()->name, "GAME");
    Current()->throwOnClose = true;
    scene.End();
    EXPECT_EQ(gCurrentActivity, nullptr);
    EXPECT_EQ(gLog.back(), "OnEnd");
}

// A screen's colours become the application palette: the display shows them and every drawing
// DIB's colour table takes them. A screen without colours leaves the static colours with black
// between them.
TEST_F(SceneTest, TheActivitysColoursBecomeTheApplicationPalette) {
    // Set before the DIB is made, because the test needs the kind that CreateDrawDib gives here: a
    // CDibDraw, whose memory DC lets the colour table be read back.
    platform::SetWindowsVersion(platform::WindowsClass::Windows95);
    ForgetDrawDibClass();
    const std::unique_ptr<CDib> dib = CreateDrawDib(TExtent(2, 2), 8, kDibIdentity, &palette);
    auto* draw = dynamic_cast<CDibDraw*>(dib.get());
    ASSERT_NE(draw, nullptr);
    struct Case {
        // The case without colours stands between two with colours, so entry 10 must go from the
        // first colour to black and then to the last one; a palette left over from the screen
        // before would show.
        uint32_t code;
        uint32_t colour; // 0: no palette
        platform::RGBColor shown;
    } cases[] = {{'PALT', 0x00336699, {0x33, 0x66, 0x99}}, {'NONE', 0, {0, 0, 0}}, {'AGAN', 0x00102030, {0x10, 0x20, 0x30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(CodeName(c.code));
        // Made directly and not through CreateActivity, because the colour has to be set before
        // the switch asks for the palette.
        auto activity = std::make_unique<LoggedActivity>(&adapter, c.code);
        activity->colour = c.colour;
        scene.SwitchActivity(std::move(activity));
        ASSERT_NE(palette.GetSafeHandle(), nullptr);
        PALETTEENTRY entry{};
        palette.GetPaletteEntries(10, 1, &entry);
        EXPECT_EQ((platform::RGBColor{entry.peRed, entry.peGreen, entry.peBlue}), c.shown);
        EXPECT_EQ(platform::HardwarePalette()[10], c.shown) << "the display shows the screen's colours";
        RGBQUAD table[256];
        ASSERT_EQ(GetDIBColorTable(draw->MemoryDC(), 0, 256, table), 256u);
        EXPECT_EQ((platform::RGBColor{table[10].rgbRed, table[10].rgbGreen, table[10].rgbBlue}), c.shown)
            << "the drawing DIB's colours were refreshed";
        EXPECT_EQ((platform::RGBColor{table[255].rgbRed, table[255].rgbGreen, table[255].rgbBlue}),
                  (platform::RGBColor{255, 255, 255}))
            << "the static colours stay";
        EXPECT_EQ(Current()->Palette() != nullptr, c.colour != 0);
    }
    ForgetDrawDibClass();
}

TEST_F(SceneTest, SceneTasksJoinTheRunningControllersFrameList) {
    // Counts in the test's own variable, because the controller owns the task and deletes it; the
    // task can't be read afterwards. Run returns 1 to stay and 0 to be dropped: the first run
    // makes 1 and stays, the second makes 2 and goes.
    struct Counting : TSceneTask {
        explicit Counting(int& runs) : runs(runs) {}
        int32_t Run() override { return ++runs < 2 ? 1 : 0; }
        int& runs;
    };
    int runs = 0;
    // The pointer isn't kept, since the constructor itself joins the running controller's list and
    // the list takes ownership.
    new Counting(runs);
    EXPECT_EQ(scene.FrameTasks().Count(), 1);
    scene.RunFrameTasks();
    scene.RunFrameTasks();
    scene.RunFrameTasks();
    EXPECT_EQ(runs, 2) << "the second run dropped the owned task";
    EXPECT_EQ(scene.FrameTasks().Count(), 0);
    scene.End();
    // The base constructor throws, so no task exists and the memory from new is given back by the
    // language.
    EXPECT_THROW(new Counting(runs), CException) << "no running controller";
}

TEST(SceneLifecycleTest, EndWithoutAScreenOnlyEndsAndAFailedStartEnds) {
    platform::HeadlessSession session;
    gLog.clear();
    TestScene scene;
    EXPECT_TRUE(scene.CanClose());
    scene.Start();
    scene.End();
    EXPECT_EQ(gLog, (std::vector<std::string>{"OnStart", "OnEnd"}));
    EXPECT_EQ(gCurrentScene, nullptr);

    // Its OnStart throws without logging, so the one expected entry, "OnEnd", shows that Start
    // ends the scene itself before it lets the exception out.
    struct Failing : TestScene {
        void OnStart() override { throw CException("no library"); }
    } failing;
    gLog.clear();
    EXPECT_THROW(failing.Start(), CException);
    EXPECT_EQ(gCurrentScene, nullptr);
    EXPECT_EQ(gLog, std::vector<std::string>{"OnEnd"});
    gLog.clear();
}

} // namespace

} // namespace scene_test
