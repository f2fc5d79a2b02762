#include "tools/assetgen/Figures.h"

namespace assetgen {

Shape Figures::Star(Vec2 centre, float radius) {
    float rounding = radius * 0.08f;
    return Shape::Star(centre, radius - rounding, (radius - rounding) * 0.47f, 5).Grown(rounding);
}

Shape Figures::Chevron(Vec2 tip, Vec2 direction, float size, float halfWidth) {
    Vec2 across{-direction.y, direction.x};
    Vec2 back = tip - direction * size;
    return Shape::Capsule(back + across * size, tip, halfWidth)
        .United(Shape::Capsule(back - across * size, tip, halfWidth));
}

Shape Figures::Arrow(Vec2 from, Vec2 to, float halfWidth) {
    Vec2 along = to - from;
    Vec2 direction = along / along.Length();
    Vec2 across{-direction.y, direction.x};
    float headLength = halfWidth * 3.2f;
    Vec2 headBase = to - direction * headLength;
    Shape head = Shape::Polygon({to, headBase + across * (halfWidth * 2.6f), headBase - across * (halfWidth * 2.6f)});
    return Shape::Capsule(from, headBase + direction * 1.0f, halfWidth).United(head.Grown(halfWidth * 0.25f));
}

}  // namespace assetgen
