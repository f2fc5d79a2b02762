/*
 * Turns a pointer press on the scene into a tap on a match token. OnPointerDown drops presses for
 * a leaving scene or a covered board, then ColliderAt picks a single collider by draw order. If
 * that collider does not carry the token tag the press ends there, even when a token lies beneath
 * it.
 */
#include "screens/ClickDetector.h"

#include "platform/Collider.h"
#include "platform/DrawList.h"
#include "platform/Engine.h"
#include "screens/InGameUiManager.h"
#include "screens/TappableToken.h"

namespace {

platform::Node& SceneRootOf(platform::Node& node) {
    platform::Node* root = &node;
    while (root->Parent()) root = root->Parent();
    return *root;
}

}  // namespace

void ClickDetector::Awake() {
    GetNode().GetEngine()->Input().OnPointerDown(GetNode().Id(),
                                                 [this](platform::Vec2 point) { OnPointerDown(point); });
}

// A scene that is leaving stays a second beside the new one; its board must not take the new scene's taps.
bool ClickDetector::IsInSceneOnShow() const {
    return &SceneRootOf(GetNode()) == GetNode().GetEngine()->GetStage().CurrentScene();
}

void ClickDetector::OnPointerDown(platform::Vec2 worldPoint) {
    if (!IsInSceneOnShow() || !InGameUiManager::instance || !InGameUiManager::instance->CanClickOnToken()) return;
    platform::Collider* hit = ColliderAt(worldPoint);
    if (!hit || hit->Tag() != TokenTag) return;
    // The collider may sit on a child of the token, so the search goes up from the hit node.
    if (auto* token = hit->GetNode().GetComponentInParents<TappableToken>()) token->OnClickOnToken(false);
}

platform::Collider* ClickDetector::ColliderAt(platform::Vec2 worldPoint) const {
    std::vector<platform::DrawEntry> drawn = platform::BuildDrawList(SceneRootOf(GetNode()));
    // Walked backwards because later entries are drawn over earlier ones, so the first match is
    // the top-most.
    for (auto entry = drawn.rbegin(); entry != drawn.rend(); ++entry) {
        if (entry->node->IsDestroying()) continue;
        auto* collider = entry->node->GetComponent<platform::Collider>();
        if (collider && collider->IsEnabled() && collider->Contains(worldPoint)) return collider;
    }
    return nullptr;
}
