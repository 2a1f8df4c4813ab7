/*
 * Plays AVI movies through the MCI command interface. mciSendCommand opens a device or finds one
 * by its id and passes the command on. Play draws the first frame, sets a timer and starts the
 * sound; each Tick then works out from the clock which frame is due and draws it, so slow drawing
 * skips frames instead of slowing the movie. Sound is handed over once as a single buffer and runs
 * by itself. A play ends through Stop, which also sends the waiting notification. Devices() owns
 * the devices, and Timers() leads from a timer back to its device.
 */
#include "platform/mmsystem/Mci.h"
#include "platform/base/TestChannel.h"

#include "platform/base/Clock.h"
#include "platform/base/DebugPrint.h"
#include "platform/base/Exceptions.h"
#include "platform/gdi/Display.h"
#include "platform/gdi/Gdi.h"
#include "platform/mmsystem/AviFile.h"
#include "platform/user/Backend.h"
#include "platform/user/Messages.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <strings.h>

namespace {

using platform::AviFile;

// How often the device looks at the clock while playing, at most.
constexpr uint32_t kMaxTickMs = 50;

// One open movie. It owns the file, its own window and the palette made from the movie's colours;
// a target window or palette set by a command is only borrowed and must outlive its use here.
class AviDevice {
public:
    AviDevice(MCIDEVICEID id, std::unique_ptr<AviFile> file) : mId(id), mFile(std::move(file)) {}
    ~AviDevice();

    MCIDEVICEID Id() const { return mId; }
    AviFile& File() { return *mFile; }

    bool MakeWindow(HWND parent, DWORD style);
    // A window set by MCI_WINDOW takes precedence; setting null goes back to the device's own
    // window, which stays in existence throughout.
    HWND Window() const { return mTarget ? mTarget : mOwnWindow; }
    void SetTarget(HWND target) { mTarget = target; }
    HWND OwnWindow() const { return mOwnWindow; }

    MCIERROR Play(DWORD flags, const MCI_PLAY_PARMS* params);
    // Stops a play; `code` goes to a waiting play notification.
    void Stop(WPARAM code);
    void Tick();
    bool Playing() const { return mPlaying; }
    uint32_t Position() const { return mPosition; }
    // Goes no further than the last frame. Needs a movie with at least one frame, since the
    // subtraction is unsigned.
    void SetPosition(uint32_t frame) { mPosition = std::min(frame, mFile->FrameCount() - 1); }

    // right and bottom hold the width and height, not the far corner: {10, 20, 320, 240} draws a
    // 320 x 240 picture at (10, 20).
    RECT destination{};
    bool destinationSet = false;
    HPALETTE palette = nullptr; // given by MCI_SETVIDEO; not owned
    HPALETTE OwnPalette();
    HPALETTE DrawingPalette() { return palette ? palette : OwnPalette(); }
    void Realize(bool background);
    void DrawFrame(uint32_t frame);
    void Repaint(HDC hdc);
    // MCI_UPDATE: the frame shown (else the one at the position) drawn again into hdc.
    MCIERROR Update(HDC hdc);

    // A notification waiting for the end of a play.
    HWND notifyWindow = nullptr;
    // Does not clear notifyWindow; the caller does, so that a play is answered only once.
    void Notify(HWND window, WPARAM code) const {
        if (window)
            PostMessage(window, MM_MCINOTIFY, code, LPARAM(mId));
    }

private:
    void StartSound(uint32_t frame);
    void StopSound();
    RECT Destination() const {
        if (destinationSet)
            return destination;
        return RECT{0, 0, mFile->Width(), mFile->Height()};
    }

    MCIDEVICEID mId;
    std::unique_ptr<AviFile> mFile;
    HWND mOwnWindow = nullptr;
    HWND mTarget = nullptr;
    HPALETTE mOwnPalette = nullptr;
    bool mForeground = false; // MCI_REALIZE asked for the foreground

    bool mPlaying = false;
    // The frame reported as the position and the one the next play starts from. It can differ from
    // mShown, because a seek moves it without drawing.
    uint32_t mPosition = 0;
    uint32_t mStartFrame = 0;
    uint32_t mEndFrame = 0; // exclusive
    uint32_t mStartTime = 0;
    UINT_PTR mTimer = 0;
    // The frame last drawn, or -1 before the first. The wide signed type holds any frame number as
    // well as -1.
    int64_t mShown = -1;

