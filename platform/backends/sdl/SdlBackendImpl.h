#pragma once
// The SDL2 backend's class, shared by its source files.

#include "platform/backends/sdl/BoxText.h"
#include "platform/base/SessionSignals.h"
#include "platform/user/Backend.h"

#include <SDL.h>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform::sdl {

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
    void Present(const Surface8& surface, const Palette256& palette) override;
    int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT flags) override;
    void Beep(UINT type) override;
    void SetCursorShape(UINT cursorId) override;
    void SetCursorImage(const CursorImage& image) override;
    void RaiseWindow() override;
    void SetWindowTitle(const std::string& title) override;

private:
    void HandleEvent(const SDL_Event& event);
    // Shows the last frame, with the overlay (a message box) drawn over it when there is one.
    void Show();

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    Uint32 mWakeEvent = 0;
    std::vector<uint32_t> mFrame;     // the last presented frame, 0xAARRGGBB
    std::vector<uint32_t> mComposite; // frame plus overlay
    std::function<void(Argb)> mOverlay;
    bool mInBox = false;
    // SIGTERM, SIGHUP (the session ends) and SIGINT (close), caught instead of SDL's own handling,
    // which would make every one of them a close request.
    std::unique_ptr<TSessionSignals> mSignals;
    void FreeImageCursor();
    void AnimateCursor();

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
