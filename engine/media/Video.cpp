/*
 * Plays AVI movies through the MCI avivideo driver and shows them in panes. TMCIVideo opens its
 * device by one of two routes, chosen by Windows version: under Win32s it hooks the driver's child
 * window, elsewhere the movie plays in the parent window. Open videos are recorded in
 * gVideoWindows, so DispatchVideoMessage can route an MCI notice back to its video. State changes
 * go through the virtual OnState, where TAviPlayer hands over palette and wave output and notifies
 * its owner, such as a TMoviePane. A video may delete itself on closing, so code must not touch it
 * after such a close.
 */
#include "engine/media/Video.h"

#include <cstdio>
#include <vector>

#include "engine/foundation/GraphicsPort.h"
#include "engine/foundation/Picture.h"
#include "engine/foundation/Purger.h"
#include "engine/media/SoundChannel.h"
#include "engine/media/SoundDevice.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/Gdi.h"
#include "platform/machine/SystemInfo.h"
#include "platform/user/WindowDC.h"

// One record per parent window, mapping device ids to the videos open in it. The pointers are not
// owned: Close and the destructor take a video out again.
std::array<TVideoWindowRecord, 5> gVideoWindows;

namespace {

std::string gVideoBasePath;
int gWin32s = -1; // unknown until the first video is made
// The video whose hooked window receives the clicks. OpenWin32s sets it; Close and the destructor
// clear it, so VideoClickProc does not reach a dead object.
TMCIVideo* gActiveVideo = nullptr;

bool IsWin32sCached() {
    if (gWin32s < 0) {
        const DWORD version = GetVersion();
        // GetVersion sets the high bit outside the NT family and has the major version in the low
        // byte. Win32s reports 3 there, while Windows 95 has the high bit too but reports 4 and so
        // counts as 0.
        gWin32s = (version & 0x80000000u) && (version & 0xFF) <= 3 ? 1 : 0;
    }
    return gWin32s != 0;
}

TVideoWindowRecord* RecordOf(HWND parent, bool claim) {
    // An existing record is looked for before a free one is claimed, so that a parent does not end
    // up with two.
    for (TVideoWindowRecord& record : gVideoWindows)
        if (record.parent == parent)
            return &record;
    if (!claim)
        return nullptr;
    for (TVideoWindowRecord& record : gVideoWindows)
        if (!record.parent) {
            record.parent = parent;
            return &record;
        }
    return nullptr;
}

// The key is cut to 16 bits to match FindVideo, which gets the id from a notice's lParam in that
// width.
void Register(HWND parent, MCIDEVICEID device, TMCIVideo* video) {
    // A parent without a record when all five belong to others: the video plays unannounced.
    if (TVideoWindowRecord* record = RecordOf(parent, true))
        record->videos.emplace(uint16_t(device), video);
}

void Unregister(HWND parent, MCIDEVICEID device) {
    if (TVideoWindowRecord* record = RecordOf(parent, false))
        record->videos.erase(uint16_t(device));
}

TMCIVideo* FindVideo(HWND parent, uint16_t device) {
    if (device == 0)
        return nullptr;
    TVideoWindowRecord* record = RecordOf(parent, false);
    if (!record)
        return nullptr;
    auto it = record->videos.find(device);
    return it == record->videos.end() ? nullptr : it->second;
}

// The palette handed to the video windows: the application palette.
CPalette* MoviePalette() {
    // A palette object without a GDI handle counts as none, so callers need to test only for null.
    CPalette* palette = DrawPalette();
    return palette && palette->GetSafeHandle() ? palette : nullptr;
}

bool IsPaletteDisplay() {
    // An information context is enough to ask for the display's capabilities and needs no window.
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    if (!ic)
        return false;
    const bool palette = (GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE) != 0;
    DeleteDC(ic);
    return palette;
}

void EraseView() {
    TViewAdapter* adapter = CurrentViewAdapter();
    if (adapter && adapter->View())
        adapter->View()->EraseClient();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TMCIVideo

TMCIVideo::TMCIVideo(int32_t deleteWhenClosed) : mDeleteWhenClosed(deleteWhenClosed) { IsWin32sCached(); }

// Closes the device directly instead of through Close, which reports states and may delete the
// object. By now OnState would reach just the base version, which is why the derived destructors
// call Close themselves.
TMCIVideo::~TMCIVideo() {
    if (gActiveVideo == this)
        gActiveVideo = nullptr;
    if (mDevice) {
        // The driver's window gets its own procedure back before the device closes, so that
        // messages sent during the close no longer come to VideoClickProc.
        if (mVideoWindow && mPreviousProc && IsWindow(mVideoWindow))
            SetWindowProc(mVideoWindow, mPreviousProc);
        mciSendCommand(mDevice, MCI_CLOSE, 0, nullptr);
        Unregister(mParent, mDevice);
    }
}

// The object may be gone on return, so a caller must not touch a member afterwards. mHoldDelete is
// a count, not a flag, which lets holds nest.
void TMCIVideo::DeleteIfClosed() {
    if (mDeleteWhenClosed && mHoldDelete == 0)
        delete this;
}

MCIERROR TMCIVideo::Open(HWND parent, const std::string& fileName) {
    ++mHoldDelete; // a close before the open must not delete the object under it
    Close();
    --mHoldDelete;
    return IsWin32sCached() ? OpenWin32s(parent, fileName) : OpenWindowed(parent, fileName);
}

MCIERROR TMCIVideo::OpenWin32s(HWND parent, const std::string& fileName) {
    if (!parent || !IsWindow(parent)) {
        DeleteIfClosed();
        return 1;
    }
    MCI_ANIM_OPEN_PARMS open;
    open.lpstrDeviceType = "avivideo";
    open.lpstrElementName = fileName.c_str();
    open.dwStyle = WS_CHILD;
    open.hWndParent = parent;
    const MCIERROR error =
        mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT | MCI_ANIM_OPEN_WS | MCI_ANIM_OPEN_PARENT, &open);
    if (error)
        return error;
    mDevice = open.wDeviceID;
    mParent = parent;
    // The driver was asked to make a child of the parent; the parent's first child is taken to be
    // that window.
    HWND child = GetWindow(parent, GW_CHILD);
    if (child)
        mPreviousProc = SetWindowProc(child, VideoClickProc);
    // mDevice is already set here, so Close shuts the device too. The video is not registered yet,
    // and Unregister then simply finds nothing to erase.
    if (!child || !mPreviousProc) {
        Close();
        return 1;
    }
    // From here on a non-null mVideoWindow marks the Win32s route: PlayWin32s needs it, and
    // DrawCurrentFrame leaves the painting to that window.
    mVideoWindow = child;
    gActiveVideo = this;
    Register(parent, mDevice, this);
    OnState(kVideoOpened);
    return 0;
}

MCIERROR TMCIVideo::OpenWindowed(HWND parent, const std::string& fileName) {
    MCI_ANIM_OPEN_PARMS open;
    open.lpstrDeviceType = "avivideo";
    open.lpstrElementName = fileName.c_str();
    MCIERROR error = mciSendCommand(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, &open);
    if (error) {
        DeleteIfClosed();
        return error;
    }
    MCI_ANIM_WINDOW_PARMS window;
    window.hWnd = parent;
    error = mciSendCommand(open.wDeviceID, MCI_WINDOW, MCI_ANIM_WINDOW_HWND, &window);
    // mDevice is not set yet, so a later Close would not know of this device; it has to be closed
    // here.
    if (error) {
        mciSendCommand(open.wDeviceID, MCI_CLOSE, 0, nullptr);
        return error;
    }
    mDevice = open.wDeviceID;
    mParent = parent;
    Register(parent, mDevice, this);
    OnState(kVideoOpened);
    return 0;
}

// Stops, reports, closes and unregisters, in that order. On a video that is not open it reports
// nothing and deletes nothing, so it can be called repeatedly.
MCIERROR TMCIVideo::Close() {
    if (!mDevice) {
        mParent = nullptr;
        return 0;
    }
    if (mVideoWindow && mPreviousProc && IsWindow(mVideoWindow))
        SetWindowProc(mVideoWindow, mPreviousProc);
    mPreviousProc = nullptr;
    if (gActiveVideo == this)
        gActiveVideo = nullptr;
    // Keeps the object alive while the OnState handlers run: a nested Close raises the count to 2
    // and lowers it to 1, and its DeleteIfClosed does nothing.
    ++mHoldDelete;
    mciSendCommand(mDevice, MCI_STOP, 0, nullptr);
    if (mPlaying) {
        // Cleared before the report, so a handler that asks whether the movie is playing gets the
        // new answer.
        mPlaying = 0;
        OnState(kVideoStopped);
    }
    const MCIERROR result = mciSendCommand(mDevice, MCI_CLOSE, 0, nullptr);
    // The record is found by parent and device id, so this must come before both are cleared.
    Unregister(mParent, mDevice);
    mDevice = 0;
    mParent = nullptr;
    mVideoWindow = nullptr;
    OnState(kVideoClosed);
    --mHoldDelete;
    // The last step that may concern the object; the result was kept in a local because the
    // members may be gone afterwards.
    DeleteIfClosed();
    return result;
}

void TMCIVideo::OnState(int32_t) {}

MCIERROR TMCIVideo::Realize() {
    return mciSendCommand(mDevice, MCI_REALIZE,
                          (mPlayOptions & kPlayRealizeInBackground) ? MCI_ANIM_REALIZE_BKGD : MCI_ANIM_REALIZE_NORM, nullptr);
}

MCIERROR TMCIVideo::RequestPlay() {
    MCI_PLAY_PARMS play;
    // The parent window receives MM_MCINOTIFY when the playback ends. DispatchVideoMessage looks
    // the video up by that same window, so it has to be the one given to Register.
    play.dwCallback = reinterpret_cast<DWORD_PTR>(mParent);
    const MCIERROR error = mciSendCommand(mDevice, MCI_PLAY, MCI_NOTIFY, &play);
    if (error) {
        // Reported as a state of its own because kVideoRealized has already gone out; TAviPlayer
        // uses it to take the wave output back.
        OnState(kVideoPlayFailed);
        return error;
    }
    mPlaying = 1;
    OnState(kVideoPlaying);
    return 0;
}

// Zero options keep the ones set before, which TAviPlayer::Play relies on. The Win32s route uses
// the position and ignores the size.
MCIERROR TMCIVideo::PlayAt(TPoint position, TExtent size, int32_t options) {
    if (options)
        mPlayOptions = options;
    return IsWin32sCached() ? PlayWin32s(position) : PlayWindowed(position, size);
}

MCIERROR TMCIVideo::PlayWin32s(TPoint position) {
    if (!mVideoWindow)
        return 0;
    Realize();
    OnState(kVideoRealized);
    // Moves and shows the driver's window without resizing it, so the movie keeps the size the
    // driver gave that window.
    SetWindowPos(mVideoWindow, nullptr, position.x, position.y, 0, 0,
                 SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW | SWP_SHOWWINDOW);
    return RequestPlay();
}

MCIERROR TMCIVideo::PlayWindowed(TPoint position, TExtent size) {
    if (!mDevice)
        return MCIERR_DEVICE_NOT_READY;
    // With position and size all zero no rectangle is sent and the driver keeps its present
    // destination.
    if (position.x || position.y || size.x || size.y) {
        if (size.x == 0 || size.y == 0) {
            int32_t width = 0, height = 0;
            if (const MCIERROR error = GetSourceSize(width, height))
                return error;
            if (size.x == 0)
                size.x = width;
            if (size.y == 0)
                size.y = height;
        }
        MCI_ANIM_RECT_PARMS put;
        // MCI takes the width and height in the right and bottom fields, not the far corner.
        // Position (10, 20) with size (320, 0) and a 320 × 240 source sends {10, 20, 320, 240}.
        put.rc = RECT{position.x, position.y, size.x, size.y};
        if (const MCIERROR error = mciSendCommand(mDevice, MCI_PUT, MCI_ANIM_RECT | MCI_ANIM_PUT_DESTINATION, &put))
            return error;
    }
    MCI_DGV_SETVIDEO_PARMS video;
    video.dwItem = MCI_DGV_SETVIDEO_PALHANDLE;
    // The handle is null when the flag is off or there is no usable application palette. It is
    // sent before Realize, so that the realization works with the chosen palette.
    CPalette* palette = (mPlayOptions & kPlayWithAppPalette) ? MoviePalette() : nullptr;
    video.hPalette = palette ? static_cast<HPALETTE>(*palette) : nullptr;
    mciSendCommand(mDevice, MCI_SETVIDEO, MCI_DGV_SETVIDEO_ITEM | MCI_DGV_SETVIDEO_VALUE, &video);
    Realize();
    OnState(kVideoRealized);
    return RequestPlay();
}

MCIERROR TMCIVideo::StopVideo() {
    if (!mDevice)
        return 0;
    // Kept in a local because the Close below may delete the object before the return.
    const MCIERROR result = mciSendCommand(mDevice, MCI_STOP, 0, nullptr);
    if (mPlaying) {
        mPlaying = 0;
        OnState(kVideoStopped);
        if (mDeleteWhenClosed)
            Close(); // deletes the object
    }
    return result;
}

void TMCIVideo::StopAndRewind() {
    StopVideo();
    if (mDevice) {
        MCI_SEEK_PARMS seek;
        mciSendCommand(mDevice, MCI_SEEK, MCI_SEEK_TO_START, &seek);
    }
}

// The outputs are written on success only; TAviPlayer's constructor starts them at zero and keeps
// that when the call fails.
MCIERROR TMCIVideo::GetSourceSize(int32_t& width, int32_t& height) {
    if (!mDevice)
        return MCIERR_DEVICE_NOT_READY;
    MCI_ANIM_RECT_PARMS where;
    const MCIERROR error = mciSendCommand(mDevice, MCI_WHERE, MCI_ANIM_WHERE_SOURCE, &where);
    if (error)
        return error;
    width = where.rc.right - where.rc.left;
    height = where.rc.bottom - where.rc.top;
    return 0;
}

MCIERROR TMCIVideo::DrawCurrentFrame(HDC dc) {
    if (!mDevice)
        return MCIERR_DEVICE_NOT_READY;
    // On the Win32s route the driver's child window paints itself, so there is nothing to draw
    // into the port.
    if (mVideoWindow)
        return 0;
    MCI_DGV_UPDATE_PARMS update;
    update.hDC = dc;
    return mciSendCommand(mDevice, MCI_UPDATE, MCI_DGV_UPDATE_HDC, &update);
}

void TMCIVideo::OnNotice(WPARAM code) {
    // An aborted notice is ignored: the calls here that stop a movie report kVideoStopped
    // themselves, and it would otherwise come twice.
    if (code != MCI_NOTIFY_SUCCESSFUL && code != MCI_NOTIFY_SUPERSEDED && code != MCI_NOTIFY_FAILURE)
        return;
    mPlaying = 0;
    OnState(kVideoStopped);
    if (mDeleteWhenClosed)
        Close();
}

void TMCIVideo::OnClickStop() {
    mciSendCommand(mDevice, MCI_STOP, 0, nullptr);
    if (mPlaying) {
        mPlaying = 0;
        OnState(kVideoStopped);
        if (mDeleteWhenClosed)
            Close();
    }
}

LRESULT VideoClickProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The press is swallowed as well, so the driver's window does not act on half of a click; the
    // release is what stops the movie.
    if (message == WM_LBUTTONDOWN)
        return 0;
    if (message == WM_LBUTTONUP) {
        if (gActiveVideo)
            gActiveVideo->OnClickStop();
        // Returns without looking at the video again, since the click may have closed and deleted
        // it.
        return 0;
    }
    // The previous procedure of this window, kept by the video that replaced it.
    for (const TVideoWindowRecord& record : gVideoWindows)
        for (const auto& [id, video] : record.videos)
            if (video->mVideoWindow == hwnd && video->mPreviousProc) {
                WNDPROC previous = video->mPreviousProc; // the call may close the video
                return previous(hwnd, message, wParam, lParam);
            }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TMCIVideo* DispatchVideoMessage(HWND parent, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DESTROY) {
        TVideoWindowRecord* record = RecordOf(parent, false);
        if (!record)
            return nullptr;
        // Closing a video erases it from record->videos, so the loop runs over a copy of the
        // pointers instead of the map it would be changing.
        std::vector<TMCIVideo*> videos;
        for (const auto& [id, video] : record->videos)
            videos.push_back(video);
        for (TMCIVideo* video : videos)
            video->Close();
        return nullptr;
    }
    if (message != MM_MCINOTIFY)
        return nullptr;
    // MM_MCINOTIFY carries the device id in lParam and the outcome in wParam. A notice for a
    // device that has been closed meanwhile finds no video and is dropped.
    TMCIVideo* video = FindVideo(parent, uint16_t(lParam));
    if (video)
        video->OnNotice(wParam);
    return video;
}

