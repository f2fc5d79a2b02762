// The client's practice match scene and the game server's table play one seeded sequence of rolls and
// choices side by side; after every move both must show the same board and give the turn to the same seat.
#include "MatchFixture.h"
#include "match/TokenChoiceSource.h"
#include "rules/Board.h"
#include "rules/SeededRandomSource.h"
#include "tests/gameserver/GameWorld.h"
#include "tests/gameserver/MatchDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace {

using server::game::testing::GameWorld;

constexpr int SEATS = rules::Board::MAX_SEATS;
constexpr int TOKENS = rules::Board::TOTAL_TOKENS;
// Far more turns than a match takes to its first finish.
constexpr std::size_t SCRIPT_TURNS = 3000;

// Seat-local positions by seat, in the client's seat numbering; -1 for a seat nobody sits at.
using Positions = std::array<std::array<int, TOKENS>, SEATS>;

std::string Describe(const Positions& board) {
    std::string text;
    for (int seat = 0; seat < SEATS; ++seat) {
        if (board[seat][0] < 0) continue;
        text += " seat " + std::to_string(seat) + ":";
        for (int position : board[seat]) text += " " + std::to_string(position);
    }
    return text;
}

// Faces 1 to 6, a six twice as likely as any other face, so that tokens leave their yards often.
std::vector<int> SeededFaces(std::uint64_t seed) {
    rules::SeededRandomSource random(seed);
    std::vector<int> faces;
    for (std::size_t turn = 0; turn < SCRIPT_TURNS; ++turn) faces.push_back(std::min(6, 1 + random.NextBelow(7)));
    return faces;
}

// The script's roll for every turn in turn order, whichever seat rolls it: both sides must take the same
// turns to roll the same faces.
class TurnOrderDice final : public DiceSource {
public:
    explicit TurnOrderDice(const std::vector<int>& faces) : faces_(faces) {}
    std::optional<DiceNumber> NextRoll(const PlayerScript&) override {
        if (next_ >= faces_.size()) return std::nullopt;
        return static_cast<DiceNumber>(faces_[next_++] - 1);
    }

private:
    const std::vector<int>& faces_;
    std::size_t next_ = 0;
};

// The seeded choice among the offered tokens: one of the squares they stand on, and there the lowest id,
// which is the token either side moves when the choice is forced.
class SeededChoices final : public TokenChoiceSource {
public:
    explicit SeededChoices(std::uint64_t seed) : random_(seed) {}
    std::optional<int> NextChoice(const PlayerScript& player, const std::vector<int>& offeredTokenIds) override {
        offered = offeredTokenIds;
        std::vector<int> options;
        std::vector<int> squares;
        for (int tokenId : offeredTokenIds) {
            const int position = player.GetAllTokens()[static_cast<std::size_t>(tokenId)]->GetCurrentPos();
            if (std::find(squares.begin(), squares.end(), position) != squares.end()) continue;
            squares.push_back(position);
            options.push_back(tokenId);
        }
        last = options[static_cast<std::size_t>(random_.NextBelow(static_cast<int>(options.size())))];
        return last;
    }

    // What the turn under way offered, and the token chosen if it offered any.
    std::vector<int> offered;
    std::optional<int> last;

private:
    rules::SeededRandomSource random_;
};

// A table of the game server with every seat taken by a person, played by the test through the lobby as
// the clients would, on virtual time.
class ServerTable {
public:
    struct Seat {
        server::game::PlayerIdentity identity;
        server::game::ConnectionId connection = 0;
        int boardSeat = 0;
    };

    ServerTable(int players, const std::vector<int>& faces) {
        for (int face : faces) world.Dice().Queue({face});
        for (int i = 0; i < players; ++i) {
            Seat seat;
            seat.identity = world.Account("Player" + std::to_string(i), 100000);
            seat.connection = world.Connect(seat.identity);
            seats_.push_back(seat);
        }
        const std::string room = "classic-" + std::to_string(players) + "-10";
        for (const Seat& seat : seats_)
            world.Send(seat.connection, "joinRoom", GameWorld::JoinRoom(seat.identity, room, players, "10.00"));
        server::game::Table* table = world.Lobby().TableOf(seats_[0].identity.accountId);
        if (!table || table->Phase() != server::game::TablePhase::Running) return;
        tableId_ = table->Terms().tableId;
        // The report lists the seats in the table's order; the board seat of each is the table's to say.
        const nlohmann::json report = Report();
        std::vector<Seat> ordered;
        for (std::size_t i = 0; i < report.size(); ++i) {
            for (Seat seat : seats_) {
                if (report[i].at("userId") != std::to_string(seat.identity.accountId)) continue;
                seat.boardSeat = table->BoardSeat(static_cast<int>(i));
                ordered.push_back(seat);
            }
        }
        seats_ = ordered;
    }

    bool IsRunning() { return !tableId_.empty() && seats_.size() == Report().size(); }

