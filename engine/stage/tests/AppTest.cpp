// The engine application: start-up and shut-down, the hooks of its message loop (deferred calls,
// the no-input timers, the sound service), exception reporting, the palette, the application
// exception's message and the cursor helpers.

#include "engine/stage/App.h"

#include <gtest/gtest.h>

#include "engine/foundation/Dib.h"
#include "engine/foundation/GdiHelpers.h"
#include "engine/foundation/LoaderRegistry.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/PictureSource.h"
#include "engine/foundation/Purger.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Splash.h"
#include "engine/stage/tests/support/EngineAppFixture.h"
#include "platform/base/Resources.h"
#include "platform/gdi/Display.h"
#include "platform/user/Cursor.h"

using namespace enginetest;

namespace {

// The thrown text matters: the tests look for it, followed by " flags 0", in the application's
// reports. Objects are made with new and handed over by Post(), and the tests don't delete them.
class ThrowingCall : public TDeferredCall {
public:
    void Run() override { throw CUserException("deferred call failed"); }
};

// Adds nothing to its base, which supplies app, scene, sound, session, frame and view. The
// application is not started by the fixture: a test calls Start(), or InitInstance() directly
// where start-up is meant to fail.
class AppLifecycleTest : public EngineAppTest {};

TEST_F(AppLifecycleTest, InitInstanceInstallsTheServicesHandsOverTheSoundDeviceAndStartsTheWorld) {
    // Checked before the start, since otherwise the same check after it could pass on a purger
    // left installed earlier.
    ASSERT_FALSE(IsPurgerInstalled());
    Start();
    EXPECT_TRUE(IsPurgerInstalled());
    EXPECT_EQ(DrawPalette(), &app.Palette());
    EXPECT_EQ(gMoviePalette, &app.Palette());
    EXPECT_EQ(EngineHost(), &app);
    EXPECT_TRUE(gPictureLoaders.HasType('PCX ') && gPictureLoaders.HasType('IMG '));
    EXPECT_TRUE(gPaletteLoaders.HasType('PAL '));
    EXPECT_EQ(gCurrentScene, &scene);
    // The log is compared whole, so this also fixes the order: the sound device is handed over
    // before the world starts.
    EXPECT_EQ(Log(), (std::vector<std::string>{"channels device", "start"}));

    // The bitmap loader and the deferred calls' report hook lead to the application.
    CDC dc;
    // The screen's DC is only borrowed. Detach() takes it out of the wrapper again before the CDC
    // destructor could delete it, and ReleaseDC gives it back.
    dc.Attach(GetDC(nullptr));
    EXPECT_TRUE(TileBitmapResource(dc, TRect{0, 0, 8, 8}, 1016, TPoint{0, 0}));
    ReleaseDC(nullptr, dc.Detach());
    EXPECT_EQ(Count("bitmap 1016"), 1);
    (new ThrowingCall)->Post();
    // Returns normally although the call throws: the exception ends in the application's report,
    // not in the caller.
    RunDeferredCalls();
    EXPECT_EQ(app.reports, (std::vector<std::string>{"deferred call failed flags 0"}));

    // Drops the start-up entries so that the comparison below sees the shut-down alone.
    Log().clear();
    app.ExitInstance();
    // Cleared by hand wherever a test ends the application itself after Start(): here, before the
    // second application below, and after Run().
    started = false;
    // The world ends while the sound device is still open; the device is closed after it.
    EXPECT_EQ(Log(), (std::vector<std::string>{"end", "close device"}));
    EXPECT_EQ(app.SoundDevice(), nullptr);
    EXPECT_FALSE(IsPurgerInstalled());
    EXPECT_EQ(gCurrentScene, nullptr);
}

TEST_F(AppLifecycleTest, AStartUpFailureKeepsItsCause) {
    // The scene's start fails with a class library exception. InitInstance turns that into a false
    // result and keeps the text for StartupFailure(), so the cause outlives the exception.
    scene.failStart = true;
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.StartupFailure(), "the library file KESTREL.ELF is missing");
    EXPECT_TRUE(app.reports.empty()); // the shell reports its own start-up errors
    EXPECT_EQ(gCurrentScene, nullptr);
    // ExitInstance has to cope with a start that broke off halfway, and still removes the purger.
    app.ExitInstance();
    EXPECT_FALSE(IsPurgerInstalled());
}

