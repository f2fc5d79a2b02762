#pragma once

#include "platform/Engine.h"

#include <memory>
#include <string>

namespace platform {

// A complete engine on the virtual clock with recorded audio and two hand-made pictures, for tests of
// anything that lives in a scene.
struct TestEngine {
    VirtualClock clock;
    Scheduler scheduler{clock};
    Random random{1};
    RecordedAudio audio;
    Engine engine{scheduler, random, MakeAssets(), audio};

    static Assets MakeAssets() {
        Assets assets;
        assets.AddPicture(MakePicture("UI/White", 8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)));
        assets.AddPicture(MakePicture("Tokens/RED", 4, 4, std::vector<std::uint8_t>(4 * 4 * 4, 200)));
        return assets;
    }

    // An empty scene of the design size, already on the stage and awake.
    Node& AddScene(std::string name = "Scene") {
        return engine.GetStage().AddScene(std::make_unique<Node>(std::move(name), &engine));
    }
};

}  // namespace platform
