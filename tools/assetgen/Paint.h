#pragma once

#include "tools/assetgen/Color.h"
#include "tools/assetgen/Vec2.h"

#include <functional>
#include <vector>

namespace assetgen {

struct ColorStop {
    float position = 0.0f;
    Color color;
};

// What colour a filled shape has at each point: flat, or a linear or radial gradient.
class Paint {
public:
    using ColorFunction = std::function<Color(Vec2)>;

    explicit Paint(ColorFunction colorAt) : colorAt_(std::move(colorAt)) {}
    Paint(Color color);  // NOLINT: a flat colour is the common case and reads best without a wrapper

    Color At(Vec2 point) const { return colorAt_(point); }

    static Paint Linear(Vec2 from, Vec2 to, Color first, Color last);
    static Paint Linear(Vec2 from, Vec2 to, std::vector<ColorStop> stops);
    static Paint Radial(Vec2 centre, float radius, Color inner, Color outer);
    static Paint Radial(Vec2 centre, float radius, std::vector<ColorStop> stops);

private:
    ColorFunction colorAt_;
};

}  // namespace assetgen
