/*
 * Runs one table from the first seat to the payout. The phase goes from Waiting through Starting,
 * while the back office opens the table, to Running, Finished and Closed; a player short of money
 * sends it back to Waiting. In a running match BeginTurn draws the face, DoRoll announces it,
 * DoMove applies it, and NextTurn starts another turn or ends the match through EndIfDecided.
 * Timers drive the countdown, the turn limit, the computer players and the pauses, so leaving a
 * phase or turn must stop those that no longer apply.
 */
#include "server/game/Table.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "rules/ComputerOpponent.h"
#include "rules/MoveRules.h"
#include "rules/TurnRules.h"
#include "server/game/PlayerReport.h"
#include "server/game/ServerEvents.h"

namespace server::game {

namespace {

constexpr GameLoop::Milliseconds kSecond{1000};
// The waits between attempts are 1, 2, 3 and 4 seconds, so the last attempt comes at least 10
// seconds after the first.
constexpr int kMaxSettleAttempts = 5;

}  // namespace

// Members are initialised in the order the class declares them, so terms_ must stand before board_
// and seed_ before commitment_, which read them. The seed is drawn here, before anybody can sit
// and send a client seed.
Table::Table(TableTerms terms, TableServices& services)
    : terms_(std::move(terms)),
      services_(services),
      board_(rules::TableState::ForPlayers(terms_.players)),
      seed_(services.dice.DrawSeed()),
      commitment_(seed_.Commitment()),
      countdownTimer_(services.loop),
      turnTimer_(services.loop),
      computerTimer_(services.loop),
      pauseTimer_(services.loop) {}

Table::~Table() {
    // A match cut short by the server's stop leaves nothing running.
    if (phase_ == TablePhase::Running) services_.metrics.tablesRunning.Add(-1);
}

int Table::SeatedHumans() const {
    return static_cast<int>(
        std::count_if(seats_.begin(), seats_.end(), [](const TableSeat& seat) { return !seat.isBot; }));
}

// Computer seats are skipped because they all carry account 0. The result is -1 when the account
// has no seat; a player who left a running match is still found, as that seat stays in place.
int Table::FindSeat(std::int64_t accountId) const {
    for (std::size_t i = 0; i < seats_.size(); ++i) {
        if (!seats_[i].isBot && seats_[i].accountId == accountId) return static_cast<int>(i);
    }
    return -1;
}

const TableSeat* Table::SeatOf(std::int64_t accountId) const {
    const int seat = FindSeat(accountId);
    return seat < 0 ? nullptr : &seats_[static_cast<std::size_t>(seat)];
}

// Compares the text ids, so it also finds computer players and players who are already out.
bool Table::HasParticipant(std::string_view userId) const {
    return std::any_of(seats_.begin(), seats_.end(), [userId](const TableSeat& seat) { return seat.userId == userId; });
}

// Two players use board seats 0 and 2, so table seat 1 maps to 2 and SeatAtBoard maps 2 back to 1;
// otherwise the numbers are the same.
int Table::BoardSeat(int seat) const { return terms_.players == 2 ? seat * 2 : seat; }

int Table::SeatAtBoard(int boardSeat) const { return terms_.players == 2 ? boardSeat / 2 : boardSeat; }

void Table::StartCountdown() {
    countdown_ =
        terms_.kind == TableKind::Private ? services_.settings.privateWaitSeconds : services_.settings.tableWaitSeconds;
    countdownTimer_.Start(kSecond, [this] { CountdownTick(); });
}

void Table::CountdownTick() {
    // From 3 the table announces 2 and 1, and the third tick fills or abandons the table.
    --countdown_;
    if (countdown_ > 0) {
        Broadcast(ServerEvents::StartRoundWaiting(countdown_));
        countdownTimer_.Start(kSecond, [this] { CountdownTick(); });
        return;
    }
    if (terms_.kind == TableKind::Public) {
        FillWithComputers();
        Start();
        return;
    }
    // A private table whose friends never came.
    Abandon();
}

void Table::Abandon() {
    if (phase_ != TablePhase::Waiting) return;
    // Every client shows the time-out and returns to the menu.
    Broadcast(ServerEvents::StartRoundWaiting(0));
    // Seats go from the back, and each is released before it is removed, as ReleaseSeat still
    // reads it.
    while (!seats_.empty()) {
        ReleaseSeat(static_cast<int>(seats_.size()) - 1);
        seats_.pop_back();
    }
    Close();
}

void Table::Seat(const PlayerIdentity& identity, ConnectionId connection, std::string clientSeed) {
    if (!HasFreeSeat() || FindSeat(identity.accountId) >= 0) return;
    seats_.push_back(MakeSeat(identity.accountId, std::to_string(identity.accountId), identity.userName, false));
    seats_.back().connection = connection;
    seats_.back().clientSeed = std::move(clientSeed);
    services_.host.OnSeatTaken(*this, identity.accountId);
    // The first player starts the countdown and later ones join it at its current value.
    if (!countdownTimer_.IsPending()) StartCountdown();
    Broadcast(Report());
    SendTo(static_cast<int>(seats_.size()) - 1, ServerEvents::StartRoundWaiting(countdown_));
    if (static_cast<int>(seats_.size()) == terms_.players) Start();
}

void Table::Rebind(std::int64_t accountId, ConnectionId connection, const std::optional<std::string>& clientSeed) {
    const int seat = FindSeat(accountId);
    if (seat < 0 || seats_[static_cast<std::size_t>(seat)].status != SeatStatus::Active) return;
    seats_[static_cast<std::size_t>(seat)].connection = connection;
    // Once the table is Starting, the seeds have gone to the back office and must stay as they
    // are, or the stream would no longer match them.
    if (clientSeed && phase_ == TablePhase::Waiting) seats_[static_cast<std::size_t>(seat)].clientSeed = *clientSeed;
    SendWhereTableStands(connection);
}

void Table::SendWhereTableStands(ConnectionId connection) const {
    services_.channel.Send(connection, Report());
    if (phase_ == TablePhase::Waiting) services_.channel.Send(connection, ServerEvents::StartRoundWaiting(countdown_));
    if (phase_ == TablePhase::Running) services_.channel.Send(connection, ServerEvents::RollDiceTimer(secondsLeft_));
}

void Table::Leave(std::int64_t accountId) {
    const int seat = FindSeat(accountId);
    if (seat < 0) return;
    switch (phase_) {
        case TablePhase::Waiting: RemoveWaitingSeat(seat); return;
        // The opening is still under way, so the leave is kept until OnOpened knows whether the
        // match begins.
        case TablePhase::Starting: leftWhileStarting_.push_back(accountId); return;
        case TablePhase::Running: break;
        case TablePhase::Finished:
        case TablePhase::Closed: return;
    }
    if (seats_[static_cast<std::size_t>(seat)].status != SeatStatus::Active) return;
    // The seat is marked out rather than erased, as current_, the rolls and the board all refer to
    // seats by number.
    TakeOut(seat, SeatStatus::Left);
    if (seat != current_) {
        // The others see the empty seat in the next turn's report; a report now would restart this turn.
        EndIfDecided();
        return;
    }
    // The turn, computer and pause timers belong to the leaver's turn; left running, they would
    // act on the next one.
    StopTimers();
    NextTurn(false);
}

void Table::OnConnectionLost(std::int64_t accountId, ConnectionId connection) {
    const int seat = FindSeat(accountId);
    // After a Rebind the close of the old connection may arrive late and must not clear the new
    // one.
    if (seat < 0 || seats_[static_cast<std::size_t>(seat)].connection != connection) return;
    if (phase_ == TablePhase::Waiting) {
        RemoveWaitingSeat(seat);
        return;
    }
    // In a running match the seat is kept, so the player can return through Rebind; until then its
    // turns run out by the timer.
    seats_[static_cast<std::size_t>(seat)].connection = kNoConnection;
}

void Table::RemoveWaitingSeat(int seat) {
    ReleaseSeat(seat);
    seats_.erase(seats_.begin() + seat);
    // An empty public table closes at once, while a private one stays open for friends until its
    // countdown ends.
    if (SeatedHumans() == 0 && terms_.kind == TableKind::Public) {
        Close();
        return;
    }
    Broadcast(Report());
}

void Table::FillWithComputers() {
    while (static_cast<int>(seats_.size()) < terms_.players) {
        // The counter is not reset, so computers added after a failed opening get new ids: CPU_1
        // is user -1, the next is -2.
        ++computersMade_;
        seats_.push_back(MakeSeat(0, std::to_string(-computersMade_), "CPU_" + std::to_string(computersMade_), true));
    }
}

std::vector<std::int64_t> Table::Humans() const {
    std::vector<std::int64_t> humans;
    for (const auto& seat : seats_) {
        if (!seat.isBot) humans.push_back(seat.accountId);
    }
    return humans;
}

void Table::Start() {
    phase_ = TablePhase::Starting;
    countdownTimer_.Cancel();
    // The answer may come after the table is gone; the weak pointer to alive_ expires with it, and
    // the callback then touches nothing.
    services_.backOffice.OpenTable(terms_, Humans(), Dice(),
                                   [this, alive = std::weak_ptr<int>(alive_)](OpeningResult result) {
                                       if (!alive.expired()) OnOpened(result);
                                   });
}

void Table::OnOpened(const OpeningResult& result) {
    // A fault ends the table, and so does a refusal that names nobody short of money, as there is
    // then nobody to turn away before a retry.
    if (result.isFault || (!result.outcome.isOpened && result.outcome.shortOfMoney.empty())) {
        // Humans returns a copy, so TurnAway may erase seats during the loop.
        for (const std::int64_t accountId : Humans())
            TurnAway(accountId, "The match could not start, please try again");
        Close();
        return;
    }
    if (result.outcome.isOpened) {
        BeginMatch();
        return;
    }
    // Nobody paid: the players who cannot are turned away, and so is everybody who left or went away meanwhile.
    phase_ = TablePhase::Waiting;
    for (const std::int64_t accountId : result.outcome.shortOfMoney)
        TurnAway(accountId, "Your balance does not cover the entry fee");
    for (const std::int64_t accountId : std::exchange(leftWhileStarting_, {})) TurnAway(accountId, "");
    for (const std::int64_t accountId : Humans()) {
        if (SeatOf(accountId)->connection == kNoConnection) TurnAway(accountId, "");
    }
    if (SeatedHumans() == 0) {
        Close();
        return;
    }
    if (terms_.kind == TableKind::Public) {
        FillWithComputers();
        Start();
        return;
    }
    Broadcast(Report());
    // The countdown goes on from the value it had when Start cancelled it.
    countdownTimer_.Start(kSecond, [this] { CountdownTick(); });
}

void Table::TurnAway(std::int64_t accountId, std::string_view why) {
    const int seat = FindSeat(accountId);
    if (seat < 0) return;
    if (!why.empty()) SendTo(seat, ServerEvents::RequestRefused("joinRoom", why));
    // The client leaves the searching screen on a countdown of zero.
    SendTo(seat, ServerEvents::StartRoundWaiting(0));
    ReleaseSeat(seat);
    seats_.erase(seats_.begin() + seat);
}

TableDice Table::Dice() const {
    // Ids and client seeds are listed in seat order. BeginMatch and Proof must use the same order
    // as the opening, or the proof would not reproduce the rolls.
    TableDice dice{terms_.tableId, seed_.Hex(), commitment_, {}, {}};
    for (const auto& seat : seats_) {
        dice.seats.push_back(seat.userId);
        dice.clientSeeds.push_back(seat.clientSeed);
    }
    return dice;
}

dice::DiceProof Table::Proof() const {
    const TableDice dice = Dice();
    return dice::DiceProof{terms_.tableId, "finished", commitment_, seed_.Hex(), dice.seats, dice.clientSeeds, rolls_};
}

void Table::BeginMatch() {
    phase_ = TablePhase::Running;
    services_.metrics.tablesRunning.Add(1);
    // The seats are those the store kept with the seed: every later face comes from this stream.
    const TableDice dice = Dice();
    stream_.emplace(seed_, terms_.tableId, dice.clientSeeds);
    services_.log.Write("game: table " + terms_.tableId + " started in room " + terms_.roomId + " with " +
                        std::to_string(SeatedHumans()) + " of " + std::to_string(terms_.players) + " players human");
    BeginTurn(services_.random.NextBelow(static_cast<int>(seats_.size())));
    // Nothing is arranged for a computer player to win: the dice are the same for every seat.
    Broadcast(ServerEvents::IsBotWinner(false));
    // Deferred leaves wait until the first turn exists, since Leave compares the seat with
    // current_ and may move the turn on.
    for (const std::int64_t accountId : std::exchange(leftWhileStarting_, {})) Leave(accountId);
}

void Table::BeginTurn(int seat) {
    current_ = seat;
    const auto roll = static_cast<std::uint64_t>(rolls_.size());
    // The face is fixed when the turn begins, from the number of rolls so far: the first turn uses
    // roll 0, the next roll 1. DoRoll later announces it without drawing again.
    dice_ = services_.dice.Roll(*stream_, roll);
    // One roll a turn, so a roll's number is its turn's too.
    rolls_.push_back(dice::DiceRoll{roll, seat, static_cast<int>(roll), dice_});
    services_.backOffice.RecordRoll(terms_.tableId, rolls_.back());
    stage_ = TurnStage::Roll;
    secondsLeft_ = services_.settings.turnSeconds;
    Broadcast(Report());
    Broadcast(ServerEvents::RollDiceTimer(secondsLeft_));
    // One limit covers rolling and moving together; DoRoll does not restart it.
    turnTimer_.Start(kSecond, [this] { TurnTick(); });
    if (!seats_[static_cast<std::size_t>(seat)].isBot) return;
    const auto delay = services_.settings.botDelay;
    // With botDelay at 800 ms the spread is 0 to 800, so the roll comes after 800 to 1600 ms. The
    // + 1 lets the spread reach the full delay.
    const auto spread = GameLoop::Milliseconds(services_.random.NextBelow(static_cast<int>(delay.count()) + 1));
    computerTimer_.Start(delay + spread, [this] { ComputerRoll(); });
}

void Table::TurnTick() {
    --secondsLeft_;
    if (secondsLeft_ > 0) {
        Broadcast(ServerEvents::RollDiceTimer(secondsLeft_));
        turnTimer_.Start(kSecond, [this] { TurnTick(); });
        return;
    }
    TimeOut();
}

void Table::TimeOut() {
    // The computer's roll or move may still be pending, and must not fire in the next turn.
    computerTimer_.Cancel();
    TableSeat& seat = seats_[static_cast<std::size_t>(current_)];
    // With 3 lives the third missed turn takes the seat out. No token is moved for a player who
    // runs out of time.
    seat.lives = std::max(0, seat.lives - 1);
    if (seat.lives == 0) TakeOut(current_, SeatStatus::Eliminated);
    NextTurn(false);
}

// Fills in seat for the caller, which may use it only when the answer is None. The connection must
// be the one bound to the seat, so a player's older connection cannot play after a Rebind.
TableRefusal Table::CheckTurn(std::int64_t accountId, ConnectionId connection, int& seat) const {
    if (phase_ != TablePhase::Running) return TableRefusal::NotRunning;
    seat = FindSeat(accountId);
    if (seat < 0) return TableRefusal::NotSeated;
    const TableSeat& player = seats_[static_cast<std::size_t>(seat)];
    if (player.connection != connection) return TableRefusal::OtherConnection;
    if (player.status != SeatStatus::Active) return TableRefusal::SeatOut;
    if (seat != current_) return TableRefusal::NotYourTurn;
    return TableRefusal::None;
}

TableRefusal Table::Roll(std::int64_t accountId, ConnectionId connection, std::optional<std::int64_t> rollNumber) {
    int seat = -1;
    if (const auto refusal = CheckTurn(accountId, connection, seat); refusal != TableRefusal::None) return refusal;
    // A client that sends the roll number gets a late request for an earlier turn refused; without
    // the number this check is skipped.
    if (rollNumber && *rollNumber != AnnouncedRoll()) return TableRefusal::OtherTurn;
    if (stage_ != TurnStage::Roll) return TableRefusal::AlreadyRolled;
    DoRoll(seat);
    return TableRefusal::None;
}

void Table::DoRoll(int seat) {
    stage_ = TurnStage::Move;
    BroadcastExcept(seat, ServerEvents::DiceResult(seats_[static_cast<std::size_t>(seat)].userId, dice_));
    if (rules::MoveRules::LegalMoves(board_, BoardSeat(seat), dice_).empty()) {
        // Without a legal move the turn ends here, so the limit must not cost the player a life.
        turnTimer_.Cancel();
        PauseThenNextTurn(false);
        return;
    }
    if (seats_[static_cast<std::size_t>(seat)].isBot)
        computerTimer_.Start(services_.settings.botDelay, [this] { ComputerMove(); });
}

TableRefusal Table::Move(std::int64_t accountId, ConnectionId connection, int tokenIndex,
                         std::optional<std::int64_t> rollNumber) {
    int seat = -1;
    if (const auto refusal = CheckTurn(accountId, connection, seat); refusal != TableRefusal::None) return refusal;
    if (rollNumber && *rollNumber != AnnouncedRoll()) return TableRefusal::OtherTurn;
    if (stage_ == TurnStage::Roll) return TableRefusal::NotRolled;
    if (stage_ == TurnStage::Pause) return TableRefusal::TurnOver;
    return DoMove(seat, tokenIndex);
}

TableRefusal Table::DoMove(int seat, int tokenIndex) {
    const auto result = rules::MoveRules::ApplyMove(board_, rules::TokenRef{BoardSeat(seat), tokenIndex}, dice_);
    // Nothing has been stopped yet, so the player may try another token while time remains.
    if (!result.IsOk()) return TableRefusal::IllegalMove;
    turnTimer_.Cancel();
    computerTimer_.Cancel();
    BroadcastExcept(seat,
                    ServerEvents::MoveTokenResult(seats_[static_cast<std::size_t>(seat)].userId, tokenIndex, dice_));
    // The first seat to finish wins, and the match stops without playing on for the lower places.
    if (result.outcome.isSeatFinished) {
        Finish(seat);
        return TableRefusal::None;
    }
    PauseThenNextTurn(result.outcome.isPlayAgain);
    return TableRefusal::None;
}

void Table::PauseThenNextTurn(bool isPlayAgain) {
    stage_ = TurnStage::Pause;
    pauseTimer_.Start(services_.settings.turnPause, [this, isPlayAgain] { NextTurn(isPlayAgain); });
}

void Table::NextTurn(bool isPlayAgain) {
    if (EndIfDecided()) return;
    const int boardSeat = BoardSeat(current_);
    const bool isSameSeat = isPlayAgain && board_.IsSeatPlaying(boardSeat);
    const int next = isSameSeat ? boardSeat : rules::TurnRules::NextTurnSeat(board_, boardSeat);
    BeginTurn(SeatAtBoard(next));
}

bool Table::EndIfDecided() {
    // True tells the caller to begin no further turn, which also holds when the match is not
    // running.
    if (phase_ != TablePhase::Running) return true;
    const bool isHumanPlaying = std::any_of(seats_.begin(), seats_.end(), [](const TableSeat& seat) {
        return !seat.isBot && seat.status == SeatStatus::Active;
    });
    // With one seat still in, or only computers, the match is over: the best placed seat still in wins.
    if (board_.PlayingSeatCount() > 1 && isHumanPlaying) return false;
    Finish(BestPlayingSeat());
    return true;
}

int Table::BestPlayingSeat() const {
    // Takes the highest ranked seat that is still in; -1 means none is, and Settle then pays
    // nobody.
    for (const int boardSeat : board_.Ranking()) {
        if (board_.IsSeatPlaying(boardSeat)) return SeatAtBoard(boardSeat);
    }
    return -1;
}

void Table::TakeOut(int seat, SeatStatus status) {
    seats_[static_cast<std::size_t>(seat)].status = status;
    // The board must know before EndIfDecided or NextTurn count the playing seats or pick the next
    // one.
    board_.MarkSeatLeft(BoardSeat(seat));
    if (!seats_[static_cast<std::size_t>(seat)].isBot) ReleaseSeat(seat);
}

void Table::Finish(int winner) {
    // Counted down before the phase changes; afterwards the destructor sees no running match and
    // does not subtract again.
    if (phase_ == TablePhase::Running) services_.metrics.tablesRunning.Add(-1);
    phase_ = TablePhase::Finished;
    winner_ = winner;
    StopTimers();
    // Sent before the seats are released, since releasing clears their connections.
    Broadcast(Report());
    Broadcast(ServerEvents::DiceReveal(Proof()));
    for (std::size_t i = 0; i < seats_.size(); ++i) {
        // Seats that are already out were released by TakeOut, so the host hears of each human
        // once.
        if (!seats_[i].isBot && seats_[i].status == SeatStatus::Active) ReleaseSeat(static_cast<int>(i));
    }
    Settle(1);
}

void Table::Settle(int attempt) {
    const bool isHumanWinner = winner_ >= 0 && !seats_[static_cast<std::size_t>(winner_)].isBot;
    const std::int64_t winnerAccount = isHumanWinner ? seats_[static_cast<std::size_t>(winner_)].accountId : 0;
    // A computer winner, or none, settles with account 0 and prize 0.
    const std::int64_t prize = isHumanWinner ? terms_.PrizePaise() : 0;
    if (attempt == 1) {
        const std::string winner = winner_ >= 0 ? seats_[static_cast<std::size_t>(winner_)].userId : "nobody";
        services_.log.Write("game: table " + terms_.tableId + " won by " + winner + ", prize " + std::to_string(prize) +
                            " paise");
    }
    services_.backOffice.SettleTable(terms_.tableId, winnerAccount, prize, rolls_,
                                     [this, attempt, alive = std::weak_ptr<int>(alive_)](bool isRecorded) {
                                         if (alive.expired()) return;
                                         if (isRecorded || attempt >= kMaxSettleAttempts) {
                                             // Unrecorded even so, the table stays running in the store and its fees go
                                             // back at the next start.
                                             if (!isRecorded)
                                                 services_.log.Write("game: table " + terms_.tableId +
                                                                     " could not be settled; refund at next start");
                                             Close();
                                             return;
                                         }
                                         pauseTimer_.Start(kSecond * attempt, [this, attempt] { Settle(attempt + 1); });
                                     });
}

void Table::ReleaseSeat(int seat) {
    TableSeat& player = seats_[static_cast<std::size_t>(seat)];
    if (player.isBot) return;
    player.connection = kNoConnection;
    services_.host.OnSeatReleased(*this, player.accountId);
}

void Table::Close() {
    phase_ = TablePhase::Closed;
    StopTimers();
    services_.host.OnTableClosed(*this);
}

void Table::StopTimers() {
    countdownTimer_.Cancel();
    turnTimer_.Cancel();
    computerTimer_.Cancel();
    pauseTimer_.Cancel();
}

void Table::ComputerRoll() {
    if (phase_ != TablePhase::Running || stage_ != TurnStage::Roll) return;
    DoRoll(current_);
}

void Table::ComputerMove() {
    if (phase_ != TablePhase::Running || stage_ != TurnStage::Move) return;
    const int boardSeat = BoardSeat(current_);
    const auto situations = rules::ComputerOpponent::GetTokenStats(board_, boardSeat, dice_);
    int token = services_.opponent.GetBestTokenToMove(situations, board_, boardSeat, services_.random);
    // A negative token means no choice was made, so the first legal one is taken. The list is not
    // empty: DoRoll starts this timer only when a legal move exists.
    if (token < 0) token = rules::MoveRules::LegalMoves(board_, boardSeat, dice_)[0].tokenId;
    DoMove(current_, token);
}

SharedPacket Table::Report() const { return PlayerReport::Write(*this); }

TableSeat Table::MakeSeat(std::int64_t accountId, std::string userId, std::string userName, bool isBot) const {
    // The name is also kept as a ready JSON string, quoted and escaped, with invalid UTF-8
    // replaced instead of throwing.
    std::string nameJson = nlohmann::json(userName).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return TableSeat{accountId, std::move(userId),        std::move(userName), std::move(nameJson),
                     isBot,     services_.settings.lives, SeatStatus::Active,  kNoConnection,
                     ""};
}

void Table::Broadcast(const SharedPacket& packet) const {
    for (const auto& seat : seats_) {
        if (seat.connection != kNoConnection) services_.channel.Send(seat.connection, packet);
    }
}

// Only what one seat did goes to the others alone, so each copy is one event relayed, counted by the node
// whose client it reaches.
void Table::BroadcastExcept(int except, const SharedPacket& packet) const {
    for (std::size_t seat = 0; seat < seats_.size(); ++seat) {
        if (static_cast<int>(seat) == except || seats_[seat].connection == kNoConnection) continue;
        if (services_.channel.Relay(seats_[seat].connection, packet)) services_.metrics.eventsRelayed.Add();
    }
}

void Table::SendTo(int seat, const SharedPacket& packet) const {
    const ConnectionId connection = seats_[static_cast<std::size_t>(seat)].connection;
    if (connection != kNoConnection) services_.channel.Send(connection, packet);
}

TableRefusal Table::Relay(std::int64_t accountId, ConnectionId connection, const SharedPacket& message) {
    // Phase and turn are not checked, so a seated player can send to the others during somebody
    // else's turn too.
    const int seat = FindSeat(accountId);
    if (seat < 0) return TableRefusal::NotSeated;
    const TableSeat& player = seats_[static_cast<std::size_t>(seat)];
    if (player.connection != connection) return TableRefusal::OtherConnection;
    if (player.status != SeatStatus::Active) return TableRefusal::SeatOut;
    BroadcastExcept(seat, message);
    return TableRefusal::None;
}

}  // namespace server::game
