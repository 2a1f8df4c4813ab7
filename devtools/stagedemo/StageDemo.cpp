// stagedemo: the engine's application, main frame and view running one screen, until the program
// shell exists. The screen is blue with a yellow box that a frame task moves every tick; a click
// puts a red marker where it was, any key but Escape turns the background green and back, and
// Escape (or closing the window) ends the program. Sound goes to the silent device.
//
// TSQ_FULLSCREEN=1 shows the window over the whole display; otherwise it is a window that scales
// the 640x480 screen.

#include <cstdio>
#include <string>

#include "engine/media/AppSoundService.h"
#include "engine/media/SoundDevice.h"
#include "engine/stage/App.h"
#include "engine/stage/MainFrame.h"
#include "engine/stage/Scene.h"
#include "engine/stage/Task.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/backends/sdl/ProgramBackend.h"
#include "platform/user/MessageBox.h"

namespace {

// Runs one 640x480 screen through the engine's layers. The entry point starts the platform backend
// and hands a scene to the application object, whose start-up builds the frame window, the view
// and the sound device. The scene then goes to its single activity, which supplies the root pane
// and the palette and, while active, keeps a task in the scene's frame list. That task and the
// input handlers only change the pane's state and invalidate the areas affected; painting reads
// that state back.
constexpr uint32_t kDemoCode = 'DEMO';
constexpr uint32_t kBlue = 0x2040A0;
constexpr uint32_t kGreen = 0x20A040;
constexpr uint32_t kYellow = 0xF0D020;
constexpr uint32_t kRed = 0xE02020;
constexpr int32_t kBox = 40;
constexpr int32_t kBoxTop = 40;
constexpr int32_t kMarker = 20;

class DemoPane : public TContainerPane {
public:
    DemoPane(const TRect& rect, TViewAdapter* host) : TContainerPane(kDemoCode, nullptr, rect, host) {}

    // Repaints everything from the pane's state and ignores the rectangle passed in. The order is
    // the stacking: background, box, then marker, so the marker covers the box where they overlap.
    void DrawContent(TGraphicsPort& port, const TRect*) override {
        port.FillRect(Area(), mGreen ? kGreen : kBlue);
        port.FillRect(BoxRect(), kYellow);
        if (mHasMarker)
            port.FillRect(MarkerRect(), kRed);
    }
    int32_t OnButtonDown(const TMouseEvent& event) override {
        // The old marker's area has to be invalidated before mMarker changes, because MarkerRect()
        // is computed from it; afterwards the old spot could no longer be found and would stay
        // red.
        if (mHasMarker)
            Invalidate(MarkerRect(), 1);
        mMarker = event.Point();
        mHasMarker = true;
        Invalidate(MarkerRect(), 1);
        return 1;
    }
    void OnKeyDown(const TKeyEvent& event) override {
        if (event.key == VK_ESCAPE) {
            if (gCurrentScene)
                gCurrentScene->RequestExit();
            return;
        }
        mGreen = !mGreen;
        Invalidate(Area(), 1);
    }
    // One frame: the box moves 4 pixels to the right, wrapping at the right edge.
    void Step() {
        Invalidate(BoxRect(), 1);
        // With a 640-wide area the left edge runs over 0 to 596: 596 + 4 = 600, and 600 % 600 is
        // 0, so the box never crosses the right edge. The area must be wider than kBox, or the
        // divisor is zero.
        mBoxLeft = (mBoxLeft + 4) % (Area().Width() - kBox);
        Invalidate(BoxRect(), 1);
    }

private:
    TRect BoxRect() const { return {mBoxLeft, kBoxTop, mBoxLeft + kBox, kBoxTop + kBox}; }
    // Centres the marker on the click: a point at (100, 50) gives 90 to 110 across and 40 to 60
    // down.
    TRect MarkerRect() const {
        return {mMarker.x - kMarker / 2, mMarker.y - kMarker / 2, mMarker.x + kMarker / 2, mMarker.y + kMarker / 2};
    }

