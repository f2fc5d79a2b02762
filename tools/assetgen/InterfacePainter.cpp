/*
 * Paints the building blocks of the screens, such as buttons, panels, bars and backdrops, each on
 * a new Canvas of fixed pixel size that is returned to the caller. The methods share no state and
 * can be called in any order; pressed, checked or selected looks come from a flag. Where a picture
 * has several layers they go back to front, typically a shadow, the filled shape, then outline and
 * highlights. Coordinates are absolute and leave margins for shadows and lips, so a canvas size
 * and the boxes on it must be changed together.
 */
#include "tools/assetgen/InterfacePainter.h"

#include "tools/assetgen/Figures.h"
#include "tools/assetgen/Palette.h"
#include "tools/assetgen/Surfaces.h"

#include <cmath>
#include <numbers>

namespace assetgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The corner radius is half the height left after the inset, which makes the ends exact half
// circles: a size of 128 by 32 with inset 1 gives a box from (1, 1) to (127, 31) with radius 15.
// The inset also leaves room for the outline.
Canvas PaintPill(Vec2 size, const Paint& fill, Color border, float inset) {
    Canvas canvas(static_cast<int>(size.x), static_cast<int>(size.y));
    Shape pill = Shape::Box({inset, inset}, size - Vec2{inset, inset}, size.y * 0.5f - inset);
    canvas.Fill(pill, fill);
    canvas.Fill(pill.Outline(1.0f), border);
    return canvas;
}

// Soft diagonal rows of dice outlines and dots, faint enough to read as texture behind any screen.
void PaintBackdropPattern(Canvas& canvas) {
    float spacing = 135.0f;
    int row = 0;
    for (float y = -spacing; y < canvas.Size().y + spacing; y += spacing * 0.5f, ++row) {
        // Every other row is shifted by half the spacing, and rows are half a spacing apart, so
        // the figures fall on diagonals. Both loops start and end beyond the canvas, which lets
        // its edges cut through figures instead of leaving a bare border.
        float shift = (row % 2 == 0) ? 0.0f : spacing * 0.5f;
        for (float x = -spacing + shift; x < canvas.Size().x + spacing; x += spacing) {
            Vec2 centre{x, y};
            float turn = 0.35f + 0.2f * static_cast<float>(row % 3);
            // Row plus column picks the figure, which staggers the dice from row to row. In row 0
            // they land at x = 0 and 405, with stars at 135 and 270.
            if ((row + static_cast<int>(x / spacing)) % 3 == 0) {
                Shape die = Shape::Box(centre - Vec2{18, 18}, centre + Vec2{18, 18}, 8.0f).Rotated(turn, centre);
                canvas.Fill(die.Outline(2.0f), Color::White(0.05f));
                canvas.Fill(Shape::Circle(centre, 3.5f), Color::White(0.06f));
            } else {
                canvas.Fill(Figures::Star(centre, 9.0f), Color::White(0.04f));
            }
        }
    }
}

}  // namespace

std::vector<ButtonStyle> InterfacePainter::ButtonStyles() {
    return {{"Green", Color::Hex(0x34C759)},  {"Blue", Color::Hex(0x3D8BFD)}, {"Red", Color::Hex(0xF0504A)},
            {"Orange", Color::Hex(0xFF9A1F)}, {"Grey", Color::Hex(0x9AA3B5)}, {"Purple", Color::Hex(0x8E5CF7)},
            {"Yellow", Color::Hex(0xFFC83D)}};
}

Canvas InterfacePainter::PaintButton(Color face, bool isPressed) {
    Canvas canvas(192, 104);
    constexpr float kDepth = 8.0f;
    // A pressed face drops by 6 of the 8 pixels of depth, and only the remaining 2 are passed on
    // for the lip. The face's bottom plus the lip is therefore 98 in both states: 90 + 8 or 96 +
    // 2.
    float press = isPressed ? kDepth * 0.75f : 0.0f;
    Shape button = Shape::Box({6, 6 + press}, {186, 90 + press}, 30.0f);
    Surfaces::DropShadow(canvas, Shape::Box({6, 6}, {186, 90}, 30.0f), kDepth + 3.0f, 8.0f, isPressed ? 0.2f : 0.32f);
    Surfaces::RaisedWithLip(canvas, button, isPressed ? face.Darker(0.1f) : face, kDepth - press, !isPressed);
    return canvas;
}

