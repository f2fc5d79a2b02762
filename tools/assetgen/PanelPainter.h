#pragma once

#include "tools/assetgen/AssetCatalog.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Palette.h"

namespace assetgen {

// Draws the seat panels of the match and what they carry: turn glow, timer bar, turn arrow, lives.
class PanelPainter {
public:
    static constexpr int kSeatPanelSize = 160;
    static constexpr SliceBorder kSeatPanelSlice{48, 48, 48, 48};
    static constexpr int kTurnGlowSize = 200;
    static constexpr SliceBorder kTurnGlowSlice{72, 72, 72, 72};
    static constexpr SliceBorder kTimerBarSlice{16, 15, 16, 15};

    static Canvas PaintSeatPanel(BoardColor color);
    static Canvas PaintTurnGlow();
    static Canvas PaintTimerBar();
    static Canvas PaintTurnArrow();
    static Canvas PaintLife(bool isFull);
};

}  // namespace assetgen