TEST_F(AppLifecycleTest, AnExceptionOutsideTheClassLibraryPassesOn) {
    // This failure is a std::runtime_error, which InitInstance does not turn into false. The
    // caller gets the exception itself and can still call ExitInstance afterwards.
    scene.failStartOther = true;
    EXPECT_THROW(app.InitInstance(), std::runtime_error);
    app.ExitInstance();
}

TEST_F(AppLifecycleTest, WithoutASoundDeviceNothingIsHandedOverOrServiced) {
    // Must come before Start(), because the device is handed over during start-up.
    app.SetSoundDevice(nullptr);
    Start();
    // Far more than the 165 ms after which an idle moment services the sound, so the missing
    // device is what prevents it.
    session.Clock().Advance(1000);
    app.OnIdle(0);
    EXPECT_EQ(Count("channels device"), 0);
    EXPECT_EQ(Count("service at 2000"), 0);
}

// Which retrieved messages count as input and stop the no-input timers.
TEST_F(AppLifecycleTest, EveryMessageButTimersAndMouseMovesStopsTheNoInputTimers) {
    Start();
    struct Case {
        UINT message;
        bool stops;
    };
    // The rule is a list of exceptions, not a list of input messages: even WM_PAINT and a private
    // WM_USER message stop the timers.
    const Case cases[] = {
        {WM_MOUSEMOVE, false},  {WM_NCMOUSEMOVE, false}, {WM_TIMER, false},   {WM_KEYDOWN, true},
        {WM_LBUTTONDOWN, true}, {WM_PAINT, true},        {WM_USER + 5, true}, {WM_CHAR, true},
    };
    for (const Case& c : cases) {
        app.OnIdle(0); // restarts the timers while the main window is active
        ASSERT_TRUE(app.TimersRunning());
        // OnIdle has just logged its own entries; without this the count below would not belong to
        // the message alone.
        Log().clear();
        MSG msg;
        msg.hwnd = frame.Window();
        msg.message = c.message;
        app.PreTranslateMessage(&msg);
        EXPECT_EQ(Count("stop timers"), c.stops ? 1 : 0) << std::hex << c.message;
        EXPECT_EQ(app.TimersRunning(), !c.stops) << std::hex << c.message;
        if (!c.stops) {
            // Stopped anyway, so the next case starts from stopped timers.
            msg.message = WM_KEYDOWN;
            app.PreTranslateMessage(&msg);
        }
    }
}

TEST_F(AppLifecycleTest, PreTranslateRunsTheDeferredCallsFirst) {
    Start();
    (new ThrowingCall)->Post();
    MSG msg;
    // A timer message leaves the no-input timers alone, so the deferred call is the one thing to
    // observe here.
    msg.message = WM_TIMER;
    // False lets the message go on to be dispatched: a failing deferred call neither escapes from
    // here nor swallows the message.
    EXPECT_FALSE(app.PreTranslateMessage(&msg));
    EXPECT_EQ(app.reports.size(), 1u);
    // A call that throws still leaves the queue, so it cannot fail again at the next message.
    EXPECT_TRUE(gDeferredCalls.IsEmpty());
}

TEST_F(AppLifecycleTest, TheSplashWindowIsOfferedEveryMessageTheLoopTakes) {
    Start();
    app.backgroundId = 1082;
    auto* splash = new CSplashWnd;
    // The splash deletes itself once its window is gone. The test therefore keeps the window
    // handle and uses that afterwards, not the pointer.
    splash->SetAutoDelete(true);
    ASSERT_TRUE(splash->Create(frame.Window(), 1082, 1000, 5000));
    const HWND window = splash->Window();
    MSG key{};
    key.hwnd = frame.Window(); // keys go to the frame: the splash never takes activation
    key.message = WM_KEYDOWN;
    EXPECT_FALSE(app.PreTranslateMessage(&key)) << "before its minimum time the key goes on";
    EXPECT_TRUE(IsWindow(window));
    // Waits out the minimum time of 1000 given to Create(), after which the very same key message
    // is taken.
    session.RunFor(1000);
    EXPECT_TRUE(app.PreTranslateMessage(&key)) << "after it the splash takes the key and closes";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(app.PreTranslateMessage(&key)) << "with no splash the key goes on";
}

