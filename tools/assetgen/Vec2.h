/*
 * Plain value arithmetic for points and offsets, where operations return a new vector and leave
 * their operands unchanged.
 */
#pragma once

#include <cmath>

namespace assetgen {

// A point or offset in picture pixels: x to the right, y downwards, as pictures are stored.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2 operator+(Vec2 other) const { return {x + other.x, y + other.y}; }
    constexpr Vec2 operator-(Vec2 other) const { return {x - other.x, y - other.y}; }
    constexpr Vec2 operator*(float factor) const { return {x * factor, y * factor}; }
    constexpr Vec2 operator/(float divisor) const { return {x / divisor, y / divisor}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr float Dot(Vec2 other) const { return x * other.x + y * other.y; }
    // With y downwards, a positive result means `other` lies clockwise on screen: (1, 0) with (0,
    // 1) gives 1.
    constexpr float Cross(Vec2 other) const { return x * other.y - y * other.x; }
    float Length() const { return std::sqrt(x * x + y * y); }
    // Positive angles turn clockwise on screen: a quarter turn takes (1, 0) to (0, 1), which
    // points down.
    Vec2 Rotated(float radians) const {
        float c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    static Vec2 FromAngle(float radians, float length) { return Vec2{std::cos(radians), std::sin(radians)} * length; }
};

}  // namespace assetgen
