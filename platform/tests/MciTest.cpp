// The "avivideo" device over movies of our own writer, headless: frames reach the screen as the
// virtual clock passes their time, the end and every interruption are announced with MM_MCINOTIFY
// in the message queue, sound goes through the wave output, and files that cannot be played are
// refused at open.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/backends/headless/VirtualAudioSink.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Screen.h"
#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/mmsystem/Mci.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/testing/ImageCompare.h"
#include "platform/testing/MovieFixtures.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"

namespace {

constexpr int kWidth = 16;
constexpr int kHeight = 8;
constexpr int kFrames = 6; // 100 ms each

// One MM_MCINOTIFY as the parent window received it: the MCI_NOTIFY_ code from wParam and, from
// lParam, the id of the device it concerns.
struct Notice {
    WPARAM code;
    LPARAM device;
};
// ParentProc is a free function with no fixture to reach, so what it hears goes into a global.
// SetUp empties it; otherwise one test would count the notices of another.
std::vector<Notice> gNotices;

// Notices come through the message queue, so nothing is recorded here until the session
// dispatches. A test therefore calls RunFor or DispatchPending before it counts them.
LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == MM_MCINOTIFY)
        gNotices.push_back({wParam, lParam});
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The session and the machine are declared first, so both exist before SetUp makes a window. Open
// stores the id that Place, Play and Status then send their commands to, so a test must call Open
// before those three.
class Mci : public testing::Test {
protected:
    platform::HeadlessSession session;
    platform::ScopedTestMachine machine;
    HWND parent = nullptr;
    MCIDEVICEID device = 0;

    void SetUp() override {
        gNotices.clear();
        WNDCLASS wc;
        wc.lpfnWndProc = ParentProc;
        wc.lpszClassName = "MovieParent";
        ASSERT_NE(RegisterClass(&wc), 0);
        parent = CreateWindow("MovieParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, 0, nullptr);
        ASSERT_NE(parent, nullptr);
        // Handles the messages left over from creating the window, so that they do not mix with
        // those of the test.
        session.DispatchPending();
    }

    static void Write(const char* path, const std::vector<uint8_t>& bytes) { platform::SafeSaveBytes(path, bytes); }

    // Opens by type and file name in one command. The style and the parent are filled in on every
    // call but count only when extraFlags holds MCI_ANIM_OPEN_WS and MCI_ANIM_OPEN_PARENT. The id
    // is stored even after an error, so check the result before using the device.
    MCIERROR Open(const char* path, DWORD extraFlags = 0, HWND windowParent = nullptr) {
        MCI_ANIM_OPEN_PARMS open;
        open.lpstrDeviceType = "avivideo";
        open.lpstrElementName = path;
        open.dwStyle = WS_CHILD;
        open.hWndParent = windowParent;
        const MCIERROR result = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | extraFlags, &open);
        device = open.wDeviceID;
        return result;
    }
    // Into the parent at (x, y), the movie's palette realized in the foreground.
    void Place(int x, int y) {
        MCI_ANIM_WINDOW_PARMS window;
        window.hWnd = parent;
        ASSERT_EQ(mciSendCommand(device, MCI_WINDOW, MCI_ANIM_WINDOW_HWND, &window), 0u);
        MCI_ANIM_RECT_PARMS put;
        // In an MCI rectangle right and bottom hold the width and height, not the far edges, so
        // the movie is placed at its own size without stretching.
        put.rc = RECT{x, y, kWidth, kHeight};
        ASSERT_EQ(mciSendCommand(device, MCI_PUT, MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION, &put), 0u);
        // Mismatch compares against the movie's realized colours, so without this step the right
        // pixels would still be shown in the wrong palette.
        ASSERT_EQ(mciSendCommand(device, MCI_REALIZE, MCI_ANIM_REALIZE_NORM, nullptr), 0u);
    }
    // Without MCI_FROM or MCI_TO the play runs from the current position to the end. The return
    // value says only that it began; how it ended comes later as a notice to the callback window,
    // the fixture's parent unless another is given.
    MCIERROR Play(HWND notify = nullptr) {
        MCI_PLAY_PARMS play;
        play.dwCallback = reinterpret_cast<DWORD_PTR>(notify ? notify : parent);
        return mciSendCommand(device, MCI_PLAY, MCI_NOTIFY, &play);
    }
    // A failed query marks the test as failed but does not end it, and the caller still gets
    // whatever dwReturn holds.
    DWORD Status(DWORD item) {
        MCI_STATUS_PARMS status;
        status.dwItem = item;
        EXPECT_EQ(mciSendCommand(device, MCI_STATUS, MCI_STATUS_ITEM, &status), 0u);
        return DWORD(status.dwReturn);
    }

