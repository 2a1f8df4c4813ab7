#pragma once
// Setstone, the installer: its application object and install driver, the script reader and
// dispatcher of the installation script Product.Dat, the macros, and the installation state in
// the registry.
//
// Contract
// - One run: Run() does the whole work (the program has no message loop of its own) and answers
//   the process's exit code: 1 after a fatal error, 0 otherwise (a quiet end, a finished
//   installation, the installed program started, or a run the user ended).
// - Every failure is a message box whose text comes from the string table (SetstoneStrings.h);
//   a fatal one (FatalExit) shows its box, cleans up and ends the run at once. Everything already
//   done (files, registry values) stays.
// - The windows and dialogs belong to the host (CSetstoneHost); the steps only drive them.
// - Deleting is guarded (CDeleteGuard, DeleteGuard.h): the delete steps refuse empty, relative and
//   root paths, paths outside a mapped drive, paths that climb with ".." and paths through a
//   symbolic link, and every refusal says its reason.
// - Main thread only.

#include "setup/installer/DeleteGuard.h"
#include "setup/installer/InstallPaths.h"

#include "platform/base/Resources.h"
#include "platform/base/WinTypes.h"
#include "platform/machine/FilesInUse.h"
#include "platform/machine/TextFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CSetstoneApp;

// One item of the final dialog: its text, button caption, command line and whether running it
// closes the dialog.
struct TFinalItem {
    std::string text;
    std::string caption;
    std::string commandLine;
    bool closes = false;
    friend bool operator==(const TFinalItem&, const TFinalItem&) = default;
};

// The installer's windows, which the steps drive: the background window with the splash picture,
// the destination, progress and final dialogs. The program's host shows the real windows; tests
// use a scripted host. FatalExit and EndRun end the run by unwinding through whatever called them,
// the host's code included: a host never catches what it does not know (no catch (...)).
class CSetstoneHost {
public:
    virtual ~CSetstoneHost() = default;
    // Loads the splash picture named by SplashScreenArtBmp; false when it cannot be read (the
    // window then shows none).
    virtual bool LoadSplashPicture(CSetstoneApp& app) = 0;
    // Creates and shows the background window with the picture at the splash position and the
    // title SplashScreenTitle; it becomes the main window (app.SetMainWindow).
    virtual void OpenBackgroundWindow(CSetstoneApp& app) = 0;
    // The modal destination dialog with the welcome title, product name, version, folder, program,
    // default folder (InstallDir) and size; true with the chosen folder on OK.
    virtual bool RunDestinationDialog(CSetstoneApp& app, std::string* folder) = 0;
    // The modeless progress dialog with its caption, given the keyboard focus.
    virtual void OpenProgressDialog(CSetstoneApp& app, const std::string& caption) = 0;
    virtual void SetProgressStatus(const std::string& text) = 0;
    virtual void FocusProgressDialog() = 0;
    virtual void CloseProgressDialog() = 0;
    // Dispatches the application's pending messages (while a started program runs).
    virtual void PumpMessages() = 0;
    // The modal final dialog.
    virtual void RunFinalDialog(CSetstoneApp& app, const std::string& title, const std::string& text,
                                const std::vector<TFinalItem>& items) = 0;
    // Destroys the background window and the progress dialog when they exist; may run several times.
    virtual void DestroyWindows(CSetstoneApp& app) = 0;
};

// The Windows version the program runs on, from GetVersion at construction.
class CWindowsVersion {
public:
    CWindowsVersion();
    bool IsNT() const { return (mVersion & 0x80000000u) == 0; }
    DWORD GetHighWord() const { return mVersion >> 16; }
    DWORD GetMajorVersion() const { return mVersion & 0xFF; }
    // Windows 95 and later of its family; NT and Win32s are refused.
    bool IsWindows95() const { return !IsNT() && GetMajorVersion() >= 4; }

private:
    DWORD mVersion;
};

// Buffers of the script reader.
inline constexpr size_t kStatementSize = 1024; // a statement is at most 1023 characters
inline constexpr size_t kLineSize = 512;       // one read takes at most 511 characters
inline constexpr size_t kMaxFinalItems = 10;

// Message-box types of ShowMessage.
inline constexpr int kMessagePlain = 0;
inline constexpr int kMessageWarning = 1;
inline constexpr int kMessageError = 2;

