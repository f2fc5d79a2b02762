#pragma once

#include "tools/assetgen/Canvas.h"

namespace assetgen {

// The finishes shared by buttons, panels and seat boards, so every raised or sunken surface is lit
// from the same side.
class Surfaces {
public:
    static void DropShadow(Canvas& canvas, const Shape& shape, float drop, float softness, float alpha = 0.35f);
    // A glossy face lit from above: lighter top, darker bottom, a thin bright rim.
    static void Raised(Canvas& canvas, const Shape& shape, Color color, bool withGloss = true);
    // A face with a thicker darker edge below it, as a pressable button; `depth` 0 is fully pressed.
    static void RaisedWithLip(Canvas& canvas, const Shape& shape, Color color, float depth, bool withGloss = true);
    // An inset field: light face with a soft shadow along its upper inside edge.
    static void Sunken(Canvas& canvas, const Shape& shape, Color face, Color border);
};

}  // namespace assetgen
