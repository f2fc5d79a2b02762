#include "tools/assetgen/GiftPainter.h"

#include "tools/assetgen/Figures.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/Surfaces.h"

#include <functional>
#include <numbers>
#include <utility>

namespace assetgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

Paint GoldShine(float top, float bottom) {
    return Paint::Linear({0, top}, {0, bottom},
                         {{0.0f, Palette::GoldLight()}, {0.45f, Palette::Gold()}, {1.0f, Palette::GoldDeep()}});
}

void Sparkle(Canvas& canvas, Vec2 centre, float size) {
    Shape sparkle = Shape::Star(centre, size, size * 0.22f, 4);
    canvas.Fill(sparkle, Color::White(0.95f));
}

void PaintRose(Canvas& canvas) {
    Color stem = Color::Hex(0x2E9E4F);
    canvas.Fill(Shape::Capsule({96, 170}, {100, 100}, 5.0f), stem);
    for (float side : {-1.0f, 1.0f}) {
        Vec2 leaf{98 + side * 22, 140};
        canvas.Fill(Shape::Ellipse(leaf, {22, 10}).Rotated(side * -0.5f, leaf),
                    Paint::Linear(leaf - Vec2{0, 10}, leaf + Vec2{0, 10}, stem.Lighter(0.3f), stem.Darker(0.2f)));
    }
    Color red = Color::Hex(0xE53950);
    Vec2 bloom{98, 72};
    canvas.Fill(Shape::Circle(bloom + Vec2{0, 6}, 48.0f), Palette::Shadow(0.25f), 1.0f, 12.0f);
    for (int i = 0; i < 6; ++i) {
        Vec2 petal = bloom + Vec2::FromAngle(static_cast<float>(i) * kPi / 3.0f + 0.3f, 22.0f);
        canvas.Fill(Shape::Circle(petal, 28.0f),
                    Paint::Radial(petal - Vec2{6, 8}, 36.0f, red.Lighter(0.25f), red.Darker(0.2f)));
        canvas.Fill(Shape::Circle(petal, 28.0f).Outline(0.8f), red.Darker(0.4f));
    }
    canvas.Fill(Shape::Circle(bloom, 24.0f),
                Paint::Radial(bloom - Vec2{4, 6}, 28.0f, red.Lighter(0.1f), red.Darker(0.3f)));
    canvas.Fill(Shape::Arc(bloom, 14.0f, 2.5f, 0.0f, kPi * 1.5f), red.Darker(0.45f));
    canvas.Fill(Shape::Arc(bloom + Vec2{2, 0}, 6.0f, 2.2f, kPi, kPi * 2.6f), red.Darker(0.45f));
    Sparkle(canvas, {150, 40}, 12.0f);
}

void PaintCake(Canvas& canvas) {
    Color sponge = Color::Hex(0xFFD8A8), icing = Color::Hex(0xFF7FA8);
    canvas.Fill(Shape::Ellipse({96, 168}, {80, 14}), Color::Hex(0xE9EDF5));
    canvas.Fill(Shape::Ellipse({96, 166}, {80, 12}).Outline(0.8f), Color::Hex(0xB9C0D0));
    Shape lower = Shape::Box({26, 112}, {166, 166}, 12.0f);
    Shape upper = Shape::Box({46, 74}, {146, 116}, 12.0f);
    for (const Shape& tier : {lower, upper}) {
        const Bounds& area = tier.GetBounds();
        canvas.Fill(tier, Paint::Linear({0, area.minY}, {0, area.maxY}, sponge.Lighter(0.2f), sponge.Darker(0.12f)));
        Shape drip = Shape::Box({area.minX, area.minY}, {area.maxX, area.minY + 14}, 10.0f);
        for (float x = area.minX + 12; x < area.maxX - 6; x += 22)
            drip = drip.United(Shape::Capsule({x, area.minY + 10}, {x, area.minY + 22}, 6.0f));
        canvas.Fill(drip,
                    Paint::Linear({0, area.minY}, {0, area.minY + 28}, icing.Lighter(0.25f), icing.Darker(0.05f)));
        canvas.Fill(tier.Outline(0.8f), sponge.Darker(0.4f));
    }
    canvas.Fill(Shape::Box({90, 40}, {102, 76}, 3.0f),
                Paint::Linear({90, 0}, {102, 0}, Color::Hex(0x8FD3FF), Color::Hex(0x3D8BFD)));
    Vec2 flame{96, 30};
    canvas.Fill(Shape::Circle(flame, 14.0f), Color::Hex(0xFFC83D, 0.45f), 1.0f, 14.0f);
    canvas.Fill(
        Shape::Circle(flame + Vec2{0, 2}, 6.5f).United(Shape::Polygon({{90, 30}, {102, 30}, {96, 14}})).Grown(0.5f),
        Paint::Linear({0, 14}, {0, 38}, Color::Hex(0xFFE08A), Color::Hex(0xFF8A1F)));
    for (float x : {58.0f, 134.0f})
        canvas.Fill(Shape::Circle({x, 78}, 7.0f),
                    Paint::Radial({x - 2, 75}, 8.0f, Color::Hex(0xFF6B6B), Color::Hex(0xC0152F)));
}

