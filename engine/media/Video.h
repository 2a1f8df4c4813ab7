#pragma once
// Movies on the stage: the rules videos and real-world clips, AVI files named by number, played by
// the "avivideo" device into the stage's window.
// - TMCIVideo drives one device and reports its state changes through OnState.
// - TAviPlayer adds the file naming, the placement, and the palette and sound care of a 256-colour
//   program while a movie plays.
// - TMoviePane and TPopupMoviePane put a player on the stage as a pane; TPaneAviPlayer tells its
//   pane when the movie starts and stops.
// The device's completion notices (MM_MCINOTIFY) reach the players through DispatchVideoMessage,
// which the view's window procedure calls for every message. Main thread only.

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/foundation/Geometry.h"
#include "engine/stage/Pane.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/mmsystem/Mci.h"
#include "platform/user/Window.h"

// States passed to OnState.
constexpr int32_t kVideoOpened = 0;
constexpr int32_t kVideoClosed = 1;
constexpr int32_t kVideoRealized = 2; // playing is about to be requested
constexpr int32_t kVideoPlayFailed = 3;
constexpr int32_t kVideoPlaying = 4;
constexpr int32_t kVideoStopped = 5; // end, stop request, failure notice, click (Win32s), close

// Play options.
constexpr int32_t kPlayRealizeInBackground = 0x1;
constexpr int32_t kPlayWithAppPalette = 0x2;

class TMCIVideo {
public:
    // deleteWhenClosed: the object deletes itself when closed or when its open fails.
    explicit TMCIVideo(int32_t deleteWhenClosed);
    TMCIVideo(const TMCIVideo&) = delete;
    TMCIVideo& operator=(const TMCIVideo&) = delete;
    // Closes the device without reporting states (a derived class closes first to hear them).
    virtual ~TMCIVideo();

    // Closes first. The MCI error, 1 when the window hand-over fails (Win32s), else 0.
    virtual MCIERROR Open(HWND parent, const std::string& fileName);
    virtual MCIERROR Close();
    // Non-zero options replace the stored play options.
    virtual MCIERROR PlayAt(TPoint position, TExtent size, int32_t options);
    virtual void OnState(int32_t state);

    // The MCI_STOP result (0 without a device).
    MCIERROR StopVideo();
    void StopAndRewind();
    // MCIERR_DEVICE_NOT_READY (276) without a device.
    MCIERROR GetSourceSize(int32_t& width, int32_t& height);
    // Draws the frame the device shows again into dc (whose coordinates are the parent window's)
    // at the video's place, through the video's palette (MCI_UPDATE). Nothing on Win32s, whose
    // video window paints itself; MCIERR_DEVICE_NOT_READY without a device.
    MCIERROR DrawCurrentFrame(HDC dc);

    MCIDEVICEID DeviceId() const { return mDevice; }
    HWND ParentWindow() const { return mParent; }
    HWND VideoWindow() const { return mVideoWindow; }
    bool IsVideoPlaying() const { return mPlaying != 0; }
    int32_t PlayOptions() const { return mPlayOptions; }
    void SetPlayOptions(int32_t options) { mPlayOptions = options; }

    // A completion notice for this video (DispatchVideoMessage).
    void OnNotice(WPARAM code);
    // A click on the Win32s video window (VideoClickProc).
    void OnClickStop();

private:
    friend LRESULT VideoClickProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    MCIERROR OpenWin32s(HWND parent, const std::string& fileName);
    MCIERROR OpenWindowed(HWND parent, const std::string& fileName);
    MCIERROR PlayWin32s(TPoint position);
    MCIERROR PlayWindowed(TPoint position, TExtent size);
    MCIERROR Realize();
    MCIERROR RequestPlay();
    // Deletes the object when it is so flagged and no deletion is held back.
    void DeleteIfClosed();

    int32_t mDeleteWhenClosed;
    MCIDEVICEID mDevice = 0;
    HWND mParent = nullptr;
    int32_t mPlaying = 0;
    int32_t mPlayOptions = 0;
    HWND mVideoWindow = nullptr; // Win32s: the child window the device made
    WNDPROC mPreviousProc;
    int32_t mHoldDelete = 0;
};

