#pragma once
// A scratch machine for the installer's tests: drive C:, the disc in D: with the setup folder
// \Crvsetup, Setstone started as D:\Crvsetup\Setstone.exe, the headless backend with scripted
// message-box answers, a recording process launcher and a host that records what the core hands
// on.

#include <gtest/gtest.h>

#include "platform/machine/Machine.h"
#include "platform/machine/Process.h"
#include "platform/machine/Registry.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/MessageBox.h"
#include "setup/installer/SetstoneApp.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The installer's windows, scripted: records what the steps show and answers the destination
// dialog with `destination` (or cancels it).
class ScriptedHost : public CSetstoneHost {
public:
    bool LoadSplashPicture(CSetstoneApp& app) override {
        splashLoads.push_back(app.SplashScreenArtBmp());
        return splashReadable;
    }
    void OpenBackgroundWindow(CSetstoneApp&) override { ++backgroundWindows; }
    bool RunDestinationDialog(CSetstoneApp& app, std::string* folder) override {
        defaultFolders.push_back(app.InstallDir());
        installedFiles = app.FilesBelowInstallDir();
        if (onDestination)
            onDestination();
        if (cancelDestination)
            return false;
        *folder = destination.empty() ? app.InstallDir() : destination;
        return true;
    }
    void OpenProgressDialog(CSetstoneApp&, const std::string& caption) override { progressCaptions.push_back(caption); }
    void SetProgressStatus(const std::string& text) override { statusLines.push_back(text); }
    void FocusProgressDialog() override {
        ++progressFocus;
        if (onProgressFocus)
            onProgressFocus();
    }
    void CloseProgressDialog() override { ++progressClosed; }
    void PumpMessages() override { ++pumps; }
    void RunFinalDialog(CSetstoneApp&, const std::string& title, const std::string& text,
                        const std::vector<TFinalItem>& items) override {
        ++finalDialogs;
        finalTitle = title;
        finalText = text;
        finalItems = items;
    }
    void DestroyWindows(CSetstoneApp&) override { ++destroyed; }

    bool splashReadable = true;
    bool cancelDestination = false;
    std::string destination;
    std::function<void()> onDestination;   // while the destination dialog is up
    std::function<void()> onProgressFocus; // when a step gives the progress dialog the focus
    std::vector<std::string> splashLoads;
    std::vector<std::string> defaultFolders;
    std::vector<std::string> installedFiles; // what the destination dialog was given to check
    std::vector<std::string> progressCaptions;
    std::vector<std::string> statusLines;
    int backgroundWindows = 0;
    int progressFocus = 0;
    int progressClosed = 0;
    int pumps = 0;
    int finalDialogs = 0;
    std::string finalTitle;
    std::string finalText;
    std::vector<TFinalItem> finalItems;
    int destroyed = 0;
};

class InstallerTest : public ::testing::Test {
public: // the case tables arrange the machine through the fixture
    InstallerTest();

    // Writes the text as a file on the machine (folders made as needed).
    void WriteFile(const std::string& path, const std::string& text);
    void WriteScript(const std::string& text) { WriteFile("D:\\Crvsetup\\Product.Dat", text); }
    std::unique_ptr<CSetstoneApp> MakeApp(const std::string& commandLine = {});
    // Runs Setstone once; answers the exit code.
    int RunSetstone(const std::string& commandLine = {});

    void Answer(int answer) { session.Backend().ScriptMessageBoxAnswer(answer); }
    const std::vector<platform::HeadlessBackend::MessageBoxCall>& Boxes() { return session.Backend().MessageBoxCalls(); }

    // Registry helpers under HKEY_LOCAL_MACHINE.
    void SetValue(const std::string& key, const char* name, DWORD type, const std::vector<uint8_t>& data,
                  DWORD options = REG_OPTION_NON_VOLATILE);
    void SetText(const std::string& key, const char* name, const std::string& text);
    void MakeKey(const std::string& key, DWORD options = REG_OPTION_NON_VOLATILE);
    bool ReadValue(const std::string& key, const char* name, DWORD* type, std::vector<uint8_t>* data);
    bool KeyExists(const std::string& key);
    // Whether a temporary script copy is left in C:\WINDOWS\TEMP.
    bool ScriptCopyLeft();

    platform::ScopedTestMachine machine;
    platform::HeadlessSession session;
    platform::ScopedProcessLauncher launcher;
    ScriptedHost host;
};
