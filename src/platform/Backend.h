#pragma once

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Renderer.h"

#include <string>

namespace platform {

class InputSystem;

// The machine under the game: a window with real time, sound and mouse, or nothing at all (headless: the
// virtual clock, recorded sound, and pictures drawn off-screen only when someone asks for one).
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool IsHeadless() const = 0;
    virtual Clock& GetClock() = 0;
    virtual Audio& GetAudio() = 0;
    // Nothing when no renderer can be made (the reason is logged).
    virtual Renderer* GetRenderer() = 0;
    // Hands the window's pending events to the input system.
    virtual void PumpEvents(InputSystem& input) = 0;
    virtual void Present() = 0;
    virtual bool QuitRequested() const = 0;
    virtual void RequestQuit() = 0;
    virtual bool SetClipboardText(const std::string& text) = 0;
    // Keeps the display from dimming or sleeping (the screensaver), as a phone keeps its screen on while a
    // game runs; false lets the system's own idle rule apply again.
    virtual void KeepDisplayAwake(bool keep) = 0;
    virtual bool IsDisplayKeptAwake() const = 0;
};

}  // namespace platform
