#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Palette.h"

namespace assetgen {

// Draws a seat's dice: the six faces, the frames of a roll and the glow shown while it may be rolled.
class DicePainter {
public:
    static constexpr int kDiceSize = 128;
    static constexpr int kRollFrames = 8;
    static constexpr int kGlowSize = 192;

    static Canvas PaintFace(BoardColor color, int pips);
    static Canvas PaintRollFrame(BoardColor color, int frame);
    static Canvas PaintGlow();
    // A die of the given side length turned by `rotation` radians; the logo reuses it.
    static void PaintDie(Canvas& canvas, Vec2 centre, float side, float rotation, int pips, Color color);
};

}  // namespace assetgen
