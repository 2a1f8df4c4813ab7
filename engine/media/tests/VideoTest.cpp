// Movies on the stage, headless: players open "<base path><number>.avi", movie panes start, stop
// and rewind them, films show their own colours whatever their colour table, the end notice reaches them through the view, popup
// panes show only while their movie plays, the sound device is handed over for the movie and back, and failures are thrown as the
// right exceptions.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/foundation/Picture.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/Video.h"
#include "engine/media/tests/support/FilmOnScreen.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/Pane.h"
#include "engine/stage/ViewAdapter.h"
#include "engine/stage/tests/support/NullEngineHost.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/SystemInfo.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/ImageCompare.h"
#include "platform/testing/MovieFixtures.h"
#include "platform/user/WindowDC.h"

namespace {

// The test movie is 16 by 8 pixels and 6 frames long, so it ends 600 ms after its start. Tests
// that wait for the end run the clock 700 ms; shorter waits pick a frame by dividing by 100.
constexpr int kWidth = 16;
constexpr int kHeight = 8;
constexpr int kFrames = 6; // 100 ms each
// Where the view's top left corner lies on the screen. The main window sits at (0, 0) without a
// border, so view coordinates plus these two give screen coordinates.
constexpr int kViewX = 30, kViewY = 20;

// A device that records what it is told about activation.
class ActivationLog final : public CSoundDevice {
public:
    const char* ClassName() const override { return "CActivationLog"; }
    // Reports success whatever it is asked, so the caller's handover runs to its end; the order of
    // the 0s and 1s in the log is what a test checks.
    int Activate(int active) override {
        calls.push_back(active);
        return kSoundOk;
    }
    std::vector<int> calls;
};

using Host = stage_fixtures::NullEngineHost;

// The members are destroyed in reverse order, so the session and the machine, declared first,
// outlive the host, the view and the adapter. Panes a test puts on the stack go at the end of its
// body, before TearDown takes the stage apart.
class Movies : public testing::Test {
protected:
    platform::HeadlessSession session;
    platform::ScopedTestMachine machine;
    Host host;
    HWND main = nullptr;
    CWXView view;
    TViewAdapter adapter;
    // Owned by the fixture and deleted in TearDown. It stays null if SetUp stops early, and
    // deleting null does nothing.
    TContainerPane* root = nullptr;