void PaintTrophy(Canvas& canvas) {
    Shape bowl = Shape::Box({50, 28}, {142, 70}).United(Shape::Ellipse({96, 70}, {46, 46}));
    Shape handles = Shape::Arc({50, 62}, 22.0f, 6.0f, kPi * 0.5f, kPi * 1.5f)
                        .United(Shape::Arc({142, 62}, 22.0f, 6.0f, -kPi * 0.5f, kPi * 0.5f));
    Shape stem = Shape::Polygon({{86, 112}, {106, 112}, {112, 142}, {80, 142}});
    Shape cup = bowl.United(handles).United(stem);
    Surfaces::DropShadow(canvas, cup, 4.0f, 8.0f, 0.3f);
    canvas.Fill(cup.Grown(1.2f), Palette::GoldDeep().Darker(0.3f));
    canvas.Fill(cup, GoldShine(28, 142));
    canvas.Fill(Shape::Ellipse({96, 30}, {46, 7}), Palette::GoldDeep());
    canvas.Fill(Shape::Capsule({68, 44}, {72, 92}, 5.0f), Color::White(0.45f), 1.0f, 4.0f);
    canvas.Fill(Figures::Star({96, 70}, 22.0f), Palette::GoldLight());
    canvas.Fill(Figures::Star({96, 70}, 22.0f).Outline(0.9f), Palette::GoldDeep());
    Shape base = Shape::Box({60, 142}, {132, 172}, 6.0f);
    canvas.Fill(base, Paint::Linear({0, 142}, {0, 172}, Color::Hex(0x6B4A2B), Color::Hex(0x3E2A18)));
    canvas.Fill(Shape::Box({76, 150}, {116, 164}, 3.0f), GoldShine(150, 164));
    Sparkle(canvas, {150, 30}, 12.0f);
}

void PaintHeart(Canvas& canvas) {
    Color red = Color::Hex(0xF0384F);
    Shape heart = Shape::Heart({96, 100}, 150.0f);
    Surfaces::DropShadow(canvas, heart, 5.0f, 10.0f, 0.3f);
    canvas.Fill(heart.Grown(1.2f), red.Darker(0.45f));
    canvas.Fill(heart, Paint::Radial({70, 60}, 150.0f, red.Lighter(0.4f), red.Darker(0.25f)));
    canvas.Fill(Shape::Ellipse({62, 62}, {18, 11}).Rotated(-0.7f, {62, 62}), Color::White(0.8f), 1.0f, 6.0f);
    Sparkle(canvas, {156, 34}, 13.0f);
}

void PaintCrown(Canvas& canvas) {
    Shape crown =
        Shape::Polygon({{30, 140}, {22, 58}, {62, 96}, {96, 40}, {130, 96}, {170, 58}, {162, 140}}).Grown(3.0f);
    Surfaces::DropShadow(canvas, crown, 4.0f, 8.0f, 0.3f);
    canvas.Fill(crown.Grown(1.2f), Palette::GoldDeep().Darker(0.3f));
    canvas.Fill(crown, GoldShine(40, 150));
    for (Vec2 tip : {Vec2{22, 58}, Vec2{96, 40}, Vec2{170, 58}})
        canvas.Fill(Shape::Circle(tip, 9.0f), GoldShine(tip.y - 9, tip.y + 9));
    Shape band = Shape::Box({28, 130}, {164, 158}, 6.0f);
    canvas.Fill(band, Paint::Linear({0, 130}, {0, 158}, Palette::Gold(), Palette::GoldDeep()));
    canvas.Fill(band.Outline(0.9f), Palette::GoldDeep().Darker(0.3f));
    std::pair<float, Color> gems[] = {
        {62, Color::Hex(0x2EB85C)}, {96, Color::Hex(0xE53935)}, {130, Color::Hex(0x2F7DE1)}};
    for (auto [x, color] : gems) {
        canvas.Fill(Shape::Circle({x, 144}, 9.0f),
                    Paint::Radial({x - 3, 141}, 11.0f, color.Lighter(0.5f), color.Darker(0.2f)));
    }
    canvas.Fill(Shape::Polygon({{88, 98}, {96, 84}, {104, 98}, {96, 112}}),
                Paint::Linear({0, 84}, {0, 112}, Color::Hex(0xFF7FA8), Color::Hex(0xC0152F)));
    Sparkle(canvas, {160, 30}, 12.0f);
}

