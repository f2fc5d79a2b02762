/*
 * Checks shapes through their signed distance, which is negative inside, and through the pixels a
 * canvas makes of them. The first test asks shapes directly about single points; the other two
 * fill a small canvas and read back coverage and blended colour. Coordinates are pixels with y
 * growing downwards.
 */
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Figures.h"
#include "tools/assetgen/Shape.h"

#include <gtest/gtest.h>

#include <numbers>
#include <string>

namespace assetgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct InsideCase {
    std::string what;
    Shape shape;
    Vec2 point;
    bool isInside;
};

TEST(ShapeTest, PointsFallInsideOrOutsideAsTheShapeIsDrawn) {
    // The corner's rounding is centred on (10, 10). Point (1, 1) is about 12.7 away from it,
    // beyond the radius of 10, so it lies outside although the plain rectangle would contain it.
    Shape box = Shape::Box({0, 0}, {100, 50}, 10.0f);
    Shape ell = Shape::Polygon({{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}});
    // With y downwards, the arc from pi to 2 pi is the upper half of its circle, so (50, 20) is on
    // it and (50, 80) is not. The tall box turned a quarter about its middle covers 0 to 100
    // across and 40 to 60 down.
    const InsideCase cases[] = {
        {"circle centre", Shape::Circle({50, 50}, 10), {50, 50}, true},
        {"beyond circle", Shape::Circle({50, 50}, 10), {61, 50}, false},
        {"box middle", box, {50, 25}, true},
        {"rounded-off box corner", box, {1, 1}, false},
        {"concave polygon arm", ell, {10, 50}, true},
        {"concave polygon notch", ell, {40, 40}, false},
        {"star point", Figures::Star({50, 50}, 40), {50, 14}, true},
        {"between star points",
         Shape::Star({50, 50}, 40, 18, 5),
         {50 + 30 * std::sin(kPi / 5), 50 - 30 * std::cos(kPi / 5)},
         false},
        {"heart lobe", Shape::Heart({50, 50}, 80), {32, 30}, true},
        {"heart notch", Shape::Heart({50, 50}, 80), {50, 12}, false},
        {"below heart point", Shape::Heart({50, 50}, 80), {50, 92}, false},
        {"arc on its span", Shape::Arc({50, 50}, 30, 4, kPi, 2 * kPi), {50, 20}, true},
        {"arc off its span", Shape::Arc({50, 50}, 30, 4, kPi, 2 * kPi), {50, 80}, false},
        {"ring hole", Shape::Ring({50, 50}, 30, 4), {50, 50}, false},
        {"cut-out removed", box.Without(Shape::Circle({50, 25}, 10)), {50, 25}, false},
        {"rotated box end", Shape::Box({40, 0}, {60, 100}).Rotated(kPi / 2, {50, 50}), {95, 50}, true},
        {"rotated box old end", Shape::Box({40, 0}, {60, 100}).Rotated(kPi / 2, {50, 50}), {50, 95}, false},
    };
    for (const InsideCase& c : cases) EXPECT_EQ(c.shape.Distance(c.point) < 0.0f, c.isInside) << c.what;
}

TEST(ShapeTest, DistanceIsInPixelsSoEdgesGetPartialCoverage) {
    Canvas canvas(20, 10);
    // The right edge at 10.5 runs through the middle of pixel 10, which spans 10 to 11, so that
    // pixel gets half the coverage.
    canvas.Fill(Shape::Box({0, 0}, {10.5f, 10}), Color::White());
    EXPECT_FLOAT_EQ(canvas.PixelAt(5, 5).a, 1.0f);
    EXPECT_NEAR(canvas.PixelAt(10, 5).a, 0.5f, 0.01f) << "the pixel the edge cuts in half";
    EXPECT_FLOAT_EQ(canvas.PixelAt(12, 5).a, 0.0f);
}

TEST(ShapeTest, HalfTransparentLayersCompositeSourceOver) {
    Canvas canvas(4, 4);
    // Reaches a pixel beyond the canvas on all sides, so no edge softening touches the pixel being
    // read.
    Shape all = Shape::Box({-1, -1}, {5, 5});
    canvas.Fill(all, Color::Hex(0x0000FF));
    canvas.Fill(all, Color::Hex(0xFF0000, 0.25f));
    // Red at 0.25 over opaque blue leaves 0.25 red and 0.75 blue, and the alpha is 0.25 + 1 * 0.75
    // = 1.
    Color mixed = canvas.PixelAt(1, 1);
    EXPECT_NEAR(mixed.r, 0.25f, 1e-4f);
    EXPECT_NEAR(mixed.b, 0.75f, 1e-4f);
    EXPECT_FLOAT_EQ(mixed.a, 1.0f);
}

}  // namespace
}  // namespace assetgen
