/*
 * Checks how tokens are gathered into stacks for display. A seat and its local position become a
 * key, equal keys make one group, and the group carries the direction its square is laid in. The
 * first two tests pin the key and the direction by themselves, and the last runs a whole table
 * through both.
 */
#include "rules/StackLayout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "TableBuilder.h"

namespace rules {
namespace {

using ::testing::ElementsAreArray;

// On the track the key is the local position plus 13 per seat, wrapped at 52: seat 3 at 14 gives
// 14 + 39 - 52 = 1. From 52 on it is 100 plus 13 per seat plus the position, so seat 2 at 55 gives
// 181 and cannot meet a track key.
TEST(StackLayoutTest, KeysAreGlobalSquaresOnTheTrackAndPerSeatNumbersPastIt) {
    const struct {
        int seat;
        int currentPos;
        int key;
        bool isHorizontal;
    } cases[] = {
        {0, 0, -1, false},   {0, 1, 1, true},    {3, 14, 1, true},    {0, 6, 6, false},
        {1, 39, 52, true},   {2, 20, 46, true},  {0, 52, 152, true},  {0, 57, 157, true},
        {1, 52, 165, false}, {2, 55, 181, true}, {3, 57, 196, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StackLayout::StackKey(c.seat, c.currentPos), c.key) << c.seat << " at " << c.currentPos;
        // The yard's key of -1 names no square, so no direction is checked for it.
        if (c.key >= 0) {
            EXPECT_EQ(StackLayout::IsHorizontal(c.seat, c.currentPos), c.isHorizontal)
                << c.seat << " at " << c.currentPos;
        }
    }
}

TEST(StackLayoutTest, HorizontalTrackStretchesAreTheOnesTheBoardLaysAcross) {
    const int horizontal[] = {1,  2,  3,  4,  5,  11, 12, 13, 19, 20, 21, 22, 23, 24, 26,
                              27, 28, 29, 30, 31, 37, 38, 39, 45, 46, 47, 48, 49, 50, 52};
    for (int square = 1; square <= Board::TOTAL_GLOBAL_POS; ++square) {
        const bool expected = std::find(std::begin(horizontal), std::end(horizontal), square) != std::end(horizontal);
        EXPECT_EQ(StackLayout::IsHorizontal(0, square), expected) << "square " << square;
    }
}

TEST(StackLayoutTest, TokensSharingASquareFormOneGroupInWalkingOrder) {
    // Global 9 (safe) holds four colours, seat 0 has two lane tokens on 53 and one token on 16, seat 3 a
    // stack of two on local 30 (global 17); the yard is left out.
    const TableState table = MakeTable(
        4, {{0, 0, 9}, {0, 1, 53}, {0, 2, 16}, {0, 3, 53}, {1, 0, 48}, {2, 1, 35}, {3, 0, 30}, {3, 1, 30}, {3, 2, 22}});
    // Groups come in the order their first token is met, not by key, hence 153 before 16. A lone
    // token still gets a group.
    const StackGroupList groups = StackLayout::GroupTokens(table);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].key, 9);
    EXPECT_THAT(groups[0].tokens, ElementsAreArray<TokenRef>({{0, 0}, {1, 0}, {2, 1}, {3, 2}}));
    EXPECT_FALSE(groups[0].isOnHorizontalLane);
    EXPECT_EQ(groups[1].key, 153);
    EXPECT_THAT(groups[1].tokens, ElementsAreArray<TokenRef>({{0, 1}, {0, 3}}));
    EXPECT_TRUE(groups[1].isOnHorizontalLane);
    EXPECT_EQ(groups[2].key, 16);
    EXPECT_THAT(groups[2].tokens, ElementsAreArray<TokenRef>({{0, 2}}));
    EXPECT_EQ(groups[3].key, 17);
    EXPECT_THAT(groups[3].tokens, ElementsAreArray<TokenRef>({{3, 0}, {3, 1}}));
    EXPECT_FALSE(groups[3].isOnHorizontalLane);
}

}  // namespace
}  // namespace rules