    void SetUp() override {
        WNDCLASS wc;
        wc.lpszClassName = "MovieTestFrame";
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
        ASSERT_NE(RegisterClass(&wc), 0);
        main = CreateWindow("MovieTestFrame", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        // The view is 200 by 150, the same extent as the root pane made below, so a pane's place
        // under the root is also its place in the view.
        ASSERT_TRUE(view.Create(main, RECT{kViewX, kViewY, kViewX + 200, kViewY + 150}));
        adapter.SetView(&view);
        view.SetAdapter(&adapter);
        root = new TContainerPane(1, nullptr, TRect(0, 0, 200, 150), &adapter);
        adapter.SetRootPane(root);
        InstallVideoMessageHook();

        // The application palette has the movie's colours, realized in the foreground.
        std::vector<uint8_t> block(LogPaletteSize(256));
        // LOGPALETTE declares room for one entry at its end, so the 256 entries need a byte block
        // of the full size, viewed through the struct.
        auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
        log->palNumEntries = 256;
        const auto colors = movies::MovieColors();
        // Colours are copied field by field because RGBQUAD stores blue, green, red while
        // PALETTEENTRY stores red, green, blue.
        for (int i = 0; i < 256; ++i)
            log->palPalEntry[i] =
                PALETTEENTRY{colors[size_t(i)].rgbRed, colors[size_t(i)].rgbGreen, colors[size_t(i)].rgbBlue, 0};
        ASSERT_TRUE(host.palette.CreatePalette(log));
        host.main = main;
        SetEngineHost(&host);
        // FALSE selects the palette as a foreground one, and realizing it maps its colours into
        // the system palette. The palette tests later look for these very colours to come back
        // when a movie is over.
        HDC dc = GetDC(main);
        SelectPalette(dc, host.palette, FALSE);
        RealizePalette(dc);
        ReleaseDC(main, dc);

        // The file name is cut off and "C:\DATA\" stays, so movie 12 is looked for as
        // "C:\DATA\12.avi", the file saved just below.
        SetVideoBasePath("C:\\DATA\\KESTREL.ELF");
        CreateDirectory("C:\\DATA", nullptr);
        platform::SafeSaveBytes("C:\\DATA\\12.avi", movies::MovieBytes(kWidth, kHeight, kFrames, true));
        // Handles the messages queued by making the windows and realizing the palette, so that
        // they don't fall into the middle of a test's own timing.
        session.DispatchPending();
    }
    void TearDown() override {
        // The root is taken from the adapter before it is deleted, so the adapter isn't left
        // holding a dead pane. The global host pointer is cleared because the host dies with the
        // fixture.
        adapter.SetRootPane(nullptr);
        delete root;
        SetEngineHost(nullptr);
    }

    // The screen at a point of the view, movie-sized, against frame k.
    static std::string Mismatch(int k, int x, int y) {
        // Yields an empty string when the pixels match. x and y are view coordinates: for (40, 50)
        // the first pixel compared is screen column 70, row 70.
        platform::Surface8 actual(kWidth, kHeight), expected(kWidth, kHeight);
        const std::vector<uint8_t> frame = movies::MovieFrame(kWidth, kHeight, k);
        for (int row = 0; row < kHeight; ++row) {
            std::memcpy(actual.Row(row), platform::ScreenSurface().Row(kViewY + y + row) + kViewX + x, kWidth);
            std::memcpy(expected.Row(row), &frame[size_t(row) * kWidth], kWidth);
        }
        // Both pictures are given the same palette, so a reported difference comes from the pixels
        // and not from the palettes.
        return platform::ExplainImageMismatch("movie-pane-frame-" + std::to_string(k), actual, platform::HardwarePalette(),
                                              expected, platform::HardwarePalette());
    }
    // Is the view black over the given rectangle of it?
    static bool ViewBlack(int x, int y, int w, int h) {
        // Black is palette index 0 here. The search ends at the first other pixel, and an empty
        // rectangle counts as black.
        for (int row = y; row < y + h; ++row)
            for (int col = x; col < x + w; ++col)
                if (platform::ScreenSurface().At(kViewX + col, kViewY + row) != 0)
                    return false;
        return true;
    }
};

using MovieBasePath = Movies;

TEST_F(MovieBasePath, NamesTheFileByNumberInTheFolderOfTheResourcePath) {
    // A file name is dropped but the backslash or colon before it is kept. "D:\DATA" is stored
    // unchanged, with no backslash added, so a caller who means a folder has to end it with one.
    struct Case {
        const char* given;
        const char* stored;
    } cases[] = {{"D:\\DATA\\", "D:\\DATA\\"},
                 {"D:\\DATA\\KESTREL.ELF", "D:\\DATA\\"},
                 {"D:\\DATA", "D:\\DATA"},
                 {"D:KESTREL.ELF", "D:"},
                 {"KESTREL.ELF", ""}};
    for (const Case& c : cases) {
        SetVideoBasePath(c.given);
        EXPECT_EQ(GetVideoBasePath(), c.stored) << c.given;
    }
    // The base path is global and still holds the last case's result, so it has to be set again
    // before a player builds its file name from it.
    SetVideoBasePath("C:\\DATA\\KESTREL.ELF");
    TAviPlayer player(12, root, 5, 6, 0, 0, 0);
    EXPECT_EQ(player.FileName(), "C:\\DATA\\12.avi");
    EXPECT_EQ(player.GetSize(), TExtent(kWidth, kHeight)) << "a zero size is the movie's own";
    EXPECT_EQ(player.GetPosition(), TPoint(5, 6));
    EXPECT_EQ(player.PlayOptions(), kPlayRealizeInBackground | kPlayWithAppPalette);
    // A size other than zero replaces the movie's own 16 by 8, and the own-palette flag removes
    // both play options that the player above got by default.
    TAviPlayer sized(12, root, 0, 0, 40, 30, kAviOwnPalette);
    EXPECT_EQ(sized.GetSize(), TExtent(40, 30));
    EXPECT_EQ(sized.PlayOptions(), 0);
}

TEST_F(Movies, AMissingOrDamagedFileIsThrownAndLeavesNothingOpen) {
    try {
        // No movie 13 has been saved. When a constructor throws, the object's destructor doesn't
        // run, so whatever was opened up to then must be closed by the constructor itself.
        TAviPlayer player(13, root, 0, 0, 0, 0, 0);
        ADD_FAILURE() << "a missing file opened";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    }
    std::vector<uint8_t> damaged = movies::MovieBytes(kWidth, kHeight, kFrames, true);
    // The file exists but lacks its last 30 bytes, so the failure is a different one from a
    // missing file and has its own cause.
    damaged.resize(damaged.size() - 30);
    platform::SafeSaveBytes("C:\\DATA\\14.avi", damaged);
    try {
        TAviPlayer player(14, root, 0, 0, 0, 0, 0);
        ADD_FAILURE() << "a damaged file opened";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::hardIO);
    }
    // Checked after both failures, so a device or a list entry left behind by either of them shows
    // here.
    EXPECT_EQ(platform::OpenMciDeviceCount(), 0);
    for (const TVideoWindowRecord& record : gVideoWindows)
        EXPECT_TRUE(record.videos.empty());
}

TEST(ThrowMciError, ChoosesTheExceptionByError) {
    // Zero means no error, so the result of an MCI call can be passed on without testing it first.
    EXPECT_NO_THROW(ThrowMciError(0));
    EXPECT_THROW(ThrowMciError(264), CMemoryException);
    EXPECT_THROW(ThrowMciError(274), CNotSupportedException);
    EXPECT_THROW(ThrowMciError(306), CNotSupportedException);
    // These three become file exceptions: 275 with the cause fileNotFound, 296 and 276 with
    // hardIO. An exception of another type would pass the handler and fail the test.
    for (MCIERROR error : {275u, 296u, 276u}) {
        try {
            ThrowMciError(error);
            ADD_FAILURE() << error;
        } catch (const CFileException& e) {
            EXPECT_EQ(e.m_cause, error == 275 ? CFileException::fileNotFound : CFileException::hardIO) << error;
            EXPECT_EQ(e.m_lOsError, -1);
        }
    }
}

// An empty subclass gives the test a suite name of its own while it keeps the whole fixture.
class MoviePaneEndToEnd : public Movies {};

TEST_F(MoviePaneEndToEnd, APopupPaneShowsWhileItsMoviePlaysAndRestartsFromTheBeginning) {
    auto* pane = new TPopupMoviePane(2, root, TRect(40, 50, 40 + kWidth, 50 + kHeight), &adapter);
    EXPECT_FALSE(pane->IsVisibleFlag());
    pane->SetPlayer(new TPaneAviPlayer(12, pane, 0));
    pane->StartMovie();
    EXPECT_TRUE(pane->IsMoviePlaying());
    EXPECT_TRUE(pane->IsVisibleFlag()) << "shown once the movie plays";
    // The clock hasn't moved since the start, so the first frame must have been drawn by
    // StartMovie itself.
    EXPECT_EQ(Mismatch(0, 40, 50), "");
    // 250 ms at 100 ms a frame is the third frame, number 2.
    session.RunFor(250);
    EXPECT_EQ(Mismatch(2, 40, 50), "");
    pane->StartMovie(); // already playing: nothing changes
    // 350 ms since the first start, so frame 3. Had the second StartMovie begun the movie anew,
    // frame 1 would show here.
    session.RunFor(100);
    EXPECT_EQ(Mismatch(3, 40, 50), "");
    // 650 ms in all, past the 600 ms of the movie. Nobody calls StopMovie: the notice alone must
    // stop and hide the pane.
    session.RunFor(300); // the end notice goes through the view
    EXPECT_FALSE(pane->IsMoviePlaying());
    EXPECT_FALSE(pane->IsVisibleFlag()) << "hidden at the stop";
    pane->StartMovie();
    EXPECT_TRUE(pane->IsMoviePlaying());
    EXPECT_EQ(Mismatch(0, 40, 50), "") << "a restart begins at the first frame";
    pane->StopMovie();
    EXPECT_FALSE(pane->IsMoviePlaying());
    EXPECT_FALSE(pane->IsVisibleFlag());
    // Longer than the whole movie, so a timer still running would have drawn other frames over
    // frame 0.
    session.RunFor(1000);
    EXPECT_EQ(Mismatch(0, 40, 50), "") << "nothing more is drawn after the stop";
    // A player replaced while it plays tells the pane that its movie stopped.
    pane->StartMovie();
    EXPECT_TRUE(pane->IsVisibleFlag());
    // The new player is built before SetPlayer runs, so for a moment two devices are open. The
    // count of one below shows that the replaced player's device was closed.
    pane->SetPlayer(new TPaneAviPlayer(12, pane, 0));
    EXPECT_FALSE(pane->IsVisibleFlag());
    EXPECT_EQ(platform::OpenMciDeviceCount(), 1);
}

TEST_F(Movies, AnAbortedNoticeLeavesTheVideoPlaying) {
    TMoviePane pane(2, nullptr, TRect(0, 0, kWidth, kHeight), &adapter);
    pane.SetPlayer(new TPaneAviPlayer(12, &pane, 0));
    pane.StartMovie();
    TAviPlayer* player = pane.Player();
    // The notice is handed over directly, without running the clock. The result is the player the
    // notice belongs to: an aborted one finds its player but doesn't end the movie.
    EXPECT_EQ(DispatchVideoMessage(view.Window(), MM_MCINOTIFY, MCI_NOTIFY_ABORTED, LPARAM(player->DeviceId())), player);
    EXPECT_TRUE(pane.IsMoviePlaying());
    // The device number after this player's belongs to no video of the view, so nothing is found
    // and the movie goes on.
    EXPECT_EQ(DispatchVideoMessage(view.Window(), MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, LPARAM(player->DeviceId() + 1)), nullptr);
    EXPECT_EQ(DispatchVideoMessage(main, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, LPARAM(player->DeviceId())), nullptr)
        << "only the parent's own videos";
    EXPECT_TRUE(pane.IsMoviePlaying());
    // A failure ends the movie for the pane just as a successful finish does.
    EXPECT_EQ(DispatchVideoMessage(view.Window(), MM_MCINOTIFY, MCI_NOTIFY_FAILURE, LPARAM(player->DeviceId())), player);
    EXPECT_FALSE(pane.IsMoviePlaying());
}

TEST_F(Movies, TheSoundDeviceIsHandedToTheMovieAndBackEvenWhileInactive) {
    ActivationLog device;
    SetChanneledSoundDevice(&device);
    ActivateSound(&device, 1);
    // Forgets the activation made by the setup, so the log holds what the movie alone causes:
    // first 0 at its start, then 1 at its end.
    device.calls.clear();
    TMoviePane pane(2, nullptr, TRect(0, 0, kWidth, kHeight), &adapter);
    pane.SetPlayer(new TPaneAviPlayer(12, &pane, 0));
    pane.StartMovie();
    EXPECT_EQ(device.calls, std::vector<int>{0});
    EXPECT_EQ(gSoundActive, 0) << "no sound plays beside the movie";
    session.RunFor(700);
    EXPECT_FALSE(pane.IsMoviePlaying());
    EXPECT_EQ(device.calls, (std::vector<int>{0, 1}));
    EXPECT_EQ(gSoundActive, 1);
    // The device is a local variable, so the channel must let go of it before the test returns.
    SetChanneledSoundDevice(nullptr);
}

TEST_F(Movies, RewindAndSetPlayer) {
    TMoviePane pane(2, nullptr, TRect(10, 10, 20, 20), &adapter);
    // A pane without a player accepts both calls and simply stays stopped.
    pane.RewindMovie(); // without a player: nothing
    pane.StartMovie();
    EXPECT_FALSE(pane.IsMoviePlaying());
    // The pane starts as 10 by 10. With kAviSizePane it becomes 16 by 8, the size the player took
    // from the movie because its own was given as zero.
    pane.SetPlayer(new TAviPlayer(12, &pane, 0, 0, 0, 0, kAviSizePane));
    EXPECT_EQ(pane.GetSize(), TExtent(kWidth, kHeight)) << "the pane takes the player's size";
    pane.StartMovie();
    session.RunFor(300);
    pane.StopMovie();
    MCI_STATUS_PARMS status;
    // The item asked for goes in through dwItem and the answer comes back in dwReturn, so the same
    // struct serves again after the rewind. Stopping at 300 ms leaves the position at 3; only
    // RewindMovie puts it back to 0.
    status.dwItem = MCI_STATUS_POSITION;
    mciSendCommand(pane.Player()->DeviceId(), MCI_STATUS, MCI_STATUS_ITEM, &status);
    EXPECT_EQ(status.dwReturn, 3u);
    pane.RewindMovie();
    mciSendCommand(pane.Player()->DeviceId(), MCI_STATUS, MCI_STATUS_ITEM, &status);
    EXPECT_EQ(status.dwReturn, 0u);
    pane.SetPlayer(nullptr);
    EXPECT_EQ(platform::OpenMciDeviceCount(), 0) << "the old player is deleted and closed";
}

TEST_F(Movies, ADestroyedViewClosesItsVideos) {
    TAviPlayer* player = new TAviPlayer(12, root, 0, 0, 0, 0, 0);
    ASSERT_NE(player->DeviceId(), 0u);
    // Destroying the window closes the device and sets its number to 0, but the player object
    // lives on and is still the test's to delete.
    DestroyWindow(view.Window());
    EXPECT_EQ(player->DeviceId(), 0u);
    EXPECT_EQ(platform::OpenMciDeviceCount(), 0);
    delete player;
}

TEST_F(Movies, FiveParentsHaveRecordsAndASixthPlaysWithoutNotice) {
    WNDCLASS wc;
    wc.lpszClassName = "OtherParent";
    // These windows pass their messages to DispatchVideoMessage themselves; without that, no video
    // here would learn of its end.
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) {
        DispatchVideoMessage(h, m, w, l);
        return DefWindowProc(h, m, w, l);
    };
    ASSERT_NE(RegisterClass(&wc), 0);
    std::vector<std::unique_ptr<TMCIVideo>> videos;
    std::vector<HWND> parents;
    for (int i = 0; i < 6; ++i) {
        parents.push_back(CreateWindow("OtherParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr));
        // The argument 0 leaves the object to its owner. With 1 a failed Open would delete it, and
        // the unique_ptr would then delete it a second time.
        videos.push_back(std::make_unique<TMCIVideo>(0));
        // The sixth Open must succeed as well: a full table costs a video its end notice, not its
        // playback.
        ASSERT_EQ(videos.back()->Open(parents.back(), "C:\\DATA\\12.avi"), 0u);
    }
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gVideoWindows[size_t(i)].parent, parents[size_t(i)]);
    // A second video of a known parent joins its record.
    auto second = std::make_unique<TMCIVideo>(0);
    // The table is keyed by parent window, so this video shares slot 0 instead of needing a sixth
    // one.
    ASSERT_EQ(second->Open(parents[0], "C:\\DATA\\12.avi"), 0u);
    EXPECT_EQ(gVideoWindows[0].videos.size(), 2u);

    ASSERT_EQ(videos[0]->PlayAt(TPoint(), TExtent(), 0), 0u);
    ASSERT_EQ(videos[5]->PlayAt(TPoint(), TExtent(), 0), 0u);
    // Both movies are over after 600 ms. IsVideoPlaying reflects the notices received, so the
    // video without a record still counts as playing.
    session.RunFor(700);
    EXPECT_FALSE(videos[0]->IsVideoPlaying());
    EXPECT_TRUE(videos[5]->IsVideoPlaying()) << "no record, so no end notice";
    // Closing keeps the parent's record.
    videos[0]->Close();
    // With both its videos closed the list is empty, yet the slot stays taken by that parent
    // window.
    second->Close();
    EXPECT_EQ(gVideoWindows[0].parent, parents[0]);
    EXPECT_TRUE(gVideoWindows[0].videos.empty());
}

TEST_F(Movies, OwnPaletteMoviesBlackenTheViewAndGiveTheColoursBack) {
    // Palette mode makes the screen show colours through a changeable table, without which there
    // would be no palette to take and give back.
    platform::SetWindowsVersion(platform::WindowsClass::Windows95);
    platform::SetDisplayPaletteMode(true);
    HDC dc = GetDC(view.Window());
    // The view is made white first, so the black found after SetPlayer can only come from opening
    // the movie.
    PatBlt(dc, 0, 0, 200, 150, WHITENESS);
    ReleaseDC(view.Window(), dc);
    TMoviePane pane(2, nullptr, TRect(0, 0, kWidth, kHeight), &adapter);
    pane.SetPlayer(new TPaneAviPlayer(12, &pane, kAviOwnPalette));
    EXPECT_TRUE(ViewBlack(0, 0, 200, 150)) << "painted black at the open";
    pane.StartMovie();
    session.RunFor(700);
    EXPECT_FALSE(pane.IsMoviePlaying());
    EXPECT_TRUE(ViewBlack(0, 0, 200, 150)) << "painted black at the stop";
    // The application's colours are realized again in the middle of the palette.
    const auto colors = movies::MovieColors();
    // Entry 100 lies outside the ten entries at either end that hold the screen's static colours,
    // so the application's palette can fill it.
    EXPECT_EQ(platform::HardwarePalette()[100],
              (platform::RGBColor{colors[100].rgbRed, colors[100].rgbGreen, colors[100].rgbBlue}));
}

TEST_F(Movies, OnWin32sTheMovieHasItsOwnChildWindowAndAClickStopsIt) {
    platform::SetWindowsVersion(platform::WindowsClass::Win32s);
    // Has to come after the version is set and before the first player is made. The base path is
    // then set again, since the player builds its file name from it.
    ResetVideoGlobals(); // the version is read with the first video
    SetVideoBasePath("C:\\DATA\\");
    TMoviePane pane(2, nullptr, TRect(60, 40, 60 + kWidth, 40 + kHeight), &adapter);
    pane.SetPlayer(new TPaneAviPlayer(12, &pane, 0));
    HWND video = pane.Player()->VideoWindow();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(GetWindow(view.Window(), GW_CHILD), video);
    // The child window exists from the opening of the movie but stays hidden until it starts.
    EXPECT_FALSE(IsWindowVisible(video));
    pane.StartMovie();
    EXPECT_TRUE(IsWindowVisible(video));
    session.RunFor(100);
    EXPECT_EQ(Mismatch(1, 60, 40), "") << "drawn in the child window at the pane's place";
    // A press is swallowed; the release stops the movie.
    session.Click(kViewX + 65, kViewY + 42);
    session.DispatchPending();
    EXPECT_FALSE(pane.IsMoviePlaying());
    // Removing the player must take its child window with it, not just hide it.
    pane.SetPlayer(nullptr);
    EXPECT_FALSE(IsWindow(video));
}

TEST(VideoOpenFailure, AVideoThatDeletesItselfGoesWhenItsOpenFails) {
    platform::HeadlessSession session;
    platform::ScopedTestMachine machine;
    // A local class can't use its function's ordinary variables, so the counter is static. It is
    // set to 0 separately because a static keeps its value when the test is repeated in one run.
    static int deleted = 0;
    deleted = 0;
    struct Counted final : TMCIVideo {
        Counted() : TMCIVideo(1) {}
        ~Counted() override { ++deleted; }
    };
    auto* video = new Counted;
    // The object is gone when Open returns, so the pointer must not be used after this line; only
    // the returned error remains.
    EXPECT_EQ(video->Open(nullptr, "C:\\nothing.avi"), MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(deleted, 1);
    // A video that was never opened refuses to report a size or to play, but stopping it counts as
    // success, so callers may stop without asking first.
    TMCIVideo closed(0);
    int32_t w = 0, h = 0;
    EXPECT_EQ(closed.GetSourceSize(w, h), MCIERR_DEVICE_NOT_READY);
    EXPECT_EQ(closed.PlayAt(TPoint(), TExtent(), 0), MCIERR_DEVICE_NOT_READY);
    EXPECT_EQ(closed.StopVideo(), 0u);
}

} // namespace

// Films with a full colour table, a short one, and one whose colours fill the entries the screen
// reserves for its static colours: each frame shows the film's colours where the screen can show
// them and the nearest it has elsewhere, also after the view under the film was painted again, and
// the screen's colours come back at the end.
TEST_F(Movies, FilmsShowTheirColoursWhateverTheirColourTable) {
    // Set before the film is opened, so that it plays on a screen whose colours come from a
    // palette.
    platform::SetWindowsVersion(platform::WindowsClass::Windows95);
    platform::SetDisplayPaletteMode(true);
    constexpr int kFilmWidth = 32, kFilmHeight = 16, kFilmFrames = 8;
    // Maps the two ends of a 256-entry table onto the 20 static colours: 0 to 9 stay as they are,
    // and 246 to 255 become 10 to 19. An index in between would fall outside the list, so callers
    // must keep to the ends.
    auto statics = [](int i) {
        const PALETTEENTRY& e = platform::StaticColors()[size_t(i < 10 ? i : i - 236)];
        return RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0};
    };
    // Gives neighbouring entries clearly different colours. The green part wraps round at 256:
    // entry 60 gives 300, which becomes 44.
    auto ramp = [](int i) { return RGBQUAD{BYTE(i), BYTE((i * 5) & 0xFF), BYTE(255 - i), 0}; };
    struct Case {
        const char* name;
        int count;
        std::function<RGBQUAD(int)> colour;
        // How far the mean colour difference may go. The "reserved" film is allowed 12 instead of
        // 0.5 because its colours in the static entries can only be shown by the nearest ones
        // available.
        double meanLimit;
    } cases[] = {
        {"full", 256, [&](int i) { return i < 10 || i >= 246 ? statics(i) : ramp(i); }, 0.5},
        {"short", 16,
         [](int i) {
             return RGBQUAD{BYTE(i * 16), BYTE(200 - i * 8), BYTE(40 + i * 12), 0};
         },
         0.5},
        {"reserved", 256, ramp, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::AviWriterSettings settings = movies::MovieSettings(kFilmWidth, kFilmHeight, false);
        settings.colorCount = c.count;
        for (int i = 0; i < c.count; ++i)
            settings.colors[size_t(i)] = c.colour(i);
        platform::AviWriter writer(settings);
        // Each frame moves the pattern on by 3 entries, so a wrong frame is noticed. The remainder
        // keeps indexes within the table: with 16 colours, pixel 15 of frame 1 gives 18, which
        // becomes 2. The 512 pixels use even a table of 256 twice over.
        for (int k = 0; k < kFilmFrames; ++k) {
            std::vector<uint8_t> frame(size_t(kFilmWidth * kFilmHeight));
            for (size_t p = 0; p < frame.size(); ++p)
                frame[p] = uint8_t((p + size_t(k) * 3) % size_t(c.count));
            writer.AddFrame(frame);
        }
        platform::SafeSaveBytes("C:\\DATA\\13.avi", writer.Bytes());
        // The same bytes are read a second time, apart from the player, to serve as the reference
        // for the comparison.
        platform::AviFile film(writer.Bytes(), "13.avi");

        // Twice the film's width and height, so the comparison below expects the picture stretched
        // to 64 by 32.
        auto* pane = new TMoviePane(2, root, TRect(0, 0, kFilmWidth * 2, kFilmHeight * 2), &adapter);
        pane->SetPlayer(new TPaneAviPlayer(13, pane, kAviSizePane | kAviOwnPalette));
        pane->StartMovie();
        for (int moment = 0; moment < 3; ++moment) {
            // The three looks come 50, 250 and 450 ms after the start.
            session.RunFor(moment == 0 ? 50 : 200);
            if (moment == 2) {
                // The stage under the film is painted again, its palette realized first.
                InvalidateRect(view.Window(), nullptr, FALSE);
                session.DispatchPending();
            }
            ASSERT_TRUE(pane->IsMoviePlaying());
            MCI_STATUS_PARMS status;
            // The frame to compare with is asked from the device rather than worked out from the
            // clock, so the check follows what is really being shown.
            status.dwItem = MCI_STATUS_POSITION;
            ASSERT_EQ(mciSendCommand(pane->Player()->DeviceId(), MCI_STATUS, MCI_STATUS_ITEM, &status), 0u);
            const film_testing::TFilmOnScreen seen =
                film_testing::CompareFilmFrame(film, uint32_t(status.dwReturn), kViewX, kViewY, kFilmWidth * 2, kFilmHeight * 2,
                                               platform::ScreenSurface(), platform::HardwarePalette());
            EXPECT_EQ(seen.stray, 0) << "moment " << moment << ": " << seen.Text();
            EXPECT_LE(seen.mean, c.meanLimit) << "moment " << moment << ": " << seen.Text();
        }
        pane->StopMovie();
        // Lets messages left by the stop, and below by the deletion, be handled before the palette
        // is examined and the next case writes over the same file.
        session.DispatchPending();
        delete pane;
        session.DispatchPending();
        const auto colors = movies::MovieColors();
        // Entries 10 to 245 must hold the application's colours again. The ten at each end belong
        // to the screen's static colours and are left out.
        for (size_t i = 10; i < 246; ++i)
            ASSERT_EQ(platform::HardwarePalette()[i],
                      (platform::RGBColor{colors[i].rgbRed, colors[i].rgbGreen, colors[i].rgbBlue}))
                << "entry " << i << " after the film";
    }
}