TEST_F(AppLifecycleTest, IdleRestartsTheNoInputTimersOnceAfterInputAndRunsThemWhileActive) {
    Start();
    // Marks the sound as just serviced, so that no service entry gets into the exact log
    // comparisons below.
    sound.lastService = session.Now();
    Log().clear();
    app.OnIdle(0);
    app.OnIdle(1);
    // The first idle call restarts and runs the timers; the second finds them running and just
    // runs them.
    EXPECT_EQ(Log(), (std::vector<std::string>{"restart timers", "run timers", "run timers"}));

    // Input through the message loop stops them; the next idle moment restarts them.
    Log().clear();
    // The key takes the real path: PumpMessage retrieves it and passes it through
    // PreTranslateMessage, which stops the timers.
    session.KeyDown('A');
    ASSERT_TRUE(app.PumpMessage());
    app.OnIdle(0);
    EXPECT_EQ(Log(), (std::vector<std::string>{"stop timers", "restart timers", "run timers"}));
}

TEST_F(AppLifecycleTest, WhileInactiveIdleLeavesTheTimersButStillServicesTheSound) {
    Start();
    platform::InputAppActive(false);
    // Lets the messages caused by the deactivation arrive; the test means nothing unless no window
    // is active afterwards.
    session.DispatchPending();
    ASSERT_EQ(GetActiveWindow(), nullptr);
    Log().clear();
    sound.lastService = session.Now();
    session.Clock().Advance(165);
    app.OnIdle(0);
    EXPECT_TRUE(Log().empty()); // 165 ms is not more than 165 ms
    // Makes 166 ms, the first whole millisecond past the limit.
    session.Clock().Advance(1);
    app.OnIdle(0);
    // The single entry also shows that the idle call neither restarted nor ran the no-input
    // timers.
    EXPECT_EQ(Log(), (std::vector<std::string>{"service at " + std::to_string(session.Now())}));
    EXPECT_FALSE(app.TimersRunning());
}

TEST_F(AppLifecycleTest, TheSoundServiceIntervalSurvivesAClockWrap) {
    Start();
    // The clock is a 32-bit count, so the elapsed time must be an unsigned difference: 0x10 -
    // 0xFFFFFF00 wraps to 0x110, or 272 ms, which is over 165. Comparing the two times directly
    // would put the last service in the future.
    sound.lastService = 0xFFFFFF00u;
    session.Clock().Set(0x10); // 0x110 ms after the last service, across the wrap
    Log().clear();
    app.ServiceSoundIfDue();
    EXPECT_EQ(Log(), (std::vector<std::string>{"service at 16"}));
}

TEST_F(AppLifecycleTest, RequestActivityPostsToTheMainWindow) {
    // Works without Start(): the request needs a main window, not a running world.
    EXPECT_TRUE(app.RequestActivity('MENU'));
    MSG msg;
    // The same value as lower and upper bound picks out this one message, whatever else is queued.
    ASSERT_TRUE(PeekMessage(&msg, nullptr, kActivityRequestMessage, kActivityRequestMessage, PM_REMOVE));
    EXPECT_EQ(msg.hwnd, frame.Window());
    EXPECT_EQ(msg.lParam, LPARAM('MENU'));
    // Without a main window both requests answer false. Win32's PostMessage would take a null
    // window as a message to the thread and could succeed.
    app.m_hMainWnd = nullptr;
    EXPECT_FALSE(app.RequestActivity('MENU'));
    EXPECT_FALSE(app.PostExitCommand());
}

