/*
 * Collects the decorations found at the configured paths, and offers a coroutine that shows and
 * hides one node in turn. Paths that lead nowhere are logged and skipped.
 */
#include "screens/MainMenuAnimationManager.h"

#include "platform/Awaiters.h"
#include "platform/Engine.h"
#include "platform/Log.h"

void MainMenuAnimationManager::Awake() {
    for (const std::string& path : animationPaths_) {
        platform::Node* decoration = GetNode().Find(path);
        if (!decoration) {
            platform::LogError(GetNode().Path() + ": no decoration at \"" + path + "\"");
            continue;
        }
        animations.emplace_back(*decoration);
    }
}

platform::Routine MainMenuAnimationManager::WaitAndAnimateScreen(platform::Node& gm) {
    platform::NodeRef decoration(gm);
    platform::Random& random = GetNode().GetEngine()->GetRandom();
    co_await platform::WaitFrame();
    while (decoration) {
        decoration.Get()->SetActive(true);
        co_await platform::Wait(random.Range(MINIMUM_ANIMATION_DURATION, MAXIMUM_ANIMATION_DURATION));
        // The node may have gone during the wait, so the reference is tested again before it is
        // used.
        if (!decoration) co_return;
        decoration.Get()->SetActive(false);
        co_await platform::Wait(random.Range(MINIMUM_WAITING_TIME, MAX_WAITING_TIME));
    }
}
