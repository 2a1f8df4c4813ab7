#pragma once
// A small engine program for the application and frame tests: a scene controller that logs its
// hooks, an application that logs its reports, a frame with the 640x480 candidate and a sound
// service that logs what the application asks of the sound layer. The device the application
// holds is a token: the stage only hands it on, so the service never looks inside it.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/stage/App.h"
#include "engine/stage/AppSound.h"
#include "engine/stage/MainFrame.h"
#include "engine/stage/Scene.h"
#include "engine/stage/ViewAdapter.h"
#include "platform/testing/HeadlessSession.h"

namespace enginetest {

inline std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

inline int Count(const std::string& entry) {
    int n = 0;
    for (const std::string& e : Log())
        n += e == entry ? 1 : 0;
    return n;
}

class LoggingScene : public TSceneController {
public:
    void OnStart() override {
        Log().push_back("start");
        if (failStart)
            throw CResourceException("the library file KESTREL.ELF is missing");
        if (failStartOther)
            throw std::runtime_error("not a class-library exception");
    }
    void OnEnd() override { Log().push_back("end"); }
    void RestartTimers() override {
        Log().push_back("restart timers");
        TSceneController::RestartTimers();
    }
    void RunTimers() override {
        Log().push_back("run timers");
        TSceneController::RunTimers();
    }
    void StopTimers() override {
        Log().push_back("stop timers");
        TSceneController::StopTimers();
    }
    bool CanClose() override { return canClose; }
    std::unique_ptr<TActivity> CreateActivity(TViewAdapter* host, uint32_t code) override {
        Log().push_back("create " + std::to_string(code));
        lastHost = host;
        return TSceneController::CreateActivity(host, code);
    }

    bool failStart = false;
    bool failStartOther = false;
    bool canClose = true;
    TViewAdapter* lastHost = nullptr;
};

class LoggingApp : public CWXApp {
public:
    explicit LoggingApp(TSceneController* scene) : CWXApp(scene) {}
    using CBaseApp::ReportException;
    int32_t ReportException(CException* e, uint32_t flags) override {
        reports.push_back(std::string(e->what()) + " flags " + std::to_string(flags));
        return 0;
    }
    HBITMAP LoadBitmapResource(int32_t id) override {
        Log().push_back("bitmap " + std::to_string(id));
        if (id != backgroundId)
            return nullptr;
        // A 4x4 tile: the given pixels, or one palette index.
        std::vector<uint8_t> bits = tile.empty() ? std::vector<uint8_t>(16, backgroundIndex) : tile;
        return CreateBitmap(4, 4, 1, 8, bits.data());
    }

    std::vector<std::string> reports;
    int32_t backgroundId = 1016;
    uint8_t backgroundIndex = 0xF9;
    std::vector<uint8_t> tile; // 16 pixels, rows from the top
};

// The shell's frame: background bitmap 1016 and the 640x480 candidate when the screen differs.
class TestFrame : public CWXMainFrame {
public:
    int32_t BackgroundBitmapId() override { return background; }
    int GetDisplayModeCandidate(int index, SIZE& size, int& bitsPerPixel) override {
        Log().push_back("candidate " + std::to_string(index));
        if (index != 1 || (size.cx == 640 && size.cy == 480))
            return 0;
        size = SIZE{640, 480};
        bitsPerPixel = 0;
        return 1;
    }
    LRESULT Default(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_SYSCOMMAND)
            Log().push_back("default syscommand " + std::to_string(wParam));
        return CWXMainFrame::Default(message, wParam, lParam);
    }
    using CWXMainFrame::WindowProc;

    int32_t background = 0;
};

class LoggingSound : public TAppSoundService {
public:
    void HandToChannels(CSoundDevice* device) override { Log().push_back(device ? "channels device" : "channels none"); }
    uint32_t LastServiceTime(const CSoundDevice*) override { return lastService; }
    void Service(CSoundDevice*) override {
        Log().push_back("service at " + std::to_string(timeGetTime()));
        lastService = timeGetTime();
    }
    void Activate(CSoundDevice*, int active) override { Log().push_back("sound active " + std::to_string(active)); }
    void Close(CSoundDevice** device) override {
        Log().push_back("close device");
        *device = nullptr;
    }

    uint32_t lastService = 0;
};

// A token standing for the program's sound device.
inline CSoundDevice* DeviceToken() {
    static int token = 0;
    return reinterpret_cast<CSoundDevice*>(&token);
}

// A running engine program: the frame is made, shown and active, its view set, the application
// started. Tests add their own frame tasks and input.
class EngineAppTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log().clear();
        ASSERT_TRUE(frame.LoadFrame("TSQ"));
        ASSERT_TRUE(view.Create(frame.Window(), RECT{0, 0, 640, 480}, AFX_IDW_PANE_FIRST));
        frame.SetActiveView(&view);
        app.m_hMainWnd = frame.Window();
        ShowWindow(frame.Window(), SW_SHOW);
        app.SetSoundDevice(DeviceToken());
        Log().clear(); // showing the frame asked for the display mode
    }
    void TearDown() override {
        if (started)
            app.ExitInstance();
        Log().clear();
    }
    void Start() {
        ASSERT_TRUE(app.InitInstance()) << app.StartupFailure();
        started = true;
        session.DispatchPending();
    }

    platform::HeadlessSession session{1000};
    LoggingSound sound;
    ScopedAppSoundService soundSeam{&sound};
    LoggingScene scene;
    LoggingApp app{&scene};
    TestFrame frame;
    CWXView view;
    bool started = false;
};

} // namespace enginetest
