/*
 * Paints round portraits from flat and gradient shapes, chosen by name from one table. A table
 * entry pairs a name with a function: people share PaintPerson and differ only in their
 * PersonLook, while the animals, the robot and the plain user have painters of their own. Paint
 * runs that function on a fresh canvas, clips the result to a circle and draws it onto the
 * caller's canvas. Later fills cover earlier ones, so the order of calls inside a painter decides
 * what lies in front.
 */
#include "tools/assetgen/AvatarPainter.h"

#include "tools/assetgen/Palette.h"

#include <functional>
#include <map>
#include <numbers>

namespace assetgen {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// The painters below place features around this point, and x = 128 is the axis they mirror about.
// Many coordinates repeat 128 as a literal, so moving the centre means changing those too.
constexpr Vec2 kCentre{128, 128};

enum class HairStyle { Short, Long, Bun, Curly, Spiky, Bald };
enum class Extra { None, Beard, Glasses, Cap };

// The avatar table fills this by position, so reordering or inserting fields would silently shift
// values there, for instance between the colours.
struct PersonLook {
    Color background;
    int skinTone = 0;
    Color hair;
    HairStyle hairStyle = HairStyle::Short;
    Color shirt;
    Extra extra = Extra::None;
};

Color Ink() { return Color::Hex(0x2B2238); }

void PaintBackground(Canvas& canvas, Color color) {
    canvas.Fill(Shape::Circle(kCentre, 128.0f),
                Paint::Radial(kCentre - Vec2{30, 40}, 200.0f, color.Lighter(0.35f), color.Darker(0.1f)));
    // A paler, mostly transparent circle over the lower part of the backdrop, giving a soft glow
    // behind the figure.
    canvas.Fill(Shape::Circle(kCentre + Vec2{0, 40}, 150.0f), color.Lighter(0.5f).WithAlpha(0.25f), 1.0f, 80.0f);
}

// Draws both eyes as white, then pupil, then highlight, with the parts scaled from size. For a
// person, spacing 23 puts the eyes at x = 105 and x = 151, and size 11 gives a pupil of radius
// 6.82 set 1.65 below the eye's centre.
void PaintEyes(Canvas& canvas, float y, float spacing, float size) {
    for (float side : {-1.0f, 1.0f}) {
        Vec2 eye{kCentre.x + side * spacing, y};
        canvas.Fill(Shape::Ellipse(eye, {size * 0.85f, size}), Color::White());
        canvas.Fill(Shape::Circle(eye + Vec2{0, size * 0.15f}, size * 0.62f), Ink());
        // The highlight is offset to the left in both eyes rather than mirrored, as if one light
        // fell on the face.
        canvas.Fill(Shape::Circle(eye + Vec2{-size * 0.22f, -size * 0.15f}, size * 0.22f), Color::White());
    }
}

void PaintSmile(Canvas& canvas, Vec2 centre, float radius, Color color) {
    // Spans 36 to 144 degrees, which is symmetric about 90, so both corners of the mouth end at
    // the same height.
    canvas.Fill(Shape::Arc(centre, radius, 3.5f, kPi * 0.2f, kPi * 0.8f), color);
}

void PaintCheeks(Canvas& canvas, float y, float spacing) {
    for (float side : {-1.0f, 1.0f})
        canvas.Fill(Shape::Circle({kCentre.x + side * spacing, y}, 11.0f), Color::Hex(0xFF6F8E, 0.35f), 1.0f, 10.0f);
}

// Must run before the body and head are filled, since they cover the middle of this hair and leave
// only its edges visible. The other styles draw nothing here.
void PaintHairBehind(Canvas& canvas, const PersonLook& look) {
    if (look.hairStyle == HairStyle::Long) canvas.Fill(Shape::Box({58, 70}, {198, 232}, 62.0f), look.hair.Darker(0.1f));
    if (look.hairStyle == HairStyle::Bun) canvas.Fill(Shape::Circle({128, 50}, 28.0f), look.hair);
}

void PaintHairOnTop(Canvas& canvas, const PersonLook& look) {
    // The ellipse reaches from y = 50 to y = 158; cutting it with a box that ends at 108 keeps the
    // scalp and leaves the face free. The styles below add to this base.
    Shape cap = Shape::Ellipse({128, 104}, {66, 54}).IntersectedWith(Shape::Box({40, 30}, {216, 108}));
    switch (look.hairStyle) {
        // Returns before the fill after the switch, so no scalp hair is drawn.
        case HairStyle::Bald: return;
        case HairStyle::Short: cap = cap.United(Shape::Ellipse({104, 104}, {36, 16}).Rotated(0.35f, {104, 104})); break;
        case HairStyle::Long:
        case HairStyle::Bun: cap = cap.United(Shape::Ellipse({150, 100}, {40, 18}).Rotated(-0.4f, {150, 100})); break;
        case HairStyle::Curly:
            for (int i = 0; i < 9; ++i) {
                // Nine curls at steps of 22.5 degrees, from 180 through 270 at i = 4 to 360 at i =
                // 8, follow the upper half of a circle around the head.
                float angle = kPi + static_cast<float>(i) * kPi / 8.0f;
                cap = cap.United(Shape::Circle(Vec2{128, 112} + Vec2::FromAngle(angle, 62.0f), 20.0f));
            }
            break;
        case HairStyle::Spiky:
            cap = cap.United(Shape::Polygon(
                {{66, 100}, {78, 46}, {98, 72}, {112, 34}, {130, 66}, {150, 36}, {160, 70}, {184, 48}, {190, 100}}));
            break;
    }
    canvas.Fill(cap, Paint::Linear({0, 40}, {0, 110}, look.hair.Lighter(0.15f), look.hair.Darker(0.1f)));
}

void PaintExtra(Canvas& canvas, const PersonLook& look) {
    if (look.extra == Extra::Beard) {
        // The ellipse starts at y = 104, the box removes what lies above 150, and the small
        // ellipse opens a hole for the mouth, through which the skin already painted shows.
        Shape beard = Shape::Ellipse({128, 160}, {64, 56})
                          .Without(Shape::Box({40, 60}, {216, 150}))
                          .Without(Shape::Ellipse({128, 168}, {20, 9}));
        canvas.Fill(beard, look.hair);
    }
    if (look.extra == Extra::Glasses) {
        // The rings are centred on the eyes, at 23 either side and y = 130. These numbers repeat
        // the PaintEyes call in PaintPerson and have to change with it.
        for (float side : {-1.0f, 1.0f}) canvas.Fill(Shape::Ring({128 + side * 23, 130}, 17.0f, 3.0f), Ink());
        canvas.Fill(Shape::Capsule({116, 128}, {140, 128}, 2.5f), Ink());
    }
    if (look.extra == Extra::Cap) {
        // The crown is cut off flat at y = 98. The brim is filled first so that the crown overlaps
        // it, and both take shades of the shirt colour.
        Shape crown = Shape::Ellipse({128, 96}, {68, 50}).IntersectedWith(Shape::Box({40, 30}, {216, 98}));
        canvas.Fill(Shape::Ellipse({150, 96}, {62, 12}), look.shirt.Darker(0.3f));
        canvas.Fill(crown, Paint::Linear({0, 46}, {0, 98}, look.shirt.Lighter(0.2f), look.shirt));
        canvas.Fill(Shape::Circle({128, 48}, 6.0f), look.shirt.Lighter(0.4f));
    }
}

// Layers a person from back to front: backdrop, rear hair, shoulders, neck, ears, head, top hair,
// face, extras and smile. Moving the head before the ears or the rear hair would put those in
// front of the face.
void PaintPerson(Canvas& canvas, const PersonLook& look) {
    Color skin = Palette::Skin(look.skinTone);
    PaintBackground(canvas, look.background);
    PaintHairBehind(canvas, look);
    canvas.Fill(Shape::Ellipse({128, 290}, {108, 92}),
                Paint::Linear({0, 200}, {0, 256}, look.shirt.Lighter(0.15f), look.shirt.Darker(0.1f)));
    canvas.Fill(Shape::Ellipse({128, 206}, {30, 12}), skin.Darker(0.15f));
    canvas.Fill(Shape::Box({108, 168}, {148, 208}, 12.0f), skin.Darker(0.12f));
    // The ears sit at x = 66 and x = 190 with radius 15, while the head spans 68 to 188, so the
    // head fill hides their inner halves.
    for (float side : {-1.0f, 1.0f}) canvas.Fill(Shape::Circle({128 + side * 62, 134}, 15.0f), skin.Darker(0.05f));
    Shape head = Shape::Ellipse({128, 128}, {60, 66});
    canvas.Fill(head, Paint::Radial({110, 110}, 90.0f, skin.Lighter(0.12f), skin.Darker(0.06f)));
    PaintHairOnTop(canvas, look);
    PaintCheeks(canvas, 152, 36);
    PaintEyes(canvas, 130, 23, 11);
    for (float side : {-1.0f, 1.0f}) {
        // Brows use the hair colour, so a bald look still needs one; its beard, if it has one,
        // uses it too.
        canvas.Fill(Shape::Capsule({128 + side * 15, 110}, {128 + side * 31, 108}, 3.0f), look.hair.Darker(0.2f));
    }
    PaintExtra(canvas, look);
    // Comes after the extras, so a beard cannot cover the mouth.
    PaintSmile(canvas, {128, 146}, 20.0f, Color::Hex(0x9C3B4A));
}

void PaintCat(Canvas& canvas) {
    Color fur = Color::Hex(0x9AA3B5);
    PaintBackground(canvas, Color::Hex(0xFF9A1F));
    // Ears come before the head, which then covers their lower inner corners. Multiplying the
    // offsets by side mirrors each triangle about the middle.
    for (float side : {-1.0f, 1.0f}) {
        Shape ear = Shape::Polygon({{128 + side * 30, 80}, {128 + side * 84, 40}, {128 + side * 80, 110}}).Grown(6.0f);
        canvas.Fill(ear, fur.Darker(0.1f));
        canvas.Fill(Shape::Polygon({{128 + side * 44, 82}, {128 + side * 76, 58}, {128 + side * 74, 100}}),
                    Color::Hex(0xFFB3C4));
    }
    canvas.Fill(Shape::Ellipse({128, 142}, {84, 72}),
                Paint::Radial({108, 118}, 110.0f, fur.Lighter(0.2f), fur.Darker(0.08f)));
    for (float x : {112.0f, 128.0f, 144.0f}) canvas.Fill(Shape::Capsule({x, 74}, {x, 92}, 4.0f), fur.Darker(0.25f));
    canvas.Fill(Shape::Ellipse({128, 170}, {38, 26}), Color::White());
    PaintEyes(canvas, 136, 32, 13);
    canvas.Fill(Shape::Polygon({{118, 156}, {138, 156}, {128, 166}}).Grown(2.0f), Color::Hex(0xF06292));
    PaintSmile(canvas, {128, 166}, 10.0f, Ink());
    for (float side : {-1.0f, 1.0f}) {
        for (float dy : {-6.0f, 6.0f})
            canvas.Fill(Shape::Capsule({128 + side * 44, 168 + dy * 0.5f}, {128 + side * 88, 162 + dy * 1.6f}, 1.6f),
                        Ink().WithAlpha(0.7f));
    }
}

// One painter serves both bears. The panda flag switches to dark ears without a lighter inside,
// adds eye patches and makes the muzzle white; the fur colour still sets the head.
void PaintBear(Canvas& canvas, Color fur, Color background, bool isPanda) {
    PaintBackground(canvas, background);
    Color earColor = isPanda ? Ink() : fur.Darker(0.1f);
    for (float side : {-1.0f, 1.0f}) {
        canvas.Fill(Shape::Circle({128 + side * 62, 72}, 28.0f), earColor);
        if (!isPanda) canvas.Fill(Shape::Circle({128 + side * 62, 74}, 15.0f), fur.Lighter(0.35f));
    }
    canvas.Fill(Shape::Ellipse({128, 138}, {82, 76}),
                Paint::Radial({108, 112}, 120.0f, fur.Lighter(0.15f), fur.Darker(0.08f)));
    if (isPanda) {
        for (float side : {-1.0f, 1.0f}) {
            Vec2 patch{128 + side * 32, 134};
            // The patches share the eyes' centres, 32 either side at y = 134, and must be filled
            // before PaintEyes. Turning by side times 0.6 about the patch's own centre tilts the
            // two in opposite directions.
            canvas.Fill(Shape::Ellipse(patch, {22, 28}).Rotated(side * 0.6f, patch), Ink());
        }
    }
    canvas.Fill(Shape::Ellipse({128, 172}, {36, 28}), isPanda ? Color::White() : fur.Lighter(0.45f));
    PaintEyes(canvas, 134, 32, 11);
    canvas.Fill(Shape::Ellipse({128, 160}, {13, 9}), Ink());
    PaintSmile(canvas, {128, 170}, 11.0f, Ink());
    PaintCheeks(canvas, 162, 52);
}

void PaintFox(Canvas& canvas) {
    Color fur = Color::Hex(0xF57C22);
    PaintBackground(canvas, Color::Hex(0x3D8BFD));
    for (float side : {-1.0f, 1.0f}) {
        canvas.Fill(Shape::Polygon({{128 + side * 24, 84}, {128 + side * 76, 30}, {128 + side * 86, 112}}).Grown(5.0f),
                    fur.Darker(0.1f));
        canvas.Fill(Shape::Polygon({{128 + side * 42, 84}, {128 + side * 72, 50}, {128 + side * 76, 100}}), Ink());
    }
    Shape head = Shape::Polygon({{40, 120}, {128, 92}, {216, 120}, {128, 210}}).Grown(22.0f);
    canvas.Fill(head, Paint::Radial({108, 118}, 120.0f, fur.Lighter(0.2f), fur.Darker(0.1f)));
    Shape cheeks = Shape::Polygon({{44, 146}, {110, 150}, {128, 206}})
                       .Grown(8.0f)
                       .United(Shape::Polygon({{212, 146}, {146, 150}, {128, 206}}).Grown(8.0f));
    // Intersecting with the head keeps the white from spilling past the outline of the face.
    canvas.Fill(cheeks.IntersectedWith(head), Color::White());
    PaintEyes(canvas, 134, 34, 11);
    canvas.Fill(Shape::Ellipse({128, 194}, {12, 9}), Ink());
}

void PaintRobot(Canvas& canvas) {
    Color metal = Color::Hex(0xB8C2D6);
    PaintBackground(canvas, Color::Hex(0x5C6BF7));
    canvas.Fill(Shape::Capsule({128, 70}, {128, 40}, 4.0f), metal.Darker(0.2f));
    canvas.Fill(Shape::Circle({128, 38}, 12.0f),
                Paint::Radial({124, 34}, 14.0f, Color::Hex(0xFFE08A), Color::Hex(0xF0504A)));
    for (float side : {-1.0f, 1.0f})
        canvas.Fill(Shape::Box({128 + side * 78 - 12, 110}, {128 + side * 78 + 12, 160}, 8.0f), metal.Darker(0.2f));
    Shape head = Shape::Box({58, 68}, {198, 196}, 34.0f);
    canvas.Fill(head, Paint::Linear({0, 68}, {0, 196}, metal.Lighter(0.3f), metal.Darker(0.1f)));
    Shape screen = Shape::Box({76, 92}, {180, 172}, 22.0f);
    canvas.Fill(screen, Color::Hex(0x1D2B64));
    for (float side : {-1.0f, 1.0f}) {
        // The wider half-transparent circle goes first and forms a halo around the solid eye on
        // top of it.
        canvas.Fill(Shape::Circle({128 + side * 26, 122}, 14.0f), Color::Hex(0x5CF2FF, 0.5f), 1.0f, 10.0f);
        canvas.Fill(Shape::Circle({128 + side * 26, 122}, 10.0f), Color::Hex(0x9CF8FF));
    }
    canvas.Fill(Shape::Arc({128, 140}, 18.0f, 3.5f, kPi * 0.2f, kPi * 0.8f), Color::Hex(0x9CF8FF));
    canvas.Fill(Shape::Ellipse({128, 290}, {100, 90}), Paint::Linear({0, 200}, {0, 256}, metal, metal.Darker(0.2f)));
}

void PaintDefaultUser(Canvas& canvas) {
    canvas.Fill(Shape::Circle(kCentre, 128.0f),
                Paint::Linear({0, 0}, {0, 256}, Color::Hex(0xD7DEEE), Color::Hex(0xAEB9D3)));
    Color figure = Color::Hex(0xF4F6FB);
    canvas.Fill(Shape::Circle({128, 104}, 48.0f), figure);
    // The shoulders run past the lower edge of the disc; the circular clip in Paint trims them.
    canvas.Fill(Shape::Ellipse({128, 262}, {96, 98}), figure);
}

using AvatarFunction = std::function<void(Canvas&)>;

AvatarFunction PersonAvatar(PersonLook look) {
    // The look is copied into the closure, so the stored function does not depend on the temporary
    // passed by the table.
    return [look](Canvas& canvas) { PaintPerson(canvas, look); };
}

const std::vector<std::pair<std::string, AvatarFunction>>& Avatars() {
    // Built once, on the first call, and only read afterwards. Initialization of a function-local
    // static is synchronized by the language, so several picture jobs can look up avatars at the
    // same time. The order here is the order AvatarNames returns.
    static const std::vector<std::pair<std::string, AvatarFunction>> avatars{
        {"user", PaintDefaultUser},
        {"avatar1", PersonAvatar({Color::Hex(0x3D8BFD), 1, Color::Hex(0x5A3825), HairStyle::Short, Color::Hex(0xF0504A),
                                  Extra::None})},
        {"avatar2", PersonAvatar({Color::Hex(0xEC4F9A), 0, Color::Hex(0x2B2238), HairStyle::Long, Color::Hex(0xFFC83D),
                                  Extra::None})},
        {"avatar3", PersonAvatar({Color::Hex(0x2EB85C), 3, Color::Hex(0x1E1A22), HairStyle::Bald, Color::Hex(0x3D5AFE),
                                  Extra::Beard})},
        {"avatar4", PersonAvatar({Color::Hex(0x8E5CF7), 0, Color::Hex(0xC8552B), HairStyle::Bun, Color::Hex(0x1FB5A8),
                                  Extra::None})},
        {"avatar5", PaintCat},
        {"avatar6", [](Canvas& canvas) { PaintBear(canvas, Color::Hex(0xA0683D), Color::Hex(0x1FB5A8), false); }},
        {"avatar7", [](Canvas& canvas) { PaintBear(canvas, Color::Hex(0xFAFAFA), Color::Hex(0x7CC242), true); }},
        {"avatar8", PaintFox},
        {"avatar9", PersonAvatar({Color::Hex(0xFF8A1F), 2, Color::Hex(0x2B2238), HairStyle::Curly, Color::Hex(0x2EB85C),
                                  Extra::Glasses})},
        {"avatar10", PersonAvatar({Color::Hex(0x2C9BD6), 4, Color::Hex(0x1E1A22), HairStyle::Spiky,
                                   Color::Hex(0xF7A616), Extra::None})},
        {"avatar11", PersonAvatar({Color::Hex(0xF0504A), 1, Color::Hex(0x6B4226), HairStyle::Short,
                                   Color::Hex(0x3D8BFD), Extra::Cap})},
        {"avatar12", PersonAvatar({Color::Hex(0x1FB5A8), 2, Color::Hex(0x8A4B2A), HairStyle::Long, Color::Hex(0x8E5CF7),
                                   Extra::Glasses})},
        {"bot", PaintRobot},
    };
    return avatars;
}

}  // namespace

// Reads the same table that Paint searches, so a name from this list is found there.
std::vector<std::string> AvatarPainter::AvatarNames() {
    std::vector<std::string> names;
    for (const auto& [name, paint] : Avatars()) names.push_back(name);
    return names;
}

// Returns false for an unknown name and leaves the canvas untouched.
bool AvatarPainter::Paint(const std::string& name, Canvas& canvas) {
    for (const auto& [avatarName, paint] : Avatars()) {
        if (avatarName != name) continue;
        // Painting goes to a separate canvas so the clip trims only this face, not whatever the
        // caller's canvas already holds.
        Canvas face(kAvatarSize, kAvatarSize);
        paint(face);
        // One unit inside the backdrop's radius of 128, so the clip, not the backdrop's own edge,
        // forms the outline.
        face.ClipTo(Shape::Circle(kCentre, 127.0f));
        canvas.Draw(face, 0, 0);
        return true;
    }
    return false;
}

}  // namespace assetgen
