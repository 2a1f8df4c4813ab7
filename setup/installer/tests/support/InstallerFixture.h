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

class ScriptedHost : public CSetstoneHost {
public:
    struct Step {
        int code;
        std::string value;
        friend bool operator==(const Step&, const Step&) = default;
    };
    void RunStep(CSetstoneApp& app, int code, char* value) override {
        steps.push_back({code, value});
        if (onStep)
            onStep(app, code, value);
    }
    void OfferNooktopEntry(CSetstoneApp&) override { ++nooktopOffers; }
    void ShowFinalDialog(CSetstoneApp&) override { ++finalDialogs; }
    void AskRestart(CSetstoneApp&) override { ++restartPrompts; }
    void DestroyWindows(CSetstoneApp&) override {}

    std::vector<Step> steps;
    std::function<void(CSetstoneApp&, int, char*)> onStep;
    int nooktopOffers = 0;
    int finalDialogs = 0;
    int restartPrompts = 0;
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