    HWAVEOUT mWave = nullptr;
    // A member because the wave output uses the header for as long as the sound plays.
    WAVEHDR mWaveHeader;
};

// Never destroyed: a device left open at exit must not reach for windows and timers that are gone.
std::map<MCIDEVICEID, std::unique_ptr<AviDevice>>& Devices() {
    static auto* devices = new std::map<MCIDEVICEID, std::unique_ptr<AviDevice>>;
    return *devices;
}
MCIDEVICEID gNextId = 1;
// A timer callback receives only the timer's id. This leads to a device id rather than a pointer,
// so a device that has been closed is simply not found.
std::map<UINT_PTR, MCIDEVICEID>& Timers() {
    static auto* timers = new std::map<UINT_PTR, MCIDEVICEID>;
    return *timers;
}

AviDevice* FindDevice(MCIDEVICEID id) {
    auto it = Devices().find(id);
    return it == Devices().end() ? nullptr : it->second.get();
}

// The device whose own window this is.
AviDevice* DeviceOfWindow(HWND window) {
    for (auto& [id, device] : Devices())
        if (device->OwnWindow() == window)
            return device.get();
    return nullptr;
}

// Painting is begun and ended even when no device is found, which clears the window's invalid
// area. That happens while the window is being created, as its device is entered in Devices()
// later.
LRESULT VideoWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        if (AviDevice* device = DeviceOfWindow(hwnd))
            device->Repaint(hdc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

void EnsureWindowClass() {
    // The class is registered at the first open and found again at later ones.
    WNDCLASS existing;
    if (GetClassInfo(kMciVideoWindowClass, &existing))
        return;
    WNDCLASS wc;
    wc.lpfnWndProc = VideoWindowProc;
    wc.lpszClassName = kMciVideoWindowClass;
    RegisterClass(&wc);
}

void TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    // A timer message can arrive after its play was stopped; its entry is gone by then and it is
    // ignored.
    auto it = Timers().find(id);
    if (it == Timers().end())
        return;
    if (AviDevice* device = FindDevice(it->second))
        device->Tick();
}

AviDevice::~AviDevice() {
    // Comes first because the sound plays straight from memory that mFile owns, and the members
    // are destroyed after this body.
    Stop(MCI_NOTIFY_ABORTED);
    if (mOwnWindow)
        DestroyWindow(mOwnWindow);
    if (mOwnPalette)
        DeleteObject(mOwnPalette);
}

bool AviDevice::MakeWindow(HWND parent, DWORD style) {
    EnsureWindowClass();
    // A child window starts hidden even if the caller's style says visible. Without a parent the
    // given style is dropped for a plain popup, hidden as well.
    if (parent)
        style = (style & ~WS_VISIBLE) | WS_CHILD;
    else
        style = WS_POPUP;
    mOwnWindow = CreateWindowEx(0, kMciVideoWindowClass, "", style, 0, 0, mFile->Width(), mFile->Height(), parent, 0, nullptr);
    return mOwnWindow != nullptr;
}

// Made at the first use and kept until the device is closed.
HPALETTE AviDevice::OwnPalette() {
    if (!mOwnPalette) {
        // The movie's own colours and no more: entries past a short table would be realized as
        // black over the screen's colours.
        const int count = std::max(1, mFile->ColorCount());
        std::vector<PALETTEENTRY> entries;
        for (int i = 0; i < count; ++i) {
            const RGBQUAD& c = mFile->Colors()[i];
            entries.push_back(PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, 0});
        }
        // A colour kept in an entry that the display reserves for a static colour cannot be shown
        // there. A short table has free entries in the middle: such colours are given one of them
        // too (after black padding up to the middle), so that they show exactly; in a full table
        // they show as the nearest colour of the system palette.
        constexpr int kReservedLow = 10, kReservedHigh = 246;
        std::vector<PALETTEENTRY> moved;
        for (int i = 0; i < count; ++i) {
            // Entries 10 to 245 are free for the movie. The static colour table has only the
            // reserved ones, so entry 246 is compared with static colour 246 - 236 = 10.
            if (i >= kReservedLow && i < kReservedHigh)
                continue;
            const PALETTEENTRY& e = entries[size_t(i)];
            const PALETTEENTRY& fixed =
                platform::StaticColors()[size_t(i < kReservedLow ? i : i - (kReservedHigh - kReservedLow))];
            if (e.peRed != fixed.peRed || e.peGreen != fixed.peGreen || e.peBlue != fixed.peBlue)
                moved.push_back(e);
        }
        // With 20 colours, three of them displaced, the copies become entries 20 to 22. With 4
        // colours, black fills entries 4 to 9 and the copies start at 10. With 256 there is no
        // room and the table stays as it is.
        if (!moved.empty() && std::max(count, kReservedLow) + int(moved.size()) <= kReservedHigh) {
            entries.resize(size_t(std::max(count, kReservedLow)), PALETTEENTRY{0, 0, 0, 0});
            entries.insert(entries.end(), moved.begin(), moved.end());
        }
        // LOGPALETTE ends in an array of variable length, so its memory is sized for the actual
        // number of entries.
        std::vector<uint8_t> block(LogPaletteSize(int(entries.size())));
        auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
        log->palVersion = 0x300;
        log->palNumEntries = WORD(entries.size());
        std::copy(entries.begin(), entries.end(), log->palPalEntry);
        mOwnPalette = CreatePalette(log);
    }
    return mOwnPalette;
}

