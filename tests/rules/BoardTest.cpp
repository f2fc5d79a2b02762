/*
 * Checks the board arithmetic with tables and with sweeps over every seat. A token's own position
 * runs from 0 in the yard over 1 to 51 on the track and 52 to 56 in its lane to 57 at home. Track
 * positions map to a ring of 52 squares shared by all seats, each seat starting 13 squares after
 * the one before. The sweeps compare the separate views of one square with each other: path point,
 * ring number and safety.
 */
#include "rules/Board.h"

#include <gtest/gtest.h>

#include <set>

namespace rules {
namespace {

struct GlobalPositionCase {
    int seat;
    int currentPos;
    int expected;
};

TEST(BoardTest, GlobalPositionWrapsRoundTheSharedTrack) {
    // The ring number is 13 * seat + position, less 52 once it exceeds 52. Seat 1 at 39 gives 52
    // and stays 52, and at 40 it gives 53 and becomes 1. Yard, lane, home and values out of range
    // are not on the ring and give -1.
    const GlobalPositionCase cases[] = {
        {0, 1, 1},   {3, 14, 1},  // offset 39 at 14 is 53 - 52, the same square as offset 0 at 1
        {0, 51, 51}, {1, 39, 52}, {1, 40, 1},  {2, 26, 52}, {3, 13, 52}, {3, 20, 7},  {1, 51, 12},
        {0, 0, -1},  {2, 52, -1}, {1, 56, -1}, {3, 57, -1}, {0, -3, -1}, {0, 60, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Board::GlobalPosition(c.seat, c.currentPos), c.expected)
            << "seat " << c.seat << " at " << c.currentPos;
    }
}

TEST(BoardTest, EverySeatPathHasFiftySevenPointsEndingInItsOwnLane) {
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        // 57 points are 51 on the main track and 6 in the lane. A position p stands on point p -
        // 1, since the yard has no point.
        const auto path = Board::SeatPath(seat);
        ASSERT_EQ(path.size(), 57u);
        EXPECT_EQ(path[0], (PathPoint{PathSegment::MainTrack, 13 * seat}));
        // currentPos 51 stands on path point 50: main point 13*s + 50, wrapped.
        EXPECT_EQ(path[Board::PathIndex(51)], (PathPoint{PathSegment::MainTrack, (13 * seat + 50) % 52}));
        EXPECT_EQ(path[Board::PathIndex(52)], (PathPoint{PathSegment::HomeLane, 0}));
        EXPECT_EQ(path[Board::PathIndex(57)], (PathPoint{PathSegment::HomeLane, 5}));
        std::set<int> mainPoints;
        for (const PathPoint& point : path) {
            if (point.segment == PathSegment::MainTrack) mainPoints.insert(point.index);
        }
        // Every main point but the one just before the seat's start square, which the seat turns away from.
        EXPECT_EQ(mainPoints.size(), 51u);
        EXPECT_EQ(mainPoints.count((13 * seat + 51) % 52), 0u);
    }
}

TEST(BoardTest, GlobalPositionStandsOnTheMainPointOfThePath) {
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        for (int position = 1; position <= Board::LAST_TRACK_POS; ++position) {
            const PathPoint point = Board::SeatPathPoint(seat, Board::PathIndex(position));
            // Ring numbers count from 1 and path points from 0, hence the 1 taken off.
            EXPECT_EQ(point.index, Board::GlobalPosition(seat, position) - 1) << "seat " << seat << " at " << position;
        }
    }
}

TEST(BoardTest, SafeSquaresAreTheSameSquaresForEverySeat) {
    for (int seat = 0; seat < Board::MAX_SEATS; ++seat) {
        for (int position = 1; position <= Board::LAST_TRACK_POS; ++position) {
            // This holds because the safe positions repeat every 13 squares, the distance between
            // two seats' starts: 1, 14, 27, 40 and 9, 22, 35, 48.
            EXPECT_EQ(Board::IsSafePosition(position),
                      Board::IsSafeGlobalPosition(Board::GlobalPosition(seat, position)))
                << "seat " << seat << " at " << position;
        }
    }
}

TEST(BoardTest, StopPointsAreTheEightSafeSquaresAndEverythingPastTheTrack) {
    std::set<int> stopPoints;
    // The sweep starts at 0 to show that the yard is not a safe position; code that skips safe
    // tokens has to deal with yard tokens in another way.
    for (int position = 0; position <= Board::END_POS; ++position) {
        if (Board::IsSafePosition(position)) stopPoints.insert(position);
    }
    EXPECT_EQ(stopPoints, (std::set<int>{1, 9, 14, 22, 27, 35, 40, 48, 52, 53, 54, 55, 56, 57}));
}

struct DestinationCase {
    int currentPos;
    int diceValue;
    int expected;
};

TEST(BoardTest, DestinationNeedsASixToLeaveTheYardAndAnExactRollHome) {
    // A result of -1 means that the token cannot make the move. From 54 a three lands on 57
    // exactly, while a four would need 58.
    const DestinationCase cases[] = {
        {0, 6, 1},   {0, 5, -1},  {0, 1, -1},                             // the yard opens only with a six, one step
        {1, 6, 7},   {45, 6, 51}, {48, 6, 54}, {51, 6, 57},               // track into lane and home
        {54, 3, 57}, {54, 4, -1}, {52, 6, -1}, {56, 1, 57}, {57, 1, -1},  // exact home, no overshoot
        {10, 0, -1}, {10, 7, -1}, {58, 1, -1}, {-1, 6, -1},               // nonsense in, nothing out
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Board::Destination(c.currentPos, c.diceValue), c.expected) << c.currentPos << " + " << c.diceValue;
    }
}

}  // namespace
}  // namespace rules
