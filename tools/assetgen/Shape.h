#pragma once

#include "tools/assetgen/Vec2.h"

#include <functional>
#include <vector>

namespace assetgen {

// The pixel rectangle a shape can touch; drawing visits only these pixels.
struct Bounds {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    Bounds Expanded(float by) const { return {minX - by, minY - by, maxX + by, maxY + by}; }
    Bounds United(const Bounds& other) const;
    Bounds Intersected(const Bounds& other) const;
};

// A filled region described by its signed distance in pixels (negative inside). Drawing turns the
// distance into coverage, which anti-aliases every edge exactly and lets outlines, glows and soft
// shadows come from the same description.
class Shape {
public:
    using DistanceFunction = std::function<float(Vec2)>;

    Shape(DistanceFunction distance, Bounds bounds);

    float Distance(Vec2 point) const { return distance_(point); }
    const Bounds& GetBounds() const { return bounds_; }

    static Shape Circle(Vec2 centre, float radius);
    static Shape Ellipse(Vec2 centre, Vec2 radii);
    static Shape Box(Vec2 topLeft, Vec2 bottomRight, float cornerRadius = 0.0f);
    static Shape Polygon(std::vector<Vec2> corners);
    static Shape Capsule(Vec2 from, Vec2 to, float halfWidth);
    static Shape Ring(Vec2 centre, float radius, float halfWidth);
    // A ring piece with round ends, angles in radians measured clockwise on screen from the +x axis.
    static Shape Arc(Vec2 centre, float radius, float halfWidth, float fromAngle, float toAngle);
    static Shape Star(Vec2 centre, float outerRadius, float innerRadius, int points, float rotation = 0.0f);
    // A heart whose point is at the bottom; size is its height.
    static Shape Heart(Vec2 centre, float size);

    Shape United(const Shape& other) const;
    Shape Without(const Shape& other) const;
    Shape IntersectedWith(const Shape& other) const;
    // Positive grows the region (rounding convex corners), negative shrinks it.
    Shape Grown(float by) const;
    // A band of the given half width centred on the shape's edge.
    Shape Outline(float halfWidth) const;
    Shape Translated(Vec2 offset) const;
    Shape Rotated(float radians, Vec2 pivot) const;
    Shape Scaled(Vec2 factor, Vec2 pivot) const;

private:
    DistanceFunction distance_;
    Bounds bounds_;
};

}  // namespace assetgen