    // The latest report the first seat received: the board as the server tells it to every client.
    nlohmann::json Report() {
        return server::game::testing::LatestReport(world.Channel(), seats_[0].connection).value_or(nlohmann::json());
    }
    // The report's index of the seat on turn, or -1 once the match is decided.
    int ReportSeatOnTurn() {
        const nlohmann::json report = Report();
        for (std::size_t i = 0; i < report.size(); ++i) {
            if (report[i].at("isturn") == true) return static_cast<int>(i);
        }
        return -1;
    }
    int BoardSeatOnTurn() {
        const int seat = ReportSeatOnTurn();
        return seat < 0 ? -1 : seats_[static_cast<std::size_t>(seat)].boardSeat;
    }
    int AnnouncedFace() {
        const int seat = ReportSeatOnTurn();
        return seat < 0 ? 0 : Report()[static_cast<std::size_t>(seat)].at("nextturndice").get<int>();
    }
    bool HasWinner() { return server::game::testing::Winner(Report()) != nullptr; }

    // Seat-local positions by board seat.
    Positions Board() {
        Positions board;
        for (auto& seat : board) seat.fill(-1);
        const nlohmann::json report = Report();
        for (std::size_t i = 0; i < report.size() && i < seats_.size(); ++i) {
            for (const nlohmann::json& token : report[i].at("fourToken")) {
                board[static_cast<std::size_t>(seats_[i].boardSeat)][token.at("tokenIndex").get<std::size_t>()] =
                    token.at("position").get<int>();
            }
        }
        return board;
    }

    // The seat on turn rolls and, when the roll offered a token, moves it; then the next turn begins.
    void PlayTurn(std::optional<int> tokenId) {
        const Seat& seat = seats_[static_cast<std::size_t>(ReportSeatOnTurn())];
        world.Send(seat.connection, "diceRoll", GameWorld::DiceRoll(seat.identity, tableId_, AnnouncedFace()));
        if (tokenId) world.Send(seat.connection, "moveToken", GameWorld::MoveToken(seat.identity, tableId_, *tokenId));
        world.Advance(world.Settings().turnPause + std::chrono::milliseconds(1));
    }

    std::size_t Refusals() {
        std::size_t refusals = 0;
        for (const Seat& seat : seats_) refusals += world.Channel().CountOf(seat.connection, "requestRefused");
        return refusals;
    }

    GameWorld world;

private:
    std::vector<Seat> seats_;
    std::string tableId_;
};

// What the played sequences went through, read off the boards alone.
struct Coverage {
    int captures = 0;
    int sharedSquares = 0;
    int stacks = 0;
    int tokensHome = 0;
    int overshootsRefused = 0;
    int extraTurns = 0;
    int fruitlessRolls = 0;
};

// Seeded matches per seat count; together their sequences hold every kind of move many times over.
constexpr std::uint64_t MATCHES = 6;

class BoardAgreementTest : public MatchFixture, public ::testing::WithParamInterface<int> {
protected:
    // One seeded match on both sides until the server has a winner; fails at the first disagreement.
    void PlayMatch(int players, std::uint64_t seed) {
        const std::vector<int> faces = SeededFaces(seed);
        TurnOrderDice clientDice(faces);
        SeededChoices choices(seed);
        ServerTable server(players, faces);
        ASSERT_TRUE(server.IsRunning()) << "the server's match did not start";
        log = TurnLog{};
        Start(players, BoardColors::BLUE, false);
        // The match stops before the prepared rolls and choices go, whichever way this ends.
        struct Detach {
            InGameManager* match;
            ~Detach() {
                match->StopGame();
                match->SetDiceSource(nullptr);
                match->SetChoiceSource(nullptr);
            }
        } detach{manager};
        manager->SetAutoPlay(true);
        manager->SetDiceSource(&clientDice);
        manager->SetChoiceSource(&choices);
        ASSERT_TRUE(RunUntilNextTurn());
        rotation = (log.turns.front() - server.BoardSeatOnTurn() + SEATS) % SEATS;
        ASSERT_EQ(InClientSeats(server.Board()), ClientBoard());

        for (std::size_t turn = 0; turn < faces.size(); ++turn) {
            SCOPED_TRACE("turn " + std::to_string(turn) + ", seat " + std::to_string(log.turns[turn]) + " rolls " +
                         std::to_string(faces[turn]));
            ASSERT_EQ(ClientSeat(server.BoardSeatOnTurn()), log.turns[turn]) << "both sides give the turn to one seat";
            ASSERT_EQ(server.AnnouncedFace(), faces[turn]);
            const Positions before = ClientBoard();
            choices.offered.clear();
            choices.last.reset();
            ASSERT_TRUE(RunUntil([&] { return log.turns.size() > turn + 1; }, 30, 0.05))
                << "the client's turn never ended";
            ASSERT_EQ(log.rolls.size(), turn + 1);
            ASSERT_EQ(ToNumber(log.rolls[turn].value) + 1, faces[turn]);
            server.PlayTurn(choices.last);
            ASSERT_EQ(server.Refusals(), 0u) << "the server refused the move of token " << choices.last.value_or(-1);
            const Positions client = ClientBoard();
            const Positions onServer = InClientSeats(server.Board());
            ASSERT_EQ(client, onServer) << "token " << choices.last.value_or(-1)
                                        << " moved\nclient:" << Describe(client) << "\nserver:" << Describe(onServer)
                                        << "\nbefore:" << Describe(before);
            const bool isDecided = server.HasWinner();
            const int nextSeat = isDecided ? -1 : ClientSeat(server.BoardSeatOnTurn());
            Count(before, client, {log.turns[turn], faces[turn], choices.offered, choices.last, nextSeat});
            if (isDecided) return;
        }
        FAIL() << "the script ran out before a seat finished";
    }

