/*
 * Checks the board's geometry against coordinates written out by hand: the 52-square track, each
 * seat's start, lane, home and yard, the safe squares, and the conversion to design units and
 * drawing layers. Cells are counted from the top left with y growing downwards, and points are
 * measured in cells, so the centre of cell (6, 13) is (6.5, 13.5). The seat tests run once per
 * SeatCase, and the cases are listed after them. Besides comparing with the table, several tests
 * check relations such as neighbouring squares and distinct spots, which would also expose a
 * mistake in the table.
 */
#include "tools/assetgen/BoardGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace assetgen {
namespace {

// The track written out square by square in the direction of play, independently of the rotation
// the generator builds it with.
const std::vector<Cell> kExpectedTrack{
    {6, 13}, {6, 12}, {6, 11}, {6, 10}, {6, 9}, {5, 8}, {4, 8},  {3, 8},  {2, 8},  {1, 8},  {0, 8},  {0, 7},  {0, 6},
    {1, 6},  {2, 6},  {3, 6},  {4, 6},  {5, 6}, {6, 5}, {6, 4},  {6, 3},  {6, 2},  {6, 1},  {6, 0},  {7, 0},  {8, 0},
    {8, 1},  {8, 2},  {8, 3},  {8, 4},  {8, 5}, {9, 6}, {10, 6}, {11, 6}, {12, 6}, {13, 6}, {14, 6}, {14, 7}, {14, 8},
    {13, 8}, {12, 8}, {11, 8}, {10, 8}, {9, 8}, {8, 9}, {8, 10}, {8, 11}, {8, 12}, {8, 13}, {8, 14}, {7, 14}, {6, 14},
};

// The cross product tells which side of an edge the point lies on. Three equal signs mean inside,
// whichever way round the corners are listed. A point exactly on an edge gives zero and counts as
// outside.
bool IsInsideTriangle(Vec2 point, const std::array<Vec2, 3>& corners) {
    auto side = [](Vec2 a, Vec2 b, Vec2 p) { return (b - a).Cross(p - a); };
    float d1 = side(corners[0], corners[1], point), d2 = side(corners[1], corners[2], point),
          d3 = side(corners[2], corners[0], point);
    return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

TEST(BoardGeometryTest, TrackFollowsTheDirectionOfPlaySquareBySquare) {
    // Has to stop the test on a mismatch, because the loop indexes the track by the length of the
    // expected list.
    ASSERT_EQ(BoardGeometry::Track().size(), kExpectedTrack.size());
    for (std::size_t i = 0; i < kExpectedTrack.size(); ++i) {
        EXPECT_EQ(BoardGeometry::Track()[i], kExpectedTrack[i]) << "track index " << i;
    }
}

TEST(BoardGeometryTest, EveryTrackSquareTouchesThePreviousOneIncludingTheWrap) {
    const auto& track = BoardGeometry::Track();
    std::set<std::pair<int, int>> distinct;
    for (std::size_t i = 0; i < track.size(); ++i) {
        // Adding the size before taking 1 away keeps the unsigned index from wrapping below zero:
        // for i = 0 this gives 51, the square {6, 14} that closes the ring next to {6, 13}.
        const Cell& previous = track[(i + track.size() - 1) % track.size()];
        // Takes the larger of the two offsets, so a diagonal step counts as 1. The track needs
        // that at its inner corners, such as {6, 9} to {5, 8}.
        int reach = std::max(std::abs(track[i].x - previous.x), std::abs(track[i].y - previous.y));
        EXPECT_EQ(reach, 1) << "track index " << i;
        distinct.insert({track[i].x, track[i].y});
    }
    // Steps of one square alone would also allow a track that runs back over itself.
    EXPECT_EQ(distinct.size(), track.size());
}

// Expected values for one seat. The cases below fill it by position, so the order of the fields
// matters.
struct SeatCase {
    int seat;
    int startIndex;
    Cell start;
    // The track square from which the seat's lane branches off, two squares before its start: 13 -
    // 2 = 11 for seat 1, and 50 for seat 0 because the track wraps.
    int laneEntryIndex;
    std::array<Cell, 5> lane;
    Cell yardTopLeft;
};

class SeatGeometryTest : public testing::TestWithParam<SeatCase> {};

TEST_P(SeatGeometryTest, StartSquareLaneAndYardSitWhereTheSeatIs) {
    const SeatCase& seat = GetParam();
    EXPECT_EQ(BoardGeometry::StartIndex(seat.seat), seat.startIndex);
    EXPECT_EQ(BoardGeometry::Track()[static_cast<std::size_t>(seat.startIndex)], seat.start);
    EXPECT_EQ(BoardGeometry::LaneEntryIndex(seat.seat), seat.laneEntryIndex);
    EXPECT_EQ(BoardGeometry::Lane(seat.seat), seat.lane);
    EXPECT_EQ(BoardGeometry::YardTopLeft(seat.seat), seat.yardTopLeft);

    Cell entry = BoardGeometry::Track()[static_cast<std::size_t>(seat.laneEntryIndex)];
    Cell first = seat.lane[0];
    // The sum of both offsets is 1 only for squares that share an edge; a diagonal neighbour gives
    // 2. For seat 0 the entry is {7, 14} and the lane begins at {7, 13}.
    EXPECT_EQ(std::abs(entry.x - first.x) + std::abs(entry.y - first.y), 1)
        << "the lane starts beside its entry square";
    for (std::size_t i = 1; i < seat.lane.size(); ++i) {
        EXPECT_EQ(std::abs(seat.lane[i].x - seat.lane[i - 1].x) + std::abs(seat.lane[i].y - seat.lane[i - 1].y), 1);
    }
}

TEST_P(SeatGeometryTest, HomePointLiesInTheSeatsTriangleNextToTheLastLaneSquare) {
    const SeatCase& seat = GetParam();
    Vec2 home = BoardGeometry::HomePoint(seat.seat);
    EXPECT_TRUE(IsInsideTriangle(home, BoardGeometry::HomeTriangle(seat.seat)));
    Vec2 lastLane = BoardGeometry::CentreOf(seat.lane[4]);
    // Lengths are in cells, so 1.0 is one full step from the centre of the last lane square.
    EXPECT_NEAR((home - lastLane).Length(), 1.0f, 1e-4f) << "a token steps from the lane straight onto its home";
}

TEST_P(SeatGeometryTest, YardSpotsLieOnTheYardsInnerSquare) {
    const SeatCase& seat = GetParam();
    // Skips the yard's margin of one cell. Seat 0's yard starts at (0, 9), so its spots must lie
    // strictly between 1 and 5 across and between 10 and 14 down.
    float left = static_cast<float>(seat.yardTopLeft.x) + 1.0f, top = static_cast<float>(seat.yardTopLeft.y) + 1.0f;
    std::set<std::pair<float, float>> distinct;
    for (Vec2 spot : BoardGeometry::YardSpots(seat.seat)) {
        EXPECT_GT(spot.x, left);
        EXPECT_LT(spot.x, left + 4.0f);
        EXPECT_GT(spot.y, top);
        EXPECT_LT(spot.y, top + 4.0f);
        distinct.insert({spot.x, spot.y});
    }
    EXPECT_EQ(distinct.size(), 4u);
}

// Each seat is the previous one turned a quarter, (x, y) to (14 - y, x), and starts 52 / 4 = 13
// squares further on: {6, 13} becomes {1, 6}, then {8, 1}, then {13, 8}.
INSTANTIATE_TEST_SUITE_P(
    Seats, SeatGeometryTest,
    testing::Values(SeatCase{0, 0, {6, 13}, 50, {{{7, 13}, {7, 12}, {7, 11}, {7, 10}, {7, 9}}}, {0, 9}},
                    SeatCase{1, 13, {1, 6}, 11, {{{1, 7}, {2, 7}, {3, 7}, {4, 7}, {5, 7}}}, {0, 0}},
                    SeatCase{2, 26, {8, 1}, 24, {{{7, 1}, {7, 2}, {7, 3}, {7, 4}, {7, 5}}}, {9, 0}},
                    SeatCase{3, 39, {13, 8}, 37, {{{13, 7}, {12, 7}, {11, 7}, {10, 7}, {9, 7}}}, {9, 9}}),
    [](const testing::TestParamInfo<SeatCase>& info) { return "Seat" + std::to_string(info.param.seat); });

TEST(BoardGeometryTest, SafeSquaresAreTheStartsAndTheSquaresEightAfterThem) {
    std::set<int> safe;
    for (int index = 0; index < BoardGeometry::kTrackLength; ++index) {
        if (BoardGeometry::IsSafe(index)) safe.insert(index);
    }
    EXPECT_EQ(safe, (std::set<int>{0, 8, 13, 21, 26, 34, 39, 47}));
}

TEST(BoardGeometryTest, DesignPositionsAreCellCentresFromTheBoardCentreWithYUp) {
    struct Case {
        Vec2 boardPoint;
        Vec2 design;
    };
    const float cell = 1000.0f / 15.0f;
    // The board is 1000 units wide with its origin in the middle. Point (6.5, 13.5) is one cell
    // left of the centre and six below it, which gives about (-66.67, -400).
    for (const Case& c : {Case{{7.5f, 7.5f}, {0, 0}}, Case{{6.5f, 13.5f}, {-cell, -6 * cell}},
                          Case{{0.0f, 0.0f}, {-500, 500}}, Case{{15.0f, 15.0f}, {500, -500}}}) {
        Vec2 design = BoardGeometry::ToDesign(c.boardPoint);
        EXPECT_NEAR(design.x, c.design.x, 1e-3f);
        EXPECT_NEAR(design.y, c.design.y, 1e-3f);
    }
}

TEST(BoardGeometryTest, LowerRowsGetHigherDrawingLayers) {
    // The layer is 100 plus the row, with the fraction of y dropped: 0.5 gives 100 and 14.5 gives
    // 114.
    EXPECT_EQ(BoardGeometry::DrawingLayer({6.5f, 0.5f}), 100);
    EXPECT_EQ(BoardGeometry::DrawingLayer({6.5f, 14.5f}), 114);
    EXPECT_LT(BoardGeometry::DrawingLayer({3.5f, 6.5f}), BoardGeometry::DrawingLayer({3.5f, 8.5f}));
}

}  // namespace
}  // namespace assetgen