// The Win32s video window's procedure: a left press is swallowed, a release stops the active
// video; everything else goes to the window's previous procedure.
LRESULT VideoClickProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The video concerned by a message of the parent window, or null. WM_DESTROY closes every video of
// the parent; MM_MCINOTIFY (lParam the device id) ends the play of the parent's video with that id
// for a successful, superseded or failed play (an aborted one changes nothing).
TMCIVideo* DispatchVideoMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam);
// Makes the stage's views offer their messages to DispatchVideoMessage (SetViewMessageHook);
// returns the previous hook. The engine application calls it at start.
TViewMessageHook InstallVideoMessageHook();

// 0 returns; 264 throws CMemoryException; 274 and 306 CNotSupportedException; 275 CFileException
// fileNotFound; any other CFileException hardIO (OS error -1 for both).
void ThrowMciError(MCIERROR error);

// A path that contains a '.' names a file and is cut to its drive and folder; any other is kept.
void SetVideoBasePath(const std::string& path);
const std::string& GetVideoBasePath();

// The parents' records of their videos: five parents at most, each with a map from device id to
// video. A parent keeps its record once it has one.
struct TVideoWindowRecord {
    HWND parent = nullptr;
    std::map<uint16_t, TMCIVideo*> videos;
};
extern std::array<TVideoWindowRecord, 5> gVideoWindows;

// Player options.
constexpr int32_t kAviSizePane = 0x1;   // the movie pane takes the player's size
constexpr int32_t kAviOwnPalette = 0x8; // the movie shows its own colours

class TAviPlayer : public TMCIVideo {
public:
    // Opens "<base path><movieNumber>.avi" in the parent pane's window; a failure throws through
    // ThrowMciError. width and height both non-zero give the size, else the movie's own.
    TAviPlayer(int32_t movieNumber, TPane* parentPane, int32_t x, int32_t y, int32_t width, int32_t height, int32_t options);
    // Closes (the states are reported).
    ~TAviPlayer() override;

    void Play();
    void Stop() { StopVideo(); }
    void Rewind() { StopAndRewind(); }
    bool IsPlaying() const { return IsVideoPlaying(); }
    TExtent GetSize() const { return mSize; }
    TPoint GetPosition() const { return mPosition; }
    int32_t Options() const { return mOptions; }
    const std::string& FileName() const { return mFileName; }

    void OnState(int32_t state) override;
    // 0 started playing, 1 stopped. Empty here.
    virtual void NotifyOwner(int32_t state);

private:
    int32_t mOptions;
    TPoint mPosition;
    TExtent mSize;
    std::string mFileName;
};

class TMoviePane;

class TPaneAviPlayer : public TAviPlayer {
public:
    // At the pane's offset from the root pane, with the pane's size.
    TPaneAviPlayer(int32_t movieNumber, TMoviePane* pane, int32_t options);
    // Closes while the pane can still hear that a playing movie stopped.
    ~TPaneAviPlayer() override;
    void NotifyOwner(int32_t state) override;

private:
    TMoviePane* mPane;
};

class TMoviePane : public TPane {
public:
    TMoviePane(uint32_t tag, TPane* parent, const TRect& rect, TViewAdapter* host);
    // Deletes the player.
    ~TMoviePane() override;

    // Deletes the old player; a player with kAviSizePane resizes the pane to its size.
    virtual void SetPlayer(TAviPlayer* player);
    // A player that is not playing is rewound and played.
    virtual void StartMovie();
    virtual bool IsMoviePlaying() const;
    virtual void StopMovie();
    // A player that is not playing is stopped and sought to its start.
    virtual void RewindMovie();
    // 0 started playing, 1 stopped. Empty here.
    virtual void OnMovieState(int32_t state);
    // While its movie plays, the pane shows the movie's current frame: a repaint of the stage
    // under a playing movie (the pane's own arrival asks for one) never shows the stage or its
    // colours in the movie's place. Nothing otherwise.
    void DrawContent(TGraphicsPort& port, const TRect* clip) override;

    TAviPlayer* Player() const { return mPlayer; }

private:
    TAviPlayer* mPlayer = nullptr; // owned
};

// Hidden until its movie plays; hidden again when it stops.
class TPopupMoviePane : public TMoviePane {
public:
    TPopupMoviePane(uint32_t tag, TPane* parent, const TRect& rect, TViewAdapter* host);
    void OnMovieState(int32_t state) override;
};

// Closes nothing: forgets the parents' records, the active video, the base path and the Win32s
// flag (tests, with no video alive).
void ResetVideoGlobals();