void AviDevice::Realize(bool background) {
    // Remembered for Repaint, which realizes the palette again for each picture and must keep to
    // the same choice.
    mForeground = !background;
    HWND window = Window();
    HDC hdc = GetDC(window);
    if (!hdc)
        return;
    HPALETTE old = SelectPalette(hdc, DrawingPalette(), background ? TRUE : FALSE);
    RealizePalette(hdc);
    // The old palette has to be back in the DC before it is released, since this one may be
    // deleted later.
    SelectPalette(hdc, old, TRUE);
    ReleaseDC(window, hdc);
}

void AviDevice::Repaint(HDC hdc) {
    // Nothing has been drawn yet, so there is no picture to restore.
    if (mShown < 0)
        return;
    const RECT d = Destination();
    // Realized again for every picture: since the last one another window may have realized its
    // own palette, which leaves this one's mapping to the system palette stale.
    HPALETTE old = SelectPalette(hdc, DrawingPalette(), mForeground ? FALSE : TRUE);
    RealizePalette(hdc);
    // The frame is asked for by number again, because a WM_PAINT can come long after it was first
    // drawn. This can throw for damaged data.
    const std::span<const uint8_t> picture = mFile->DecodeFrame(uint32_t(mShown));
    // d.right and d.bottom are passed as width and height, and the picture is stretched to them.
    StretchDIBits(hdc, d.left, d.top, d.right, d.bottom, 0, 0, mFile->Width(), mFile->Height(), picture.data(), mFile->Info(),
                  DIB_RGB_COLORS, SRCCOPY);
    SelectPalette(hdc, old, TRUE);
}

MCIERROR AviDevice::Update(HDC hdc) {
    try {
        // Before the first play there is no frame shown, so the one at the position is taken. It
        // is decoded first: if that throws, mShown stays at -1.
        if (mShown < 0) {
            mFile->DecodeFrame(mPosition);
            mShown = mPosition;
        }
        Repaint(hdc);
    } catch (const CException& e) {
        platform::DebugPrint("mci: %s\n", e.what());
        return MCIERR_INVALID_FILE;
    }
    return 0;
}

void AviDevice::DrawFrame(uint32_t frame) {
    mFile->DecodeFrame(frame); // throws for damaged data before anything is drawn
    // Repaint draws whatever mShown names, so this must be set before it is called. It is also set
    // before GetDC, so that a later WM_PAINT shows the new frame even if no DC is available now.
    mShown = frame;
    HWND window = Window();
    HDC hdc = GetDC(window);
    if (!hdc)
        return;
    Repaint(hdc);
    ReleaseDC(window, hdc);
    platform::PresentScreen(); // each new frame is seen at once
}

