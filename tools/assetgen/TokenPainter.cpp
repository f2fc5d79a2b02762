/*
 * Paints pawns, a glowing ring and a crossed badge as stacks of fills, from back to front. PawnAt
 * turns a foot point and a height into shapes, and PaintPawn shades them, so a pawn scales to any
 * picture. The other functions each create a canvas, place their artwork by fractions of its size
 * and return it.
 */
#include "tools/assetgen/TokenPainter.h"

namespace assetgen {
namespace {

struct PawnParts {
    Shape base;
    Shape body;
    Shape collar;
    Shape head;

    // Joined into one shape so that the outlines run round the whole pawn and not round each part.
    Shape Silhouette() const { return base.United(body).United(collar).United(head); }
};

PawnParts PawnAt(Vec2 foot, float height) {
    // Takes fractions of the height with y measured upwards from the foot, and flips y for the
    // canvas. At height 80, at(0, 0.5) is 40 pixels above the foot.
    auto at = [foot, height](float x, float y) { return foot + Vec2{x * height, -y * height}; };
    return {
        Shape::Box(at(-0.35f, 0.19f), at(0.35f, 0.0f), height * 0.09f),
        Shape::Polygon({at(-0.11f, 0.6f), at(0.11f, 0.6f), at(0.27f, 0.14f), at(-0.27f, 0.14f)}).Grown(height * 0.03f),
        Shape::Ellipse(at(0.0f, 0.585f), Vec2{0.145f, 0.04f} * height),
        Shape::Circle(at(0.0f, 0.785f), height * 0.2f),
    };
}

}  // namespace

void TokenPainter::PaintPawn(Canvas& canvas, Vec2 foot, float height, Color color) {
    PawnParts pawn = PawnAt(foot, height);
    Shape silhouette = pawn.Silhouette();
    Vec2 light = foot + Vec2{-0.16f * height, -0.85f * height};
    canvas.Fill(Shape::Ellipse(foot + Vec2{0, -0.02f * height}, Vec2{0.4f, 0.08f} * height), Palette::Shadow(0.45f),
                1.0f, height * 0.08f);
    // The white layer reaches further out than the dark one painted over it, leaving a white
    // border 0.026 of the height wide, about 2 pixels on a token.
    canvas.Fill(silhouette.Grown(height * 0.048f), Color::White());
    canvas.Fill(silhouette.Grown(height * 0.022f), color.Darker(0.55f));
    Paint bodyShade =
        Paint::Radial(light, height * 1.0f, {{0.0f, color.Lighter(0.5f)}, {0.45f, color}, {1.0f, color.Darker(0.4f)}});
    canvas.Fill(pawn.body, bodyShade);
    Vec2 left = foot + Vec2{-0.35f * height, 0}, right = foot + Vec2{0.35f * height, 0};
    Paint sideShade = Paint::Linear(
        left, right, {{0.0f, color.Darker(0.25f)}, {0.35f, color.Lighter(0.25f)}, {1.0f, color.Darker(0.45f)}});
    canvas.Fill(pawn.base, sideShade);
    // Intersecting with the base keeps the highlight strip inside the rounded corners.
    canvas.Fill(pawn.base.IntersectedWith(Shape::Box(left + Vec2{0, -0.2f * height}, right + Vec2{0, -0.16f * height})),
                Color::White(0.35f));
    canvas.Fill(pawn.collar, sideShade);
    // Repeats the head's centre from PawnAt; change both together or the shading slips off the
    // head.
    Vec2 headCentre = foot + Vec2{0, -0.785f * height};
    canvas.Fill(pawn.head, Paint::Radial(headCentre + Vec2{-0.07f, -0.07f} * height, height * 0.3f,
                                         {{0.0f, color.Lighter(0.55f)}, {0.5f, color}, {1.0f, color.Darker(0.35f)}}));
    canvas.Fill(Shape::Ellipse(headCentre + Vec2{-0.06f, -0.08f} * height, Vec2{0.065f, 0.045f} * height),
                Color::White(0.85f), 1.0f, height * 0.04f);
    canvas.Fill(
        Shape::Capsule(foot + Vec2{-0.12f, -0.5f} * height, foot + Vec2{-0.17f, -0.24f} * height, height * 0.025f),
        Color::White(0.45f), 1.0f, height * 0.03f);
}

Canvas TokenPainter::PaintToken(BoardColor color) {
    Canvas canvas(kTokenSize, kTokenSize);
    float size = static_cast<float>(kTokenSize);
    // The foot lies at about y = 90 and the head's top near 9, which leaves room for the 4 pixel
    // outline on the 96 pixel canvas.
    PaintPawn(canvas, {size * 0.5f, size * 0.94f}, size * 0.86f, Palette::Of(color));
    return canvas;
}

Canvas TokenPainter::PaintActiveTokenEffect() {
    Canvas canvas(kEffectSize, kEffectSize);
    Vec2 centre = canvas.Centre();
    // About 46 pixels, leaving some 18 to the canvas edge for the glow.
    float radius = kEffectSize * 0.36f;
    canvas.Fill(Shape::Circle(centre, radius), Palette::GoldLight().WithAlpha(0.22f), 1.0f, 10.0f);
    // A blurred ring for the glow; the crisp one goes over it.
    canvas.Fill(Shape::Ring(centre, radius, 3.0f), Palette::Gold().WithAlpha(0.9f), 1.0f, 18.0f);
    canvas.Fill(Shape::Ring(centre, radius, 3.2f),
                Paint::Linear(centre - Vec2{0, radius}, centre + Vec2{0, radius}, Color::White(), Palette::Gold()));
    return canvas;
}

Canvas TokenPainter::PaintLeftMarker(BoardColor color) {
    Canvas canvas(kTokenSize, kTokenSize);
    Vec2 centre = canvas.Centre();
    float radius = kTokenSize * 0.4f;
    Color faded = Palette::Of(color).Desaturated(0.55f).Darker(0.15f);
    canvas.Fill(Shape::Circle(centre + Vec2{0, 3}, radius + 2.0f), Palette::Shadow(0.4f), 1.0f, 8.0f);
    canvas.Fill(Shape::Circle(centre, radius + 4.0f), Color::White());
    canvas.Fill(Shape::Circle(centre, radius),
                Paint::Radial(centre - Vec2{8, 10}, radius * 1.4f, faded.Lighter(0.3f), faded.Darker(0.25f)));
    float arm = radius * 0.42f;
    // One united shape, so the translucent shadow below is not laid down twice where the arms
    // cross.
    Shape cross = Shape::Capsule(centre + Vec2{-arm, -arm}, centre + Vec2{arm, arm}, radius * 0.12f)
                      .United(Shape::Capsule(centre + Vec2{arm, -arm}, centre + Vec2{-arm, arm}, radius * 0.12f));
    canvas.Fill(cross.Translated({0, 2}), Palette::Shadow(0.35f), 1.0f, 3.0f);
    canvas.Fill(cross, Color::White());
    return canvas;
}

}  // namespace assetgen
