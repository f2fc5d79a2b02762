#include "tools/assetgen/DicePainter.h"

#include <array>
#include <numbers>
#include <vector>

namespace assetgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Pip centres on a face of side 1 centred at the origin.
std::vector<Vec2> PipLayout(int pips) {
    constexpr float d = 0.27f;
    switch (pips) {
        case 1: return {{0, 0}};
        case 2: return {{-d, -d}, {d, d}};
        case 3: return {{-d, -d}, {0, 0}, {d, d}};
        case 4: return {{-d, -d}, {d, -d}, {-d, d}, {d, d}};
        case 5: return {{-d, -d}, {d, -d}, {0, 0}, {-d, d}, {d, d}};
        default: return {{-d, -d}, {d, -d}, {-d, 0}, {d, 0}, {-d, d}, {d, d}};
    }
}

}  // namespace

void DicePainter::PaintDie(Canvas& canvas, Vec2 centre, float side, float rotation, int pips, Color color) {
    float half = side * 0.5f;
    float depth = side * 0.07f;
    auto turned = [centre, rotation](const Shape& shape) { return shape.Rotated(rotation, centre); };
    Shape face = turned(Shape::Box(centre - Vec2{half, half}, centre + Vec2{half, half}, side * 0.22f));
    canvas.Fill(face.Translated({0, depth * 1.6f}), Palette::Shadow(0.4f), 1.0f, side * 0.12f);
    canvas.Fill(face.Translated({0, depth}).Grown(1.0f), color.Darker(0.45f));
    canvas.Fill(face.Translated({0, depth}), color.Darker(0.3f));
    canvas.Fill(face, Paint::Radial(centre - Vec2{half, half} * 0.55f, side * 1.25f,
                                    {{0.0f, color.Lighter(0.45f)}, {0.45f, color}, {1.0f, color.Darker(0.2f)}}));
    canvas.Fill(turned(Shape::Box(centre - Vec2{half, half} * 0.9f, centre + Vec2{half, half} * 0.9f, side * 0.18f))
                    .Outline(1.0f),
                Color::White(0.35f));
    float pipRadius = side * (pips == 1 ? 0.12f : 0.095f);
    for (Vec2 offset : PipLayout(pips)) {
        Vec2 pip = centre + (offset * side).Rotated(rotation);
        canvas.Fill(Shape::Circle(pip, pipRadius + 1.2f), color.Darker(0.45f));
        canvas.Fill(
            Shape::Circle(pip + Vec2{0, 0.8f}, pipRadius),
            Paint::Radial(pip + Vec2{0, pipRadius * 0.6f}, pipRadius * 1.4f, Color::White(), Color::Hex(0xE4E7F0)));
    }
}

Canvas DicePainter::PaintFace(BoardColor color, int pips) {
    Canvas canvas(kDiceSize, kDiceSize);
    PaintDie(canvas, canvas.Centre() - Vec2{0, 4}, kDiceSize * 0.72f, 0.0f, pips, Palette::Of(color));
    return canvas;
}

Canvas DicePainter::PaintRollFrame(BoardColor color, int frame) {
    // A tumbling die: each frame turns further, shows another face and bounces a little; several
    // renders across the turn of one frame are averaged into its motion blur.
    static constexpr std::array<int, kRollFrames> kFaces{3, 5, 2, 6, 1, 4, 2, 5};
    static constexpr int kBlurSamples = 12;
    float turn = kPi * 0.3f;
    float rotation = static_cast<float>(frame) * turn;
    float bounce = std::abs(std::sin(static_cast<float>(frame) * kPi / 3.0f));
    Canvas canvas(kDiceSize, kDiceSize);
    for (int sample = 0; sample < kBlurSamples; ++sample) {
        Canvas render(kDiceSize, kDiceSize);
        float along = static_cast<float>(sample) / static_cast<float>(kBlurSamples - 1);
        Vec2 centre = canvas.Centre() - Vec2{0, 4.0f + bounce * 8.0f};
        float side = kDiceSize * (0.62f + 0.06f * bounce);
        PaintDie(render, centre, side, rotation - turn * 0.4f * along, kFaces[static_cast<std::size_t>(frame)],
                 Palette::Of(color));
        canvas.Accumulate(render, 1.0f / kBlurSamples);
    }
    return canvas;
}

Canvas DicePainter::PaintGlow() {
    Canvas canvas(kGlowSize, kGlowSize);
    Vec2 centre = canvas.Centre();
    float half = kGlowSize * 0.3f;
    Shape square = Shape::Box(centre - Vec2{half, half}, centre + Vec2{half, half}, half * 0.45f);
    canvas.Fill(square.Grown(10.0f).Outline(8.0f), Palette::Gold().WithAlpha(0.85f), 1.0f, 30.0f);
    canvas.Fill(square.Grown(4.0f).Outline(2.5f), Color::White(0.9f), 1.0f, 5.0f);
    return canvas;
}

}  // namespace assetgen
