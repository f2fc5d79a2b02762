/*
 * Describes shapes by signed distance: negative inside, zero on the edge, positive outside. Each
 * shape pairs such a function with a bounding box that has to cover everything inside, though it
 * may be larger. Combining or moving shapes wraps copies of the existing functions in a new one
 * and leaves the originals unchanged. Ellipses and unevenly scaled shapes only approximate the
 * distance, so growing or outlining them gives an uneven width.
 */
#include "tools/assetgen/Shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace assetgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Bounds BoundsOfPoints(const std::vector<Vec2>& points) {
    Bounds bounds{points.front().x, points.front().y, points.front().x, points.front().y};
    for (Vec2 point : points) {
        bounds.minX = std::min(bounds.minX, point.x);
        bounds.minY = std::min(bounds.minY, point.y);
        bounds.maxX = std::max(bounds.maxX, point.x);
        bounds.maxY = std::max(bounds.maxY, point.y);
    }
    return bounds;
}

std::vector<Vec2> CornersOf(const Bounds& bounds) {
    return {
        {bounds.minX, bounds.minY}, {bounds.maxX, bounds.minY}, {bounds.maxX, bounds.maxY}, {bounds.minX, bounds.maxY}};
}

// Measures the turn from one angle to the other in the rising direction: from 3 to -3 gives -6 +
// 6.28 = 0.28. A full turn counts as 0.
float AngleDistance(float from, float to) {
    float difference = std::fmod(to - from, 2.0f * kPi);
    return difference < 0.0f ? difference + 2.0f * kPi : difference;
}

}  // namespace

Bounds Bounds::United(const Bounds& other) const {
    return {std::min(minX, other.minX), std::min(minY, other.minY), std::max(maxX, other.maxX),
            std::max(maxY, other.maxY)};
}

// Boxes that don't meet give a minimum above the maximum: x 0 to 10 with 20 to 30 becomes 20 to
// 10.
Bounds Bounds::Intersected(const Bounds& other) const {
    return {std::max(minX, other.minX), std::max(minY, other.minY), std::min(maxX, other.maxX),
            std::min(maxY, other.maxY)};
}

Shape::Shape(DistanceFunction distance, Bounds bounds) : distance_(std::move(distance)), bounds_(bounds) {}

Shape Shape::Circle(Vec2 centre, float radius) {
    return Shape([centre, radius](Vec2 p) { return (p - centre).Length() - radius; },
                 {centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius});
}

Shape Shape::Ellipse(Vec2 centre, Vec2 radii) {
    // Scaling a circle's distance by the smaller radius stays close to the true distance near the
    // edge, which is all the anti-aliasing needs.
    float smaller = std::min(radii.x, radii.y);
    // With radii 6 and 4, a point 1 to the right of the edge gives (7 / 6 - 1) * 4 = 0.67 instead
    // of 1.
    return Shape(
        [centre, radii, smaller](Vec2 p) {
            Vec2 local = p - centre;
            Vec2 unit{local.x / radii.x, local.y / radii.y};
            return (unit.Length() - 1.0f) * smaller;
        },
        {centre.x - radii.x, centre.y - radii.y, centre.x + radii.x, centre.y + radii.y});
}