TEST_F(AppLifecycleTest, PostExitCommandAndOwnedWindows) {
    EXPECT_EQ(app.HasOwnedWindow(), 0);
    WNDCLASS wc;
    wc.lpszClassName = "OwnedDialog";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
    RegisterClass(&wc);
    // Has the same class and style as the dialog below; the missing owner is the only difference,
    // and it keeps the window from counting.
    HWND loose = CreateWindow("OwnedDialog", "", WS_POPUP, 0, 0, 10, 10, nullptr, 0, nullptr);
    EXPECT_EQ(app.HasOwnedWindow(), 0);
    // For a WS_POPUP window the parent argument names its owner, which is what makes the frame's
    // count 1.
    HWND dialog = CreateWindow("OwnedDialog", "", WS_POPUP, 0, 0, 10, 10, frame.Window(), 0, nullptr);
    EXPECT_EQ(app.HasOwnedWindow(), 1);
    DestroyWindow(dialog);
    DestroyWindow(loose);
    EXPECT_EQ(app.HasOwnedWindow(), 0);

    EXPECT_TRUE(app.PostExitCommand());
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, frame.Window(), WM_COMMAND, WM_COMMAND, PM_REMOVE));
    // The exit request arrives as an ordinary command, just as if it had been chosen from a menu.
    EXPECT_EQ(msg.wParam, ID_APP_EXIT);
}

// An exception that escapes a window procedure reaches the application's report, and the
// procedure answers as the message needs.
TEST_F(AppLifecycleTest, ExceptionsFromWindowProceduresAreReportedAndAnswered) {
    Start();
    WNDCLASS wc;
    wc.lpszClassName = "Throwing";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        // AfxCallWndProc runs the body, catches what it throws, has it reported and picks the
        // result by message.
        return AfxCallWndProc(h, m, w, l, [&]() -> LRESULT {
            // Only a creation with a non-null parameter fails, so one window class serves both the
            // refused window and the one used afterwards.
            if (m == WM_CREATE && reinterpret_cast<CREATESTRUCT*>(l)->lpCreateParams)
                throw CResourceException("create failed");
            if (m == WM_PAINT || m == WM_COMMAND || m == WM_USER)
                throw CResourceException("handler failed");
            return DefWindowProc(h, m, w, l);
        });
    };
    RegisterClass(&wc);
    // Its value is not read; the non-null address is what makes WM_CREATE throw.
    int refuse = 1;
    // A WM_CREATE that fails must be answered with -1, which makes CreateWindow destroy the window
    // and return null.
    EXPECT_EQ(CreateWindow("Throwing", "", WS_POPUP, 0, 0, 10, 10, nullptr, 0, &refuse), nullptr);
    HWND window = CreateWindow("Throwing", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0, nullptr);
    ASSERT_NE(window, nullptr);
    // A failed command counts as handled and answers 1, while the WM_USER message below gets the
    // plain 0.
    EXPECT_EQ(SendMessage(window, WM_COMMAND, 1, 0), 1);
    EXPECT_EQ(SendMessage(window, WM_USER, 0, 0), 0);
    InvalidateRect(window, nullptr, TRUE);
    session.DispatchPending(); // the failed paint validates the window instead of repeating
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
    // One report for each failure: create, command, user message and a single paint. A paint that
    // repeated would add further entries.
    EXPECT_EQ(app.reports, (std::vector<std::string>{"create failed flags 0", "handler failed flags 0", "handler failed flags 0",
                                                     "handler failed flags 0"}));
    DestroyWindow(window);
}

