/*
 * Starts the game program step by step and answers its menu commands. InitApplication turns away a
 * second copy and an unsuitable system; InitInstance then reads the settings, checks memory, disk
 * space and the disc, and builds the window and the sound before the engine's own start. Failed
 * steps throw, and the catch blocks in these two show one message through ReportException and
 * return FALSE. A missing disc is recorded in members instead. The game world uses this object's
 * settings, so the destructor has to break that link.
 */
#include "shell/Application.h"

#include <cctype>

#include "engine/foundation/Dib.h"
#include "engine/media/MediaProbe.h"
#include "engine/media/PoolScriptSounds.h"
#include "engine/media/SoundDevice.h"
#include "engine/media/Video.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/Splash.h"
#include "engine/stage/SystemProbes.h"
#include "framework/DamagedSave.h"
#include "framework/GameModule.h"
#include "platform/base/Resources.h"
#include "platform/classlib/PrintCommands.h"
#include "platform/mmsystem/WaveOut.h"
#include "platform/user/Cursor.h"
#include "platform/user/MessageBox.h"
#include "shell/FileUtilities.h"
#include "shell/GameWorld.h"
#include "shell/InfoDialogs.h"
#include "shell/MainFrame.h"
#include "shell/UserDialogs.h"
#include "shell/UserRoster.h"

namespace {

std::string LoadText(uint32_t id) {
    std::string text;
    platform::FindResourceString(id, &text);
    return text;
}

std::string ProgramFilePath() {
    char buffer[260] = {};
    const DWORD length = GetModuleFileName(nullptr, buffer, sizeof buffer);
    // GetModuleFileName answers the buffer's size when the path does not fit; the text is then cut
    // to 259 characters, leaving out the terminator's place.
    return std::string(buffer, length < sizeof buffer ? length : sizeof buffer - 1);
}

// The warning for a sound device that could not be made or opened, by the device's answer.
uint32_t SoundWarningFor(int result) {
    switch (result) {
    case static_cast<int>(MMSYSERR_ALLOCATED): return kMsgSoundInUse;
    case static_cast<int>(WAVERR_BADFORMAT): return kMsgSoundFormat;
    case static_cast<int>(MMSYSERR_NODRIVER): return kMsgNoSoundDevice;
    default: return kMsgSoundUnavailable;
    }
}

} // namespace

// Tries the exception types in turn and answers a string id. Zero means that there is nothing to
// tell, and MessageForException then leaves the text empty.
uint32_t MessageIdForException(const CException& exception) {
    if (const auto* app = dynamic_cast<const CAppException*>(&exception))
        return app->MessageId();
    if (dynamic_cast<const CMemoryException*>(&exception))
        return kMsgOutOfMemory;
    if (dynamic_cast<const CResourceException*>(&exception))
        return kMsgMissingResource;
    if (dynamic_cast<const CNotSupportedException*>(&exception))
        return kMsgNotSupported;
    if (dynamic_cast<const CUserException*>(&exception))
        return kMsgInternalError;
    if (const auto* file = dynamic_cast<const CFileException*>(&exception)) {
        const int cause = file->m_cause;
        if (cause == CFileException::none)
            return 0;
        // The causes count from generic at 1, so generic gives kMsgFileUnspecified itself and
        // cause 2 the id after it. The strings therefore have to stay in the order of the causes.
        if (cause >= CFileException::generic && cause <= CFileException::endOfFile)
            return kMsgFileUnspecified - 1 + static_cast<uint32_t>(cause);
        return kMsgFileUnspecified;
    }
    return kMsgUnknownError;
}

// Answers null when there is no application or it is of another class, so callers have to test the
// result.
CWApp* GameApp() { return dynamic_cast<CWApp*>(AfxGetApp()); }

CWApp::CWApp(TGameWorld& world) : CWXApp(&world), mWorld(world) {
    mWorld.SetSettings(&mSettings);
    m_pszAppName = "TSQ";
    // The sign-in asks the Choose User dialog, unless a chooser was installed before (a test's).
    TChooseUserHook previous = SetChooseUserHook(nullptr);
    // The hook is read by taking it out, so it must be put back below. Whether one was there is
    // noted before the move empties the local copy; the destructor removes only a chooser that was
    // installed here.
    mInstalledChooser = !previous;
    SetChooseUserHook(previous ? std::move(previous) : TChooseUserHook(&RunChooseUserDialog));
}

