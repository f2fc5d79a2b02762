#pragma once

#include "tools/assetgen/BoardGeometry.h"
#include "tools/assetgen/Canvas.h"
#include "tools/assetgen/Palette.h"

namespace assetgen {

// Draws the board whose seat 0 has the given colour, the other seats following in colour order.
// The 15 x 15 grid fills the whole picture so that the waypoints, laid out on a 1000-pixel board,
// land on its cells whatever size the board is drawn at.
class BoardPainter {
public:
    static constexpr int kPictureSize = 1024;
    // The frame picture is drawn behind the board, centred and this much larger than it.
    static constexpr int kFramePictureSize = 1152;

    explicit BoardPainter(BoardColor seatZeroColor);

    Canvas PaintBoard();
    static Canvas PaintFrame();

private:
    Color SeatColor(int seat) const { return Palette::Of(Palette::Following(seatZeroColor_, seat)); }
    Vec2 ToPixels(Vec2 boardPoint) const { return boardPoint * cellSize_; }
    Shape CellShape(Cell cell, float inset) const;
    void PaintCell(Cell cell, Color color);
    void PaintTrack();
    void PaintLanes();
    void PaintYard(int seat);
    void PaintCentre();
    void PaintSafeMarks();
    void PaintStartArrow(int seat);
    void PaintLaneEntryArrow(int seat);
    void PaintEdge();

    BoardColor seatZeroColor_;
    float cellSize_;
    Canvas canvas_;
};

}  // namespace assetgen
