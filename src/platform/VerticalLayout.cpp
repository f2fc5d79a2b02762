/*
 * Walks the children with a running distance from the top, which ends up as the node's height.
 */
#include "platform/VerticalLayout.h"

#include "platform/Node.h"

namespace platform {

void VerticalLayout::Arrange() {
    Node& node = GetNode();
    double y = padding_;
    bool first = true;
    for (const auto& child : node.Children()) {
        if (!child->IsActiveSelf() || child->IsDestroying()) continue;
        if (!first) y += spacing_;
        first = false;
        RectTransform& rect = child->Rect();
        rect.anchor = {0.5, 1};
        rect.pivot = {0.5, 1};
        // With padding 10, spacing 5 and two rows 40 high, the tops lie at -10 and -55 and the
        // node becomes 105 high.
        rect.position = {rect.position.x, -y};
        y += child->Size().y * rect.scale.y;
    }
    node.Rect().size.y = y + padding_;
}

}  // namespace platform