CWApp::~CWApp() {
    if (mSplash) {
        CSplashWnd* splash = mSplash;
        // The splash holds the address of this member as its owner slot, so the pointer is kept in
        // a local and the member cleared before the window is destroyed.
        mSplash = nullptr;
        if (splash->Window() && IsWindow(splash->Window()))
            DestroyWindow(splash->Window()); // the window's end deletes the object
        else
            delete splash;
    }
    // The world may have been given other settings since; only a pointer to this object's own
    // member is withdrawn, as it would dangle otherwise.
    if (mWorld.Settings() == &mSettings)
        mWorld.SetSettings(nullptr);
    if (mInstalledChooser)
        SetChooseUserHook(nullptr);
}

std::string MessageForException(const CException& exception) {
    std::string text;
    // A damaged save brings its own finished text, so it is tested before the types that go
    // through a string id.
    if (const auto* damaged = dynamic_cast<const TDamagedSaveException*>(&exception)) {
        text = damaged->Message();
    } else if (dynamic_cast<const CAppException*>(&exception)) {
        if (!FormatAppExceptionMessage(exception, text))
            text = LoadText(kMsgUnknownError);
    } else if (const uint32_t id = MessageIdForException(exception)) {
        text = LoadText(id);
    }
    return text;
}

// Shows the message, if there is one, and answers 0 in every case. The exception is not deleted
// here; the callers below pass the address of one they have caught by reference.
int32_t CWApp::ReportException(CException* exception, uint32_t) {
    if (!exception)
        return 0;
    const std::string text = MessageForException(*exception);
    if (!text.empty())
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    return 0;
}

BOOL CWApp::InitApplication() {
    try {
        // Keeps the system's own error boxes away, so that looking for a file in a drive with no
        // disc simply fails. CheckForCD tries several drives and relies on this.
        SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
        // A running copy is raised, and this one ends without a word.
        if (HWND running = FindWindow(nullptr, kMainWindowTitle)) {
            BringWindowToTop(running);
            return FALSE;
        }
        InitSystemInfo();
        const DWORD major = gVersionWord & 0xFF;
        const DWORD minor = (gVersionWord >> 8) & 0xFF;
        // NT needs at least 3.50. Elsewhere the two numbers are joined as major * 256 + minor: 3.0
        // gives 768 and is refused against 769, while 4.0 gives 1024 and passes.
        if (IsWindowsNT() ? (major < 3 || (major == 3 && minor < 50)) : (major * 256 + minor < 0x0301))
            throw CAppException(kMsgWindowsVersion);
        if (!CWXApp::InitApplication())
            throw CAppException(kMsgCannotLaunch);
        CDC ic;
        // An information context is enough to ask for the colour depth, and no window exists yet.
        // Eight bits per pixel are the least accepted.
        if (!ic.CreateIC("DISPLAY", nullptr, nullptr, nullptr) || ic.GetDeviceCaps(BITSPIXEL) < 8)
            throw CAppException(kMsgNeedsColours);
        return TRUE;
    } catch (CException& e) {
        ReportException(&e, 0);
        return FALSE;
    }
}

void CWApp::CheckMemory() {
    // Under Win32s the memory is tested by a trial allocation, so no amount can be named in that
    // message.
    if (IsWin32s()) {
        if (!CanAllocate(kMemoryNeeded))
            throw CAppException(kMsgNotEnoughMemory);
        return;
    }
    const uint64_t available = QueryMemory64(1);
    // The message names the shortage in kilobytes, rounded up: 1 byte short gives 1, and 1025
    // bytes give 2.
    if (available < kMemoryNeeded)
        throw CAppException::WithNumber(kMsgNotEnoughMemoryShort,
                                        static_cast<int32_t>((kMemoryNeeded - available + 1023) / 1024));
}

void CWApp::CheckDiskSpace() {
    const std::string program = ProgramFilePath();
    if (program.empty())
        return;
    uint64_t freeBytes = 0;
    // The drive is the first letter of the program's path. If its free space cannot be found out,
    // the start goes on.
    if (GetDriveSpace64(program[0], &freeBytes, nullptr) && freeBytes < kDiskSpaceNeeded)
        throw CAppException(kMsgNoDiskSpace);
}

