#pragma once

#include "tools/assetgen/Canvas.h"

namespace assetgen {

// Draws the game's emblem: two dice over a golden medallion with a pawn of every colour in front.
// The name is drawn by the screens as text, so the emblem carries none.
class LogoPainter {
public:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 512;

    static Canvas Paint();
};

}  // namespace assetgen
