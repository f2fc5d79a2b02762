#pragma once

#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/Routine.h"

#include <string>
#include <vector>

// Shows and hides decorations at random intervals: shown for 2 to 4 s, hidden for 2 to 5 s, for ever. Its
// start does nothing; a cycle runs for an object only where WaitAndAnimateScreen is started for it.
class MainMenuAnimationManager : public platform::Component {
public:
    static constexpr double MINIMUM_ANIMATION_DURATION = 2.0;
    static constexpr double MAXIMUM_ANIMATION_DURATION = 4.0;
    static constexpr double MINIMUM_WAITING_TIME = 2.0;
    static constexpr double MAX_WAITING_TIME = 5.0;

    explicit MainMenuAnimationManager(std::vector<std::string> animationPaths)
        : animationPaths_(std::move(animationPaths)) {}

    void Awake() override;
    // The cycle of one object, to be started by this manager's node; it ends when the object goes.
    platform::Routine WaitAndAnimateScreen(platform::Node& gm);
    const std::vector<platform::NodeRef>& Animations() const { return animations; }

private:
    std::vector<std::string> animationPaths_;
    std::vector<platform::NodeRef> animations;
};