MCIERROR AviDevice::Play(DWORD flags, const MCI_PLAY_PARMS* params) {
    const uint32_t count = mFile->FrameCount();
    // The end is exclusive: by default the play runs from the current position through the last
    // frame, count - 1.
    uint32_t from = mPosition, to = count;
    if (flags & MCI_FROM) {
        // Both range checks come before any change, so a refused play leaves the running one
        // alone.
        if (!params || params->dwFrom >= count)
            return MCIERR_OUTOFRANGE;
        from = params->dwFrom;
    }
    if (flags & MCI_TO) {
        if (!params || params->dwTo > count)
            return MCIERR_OUTOFRANGE;
        to = params->dwTo;
    }
    // A play from the end starts again at the beginning.
    if (from + 1 >= count && !(flags & MCI_FROM))
        from = 0;
    // An empty or backward range plays one frame: from 10 to 5 becomes 10 to 11.
    if (to <= from)
        to = std::min(count, from + 1);

    const HWND callback = (flags & MCI_NOTIFY) && params ? reinterpret_cast<HWND>(params->dwCallback) : nullptr;
    // A play waiting for its end is superseded by a new one that asks for notice, else aborted.
    Notify(notifyWindow, (flags & MCI_NOTIFY) ? MCI_NOTIFY_SUPERSEDED : MCI_NOTIFY_ABORTED);
    notifyWindow = callback;
    // The old play is taken down here and not through Stop, which would send its code to the
    // notifyWindow just set for the new play and report the film as ended.
    if (mPlaying) {
        KillTimer(nullptr, mTimer);
        Timers().erase(mTimer);
        mTimer = 0;
        StopSound();
    }
    mStartFrame = from;
    mEndFrame = to;
    mPosition = from;
    // Taken before the first frame is drawn, so the time that drawing takes counts as playing
    // time.
    mStartTime = timeGetTime();
    // Set before the draw so that a failure in it ends through Stop like any other play, with its
    // failure notice.
    mPlaying = true;
    try {
        DrawFrame(from);
    } catch (const CException& e) {
        platform::DebugPrint("mci: %s\n", e.what());
        Stop(MCI_NOTIFY_FAILURE);
        return MCIERR_INVALID_FILE;
    }
    // At 66667 microseconds a frame this gives 66, cut to 50 ms; at 40000 it gives 40. Frame times
    // below a millisecond are raised to 1.
    const uint32_t period = std::clamp<uint32_t>(mFile->MicroSecondsPerFrame() / 1000, 1, kMaxTickMs);
    mTimer = SetTimer(nullptr, 0, period, TimerProc);
    // Must be entered for TimerProc to find the device.
    Timers()[mTimer] = mId;
    StartSound(from);
    platform::TestSay("film %u started", unsigned(mId));
    return 0;
}

void AviDevice::Tick() {
    if (!mPlaying)
        return;
    // Unsigned subtraction stays right when the millisecond clock wraps around to zero.
    const uint32_t elapsed = timeGetTime() - mStartTime;
    // Time is counted from the start of the movie, not of the play, so the division below gives
    // frame numbers directly. With a start at frame 0 and 250 ms gone, 250000 / 66667 gives frame
    // 3.
    const uint32_t startMs = mFile->FrameTimeMs(mStartFrame);
    // The frame due now: the last one whose time has come.
    const uint64_t us = (uint64_t(startMs) + elapsed) * 1000;
    uint64_t frame = us / mFile->MicroSecondsPerFrame();
    // The start time is in whole milliseconds. Frame 1 begins at 66.667 ms; taken as 66 it would
    // give 66000 / 66667 = 0, the frame before the start.
    if (frame < mStartFrame)
        frame = mStartFrame;
    // The last frame is drawn if late ticks skipped it. The position stays on it, so after a full
    // run the next play without MCI_FROM begins again at the start.
    if (frame >= mEndFrame) {
        try {
            if (mShown != int64_t(mEndFrame - 1))
                DrawFrame(mEndFrame - 1);
        } catch (const CException&) {
            Stop(MCI_NOTIFY_FAILURE);
            return;
        }
        mPosition = mEndFrame - 1;
        Stop(MCI_NOTIFY_SUCCESSFUL);
        return;
    }
    // Set even if the frame due is already on the screen or its drawing fails.
    mPosition = uint32_t(frame);
    // Ticks can come more often than frames, so an unchanged frame is not drawn again.
    if (int64_t(frame) != mShown) {
        try {
            DrawFrame(uint32_t(frame));
        } catch (const CException& e) {
            platform::DebugPrint("mci: %s\n", e.what());
            // This also removes the timer, so a damaged movie reports one failure and not one at
            // each tick.
            Stop(MCI_NOTIFY_FAILURE);
        }
    }
}