class CSetstoneApp {
public:
    // `commandLine` is the text after the program's name.
    CSetstoneApp(CSetstoneHost& host, std::string commandLine);
    virtual ~CSetstoneApp();
    CSetstoneApp(const CSetstoneApp&) = delete; // owns the open script and its temporary copy
    CSetstoneApp& operator=(const CSetstoneApp&) = delete;

    // InitInstance, then ExitInstance; answers the exit code.
    int Run();

    // The uninstaller runs its own driver in place of the installation.
    virtual BOOL InitInstance();
    int ExitInstance();
    void InitDefaults();
    void RunInstall();
    void CleanUp();
    int ShowMessage(int type, const std::string& text, UINT flags);
    [[noreturn]] void FatalExit(const std::string& text);
    // Cleans up and ends the run with the exit code (a user's No, a cancelled dialog, ...).
    [[noreturn]] void EndRun(int exitCode);

    // The string table's text with %1 and %2 replaced.
    static std::string LoadText(UINT id, const std::string& arg1 = {}, const std::string& arg2 = {});

    // The script reader.
    BOOL RunScriptPass(int pass);
    char* ReadStatement(char* buffer, size_t size);
    BOOL CloseScript();
    // `statement` lies at the start of a kStatementSize buffer.
    int DispatchStatement(char* statement, int pass);
    // In place; `capacity` is the buffer's size from `text` on. A result that does not fit ends
    // the run with a fatal message.
    void ExpandMacros(char* text, size_t capacity);

    // The header setters.
    void SetSplashScreenTitle(const char* value) { mSplashScreenTitle = value; }
    void SetSplashScreenArtBmp(const char* value) { mSplashScreenArtBmp = value; }
    void SetSplashScreenArtPos(const char* value);
    void SetProductName(const char* value) { mProductName = value; }
    void SetProductVersion(const char* value) { mProductVersion = value; }
    void SetProductExe(const char* value) { mProductExe = value; }
    void SetUninstallExe(const char* value) { mUninstallExe = value; }
    void SetProductDir(const char* value) { mProductDir = value; }
    void SetUtilityDir(const char* value) { mUtilityDir = value; }
    void SetProductSize(const char* value);
    void SetWelcomeDialogTitle(const char* value) { mWelcomeDialogTitle = value; }
    void DoFinalText(char* value);
    void DoFinalItem(char* value);

    // The welcome, disk, final and child-desktop steps.
    void DoWelcomeDialog(char* value);
    // The files the script's File lines after its welcome step put below [InstallDir], each as the
    // path after it ("\Tessary\TSQ.EXE") with the longest name the File step writes in that
    // folder (its own, the source's or the in-use name); read from a second reading of the script,
    // so the installation pass reads on where it is. Empty when the copy cannot be read again.
    std::vector<std::string> ReadFilesBelowInstallDir();
    // What the last welcome step read (ReadFilesBelowInstallDir), for the destination dialog.
    const std::vector<std::string>& FilesBelowInstallDir() const { return mFilesBelowInstallDir; }
    void DoDisk(char* value);
    void OfferNooktopEntry();
    void ShowFinalDialog();

    // The File step and its folder helpers.
    void DoFile(char* value);
    void InstallFile(const char* source, const char* destination, const char* flags);
    static BOOL FolderExists(const char* path);
    static BOOL MakeFolder(const char* path);
    static BOOL MakeFolderPath(const char* path);

    // The restart replacement file, WindowsDir\WinInit.ini: a "NUL=" line right after each
    // [rename] header, and a move line (destination=source) through the profile calls.
    void AddWinInitDelete(const char* path);
    void AddWinInitMove(const std::string& destination, const std::string& source);

    // The Start Menu and registry-entry steps.
    void DoStartMenuRoot(char* value);
    void DoStartMenu(char* value);
    void DoRegistryEntry(char* value);
    void DoRegistryEntryHex(char* value);
    void CreateShortcut(const std::string& description, const std::string& target, const std::string& linkFile,
                        const std::string& icon, const std::string& arguments);