// The hook passes the view's window as the parent, which matches videos opened on a ViewWindow(),
// as TAviPlayer opens its own.
TViewMessageHook InstallVideoMessageHook() {
    return SetViewMessageHook(
        [](HWND view, UINT message, WPARAM wParam, LPARAM lParam) { DispatchVideoMessage(view, message, wParam, lParam); });
}

// Returns normally for 0, so it can wrap a call directly. Codes without a case of their own, among
// them the plain 1 of a refused Win32s window, become a hardIO exception that carries the number.
void ThrowMciError(MCIERROR error) {
    switch (error) {
    case 0: return;
    case MCIERR_OUT_OF_MEMORY: throw CMemoryException();
    case MCIERR_UNSUPPORTED_FUNCTION:
    case MCIERR_DEVICE_NOT_INSTALLED: throw CNotSupportedException("the video device cannot do this");
    case MCIERR_FILE_NOT_FOUND: throw CFileException(CFileException::fileNotFound, -1);
    default: throw CFileException(CFileException::hardIO, -1, {}, "video device error " + std::to_string(error));
    }
}

void SetVideoBasePath(const std::string& path) {
    // A path without a dot is taken as a folder and must bring its own closing separator, as the
    // movie number is appended directly. One with a dot is cut after its last separator:
    // "D:\GAME\APP.EXE" gives "D:\GAME\", and "APP.EXE" gives an empty path.
    if (path.find('.') == std::string::npos) {
        gVideoBasePath = path;
        return;
    }
    const size_t cut = path.find_last_of("\\/:");
    gVideoBasePath = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

const std::string& GetVideoBasePath() { return gVideoBasePath; }

// ---------------------------------------------------------------------------------------------
// TAviPlayer

TAviPlayer::TAviPlayer(int32_t movieNumber, TPane* parentPane, int32_t x, int32_t y, int32_t width, int32_t height,
                       int32_t options)
        : TMCIVideo(0), mOptions(options), mPosition(x, y) {
    char name[512];
    std::snprintf(name, sizeof name, "%s%d.avi", GetVideoBasePath().c_str(), int(movieNumber));
    mFileName = name;
    EnsureFreeMemory(0x200000);
    TViewAdapter* host = parentPane ? parentPane->Host() : nullptr;
    // Open reports kVideoOpened to TAviPlayer::OnState while this constructor is still running.
    // That handler reads mOptions, so it has to be set in the initializer list.
    ThrowMciError(Open(host ? host->ViewWindow() : nullptr, mFileName));
    // Both extents must be given to count; if either is zero, both come from the movie.
    if (width && height) {
        mSize = TExtent(width, height);
    } else {
        int32_t w = 0, h = 0;
        GetSourceSize(w, h);
        mSize = TExtent(w, h);
    }
    SetPlayOptions((options & kAviOwnPalette) ? 0 : (kPlayRealizeInBackground | kPlayWithAppPalette));
}

// Closed here so that OnState still reaches this class and a playing movie gives the wave output
// back. The base was built with delete-when-closed off, so Close does not delete the object a
// second time.
TAviPlayer::~TAviPlayer() { Close(); }

void TAviPlayer::Play() { ThrowMciError(PlayAt(mPosition, mSize, 0)); }

void TAviPlayer::NotifyOwner(int32_t) {}

void TAviPlayer::OnState(int32_t state) {
    const bool ownPalette = (mOptions & kAviOwnPalette) != 0;
    switch (state) {
    case kVideoOpened:
        // The movie is about to bring its own colours, so on a palette display what the view shows
        // would be drawn with the wrong ones.
        if (ownPalette && IsPaletteDisplay() && MoviePalette())
            EraseView();
        break;
    case kVideoRealized:
        ActivateSound(gChanneledSoundDevice, 0); // the wave output is the movie's now
        break;
    // A failed play shares the stop handling because both must undo what was handed over at
    // kVideoRealized.
    case kVideoPlayFailed:
    case kVideoStopped: {
        CPalette* palette = MoviePalette();
        HWND mainWindow = EngineHost() ? EngineHost()->MainWindow() : nullptr;
        if (ownPalette && IsPaletteDisplay() && palette && mainWindow) {
            EraseView();
            if (GetVersion() & 0x80000000u) {
                // Windows 95 family and Win32s: the application's colours realized again.
                std::vector<uint8_t> block(LogPaletteSize(256));
                auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
                log->palVersion = 0x300;
                log->palNumEntries = 256;
                GetPaletteEntries(*palette, 0, 256, log->palPalEntry);
                // A new palette with the same entries is selected and realized in the foreground,
                // which makes the system map the colours afresh.
                HPALETTE copy = CreatePalette(log);
                HDC dc = GetDC(mainWindow);
                if (dc && copy) {
                    HPALETTE old = SelectPalette(dc, copy, FALSE);
                    RealizePalette(dc);
                    // The old palette goes back first, because a palette must not be deleted while
                    // it is selected into a device context.
                    SelectPalette(dc, old, TRUE);
                }
                if (dc)
                    ReleaseDC(mainWindow, dc);
                if (copy)
                    DeleteObject(copy);
            } else {
                // On the NT family the main window is told to realize its palette by itself. A
                // wParam of 0 names no window as the cause of the change.
                SendMessage(mainWindow, WM_PALETTECHANGED, 0, 0);
            }
        }
        ActivateSound(gChanneledSoundDevice, 1);
        break;
    }
    case kVideoPlaying: NotifyOwner(0); break;
    default: break;
    }
    TMCIVideo::OnState(state);
    // Sent last, so the owner hears of the stop after palette and sound are back. A failed play
    // does not send it.
    if (state == kVideoStopped)
        NotifyOwner(1);
}

// ---------------------------------------------------------------------------------------------
// Movie panes

TPaneAviPlayer::TPaneAviPlayer(int32_t movieNumber, TMoviePane* pane, int32_t options)
        : TAviPlayer(movieNumber, pane, pane->GetRootOffset().x, pane->GetRootOffset().y, pane->GetSize().x, pane->GetSize().y,
                     options),
          mPane(pane) {}

// Closed at this level so that a stop still reaches the pane through this class's NotifyOwner; the
// base destructor's Close then finds no device.
TPaneAviPlayer::~TPaneAviPlayer() { Close(); }

void TPaneAviPlayer::NotifyOwner(int32_t state) {
    if (mPane)
        mPane->OnMovieState(state);
}

TMoviePane::TMoviePane(uint32_t tag, TPane* parent, const TRect& rect, TViewAdapter* host) : TPane(tag, parent, rect, host) {}

TMoviePane::~TMoviePane() {
    // The member is cleared before the delete: the player may report a stop while it dies, and the
    // pane must not reach it through mPlayer then.
    TAviPlayer* player = mPlayer;
    mPlayer = nullptr;
    delete player;
}

// The pane takes ownership of the player and deletes the previous one; null just removes it. With
// kAviSizePane the pane takes the movie's size.
void TMoviePane::SetPlayer(TAviPlayer* player) {
    TAviPlayer* old = mPlayer;
    mPlayer = nullptr;
    delete old;
    mPlayer = player;
    if (player && (player->Options() & kAviSizePane))
        Resize(player->GetSize().x, player->GetSize().y, false);
}

// Does nothing while the movie plays; otherwise it starts from the beginning. Play throws when the
// device refuses.
void TMoviePane::StartMovie() {
    if (mPlayer && !mPlayer->IsPlaying()) {
        mPlayer->Rewind();
        mPlayer->Play();
    }
}

bool TMoviePane::IsMoviePlaying() const { return mPlayer && mPlayer->IsPlaying(); }

void TMoviePane::StopMovie() {
    if (mPlayer && mPlayer->IsPlaying())
        mPlayer->Stop();
}

void TMoviePane::RewindMovie() {
    if (mPlayer && !mPlayer->IsPlaying())
        mPlayer->Rewind();
}

void TMoviePane::OnMovieState(int32_t) {}

void TMoviePane::DrawContent(TGraphicsPort& port, const TRect*) {
    auto* gdi = dynamic_cast<TGdiPort*>(&port);
    if (!mPlayer || !mPlayer->IsPlaying() || !gdi || !gdi->DC())
        return;
    // The player draws in the view window's coordinates, at the pane's offset from the root.
    const TPoint saved = port.GetOrigin();
    // The origin is shifted for this one call and put back afterwards, so drawing that follows is
    // not displaced.
    port.SetOrigin(saved.Subtract(GetRootOffset()));
    mPlayer->DrawCurrentFrame(gdi->DC()->GetSafeHdc());
    port.SetOrigin(saved);
}

TPopupMoviePane::TPopupMoviePane(uint32_t tag, TPane* parent, const TRect& rect, TViewAdapter* host)
        : TMoviePane(tag, parent, rect, host) {
    // Hidden until the player reports state 0 (playing); state 1 (stopped) hides it again.
    Show(false, false);
}

void TPopupMoviePane::OnMovieState(int32_t state) {
    if (state == 0)
        Show(true, true);
    else if (state == 1)
        Show(false, true);
}

// Merely forgets the videos: no device is closed and no object deleted. Setting gWin32s to -1
// makes the next check ask for the Windows version again.
void ResetVideoGlobals() {
    for (TVideoWindowRecord& record : gVideoWindows)
        record = TVideoWindowRecord{};
    gVideoBasePath.clear();
    gWin32s = -1;
    gActiveVideo = nullptr;
}
