#pragma once

#include "platform/Assets.h"
#include "platform/Audio.h"
#include "platform/ComponentRegistry.h"
#include "platform/InputSystem.h"
#include "platform/Random.h"
#include "platform/Scheduler.h"
#include "platform/Stage.h"
#include "platform/TemplateLoader.h"
#include "platform/Tween.h"

#include <memory>

namespace platform {

class Backend;

// What every node of a running game can reach: the main loop, the one random source, the packaged assets,
// sound, tweens, input and the scenes on show. The application owns one; tests make their own.
class Engine {
public:
    Engine(Scheduler& scheduler, Random& random, Assets assets, Audio& audio);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    Scheduler& GetScheduler() { return scheduler_; }
    Random& GetRandom() { return random_; }
    const Assets& GetAssets() const { return assets_; }
    Assets& GetAssets() { return assets_; }
    Audio& GetAudio() { return audio_; }
    TweenRunner& Tweens() { return tweens_; }
    InputSystem& Input() { return input_; }
    Stage& GetStage() { return stage_; }
    ComponentRegistry& Components() { return components_; }
    TemplateLoader& Templates() { return templates_; }
    // The machine under the game (window or headless), for the clipboard, pictures of the frame and
    // quitting; absent in tests that need none of these.
    Backend* GetBackend() const { return backend_; }
    void SetBackend(Backend* backend) { backend_ = backend; }

    // Everything a destroyed node owned elsewhere: routines, frame callbacks, tweens, subscriptions.
    void ForgetOwner(OwnerId owner);

private:
    Scheduler& scheduler_;
    Random& random_;
    Assets assets_;
    Audio& audio_;
    TweenRunner tweens_;
    ComponentRegistry components_;
    TemplateLoader templates_;
    Stage stage_;
    InputSystem input_;
    Backend* backend_ = nullptr;
};

}  // namespace platform