Canvas InterfacePainter::PaintPanel() {
    Canvas canvas(200, 200);
    // The 164-pixel square sits off centre, with 14 pixels free above and 22 below, as the shadow
    // falls downwards.
    Shape panel = Shape::Box({18, 14}, {182, 178}, 38.0f);
    Surfaces::DropShadow(canvas, panel, 6.0f, 18.0f, 0.3f);
    canvas.Fill(panel, Paint::Linear({0, 14}, {0, 178}, Palette::PanelWhite(), Palette::PanelMist()));
    canvas.Fill(panel.Outline(0.8f), Color::Hex(0xD9DEEA));
    return canvas;
}

Canvas InterfacePainter::PaintDarkPanel() {
    Canvas canvas(200, 200);
    Shape panel = Shape::Box({18, 14}, {182, 178}, 38.0f);
    Surfaces::DropShadow(canvas, panel, 6.0f, 18.0f, 0.4f);
    canvas.Fill(panel, Paint::Linear({0, 14}, {0, 178}, Palette::NavyLight().WithAlpha(0.96f),
                                     Palette::Navy().WithAlpha(0.96f)));
    canvas.Fill(panel.Grown(-1.5f).Outline(1.2f), Color::White(0.16f));
    canvas.Fill(panel.Outline(0.9f), Palette::NightDeep());
    return canvas;
}

Canvas InterfacePainter::PaintCard() {
    Canvas canvas(128, 128);
    Shape card = Shape::Box({8, 6}, {120, 118}, 22.0f);
    Surfaces::DropShadow(canvas, card, 3.0f, 8.0f, 0.22f);
    canvas.Fill(card, Color::White());
    canvas.Fill(card.Outline(0.9f), Color::Hex(0xE1E5EE));
    return canvas;
}

Canvas InterfacePainter::PaintInput() {
    Canvas canvas(160, 80);
    Shape field = Shape::Box({3, 3}, {157, 77}, 20.0f);
    Surfaces::Sunken(canvas, field, Color::White(), Color::Hex(0xBFC6D6));
    return canvas;
}

Canvas InterfacePainter::PaintToggle(bool isOn) {
    Canvas canvas(128, 68);
    Shape track = Shape::Box({4, 6}, {124, 62}, 28.0f);
    Color trackColor = isOn ? Color::Hex(0x34C759) : Color::Hex(0xB7BDCB);
    canvas.Fill(track, Paint::Linear({0, 6}, {0, 62}, trackColor.Darker(0.18f), trackColor.Lighter(0.1f)));
    canvas.Fill(track.Outline(1.0f), trackColor.Darker(0.35f));
    // The track's ends are half circles of radius 28 centred at x = 32 and x = 96, so the knob, of
    // radius 23, rests in either one with 5 pixels of track around it.
    Vec2 knob{isOn ? 96.0f : 32.0f, 34.0f};
    Surfaces::DropShadow(canvas, Shape::Circle(knob, 23.0f), 2.5f, 5.0f, 0.35f);
    canvas.Fill(Shape::Circle(knob, 23.0f),
                Paint::Linear(knob - Vec2{0, 23}, knob + Vec2{0, 23}, Color::White(), Color::Hex(0xE3E7EF)));
    canvas.Fill(Shape::Circle(knob, 23.0f).Outline(0.8f), Color::Hex(0xA9B0BF));
    return canvas;
}

Canvas InterfacePainter::PaintBarFrame() {
    Canvas canvas(128, 40);
    Shape frame = Shape::Box({1, 1}, {127, 39}, 19.0f);
    canvas.Fill(frame, Paint::Linear({0, 0}, {0, 40}, Palette::NightDeep(), Palette::Navy()));
    // Subtracting the same shape moved 3 pixels down leaves a thin crescent along the upper edge,
    // a shade that makes the bar look hollow.
    canvas.Fill(frame.Grown(-3.0f).Without(frame.Grown(-3.0f).Translated({0, 3})), Palette::Shadow(0.4f), 1.0f, 3.0f);
    canvas.Fill(frame.Outline(1.5f), Palette::Gold());
    return canvas;
}

