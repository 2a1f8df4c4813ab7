// The stage's reset uninstalls the engine host and every seam of the layer, drops the queued
// deferred calls without running them, and makes the system probes read the platform again.

#include "engine/stage/StageGlobals.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/stage/DeferredCall.h"
#include "engine/stage/EngineHost.h"
#include "engine/stage/Pane.h"
#include "engine/stage/Scene.h"
#include "engine/stage/SettingsStore.h"
#include "engine/stage/SystemProbes.h"
#include "engine/stage/Task.h"
#include "engine/stage/ViewAdapter.h"

namespace {

// Answers with nothing throughout. The test needs only its address, to see that the reset takes it
// out again.
class SilentHost final : public TEngineHost {
public:
    HWND MainWindow() const override { return nullptr; }
    CPalette* AppPalette() override { return nullptr; }
    HBITMAP LoadBitmapResource(int32_t) override { return nullptr; }
    bool LoadString(uint32_t, std::string&) override { return false; }
    void ReportException(CException&) override {}
    TMediaProbe* MediaProbe() override { return nullptr; }
};

class NoDevices final : public TMediaProbe {
public:
    UINT WaveOutDeviceCount() override { return 0; }
    UINT WaveOutCaps(UINT, TWaveOutCapsInfo&) override { return kMMSysErrNoDriver; }
    bool DirectSoundAvailable() override { return false; }
    bool MciCommand(const std::string&, std::string&) override { return false; }
};

// Kept outside the call object because the reset deletes that object, and its destructor still has
// to leave a mark that can be read afterwards.
struct CallState {
    bool ran = false;
    bool deleted = false;
};

class NotedCall final : public TDeferredCall {
public:
    explicit NotedCall(CallState& state) : mState(state) {}
    ~NotedCall() override { mState.deleted = true; }
    void Run() override { mState.ran = true; }

private:
    CallState& mState;
};

void Report(CException&) {}
// Like Report above, this gives a hook something other than null to hold, so that its removal
// shows.
void* NoBlock(size_t) { return nullptr; }
void FreeNothing(void*) {}

TEST(StageGlobals, ResetPutsBackAFreshProgramsState) {
    // Read before any probe is replaced, so the same text after the reset shows that the built-in
    // probe is back in use.
    const std::string builtInWave = DescribeWaveDriver();

    // Changed as tests change them, without undoing anything.
    SilentHost host;
    SetEngineHost(&host);
    SetDeferredCallReportHook(&Report);
    NoDevices noDevices;
    SetMediaProbe(&noDevices);
    SetProbeBlockAllocator({&NoBlock, &FreeNothing});
    TSettingsStore::SetApplicationNames("Corvane", "Tessary");
    TSettingsStore::SetStringLoader([](uint32_t, std::string& text) {
        text = "Section";
        return true;
    });
    TSceneController scene;
    scene.Start();
    TContainerPane pane('ROOT', nullptr, {0, 0, 10, 10}, nullptr);
    // Points the globals at objects on this test's stack, which the reset must forget before they
    // are destroyed.
    gFocusPane = &pane;
    gModalPane = &pane;
    new TMouseTracker(&pane); // the reset deletes it
    CWXView view;
    TViewAdapter adapter;
    adapter.SetView(&view);
    ASSERT_EQ(CurrentViewAdapter(), &adapter);
    CallState call;
    (new NotedCall(call))->Post();
    const bool wasWin32s = IsWin32s(); // the probes keep what they read first
    // Switches the platform to the opposite answer. IsWin32s still gives the old one, which proves
    // that the value is kept and makes the last check meaningful.
    platform::SetWindowsVersion(wasWin32s ? platform::WindowsClass::Windows95 : platform::WindowsClass::Win32s);
    ASSERT_EQ(IsWin32s(), wasWin32s);

    ResetStageGlobals();

    EXPECT_EQ(EngineHost(), nullptr);
    // Setting a hook returns the one before it, so passing null is also the way to read what the
    // reset left. The media probe, allocator and string loader are checked in the same way.
    EXPECT_EQ(SetDeferredCallReportHook(nullptr), nullptr);
    EXPECT_EQ(SetMediaProbe(nullptr), nullptr);
    EXPECT_EQ(DescribeWaveDriver(), builtInWave);
    const TProbeBlockAllocator allocator = SetProbeBlockAllocator({});
    EXPECT_EQ(allocator.alloc, nullptr);
    EXPECT_EQ(allocator.release, nullptr);
    EXPECT_FALSE(TSettingsStore::SetStringLoader(nullptr)) << "no string table";
    EXPECT_EQ(gCurrentScene, nullptr);
    EXPECT_EQ(gCurrentActivity, nullptr);
    EXPECT_EQ(gFocusPane, nullptr);
    EXPECT_EQ(gModalPane, nullptr);
    EXPECT_EQ(gMouseTracker, nullptr);
    EXPECT_EQ(CurrentViewAdapter(), nullptr);
    // Deleted without having run: dropping the queue must free the calls as well as forget them.
    EXPECT_TRUE(call.deleted);
    EXPECT_FALSE(call.ran) << "queued calls are dropped, not run";
    EXPECT_TRUE(gDeferredCalls.IsEmpty());
    EXPECT_NE(IsWin32s(), wasWin32s) << "the probes read the platform's facts again";
}

} // namespace
