#pragma once

#include "platform/Geometry.h"

#include <optional>
#include <vector>

namespace platform {

class Node;

// An axis-aligned rectangle in design space, for clipping.
struct ClipRect {
    Vec2 lower;
    Vec2 upper;
    bool Contains(Vec2 p) const { return p.x >= lower.x && p.x <= upper.x && p.y >= lower.y && p.y <= upper.y; }
    ClipRect Intersect(const ClipRect& other) const;
};

struct DrawEntry {
    Node* node;
    std::optional<ClipRect> clip;
};

// The active nodes of a tree in the order they are drawn (back to front), with the clipping that scroll
// views impose on their content. Rendering walks it forwards, hit testing backwards.
std::vector<DrawEntry> BuildDrawList(Node& root);

}  // namespace platform