    Positions ClientBoard() const {
        Positions board;
        for (auto& seat : board) seat.fill(-1);
        const rules::TableState table = manager->TableSnapshot();
        for (int seat = 0; seat < SEATS; ++seat) {
            if (!table.IsSeatPresent(seat)) continue;
            for (int tokenId = 0; tokenId < TOKENS; ++tokenId)
                board[seat][tokenId] = table.TokenPosition(seat, tokenId);
        }
        return board;
    }

    // The server's board seats turned onto the client's: each side begins with a seat of its own choosing.
    Positions InClientSeats(const Positions& serverBoard) const {
        Positions board;
        for (int seat = 0; seat < SEATS; ++seat)
            board[static_cast<std::size_t>((seat + rotation) % SEATS)] = serverBoard[seat];
        return board;
    }
    int ClientSeat(int boardSeat) const { return boardSeat < 0 ? -1 : (boardSeat + rotation) % SEATS; }

    struct Turn {
        int seat;
        int face;
        std::vector<int> offered;
        std::optional<int> moved;
        int nextSeat;
    };

    void Count(const Positions& before, const Positions& after, const Turn& turn) {
        const auto& own = before[turn.seat];
        for (int token = 0; token < TOKENS; ++token) {
            const bool isOffered = std::find(turn.offered.begin(), turn.offered.end(), token) != turn.offered.end();
            if (rules::Board::IsOnHomeLane(own[token]) && own[token] + turn.face > rules::Board::END_POS && !isOffered)
                ++coverage.overshootsRefused;
        }
        if (!turn.moved) {
            ++coverage.fruitlessRolls;
            return;
        }
        for (int seat = 0; seat < SEATS; ++seat) {
            for (int token = 0; token < TOKENS; ++token) {
                const bool wasOnTrack = rules::Board::IsOnTrack(before[seat][token]);
                if (seat != turn.seat && wasOnTrack && after[seat][token] == rules::Board::YARD_POS)
                    ++coverage.captures;
            }
        }
        const int landing = after[turn.seat][*turn.moved];
        if (rules::Board::IsHome(landing)) ++coverage.tokensHome;
        if (turn.nextSeat == turn.seat) ++coverage.extraTurns;
        const int square = rules::Board::GlobalPosition(turn.seat, landing);
        bool isShared = false;
        bool isStacked = false;
        for (int seat = 0; seat < SEATS; ++seat) {
            for (int token = 0; token < TOKENS; ++token) {
                if (seat == turn.seat && token == *turn.moved) continue;
                const int position = after[seat][token];
                if (seat == turn.seat) isStacked |= position == landing && !rules::Board::IsSafePosition(landing);
                if (seat != turn.seat)
                    isShared |= square >= 0 && rules::Board::GlobalPosition(seat, position) == square;
            }
        }
        coverage.stacks += isStacked ? 1 : 0;
        coverage.sharedSquares += isShared ? 1 : 0;
    }

    int rotation = 0;
    Coverage coverage;
};

TEST_P(BoardAgreementTest, ClientAndServerAgreeAfterEveryMove) {
    const int players = GetParam();
    for (std::uint64_t seed = 1; seed <= MATCHES; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        PlayMatch(players, seed);
        if (HasFatalFailure() || HasNonfatalFailure()) return;
    }
    EXPECT_GT(coverage.captures, 0);
    EXPECT_GT(coverage.sharedSquares, 0) << "tokens of two seats standing together on a safe square";
    EXPECT_GT(coverage.stacks, 0) << "two tokens of one seat on a square where the others' would be captured";
    EXPECT_GE(coverage.tokensHome, rules::Board::TOTAL_TOKENS * static_cast<int>(MATCHES)) << "a seat home in each";
    EXPECT_GT(coverage.overshootsRefused, 0) << "a lane token that the roll would carry past home";
    EXPECT_GT(coverage.extraTurns, 0);
    EXPECT_GT(coverage.fruitlessRolls, 0);
}

INSTANTIATE_TEST_SUITE_P(Seats, BoardAgreementTest, ::testing::Values(2, 4),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "Seats";
                         });

}  // namespace
