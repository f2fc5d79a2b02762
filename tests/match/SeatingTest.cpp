/*
 * Starts an offline match for several player counts and chosen colours and checks how the seats
 * are filled. A table gives the expected colour, board offset, name and id for each occupied seat,
 * and the test compares them with the player data, the panel, the token and dice pictures, and the
 * first turn. The user is always on seat 0, and the colours follow from his choice.
 */
#include "MatchFixture.h"

#include <string>
#include <vector>

namespace {

struct SeatExpectation {
    int seat;
    BoardColors color;
    // Thirteen for each seat step, so seat 2 has 2 * 13 = 26 even when seat 1 is empty.
    int globalValue;
    const char* userName;
    const char* userId;
};

// Colours run red, blue, yellow, green and round again, starting from the user's choice on seat 0.
// With yellow chosen, seat 2 is two steps on, past green, and gets red. Two players sit opposite
// each other on seats 0 and 2. Computer names and ids count the computer players, not the seats,
// so seat 2 is then CPU_1 with "-99".
struct SeatingCase {
    const char* name;
    int players;
    BoardColors chosen;
    std::vector<SeatExpectation> seats;
    std::vector<int> removedSeats;
    // The first occupied seat after the user's: 1 as a rule, 2 when two players leave seat 1
    // empty.
    int firstTurnSeat;
};

const std::vector<SeatingCase>& SeatingCases() {
    static const std::vector<SeatingCase> cases = {
        {"FourChoosingRed",
         4,
         BoardColors::RED,
         {{0, BoardColors::RED, 0, "You", ""},
          {1, BoardColors::BLUE, 13, "CPU_1", "-99"},
          {2, BoardColors::YELLOW, 26, "CPU_2", "-98"},
          {3, BoardColors::GREEN, 39, "CPU_3", "-97"}},
         {},
         1},
        {"TwoChoosingYellow",
         2,
         BoardColors::YELLOW,
         {{0, BoardColors::YELLOW, 0, "You", ""}, {2, BoardColors::RED, 26, "CPU_1", "-99"}},
         {1, 3},
         2},
        {"ThreeChoosingGreen",
         3,
         BoardColors::GREEN,
         {{0, BoardColors::GREEN, 0, "You", ""},
          {1, BoardColors::RED, 13, "CPU_1", "-99"},
          {2, BoardColors::BLUE, 26, "CPU_2", "-98"}},
         {3},
         1},
        {"FourChoosingBlue",
         4,
         BoardColors::BLUE,
         {{0, BoardColors::BLUE, 0, "You", ""},
          {1, BoardColors::YELLOW, 13, "CPU_1", "-99"},
          {2, BoardColors::GREEN, 26, "CPU_2", "-98"},
          {3, BoardColors::RED, 39, "CPU_3", "-97"}},
         {},
         1},
    };
    return cases;
}

class SeatingTest : public MatchFixture, public ::testing::WithParamInterface<SeatingCase> {};

TEST_P(SeatingTest, SeatsEveryParticipantInColourOrderAroundTheBoard) {
    const SeatingCase& expected = GetParam();
    Start(expected.players, expected.chosen);
    std::string chosenName(BoardColorName(expected.chosen));
    EXPECT_EQ(PictureOf(environment->Engine().GetStage().Find("BoardRoot/board")), "Boards/" + chosenName);
    for (const SeatExpectation& seat : expected.seats) {
        // Adds the seat to any failure message inside the loop, where the checks look alike for
        // all seats.
        SCOPED_TRACE("seat " + std::to_string(seat.seat));
        PlayerScript& player = Seat(seat.seat);
        std::string color(BoardColorName(seat.color));
        EXPECT_EQ(player.GetPlayerData().boardColor, seat.color);
        EXPECT_EQ(player.GetGlobalValue(), seat.globalValue);
        EXPECT_EQ(player.GetPlayerData().userName, seat.userName);
        EXPECT_EQ(player.GetPlayerData().userId, seat.userId);
        EXPECT_EQ(TextOf(player.GetPlayerUI()->Find("UserName")), seat.userName);
        EXPECT_EQ(PictureOf(player.GetPlayerUI()->Find("Bg")), "Panels/" + color);
        EXPECT_EQ(PictureOf(Token(seat.seat, 0).GetNode().Find("Token")), "Tokens/" + color);
        EXPECT_EQ(PictureOf(&Dice(seat.seat).GetNode()), "Dices/" + color + "Dice/1");
        EXPECT_EQ(player.GetWayPoint().size(), 57u);
        for (int tokenId = 0; tokenId < 4; ++tokenId) EXPECT_EQ(Pos(seat.seat, tokenId), 0);
    }
    // An empty seat stays in the list as a null entry, so indexes keep matching seat numbers and
    // callers have to check for null.
    for (int removed : expected.removedSeats)
        EXPECT_EQ(manager->GetAllPlayers()[static_cast<std::size_t>(removed)], nullptr);
    EXPECT_EQ(static_cast<int>(Match().playerDetails.size()), expected.players);
    EXPECT_TRUE(Match().winnersList.empty());
    // Has to be an ASSERT, because front() on an empty list of turns is undefined.
    ASSERT_TRUE(RunUntilNextTurn(1.0));
    EXPECT_EQ(log.turns.front(), expected.firstTurnSeat);
}

INSTANTIATE_TEST_SUITE_P(Seating, SeatingTest, ::testing::ValuesIn(SeatingCases()),
                         [](const ::testing::TestParamInfo<SeatingCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
