#pragma once
// The SDL2 backend's class, shared by its source files.

#include "platform/backends/sdl/BoxText.h"
#include "platform/base/SessionSignals.h"
#include "platform/user/Backend.h"

#include <SDL.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::sdl {

class DrawnMessageBox;

class SdlBackend final : public Backend {
public:
    // Opens the 640x480 window; throws CNotSupportedException when there is no display.
    SdlBackend();
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete; // owns the SDL window and its textures
    SdlBackend& operator=(const SdlBackend&) = delete;

    const char* Name() const override { return "sdl"; }
    void PumpEvents() override;
    void WaitEvents(uint32_t timeoutMs) override;
    void Wake() override;
    void Present(const Surface8& surface, const Palette256& palette, const std::vector<RECT>& changed) override;
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) override;
    void Beep(UINT type) override;
    void SetCursorShape(UINT cursorId) override;
    void SetCursorImage(const CursorImage& image) override;
    void RaiseWindow() override;
    void SetWindowTitle(const std::string& title) override;

private:
    void HandleEvent(const SDL_Event& event);
    // The drawn message box's own loop: the window's events go to the box, the program's messages
    // are served meanwhile; returns the box's answer.
    int RunMessageBox(DrawnMessageBox& box);
    // The test channel's lines of the window and of the input taken (TestChannel.h).
    void SayWindow();
    void SayInput(const SDL_Event& event);
    // Shows the last frame, with the overlay (a message box) drawn over it when there is one.
    // Only `changed` (frame coordinates) is copied to the texture; null: all of it.
    void Show(const std::vector<RECT>* changed = nullptr);

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    Uint32 mWakeEvent = 0;
    std::vector<uint32_t> mFrame;     // the last presented frame, 0xAARRGGBB
    uint32_t mFramesPresented = 0;    // numbers the frames TSQ_SAVE_FRAMES keeps
    std::vector<uint32_t> mComposite; // frame plus overlay
    std::function<void(Argb)> mOverlay;
    bool mInBox = false;
    // SIGTERM, SIGHUP (the session ends) and SIGINT (close), caught instead of SDL's own handling,
    // which would make every one of them a close request.
    std::unique_ptr<TSessionSignals> mSignals;
    void FreeImageCursor();
    void AnimateCursor();
    // With TSQ_FRAME_LOG set, one line per event of the loop for the benchmarks, each led by the
    // wall clock in ms: "pump", "present N" (N changed rectangles), "input DELAY" (ms the input
    // waited in SDL's queue), "title TEXT", "box" and "box-end" (a message box's own loop).
    void LogFrameEvent(const char* format, ...);
    FILE* mFrameLog = nullptr;

    std::map<UINT, SDL_Cursor*> mCursors;
    // The image cursor shown: one SDL cursor per frame, and its steps.
    std::vector<SDL_Cursor*> mImageFrames;
    std::vector<uint32_t> mStepMs;
    std::vector<size_t> mStepFrames;
    size_t mStep = 0;
    uint32_t mStepStart = 0;
};

// SDL key code to virtual-key code (0: not a key the programs know).
int VirtualKeyOf(SDL_Keycode key);

} // namespace platform::sdl
