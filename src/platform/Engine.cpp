#include "platform/Engine.h"

namespace platform {

Engine::Engine(Scheduler& scheduler, Random& random, Assets assets, Audio& audio)
    : scheduler_(scheduler),
      random_(random),
      assets_(std::move(assets)),
      audio_(audio),
      tweens_(scheduler),
      templates_(assets_, components_, this),
      stage_(scheduler, this),
      input_(stage_) {}

Engine::~Engine() {
    // Scenes go first, while the services their nodes talk to on the way out still exist.
    stage_.RemoveAllScenes();
    stage_.RemoveOverlay();
}

void Engine::ForgetOwner(OwnerId owner) {
    scheduler_.StopAllOwnedBy(owner);
    scheduler_.RemoveAllOwnedBy(owner);
    tweens_.KillAllOf(owner);
    input_.ForgetOwner(owner);
}

}  // namespace platform