Shape Shape::Box(Vec2 topLeft, Vec2 bottomRight, float cornerRadius) {
    Vec2 centre = (topLeft + bottomRight) * 0.5f;
    Vec2 half = (bottomRight - topLeft) * 0.5f;
    // Limits the radius to half the shorter side; beyond that the corner circles would no longer
    // fit.
    float radius = std::min({cornerRadius, half.x, half.y});
    return Shape(
        [centre, half, radius](Vec2 p) {
            Vec2 local = p - centre;
            // Folds all four corners into one and measures from the centre of its arc. For half
            // sizes 10 and 5 and radius 2, the offset {11, 7} gives q = {3, 4} and distance 5 - 2
            // = 3. At the centre q is {-8, -3}, so only the min term counts: -3 - 2 = -5.
            Vec2 q{std::abs(local.x) - half.x + radius, std::abs(local.y) - half.y + radius};
            Vec2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
            return outside.Length() + std::min(std::max(q.x, q.y), 0.0f) - radius;
        },
        {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
}

Shape Shape::Polygon(std::vector<Vec2> corners) {
    // Has to come before the corners are moved into the lambda.
    Bounds bounds = BoundsOfPoints(corners);
    return Shape(
        [corners = std::move(corners)](Vec2 p) {
            float nearest = (p - corners[0]).Dot(p - corners[0]);
            float sign = 1.0f;
            // j trails i by one and starts at the last corner, which closes the outline.
            for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i, ++i) {
                Vec2 edge = corners[j] - corners[i];
                Vec2 toPoint = p - corners[i];
                float along = std::clamp(toPoint.Dot(edge) / edge.Dot(edge), 0.0f, 1.0f);
                Vec2 away = toPoint - edge * along;
                nearest = std::min(nearest, away.Dot(away));
                // Each edge crossed level with the point, on one side of it, flips the sign, so an
                // odd count means inside. Including one end and excluding the other keeps a corner
                // at exactly the point's height from being counted twice.
                bool above = p.y >= corners[i].y, belowNext = p.y < corners[j].y;
                bool leftOfEdge = edge.x * toPoint.y > edge.y * toPoint.x;
                if ((above && belowNext && leftOfEdge) || (!above && !belowNext && !leftOfEdge)) sign = -sign;
            }
            return sign * std::sqrt(nearest);
        },
        bounds);
}

Shape Shape::Capsule(Vec2 from, Vec2 to, float halfWidth) {
    Bounds bounds = BoundsOfPoints({from, to}).Expanded(halfWidth);
    return Shape(
        [from, to, halfWidth](Vec2 p) {
            Vec2 along = to - from;
            float lengthSquared = along.Dot(along);
            // Equal ends make t 0, which leaves a circle.
            float t = lengthSquared > 0.0f ? std::clamp((p - from).Dot(along) / lengthSquared, 0.0f, 1.0f) : 0.0f;
            return (p - from - along * t).Length() - halfWidth;
        },
        bounds);
}

Shape Shape::Ring(Vec2 centre, float radius, float halfWidth) { return Circle(centre, radius).Outline(halfWidth); }

// Runs from fromAngle in the rising direction, clockwise with y down. Points beyond the span are
// measured to the nearer end point, which gives round caps. A full circle needs Ring, since its
// span here would be 0.
Shape Shape::Arc(Vec2 centre, float radius, float halfWidth, float fromAngle, float toAngle) {
    float span = AngleDistance(fromAngle, toAngle);
    Vec2 start = centre + Vec2::FromAngle(fromAngle, radius);
    Vec2 end = centre + Vec2::FromAngle(fromAngle + span, radius);
    Bounds bounds =
        Bounds{centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius}.Expanded(halfWidth);
    return Shape(
        [centre, radius, halfWidth, fromAngle, span, start, end](Vec2 p) {
            Vec2 local = p - centre;
            float angle = std::atan2(local.y, local.x);
            if (AngleDistance(fromAngle, angle) <= span) return std::abs(local.Length() - radius) - halfWidth;
            return std::min((p - start).Length(), (p - end).Length()) - halfWidth;
        },
        bounds);
}

Shape Shape::Star(Vec2 centre, float outerRadius, float innerRadius, int points, float rotation) {
    std::vector<Vec2> corners;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at the top and alternates outer and inner corners; five points make ten corners
        // 36 degrees apart.
        float angle = rotation - kPi / 2.0f + static_cast<float>(i) * kPi / static_cast<float>(points);
        corners.push_back(centre + Vec2::FromAngle(angle, i % 2 == 0 ? outerRadius : innerRadius));
    }
    return Polygon(std::move(corners));
}