void AviDevice::Stop(WPARAM code) {
    // Can be called at any time, also for a device that is not playing; the position is left where
    // it is.
    if (mTimer) {
        KillTimer(nullptr, mTimer);
        Timers().erase(mTimer);
        mTimer = 0;
    }
    StopSound();
    const bool wasPlaying = mPlaying;
    mPlaying = false;
    if (wasPlaying)
        platform::TestSay("film %u ended", unsigned(mId));
    // A plain stop of an idle device sends nothing. The window is forgotten after the notice, so
    // one play gives one answer.
    if (wasPlaying || code != MCI_NOTIFY_ABORTED) {
        Notify(notifyWindow, code);
        notifyWindow = nullptr;
    }
}

void AviDevice::StartSound(uint32_t frame) {
    if (!mFile->HasSound() || mFile->Sound().empty())
        return;
    const WAVEFORMATEX& format = mFile->SoundFormat();
    const uint64_t ms = mFile->FrameTimeMs(frame);
    // The sound starts at the movie time of the frame, rounded down to a whole sample block. At
    // 1005 ms and 88200 bytes a second that is byte 88641, which becomes 88640 for blocks of 4;
    // starting inside a block would garble the samples.
    uint64_t offset = ms * format.nAvgBytesPerSec / 1000;
    offset -= offset % format.nBlockAlign;
    const std::vector<uint8_t>& sound = mFile->Sound();
    // The sound may be shorter than the pictures; a play from beyond its end is silent.
    if (offset >= sound.size())
        return;
    if (waveOutOpen(&mWave, WAVE_MAPPER, &format, nullptr, 0, CALLBACK_NULL) != MMSYSERR_NOERROR) {
        mWave = nullptr; // the output is taken: the movie plays silently
        return;
    }
    mWaveHeader = WAVEHDR{};
    // Points into the file's own sound data without a copy, so mFile must not go away before
    // StopSound has run. The cast is needed because the header's pointer is not const.
    mWaveHeader.lpData = const_cast<char*>(reinterpret_cast<const char*>(sound.data() + offset));
    // Everything to the end of the sound is queued at once. A play that ends earlier through
    // MCI_TO is cut off when Stop calls StopSound.
    mWaveHeader.dwBufferLength = DWORD(sound.size() - offset);
    if (waveOutPrepareHeader(mWave, &mWaveHeader, sizeof mWaveHeader) != MMSYSERR_NOERROR ||
        waveOutWrite(mWave, &mWaveHeader, sizeof mWaveHeader) != MMSYSERR_NOERROR) {
        // Closes the half-started output; the movie goes on without sound.
        StopSound();
    }
}

void AviDevice::StopSound() {
    if (!mWave)
        return;
    // The order matters: the reset gives the queued buffer back, and only then can its header be
    // unprepared and the output closed.
    waveOutReset(mWave);
    // Not yet prepared when StartSound gets here after a failed prepare.
    if (mWaveHeader.dwFlags & WHDR_PREPARED)
        waveOutUnprepareHeader(mWave, &mWaveHeader, sizeof mWaveHeader);
    waveOutClose(mWave);
    mWave = nullptr;
}

// The device is entered in Devices() only after everything has succeeded. Until then the
// unique_ptr owns it, so each early return also destroys its window and file.
MCIERROR OpenDevice(DWORD flags, MCI_ANIM_OPEN_PARMS* params) {
    if (!params)
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_OPEN_TYPE) || !params->lpstrDeviceType || strcasecmp(params->lpstrDeviceType, "avivideo") != 0)
        return MCIERR_INVALID_DEVICE_NAME;
    if (!(flags & MCI_OPEN_ELEMENT) || !params->lpstrElementName || !*params->lpstrElementName)
        return MCIERR_FILENAME_REQUIRED;
    std::unique_ptr<AviFile> file;
    try {
        file = std::make_unique<AviFile>(AviFile::Load(params->lpstrElementName));
    } catch (const CFileException& e) {
        platform::DebugPrint("mci: cannot open %s: %s\n", params->lpstrElementName, e.what());
        // A file that was found but is damaged or cut short is told apart from one that could not
        // be opened.
        return e.m_cause == CFileException::invalidFile || e.m_cause == CFileException::endOfFile ? MCIERR_INVALID_FILE
                                                                                                  : MCIERR_FILE_NOT_FOUND;
    } catch (const std::bad_alloc&) {
        return MCIERR_OUT_OF_MEMORY;
    }
    // Used up even if a later step fails, so an id is not given twice between resets.
    const MCIDEVICEID id = gNextId++;
    auto device = std::make_unique<AviDevice>(id, std::move(file));
    // Parent and style are used only when both flags are given; otherwise the window becomes a
    // popup and both are ignored.
    const bool child = (flags & MCI_ANIM_OPEN_PARENT) && (flags & MCI_ANIM_OPEN_WS);
    if (child && !IsWindow(params->hWndParent))
        return MCIERR_NULL_PARAMETER_BLOCK;
    if (!device->MakeWindow(child ? params->hWndParent : nullptr, child ? params->dwStyle : 0))
        return MCIERR_OUT_OF_MEMORY;
    params->wDeviceID = id;
    const HWND callback = reinterpret_cast<HWND>(params->dwCallback);
    Devices()[id] = std::move(device);
    if (flags & MCI_NOTIFY)
        PostMessage(callback, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, LPARAM(id));
    return 0;
}

} // namespace

