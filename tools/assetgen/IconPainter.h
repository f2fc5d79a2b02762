#pragma once

#include "tools/assetgen/Canvas.h"

#include <string>
#include <vector>

namespace assetgen {

// Draws the screens' icons. Each icon is a white symbol on a round coloured badge ("Icons/"), which
// reads on light and dark screens alike; the bare white symbol ("Glyphs/") is there for buttons
// that tint it themselves.
class IconPainter {
public:
    static constexpr int kIconSize = 128;

    static std::vector<std::string> IconNames();
    // False for an unknown name, leaving the canvas untouched.
    static bool PaintIcon(const std::string& name, Canvas& canvas);
    static bool PaintGlyph(const std::string& name, Canvas& canvas);
    // A gold coin, the currency everywhere in the game; the gift and logo pictures reuse it.
    static void PaintCoin(Canvas& canvas, Vec2 centre, float radius);
};

}  // namespace assetgen
