// The engine host: each of its services reaches the seam that calls it, uninstalling puts every
// seam back to its default, and hosts and single seams nest like the scopes that install them.

#include "engine/stage/EngineHost.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundation/GdiHelpers.h"
#include "engine/foundation/Picture.h"
#include "engine/stage/DeferredCall.h"
#include "engine/stage/Pane.h"
#include "engine/stage/Scene.h"
#include "engine/stage/SettingsStore.h"
#include "engine/stage/StepScript.h"
#include "engine/stage/SystemProbes.h"
#include "platform/machine/Machine.h"
#include "platform/testing/HeadlessSession.h"
#include "platform/user/Window.h"
#include "platform/user/WindowDC.h"

namespace {

// Answers as a machine with one wave device of the given name, so the text of DescribeWaveDriver
// shows which probe was asked.
class NamedMedia final : public TMediaProbe {
public:
    explicit NamedMedia(std::string product) : mProduct(std::move(product)) {}
    UINT WaveOutDeviceCount() override { return 1; }
    UINT WaveOutCaps(UINT, TWaveOutCapsInfo& caps) override {
        // The tests expect this version to read as v4.2: 4 in the upper 16 bits, 2 in the lower.
        caps = {mProduct, 0x00040002};
        return kMMSysErrNoError;
    }
    bool DirectSoundAvailable() override { return true; }
    bool MciCommand(const std::string&, std::string&) override { return false; }

private:
    std::string mProduct;
};

// Sounds that go nowhere: only their installation is looked at.
class NoSounds final : public TScriptSoundService {
public:
    int32_t NewTicket() override { return 0; }
    void Silence(int32_t) override {}
    void Play(int32_t&, int32_t) override {}
    uint32_t SoundLength(int32_t) override { return 0; }
};

// An application as the engine sees it; records what it is asked.
class RecordingHost final : public TEngineHost {
public:
    explicit RecordingHost(std::string mediaName) : media(std::move(mediaName)) {}
    HWND MainWindow() const override { return main; }
    CPalette* AppPalette() override { return &palette; }
    HBITMAP LoadBitmapResource(int32_t id) override {
        // Noted before the answer, so a request for a bitmap that does not exist is recorded too.
        bitmapIds.push_back(id);
        // Two rows of two 8-bit pixels take 4 bytes, as each row is already a multiple of 16 bits.
        uint8_t bits[4] = {};
        return id == 7 ? CreateBitmap(2, 2, 1, 8, bits) : nullptr;
    }
    bool LoadString(uint32_t id, std::string& text) override {
        const auto it = strings.find(id);
        // An unknown id leaves the text untouched and returns false, which is what sends the
        // settings store to its fallback.
        if (it == strings.end())
            return false;
        text = it->second;
        return true;
    }
    void ReportException(CException& exception) override { reports.push_back(exception.what()); }
    TMediaProbe* MediaProbe() override { return &media; }
    TScriptSoundService* ScriptSounds() override { return &sounds; }

    // Null until SetUp has created the window.
    HWND main = nullptr;
    NoSounds sounds;
    CPalette palette;
    NamedMedia media;
    // 302 is absent on purpose: the tests use it as a key without a text.
    std::map<uint32_t, std::string> strings = {{300, "Options"}, {301, "Volume"}};
    std::vector<int32_t> bitmapIds;
    std::vector<std::string> reports;
};

// A command handler whose every command fails.
class FailingHandler final : public TCommandHandler {
public:
    int32_t OnCommand(int32_t, int32_t) override { throw CResourceException("the command's picture is missing"); }
};

// The screen request the scene controller posted to the main window, or 0.
uint32_t PostedActivityRequest(HWND main) {
    MSG msg;
    // The equal lower and upper filter lets other messages stay queued, and PM_REMOVE takes the
    // request out, so a second call does not see the same one again.
    if (!PeekMessage(&msg, main, kActivityRequestMessage, kActivityRequestMessage, PM_REMOVE))
        return 0;
    return uint32_t(msg.lParam);
}

class EngineHostTest : public ::testing::Test {
protected:
    // The class has to be registered before CreateWindow can use its name, and the host needs the
    // window before a test installs it.
    void SetUp() override {
        WNDCLASS wc{};
        wc.lpszClassName = "EngineHostTest";
        // A lambda without captures converts to the plain function pointer that a window class
        // needs.
        wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); };
        ASSERT_NE(RegisterClass(&wc), 0);
        host.main = CreateWindow("EngineHostTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0, nullptr);
        UpdateWindow(host.main);
        // The second name reappears in the built-in wave driver text that the uninstalling test
        // expects.
        TSettingsStore::SetApplicationNames("Corvane", "Tessary");
    }
    // Declared first, so it is constructed first and destroyed last: the host's palette is gone
    // before the session ends.
    platform::HeadlessSession session;
    platform::ScopedTestMachine machine;
    RecordingHost host{"Host Wave"};
};

