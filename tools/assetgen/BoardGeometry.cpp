#include "tools/assetgen/BoardGeometry.h"

#include <algorithm>
#include <cmath>

namespace assetgen {
namespace {

constexpr float kBoardCentre = BoardGeometry::kCells / 2.0f;

// Seat 0's quarter of the track: its start square up the left column of the bottom arm, across the
// lower row of the left arm and round to the top row of that arm, whose end is seat 1's start.
constexpr std::array<Cell, BoardGeometry::kSquaresPerSeat> kSeatZeroQuarter{{
    {6, 13},
    {6, 12},
    {6, 11},
    {6, 10},
    {6, 9},
    {5, 8},
    {4, 8},
    {3, 8},
    {2, 8},
    {1, 8},
    {0, 8},
    {0, 7},
    {0, 6},
}};

std::array<Cell, BoardGeometry::kTrackLength> BuildTrack() {
    std::array<Cell, BoardGeometry::kTrackLength> track{};
    for (int seat = 0; seat < BoardGeometry::kSeats; ++seat) {
        for (int i = 0; i < BoardGeometry::kSquaresPerSeat; ++i) {
            track[static_cast<std::size_t>(seat * BoardGeometry::kSquaresPerSeat + i)] =
                BoardGeometry::TurnedForSeat(kSeatZeroQuarter[static_cast<std::size_t>(i)], seat);
        }
    }
    return track;
}

}  // namespace

const std::array<Cell, BoardGeometry::kTrackLength>& BoardGeometry::Track() {
    static const std::array<Cell, kTrackLength> track = BuildTrack();
    return track;
}

bool BoardGeometry::IsSafe(int trackIndex) {
    int offset = ((trackIndex % kSquaresPerSeat) + kSquaresPerSeat) % kSquaresPerSeat;
    return offset == 0 || offset == 8;
}

int BoardGeometry::LaneEntryIndex(int seat) { return (StartIndex(seat) + kTrackLength - 2) % kTrackLength; }

std::array<Cell, BoardGeometry::kLaneLength> BoardGeometry::Lane(int seat) {
    std::array<Cell, kLaneLength> lane{};
    for (int i = 0; i < kLaneLength; ++i) lane[static_cast<std::size_t>(i)] = TurnedForSeat(Cell{7, 13 - i}, seat);
    return lane;
}

Vec2 BoardGeometry::HomePoint(int seat) { return TurnedForSeat(Vec2{kBoardCentre, kBoardCentre + 1.0f}, seat); }

std::array<Vec2, 3> BoardGeometry::HomeTriangle(int seat) {
    return {TurnedForSeat(Vec2{6.0f, 9.0f}, seat), TurnedForSeat(Vec2{9.0f, 9.0f}, seat),
            Vec2{kBoardCentre, kBoardCentre}};
}

Cell BoardGeometry::YardTopLeft(int seat) {
    static constexpr std::array<Cell, kSeats> kCorners{{{0, 9}, {0, 0}, {9, 0}, {9, 9}}};
    return kCorners[static_cast<std::size_t>(seat)];
}

std::array<Vec2, BoardGeometry::kTokensPerSeat> BoardGeometry::YardSpots(int seat) {
    Cell corner = YardTopLeft(seat);
    Vec2 origin{static_cast<float>(corner.x), static_cast<float>(corner.y)};
    return {origin + Vec2{2.0f, 2.0f}, origin + Vec2{4.0f, 2.0f}, origin + Vec2{2.0f, 4.0f}, origin + Vec2{4.0f, 4.0f}};
}

Vec2 BoardGeometry::ToDesign(Vec2 boardPoint) {
    float cellSize = kDesignBoardSize / kCells;
    return {(boardPoint.x - kBoardCentre) * cellSize, (kBoardCentre - boardPoint.y) * cellSize};
}

int BoardGeometry::DrawingLayer(Vec2 boardPoint) {
    return 100 + std::clamp(static_cast<int>(std::floor(boardPoint.y)), 0, kCells - 1);
}

Vec2 BoardGeometry::TurnedForSeat(Vec2 boardPoint, int seat) {
    Vec2 local = boardPoint - Vec2{kBoardCentre, kBoardCentre};
    for (int i = 0; i < seat; ++i) local = {-local.y, local.x};
    return local + Vec2{kBoardCentre, kBoardCentre};
}

Cell BoardGeometry::TurnedForSeat(Cell cell, int seat) {
    Vec2 turned = TurnedForSeat(CentreOf(cell), seat);
    return {static_cast<int>(std::floor(turned.x)), static_cast<int>(std::floor(turned.y))};
}

}  // namespace assetgen