// MCI_OPEN is handled before the lookup because there is no device yet. The parameter block must
// be of the type that belongs to the message, as it is cast without a check.
MCIERROR mciSendCommand(MCIDEVICEID id, UINT message, DWORD flags, void* param) {
    if (message == MCI_OPEN)
        return OpenDevice(flags, static_cast<MCI_ANIM_OPEN_PARMS*>(param));
    AviDevice* device = FindDevice(id);
    if (!device)
        return MCIERR_INVALID_DEVICE_ID;
    // Parameter blocks begin with the callback, so it can be read before the message is looked at.
    auto* generic = static_cast<MCI_GENERIC_PARMS*>(param);
    const HWND callback = (flags & MCI_NOTIFY) && generic ? reinterpret_cast<HWND>(generic->dwCallback) : nullptr;
    // Commands other than play answer their notification at once.
    auto done = [&](MCIERROR result) {
        // A failed command sends no notice. Play is left out because its notice comes when the
        // play ends.
        if (result == 0 && (flags & MCI_NOTIFY) && message != MCI_PLAY)
            device->Notify(callback, MCI_NOTIFY_SUCCESSFUL);
        return result;
    };
    switch (message) {
    case MCI_CLOSE: {
        const HWND notify = callback;
        // Destroys the device, so done() cannot be used afterwards: it would call Notify on it.
        // The notice is posted directly instead.
        Devices().erase(id); // stops, aborting a waiting play notification
        if (notify)
            PostMessage(notify, MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, LPARAM(id));
        return 0;
    }
    case MCI_PLAY: return device->Play(flags, static_cast<MCI_PLAY_PARMS*>(param));
    case MCI_STOP: device->Stop(MCI_NOTIFY_ABORTED); return done(0);
    case MCI_SEEK: {
        auto* seek = static_cast<MCI_SEEK_PARMS*>(param);
        uint32_t to = 0;
        // If several targets are given, the start wins over the end, and the end over a frame
        // number.
        if (flags & MCI_SEEK_TO_START)
            to = 0;
        else if (flags & MCI_SEEK_TO_END)
            to = device->File().FrameCount() - 1;
        else if ((flags & MCI_TO) && seek) {
            // Checked before the stop, so a seek out of range does not disturb a running play.
            if (seek->dwTo >= device->File().FrameCount())
                return MCIERR_OUTOFRANGE;
            to = seek->dwTo;
        } else
            return MCIERR_UNRECOGNIZED_KEYWORD;
        device->Stop(MCI_NOTIFY_ABORTED);
        // Only moves the position; the picture on the screen stays as it is.
        device->SetPosition(to);
        return done(0);
    }
    case MCI_STATUS: {
        auto* status = static_cast<MCI_STATUS_PARMS*>(param);
        if (!status || !(flags & MCI_STATUS_ITEM))
            return MCIERR_NULL_PARAMETER_BLOCK;
        switch (status->dwItem) {
        case MCI_STATUS_MODE: status->dwReturn = device->Playing() ? MCI_MODE_PLAY : MCI_MODE_STOP; break;
        // Positions and lengths are in frames.
        case MCI_STATUS_POSITION: status->dwReturn = device->Position(); break;
        case MCI_STATUS_LENGTH: status->dwReturn = device->File().FrameCount(); break;
        default: return MCIERR_UNRECOGNIZED_KEYWORD;
        }
        return done(0);
    }
    case MCI_WINDOW: {
        auto* window = static_cast<MCI_ANIM_WINDOW_PARMS*>(param);
        if (flags & MCI_ANIM_WINDOW_HWND) {
            if (!window)
                return MCIERR_NULL_PARAMETER_BLOCK;
            // A null window is allowed and returns the picture to the device's own window.
            if (window->hWnd && !IsWindow(window->hWnd))
                return MCIERR_NULL_PARAMETER_BLOCK;
            device->SetTarget(window->hWnd);
        }
        return done(0);
    }
    case MCI_PUT: {
        auto* rect = static_cast<MCI_ANIM_RECT_PARMS*>(param);
        if (!(flags & MCI_ANIM_PUT_DESTINATION))
            return MCIERR_UNSUPPORTED_FUNCTION;
        if (flags & MCI_ANIM_RECT) {
            if (!rect)
                return MCIERR_NULL_PARAMETER_BLOCK;
            device->destination = rect->rc;
            device->destinationSet = true;
        } else {
            // Without a rectangle the picture goes back to the movie's own size at the top left
            // corner.
            device->destinationSet = false;
        }
        return done(0);
    }
    case MCI_WHERE: {
        auto* rect = static_cast<MCI_ANIM_RECT_PARMS*>(param);
        if (!rect)
            return MCIERR_NULL_PARAMETER_BLOCK;
        // The answer uses the same form as MCI_PUT, with width and height in right and bottom.
        if (flags & MCI_ANIM_WHERE_SOURCE)
            rect->rc = RECT{0, 0, device->File().Width(), device->File().Height()};
        else if (flags & MCI_ANIM_WHERE_DESTINATION)
            rect->rc = device->destinationSet ? device->destination : RECT{0, 0, device->File().Width(), device->File().Height()};
        else
            return MCIERR_UNRECOGNIZED_KEYWORD;
        return done(0);
    }
    case MCI_SETVIDEO: {
        auto* video = static_cast<MCI_DGV_SETVIDEO_PARMS*>(param);
        if (!video || !(flags & MCI_DGV_SETVIDEO_ITEM))
            return MCIERR_NULL_PARAMETER_BLOCK;
        if (video->dwItem != MCI_DGV_SETVIDEO_PALHANDLE)
            return MCIERR_UNSUPPORTED_FUNCTION;
        // Without a value the movie's own palette is used again. The handle stays the caller's and
        // must remain valid while it is set here.
        device->palette = (flags & MCI_DGV_SETVIDEO_VALUE) ? video->hPalette : nullptr;
        return done(0);
    }
    case MCI_REALIZE: device->Realize((flags & MCI_ANIM_REALIZE_BKGD) != 0); return done(0);
    case MCI_UPDATE: {
        auto* update = static_cast<MCI_DGV_UPDATE_PARMS*>(param);
        if (!(flags & MCI_DGV_UPDATE_HDC))
            return MCIERR_UNSUPPORTED_FUNCTION;
        if (!update || !update->hDC)
            return MCIERR_NULL_PARAMETER_BLOCK;
        // Draws at the destination rectangle within the caller's DC. A decoding error comes back
        // as a code, for which done() sends no notice.
        return done(device->Update(update->hDC));
    }
    default: return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

// Answers this one question, in any letter case, and refuses all other commands.
MCIERROR mciSendString(const char* command, char* reply, UINT size, HWND) {
    if (!command || strcasecmp(command, "capability avivideo can play wait") != 0)
        return MCIERR_UNRECOGNIZED_COMMAND;
    if (reply && size > 0) {
        const std::string answer = "true";
        // Cuts the answer to leave room for the terminating zero: a size of 3 gives "tr". A size
        // of 0 is excluded above because size - 1 would wrap around.
        const size_t n = std::min<size_t>(answer.size(), size - 1);
        std::memcpy(reply, answer.data(), n);
        reply[n] = 0;
    }
    return 0;
}

namespace platform {

void ResetMci() {
    // Cleared first, because destroying a playing device would otherwise post an abort notice to a
    // window.
    for (auto& [id, device] : Devices())
        device->notifyWindow = nullptr;
    // Each destructor stops its play and takes its own timer out of Timers(), so that map is
    // cleared afterwards.
    Devices().clear();
    Timers().clear();
    gNextId = 1;
}

int OpenMciDeviceCount() { return int(Devices().size()); }

} // namespace platform
