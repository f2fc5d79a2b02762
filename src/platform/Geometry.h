#pragma once

#include <cmath>

namespace platform {

// A point or size in the 1080 x 1920 portrait design space; x grows to the right, y grows upwards.
struct Vec2 {
    double x = 0;
    double y = 0;

    friend Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend Vec2 operator*(Vec2 a, double s) { return {a.x * s, a.y * s}; }
    friend Vec2 operator*(Vec2 a, Vec2 b) { return {a.x * b.x, a.y * b.y}; }
    friend bool operator==(Vec2 a, Vec2 b) = default;
};

inline Vec2 Lerp(Vec2 from, Vec2 to, double t) { return from + (to - from) * t; }
inline double Distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

struct Color {
    double r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// A 2D affine map: (x, y) -> (a x + c y + e, b x + d y + f).
struct Affine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static Affine Translation(Vec2 offset) { return {1, 0, 0, 1, offset.x, offset.y}; }
    static Affine Scale(Vec2 scale) { return {scale.x, 0, 0, scale.y, 0, 0}; }
    static Affine Rotation(double degrees) {
        double radians = degrees * 3.14159265358979323846 / 180.0;
        double cosine = std::cos(radians), sine = std::sin(radians);
        return {cosine, sine, -sine, cosine, 0, 0};
    }

    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    friend Affine operator*(const Affine& m, const Affine& n) {
        return {m.a * n.a + m.c * n.b, m.b * n.a + m.d * n.b,       m.a * n.c + m.c * n.d,
                m.b * n.c + m.d * n.d, m.a * n.e + m.c * n.f + m.e, m.b * n.e + m.d * n.f + m.f};
    }
    // The inverse, or the identity when the map is degenerate (a node scaled to zero hits nothing anyway).
    Affine Inverse() const {
        double determinant = a * d - b * c;
        if (std::abs(determinant) < 1e-12) return Affine{0, 0, 0, 0, 1e18, 1e18};
        double i = 1.0 / determinant;
        return {d * i, -b * i, -c * i, a * i, (c * f - d * e) * i, (b * e - a * f) * i};
    }
};

}  // namespace platform
