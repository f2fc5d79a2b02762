/*
 * Builds the emblem back to front on one canvas, since whatever is painted later covers what lies
 * under it. The medallion goes down first, then the dice, then the pawns, so changing the order of
 * calls changes what hides what.
 */
#include "tools/assetgen/LogoPainter.h"

#include "tools/assetgen/DicePainter.h"
#include "tools/assetgen/Figures.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/TokenPainter.h"

#include <numbers>

namespace assetgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

void PaintMedallion(Canvas& canvas, Vec2 centre) {
    float radius = 178.0f;
    canvas.Fill(Shape::Circle(centre, radius + 30.0f), Palette::Gold().WithAlpha(0.35f), 1.0f, 60.0f);
    // Eighteen rays sit 20 degrees apart and start at the centre, but the gold disc of radius 192
    // painted next covers all but their outer 32 units.
    for (int ray = 0; ray < 18; ++ray) {
        float angle = static_cast<float>(ray) * 2.0f * kPi / 18.0f;
        Shape wedge = Shape::Polygon({centre, centre + Vec2::FromAngle(angle - 0.07f, radius + 46.0f),
                                      centre + Vec2::FromAngle(angle + 0.07f, radius + 46.0f)});
        canvas.Fill(wedge, Palette::GoldLight().WithAlpha(0.22f), 1.0f, 6.0f);
    }
    canvas.Fill(Shape::Circle(centre, radius + 14.0f),
                Paint::Linear(centre - Vec2{0, radius}, centre + Vec2{0, radius},
                              {{0.0f, Palette::GoldLight()}, {0.5f, Palette::Gold()}, {1.0f, Palette::GoldDeep()}}));
    // The dark face is 14 smaller in radius than the gold disc, which leaves the gold showing as a
    // rim.
    canvas.Fill(Shape::Circle(centre, radius),
                Paint::Radial(centre - Vec2{40, 60}, radius * 1.5f, Palette::NightPurple().Lighter(0.25f),
                              Palette::NightDeep()));
    for (int star = 0; star < 12; ++star) {
        // Twelve stars stand 30 degrees apart; the 0.26 radians turn the ring by about half a
        // step.
        Vec2 at = centre + Vec2::FromAngle(static_cast<float>(star) * kPi / 6.0f + 0.26f, radius - 24.0f);
        canvas.Fill(Figures::Star(at, 7.0f), Palette::GoldLight().WithAlpha(0.7f));
    }
}

}  // namespace

Canvas LogoPainter::Paint() {
    Canvas canvas(kWidth, kHeight);
    Vec2 centre{320, 250};
    PaintMedallion(canvas, centre);
    DicePainter::PaintDie(canvas, {250, 180}, 128.0f, -0.32f, 6, Palette::Of(BoardColor::RED));
    DicePainter::PaintDie(canvas, {392, 172}, 118.0f, 0.28f, 5, Palette::Of(BoardColor::BLUE));
    // The smaller outer pawns go first so that the larger inner pair stands in front of them.
    TokenPainter::PaintPawn(canvas, {176, 452}, 150.0f, Palette::Of(BoardColor::GREEN));
    TokenPainter::PaintPawn(canvas, {464, 452}, 150.0f, Palette::Of(BoardColor::YELLOW));
    TokenPainter::PaintPawn(canvas, {268, 478}, 176.0f, Palette::Of(BoardColor::BLUE));
    TokenPainter::PaintPawn(canvas, {372, 478}, 176.0f, Palette::Of(BoardColor::RED));
    return canvas;
}

}  // namespace assetgen
