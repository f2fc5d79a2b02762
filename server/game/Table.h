#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "dice/DiceProof.h"
#include "dice/DiceSeed.h"
#include "dice/DiceStream.h"
#include "rules/TableState.h"
#include "server/game/LoopTimer.h"
#include "server/game/PlayerIdentity.h"
#include "server/game/SharedPacket.h"
#include "server/game/TableDice.h"
#include "server/game/TableRefusal.h"
#include "server/game/TableSeat.h"
#include "server/game/TableServices.h"
#include "server/game/TableTerms.h"

namespace server::game {

enum class TablePhase { Waiting, Starting, Running, Finished, Closed };

// One table from its first player to its settlement: the waiting countdown, computer players for the seats
// still empty, the entry fees, then the match itself with the server's dice, the rules' moves, turn timers
// and lives, and the prize. Every change is reported to every seat ("playerObject" at each turn) and every
// roll and move relayed to the others. Its dice come from one stream, of the secret seed drawn when the
// table is made and committed to in every report; the seed is revealed when the match is over. Lives on the
// game loop.
class Table {
public:
    Table(TableTerms terms, TableServices& services);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const TableTerms& Terms() const { return terms_; }
    TablePhase Phase() const { return phase_; }
    bool HasFreeSeat() const {
        return phase_ == TablePhase::Waiting && static_cast<int>(seats_.size()) < terms_.players;
    }
    int SeatedHumans() const;
    // The seat an account plays, or null; a seat whose player left or is out counts too.
    const TableSeat* SeatOf(std::int64_t accountId) const;
    bool HasParticipant(std::string_view userId) const;

    // A private table counts down from its creation; a public one from its first player.
    void StartCountdown();
    // Waiting with a free seat, and the account not seated: takes the next seat, with the client seed of
    // the join (valid, see dice::ClientSeed).
    void Seat(const PlayerIdentity& identity, ConnectionId connection, std::string clientSeed);
    // Binds the seat to the connection and sends it where the table stands (report, countdown or timer). A
    // join again while waiting brings its client seed (a restarted game draws a new one); once the match
    // has started the seeds are those of its stream.
    void Rebind(std::int64_t accountId, ConnectionId connection, const std::optional<std::string>& clientSeed = {});
    // Before the match: gives the seat up. During it: forfeits, and the others play on.
    void Leave(std::int64_t accountId);
    // The seat's connection ended: a waiting seat is given up, a playing one waits for its player.
    void OnConnectionLost(std::int64_t accountId, ConnectionId connection);
    // Gives up a table still waiting: its players are sent back to the menu and it closes.
    void Abandon();

    // The player on turn rolls: the face is the server's, announced in the report, whatever he sent. A play
    // naming the roll number of its turn is refused for any other turn: a client sends again, after a cut,
    // the plays it could not see arrive, and one the table already had must not play the turn after it.
    TableRefusal Roll(std::int64_t accountId, ConnectionId connection, std::optional<std::int64_t> rollNumber = {});
    TableRefusal Move(std::int64_t accountId, ConnectionId connection, int tokenIndex,
                      std::optional<std::int64_t> rollNumber = {});
    // A chat line or gift, sent on to every other seat.
    TableRefusal Relay(std::int64_t accountId, ConnectionId connection, const SharedPacket& message);

    // Where the table stands, for its report and for tests.
    const std::vector<TableSeat>& Seats() const { return seats_; }
    const rules::TableState& Board() const { return board_; }
    int CurrentSeat() const { return current_; }
    int AnnouncedDice() const { return dice_; }
    int Winner() const { return winner_; }
    // The table's report as it stands (the final one once the match is over).
    SharedPacket Report() const;
    // The SHA-256 of the table's secret seed, in hex: what every report commits the dice to.
    const std::string& DiceCommitment() const { return commitment_; }
    // The number of the roll now announced; -1 before the first.
    std::int64_t AnnouncedRoll() const { return static_cast<std::int64_t>(rolls_.size()) - 1; }
    const std::vector<dice::DiceRoll>& Rolls() const { return rolls_; }
    // Everything the faces came from and every face: revealed to the players once the match is over.
    dice::DiceProof Proof() const;
    // Where a seat of the report sits on the board: two players sit opposite, as every client seats them.
    int BoardSeat(int seat) const;

private:
    enum class TurnStage { Roll, Move, Pause };

    int FindSeat(std::int64_t accountId) const;
    // The accounts seated, copied: turning players away changes the seats.
    std::vector<std::int64_t> Humans() const;
    TableRefusal CheckTurn(std::int64_t accountId, ConnectionId connection, int& seat) const;
    int SeatAtBoard(int boardSeat) const;

    void CountdownTick();
    void RemoveWaitingSeat(int seat);
    void FillWithComputers();
    void Start();
    void OnOpened(const OpeningResult& result);
    void TurnAway(std::int64_t accountId, std::string_view why);
    void BeginMatch();

    void BeginTurn(int seat);
    void TurnTick();
    void TimeOut();
    void DoRoll(int seat);
    TableRefusal DoMove(int seat, int tokenIndex);
    void PauseThenNextTurn(bool isPlayAgain);
    void NextTurn(bool isPlayAgain);
    bool EndIfDecided();
    int BestPlayingSeat() const;
    void TakeOut(int seat, SeatStatus status);
    void Finish(int winner);
    void Settle(int attempt);
    void ReleaseSeat(int seat);
    void StopTimers();
    void Close();

    void ComputerRoll();
    void ComputerMove();

    TableDice Dice() const;
    TableSeat MakeSeat(std::int64_t accountId, std::string userId, std::string userName, bool isBot) const;
    void Broadcast(const SharedPacket& packet) const;
    void BroadcastExcept(int seat, const SharedPacket& packet) const;
    void SendTo(int seat, const SharedPacket& packet) const;
    void SendWhereTableStands(ConnectionId connection) const;

    TableTerms terms_;
    TableServices& services_;
    TablePhase phase_ = TablePhase::Waiting;
    std::vector<TableSeat> seats_;
    rules::TableState board_;
    int computersMade_ = 0;
    int countdown_ = 0;
    int current_ = -1;
    int dice_ = 0;
    TurnStage stage_ = TurnStage::Roll;
    int secondsLeft_ = 0;
    int winner_ = -1;
    dice::DiceSeed seed_;
    std::string commitment_;
    std::optional<dice::DiceStream> stream_;
    std::vector<dice::DiceRoll> rolls_;
    std::vector<std::int64_t> leftWhileStarting_;
    LoopTimer countdownTimer_;
    LoopTimer turnTimer_;
    LoopTimer computerTimer_;
    LoopTimer pauseTimer_;
    // Store answers come back later; this tells them whether the table is still there.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace server::game