Canvas InterfacePainter::PaintBarFill() {
    Canvas canvas =
        PaintPill({128, 32},
                  Paint::Linear({0, 0}, {0, 32},
                                {{0.0f, Palette::GoldLight()}, {0.5f, Palette::Gold()}, {1.0f, Palette::GoldDeep()}}),
                  Palette::GoldDeep().Darker(0.2f), 1.0f);
    canvas.Fill(Shape::Box({10, 5}, {118, 12}, 3.5f), Color::White(0.45f), 1.0f, 3.0f);
    return canvas;
}

Canvas InterfacePainter::PaintBackground() {
    Canvas canvas(1080, 1920);
    Shape all = Shape::Box({0, 0}, canvas.Size());
    canvas.Fill(all, Paint::Radial({540, 700}, 1500.0f,
                                   {{0.0f, Palette::NightPurple().Lighter(0.1f)},
                                    {0.4f, Palette::NightPurple()},
                                    {0.75f, Color::Hex(0x1E1F6E)},
                                    {1.0f, Color::Hex(0x0E1446)}}));
    canvas.Fill(Shape::Circle({540, 620}, 520.0f), Color::Hex(0x7B5CFF, 0.22f), 1.0f, 420.0f);
    PaintBackdropPattern(canvas);
    // Taking out the shrunken box leaves a frame 60 pixels wide along the border. It is painted
    // after the pattern so that it darkens the figures near the edges too.
    canvas.Fill(all.Without(Shape::Box({0, 0}, canvas.Size()).Grown(-60.0f)), Color::Hex(0x0E1446, 0.55f), 1.0f,
                260.0f);
    return canvas;
}

Canvas InterfacePainter::PaintPhotoFrame() {
    Canvas canvas(256, 256);
    Vec2 centre = canvas.Centre();
    Surfaces::DropShadow(canvas, Shape::Ring(centre, 114.0f, 11.0f), 3.0f, 8.0f, 0.35f);
    Shape ring = Shape::Ring(centre, 114.0f, 10.0f);
    canvas.Fill(ring,
                Paint::Linear({0, 0}, {0, 256},
                              {{0.0f, Palette::GoldLight()}, {0.5f, Palette::Gold()}, {1.0f, Palette::GoldDeep()}}));
    canvas.Fill(Shape::Ring(centre, 114.0f, 10.0f).Outline(0.8f), Palette::GoldDeep().Darker(0.35f));
    canvas.Fill(Shape::Arc(centre, 117.0f, 2.0f, -kPi * 0.85f, -kPi * 0.45f), Color::White(0.7f));
    return canvas;
}

Canvas InterfacePainter::PaintPhotoMask() {
    Canvas canvas(256, 256);
    // The radius of 128 takes the mask right to the canvas edges, unlike PaintCircle, which stops
    // one pixel short at 63.
    canvas.Fill(Shape::Circle(canvas.Centre(), 128.0f), Color::White());
    return canvas;
}

Canvas InterfacePainter::PaintWhite() {
    Canvas canvas(8, 8);
    // The box reaches one pixel beyond the canvas on each side, so its own edges never fall inside
    // the picture and the white stays even up to the border.
    canvas.Fill(Shape::Box({-1, -1}, {9, 9}), Color::White());
    return canvas;
}

Canvas InterfacePainter::PaintCircle() {
    Canvas canvas(128, 128);
    canvas.Fill(Shape::Circle(canvas.Centre(), 63.0f), Color::White());
    return canvas;
}

Canvas InterfacePainter::PaintGlow() {
    Canvas canvas(256, 256);
    // The alpha reaches zero at radius 128, which is exactly the middle of each side, so the glow
    // shows no straight edge there.
    canvas.Fill(Shape::Box({0, 0}, canvas.Size()),
                Paint::Radial(canvas.Centre(), 128.0f,
                              {{0.0f, Color::White(0.9f)}, {0.35f, Color::White(0.45f)}, {1.0f, Color::White(0.0f)}}));
    return canvas;
}