// Looks first where the settings point, then in the listed drives, asking for the disc until it is
// found or the user gives up. A drive found here goes into the settings.
BOOL CWApp::CheckForCD() {
    static constexpr char kLibraryName[] = "KESTREL.ELF";
    std::string path = mSettings.GetResourcePath() + kLibraryName;
    if (DiskFileExists(path))
        return TRUE;
    std::string letters;
    if (!ListDriveLetters(letters, DRIVE_REMOVABLE, 0) || letters.empty())
        return FALSE;
    // The search below replaces the first character of the path, which must therefore be a drive
    // letter. A path without one is built again with the first listed drive.
    const bool hasDrive = path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':';
    if (!hasDrive) {
        mSettings.SetResourceDrive(letters[0]);
        path = mSettings.GetResourcePath() + kLibraryName;
    }
    for (;;) {
        for (char letter : letters) {
            // Only the letter changes and the folder stays, so D:\X\KESTREL.ELF is next tried as
            // E:\X\KESTREL.ELF.
            path[0] = letter;
            if (DiskFileExists(path)) {
                mSettings.SetResourceDrive(letter); // written at exit
                return TRUE;
            }
        }
        if (AfxMessageBox(LoadText(kMsgInsertCd), MB_RETRYCANCEL | MB_ICONEXCLAMATION) != IDRETRY)
            return FALSE;
    }
}

BOOL CWApp::StartSound() {
    const TSoundDeviceClass* deviceClass = mSettings.GetSoundDeviceClass();
    SetSoundFormat(nullptr, 1, 22050, 8);
    MMRESULT answer = MMSYSERR_NODRIVER;
    if (IsWaveDeviceValid(gWaveDeviceId)) {
        SetSoundFormat(nullptr, 1, 22050, 16);
        // WAVE_FORMAT_QUERY only asks whether the format would do and opens nothing, so no handle
        // has to be closed. 16 bits are tried first, and 8 bits only when the format itself was
        // refused.
        answer = waveOutOpen(nullptr, static_cast<UINT>(gWaveDeviceId), &gSoundFormat, nullptr, 0, WAVE_FORMAT_QUERY);
        if (answer == WAVERR_BADFORMAT) {
            SetSoundFormat(nullptr, 1, 22050, 8);
            answer = waveOutOpen(nullptr, static_cast<UINT>(gWaveDeviceId), &gSoundFormat, nullptr, 0, WAVE_FORMAT_QUERY);
        }
    }
    uint32_t warning = 0;
    if (answer != MMSYSERR_NOERROR) {
        // Any other answer than success puts the silent class in place of the one from the
        // settings.
        deviceClass = &kNoSoundClass;
        warning = kMsgNoSoundDevice;
    }
    gFormatFromSample = 0;
    gSkipToWaveData = 0;
    CSoundDevice* device = nullptr;
    if (const int result = CreateSoundDevice(deviceClass, &device); result != kSoundOk) {
        // The program runs silently rather than not at all.
        warning = SoundWarningFor(result);
        device = nullptr;
        // The silent device is the last resort; if even that cannot be made, the start fails with
        // an exception.
        if (CreateSoundDevice(&kNoSoundClass, &device) != kSoundOk)
            throw CAppException(kMsgNotEnoughMemoryShort, nullptr);
    }
    SetSoundDevice(device);
    mSoundWarning = warning;
    if (warning)
        AfxMessageBox(LoadText(warning), MB_OK | MB_ICONINFORMATION);
    // FALSE means that a warning was shown, not that there is no device. InitInstance ignores the
    // answer and goes on.
    return warning == 0;
}

void CWApp::LoadWaitCursor() {
    const std::string program = ProgramFilePath();
    const size_t slash = program.find_last_of('\\');
    // The file is looked for beside the program: C:\Games\TSQ.EXE leads to C:\Games\wait.ani. If
    // it is missing or cannot be loaded, the cursor stays as it is.
    const std::string path = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + "wait.ani";
    if (!DiskFileExists(path))
        return;
    if (HCURSOR cursor = LoadCursorFromFile(path.c_str()))
        SetWaitCursor(cursor);
}

// The frame's window has to exist before the view, which is created as its child, and the menus
// are loaded before the accelerators are fetched. On FALSE the objects made so far stay in their
// members, and InitInstance reports that the program cannot start.
BOOL CWApp::CreateMainFrame() {
    mDoc = std::make_unique<CWDoc>();
    mFrame = std::make_unique<CWMainFrame>(mSettings);
    if (!mFrame->LoadFrame(kMainWindowTitle))
        return FALSE;
    mView = std::make_unique<CWView>();
    const RECT viewRect{0, 0, 640, 480};
    if (!mView->Create(mFrame->Window(), viewRect, AFX_IDW_PANE_FIRST))
        return FALSE;
    mFrame->SetActiveView(mView.get());
    // Laid out at once: the full-screen frame reaches beyond the screen, and nothing of its
    // background is to show beside the view while the program starts.
    mFrame->SetViewSize(viewRect.right, viewRect.bottom);
    m_hMainWnd = mFrame->Window();
    mFrame->LoadMenus();
    m_hAccelTable = mFrame->Accelerators();
    mFrame->ActivateFrame(-1);
    return TRUE;
}

