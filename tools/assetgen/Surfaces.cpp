/*
 * Stacks gradient and translucent fills so that flat shapes look raised, sunken or lifted off the
 * page. Later fills cover earlier ones, so a caller paints DropShadow before the face it belongs
 * to. RaisedWithLip follows the same rule, painting its lip first and leaving the face to Raised.
 */
#include "tools/assetgen/Surfaces.h"

#include "tools/assetgen/Palette.h"

namespace assetgen {

void Surfaces::DropShadow(Canvas& canvas, const Shape& shape, float drop, float softness, float alpha) {
    canvas.Fill(shape.Translated({0, drop}), Palette::Shadow(alpha), 1.0f, softness);
}

void Surfaces::Raised(Canvas& canvas, const Shape& shape, Color color, bool withGloss) {
    const Bounds& area = shape.GetBounds();
    Vec2 top{area.minX, area.minY}, bottom{area.minX, area.maxY};
    canvas.Fill(
        shape, Paint::Linear(top, bottom, {{0.0f, color.Lighter(0.22f)}, {0.55f, color}, {1.0f, color.Darker(0.12f)}}));
    if (withGloss) {
        float height = area.maxY - area.minY;
        Shape upperHalf = Shape::Box({area.minX - 1, area.minY - 1}, {area.maxX + 1, area.minY + height * 0.48f});
        canvas.Fill(shape.Grown(-3.0f).IntersectedWith(upperHalf),
                    Paint::Linear(top, top + Vec2{0, height * 0.48f}, Color::White(0.3f), Color::White(0.0f)));
    }
    canvas.Fill(shape.Grown(-1.5f).Outline(0.8f), Color::White(0.3f));
    canvas.Fill(shape.Outline(0.9f), color.Darker(0.35f));
}

void Surfaces::RaisedWithLip(Canvas& canvas, const Shape& shape, Color color, float depth, bool withGloss) {
    Shape lip = shape.Translated({0, depth});
    // Slightly larger than the lip painted next, so only a thin dark rim of it stays visible.
    canvas.Fill(lip.Grown(0.8f), color.Darker(0.5f));
    canvas.Fill(lip, color.Darker(0.32f));
    Raised(canvas, shape, color, withGloss);
}

void Surfaces::Sunken(Canvas& canvas, const Shape& shape, Color face, Color border) {
    canvas.Fill(shape, face);
    Shape inside = shape.Grown(-1.0f);
    // Taking away the same shape moved down 5 pixels leaves just a strip along the upper edge,
    // which the soft fill turns into an inner shadow.
    Shape band = inside.Without(inside.Translated({0, 5}));
    canvas.Fill(band, Palette::Shadow(0.16f), 1.0f, 5.0f);
    canvas.Fill(shape.Outline(1.2f), border);
}

}  // namespace assetgen
