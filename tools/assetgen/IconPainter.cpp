/*
 * Turns an icon name into a picture by building one Shape out of simple pieces and filling it in
 * white. A shared table, built on first use, pairs names with a badge colour and a glyph function;
 * the function gets a GlyphFrame and composes in design units a Shape that comes out in pixels.
 * Painting with a badge puts a shadow, a white rim and a shaded disc beneath the glyph, while the
 * bare form fills the glyph alone. The coin has its own many-coloured drawing and no table entry.
 * As a glyph has a single colour, its inner details have to be gaps cut out of the shape.
 */
#include "tools/assetgen/IconPainter.h"

#include "tools/assetgen/Figures.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/Surfaces.h"

#include <functional>
#include <map>
#include <numbers>

namespace assetgen {
namespace {

// Arc angles are in radians from the rightward direction and, as y points down, grow clockwise:
// kPi to 2 * kPi is the upper half of a circle.
constexpr float kPi = std::numbers::pi_v<float>;

// Glyphs are designed in a frame running from -1 to 1 across, y down; the frame maps it to pixels.
struct GlyphFrame {
    Vec2 centre;
    // Pixels per design unit, so half the frame's width. On a 128-pixel canvas PaintIcon passes
    // 128 * 0.44 * 0.52, about 29.3, and PaintGlyph 128 * 0.42, about 53.8.
    float scale = 1.0f;