void PaintStar(Canvas& canvas) {
    Shape star = Figures::Star({96, 100}, 82.0f);
    Surfaces::DropShadow(canvas, star, 5.0f, 10.0f, 0.3f);
    canvas.Fill(star.Grown(1.5f), Palette::GoldDeep().Darker(0.3f));
    canvas.Fill(star, GoldShine(20, 170));
    canvas.Fill(Figures::Star({96, 104}, 48.0f), Palette::GoldLight().WithAlpha(0.55f), 1.0f, 10.0f);
    Sparkle(canvas, {160, 34}, 13.0f);
    Sparkle(canvas, {32, 150}, 9.0f);
}

void PaintDiamond(Canvas& canvas) {
    Color blue = Color::Hex(0x5CC8FF);
    Vec2 top1{52, 52}, top2{140, 52}, left{20, 84}, right{172, 84}, bottom{96, 172};
    Shape gem = Shape::Polygon({top1, top2, right, bottom, left});
    Surfaces::DropShadow(canvas, gem, 5.0f, 10.0f, 0.3f);
    canvas.Fill(gem.Grown(1.2f), blue.Darker(0.55f));
    canvas.Fill(Shape::Polygon({top1, top2, right, left}), blue.Lighter(0.35f));
    canvas.Fill(Shape::Polygon({left, {70, 84}, bottom}), blue.Darker(0.1f));
    canvas.Fill(Shape::Polygon({{70, 84}, {122, 84}, bottom}), blue);
    canvas.Fill(Shape::Polygon({{122, 84}, right, bottom}), blue.Darker(0.3f));
    canvas.Fill(Shape::Polygon({top1, {96, 52}, {70, 84}}), Color::White(0.55f));
    canvas.Fill(Shape::Polygon({{96, 52}, top2, {122, 84}}), Color::White(0.2f));
    Sparkle(canvas, {150, 40}, 14.0f);
}

void PaintBalloons(Canvas& canvas) {
    std::pair<Vec2, Color> balloons[] = {
        {{60, 66}, Color::Hex(0x3D8BFD)}, {{132, 62}, Color::Hex(0x2EB85C)}, {{96, 50}, Color::Hex(0xF0384F)}};
    for (auto [centre, color] : balloons) {
        canvas.Fill(Shape::Capsule(centre + Vec2{0, 44}, {96, 178}, 1.3f), Color::Hex(0x8C94A8));
    }
    for (auto [centre, color] : balloons) {
        Shape balloon = Shape::Ellipse(centre, {34, 42});
        canvas.Fill(Shape::Polygon({centre + Vec2{-6, 46}, centre + Vec2{6, 46}, centre + Vec2{0, 38}}).Grown(1.0f),
                    color.Darker(0.2f));
        canvas.Fill(balloon, Paint::Radial(centre - Vec2{12, 16}, 56.0f, color.Lighter(0.45f), color.Darker(0.2f)));
        canvas.Fill(Shape::Ellipse(centre - Vec2{12, 18}, {7, 11}).Rotated(0.4f, centre - Vec2{12, 18}),
                    Color::White(0.7f), 1.0f, 4.0f);
    }
}

const std::vector<std::pair<std::string, std::function<void(Canvas&)>>>& Gifts() {
    static const std::vector<std::pair<std::string, std::function<void(Canvas&)>>> gifts{
        {"rose", PaintRose},   {"cake", PaintCake}, {"trophy", PaintTrophy},   {"heart", PaintHeart},
        {"crown", PaintCrown}, {"star", PaintStar}, {"diamond", PaintDiamond}, {"balloons", PaintBalloons},
    };
    return gifts;
}

}  // namespace

std::vector<std::string> GiftPainter::GiftNames() {
    std::vector<std::string> names;
    for (const auto& [name, paint] : Gifts()) names.push_back(name);
    return names;
}

bool GiftPainter::Paint(const std::string& name, Canvas& canvas) {
    for (const auto& [giftName, paint] : Gifts()) {
        if (giftName != name) continue;
        paint(canvas);
        return true;
    }
    return false;
}

}  // namespace assetgen