TEST_F(AppLifecycleTest, AnExceptionEscapingTheLoopIsReportedAndEndsTheProgram) {
    Start();
    TTaskList& tasks = scene.FrameTasks();
    struct Escaping : TListedTask {
        Escaping() : TListedTask(0, false, true, nullptr) {}
        int32_t Run() override { throw CMemoryException("out of memory in a frame task"); }
    };
    // A frame task that fails goes through the frame's procedure: reported, the loop goes on.
    tasks.Add(new Escaping);
    session.RunFor(25);
    EXPECT_EQ(app.reports, (std::vector<std::string>{"out of memory in a frame task flags 0"}));
    // The same scene serves the second application below, where the failing task would otherwise
    // throw again.
    tasks.Clear();

    // A failure inside the loop itself (a deferred call's report that throws is the loop's own
    // code) ends the program through ExitInstance.
    struct FailingApp : LoggingApp {
        using LoggingApp::LoggingApp;
        // OnIdle is called by the loop itself, outside any window procedure, so nothing catches
        // this before Run() does.
        BOOL OnIdle(LONG) override { throw CResourceException("idle failed"); }
    };
    // The first application has to end before the second starts, as both use the same scene and
    // the same global services.
    app.ExitInstance();
    started = false;
    FailingApp failing{&scene};
    failing.m_hMainWnd = frame.Window();
    ASSERT_TRUE(failing.InitInstance());
    Log().clear();
    failing.Run();
    EXPECT_EQ(failing.reports, (std::vector<std::string>{"idle failed flags 0"}));
    // No "close device" entry follows, because this application was not given a sound device.
    EXPECT_EQ(Log(), (std::vector<std::string>{"end"})); // ExitInstance ran
}

TEST_F(AppLifecycleTest, TheMessageLoopEndsWithQuitAndReturnsItsCode) {
    Start();
    // Queued before the loop starts, so Run() meets the quit message at once and hands back its
    // code.
    PostQuitMessage(7);
    EXPECT_EQ(app.Run(), 7);
    started = false;
    // Run() calls ExitInstance itself, and exactly once.
    EXPECT_EQ(Count("end"), 1);
}

TEST_F(AppLifecycleTest, SetPaletteRealisesOnlyWhenForcedOrNew) {
    Start();
    RGBQUAD colours[256] = {};
    // RGBQUAD lists blue first, so entry i gets blue i and red 255 - i. Entry 100 therefore has
    // red 155, the value looked for at the end.
    for (int i = 0; i < 256; ++i)
        colours[i] = RGBQUAD{static_cast<BYTE>(i), 0, static_cast<BYTE>(255 - i), 0};
    RECT update;
    EXPECT_GT(app.SetPalette(colours, 256, 0), 0u); // a new palette
    EXPECT_TRUE(GetUpdateRect(view.Window(), &update, FALSE));
    // Paints the view and so empties its update region; otherwise the later check that nothing was
    // invalidated could not hold.
    session.DispatchPending();

    // Another palette takes the hardware palette (realised in the frame's own DC, so the frame
    // does not answer it).
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    // LOGPALETTE declares a single entry and the rest follow it in memory, which is why the block
    // is sized by hand.
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        lp->palPalEntry[i] = PALETTEENTRY{7, 7, 7, 0};
    CPalette foreign;
    foreign.CreatePalette(lp);
    {
        CClientDC dc(frame.Window());
        // FALSE asks for a foreground palette, so realising it may take over hardware entries.
        dc.SelectPalette(&foreign, FALSE);
        dc.RealizePalette();
    }
    // Confirms that the hardware now differs from the application's palette; without that the
    // checks below could not tell realising from doing nothing.
    ASSERT_EQ(platform::SystemPalette()[100].peRed, 7);

    // The same colours again: the handle is unchanged, so nothing is realised unless forced.
    EXPECT_EQ(app.SetPalette(colours, 256, 0), 0u);
    EXPECT_FALSE(GetUpdateRect(view.Window(), &update, FALSE));
    EXPECT_EQ(platform::SystemPalette()[100].peRed, 7);
    // The colours are still unchanged, so the last argument alone causes the realising, and the
    // hardware gets its red of 155 back.
    EXPECT_GT(app.SetPalette(colours, 256, 1), 0u);
    EXPECT_TRUE(GetUpdateRect(view.Window(), &update, FALSE));
    EXPECT_EQ(platform::SystemPalette()[100].peRed, 155);
}