Shape Shape::Heart(Vec2 centre, float size) {
    // The classic heart distance works in a unit frame with the point at the origin and y up; the
    // unit heart is about 1.2 wide and 1.1 tall, so it is scaled and centred from that.
    float scale = size / 1.1f;
    Vec2 origin{centre.x, centre.y + size * 0.5f};
    auto unitHeart = [](Vec2 q) {
        q.x = std::abs(q.x);
        // Beyond this diagonal the edge is a circular lobe of radius 0.354 about {0.25, 0.75}.
        // Below it, the nearest edge is either the notch at {0, 1} or the straight side x = y.
        if (q.y + q.x > 1.0f) return (q - Vec2{0.25f, 0.75f}).Length() - std::sqrt(2.0f) / 4.0f;
        Vec2 top = q - Vec2{0.0f, 1.0f};
        float diagonal = 0.5f * std::max(q.x + q.y, 0.0f);
        Vec2 toDiagonal = q - Vec2{diagonal, diagonal};
        float distance = std::sqrt(std::min(top.Dot(top), toDiagonal.Dot(toDiagonal)));
        return q.x - q.y > 0.0f ? distance : -distance;
    };
    return Shape(
        [origin, scale, unitHeart](Vec2 p) {
            Vec2 q{(p.x - origin.x) / scale, (origin.y - p.y) / scale};
            return unitHeart(q) * scale;
        },
        Bounds{centre.x - size * 0.56f, centre.y - size * 0.56f, centre.x + size * 0.56f, centre.y + size * 0.56f});
}

Shape Shape::United(const Shape& other) const {
    return Shape([a = distance_, b = other.distance_](Vec2 p) { return std::min(a(p), b(p)); },
                 bounds_.United(other.bounds_));
}

// Negating the other distance turns it inside out, so the maximum keeps what lies outside it.
// Cutting never adds area, so the bounds can stay.
Shape Shape::Without(const Shape& other) const {
    return Shape([a = distance_, b = other.distance_](Vec2 p) { return std::max(a(p), -b(p)); }, bounds_);
}

Shape Shape::IntersectedWith(const Shape& other) const {
    return Shape([a = distance_, b = other.distance_](Vec2 p) { return std::max(a(p), b(p)); },
                 bounds_.Intersected(other.bounds_));
}

// A negative amount shrinks the shape, but the bounds keep their size, which still covers it.
Shape Shape::Grown(float by) const {
    return Shape([a = distance_, by](Vec2 p) { return a(p) - by; }, bounds_.Expanded(std::max(by, 0.0f)));
}

// Taking the absolute value makes both sides of the edge alike, so a halfWidth of 3 gives a band 6
// wide.
Shape Shape::Outline(float halfWidth) const {
    return Shape([a = distance_, halfWidth](Vec2 p) { return std::abs(a(p)) - halfWidth; },
                 bounds_.Expanded(halfWidth));
}

Shape Shape::Translated(Vec2 offset) const {
    return Shape([a = distance_, offset](Vec2 p) { return a(p - offset); },
                 {bounds_.minX + offset.x, bounds_.minY + offset.y, bounds_.maxX + offset.x, bounds_.maxY + offset.y});
}

Shape Shape::Rotated(float radians, Vec2 pivot) const {
    std::vector<Vec2> corners = CornersOf(bounds_);
    for (Vec2& corner : corners) corner = pivot + (corner - pivot).Rotated(radians);
    // Turning the point back has the same effect as turning the shape forward.
    return Shape([a = distance_, radians, pivot](Vec2 p) { return a(pivot + (p - pivot).Rotated(-radians)); },
                 BoundsOfPoints(corners));
}

Shape Shape::Scaled(Vec2 factor, Vec2 pivot) const {
    std::vector<Vec2> corners = CornersOf(bounds_);
    for (Vec2& corner : corners)
        corner = pivot + Vec2{(corner.x - pivot.x) * factor.x, (corner.y - pivot.y) * factor.y};
    // Factors must not be zero, as points are divided by them. Multiplying by the smaller one
    // keeps an exact distance from being overstated; a negative factor mirrors, and BoundsOfPoints
    // then puts the swapped edges back in order.
    float smaller = std::min(std::abs(factor.x), std::abs(factor.y));
    return Shape(
        [a = distance_, factor, pivot, smaller](Vec2 p) {
            Vec2 local{(p.x - pivot.x) / factor.x, (p.y - pivot.y) / factor.y};
            return a(pivot + local) * smaller;
        },
        BoundsOfPoints(corners));
}

}  // namespace assetgen
