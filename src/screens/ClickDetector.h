#pragma once

#include "platform/Component.h"
#include "platform/Geometry.h"

namespace platform {
class Collider;
}

// The tap detection of the match board: a press of the pointer on the scene, while no screen covers the
// board (InGameUiManager::CanClickOnToken), goes to the top-most collider under it; a collider tagged
// "Tokens" hands it to its token as OnClickOnToken(false). The board is drawn in design space, so the
// pointer's design point is already the world point.
class ClickDetector : public platform::Component {
public:
    static constexpr const char* TokenTag = "Tokens";

    void Awake() override;
    void OnPointerDown(platform::Vec2 worldPoint);
    // The top-most enabled, showing collider of this scene under the point, or nullptr.
    platform::Collider* ColliderAt(platform::Vec2 worldPoint) const;

private:
    bool IsInSceneOnShow() const;
};