    int32_t mBoxLeft = 0;
    bool mGreen = false;
    bool mHasMarker = false;
    // Meaningful only once mHasMarker is true.
    TPoint mMarker{0, 0};
};

class StepTask : public TListedTask {
public:
    explicit StepTask(DemoPane* pane) : TListedTask(0, false, true, nullptr), mPane(pane) {}
    int32_t Run() override {
        mPane->Step();
        return 1;
    }

private:
    // Borrowed: the pane must outlive the task's last run.
    DemoPane* mPane;
};

class DemoActivity : public TActivity {
public:
    using TActivity::TActivity;
    TPane* CreateRootPane(TViewAdapter* host) override {
        auto* pane = new DemoPane({0, 0, 640, 480}, host);
        pane->SetHost(host);
        pane->SetNextHandler(this);
        // Kept for OnActivated, which gives this pane the focus and hands it to the task.
        mPane = pane;
        return pane;
    }
    std::unique_ptr<TPaletteRecord> LoadScreenPalette() override {
        auto record = std::make_unique<TPaletteRecord>();
        RGBQUAD colours[256] = {};
        // The colours go to entries 16 to 19 and the rest stay zero. RGBQUAD begins with blue, so
        // the low byte comes first: 0x2040A0 becomes blue 0xA0, green 0x40, red 0x20.
        const uint32_t used[] = {kBlue, kGreen, kYellow, kRed};
        for (size_t i = 0; i < std::size(used); ++i)
            colours[16 + i] = RGBQUAD{BYTE(used[i]), BYTE(used[i] >> 8), BYTE(used[i] >> 16), 0};
        SetPaletteEntries(*record, colours, 256);
        return record;
    }
    void OnActivated() override {
        SetFocusPane(mPane);
        if (gCurrentScene) {
            mTask = new StepTask(mPane);
            gCurrentScene->FrameTasks().Add(mTask);
        }
    }
    void OnDeactivated() override {
        if (gCurrentScene && mTask)
            gCurrentScene->FrameTasks().Drop(mTask);
        // Cleared so that a second deactivation does not drop the same task again.
        mTask = nullptr;
    }

private:
    DemoPane* mPane = nullptr;
    StepTask* mTask = nullptr;
};

class DemoScene : public TSceneController {
public:
    void OnStart() override { GoToActivity(kDemoCode); }
    std::unique_ptr<TActivity> CreateActivity(TViewAdapter* host, uint32_t code) override {
        return code == kDemoCode ? std::make_unique<DemoActivity>(host, code) : nullptr;
    }
};

class DemoFrame : public CWXMainFrame {
public:
    int GetDisplayModeCandidate(int index, SIZE& size, int& bitsPerPixel) override {
        // Offers a single candidate, at index 1, and none when the size passed in is already
        // 640x480.
        if (index != 1 || (size.cx == 640 && size.cy == 480))
            return 0;
        size = SIZE{640, 480};
        bitsPerPixel = 0;
        return 1;
    }
};

class DemoApp : public CWXApp {
public:
    explicit DemoApp(TSceneController* scene) : CWXApp(scene) {}
    using CBaseApp::ReportException;
    int32_t ReportException(CException* e, uint32_t) override {
        MessageBox(m_hMainWnd, e->what(), "stagedemo", MB_OK | MB_ICONSTOP);
        return 1;
    }
    BOOL InitInstance() override {
        // The view is created inside the frame's window, so the frame must load first; if either
        // fails, start-up ends here.
        if (!mFrame.LoadFrame("Tessary") || !mView.Create(mFrame.Window(), RECT{0, 0, 640, 480}, AFX_IDW_PANE_FIRST))
            return FALSE;
        mFrame.SetActiveView(&mView);
        m_hMainWnd = mFrame.Window();
        CSoundDevice* device = nullptr;
        // A failure here is not fatal: start-up goes on without setting a device.
        if (CreateSoundDevice(&kNoSoundClass, &device) == kSoundOk)
            SetSoundDevice(device);
        ShowWindow(m_hMainWnd, SW_SHOW);
        UpdateWindow(m_hMainWnd);
        return CWXApp::InitInstance();
    }

private:
    DemoFrame mFrame;
    CWXView mView;
};

} // namespace

int main() {
    std::string why;
    if (!platform::StartProgramBackend(&why)) {
        std::fprintf(stderr, "stagedemo: %s\n", why.c_str());
        return 1;
    }
    SetAppSoundService(&MediaSoundService());
    // Declared before the application, so it is destroyed after the object that was given its
    // pointer.
    DemoScene scene;
    DemoApp app(&scene);
    const int code = AfxWinMain(app);
    if (!app.StartupFailure().empty())
        std::fprintf(stderr, "stagedemo: %s\n", app.StartupFailure().c_str());
    return code;
}
