/*
 * Hit test in world space.
 */
#include "platform/Collider.h"

#include "platform/Node.h"

namespace platform {

bool Collider::Contains(Vec2 worldPoint) const {
    const Node& node = GetNode();
    if (radius_ <= 0) return node.Contains(worldPoint);
    Affine world = node.WorldMatrix();
    Vec2 centre = world.Apply({0, 0});
    // The root of the determinant is the mean scale: stretching by 2 and 8 gives 4. Mirroring
    // changes nothing.
    double scale = std::sqrt(std::abs(world.a * world.d - world.b * world.c));
    return Distance(centre, worldPoint) <= radius_ * scale;
}

}  // namespace platform
