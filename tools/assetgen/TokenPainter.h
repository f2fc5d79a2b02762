#pragma once

#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Palette.h"

namespace assetgen {

// Draws the pawns, their highlight ring and the badge of a seat whose player left.
class TokenPainter {
public:
    static constexpr int kTokenSize = 96;
    static constexpr int kEffectSize = 128;

    static Canvas PaintToken(BoardColor color);
    static Canvas PaintActiveTokenEffect();
    static Canvas PaintLeftMarker(BoardColor color);
    // A pawn of the given height standing with the middle of its base at `foot`; other pictures
    // (the logo) reuse it.
    static void PaintPawn(Canvas& canvas, Vec2 foot, float height, Color color);
};

}  // namespace assetgen