Canvas InterfacePainter::PaintChatBubble() {
    Canvas canvas(160, 128);
    Shape body = Shape::Box({8, 6}, {152, 96}, 26.0f);
    Shape tail = Shape::Polygon({{28, 90}, {60, 90}, {22, 120}}).Grown(2.0f);
    // Joining body and tail first makes the shadow and the outline follow one silhouette; outlined
    // separately, a line would cross the bubble where they meet.
    Shape bubble = body.United(tail);
    Surfaces::DropShadow(canvas, bubble, 3.0f, 7.0f, 0.3f);
    canvas.Fill(bubble, Color::White());
    canvas.Fill(bubble.Outline(0.9f), Color::Hex(0xC9CFDD));
    return canvas;
}

Canvas InterfacePainter::PaintHeader() {
    Canvas canvas(64, 64);
    canvas.Fill(Shape::Box({-1, -1}, {65, 48}), Paint::Linear({0, 0}, {0, 48}, Palette::NavyLight(), Palette::Navy()));
    canvas.Fill(Shape::Box({-1, 44}, {65, 50}), Palette::Gold());
    canvas.Fill(Shape::Box({-1, 50}, {65, 64}), Palette::Shadow(0.45f), 1.0f, 12.0f);
    return canvas;
}

Canvas InterfacePainter::PaintDivider() {
    Canvas canvas(256, 4);
    // The end stops repeat the middle colour with zero alpha, so the line fades in opacity without
    // changing its tint.
    canvas.Fill(Shape::Box({0, 1}, {256, 3}), Paint::Linear({0, 0}, {256, 0},
                                                            {{0.0f, Color::Hex(0xC7CCDA, 0.0f)},
                                                             {0.5f, Color::Hex(0xC7CCDA)},
                                                             {1.0f, Color::Hex(0xC7CCDA, 0.0f)}}));
    return canvas;
}

Canvas InterfacePainter::PaintSpinner() {
    Canvas canvas(128, 128);
    Vec2 centre = canvas.Centre();
    canvas.Fill(Shape::Ring(centre, 48.0f, 8.0f), Color::White(0.18f));
    Shape arc = Shape::Arc(centre, 48.0f, 8.0f, -kPi * 0.5f, kPi * 0.9f);
    canvas.Fill(arc, Paint([centre](Vec2 p) {
                    // Turns the angle so that the arc's start at the top counts as zero. atan2
                    // gives -pi to pi, and adding a full turn before fmod keeps the result from
                    // going negative. Divided by the sweep of 1.4 pi, the right-hand point becomes
                    // 0.5 / 1.4, about 0.36, and the arc's end becomes 1.
                    float angle = std::atan2(p.y - centre.y, p.x - centre.x) + kPi * 0.5f;
                    float along = std::fmod(angle + 2.0f * kPi, 2.0f * kPi) / (kPi * 1.4f);
                    return Palette::Gold().WithAlpha(std::clamp(along, 0.15f, 1.0f));
                }));
    return canvas;
}

Canvas InterfacePainter::PaintCheckbox(bool isChecked) {
    Canvas canvas(64, 64);
    Shape box = Shape::Box({6, 6}, {58, 58}, 12.0f);
    if (!isChecked) {
        Surfaces::Sunken(canvas, box, Color::White(), Color::Hex(0xA9B0BF));
        return canvas;
    }
    canvas.Fill(box, Paint::Linear({0, 6}, {0, 58}, Color::Hex(0x4FD672), Color::Hex(0x23A047)));
    canvas.Fill(box.Outline(1.0f), Color::Hex(0x1B7A37));
    Shape tick = Shape::Capsule({18, 33}, {28, 43}, 4.5f).United(Shape::Capsule({28, 43}, {47, 21}, 4.5f));
    canvas.Fill(tick, Color::White());
    return canvas;
}

Canvas InterfacePainter::PaintTab(bool isSelected) {
    Canvas canvas(96, 96);
    if (isSelected) {
        Surfaces::RaisedWithLip(canvas, Shape::Box({4, 4}, {92, 86}, 24.0f), Palette::Gold(), 4.0f);
        return canvas;
    }
    // This box ends at 90, the same as the selected tab's 86 plus its lip of 4, so switching state
    // doesn't shift the lower edge.
    Shape tab = Shape::Box({4, 4}, {92, 90}, 24.0f);
    canvas.Fill(tab, Palette::Navy().WithAlpha(0.85f));
    canvas.Fill(tab.Outline(1.0f), Color::White(0.18f));
    return canvas;
}

}  // namespace assetgen
