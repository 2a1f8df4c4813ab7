#pragma once
// What the shell's tests start from: a headless session on a scratch machine whose drive C holds
// the program (C:\TSQ\TSQ.EXE), the game program's own resources, the settings' names, and helpers
// that plant a small resource library and registry values and start the application.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/ElfWriter.h"
#include "engine/foundation/ResourceLibrary.h"
#include "engine/media/AppSoundService.h"
#include "engine/stage/SettingsStore.h"
#include "engine/stage/Splash.h"
#include "engine/stage/SystemProbes.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/base/HostFiles.h"
#include "platform/base/Resources.h"
#include "platform/machine/Machine.h"
#include "platform/machine/SystemInfo.h"
#include "platform/mmsystem/AudioOutput.h"
#include "platform/testing/HeadlessSession.h"
#include "shell/Application.h"
#include "shell/FileUtilities.h"
#include "shell/GameWorld.h"
#include "shell/ProgramResources.h"

// A sound card that plays the formats it is told to and may refuse to start.
class TestCard : public platform::AudioOutput {
public:
    const char* Name() const override { return "Test card"; }
    bool Supports(const platform::AudioFormat& format) const override { return format.bits == 8 || sixteenBits; }
    bool Start(const platform::AudioFormat&, platform::AudioPull) override { return !refuseStart; }
    void Stop() override {}
    bool sixteenBits = true;
    bool refuseStart = false;
};

// A module that stands for the real ones: it answers CanLeave as told and counts the questions.
class TTestModule : public TActivity {
public:
    TTestModule(TViewAdapter* host, uint32_t code, bool* mayLeave, int* asked)
            : TActivity(host, code), mMayLeave(mayLeave), mAsked(asked) {}
    bool CanLeave() override {
        if (mAsked)
            ++*mAsked;
        return !mMayLeave || *mMayLeave;
    }

private:
    bool* mMayLeave;
    int* mAsked;
};

// The application with the bitmaps a test gives it (the program's art comes with the disc).
class TTestApp : public CWApp {
public:
    explicit TTestApp(TGameWorld& world) : CWApp(world) {}
    HBITMAP LoadBitmapResource(int32_t id) override {
        for (int32_t known : bitmaps)
            if (known == id)
                return CreateBitmap(20, 10, 1, 8, std::vector<uint8_t>(200, 3).data());
        return nullptr;
    }
    std::vector<int32_t> bitmaps;
};

class ShellTest : public testing::Test {
protected:
    ShellTest() {
        platform::SetWindowsVersion(platform::WindowsClass::Windows95);
        platform::SetMemoryFigures(0x4000000, 0x2000000, 0x4000000, 0x2000000);
        ResetSystemProbes();
        TSettingsStore::SetApplicationNames("Corvane", "Tessary");
        TSettingsStore::SetStringLoader([](uint32_t id, std::string& text) { return platform::FindResourceString(id, &text); });
    }

    // A library with one data resource in the machine's folder for the drive's \Data\.
    void PlantLibrary(char drive = 'C', const std::string& fileName = "KESTREL.ELF") {
        TElfWriter writer;
        writer.Add('DATA', 1, std::vector<uint8_t>{1, 2, 3});
        const std::string folder = std::string(1, drive) + ":\\Data";
        platform::ScopedDiscPressing pressing; // a disc's files are laid out before it is read
        ASSERT_TRUE(CreateFolderTree(folder));
        writer.WriteFile(machine->HostPath(folder + "\\" + fileName));
    }
    // A "Special" or other section value of the settings.
    void PlantSetting(const char* section, const char* key, int32_t value) {
        TSettingsStore raw(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(raw.WriteIntByName(section, key, value));
    }
    void PlantSetting(const char* section, const char* key, const char* value) {
        TSettingsStore raw(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(raw.WriteStringByName(section, key, value));
    }
    std::string StoredString(const char* section, const char* key) {
        TSettingsStore raw(HKEY_LOCAL_MACHINE);
        return raw.GetStringByName(section, key, "<none>");
    }
    // The module the tests register for a code.
    void RegisterTestModule(uint32_t code) {
        RegisterModuleMaker(code, [this, code](TViewAdapter* host, TGameWorld&) -> std::unique_ptr<TActivity> {
            ++made;
            return std::make_unique<TTestModule>(host, code, &mayLeave, &leaveAsked);
        });
    }
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const auto& call : session.Backend().MessageBoxCalls())
            texts.push_back(call.text);
        return texts;
    }
    static std::string Text(uint32_t id) {
        std::string text;
        platform::FindResourceString(id, &text);
        return text;
    }

    platform::HeadlessSession session{1000};
    platform::ScopedTestMachine machine;
    TestCard card;
    platform::ScopedAudioOutput output{&card};
    ScopedAppSoundService soundService{&MediaSoundService()};
    platform::ScopedProgramResources resources{&TsqResources()};
    bool mayLeave = true;
    int leaveAsked = 0;
    int made = 0;
};
