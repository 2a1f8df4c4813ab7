/*
 * Drives one run of the installer from its defaults to its exit code. Run calls InitInstance,
 * which checks the Windows version and hands over to RunInstall; that reads the script in pass 0,
 * asks CheckInstalled, and then either installs in pass 1 or starts the program already there.
 * EndRun, also used by FatalExit, leaves any depth of calls by throwing RunEnded, which Run
 * catches. CleanUp lies on several of these ways out, so it must stay harmless when repeated.
 */
#include "setup/installer/SetstoneApp.h"
#include "setup/installer/InstallPaths.h"

#include "platform/machine/DiskFile.h"
#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/machine/Registry.h"
#include "platform/machine/SystemInfo.h"
#include "platform/user/MessageBox.h"
#include "platform/user/Messages.h"
#include "setup/installer/SetstoneStrings.h"

#include <cstring>

namespace {

// The program's own resources never change: they are parsed once, not by every run.
const platform::ResourceSet& SetstoneResourceSet() {
    // Being static, the set outlives every application object that registers its address.
    static const platform::ResourceSet resources = platform::ParseResourceScript(SetstoneResources(), "Setstone.resources");
    return resources;
}

} // namespace

CWindowsVersion::CWindowsVersion() : mVersion(GetVersion()) {}

CSetstoneApp::CSetstoneApp(CSetstoneHost& host, std::string commandLine) : mHost(host), mCommandLine(std::move(commandLine)) {
    // The destructor puts the previous set back, so nested application objects must end in the
    // reverse order of their making.
    mPreviousResources = platform::SetProgramResources(&SetstoneResourceSet());
    InitDefaults();
}

CSetstoneApp::~CSetstoneApp() {
    CleanUp();
    platform::SetProgramResources(mPreviousResources);
}

int CSetstoneApp::Run() {
    try {
        InitInstance();
    } catch (const RunEnded& end) {
        // Only RunEnded is caught here; any other exception passes through Run. Without one the
        // exit code stays as it was, 0 at first.
        mExitCode = end.exitCode;
    }
    return ExitInstance();
}

BOOL CSetstoneApp::InitInstance() {
    // The constructor has set the defaults already, but CleanUp empties many of them, so a further
    // run needs them anew.
    InitDefaults();
    CWindowsVersion version;
    if (!version.IsWindows95())
        ShowMessage(kMessageError, LoadText(IDS_NOT_WINDOWS_95), MB_ICONHAND);
    else
        RunInstall();
    CleanUp();
    return FALSE;
}

int CSetstoneApp::ExitInstance() {
    CleanUp();
    return mExitCode;
}

void CSetstoneApp::InitDefaults() {
    mSourceDrive.clear();
    mSplashScreenTitle = std::string("Welcome To ") + kMakerName + "!";
    mSplashScreenArtBmp = "bkgnd.bmp";
    mProductName.clear();
    mProductVersion.clear();
    mProductExe.clear();
    mUninstallExe.clear();
    mProductDir.clear();
    mUtilityDir.clear();
    mSetupDir.clear();
    mWelcomeDialogTitle = std::string(kMakerName) + " Installer";
    mFinalText.clear();
    for (std::string& item : mFinalItems)
        item.clear();
    mStartMenuFolder.clear();
    mInstallDir = "C:\\Program Files";
    mInstalledProgramPath.clear();
    mFilesBelowInstallDir.clear();
    mSplashX = mSplashY = 0;
    mProductSize = -1;
    mFinalItemCount = 0;
    char buffer[260];
    // For a buffer that is too small the call returns the size it needs, so a result of 260 or
    // more means there is no usable path.
    mWindowsDir = GetWindowsDirectory(buffer, sizeof buffer) < sizeof buffer ? buffer : "";
    mTempDir = GetTempPath(sizeof buffer, buffer) < sizeof buffer ? buffer : "";
    mAutoplayDisabled = false;
    mRestartNeeded = false;
    mInstallPathFound = false;
}