    // Positions go through At, which moves and scales; radii, widths and offsets go through
    // Length, which only scales. A bare number handed to Shape would count as pixels and would not
    // follow the canvas size.
    Vec2 At(float x, float y) const { return centre + Vec2{x, y} * scale; }
    float Length(float units) const { return units * scale; }
    Shape Box(float left, float top, float right, float bottom, float radius = 0.0f) const {
        return Shape::Box(At(left, top), At(right, bottom), Length(radius));
    }
    Shape Circle(float x, float y, float radius) const { return Shape::Circle(At(x, y), Length(radius)); }
    Shape Line(float x1, float y1, float x2, float y2, float halfWidth) const {
        return Shape::Capsule(At(x1, y1), At(x2, y2), Length(halfWidth));
    }
    Shape Arc(float x, float y, float radius, float halfWidth, float from, float to) const {
        return Shape::Arc(At(x, y), Length(radius), Length(halfWidth), from, to);
    }
    Shape Polygon(std::initializer_list<Vec2> corners) const {
        std::vector<Vec2> points;
        for (Vec2 corner : corners) points.push_back(At(corner.x, corner.y));
        return Shape::Polygon(std::move(points));
    }
};

using GlyphFunction = std::function<Shape(const GlyphFrame&)>;

struct IconSpec {
    Color badge;
    GlyphFunction glyph;
};

// Builds a bust around the anchor (x, y), with size scaling every part. The shoulders are an
// ellipse centred 0.62 * size below y and cut flat at 0.78 * size, well before its own bottom at
// 1.17 * size. The head is grown by 0.08 * size before it is taken out of them, which leaves a gap
// so that the two stay distinct in one colour.
Shape Person(const GlyphFrame& f, float x, float y, float size) {
    Shape head = f.Circle(x, y - 0.38f * size, 0.32f * size);
    Shape shoulders = Shape::Ellipse(f.At(x, y + 0.62f * size), Vec2{f.Length(0.68f * size), f.Length(0.55f * size)})
                          .IntersectedWith(f.Box(x - size, y - size, x + size, y + 0.78f * size));
    return head.United(shoulders.Without(head.Grown(f.Length(0.08f * size))));
}

Shape Wallet(const GlyphFrame& f) {
    Shape body = f.Box(-0.85f, -0.5f, 0.85f, 0.75f, 0.18f);
    Shape clasp = f.Box(0.3f, -0.05f, 1.0f, 0.38f, 0.13f);
    Shape card = f.Box(-0.6f, -0.85f, 0.5f, -0.35f, 0.1f).Rotated(-0.18f, f.At(0, -0.6f));
    // The clasp is cut out of the body with a margin and then put back at its own size, which
    // leaves a groove around it. The card loses whatever the enlarged body covers, so it looks
    // tucked in behind.
    return body.Without(clasp.Grown(f.Length(0.08f)))
        .United(clasp.Without(f.Circle(0.55f, 0.165f, 0.09f)))
        .United(card.Without(body.Grown(f.Length(0.08f))));
}

Shape Gear(const GlyphFrame& f) {
    Shape gear = f.Circle(0, 0, 0.62f);
    // Each pass turns the same upright tooth by another 45 degrees about the centre. The tooth
    // starts 0.4 from the centre, inside the 0.62 disc it must join and outside the 0.27 hole.
    for (int tooth = 0; tooth < 8; ++tooth) {
        gear = gear.United(
            f.Box(-0.16f, -0.92f, 0.16f, -0.4f, 0.06f).Rotated(static_cast<float>(tooth) * kPi / 4.0f, f.At(0, 0)));
    }
    return gear.Without(f.Circle(0, 0, 0.27f));
}

Shape Headset(const GlyphFrame& f) {
    Shape band = f.Arc(0, 0.05f, 0.66f, 0.1f, kPi, 2.0f * kPi);
    Shape cups = f.Box(-0.9f, -0.05f, -0.48f, 0.58f, 0.16f).United(f.Box(0.48f, -0.05f, 0.9f, 0.58f, 0.16f));
    // The arm begins at 18 degrees, near (0.62, 0.44) inside the right cup, and ends at 90
    // degrees, which is (0.05, 0.85), the centre of the microphone's circle. Moving one means
    // recomputing the other.
    Shape microphone = f.Arc(0.05f, 0.25f, 0.6f, 0.065f, kPi * 0.1f, kPi * 0.5f).United(f.Circle(0.05f, 0.85f, 0.12f));
    return band.United(cups).United(microphone);
}

Shape Share(const GlyphFrame& f) {
    Shape nodes = f.Circle(0.5f, -0.55f, 0.24f).United(f.Circle(-0.5f, 0, 0.24f)).United(f.Circle(0.5f, 0.55f, 0.24f));
    return nodes.United(f.Line(-0.5f, 0, 0.5f, -0.55f, 0.085f)).United(f.Line(-0.5f, 0, 0.5f, 0.55f, 0.085f));
}

Shape Trophy(const GlyphFrame& f) {
    Shape bowl =
        f.Box(-0.55f, -0.82f, 0.55f, -0.3f).United(Shape::Ellipse(f.At(0, -0.3f), {f.Length(0.55f), f.Length(0.5f)}));
    Shape handles = f.Arc(-0.55f, -0.45f, 0.27f, 0.085f, kPi * 0.5f, kPi * 1.5f)
                        .United(f.Arc(0.55f, -0.45f, 0.27f, 0.085f, -kPi * 0.5f, kPi * 0.5f));
    Shape stem = f.Box(-0.11f, 0.1f, 0.11f, 0.5f);
    Shape base = f.Box(-0.5f, 0.5f, 0.5f, 0.82f, 0.1f);
    return bowl.United(handles).United(stem).United(base).Without(Figures::Star(f.At(0, -0.38f), f.Length(0.24f)));
}

Shape History(const GlyphFrame& f) {
    Shape rim = f.Arc(0, 0, 0.72f, 0.1f, kPi * 1.15f, kPi * 0.85f);
    // The rim's starting point, at 207 degrees: about (-0.64, -0.33) in design units, where the
    // arrowhead is attached. The angle and the 0.72 radius must match those given to the rim
    // above.
    Vec2 end = f.At(std::cos(kPi * 1.15f) * 0.72f, std::sin(kPi * 1.15f) * 0.72f);
    // The end point is already in pixels, so the corners are scaled offsets from it and go to
    // Shape::Polygon directly; f.Polygon would map them a second time.
    Shape head =
        Shape::Polygon({end + Vec2{f.Length(-0.3f), f.Length(-0.05f)}, end + Vec2{f.Length(0.18f), f.Length(-0.12f)},
                        end + Vec2{f.Length(-0.02f), f.Length(0.32f)}});
    Shape hands = f.Line(0, 0, 0, -0.42f, 0.09f).United(f.Line(0, 0, 0.32f, 0.18f, 0.09f));
    return rim.United(head).United(hands);
}

// With y down, the smaller top value is the taller step: the middle at -0.3 comes first, the left
// at 0.05 second and the right at 0.25 third.
Shape Podium(const GlyphFrame& f) {
    return f.Box(-0.88f, 0.05f, -0.32f, 0.82f, 0.06f)
        .United(f.Box(-0.27f, -0.3f, 0.27f, 0.82f, 0.06f))
        .United(f.Box(0.32f, 0.25f, 0.88f, 0.82f, 0.06f))
        .United(Figures::Star(f.At(0, -0.68f), f.Length(0.28f)));
}

Shape MusicNote(const GlyphFrame& f) {
    Shape stems = f.Box(-0.25f, -0.6f, -0.12f, 0.5f).United(f.Box(0.62f, -0.78f, 0.75f, 0.32f));
    Shape beam = f.Polygon({{-0.25f, -0.6f}, {0.75f, -0.85f}, {0.75f, -0.58f}, {-0.25f, -0.33f}});
    Shape heads = Shape::Ellipse(f.At(-0.45f, 0.52f), {f.Length(0.32f), f.Length(0.23f)})
                      .Rotated(-0.4f, f.At(-0.45f, 0.52f))
                      .United(Shape::Ellipse(f.At(0.42f, 0.34f), {f.Length(0.32f), f.Length(0.23f)})
                                  .Rotated(-0.4f, f.At(0.42f, 0.34f)));
    return stems.United(beam).United(heads);
}

Shape Speaker(const GlyphFrame& f) {
    Shape cone =
        f.Polygon({{-0.85f, -0.25f}, {-0.45f, -0.25f}, {0.0f, -0.65f}, {0.0f, 0.65f}, {-0.45f, 0.25f}, {-0.85f, 0.25f}})
            .Grown(f.Length(0.04f));
    Shape waves = f.Arc(0.05f, 0, 0.38f, 0.075f, -kPi * 0.28f, kPi * 0.28f)
                      .United(f.Arc(0.05f, 0, 0.7f, 0.075f, -kPi * 0.3f, kPi * 0.3f));
    return cone.United(waves);
}

Shape Info(const GlyphFrame& f) {
    return f.Circle(0, -0.58f, 0.15f)
        .United(f.Box(-0.13f, -0.25f, 0.13f, 0.72f, 0.06f))
        .United(f.Box(-0.3f, -0.25f, 0.1f, -0.08f, 0.05f))
        .United(f.Box(-0.3f, 0.58f, 0.3f, 0.75f, 0.06f));
}

// The corners average to x = -0.04, so the triangle is centred by weight although its bounds lean
// right, from -0.42 to 0.72.
Shape Play(const GlyphFrame& f) {
    return f.Polygon({{-0.42f, -0.68f}, {0.72f, 0.0f}, {-0.42f, 0.68f}}).Grown(f.Length(0.08f));
}

Shape Friends(const GlyphFrame& f) {
    Shape front = Person(f, -0.25f, 0.08f, 0.95f);
    Shape back = Person(f, 0.42f, -0.08f, 0.75f);
    // The grown front figure is cut from the back one, not the reverse; that decides who stands in
    // front and leaves a gap between them.
    return front.United(back.Without(front.Grown(f.Length(0.1f))));
}

Shape IdCard(const GlyphFrame& f) {
    Shape card = f.Box(-0.92f, -0.68f, 0.92f, 0.68f, 0.14f);
    Shape holes = Person(f, -0.42f, 0.02f, 0.5f)
                      .IntersectedWith(f.Box(-1, -1, 1, 0.45f))
                      .United(f.Box(0.05f, -0.3f, 0.72f, -0.14f, 0.07f))
                      .United(f.Box(0.05f, -0.02f, 0.62f, 0.14f, 0.07f))
                      .United(f.Box(0.05f, 0.26f, 0.5f, 0.42f, 0.07f));
    return card.Without(holes);
}

Shape Bank(const GlyphFrame& f) {
    Shape roof = f.Polygon({{-0.92f, -0.32f}, {0.0f, -0.9f}, {0.92f, -0.32f}}).Grown(f.Length(0.03f));
    Shape shape = roof.United(f.Box(-0.85f, 0.5f, 0.85f, 0.62f)).United(f.Box(-0.95f, 0.68f, 0.95f, 0.82f, 0.03f));
    for (float x : {-0.62f, -0.21f, 0.21f, 0.62f}) shape = shape.United(f.Box(x - 0.1f, -0.18f, x + 0.1f, 0.44f));
    return shape.Without(f.Circle(0, -0.5f, 0.12f));
}

Shape Padlock(const GlyphFrame& f) {
    Shape body = f.Box(-0.62f, -0.12f, 0.62f, 0.82f, 0.16f);
    // The half ring ends at y = -0.3, above the body's top at -0.12, so two straight legs carry it
    // down to -0.05, inside the body.
    Shape shackle = f.Arc(0, -0.3f, 0.38f, 0.11f, kPi, 2.0f * kPi)
                        .United(f.Line(-0.38f, -0.3f, -0.38f, -0.05f, 0.11f))
                        .United(f.Line(0.38f, -0.3f, 0.38f, -0.05f, 0.11f));
    Shape keyhole = f.Circle(0, 0.26f, 0.13f).United(f.Box(-0.06f, 0.26f, 0.06f, 0.55f, 0.04f));
    return body.United(shackle).Without(keyhole);
}

Shape ChatBubble(const GlyphFrame& f) {
    Shape bubble =
        f.Box(-0.88f, -0.7f, 0.88f, 0.42f, 0.38f).United(f.Polygon({{-0.5f, 0.25f}, {-0.05f, 0.3f}, {-0.62f, 0.88f}}));
    return bubble.Without(f.Circle(-0.42f, -0.14f, 0.12f))
        .Without(f.Circle(0, -0.14f, 0.12f))
        .Without(f.Circle(0.42f, -0.14f, 0.12f));
}

Shape GiftBox(const GlyphFrame& f) {
    Shape box = f.Box(-0.72f, -0.12f, 0.72f, 0.82f, 0.06f).United(f.Box(-0.85f, -0.45f, 0.85f, -0.16f, 0.06f));
    // Two slits on either side of the middle; the 0.26-wide strip left between them is the ribbon.
    // They start above the lid and end below the box so that they cut right through both.
    Shape ribbonGaps = f.Box(-0.22f, -0.5f, -0.13f, 0.9f).United(f.Box(0.13f, -0.5f, 0.22f, 0.9f));
    Shape bow = f.Circle(-0.3f, -0.68f, 0.22f)
                    .Outline(f.Length(0.075f))
                    .United(f.Circle(0.3f, -0.68f, 0.22f).Outline(f.Length(0.075f)));
    return box.Without(ribbonGaps).United(bow.Without(f.Box(-1, -0.52f, 1, 1)));
}

Shape House(const GlyphFrame& f) {
    Shape roof = f.Polygon({{-0.92f, -0.02f}, {0.0f, -0.85f}, {0.92f, -0.02f}}).Grown(f.Length(0.05f));
    Shape body = f.Box(-0.62f, -0.2f, 0.62f, 0.82f, 0.06f);
    return roof.United(body).Without(f.Box(-0.18f, 0.3f, 0.18f, 0.9f, 0.06f));
}

Shape Pencil(const GlyphFrame& f) {
    Shape shaft = f.Box(-0.16f, -0.85f, 0.16f, 0.42f, 0.05f).Without(f.Box(-0.3f, -0.6f, 0.3f, -0.52f));
    Shape tip = f.Polygon({{-0.16f, 0.5f}, {0.16f, 0.5f}, {0.0f, 0.9f}});
    return shaft.United(tip).Rotated(kPi / 4.0f, f.At(0, 0));
}

Shape Copy(const GlyphFrame& f) {
    Shape front = f.Box(-0.3f, -0.35f, 0.78f, 0.85f, 0.12f);
    Shape back = f.Box(-0.78f, -0.85f, 0.3f, 0.35f, 0.12f).Outline(f.Length(0.08f));
    return front.United(back.Without(front.Grown(f.Length(0.12f))));
}

Shape Camera(const GlyphFrame& f) {
    Shape body = f.Box(-0.88f, -0.45f, 0.88f, 0.72f, 0.16f).United(f.Box(-0.35f, -0.72f, 0.35f, -0.3f, 0.1f));
    // Order matters: the lens opening is cut first and the smaller disc is added afterwards,
    // leaving an unfilled ring 0.15 wide.
    return body.Without(f.Circle(0, 0.14f, 0.4f)).United(f.Circle(0, 0.14f, 0.25f));
}

Shape ExitDoor(const GlyphFrame& f) {
    // The outline is taken before the cut, so the right side gets a real opening with no outline
    // of its own; the arrow passes through it.
    Shape door =
        f.Box(-0.8f, -0.82f, 0.25f, 0.82f, 0.1f).Outline(f.Length(0.09f)).Without(f.Box(0.05f, -0.3f, 0.5f, 0.3f));
    return door.United(Figures::Arrow(f.At(-0.3f, 0), f.At(0.95f, 0), f.Length(0.1f)));
}

Shape Envelope(const GlyphFrame& f) {
    Shape body = f.Box(-0.88f, -0.62f, 0.88f, 0.62f, 0.12f);
    return body.Without(f.Line(-0.7f, -0.45f, 0.0f, 0.1f, 0.08f).United(f.Line(0.0f, 0.1f, 0.7f, -0.45f, 0.08f)));
}

Shape Plus(const GlyphFrame& f) {
    return f.Line(-0.62f, 0, 0.62f, 0, 0.15f).United(f.Line(0, -0.62f, 0, 0.62f, 0.15f));
}
Shape Cross(const GlyphFrame& f) {
    return f.Line(-0.5f, -0.5f, 0.5f, 0.5f, 0.15f).United(f.Line(0.5f, -0.5f, -0.5f, 0.5f, 0.15f));
}
Shape Tick(const GlyphFrame& f) {
    return f.Line(-0.6f, 0.02f, -0.18f, 0.45f, 0.15f).United(f.Line(-0.18f, 0.45f, 0.62f, -0.45f, 0.15f));
}
Shape Back(const GlyphFrame& f) { return Figures::Arrow(f.At(0.7f, 0), f.At(-0.78f, 0), f.Length(0.14f)); }
Shape Next(const GlyphFrame& f) { return Figures::Chevron(f.At(0.45f, 0), {1, 0}, f.Length(0.55f), f.Length(0.15f)); }
Shape Previous(const GlyphFrame& f) {
    return Figures::Chevron(f.At(-0.45f, 0), {-1, 0}, f.Length(0.55f), f.Length(0.15f));
}
Shape StarGlyph(const GlyphFrame& f) { return Figures::Star(f.At(0, 0.04f), f.Length(0.9f)); }
Shape Heart(const GlyphFrame& f) { return Shape::Heart(f.At(0, 0.02f), f.Length(1.55f)); }

Shape PaperPlane(const GlyphFrame& f) {
    Shape wing = f.Polygon({{-0.88f, -0.05f}, {0.88f, -0.78f}, {0.35f, 0.82f}});
    return wing.Without(f.Line(0.88f, -0.78f, 0.0f, 0.22f, 0.06f))
        .United(f.Polygon({{0.0f, 0.22f}, {0.12f, 0.4f}, {-0.1f, 0.72f}}));
}

Shape Video(const GlyphFrame& f) {
    return f.Box(-0.9f, -0.62f, 0.9f, 0.62f, 0.2f)
        .Without(f.Polygon({{-0.25f, -0.35f}, {0.4f, 0.0f}, {-0.25f, 0.35f}}).Grown(f.Length(0.05f)));
}

Shape Profile(const GlyphFrame& f) { return Person(f, 0, 0.05f, 1.1f); }

// The table is built on the first call and shared from then on. A new icon takes one entry here,
// and IconNames picks up its key. Keys must be unique, since a map silently keeps only one of two
// equal keys, and must not be "coin", which PaintIcon answers before looking here.
const std::map<std::string, IconSpec>& Icons() {
    static const std::map<std::string, IconSpec> icons{
        {"wallet", {Color::Hex(0x2EB85C), Wallet}},   {"settings", {Color::Hex(0x6B7AA1), Gear}},
        {"back", {Color::Hex(0x3D8BFD), Back}},       {"close", {Color::Hex(0xF0504A), Cross}},
        {"profile", {Color::Hex(0x8E5CF7), Profile}}, {"support", {Color::Hex(0x1FB5A8), Headset}},
        {"share", {Color::Hex(0x34C759), Share}},     {"trophy", {Color::Hex(0xF7A616), Trophy}},
        {"history", {Color::Hex(0x5C6BF7), History}}, {"leaderboard", {Color::Hex(0xFF8A1F), Podium}},
        {"music", {Color::Hex(0xEC4F9A), MusicNote}}, {"sound", {Color::Hex(0x1FB5A8), Speaker}},
        {"info", {Color::Hex(0x3D8BFD), Info}},       {"play", {Color::Hex(0x34C759), Play}},
        {"friends", {Color::Hex(0xFF8A1F), Friends}}, {"kyc", {Color::Hex(0x2C9BD6), IdCard}},
        {"bank", {Color::Hex(0x3D5AFE), Bank}},       {"lock", {Color::Hex(0x7C86A2), Padlock}},
        {"star", {Color::Hex(0xF7A616), StarGlyph}},  {"chat", {Color::Hex(0x3D8BFD), ChatBubble}},
        {"gift", {Color::Hex(0xF0506E), GiftBox}},    {"home", {Color::Hex(0x3D8BFD), House}},
        {"edit", {Color::Hex(0xFF8A1F), Pencil}},     {"copy", {Color::Hex(0x6B7AA1), Copy}},
        {"camera", {Color::Hex(0x8E5CF7), Camera}},   {"exit", {Color::Hex(0xF0504A), ExitDoor}},
        {"mail", {Color::Hex(0x3D8BFD), Envelope}},   {"plus", {Color::Hex(0x34C759), Plus}},
        {"check", {Color::Hex(0x34C759), Tick}},      {"send", {Color::Hex(0x3D8BFD), PaperPlane}},
        {"next", {Color::Hex(0x3D8BFD), Next}},       {"previous", {Color::Hex(0x3D8BFD), Previous}},
        {"video", {Color::Hex(0xF0504A), Video}},     {"heart", {Color::Hex(0xF0506E), Heart}},
    };
    return icons;
}

}  // namespace

// The coin is put first by hand because it isn't in the table; the others follow in the map's
// alphabetical order. PaintIcon knows every name returned, but PaintGlyph returns false for
// "coin".
std::vector<std::string> IconPainter::IconNames() {
    std::vector<std::string> names{"coin"};
    for (const auto& [name, spec] : Icons()) names.push_back(name);
    return names;
}

// Layers are painted back to front, later ones covering earlier ones. Every measure is a fraction
// of radius, so the coin keeps its proportions at any size.
void IconPainter::PaintCoin(Canvas& canvas, Vec2 centre, float radius) {
    Surfaces::DropShadow(canvas, Shape::Circle(centre, radius), radius * 0.06f, radius * 0.12f, 0.35f);
    canvas.Fill(Shape::Circle(centre + Vec2{0, radius * 0.06f}, radius), Palette::GoldDeep().Darker(0.25f));
    canvas.Fill(Shape::Circle(centre, radius),
                Paint::Linear(centre - Vec2{0, radius}, centre + Vec2{0, radius},
                              {{0.0f, Palette::GoldLight()}, {0.5f, Palette::Gold()}, {1.0f, Palette::GoldDeep()}}));
    // This gradient runs from dark to light, against the rim's light to dark, which makes the
    // inner face look sunken.
    canvas.Fill(Shape::Circle(centre, radius * 0.76f), Paint::Linear(centre - Vec2{0, radius}, centre + Vec2{0, radius},
                                                                     Palette::GoldDeep(), Palette::Gold()));
    canvas.Fill(Shape::Circle(centre, radius * 0.76f).Outline(radius * 0.025f), Palette::GoldDeep().Darker(0.25f));
    Shape star = Figures::Star(centre + Vec2{0, radius * 0.03f}, radius * 0.48f);
    canvas.Fill(star.Translated({0, radius * 0.04f}), Palette::GoldDeep().Darker(0.35f));
    canvas.Fill(star, Paint::Linear(centre - Vec2{0, radius * 0.5f}, centre + Vec2{0, radius * 0.5f},
                                    Palette::GoldLight(), Palette::Gold()));
    canvas.Fill(Shape::Circle(centre, radius).Outline(radius * 0.025f), Palette::GoldDeep().Darker(0.35f));
    canvas.Fill(Shape::Arc(centre, radius * 0.88f, radius * 0.035f, kPi * 1.1f, kPi * 1.4f), Color::White(0.75f));
}

bool IconPainter::PaintIcon(const std::string& name, Canvas& canvas) {
    // Moving up two pixels leaves more room for the shadow below. At 128 pixels the centre is (64,
    // 62) and the radius 56.3; the white rim, of radius 59.7, then spans 2.3 to 121.7 vertically.
    // The radius comes from the width alone, so a square canvas is assumed.
    Vec2 centre = canvas.Centre() - Vec2{0, 2};
    float radius = static_cast<float>(canvas.Width()) * 0.44f;
    if (name == "coin") {
        PaintCoin(canvas, centre, radius);
        return true;
    }
    auto found = Icons().find(name);
    if (found == Icons().end()) return false;
    Color badge = found->second.badge;
    Shape disc = Shape::Circle(centre, radius);
    Surfaces::DropShadow(canvas, disc, radius * 0.06f, radius * 0.14f, 0.4f);
    // Only the outer ring, 6% of the radius wide, remains of this white disc once the coloured one
    // covers it.
    canvas.Fill(disc.Grown(radius * 0.06f), Color::White());
    canvas.Fill(disc, Paint::Radial(centre - Vec2{radius * 0.35f, radius * 0.5f}, radius * 1.6f, badge.Lighter(0.3f),
                                    badge.Darker(0.25f)));
    canvas.Fill(Shape::Ellipse(centre - Vec2{0, radius * 0.5f}, {radius * 0.7f, radius * 0.38f}), Color::White(0.16f),
                1.0f, radius * 0.1f);
    // The factor 0.52 keeps even a corner of the design frame on the badge: it lies 0.52 * 1.414,
    // or about 0.74 of the radius, from the centre.
    Shape glyph = found->second.glyph(GlyphFrame{centre, radius * 0.52f});
    canvas.Fill(glyph.Translated({0, radius * 0.04f}), badge.Darker(0.5f).WithAlpha(0.45f), 1.0f, 3.0f);
    canvas.Fill(glyph, Color::White());
    return true;
}

bool IconPainter::PaintGlyph(const std::string& name, Canvas& canvas) {
    auto found = Icons().find(name);
    if (found == Icons().end()) return false;
    // With no badge to stay inside, the glyph is larger: the frame spans 84% of the width and
    // leaves 8% on each side, about 10 pixels of 128.
    canvas.Fill(found->second.glyph(GlyphFrame{canvas.Centre(), static_cast<float>(canvas.Width()) * 0.42f}),
                Color::White());
    return true;
}

}  // namespace assetgen
