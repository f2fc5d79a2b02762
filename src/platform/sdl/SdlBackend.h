#pragma once

#include "platform/Backend.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlRenderer.h"

#include <SDL.h>

#include <memory>
#include <string>

namespace platform {

// A resizable window standing in for the phone: the mouse is the finger, Escape (and Backspace outside a
// text field) the back key. Sound goes to the sound device, or is only recorded when there is none.
class SdlBackend final : public Backend {
public:
    // Nothing when there is no display (the reason is in `error`).
    static std::unique_ptr<SdlBackend> Open(int width, int height, std::string& error);
    ~SdlBackend() override;

    bool IsHeadless() const override { return false; }
    RealClock& GetClock() override { return clock_; }
    Audio& GetAudio() override;
    Renderer* GetRenderer() override { return renderer_.get(); }
    void PumpEvents(InputSystem& input) override;
    void Present() override { renderer_->Present(); }
    bool QuitRequested() const override { return quit_; }
    void RequestQuit() override { quit_ = true; }
    bool SetClipboardText(const std::string& text) override { return SDL_SetClipboardText(text.c_str()) == 0; }
    void KeepDisplayAwake(bool keep) override { keep ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); }
    bool IsDisplayKeptAwake() const override { return SDL_IsScreenSaverEnabled() == SDL_FALSE; }

private:
    SdlBackend() = default;
    void HandleKey(const SDL_KeyboardEvent& key, InputSystem& input);

    SDL_Window* window_ = nullptr;
    std::unique_ptr<SdlRenderer> renderer_;
    std::unique_ptr<SdlAudio> audio_;
    RecordedAudio silentAudio_;
    RealClock clock_;
    bool quit_ = false;
};

}  // namespace platform