    // The screen's pixels at (x, y), movie-sized.
    static platform::Surface8 ScreenAt(int x, int y, int width = kWidth, int height = kHeight) {
        platform::Surface8 crop(width, height);
        // Copied row by row, because a row of the screen is longer than a row of the crop. Nothing
        // here checks bounds: x + width and y + height must lie within the screen.
        for (int row = 0; row < height; ++row)
            std::memcpy(crop.Row(row), platform::ScreenSurface().Row(y + row) + x, size_t(width));
        return crop;
    }
    // Frame k as it was handed to the writer. MovieFrame packs its rows without padding, so row 3
    // starts at byte 3 * 16 = 48.
    static platform::Surface8 Expected(int k) {
        platform::Surface8 expected(kWidth, kHeight);
        const std::vector<uint8_t> frame = movies::MovieFrame(kWidth, kHeight, k);
        for (int row = 0; row < kHeight; ++row)
            std::memcpy(expected.Row(row), &frame[size_t(row) * kWidth], kWidth);
        return expected;
    }
    // The hardware palette with the movie's colours in the entries a foreground realization gives it.
    static platform::Palette256 ExpectedPalette() {
        // Starts from the live palette and replaces entries 10 to 245 only. The first and last ten
        // are the system's static colours, which a realization leaves alone, so they are the same
        // on both sides of the comparison.
        platform::Palette256 palette = platform::HardwarePalette();
        const auto colors = movies::MovieColors();
        for (int i = 10; i < 246; ++i)
            palette[size_t(i)] =
                platform::RGBColor{colors[size_t(i)].rgbRed, colors[size_t(i)].rgbGreen, colors[size_t(i)].rgbBlue};
        return palette;
    }
    // Empty when frame k is on the screen at (x, y), otherwise a text that explains the
    // difference. Each picture goes in with its own palette, so right indexes under wrong colours
    // count as a mismatch too.
    static std::string Mismatch(int k, int x, int y) {
        return platform::ExplainImageMismatch("movie-frame-" + std::to_string(k), ScreenAt(x, y), platform::HardwarePalette(),
                                              Expected(k), ExpectedPalette());
    }
};

// The parameter goes to MovieBytes: true writes the movie as Rle8, false uncompressed. Both must
// play alike.
class MciPlaybackGolden : public Mci, public testing::WithParamInterface<bool> {};

// Each frame's 100 ms are run as 99 + 1, which pins the change of picture to the millisecond:
// frame 2 is up from 200 to 299. Frame 0 is drawn by the play command itself, before the clock
// moves. The notice is due when the last frame's time is over, at 600 ms, not when it first
// appears at 500.
TEST_P(MciPlaybackGolden, FramesFollowTheClockAndTheEndIsAnnounced) {
    Write("C:\\movie.avi", movies::MovieBytes(kWidth, kHeight, kFrames, GetParam()));
    ASSERT_EQ(Open("C:\\movie.avi"), 0u);
    Place(20, 30);
    ASSERT_EQ(Play(), 0u);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_PLAY);
    for (int k = 0; k < kFrames; ++k) {
        EXPECT_EQ(Mismatch(k, 20, 30), "") << "frame " << k;
        EXPECT_EQ(Status(MCI_STATUS_POSITION), DWORD(k));
        EXPECT_TRUE(gNotices.empty()) << "at frame " << k;
        session.RunFor(99);
        EXPECT_EQ(Mismatch(k, 20, 30), "") << "frame " << k << " is still shown 99 ms on";
        session.RunFor(1);
    }
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_EQ(gNotices[0].device, LPARAM(device));
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    // The position stays on the last frame, 5, and does not go on to the length, 6.
    EXPECT_EQ(Status(MCI_STATUS_POSITION), DWORD(kFrames - 1));
    EXPECT_EQ(Mismatch(kFrames - 1, 20, 30), "");
    // Nothing else is drawn or announced afterwards.
    session.RunFor(1000);
    EXPECT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(mciSendCommand(device, MCI_CLOSE, 0, nullptr), 0u);
    EXPECT_EQ(platform::OpenMciDeviceCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Forms, MciPlaybackGolden, testing::Values(false, true),
                         [](const auto& info) { return info.param ? std::string("Rle8") : std::string("Uncompressed"); });

