#pragma once

#include "tools/assetgen/Shape.h"

namespace assetgen {

// Shapes that several pictures share, so a star or an arrow looks the same everywhere.
class Figures {
public:
    // A five-pointed star with slightly rounded points.
    static Shape Star(Vec2 centre, float radius);
    // An open arrowhead pointing along `direction` (a unit vector) with its tip at `tip`.
    static Shape Chevron(Vec2 tip, Vec2 direction, float size, float halfWidth);
    // A shaft with a solid triangular head at `to`.
    static Shape Arrow(Vec2 from, Vec2 to, float halfWidth);
};

}  // namespace assetgen