TEST_F(AppLifecycleTest, SetPaletteRefreshesTheDrawingDibsEvenWhenNothingIsRealised) {
    Start();
    RGBQUAD colours[256] = {};
    colours[77] = RGBQUAD{1, 2, 3, 0};
    app.SetPalette(colours, 256, 0);
    std::unique_ptr<CDib> dib = CreateDrawDib(TExtent{8, 8}, 8, 0, &app.Palette());
    // A borrowed view of the object; the unique_ptr above still owns it.
    auto* draw = dynamic_cast<CDibDraw*>(dib.get());
    ASSERT_NE(draw, nullptr);
    // Reads the table through GDI from the bitmap selected in the memory DC, so it sees the
    // colours drawing would really use.
    auto entry = [&] {
        RGBQUAD quad{};
        GetDIBColorTable(draw->MemoryDC(), 77, 1, &quad);
        return quad;
    };
    const RGBQUAD stale{99, 99, 99, 0};
    // Written behind the palette's back, so the bitmap disagrees with it while the palette itself
    // stays the same.
    draw->SetColorTable(77, 1, &stale);
    ASSERT_EQ(entry(), stale);
    // The result 0 says nothing was realised, yet the bitmap's entry is corrected. Skipping the
    // whole call for unchanged colours would leave it stale.
    EXPECT_EQ(app.SetPalette(colours, 256, 0), 0u);
    EXPECT_EQ(entry(), (RGBQUAD{1, 2, 3, 0}));
}

TEST(BaseAppTest, ThePaletteDeviceFlagFollowsTheDisplay) {
    platform::HeadlessSession session;
    {
        CBaseApp app;
        EXPECT_TRUE(app.IsPaletteDevice());
    }
    // The first application is already gone and a new one is made under the new mode, so this says
    // nothing about an application that lives through a change.
    platform::SetDisplayPaletteMode(false);
    CBaseApp app;
    EXPECT_FALSE(app.IsPaletteDevice());
}

// --- Application exceptions --------------------------------------------------------------------

TEST(AppExceptionTest, MessagesAreFormattedFromTheStringTable) {
    // The three texts use the argument once, twice and not at all; each %1 is replaced, so 101
    // with -3 gives "Disk -3 of -3".
    const platform::ResourceSet strings = platform::ParseResourceScript("STRINGTABLE\n"
                                                                        "  100 \"Cannot open %1.\"\n"
                                                                        "  101 \"Disk %1 of %1\"\n"
                                                                        "  102 \"Out of memory.\"\n"
                                                                        "END\n",
                                                                        "test");
    // The string table is set for the whole program, so the previous one is kept and put back at
    // the end, before the local set goes away.
    const platform::ResourceSet* previous = platform::SetProgramResources(&strings);
    struct Case {
        std::shared_ptr<CException> exception;
        bool made;
        std::string text;
    };
    // An empty argument still makes a message. The two false cases differ: 999 has no string in
    // the table, and CResourceException is not an application exception.
    const Case cases[] = {
        {std::make_shared<CAppException>(100, "GAME.SAV"), true, "Cannot open GAME.SAV."},
        {std::make_shared<CAppException>(CAppException::WithNumber(100, 42)), true, "Cannot open 42."},
        {std::make_shared<CAppException>(CAppException::WithNumber(101, -3)), true, "Disk -3 of -3"},
        {std::make_shared<CAppException>(102), true, "Out of memory."},
        {std::make_shared<CAppException>(100, ""), true, "Cannot open ."},
        {std::make_shared<CAppException>(999), false, "untouched"},
        {std::make_shared<CResourceException>(), false, "untouched"},
    };
    for (const Case& c : cases) {
        // A preset text shows that a failed call leaves the caller's string as it was.
        std::string out = "untouched";
        EXPECT_EQ(FormatAppExceptionMessage(*c.exception, out), c.made) << c.text;
        EXPECT_EQ(out, c.text);
    }
    platform::SetProgramResources(previous);
}

TEST(AppExceptionTest, FileErrorCause) {
    CFileException e(CFileException::diskFull);
    EXPECT_EQ(GetFileErrorCause(&e), CFileException::diskFull);
    // Null is allowed and gives 1, which in MFC is genericException, the unspecified cause.
    EXPECT_EQ(GetFileErrorCause(nullptr), 1);
}

// --- Cursors -------------------------------------------------------------------------------------

