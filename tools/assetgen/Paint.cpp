/*
 * Expresses every fill as a function from point to colour. Gradients turn a point into one number,
 * its position along the gradient, and look that up in a list of stops.
 */
#include "tools/assetgen/Paint.h"

#include <algorithm>
#include <utility>

namespace assetgen {
namespace {

// Needs at least one stop, sorted by position. Outside their range the end colours carry on; with
// stops at 0, 0.5 and 1, position 0.25 is halfway between the first two.
Color ColorAlong(const std::vector<ColorStop>& stops, float position) {
    if (position <= stops.front().position) return stops.front().color;
    for (std::size_t i = 1; i < stops.size(); ++i) {
        if (position > stops[i].position) continue;
        float span = stops[i].position - stops[i - 1].position;
        float amount = span > 0.0f ? (position - stops[i - 1].position) / span : 1.0f;
        return stops[i - 1].color.Mixed(stops[i].color, amount);
    }
    return stops.back().color;
}

}  // namespace

Paint::Paint(Color color) : colorAt_([color](Vec2) { return color; }) {}

Paint Paint::Linear(Vec2 from, Vec2 to, Color first, Color last) {
    return Linear(from, to, {{0.0f, first}, {1.0f, last}});
}

Paint Paint::Linear(Vec2 from, Vec2 to, std::vector<ColorStop> stops) {
    Vec2 along = to - from;
    float lengthSquared = std::max(along.Dot(along), 1e-6f);
    return Paint([from, along, lengthSquared, stops = std::move(stops)](Vec2 p) {
        // Projects the point on the line: from {0, 0} to {0, 32}, a point at y 8 gives 8 * 32 /
        // 1024 = 0.25, whatever its x.
        return ColorAlong(stops, (p - from).Dot(along) / lengthSquared);
    });
}

Paint Paint::Radial(Vec2 centre, float radius, Color inner, Color outer) {
    return Radial(centre, radius, {{0.0f, inner}, {1.0f, outer}});
}

Paint Paint::Radial(Vec2 centre, float radius, std::vector<ColorStop> stops) {
    return Paint([centre, radius, stops = std::move(stops)](Vec2 p) {
        return ColorAlong(stops, (p - centre).Length() / radius);
    });
}

}  // namespace assetgen