// One way for an open to fail. The name becomes part of the test's name, so it may hold only
// letters and digits; without writeFile the path names no file at all.
struct OpenFailure {
    const char* name;
    const char* type;
    bool writeFile;
    MCIERROR expected;
};

class MciOpenFailure : public Mci, public testing::WithParamInterface<OpenFailure> {};

TEST_P(MciOpenFailure, IsAnsweredWithItsErrorAndLeavesNoDevice) {
    std::vector<uint8_t> bytes = movies::MovieBytes(kWidth, kHeight, 2, true);
    // Half the file is cut away, so the sizes its headers declare no longer fit the bytes that are
    // there.
    bytes.resize(bytes.size() / 2);
    if (GetParam().writeFile)
        Write("C:\\broken.avi", bytes);
    MCI_ANIM_OPEN_PARMS open;
    // In the waveaudio case the file is there and damaged, yet the device name error is expected:
    // the type is judged before the file is.
    open.lpstrDeviceType = GetParam().type;
    open.lpstrElementName = "C:\\broken.avi";
    EXPECT_EQ(mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open), GetParam().expected);
    // A refused open gives the caller nothing to close, so a device or a video window left behind
    // would stay for good.
    EXPECT_EQ(platform::OpenMciDeviceCount(), 0);
    EXPECT_EQ(FindWindow(kMciVideoWindowClass, nullptr), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, MciOpenFailure,
                         testing::Values(OpenFailure{"MissingFile", "avivideo", false, MCIERR_FILE_NOT_FOUND},
                                         OpenFailure{"DamagedFile", "avivideo", true, MCIERR_INVALID_FILE},
                                         OpenFailure{"OtherDeviceType", "waveaudio", true, MCIERR_INVALID_DEVICE_NAME}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mci, StopDuringPlayAbortsTheNoticeAndFreezesThePicture) {
    Write("C:\\movie.avi", movies::MovieBytes(kWidth, kHeight, kFrames, true));
    ASSERT_EQ(Open("C:\\movie.avi"), 0u);
    Place(0, 0);
    ASSERT_EQ(Play(), 0u);
    // 250 ms is in the middle of frame 2, which is shown from 200 to 299.
    session.RunFor(250);
    EXPECT_EQ(Mismatch(2, 0, 0), "");
    ASSERT_EQ(mciSendCommand(device, MCI_STOP, 0, nullptr), 0u);
    // The stop posts its notice; dispatching delivers it without moving the clock.
    session.DispatchPending();
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].code, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    // A play still running behind the stop would show up here as another picture, another position
    // or a second notice.
    session.RunFor(1000);
    EXPECT_EQ(Mismatch(2, 0, 0), "");
    EXPECT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 2u);

    // Played again, it goes on from where it stopped; seeking to the start stops it there.
    ASSERT_EQ(Play(), 0u);
    // One frame's time leads to frame 3 whether the play resumes at the start of frame 2 or in the
    // middle of it.
    session.RunFor(100);
    EXPECT_EQ(Mismatch(3, 0, 0), "");
    MCI_SEEK_PARMS seek;
    // A seek ends the running play, and the notice owed for that play comes as aborted, second in
    // the list.
    ASSERT_EQ(mciSendCommand(device, MCI_SEEK, MCI_SEEK_TO_START, &seek), 0u);
    session.DispatchPending();
    ASSERT_EQ(gNotices.size(), 2u);
    EXPECT_EQ(gNotices[1].code, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 0u);
    ASSERT_EQ(Play(), 0u);
    // The clock has not moved since the play command, so that command itself must have replaced
    // frame 3 with frame 0.
    EXPECT_EQ(Mismatch(0, 0, 0), "");
}

TEST_F(Mci, ASecondPlayWithNoticeSupersedesTheFirstAndCloseAbortsIt) {
    Write("C:\\movie.avi", movies::MovieBytes(kWidth, kHeight, kFrames, false));
    ASSERT_EQ(Open("C:\\movie.avi"), 0u);
    Place(0, 0);
    ASSERT_EQ(Play(), 0u);
    session.RunFor(100);
    // The first play has not ended, so its notice is still owed. A second play that asks for one
    // takes its place, and the first is answered at once as superseded instead of at the end of
    // the movie.
    ASSERT_EQ(Play(), 0u);
    session.DispatchPending();
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].code, MCI_NOTIFY_SUPERSEDED);
    // Now the second play's notice is the one owed. Closing must still answer it, or the window
    // would wait for it in vain.
    ASSERT_EQ(mciSendCommand(device, MCI_CLOSE, 0, nullptr), 0u);
    session.DispatchPending();
    ASSERT_EQ(gNotices.size(), 2u);
    EXPECT_EQ(gNotices[1].code, MCI_NOTIFY_ABORTED);
    EXPECT_EQ(mciSendCommand(device, MCI_PLAY, 0, nullptr), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(platform::OpenMciDeviceCount(), 0);
    EXPECT_EQ(FindWindow(kMciVideoWindowClass, nullptr), nullptr);
}

