#pragma once

#include "platform/Backend.h"
#include "platform/sdl/SdlRenderer.h"

#include <memory>

namespace platform {

// No window, no display, no sound device: the virtual clock moves only when the game is advanced, sound is
// a list of what was played, and frames are drawn off-screen at the window size when a picture is wanted.
class HeadlessBackend final : public Backend {
public:
    HeadlessBackend(int width, int height) : width_(width), height_(height) {}

    bool IsHeadless() const override { return true; }
    VirtualClock& GetClock() override { return clock_; }
    RecordedAudio& GetAudio() override { return audio_; }
    Renderer* GetRenderer() override;
    void PumpEvents(InputSystem&) override {}
    void Present() override {}
    bool QuitRequested() const override { return quit_; }
    void RequestQuit() override { quit_ = true; }
    bool SetClipboardText(const std::string& text) override {
        clipboard_ = text;
        return true;
    }
    const std::string& ClipboardText() const { return clipboard_; }
    // With no display there is nothing to keep on: the wish is recorded, for tests and the automation.
    void KeepDisplayAwake(bool keep) override { displayKeptAwake_ = keep; }
    bool IsDisplayKeptAwake() const override { return displayKeptAwake_; }

private:
    int width_;
    int height_;
    VirtualClock clock_;
    RecordedAudio audio_;
    std::unique_ptr<SdlRenderer> renderer_;
    bool rendererFailed_ = false;
    bool quit_ = false;
    std::string clipboard_;
    bool displayKeptAwake_ = false;
};

}  // namespace platform
