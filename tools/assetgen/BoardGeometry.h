#pragma once

#include "tools/assetgen/Vec2.h"

#include <array>

namespace assetgen {

// A square of the 15 x 15 board: column x from the left, row y from the top.
struct Cell {
    int x = 0;
    int y = 0;

    constexpr bool operator==(const Cell&) const = default;
};

// Where everything stands on the board. Board points are in cell units with (0, 0) at the board's
// top-left corner, so the centre of cell (x, y) is (x + 0.5, y + 0.5). Seat 0 sits bottom-left and
// play runs clockwise, seat 1 top-left, seat 2 top-right, seat 3 bottom-right; each seat's layout is
// seat 0's turned a quarter clockwise per seat, which keeps the four seats fair by construction.
class BoardGeometry {
public:
    static constexpr int kCells = 15;
    static constexpr int kSeats = 4;
    static constexpr int kTrackLength = 52;
    static constexpr int kSquaresPerSeat = 13;
    static constexpr int kLaneLength = 5;
    static constexpr int kTokensPerSeat = 4;
    static constexpr int kYardCells = 6;
    static constexpr float kDesignBoardSize = 1000.0f;

    // The shared track in the direction of play, index 0 being seat 0's start square.
    static const std::array<Cell, kTrackLength>& Track();
    static int StartIndex(int seat) { return kSquaresPerSeat * seat; }
    // Start squares and the squares eight further on, where no token can be captured.
    static bool IsSafe(int trackIndex);
    // The last track square of a seat before it turns into its home lane.
    static int LaneEntryIndex(int seat);
    static std::array<Cell, kLaneLength> Lane(int seat);
    static Vec2 HomePoint(int seat);
    // The three corners of the seat's triangle in the centre 3 x 3, the first two on the outside.
    static std::array<Vec2, 3> HomeTriangle(int seat);
    static Cell YardTopLeft(int seat);
    // Centres of the four token circles in the yard, in reading order.
    static std::array<Vec2, kTokensPerSeat> YardSpots(int seat);

    static Vec2 CentreOf(Cell cell) { return {static_cast<float>(cell.x) + 0.5f, static_cast<float>(cell.y) + 0.5f}; }
    // A board point in the design space of the board node: pixels from the board's centre, y up.
    static Vec2 ToDesign(Vec2 boardPoint);
    // Drawing layer of a token standing at a board point: lower rows draw over higher ones.
    static int DrawingLayer(Vec2 boardPoint);
    static Vec2 TurnedForSeat(Vec2 boardPoint, int seat);
    static Cell TurnedForSeat(Cell cell, int seat);
};

}  // namespace assetgen