    // The run, delete and restart steps.
    void DoInstallRun(char* value);
    void DoInstallRunMsg(char* value);
    void DoInstallRunDX(char* value);
    void DoInstallReboot(char* value);
    void DoInstallDelTree(char* value);
    void DoInstallErase(char* value);
    void AskRestart();
    // The restart itself, once the user agreed: asks for a floppy in drive A: to come out (three
    // warnings, then a fatal message) and restarts the machine.
    void RestartWithoutFloppy();
    // Runs the command line and waits for its end; false (after the warning) when it could not be
    // started, else true with the exit code.
    bool RunProgram(const std::string& commandLine, DWORD* exitCode);
    // Deletes the folder's tree and prunes emptied parents; `folder` must have passed the guard.
    void DeleteTree(const std::string& folder);
    // Whether a delete of the whole folder (a tree delete, a wildcard erase) may go ahead
    // (CDeleteGuard::Tree, refused too after a macro that came out empty). A refusal is reported
    // and the run goes on.
    bool GuardTreeDelete(const std::string& folder);
    // Windows' own folders, which are never deleted or pruned: the Windows, system and temporary
    // folders, the program-files folder, the Start Menu and its Programs folder.
    std::vector<std::string> ProtectedFolders() const;
    // The guard of this run: Windows' own folders kept, the maker's Start Menu group never deleted
    // as a tree, and the installation folder as it is now.
    CDeleteGuard DeleteGuard() const;
    bool IsProtectedFolder(const std::string& folder) const;
    // True when the verdict allows the delete; else reports the refusal with its reason in an
    // error box (and on the setup trace channel) and answers false.
    bool DeleteAllowed(const std::string& path, const CDeleteVerdict& verdict);
    // Windows' program-files folder ("ProgramFilesDir"; "C:\Program Files" when it is not set).
    std::string ProgramFilesDir() const;
    // Removes the folder when it is empty and not protected; a folder that stays keeps its
    // attributes. False when it stays.
    bool RemoveEmptyFolder(const std::string& folder);
    // Deletes the files matching the pattern in the folder (S: and in its subfolders, D: and the
    // emptied folders); `folder` must have passed the guard.
    void EraseFiles(const std::string& folder, const std::string& pattern, const std::string& flags);

    // The installation state.
    int CheckInstalled();
    void WriteRegistryString(const char* key, const char* name, const char* value);
    void WriteRegistryBinary(const char* key, const char* name, const void* bytes, DWORD count);
    // Creates HKEY_LOCAL_MACHINE\Software\<key> and, with a name and bytes, sets the value; a
    // failure is fatal (the key's or the value's message).
    void WriteRegistryValue(const char* key, const char* name, DWORD type, const BYTE* bytes, DWORD count);
    // Raises the count value `name` under HKEY_LOCAL_MACHINE\<keyPath> by one.
    void RaiseCount(const std::string& keyPath, const char* name);
    // Lowers the count value by one and answers the new count: a missing value is written as 0,
    // and a count of 0 stays 0. The value keeps its length (at least four bytes) and type.
    uint32_t LowerCount(const std::string& keyPath, const char* name);
    // Raises or lowers the count value by one, stopping at 0 and 4294967295; answers the new count.
    uint32_t ChangeCount(const std::string& keyPath, const char* name, bool raise);
    // Whether the last installed check found the product key's "Install Path".
    bool InstallPathFound() const { return mInstallPathFound; }