void CSetstoneApp::RunInstall() {
    // This must come first: the script has to be open, and its first pass done, before the
    // installed check.
    if (!RunScriptPass(0))
        FatalExit(LoadText(IDS_COULD_NOT_OPEN_SCRIPT));
    if (CheckInstalled() == 0) {
        // A repair (the product key's "Install Path" was there, its program file was not) must not
        // count the product a second time.
        const bool repair = mInstallPathFound;
        RunScriptPass(1);
        CloseScript();
        if (!repair)
            RaiseCount(kMakerKey, "Uninstaller Count");
        ShowFinalDialog();
        if (mRestartNeeded)
            AskRestart();
        return;
    }
    CloseScript();
    if (mAutoplayDisabled)
        return;
    std::string folder = mInstalledProgramPath.substr(0, mInstalledProgramPath.rfind('\\'));
    // "C:\Run.exe" leaves "C:", which means the current folder of that drive; the backslash makes
    // it the root.
    if (folder.size() == 2)
        folder += '\\';
    STARTUPINFO startup;
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info;
    if (!CreateProcess(mInstalledProgramPath.c_str(), nullptr, nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                       &info)) {
        ShowMessage(kMessageError, LoadText(IDS_COULD_NOT_RUN, mInstalledProgramPath), MB_ICONHAND);
    } else {
        // Closing the handles does not end the started program; the installer does not wait for
        // it.
        CloseHandle(info.hProcess);
        CloseHandle(info.hThread);
    }
    EndRun(0);
}

int CSetstoneApp::ShowMessage(int type, const std::string& text, UINT flags) {
    std::string caption = (mProductName.empty() ? std::string(kMakerName) : mProductName) + mCaptionTail;
    if (type == kMessageWarning) {
        caption += " Warning";
    } else if (type == kMessageError) {
        caption += " Error";
        flags |= MB_ICONHAND;
    }
    MessageBeep(MB_ICONHAND);
    return MessageBox(mMainWindow, text.c_str(), caption.c_str(), flags);
}

void CSetstoneApp::FatalExit(const std::string& text) {
    // The box comes before EndRun because CleanUp clears the product name used in its caption and
    // destroys its owner window.
    ShowMessage(kMessageError, text, MB_ICONHAND);
    EndRun(1);
}

void CSetstoneApp::EndRun(int exitCode) {
    CleanUp();
    // The throw needs Run further up the stack to catch it. Clean-up is already done by then, so
    // code that unwinds finds the paths and names empty.
    throw RunEnded{exitCode};
}

void CSetstoneApp::CleanUp() {
    // The order matters: the copy is closed before it is deleted, as Windows refuses to delete a
    // file opened without delete sharing, and a read-only attribute would block the deletion too.
    // The hold goes last, so other runs see the copy as in use until then. Clearing the name keeps
    // a second call from deleting again.
    mScript.Close();
    if (!mScriptCopyName.empty()) {
        SetFileAttributes(mScriptCopyName.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFile(mScriptCopyName.c_str());
        mScriptCopyName.clear();
    }
    mScriptCopyHold.Release();
    mHost.DestroyWindows(*this);
    mMainWindow = nullptr;
    mProgressOpen = false;
    for (std::string* text : {&mSourceDrive, &mSplashScreenTitle, &mSplashScreenArtBmp, &mWelcomeDialogTitle, &mProductName,
                              &mProductVersion, &mProductExe, &mUninstallExe, &mProductDir, &mUtilityDir, &mInstallDir,
                              &mFinalText, &mInstalledProgramPath, &mSetupDir, &mStartMenuFolder, &mWindowsDir, &mTempDir})
        text->clear();
    for (std::string& item : mFinalItems)
        item.clear();
}

std::string CSetstoneApp::LoadText(UINT id, const std::string& arg1, const std::string& arg2) {
    std::string text;
    if (!platform::FindResourceString(id, &text))
        return "String " + std::to_string(id);
    // %1 and %2 take the arguments; any other '%' stays as it is.
    std::string out;
    // Inserted arguments are not scanned again, so a "%2" inside arg1 stays as text. A '%' at the
    // very end is copied, since no character follows it.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            out += text[i + 1] == '1' ? arg1 : arg2;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}
