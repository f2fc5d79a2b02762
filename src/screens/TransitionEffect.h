#pragma once

#include "platform/Component.h"
#include "platform/Node.h"
#include "platform/Routine.h"

#include <string>
#include <vector>

// A white flash over a set of images that then fade out one by one, each at its own pace. A flash asked for
// while one runs is ignored. A template binds it to its element's appearance with "playOnShow".
class TransitionEffect : public platform::Component {
public:
    static TransitionEffect* instance;

    static constexpr double WhiteSeconds = 0.5;
    static constexpr double MinimumFadeSeconds = 0.1;
    static constexpr double MaximumFadeSeconds = 1.0;
    static constexpr double FadeSeconds = 1.0;

    TransitionEffect(std::vector<std::string> childTransformPaths, bool playOnShow)
        : childTransformPaths_(std::move(childTransformPaths)), playOnShow_(playOnShow) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void ShowAnimation();
    bool IsShowingAnimation() const { return isShowingAnimation; }

private:
    platform::Routine Flash();

    std::vector<std::string> childTransformPaths_;
    std::vector<platform::NodeRef> childTransforms;
    bool playOnShow_;
    bool isShowingAnimation = false;
};
