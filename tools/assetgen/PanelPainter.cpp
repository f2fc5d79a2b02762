/*
 * Paints each piece in layers from back to front, so any shadow or rim has to be filled before the
 * body it lies under. Rims and outlines are derived from the body's own shape and follow when it
 * changes. The stretchable pieces also depend on the slice borders in the header, which have to
 * enclose their rounded corners.
 */
#include "tools/assetgen/PanelPainter.h"

#include "tools/assetgen/Surfaces.h"

namespace assetgen {
namespace {

constexpr float kShadowMargin = 10.0f;
constexpr float kSeatPanelRadius = 34.0f;

}  // namespace

Canvas PanelPainter::PaintSeatPanel(BoardColor color) {
    Canvas canvas(kSeatPanelSize, kSeatPanelSize);
    // The panel spans 6 to 148 in height, leaving more room below for the shadow. Its lower
    // corners end 12 + 34 = 46 from the edge, inside the slice border of 48.
    Shape panel = Shape::Box({kShadowMargin, kShadowMargin - 4.0f},
                             canvas.Size() - Vec2{kShadowMargin, kShadowMargin + 2.0f}, kSeatPanelRadius);
    Surfaces::DropShadow(canvas, panel, 4.0f, 10.0f, 0.45f);
    canvas.Fill(panel.Grown(3.0f), Color::White(0.95f));
    Surfaces::Raised(canvas, panel, Palette::Of(color));
    return canvas;
}

Canvas PanelPainter::PaintTurnGlow() {
    Canvas canvas(kTurnGlowSize, kTurnGlowSize);
    float inset = 26.0f;
    // An inset of 26 plus a radius of 40 makes 66, so the corners stay inside the slice border of
    // 72.
    Shape frame = Shape::Box({inset, inset}, canvas.Size() - Vec2{inset, inset}, kSeatPanelRadius + 6.0f);
    canvas.Fill(frame.Outline(6.0f), Palette::Gold().WithAlpha(0.9f), 1.0f, 36.0f);
    canvas.Fill(frame.Outline(3.0f),
                Paint::Linear({0, inset}, {0, kTurnGlowSize - inset}, Color::White(), Palette::Gold()));
    return canvas;
}

Canvas PanelPainter::PaintTimerBar() {
    Canvas canvas(128, 32);
    // The bar is 30 high, so a radius of 15 gives fully round ends, which finish at x 16, right at
    // the slice border.
    Shape bar = Shape::Box({1, 1}, canvas.Size() - Vec2{1, 1}, 15.0f);
    canvas.Fill(
        bar, Paint::Linear({0, 0}, {0, 32},
                           {{0.0f, Color::Hex(0xB6F26A)}, {0.5f, Color::Hex(0x46C93A)}, {1.0f, Color::Hex(0x23913A)}}));
    canvas.Fill(Shape::Box({6, 4}, {122, 12}, 4.0f), Color::White(0.35f), 1.0f, 3.0f);
    canvas.Fill(bar.Outline(0.9f), Color::Hex(0x1B6E2C));
    return canvas;
}

Canvas PanelPainter::PaintTurnArrow() {
    Canvas canvas(72, 72);
    Vec2 tip{36, 64};
    // Growing only shifts the distance, so the two calls add up to 2 outward. This rounds the
    // outward corners and stretches the arrow from y 6 to 66, the range of the gradient below.
    Shape arrow =
        Shape::Polygon({tip, {8, 32}, {24, 32}, {24, 8}, {48, 8}, {48, 32}, {64, 32}}).Grown(-2.0f).Grown(4.0f);
    Surfaces::DropShadow(canvas, arrow, 3.0f, 5.0f, 0.4f);
    canvas.Fill(arrow.Grown(2.5f), Color::White());
    canvas.Fill(arrow,
                Paint::Linear({0, 6}, {0, 66},
                              {{0.0f, Palette::GoldLight()}, {0.5f, Palette::Gold()}, {1.0f, Palette::GoldDeep()}}));
    canvas.Fill(arrow.Outline(0.9f), Palette::GoldDeep().Darker(0.3f));
    return canvas;
}

Canvas PanelPainter::PaintLife(bool isFull) {
    Canvas canvas(64, 64);
    Vec2 centre = canvas.Centre() + Vec2{0, 1};
    Shape heart = Shape::Heart(centre, 50.0f);
    // Both states share centre and size, so one can replace the other without the heart moving.
    if (!isFull) {
        canvas.Fill(heart.Grown(2.5f), Color::White(0.9f));
        canvas.Fill(heart, Paint::Linear({0, 8}, {0, 58}, Color::Hex(0x9AA0B2), Color::Hex(0x6E7489)));
        canvas.Fill(heart.Outline(1.0f), Color::Hex(0x4E5366));
        return canvas;
    }
    Color red = Color::Hex(0xF0384F);
    Surfaces::DropShadow(canvas, heart, 2.0f, 4.0f, 0.35f);
    canvas.Fill(heart.Grown(2.5f), Color::White());
    canvas.Fill(heart, Paint::Radial(centre - Vec2{8, 10}, 40.0f, red.Lighter(0.4f), red.Darker(0.2f)));
    // Rotating about the highlight's own centre tilts it without shifting it.
    canvas.Fill(Shape::Ellipse(centre + Vec2{-10, -9}, {6, 4}).Rotated(-0.6f, centre + Vec2{-10, -9}),
                Color::White(0.85f), 1.0f, 3.0f);
    canvas.Fill(heart.Outline(1.0f), red.Darker(0.5f));
    return canvas;
}

}  // namespace assetgen
