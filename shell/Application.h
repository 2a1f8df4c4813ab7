#pragma once
// The game program's application object. Start-up checks that the machine can run the game (one
// copy only, a supported Windows version, 256 colours, 7 MB of memory, 512 KB of free disk, the
// disc in a drive), makes the main frame, view and document, shows the splash picture, opens the
// sound device and then hands over to the engine's application start, which starts the game
// world. Every exception that reaches the message loop becomes one of the program's messages, and
// the help and preferences commands are the application's. One instance per program; the world
// it runs is made before it and ends after it.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/stage/App.h"
#include "shell/ProgramSettings.h"

class CSplashWnd;
class CWDoc;
class CWMainFrame;
class CWView;
class TGameWorld;

// The main window's title; a second copy of the program finds the first by it.
inline constexpr char kMainWindowTitle[] = "TSQ - v1.0";
// The resource id of the document template: menu and accelerators.
inline constexpr UINT kMainMenuResource = 1000;
// Bitmaps of the application.
inline constexpr int32_t kSplashBitmap = 1021;

// Commands of menu 1000.
enum TCommandId : UINT {
    kCmdParentSection = 5004,
    kCmdSystemInformation = 5006,
    kCmdCoverDesktop = 5007,
    kCmdNineMenMorris = 5008,
    kCmdGomoku = 5009,
    kCmdMancala = 5010,
    kCmdMainMenu = 5011,
    kCmdReadSettings = 5013,
    kCmdWriteSettings = 5014,
    kCmdResetSettings = 5015,
    kCmdRefresh = 5019,
    kCmdPrintSetup = 57606,
    kCmdPrint = 57607,
    kCmdPrintPreview = 57608,
    kCmdAbout = 57664,
    kCmdExit = 57665,
    kCmdHelpContents = 57666,
    kCmdHelpUsing = 57667,
    kCmdHelpSearch = 57669,
    kCmdToolbar = 59392,
    kCmdStatusBar = 59393,
};

// The program's message ids.
enum TMessageId : uint32_t {
    kMsgInsertCd = 1045,
    kMsgUnknownError = 1048,
    kMsgNotEnoughMemoryShort = 1049,
    kMsgCannotLaunch = 1050,
    kMsgNeedsColours = 1051,
    kMsgOutOfMemory = 1053,
    kMsgMissingResource = 1054,
    kMsgNotSupported = 1055,
    kMsgInternalError = 1056,
    kMsgNoDiskSpace = 1057,
    kMsgFileUnspecified = 1058,
    kMsgSoundInUse = 1072,
    kMsgSoundFormat = 1073,
    kMsgNoSoundDevice = 1074,
    kMsgSoundUnavailable = 1075,
    kMsgWindowsVersion = 1076,
    kMsgNotEnoughMemory = 1077,
};

// Start-up thresholds.
inline constexpr uint64_t kMemoryNeeded = 0x700000;
inline constexpr uint64_t kDiskSpaceNeeded = 0x80000;

// The message id an exception is reported with: by class, a file error by its cause; 0 for a file
// error without a cause (nothing is shown).
uint32_t MessageIdForException(const CException& exception);
// The text the program shows for the exception (empty when it shows none): a damaged saved game's
// own message (what the reading found and where the file was put), else the message of its id.
std::string MessageForException(const CException& exception);

class CWApp : public CWXApp {
public:
    // The world becomes the application's client; the settings (default fields) are handed to it.
    explicit CWApp(TGameWorld& world);
    // Stops the splash window; the settings write themselves afterwards.
    ~CWApp() override;

    // Single copy, Windows version, the class library's start, colour depth. FALSE ends the
    // program; a failure is reported first, a running copy is raised silently.
    BOOL InitApplication() override;
    // Settings, memory, disk, disc, frame, splash, sound, then the engine application's start.
    BOOL InitInstance() override;
    // The engine application's exit (WinG is freed first on Win32s).
    int ExitInstance() override;
    using CBaseApp::ReportException;
    // Shows the message for the exception (MessageIdForException) with the exclamation icon.
    int32_t ReportException(CException* exception, uint32_t flags) override;

    // The world's requests for a module: posted to the main window.
    BOOL PostWorldCommand(uint32_t code) { return RequestActivity(code); }
    // Finds KESTREL.ELF under the settings' resource path, else on every drive that is not
    // removable (asking to insert the disc, Retry or Cancel). FALSE when the user gave up.
    BOOL CheckForCD();
    // Opens the sound device (see the source for the order); TRUE when it opened without a warning.
    // A device that cannot be created or opened gives way to the silent device and its warning.
    BOOL StartSound();
    // Makes "wait.ani" in the program's folder the wait cursor, when it is there.
    void LoadWaitCursor();
    // The application's commands; TRUE when the command is one of them.
    BOOL OnCommand(UINT id);
    // Whether the application handles the command (menu items without a handler are greyed).
    bool HandlesCommand(UINT id) const;

    // The engine host.
    TMediaProbe* MediaProbe() override;
    TScriptSoundService* ScriptSounds() override;

    TProgramSettings& Settings() { return mSettings; }
    TGameWorld& World() { return mWorld; }
    CWMainFrame* Frame() const { return mFrame.get(); }
    CWView* View() const { return mView.get(); }
    CSplashWnd* Splash() const { return mSplash; }
    // Whether the start-up ended because no drive held the library file, and the path it looked
    // for under the resource path.
    bool DiscMissing() const { return mDiscMissing; }
    const std::string& MissingLibraryPath() const { return mMissingLibrary; }
    // The sound warning StartSound showed last, 0 for none.
    uint32_t SoundWarning() const { return mSoundWarning; }

protected:
    // Makes the frame, view and document and shows the frame; FALSE when the window is not made.
    virtual BOOL CreateMainFrame();

private:
    void CheckMemory();
    void CheckDiskSpace();
    void ShowSplash();

    TGameWorld& mWorld;
    TProgramSettings mSettings;
    CSplashWnd* mSplash = nullptr;
    std::unique_ptr<CWDoc> mDoc;
    std::unique_ptr<CWMainFrame> mFrame;
    std::unique_ptr<CWView> mView;
    uint32_t mSoundWarning = 0;
    bool mDiscMissing = false;
    std::string mMissingLibrary;
    bool mInstalledChooser = false; // the Choose User dialog is the roster's chooser
};

// The application object as the game's, or null.
CWApp* GameApp();