void CWApp::ShowSplash() {
    auto* splash = new CSplashWnd;
    // Once created, the window deletes the object at its end, so mSplash does not own it. Only a
    // failed Create leaves the deletion to this method.
    splash->SetAutoDelete(true);
    splash->SetOwnerSlot(&mSplash);
    if (!splash->Create(m_hMainWnd, kSplashBitmap, 0, 1000)) {
        delete splash; // no picture: nothing shows
        return;
    }
    mSplash = splash;
    // Paints at once, because the message loop is not running yet.
    UpdateWindow(splash->Window());
}

BOOL CWApp::InitInstance() {
    try {
        // The program's services (its bitmaps first of all) serve the splash and the frame before
        // the engine application's start installs the rest.
        SetEngineHost(this);
        TSettingsStore::SetApplicationNames("Corvane", "Tessary");
        // The settings name their sections and keys by string ids.
        TSettingsStore::SetStringLoader([](uint32_t id, std::string& text) { return platform::FindResourceString(id, &text); });
        mSettings.Reset();
        // The application names and the string loader must be in place by now, since the settings
        // are found through them.
        mSettings.Read();
        CheckMemory();
        CheckDiskSpace();
        if (!CheckForCD()) {
            // CheckForCD has already asked the user, so no further message is shown; the members
            // keep the reason and the file that was looked for.
            mDiscMissing = true;
            mMissingLibrary = mSettings.GetResourcePath() + "KESTREL.ELF";
            return FALSE;
        }
        if (IsWin32s())
            LoadWinG();
        if (!CreateMainFrame() || !m_hMainWnd)
            throw CAppException(kMsgCannotLaunch);
        UpdateWindow(m_hMainWnd);
        if (!mSettings.GetSkipSplashScreen())
            ShowSplash();
        StartSound();
        InstallVideoMessageHook();
        if (!CWXApp::InitInstance()) {
            // A failure kept by the world is thrown again, so its own message is shown instead of
            // the general one. An exception not derived from CException passes the handler below.
            if (std::exception_ptr failure = mWorld.TakeStartFailure())
                std::rethrow_exception(failure);
            throw CAppException(kMsgCannotLaunch);
        }
        return TRUE;
    } catch (CException& e) {
        ReportException(&e, 0);
        return FALSE;
    }
}

int CWApp::ExitInstance() {
    // The counterpart of LoadWinG in InitInstance, under the same condition.
    if (IsWin32s())
        UnloadWinG();
    return CWXApp::ExitInstance();
}

// Lists the same ids as the cases of OnCommand; a command added to one has to be added to the
// other.
bool CWApp::HandlesCommand(UINT id) const {
    switch (id) {
    case kCmdHelpContents:
    case kCmdHelpSearch:
    case kCmdHelpUsing:
    case kCmdResetSettings:
    case kCmdReadSettings:
    case kCmdWriteSettings:
    case kCmdSystemInformation:
    case kCmdAbout:
    case kCmdPrintSetup:
    case 57600: // new
    case 57601: // open
        return true;
    default: return false;
    }
}

// TRUE means that the command was dealt with, even where nothing happens; FALSE leaves it to the
// caller.
BOOL CWApp::OnCommand(UINT id) {
    switch (id) {
    case kCmdHelpContents:
    case kCmdHelpSearch:
        StopGameModuleMovies(); // a game screen's movie would play on under the help window
        WinHelp(0, HELP_INDEX);
        return TRUE;
    case kCmdHelpUsing:
        StopGameModuleMovies();
        WinHelp(0, HELP_HELPONHELP);
        return TRUE;
    case kCmdResetSettings: mSettings.Reset(); return TRUE;
    case kCmdReadSettings: mSettings.Read(); return TRUE;
    case kCmdWriteSettings: mSettings.Write(); return TRUE;
    case kCmdSystemInformation: RunSystemInfoDialog(); return TRUE;
    case kCmdAbout: RunAboutDialog(); return TRUE;
    case kCmdPrintSetup: AfxFilePrintSetup(); return TRUE;
    case 57600:
    case 57601: return TRUE; // the one document stays as it is
    default: return FALSE;
    }
}

TMediaProbe* CWApp::MediaProbe() { return SoundMediaProbe(); }

TScriptSoundService* CWApp::ScriptSounds() { return &PoolScriptSounds(); }