TEST_F(Mci, AFrameThatCannotBeDecodedStopsThePlayWithAFailureNotice) {
    std::vector<uint8_t> bytes = movies::MovieBytes(kWidth, kHeight, kFrames, true);
    // The third frame's first code becomes a run longer than a row.
    size_t at = 0;
    // Each search begins one byte past the last match, so three rounds end at the third 00dc
    // chunk, which is frame 2.
    for (int n = 0; n < 3; ++n)
        at = size_t(std::search(bytes.begin() + ptrdiff_t(at) + 1, bytes.end(), "00dc", "00dc" + 4) - bytes.begin());
    // A chunk has a four byte tag and a four byte size, so its data begins 8 bytes on. In RLE8 the
    // pair 200, 10 means 200 pixels of colour 10, far more than the 16 of a row.
    bytes[at + 8] = 200;
    bytes[at + 9] = 10;
    Write("C:\\movie.avi", bytes);
    // The damage is inside one frame's data and the chunks keep their sizes, so the open still
    // succeeds and the error comes only when that frame is due.
    ASSERT_EQ(Open("C:\\movie.avi"), 0u);
    Place(0, 0);
    ASSERT_EQ(Play(), 0u);
    // At 150 ms the good frame 1 is up; the next 100 ms pass 200, where frame 2 is due and fails.
    session.RunFor(150);
    EXPECT_TRUE(gNotices.empty());
    session.RunFor(100);
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].code, MCI_NOTIFY_FAILURE);
    EXPECT_EQ(Status(MCI_STATUS_MODE), MCI_MODE_STOP);
    EXPECT_EQ(Mismatch(1, 0, 0), "") << "the last good frame stays";
}

TEST_F(Mci, AChildVideoWindowIsTheParentsFirstChildAndShowsTheMovieWherePlaced) {
    Write("C:\\movie.avi", movies::MovieBytes(kWidth, kHeight, kFrames, true));
    ASSERT_EQ(Open("C:\\movie.avi", MCI_ANIM_OPEN_WS | MCI_ANIM_OPEN_PARENT, parent), 0u);
    // GW_CHILD gives the topmost child. The parent has no other children here, so this must be the
    // window that the open made.
    HWND video = GetWindow(parent, GW_CHILD);
    ASSERT_NE(video, nullptr);
    char className[64];
    GetClassName(video, className, sizeof className);
    EXPECT_STREQ(className, kMciVideoWindowClass);
    EXPECT_FALSE(IsWindowVisible(video));
    // For the source rectangle right and bottom are the width and height of the movie.
    MCI_ANIM_RECT_PARMS where;
    ASSERT_EQ(mciSendCommand(device, MCI_WHERE, MCI_ANIM_WHERE_SOURCE, &where), 0u);
    EXPECT_EQ(where.rc.right, kWidth);
    EXPECT_EQ(where.rc.bottom, kHeight);
    ASSERT_EQ(mciSendCommand(device, MCI_REALIZE, MCI_ANIM_REALIZE_NORM, nullptr), 0u);
    // Opening leaves the window hidden, so it is shown here. SWP_NOSIZE makes the two zeros count
    // for nothing: the window keeps the size the device gave it.
    SetWindowPos(video, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOREDRAW);
    ASSERT_EQ(Play(), 0u);
    session.RunFor(300);
    EXPECT_EQ(Mismatch(3, 100, 50), "");
    // A paint of the video window draws the frame shown last again.
    HDC screen = GetDC(nullptr);
    // Blackens the picture through the screen's own DC, so the video window is not told and only a
    // repaint can bring the frame back.
    PatBlt(screen, 100, 50, kWidth, kHeight, BLACKNESS);
    ReleaseDC(nullptr, screen);
    InvalidateRect(video, nullptr, FALSE);
    // Stopped before anything is dispatched and with the clock still, so no new frame can hide a
    // missing repaint: only the pending WM_PAINT is left to draw.
    ASSERT_EQ(mciSendCommand(device, MCI_STOP, 0, nullptr), 0u);
    session.DispatchPending();
    EXPECT_EQ(Mismatch(3, 100, 50), "");
    ASSERT_EQ(mciSendCommand(device, MCI_CLOSE, 0, nullptr), 0u);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), nullptr);
}