TEST_F(EngineHostTest, EveryServiceReachesTheSeamThatCallsIt) {
    // Stays installed to the end of the test; it is declared before the scene and the store, so it
    // outlives both.
    ScopedEngineHost installed(&host);
    EXPECT_EQ(EngineHost(), &host);

    TSceneController scene;
    // The same literal is used for sending and comparing, so the test does not depend on how the
    // compiler packs four characters into an integer.
    EXPECT_TRUE(scene.GoToActivity('MMOD'));
    EXPECT_EQ(PostedActivityRequest(host.main), uint32_t('MMOD')) << "the request goes to the host's main window";

    EXPECT_EQ(DrawPalette(), &host.palette);

    CDC dc;
    dc.Attach(GetDC(nullptr));
    EXPECT_TRUE(DrawBitmapResource(dc, {0, 0}, 7, SRCCOPY, nullptr));
    // The host returns null for 8, so drawing fails, yet the id is in the list below because the
    // request did reach the host.
    EXPECT_FALSE(DrawBitmapResource(dc, {0, 0}, 8, SRCCOPY, nullptr));
    // Detaching takes the handle back out of the wrapper so that it can be returned with the call
    // that matches GetDC.
    ReleaseDC(nullptr, dc.Detach());
    EXPECT_EQ(host.bitmapIds, (std::vector<int32_t>{7, 8}));

    TSettingsStore store;
    ASSERT_EQ(store.WriteString(300, 301, "loud"), 1);
    // Written by ids and read by names, which works only if the ids were turned into the host's
    // texts.
    EXPECT_EQ(store.GetStringByName("Options", "Volume", ""), "loud") << "section and key by the host's texts";
    EXPECT_EQ(store.GetString(300, 302, "unknown key"), "unknown key");

    FailingHandler failing;
    // The handler's exception is caught while the queue runs and passed to the host, as no report
    // hook is installed in this test.
    PostDeferredCommand(&failing, 57);
    RunDeferredCalls();
    EXPECT_EQ(host.reports, std::vector<std::string>{"the command's picture is missing"});

    EXPECT_EQ(DescribeWaveDriver(), "Host Wave v4.2");
    EXPECT_EQ(ScriptSoundService(), &host.sounds);
}

TEST_F(EngineHostTest, UninstallingPutsEverySeamBackToItsDefault) {
    { ScopedEngineHost installed(&host); }
    // The scope above ended on its own line, so everything from here on runs without a host.
    EXPECT_EQ(EngineHost(), nullptr);

    TSceneController scene;
    EXPECT_FALSE(scene.GoToActivity('MMOD')) << "no main window to carry the request";
    EXPECT_EQ(PostedActivityRequest(host.main), 0u);
    EXPECT_EQ(DrawPalette(), nullptr);

    CDC dc;
    dc.Attach(GetDC(nullptr));
    EXPECT_FALSE(DrawBitmapResource(dc, {0, 0}, 7, SRCCOPY, nullptr));
    ReleaseDC(nullptr, dc.Detach());
    // The empty list shows that the host was not even asked; the false result alone could also
    // mean that it had no bitmap.
    EXPECT_TRUE(host.bitmapIds.empty());

    TSettingsStore store;
    // Both ids have texts in the host's table, so getting the fallback proves that the table is no
    // longer consulted.
    EXPECT_EQ(store.GetString(300, 301, "no string table"), "no string table");

    FailingHandler failing;
    PostDeferredCommand(&failing, 57);
    RunDeferredCalls(); // no host: the failure is traced, not shown
    EXPECT_TRUE(host.reports.empty());

    EXPECT_EQ(DescribeWaveDriver(), "Tessary Wave Output v1.0") << "the probes' built-in answer";
    EXPECT_EQ(ScriptSoundService(), nullptr);
}

TEST_F(EngineHostTest, HostsAndSingleSeamsNestLikeTheirScopes) {
    // Declared before the scopes that install it, so it outlives them.
    RecordingHost other("Other Wave");
    ScopedEngineHost outer(&host);
    {
        // Replaces the outer host until this block ends; the different names and palette addresses
        // tell the two apart.
        ScopedEngineHost inner(&other);
        EXPECT_EQ(DrawPalette(), &other.palette);
        EXPECT_EQ(DescribeWaveDriver(), "Other Wave v4.2");
    }
    EXPECT_EQ(EngineHost(), &host);
    EXPECT_EQ(DrawPalette(), &host.palette) << "the outer host's services are back";
    {
        NamedMedia single("Single Wave");
        ScopedMediaProbe probe(&single);
        EXPECT_EQ(DescribeWaveDriver(), "Single Wave v4.2") << "a seam installed alone overrides the host";
    }
    // The end of the single probe brings back the outer host's probe, not the built-in answer.
    EXPECT_EQ(DescribeWaveDriver(), "Host Wave v4.2");
    FailingHandler failing;
    PostDeferredCommand(&failing, 58);
    RunDeferredCalls();
    // The inner host was installed and removed before this failure, so the report belongs to the
    // outer one alone.
    EXPECT_EQ(host.reports.size(), 1u);
    EXPECT_TRUE(other.reports.empty());
}

} // namespace