class CursorTest : public ::testing::Test {
protected:
    // Makes a new cursor at each call, so the tests can tell cursors apart by handle although
    // their images are equal.
    static HCURSOR MakeCursor() {
        platform::CursorImage image;
        image.frames.push_back(platform::CursorFrame{1, 1, {0xFF000000u}});
        return platform::CreateImageCursor(image);
    }
    platform::HeadlessSession session;
};

TEST_F(CursorTest, LowIdsAreTheProgramsCursorsHighIdsTheSystems) {
    HCURSOR own = MakeCursor();
    HCURSOR other = MakeCursor();
    platform::RegisterCursorResource(32000, own);
    // Registered as well, so that the id alone decides: 32000 is the last one looked up among the
    // program's cursors, and 32001 passes this one over.
    platform::RegisterCursorResource(32001, other);
    LoadAndSetCursor(32000);
    EXPECT_EQ(GetCursor(), own);
    LoadAndSetCursor(32001);
    EXPECT_NE(GetCursor(), other); // 32001 is asked of the system
    SetCursorById(TCursorId{IDC_WAIT});
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_WAIT));
}

TEST_F(CursorTest, AScopeRestoresTheCursorItReplaced) {
    CBaseApp app;
    HCURSOR before = MakeCursor();
    SetCursor(before);
    {
        TCursorScope arrow(TCursorId{IDC_ARROW});
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
    }
    EXPECT_EQ(GetCursor(), before);
    // An arrow scope is not a wait and leaves the count alone.
    EXPECT_EQ(app.WaitCursorCount(), 0);
}

TEST_F(CursorTest, AnOtherCursorInsideAWaitLeavesTheWaitRunning) {
    CBaseApp app;
    HCURSOR before = MakeCursor();
    SetCursor(before);
    {
        // A scope for IDC_WAIT goes through the application: it shows the application's wait
        // cursor and raises its wait count.
        TCursorScope wait(TCursorId{IDC_WAIT});
        EXPECT_EQ(GetCursor(), app.WaitCursor());
        EXPECT_EQ(app.WaitCursorCount(), 1);
        {
            TCursorScope arrow(TCursorId{IDC_ARROW});
            EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
        }
        // The arrow's end put the wait cursor back and did not end the wait.
        EXPECT_EQ(app.WaitCursorCount(), 1);
        EXPECT_EQ(GetCursor(), app.WaitCursor());
    }
    // Only the end of the outer scope ends the wait and brings back the cursor from before it.
    EXPECT_EQ(app.WaitCursorCount(), 0);
    EXPECT_EQ(GetCursor(), before);
}

TEST_F(CursorTest, TheProgramsWaitCursorReplacesTheSystemsUntilRestored) {
    CBaseApp app;
    HCURSOR animated = MakeCursor();
    // Kept for the last check, which needs the handle from before any replacement.
    const HCURSOR system = app.WaitCursor();
    // Null is refused with 0 and is not a way to restore; kRestoreWaitCursor is.
    EXPECT_EQ(app.SetWaitCursor(nullptr), 0);
    EXPECT_EQ(app.SetWaitCursor(animated), 1);
    {
        TCursorScope wait(TCursorId{IDC_WAIT});
        EXPECT_EQ(GetCursor(), animated);
    }
    // Replaces a replacement. The saved system cursor must survive this, or restoring would bring
    // back the animated one.
    EXPECT_EQ(app.SetWaitCursor(MakeCursor()), 1);
    EXPECT_EQ(app.SetWaitCursor(kRestoreWaitCursor), 1);
    EXPECT_EQ(app.WaitCursor(), system); // the one before the first call, not the one before the last
}

TEST_F(CursorTest, EndingAWaitThatNeverBeganChangesNothing) {
    CBaseApp app;
    HCURSOR before = MakeCursor();
    SetCursor(before);
    // The count stays at 0 and does not fall to -1, which would throw off the next wait, and the
    // current cursor is not replaced.
    app.EndWaitCursor();
    EXPECT_EQ(GetCursor(), before);
    EXPECT_EQ(app.WaitCursorCount(), 0);
}

} // namespace