TEST_F(Mci, SoundPlaysThroughTheWaveOutputUnlessItIsTaken) {
    platform::VirtualAudioSink sink(&session.Clock());
    platform::ScopedAudioOutput output(&sink);
    platform::AviWriterSettings settings = movies::MovieSettings(kWidth, kHeight, true);
    WAVEFORMATEX pcm;
    pcm.wFormatTag = WAVE_FORMAT_PCM;
    pcm.nChannels = 1;
    pcm.nSamplesPerSec = 8000;
    pcm.wBitsPerSample = 8;
    pcm.nBlockAlign = 1;
    pcm.nAvgBytesPerSec = 8000;
    settings.sound = pcm;
    platform::AviWriter writer(settings);
    for (int k = 0; k < 2; ++k) {
        writer.AddFrame(movies::MovieFrame(kWidth, kHeight, k));
        writer.AddSound(std::vector<uint8_t>(800, uint8_t(0x10 + k))); // 100 ms each
    }
    writer.Save("C:\\sound.avi");
    ASSERT_EQ(Open("C:\\sound.avi"), 0u);
    Place(0, 0);
    ASSERT_EQ(Play(), 0u);
    // The sink moves the time here; RunFor(0) adds none and only handles what has come due.
    sink.Advance(150);
    session.RunFor(0);
    // 8000 one-byte samples a second give 1200 bytes in 150 ms. Byte 799 is the last of the first
    // frame's sound and byte 800 the first of the second's, so the two blocks must join without a
    // gap.
    ASSERT_EQ(sink.Captured().size(), 1200u);
    EXPECT_EQ(sink.Captured()[799], 0x10);
    EXPECT_EQ(sink.Captured()[800], 0x11);
    // Reaches 200 ms, where both the sound and the two pictures end.
    sink.Advance(50);
    session.RunFor(0);
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].code, MCI_NOTIFY_SUCCESSFUL);
    EXPECT_FALSE(sink.Running()) << "the wave output is given back at the end";

    // With the output held by someone else the movie still plays, silently.
    HWAVEOUT other = nullptr;
    // The output has one user at a time. The first play gave it back, so this open succeeds, and
    // the movie's own attempt at the next play finds it taken.
    ASSERT_EQ(waveOutOpen(&other, WAVE_MAPPER, &pcm, nullptr, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
    sink.ClearCaptured();
    MCI_SEEK_PARMS seek;
    // The first play left the position on the last frame, so without the seek the second would not
    // cover the whole movie. No notice is owed any more, so the seek adds none.
    ASSERT_EQ(mciSendCommand(device, MCI_SEEK, MCI_SEEK_TO_START, &seek), 0u);
    ASSERT_EQ(Play(), 0u);
    // With no sound to follow, the session's clock alone paces the two frames to their end.
    session.RunFor(200);
    ASSERT_EQ(gNotices.size(), 2u);
    EXPECT_EQ(gNotices[1].code, MCI_NOTIFY_SUCCESSFUL);
    waveOutClose(other);
}

TEST_F(Mci, StatusAndUnknownCommands) {
    Write("C:\\movie.avi", movies::MovieBytes(kWidth, kHeight, kFrames, false));
    ASSERT_EQ(Open("C:\\movie.avi"), 0u);
    EXPECT_EQ(Status(MCI_STATUS_LENGTH), DWORD(kFrames));
    MCI_SEEK_PARMS seek;
    // Positions count frames from 0.
    seek.dwTo = 4;
    ASSERT_EQ(mciSendCommand(device, MCI_SEEK, MCI_TO, &seek), 0u);
    EXPECT_EQ(Status(MCI_STATUS_POSITION), 4u);
    // 6 is the length, one past the last frame, and already out of range.
    seek.dwTo = kFrames;
    EXPECT_EQ(mciSendCommand(device, MCI_SEEK, MCI_TO, &seek), MCIERR_OUTOFRANGE);
    EXPECT_EQ(mciSendCommand(device, 0x0999, 0, nullptr), MCIERR_UNRECOGNIZED_COMMAND);
    // Only one device is open, so the next id belongs to none.
    EXPECT_EQ(mciSendCommand(device + 1, MCI_STOP, 0, nullptr), MCIERR_INVALID_DEVICE_ID);
    MCI_GENERIC_PARMS notify;
    notify.dwCallback = reinterpret_cast<DWORD_PTR>(parent);
    // A command that is done at once still posts its notice when asked to. No play is pending, so
    // the single notice can only be the stop's own.
    ASSERT_EQ(mciSendCommand(device, MCI_STOP, MCI_NOTIFY, &notify), 0u);
    session.DispatchPending();
    ASSERT_EQ(gNotices.size(), 1u);
    EXPECT_EQ(gNotices[0].code, MCI_NOTIFY_SUCCESSFUL);
}

// Another palette realized in the foreground while a movie plays: the next picture takes the
// system palette back, and MCI_UPDATE draws the frame shown into a DC whose owner painted over it.
TEST_F(Mci, APlayingMovieTakesItsPaletteBackAndUpdateRepaintsItsFrame) {
    Write("C:\\movie.avi", movies::MovieBytes(kWidth, kHeight, kFrames, false));
    ASSERT_EQ(Open("C:\\movie.avi"), 0u);
    Place(0, 0);
    HDC dc = GetDC(parent);
    MCI_DGV_UPDATE_PARMS update;
    update.hDC = dc;
    ASSERT_EQ(mciSendCommand(device, MCI_UPDATE, MCI_DGV_UPDATE_HDC, &update), 0u);
    EXPECT_EQ(Mismatch(0, 0, 0), "") << "before a play: the frame at the position";
    ASSERT_EQ(Play(), 0u);
    session.RunFor(250);

    // LOGPALETTE ends in an array declared with one entry, so the room for 256 is taken as plain
    // bytes.
    std::vector<uint8_t> block(LogPaletteSize(256));
    auto* grey = reinterpret_cast<LOGPALETTE*>(block.data());
    grey->palVersion = 0x300;
    grey->palNumEntries = 256;
    for (int i = 0; i < 256; ++i)
        grey->palPalEntry[i] = PALETTEENTRY{BYTE(i), BYTE(i), BYTE(i), 0};
    HPALETTE other = CreatePalette(grey);
    // FALSE selects the greys as a foreground palette, and realizing them takes the system palette
    // away from the movie.
    HPALETTE old = SelectPalette(dc, other, FALSE);
    RealizePalette(dc);
    PatBlt(dc, 0, 0, kWidth, kHeight, BLACKNESS);
    // The old palette is selected but not realized, so the hardware still holds the greys when the
    // update comes. The update must bring back both the pixels and the colours.
    SelectPalette(dc, old, TRUE);
    ASSERT_EQ(mciSendCommand(device, MCI_UPDATE, MCI_DGV_UPDATE_HDC, &update), 0u);
    EXPECT_EQ(Mismatch(2, 0, 0), "") << "the frame shown, in its own colours";

    // The greys take over once more, this time without an update: the picture due at 300 ms has to
    // win the palette back by itself.
    SelectPalette(dc, other, FALSE);
    RealizePalette(dc);
    SelectPalette(dc, old, TRUE);
    session.RunFor(100);
    EXPECT_EQ(Mismatch(3, 0, 0), "") << "the next picture took the palette back";

    // The flag says that hDC is filled in. Without it the update is refused as unsupported; with
    // it, a null DC is an error of its own.
    EXPECT_EQ(mciSendCommand(device, MCI_UPDATE, 0, &update), MCIERR_UNSUPPORTED_FUNCTION);
    update.hDC = nullptr;
    EXPECT_EQ(mciSendCommand(device, MCI_UPDATE, MCI_DGV_UPDATE_HDC, &update), MCIERR_NULL_PARAMETER_BLOCK);
    ReleaseDC(parent, dc);
    // A palette must not be deleted while a DC has it selected; the old one was put back above.
    DeleteObject(other);
}

TEST(MciString, AnswersTheCapabilityQuestion) {
    char reply[8] = "x";
    // The question is about the type of device, so it is answered with none open.
    EXPECT_EQ(mciSendString("capability avivideo can play wait", reply, sizeof reply, nullptr), 0u);
    EXPECT_STREQ(reply, "true");
    // Three bytes take two characters and the terminator: the answer is cut short, and the call
    // still succeeds.
    char small[3];
    EXPECT_EQ(mciSendString("capability avivideo can play wait", small, sizeof small, nullptr), 0u);
    EXPECT_STREQ(small, "tr");
    EXPECT_EQ(mciSendString("play something", reply, sizeof reply, nullptr), MCIERR_UNRECOGNIZED_COMMAND);
}

} // namespace