    // The state the steps and dialogs read and change.
    const std::string& SourceDrive() const { return mSourceDrive; }
    const std::string& SetupDir() const { return mSetupDir; }
    // The folder of the script this run reads (D:\Crvsetup for the disc's): the final dialog's
    // pictures lie beside it, whatever folder the installer was started in.
    const std::string& ScriptFolder() const { return mScriptFolder; }
    const std::string& SplashScreenTitle() const { return mSplashScreenTitle; }
    const std::string& SplashScreenArtBmp() const { return mSplashScreenArtBmp; }
    int SplashX() const { return mSplashX; }
    int SplashY() const { return mSplashY; }
    const std::string& ProductName() const { return mProductName; }
    const std::string& ProductVersion() const { return mProductVersion; }
    const std::string& ProductExe() const { return mProductExe; }
    const std::string& UninstallExe() const { return mUninstallExe; }
    const std::string& ProductDir() const { return mProductDir; }
    const std::string& UtilityDir() const { return mUtilityDir; }
    int32_t ProductSize() const { return mProductSize; }
    const std::string& WelcomeDialogTitle() const { return mWelcomeDialogTitle; }
    const std::string& FinalText() const { return mFinalText; }
    size_t FinalItemCount() const { return mFinalItemCount; }
    const std::string& FinalItem(size_t index) const { return mFinalItems[index]; }
    const std::string& StartMenuFolder() const { return mStartMenuFolder; }
    // The maker's group in the Start Menu's Programs folder; StartMenuRoot folders lie in it.
    std::string MakerStartMenuGroup() const { return mWindowsDir + "\\Start Menu\\Programs\\" + kMakerName; }
    void SetStartMenuFolder(const std::string& folder) { mStartMenuFolder = folder; }
    const std::string& InstallDir() const { return mInstallDir; }
    void SetInstallDir(const std::string& folder) { mInstallDir = folder; }
    const std::string& InstalledProgramPath() const { return mInstalledProgramPath; }
    const std::string& WindowsDir() const { return mWindowsDir; }
    const std::string& TempDir() const { return mTempDir; }
    const std::string& ScriptCopyName() const { return mScriptCopyName; }
    bool AutoplayDisabled() const { return mAutoplayDisabled; }
    bool RestartNeeded() const { return mRestartNeeded; }
    void SetRestartNeeded() { mRestartNeeded = true; }
    HWND MainWindow() const { return mMainWindow; }
    void SetMainWindow(HWND window) { mMainWindow = window; }

protected:
    // What the uninstaller shares of the installer's insides.
    const std::string& CommandLine() const { return mCommandLine; }
    // The caption's tail after the product's name (" Installer").
    void SetCaptionTail(std::string tail) { mCaptionTail = std::move(tail); }
    // Copies the script to a new temporary file in TempDir and opens the copy; a failed copy is
    // fatal, a copy that cannot be opened is reported and answers false.
    bool OpenScriptCopy(const std::string& script);
    // Deletes the script copies ("PDT*.TMP" in TempDir) that killed runs left behind: the ones
    // that no running installer or uninstaller holds.
    void RemoveStaleScriptCopies();
    void RewindScript() { mScript.Rewind(); }

private:
    struct RunEnded {
        int exitCode;
    };

    void SkipRestOfLine(platform::TextFile& script);
    // ReadStatement from another reading of the script.
    char* ReadStatementFrom(platform::TextFile& script, char* buffer, size_t size);
    void RunAction(int code, char* value, int pass);
    // The text with its macros replaced (ExpandMacros on a statement-sized copy).
    std::string Expanded(const std::string& text);
    void SetStatus(UINT id, const std::string& arg = {});
    void PrepareRestartReplacement(const std::string& folder, std::string* destinationName);
    void PruneUpward(std::string path);
    bool GuardDelete(const std::string& path);

    CSetstoneHost& mHost;
    std::string mCommandLine;
    std::string mCaptionTail = " Installer";
    const platform::ResourceSet* mPreviousResources = nullptr;
    int mExitCode = 0;

    HWND mMainWindow = nullptr;
    platform::TextFile mScript;
    std::string mScriptCopyName;
    platform::FileHold mScriptCopyHold; // tells other runs the copy is in use
    std::string mSourceDrive;
    std::string mSplashScreenTitle;
    std::string mSplashScreenArtBmp;
    std::string mProductName;
    std::string mProductVersion;
    std::string mProductExe;
    std::string mUninstallExe;
    std::string mProductDir;
    std::string mUtilityDir;
    std::string mSetupDir;
    std::string mScriptFolder;
    std::string mWelcomeDialogTitle;
    std::string mFinalText;
    std::string mFinalItems[kMaxFinalItems];
    std::string mStartMenuFolder;
    std::string mInstallDir;
    std::string mInstalledProgramPath;
    int mSplashX = 0;
    int mSplashY = 0;
    int32_t mProductSize = -1;
    size_t mFinalItemCount = 0;
    std::string mWindowsDir;
    std::string mTempDir;
    bool mAutoplayDisabled = false;
    bool mRestartNeeded = false;
    // Whether the installed check found "Install Path" (then an installation is a repair and
    // does not raise "Uninstaller Count").
    bool mInstallPathFound = false;
    bool mProgressOpen = false;
    std::vector<std::string> mFilesBelowInstallDir;
    // Whether the last ExpandMacros replaced a token by an empty value.
    bool mEmptyMacro = false;
};

// The setup programs' resource script, compiled in (Setstone.resources).
std::string_view SetstoneResources();
