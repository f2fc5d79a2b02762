/*
 * Turns the named events of connected players into actions on game tables, and keeps the maps that
 * say which table exists, which one waits in a room and who sits where. OnEvent finds the sender
 * by connection and calls one handler; play events pass through PlayingTable to the sender's own
 * table. Joining or creating takes two steps: a handler checks the request, CheckPlayerThen asks
 * the back office, and a Finish method tests the state again before it acts, since it may have
 * changed meanwhile. Tables report back through OnSeatTaken, OnSeatReleased and OnTableClosed,
 * which keep the maps and the optional directory in step. A closed table leaves its final report
 * behind for players who reconnect late.
 */
#include "server/game/GameLobby.h"

#include <algorithm>
#include <array>

#include "dice/ClientSeed.h"
#include "server/common/Money.h"
#include "server/game/RequestFields.h"
#include "server/game/ServerEvents.h"

namespace server::game {

namespace {

// The refusal text in OnSendMessage spells out the same 256, so the two have to change together.
constexpr std::size_t kMaxChatBytes = 256;
constexpr std::string_view kNotYourUserId = "The user id is not the one of your session";
// The 64 is written out here, while ClientSeedOf takes its limit from dice::ClientSeed::kMaxBytes;
// a change of that limit has to be repeated in this text.
constexpr std::string_view kBadClientSeed = "clientSeed must be at most 64 printable characters without spaces";

constexpr std::string_view kMalformedRollNumber = "diceRoll must be the roll number of the turn the play belongs to";

// A play may name the roll number of its turn ("diceRoll", as the reports number the turns); one that names
// it as anything but an integer is refused. False then.
bool ReadRollNumber(const nlohmann::json& argument, std::optional<std::int64_t>& rollNumber) {
    const RequestFields fields(argument);
    // An absent number is no error: rollNumber stays empty and the table is asked to act without
    // one. Only a field that is present but not an integer makes the request malformed.
    if (!fields.Has("diceRoll")) return true;
    const auto number = fields.Integer("diceRoll");
    if (!number) return false;
    rollNumber = *number;
    return true;
}

// Accepts exactly the texts "2", "3" and "4"; anything else, a missing field included, gives no
// value, which the callers turn into a refusal.
std::optional<int> PlayerCount(const RequestFields& fields) {
    const auto text = fields.Text("players", 1);
    if (!text || (*text != "2" && *text != "3" && *text != "4")) return std::nullopt;
    // The text is known to be one digit here, so subtracting the character '0' gives its value:
    // "3" becomes 3.
    return (*text)[0] - '0';
}

// The comparison is exact, so "classic" in lower case is refused. FinishJoinRoom later compares
// this text with the mode stored for the room, which therefore has to use the same spelling.
std::optional<std::string> GameMode(const RequestFields& fields) {
    const auto mode = fields.Text("gameMode");
    if (!mode || (*mode != "Classic" && *mode != "Quick")) return std::nullopt;
    return mode;
}

// Tells the client the current fee, so that a join refused for a stale amount can be repeated with
// the right one.
std::string ExpectedFee(const store::Room& room) {
    return "The room's entry fee is " + Money::FormatPaise(room.entryFeePaise);
}

}  // namespace

// The lobby puts itself into the services it hands to every table it creates; that is how a table
// reaches its host to report seats taken, seats released and its own closing.
GameLobby::GameLobby(const GameServices& services, TableIds newTableId)
    : services_{services, *this},
      loop_(services.loop),
      channel_(services.channel),
      backOffice_(services.backOffice),
      newTableId_(std::move(newTableId)) {}

GameLobby::~GameLobby() = default;

// One account may hold several connections, so they are counted per account beside the map of
// connections. A connection has to be reported once only: a second call would raise the count
// while players_ still held a single entry.
void GameLobby::OnConnected(ConnectionId connection, const PlayerIdentity& identity) {
    players_[connection] = identity;
    ++connectionsOfAccount_[identity.accountId];
    CountConnections();
}

void GameLobby::OnStandInConnected(ConnectionId connection, const PlayerIdentity& identity) {
    standIns_.insert(connection);
    OnConnected(connection, identity);
}

void GameLobby::OnDisconnected(ConnectionId connection) {
    const auto found = players_.find(connection);
    if (found == players_.end()) return;
    // A copy, not a reference: the entry is erased on the next line, and the account id is still
    // needed after that.
    const PlayerIdentity identity = found->second;
    players_.erase(found);
    standIns_.erase(connection);
    CountConnections();
    // The entry goes with the account's last connection, since the size of this map is reported as
    // the number of players online. With two connections open, the first loss leaves 1 and keeps
    // the account; the second leaves 0 and removes it.
    if (--connectionsOfAccount_[identity.accountId] <= 0) connectionsOfAccount_.erase(identity.accountId);
    // The table hears which connection was lost, not just whose, as the account may have others
    // open. The seat is not given up here; what follows from the loss is the table's decision.
    if (Table* table = TableOf(identity.accountId)) table->OnConnectionLost(identity.accountId, connection);
}

void GameLobby::OnEvent(ConnectionId connection, std::string_view name, const nlohmann::json& argument) {
    // The array size has to match the rows. A larger one would compile and leave rows with an
    // empty name and a null handler, which an event with an empty name would then call. The names
    // have to be literals, because requests held by pending back office calls keep views of them.
    static const std::array<std::pair<std::string_view, Handler>, 10> handlers = {{
        {"joinRoom", &GameLobby::OnJoinRoom},
        {"createPrivateRoom", &GameLobby::OnCreatePrivateRoom},
        {"getPrivateRoomDetails", &GameLobby::OnGetPrivateRoomDetails},
        {"joinPrivateRoom", &GameLobby::OnJoinPrivateRoom},
        {"userReconnect", &GameLobby::OnUserReconnect},
        {"diceRoll", &GameLobby::OnDiceRoll},
        {"moveToken", &GameLobby::OnMoveToken},
        {"sendMessage", &GameLobby::OnSendMessage},
        {"leftFromTable", &GameLobby::OnLeftFromTable},
        {"onlinePlayerCount", &GameLobby::OnOnlinePlayerCount},
    }};
    const auto player = players_.find(connection);
    // An event from a connection that was never announced, or is already gone, is dropped without
    // an answer.
    if (player == players_.end()) return;
    for (const auto& [event, handler] : handlers) {
        if (event != name) continue;
        // The table's own name, not the packet's: answers that come later keep the request.
        (this->*handler)(Request{connection, player->second, event}, argument);
        return;
    }
    Refuse(Request{connection, player->second, name}, "Unknown event");
}

// The sum over a cluster's nodes is the clients connected: a stand-in's socket is on another node.
void GameLobby::CountConnections() {
    services_.metrics.connections.Set(static_cast<std::int64_t>(players_.size() - standIns_.size()));
}

void GameLobby::Refuse(const Request& request, std::string_view message) {
    // The event name may come straight from the packet when it is unknown, so it is cut to a
    // bounded length before it is echoed. A shorter name passes through whole.
    channel_.Send(request.connection,
                  ServerEvents::RequestRefused(request.event.substr(0, RequestFields::kDefaultMaxLength), message));
}

void GameLobby::RefuseJoin(const Request& request, std::string_view message) {
    Refuse(request, message);
    channel_.Send(request.connection, ServerEvents::StartRoundWaiting(0));
}

// Asked first by the code that runs after a back office answer: the player may have gone in the
// meantime, and a seat must not be taken for a connection that no longer exists.
bool GameLobby::IsStillConnected(const Request& request) const { return players_.contains(request.connection); }

bool GameLobby::NamesOwnAccount(const Request& request, const nlohmann::json& argument) {
    // An empty id passes and a value that cannot be read as text fails. For account 42 only "" and
    // "42" are accepted; "042" is not, because the texts are compared and not the numbers.
    const auto userId = RequestFields(argument).OptionalText("userId");
    return userId && (userId->empty() || *userId == std::to_string(request.player.accountId));
}

std::optional<std::string> GameLobby::ClientSeedOf(const nlohmann::json& argument) {
    const auto seed = RequestFields(argument).OptionalText("clientSeed", dice::ClientSeed::kMaxBytes);
    if (!seed || !dice::ClientSeed::IsValid(*seed)) return std::nullopt;
    return seed;
}

bool GameLobby::FreeForNewTable(const Request& request) {
    // The pending check comes first: until it is answered the account has no seat from it yet, so
    // TableOf alone would let a second join start beside it.
    if (checking_.contains(request.player.accountId)) {
        RefuseJoin(request, "Your previous request is still being checked");
        return false;
    }
    Table* table = TableOf(request.player.accountId);
    if (!table) return true;
    // Only a table still in its waiting phase may be left on the player's behalf. In any other
    // phase the join is refused and the seat stays as it is.
    if (table->Phase() != TablePhase::Waiting) {
        RefuseJoin(request, "You are playing another match; resume it instead");
        return false;
    }
    // The seat is given up before the back office is asked, so a join refused later, for want of
    // balance for instance, does not bring it back.
    table->Leave(request.player.accountId);
    return true;
}

void GameLobby::OnJoinRoom(const Request& request, const nlohmann::json& argument) {
    const RequestFields fields(argument);
    const auto roomId = fields.Text("roomId");
    const auto players = PlayerCount(fields);
    const auto gameMode = GameMode(fields);
    // The value may be empty, in which case FinishJoinRoom skips the comparison of fees. It is
    // only parsed there, next to the room's real fee.
    const auto value = fields.OptionalText("value", 16);
    if (!roomId || roomId->empty() || !players || !gameMode || !value) {
        RefuseJoin(request, "joinRoom needs roomId, players (2, 3 or 4), gameMode (Classic or Quick) and value");
        return;
    }
    const auto clientSeed = ClientSeedOf(argument);
    if (!clientSeed) {
        RefuseJoin(request, kBadClientSeed);
        return;
    }
    if (!NamesOwnAccount(request, argument)) {
        RefuseJoin(request, kNotYourUserId);
        return;
    }
    // This has to come before FreeForNewTable, which would leave the waiting table and lose the
    // seat that is meant to be kept. No new balance check is made on this path.
    if (Table* table = TableOf(request.player.accountId);
        table && table->Phase() == TablePhase::Waiting && table->Terms().roomId == *roomId) {
        // The same search again, from a fresh connection: the seat follows it.
        table->Rebind(request.player.accountId, request.connection, clientSeed);
        return;
    }
    if (!FreeForNewTable(request)) return;
    const JoinWish wish{*roomId, *players, *gameMode, *value, *clientSeed};
    // The request and the wish are captured by value, as the answer may arrive after this call and
    // its arguments are gone.
    CheckPlayerThen(request, [this, request, wish](const PlayerCheck& check) { FinishJoinRoom(request, wish, check); });
}

void GameLobby::CheckPlayerThen(const Request& request, std::function<void(const PlayerCheck&)> finish) {
    const std::int64_t accountId = request.player.accountId;
    // Marked before the call, so that the mark is already there for the callback to remove even if
    // the answer were to come at once. From here until the answer FreeForNewTable refuses this
    // account and IsBusyWith reports it.
    checking_.insert(accountId);
    backOffice_.CheckPlayer(accountId, [this, accountId, finish = std::move(finish)](PlayerCheck check) {
        // Cleared before finish runs and whatever the outcome, so a fault or a refusal does not
        // leave the account locked out of further joins.
        checking_.erase(accountId);
        finish(check);
    });
}

void GameLobby::FinishJoinRoom(const Request& request, const JoinWish& wish, const PlayerCheck& check) {
    if (!IsStillConnected(request)) return;
    // A fault is told apart before the rooms are searched; otherwise an unanswered query could be
    // reported to the player as a room that does not exist.
    if (check.isFault) {
        RefuseJoin(request, "The server is busy, please try again");
        return;
    }
    const auto room = std::find_if(check.rooms.begin(), check.rooms.end(), [&](const store::Room& offered) {
        // A private room's id is treated as unknown here, so such a room cannot be entered through
        // the public search.
        return offered.roomId == wish.roomId && !offered.isPrivate;
    });
    if (room == check.rooms.end()) {
        RefuseJoin(request, "There is no such room");
        return;
    }
    if (room->players != wish.players || room->mode != wish.gameMode) {
        RefuseJoin(request, "The room is for " + std::to_string(room->players) + " players in " + room->mode + " mode");
        return;
    }
    // The fee the player saw must be the fee he pays; an operator change in between stops the join.
    if (!wish.value.empty() && Money::ParsePaise(wish.value) != room->entryFeePaise) {
        RefuseJoin(request, ExpectedFee(*room));
        return;
    }
    // An unknown balance counts as too little, and a balance equal to the fee is enough: for a fee
    // of 500 paise, 500 passes and 499 does not.
    if (!check.availablePaise || *check.availablePaise < room->entryFeePaise) {
        RefuseJoin(request, "Your balance does not cover the entry fee");
        return;
    }
    // Looked up again because time has passed since FreeForNewTable; seating the account twice
    // would overwrite its entry in tableOfAccount_ and lose track of the first table.
    if (TableOf(request.player.accountId)) {
        RefuseJoin(request, "You joined another table meanwhile");
        return;
    }
    OpenPublicTable(*room).Seat(request.player, request.connection, wish.clientSeed);
}

Table& GameLobby::OpenPublicTable(const store::Room& room) {
    // The map may still name a table that has filled up or gone, so the entry counts only while
    // the table exists and has a free seat. In a room for two, the first player opens a table, the
    // second gets the same one, and the third finds it full and opens another that takes over the
    // entry.
    if (const auto waiting = waitingTableOfRoom_.find(room.roomId); waiting != waitingTableOfRoom_.end()) {
        Table* table = FindTable(waiting->second);
        if (table && table->HasFreeSeat()) return *table;
    }
    Table& table = CreateTable(TableTerms{"", room.roomId, TableKind::Public, room.players, room.mode,
                                          room.entryFeePaise, room.commissionBasisPoints});
    // Recorded before the caller seats anyone, because OnSeatTaken looks for the table in this map
    // to notice when its last seat is filled.
    waitingTableOfRoom_[room.roomId] = table.Terms().tableId;
    if (directory_) directory_->OnWaitingTable(room.roomId, table.Terms().tableId);
    return table;
}

Table& GameLobby::CreateTable(TableTerms terms) {
    // The id given in the terms is replaced; callers pass an empty one. Ids are drawn until one is
    // unused, which also rules out a closed table that is still waiting to be erased.
    terms.tableId = newTableId_();
    while (tables_.contains(terms.tableId)) terms.tableId = newTableId_();
    // Copied first, since the terms are moved into the table on the next line and the id is still
    // needed as the key.
    const std::string tableId = terms.tableId;
    auto table = std::make_unique<Table>(std::move(terms), services_);
    // The reference stays good after the move into the map: the table lives on the heap and only
    // the pointer to it changes hands.
    Table& created = *table;
    tables_.emplace(tableId, std::move(table));
    if (directory_) directory_->OnTableCreated(tableId);
    return created;
}

void GameLobby::OnCreatePrivateRoom(const Request& request, const nlohmann::json& argument) {
    const RequestFields fields(argument);
    const auto players = PlayerCount(fields);
    const auto gameMode = GameMode(fields);
    const auto betValue = fields.Text("betValue", 16);
    const auto roomId = fields.OptionalText("roomId");
    // The amount is parsed here only to prove that it can be; FinishCreatePrivateRoom relies on
    // this and reads the result without testing it.
    if (!players || !gameMode || !betValue || !Money::ParsePaise(*betValue) || !roomId) {
        channel_.Send(request.connection,
                      ServerEvents::NoPrivateRoom("", "createPrivateRoom needs players, gameMode and betValue"));
        return;
    }
    // The creator is seated by his own joinPrivateRoom, whose client seed his seat takes; this one is only
    // checked, so that a malformed one is heard of at once.
    if (!ClientSeedOf(argument)) {
        channel_.Send(request.connection, ServerEvents::NoPrivateRoom("", kBadClientSeed));
        return;
    }
    if (!FreeForNewTable(request)) return;
    const JoinWish wish{*roomId, *players, *gameMode, *betValue, ""};
    CheckPlayerThen(request,
                    [this, request, wish](const PlayerCheck& check) { FinishCreatePrivateRoom(request, wish, check); });
}

void GameLobby::FinishCreatePrivateRoom(const Request& request, const JoinWish& wish, const PlayerCheck& check) {
    if (!IsStillConnected(request)) return;
    const auto privateRoom = std::find_if(check.rooms.begin(), check.rooms.end(), [&](const store::Room& room) {
        // An empty room id takes the first private room on offer; a given one has to match. That
        // room supplies the id and the commission, while the player count, mode and stake come
        // from the wish.
        return room.isPrivate && (wish.roomId.empty() || room.roomId == wish.roomId);
    });
    if (check.isFault || privateRoom == check.rooms.end()) {
        channel_.Send(request.connection, ServerEvents::NoPrivateRoom("", "Private rooms are not offered now"));
        return;
    }
    // Friends play for the stake of one of the public rooms, never for an amount of the client's making.
    const std::int64_t fee = *Money::ParsePaise(wish.value);
    const bool isOffered = std::any_of(check.rooms.begin(), check.rooms.end(), [fee](const store::Room& room) {
        return !room.isPrivate && room.entryFeePaise == fee;
    });
    if (!isOffered) {
        channel_.Send(request.connection, ServerEvents::NoPrivateRoom("", "Choose the entry fee of one of the rooms"));
        return;
    }
    // A creator has one room waiting at a time: a new one replaces the last.
    if (const auto previous = privateRoomOfCreator_.find(request.player.accountId);
        previous != privateRoomOfCreator_.end()) {
        // The old table is given up before the new one is recorded under the same creator. The
        // iterator is not used after this call, as closing a table erases its entry from this map.
        if (Table* table = FindTable(previous->second)) table->Abandon();
    }
    Table& table = CreateTable(TableTerms{"", privateRoom->roomId, TableKind::Private, wish.players, wish.gameMode, fee,
                                          privateRoom->commissionBasisPoints});
    // The countdown starts with nobody seated. The creator gets no entry in tableOfAccount_ here
    // and has to join by table id like his friends.
    table.StartCountdown();
    privateRoomOfCreator_[request.player.accountId] = table.Terms().tableId;
    const TableTerms& terms = table.Terms();
    channel_.Send(request.connection, ServerEvents::PrivateRoomDetails(terms.roomId, Money::FormatPaise(terms.feePaise),
                                                                       terms.players, terms.gameMode, terms.tableId));
}

void GameLobby::OnGetPrivateRoomDetails(const Request& request, const nlohmann::json& argument) {
    const auto tableId = RequestFields(argument).Text("tableId", 32);
    Table* table = tableId ? FindTable(*tableId) : nullptr;
    // A full room is still shown to a player already seated in it while it waits; to others it
    // reads as not found, the same answer as for a public table or an unknown id.
    const bool isOpen =
        table && table->Terms().kind == TableKind::Private &&
        (table->HasFreeSeat() || (table->Phase() == TablePhase::Waiting && table->SeatOf(request.player.accountId)));
    if (!isOpen) {
        channel_.Send(request.connection, ServerEvents::NoPrivateRoom(tableId.value_or(""), "Room not found"));
        return;
    }
    const TableTerms& terms = table->Terms();
    channel_.Send(request.connection, ServerEvents::PrivateRoomDetails(terms.roomId, Money::FormatPaise(terms.feePaise),
                                                                       terms.players, terms.gameMode, terms.tableId));
}

void GameLobby::OnJoinPrivateRoom(const Request& request, const nlohmann::json& argument) {
    const auto tableId = RequestFields(argument).Text("tableId", 32);
    if (!tableId) {
        RefuseJoin(request, "joinPrivateRoom needs the room's tableId");
        return;
    }
    const auto clientSeed = ClientSeedOf(argument);
    if (!clientSeed) {
        RefuseJoin(request, kBadClientSeed);
        return;
    }
    if (!NamesOwnAccount(request, argument)) {
        RefuseJoin(request, kNotYourUserId);
        return;
    }
    Table* table = FindTable(*tableId);
    if (!table || table->Terms().kind != TableKind::Private) {
        RefuseJoin(request, "Room not found");
        return;
    }
    // A repeated join of the same waiting room moves the seat to the new connection. It is tested
    // before the free seat check, since a full room would otherwise turn away one of its own
    // players.
    if (table == TableOf(request.player.accountId) && table->Phase() == TablePhase::Waiting) {
        table->Rebind(request.player.accountId, request.connection, clientSeed);
        return;
    }
    // Asked before FreeForNewTable, so that trying a room that is already full does not cost the
    // player a seat he holds at another waiting table.
    if (!table->HasFreeSeat()) {
        RefuseJoin(request, "The room is full");
        return;
    }
    if (!FreeForNewTable(request)) return;
    // The table's id is kept rather than its pointer, because the table may be closed and
    // destroyed before the answer arrives.
    CheckPlayerThen(request, [this, request, tableId = *tableId, clientSeed = *clientSeed](const PlayerCheck& check) {
        FinishJoinPrivateRoom(request, tableId, clientSeed, check);
    });
}

void GameLobby::FinishJoinPrivateRoom(const Request& request, const std::string& tableId, const std::string& clientSeed,
                                      const PlayerCheck& check) {
    if (!IsStillConnected(request)) return;
    Table* table = FindTable(tableId);
    // The room may have filled up or closed during the check; both get the same answer.
    if (!table || !table->HasFreeSeat()) {
        RefuseJoin(request, "The room is full");
        return;
    }
    if (check.isFault || !check.availablePaise || *check.availablePaise < table->Terms().feePaise) {
        RefuseJoin(request, check.isFault ? "The server is busy, please try again"
                                          : "Your balance does not cover the entry fee");
        return;
    }
    if (TableOf(request.player.accountId)) {
        RefuseJoin(request, "You joined another table meanwhile");
        return;
    }
    table->Seat(request.player, request.connection, clientSeed);
}

void GameLobby::OnUserReconnect(const Request& request, const nlohmann::json& argument) {
    const auto tableId = RequestFields(argument).OptionalText("tableId", 32);
    if (!tableId) {
        channel_.Send(request.connection, ServerEvents::UserReconnectMsg("Previous match not found"));
        return;
    }
    if (!NamesOwnAccount(request, argument)) {
        Refuse(request, kNotYourUserId);
        return;
    }
    Table* table = TableOf(request.player.accountId);
    // An empty table id means whichever table the account plays at; a given one has to be that
    // very table, or the request is treated as one about an earlier match.
    if (table && (tableId->empty() || *tableId == table->Terms().tableId)) {
        // Sent ahead of Rebind, so that the client reads the success before anything the table
        // sends to the new connection.
        channel_.Send(request.connection, ServerEvents::UserReconnectMsg("Reconnect Success"));
        table->Rebind(request.player.accountId, request.connection);
        return;
    }
    AnswerEndedTable(request, *tableId);
}

void GameLobby::AnswerEndedTable(const Request& request, const std::string& tableId) {
    if (tableId.empty()) {
        channel_.Send(request.connection, ServerEvents::UserReconnectMsg("Previous match not found"));
        return;
    }
    // A player cut off as the match ended learns its outcome before he is told it is over.
    if (SharedPacket finalReport = FinalReportFor(tableId, request.player.accountId)) {
        channel_.Send(request.connection, finalReport);
        channel_.Send(request.connection, ServerEvents::UserReconnectMsg("The match has ended"));
        // A table still settling has its proof at hand; once closed, its settlement holds the proof.
        if (const Table* table = FindTable(tableId)) {
            channel_.Send(request.connection, ServerEvents::DiceReveal(table->Proof()));
        } else {
            SendDiceReveal(request, tableId);
        }
        return;
    }
    // Reached when the account has a seat at a table that is still here but there is no final
    // report for him, as when the match goes on without him.
    if (Table* table = FindTable(tableId); table && table->SeatOf(request.player.accountId)) {
        channel_.Send(request.connection, ServerEvents::UserReconnectMsg("You are no longer playing this match"));
        return;
    }
    backOffice_.FindTable(tableId, [this, request](std::optional<TableRecord> record) {
        if (!IsStillConnected(request)) return;
        std::string_view text = "Previous match not found";
        // A refunded match gets its own text, so the player learns what became of his fee; without
        // a record the first text stands.
        if (record && record->status == TableRecordStatus::Refunded)
            text = "The match ended when the server stopped; the entry fee is refunded";
        if (record && record->status != TableRecordStatus::Refunded) text = "The match has ended";
        channel_.Send(request.connection, ServerEvents::UserReconnectMsg(text));
        // The dice are revealed only once the record is no longer Running, as the proof of a match
        // in progress would give its rolls away.
        if (record && record->status != TableRecordStatus::Running) SendDiceReveal(request, record->tableId);
    });
}

// A player back after his match ended (the server may have stopped in the middle) gets its dice revealed,
// as those still at the table did.
void GameLobby::SendDiceReveal(const Request& request, const std::string& tableId) {
    backOffice_.FindProof(tableId, request.player.accountId, [this, request](std::optional<dice::DiceProof> proof) {
        // Without a proof nothing is sent, as the player already has his answer about the match.
        // The connection is tested again because this is one more wait.
        if (proof && IsStillConnected(request)) channel_.Send(request.connection, ServerEvents::DiceReveal(*proof));
    });
}

// On failure the refusal has already been sent, so a caller that gets null only returns; a second
// refusal would answer the same request twice.
Table* GameLobby::PlayingTable(const Request& request, const nlohmann::json& argument) {
    const RequestFields fields(argument);
    if (!fields.IsObject()) {
        Refuse(request, "The request must be an object");
        return nullptr;
    }
    if (!NamesOwnAccount(request, argument)) {
        Refuse(request, kNotYourUserId);
        return nullptr;
    }
    Table* table = TableOf(request.player.accountId);
    const auto tableId = fields.OptionalText("tableId", 32);
    // The table is taken from the sender's seat, never from the packet: the id in the packet can
    // only confirm it. An empty id stands for the current table.
    if (!table || !tableId || (!tableId->empty() && *tableId != table->Terms().tableId)) {
        Refuse(request, "You are not playing at that table");
        return nullptr;
    }
    return table;
}

void GameLobby::OnDiceRoll(const Request& request, const nlohmann::json& argument) {
    Table* table = PlayingTable(request, argument);
    if (!table) return;
    std::optional<std::int64_t> rollNumber;
    if (!ReadRollNumber(argument, rollNumber)) return Refuse(request, kMalformedRollNumber);
    // The face a client sends is not read at all: the server's own roll was announced with the turn.
    const auto refusal = table->Roll(request.player.accountId, request.connection, rollNumber);
    if (refusal != TableRefusal::None) Refuse(request, DescribeTableRefusal(refusal));
}

void GameLobby::OnMoveToken(const Request& request, const nlohmann::json& argument) {
    Table* table = PlayingTable(request, argument);
    if (!table) return;
    const auto tokenIndex = RequestFields(argument).Integer("tokenIndex");
    if (!tokenIndex) {
        Refuse(request, "moveToken needs an integer tokenIndex");
        return;
    }
    std::optional<std::int64_t> rollNumber;
    if (!ReadRollNumber(argument, rollNumber)) return Refuse(request, kMalformedRollNumber);
    // Only the type of the index has been checked so far; whether that token may move is for the
    // table to say, through the refusal it returns.
    const auto refusal = table->Move(request.player.accountId, request.connection, *tokenIndex, rollNumber);
    if (refusal != TableRefusal::None) Refuse(request, DescribeTableRefusal(refusal));
}

void GameLobby::OnSendMessage(const Request& request, const nlohmann::json& argument) {
    Table* table = PlayingTable(request, argument);
    if (!table) return;
    const RequestFields fields(argument);
    const std::string ownId = std::to_string(request.player.accountId);
    const auto from = fields.OptionalText("from", 32);
    const auto to = fields.Text("to", 32);
    const auto title = fields.Text("title", 1);
    const auto desc = fields.Text("desc", kMaxChatBytes);
    // The sender may leave himself unnamed but may not name another. The title is limited to one
    // character and has to be "m" or "c".
    if (!from || (!from->empty() && *from != ownId) || !to || !title || (*title != "m" && *title != "c") || !desc) {
        Refuse(request, "sendMessage needs from (your id), to, title (m or c) and desc of at most 256 bytes");
        return;
    }
    if (!table->HasParticipant(*to)) {
        Refuse(request, "The receiver does not play at this table");
        return;
    }
    const auto refusal = table->Relay(request.player.accountId, request.connection,
                                      ServerEvents::SendMessage(ownId, *to, *title, *desc));
    if (refusal != TableRefusal::None) Refuse(request, DescribeTableRefusal(refusal));
}

void GameLobby::OnLeftFromTable(const Request& request, const nlohmann::json&) {
    // Any connection of the player may ask, as the start-up check asks on its own; leaving is his to decide.
    if (Table* table = TableOf(request.player.accountId)) table->Leave(request.player.accountId);
}

void GameLobby::OnOnlinePlayerCount(const Request& request, const nlohmann::json&) {
    channel_.Send(request.connection, ServerEvents::OnlinePlayerCount(static_cast<int>(connectionsOfAccount_.size()),
                                                                      PlayersInPrivateRooms()));
}

int GameLobby::PlayersInPrivateRooms() const {
    int count = 0;
    for (const auto& [accountId, tableId] : tableOfAccount_) {
        const auto table = tables_.find(tableId);
        // Counts seated accounts, not rooms: two private rooms with two and three such players
        // give 5.
        if (table != tables_.end() && table->second->Terms().kind == TableKind::Private) ++count;
    }
    return count;
}

Table* GameLobby::FindTable(std::string_view tableId) {
    // The pointer is only lent. A closed table can still be found here until the posted erase
    // runs, so callers that need a live one look at its phase or its seats.
    const auto found = tables_.find(std::string(tableId));
    return found == tables_.end() ? nullptr : found->second.get();
}

Table* GameLobby::WaitingTableOf(const std::string& roomId) {
    const auto waiting = waitingTableOfRoom_.find(roomId);
    if (waiting == waitingTableOfRoom_.end()) return nullptr;
    Table* table = FindTable(waiting->second);
    // The entry stays in the map after the table fills up, so a free seat is what decides whether
    // it is still waiting.
    return table && table->HasFreeSeat() ? table : nullptr;
}

bool GameLobby::IsBusyWith(std::int64_t accountId) const {
    return tableOfAccount_.contains(accountId) || checking_.contains(accountId);
}

Table* GameLobby::TableOf(std::int64_t accountId) {
    const auto found = tableOfAccount_.find(accountId);
    // Gives null as soon as OnTableClosed has dropped the seat, even though the table itself is
    // still in tables_ for a moment.
    return found == tableOfAccount_.end() ? nullptr : FindTable(found->second);
}

void GameLobby::OnSeatTaken(Table& table, std::int64_t accountId) {
    tableOfAccount_[accountId] = table.Terms().tableId;
    if (!directory_) return;
    directory_->OnSeatTaken(accountId, table.Terms().tableId);
    const auto waiting = waitingTableOfRoom_.find(table.Terms().roomId);
    // Tells the directory once the last seat is filled: in a room for two, the first seat says
    // nothing and the second announces the table gone. The local entry is left in place, as its
    // readers test for a free seat themselves. A private table is not in this map and so is not
    // announced.
    if (waiting != waitingTableOfRoom_.end() && waiting->second == table.Terms().tableId && !table.HasFreeSeat())
        directory_->OnWaitingTableGone(waiting->first, waiting->second);
}

void GameLobby::OnSeatReleased(Table& table, std::int64_t accountId) {
    const auto found = tableOfAccount_.find(accountId);
    // A release is ignored when the account is already recorded at another table; erasing by
    // account alone would lose his newer seat.
    if (found == tableOfAccount_.end() || found->second != table.Terms().tableId) return;
    tableOfAccount_.erase(found);
    if (directory_) directory_->OnSeatReleased(accountId, table.Terms().tableId);
}

SharedPacket GameLobby::FinalReportFor(const std::string& tableId, std::int64_t accountId) {
    if (const Table* table = FindTable(tableId)) {
        bool isOver = table->Phase() == TablePhase::Finished || table->Phase() == TablePhase::Closed;
        // A report counts as final only when the table is finished or closed and has a winner, and
        // it is given only to an account with a seat there.
        return isOver && table->Winner() >= 0 && table->SeatOf(accountId) ? table->Report() : nullptr;
    }
    for (const FinishedTable& finished : finishedTables_) {
        if (finished.tableId != tableId) continue;
        bool wasSeated =
            std::find(finished.accounts.begin(), finished.accounts.end(), accountId) != finished.accounts.end();
        // Ids of remembered tables are matched first and the player second, so someone who did not
        // sit there gets null, just as for an unknown table.
        return wasSeated ? finished.finalReport : nullptr;
    }
    return nullptr;
}

void GameLobby::RememberFinishedTable(const Table& table) {
    // A table closed without a winner, such as a room abandoned while waiting, has no outcome to
    // tell and takes no place in the list.
    if (table.Winner() < 0) return;
    FinishedTable finished{table.Terms().tableId, {}, table.Report()};
    for (const TableSeat& seat : table.Seats()) {
        // Bots are left out, since only real accounts can come back to ask.
        if (!seat.isBot) finished.accounts.push_back(seat.accountId);
    }
    finishedTables_.push_back(std::move(finished));
    // The oldest report goes first: adding the 1025th leaves 1024. A player who returns after that
    // is answered from the back office record instead.
    if (finishedTables_.size() > kFinishedTablesKept) finishedTables_.pop_front();
}

void GameLobby::OnTableClosed(Table& table) {
    // A copy, because the posted erase below needs the id after this call has ended, and by then
    // must not depend on the table it destroys.
    const std::string tableId = table.Terms().tableId;
    RememberFinishedTable(table);
    // The directory is told before the maps are cleared, as these loops find the seats and rooms
    // to report in them. Its calls run inside the loops, so they must not add to or remove from
    // these maps.
    if (directory_) {
        for (const auto& [accountId, seatTable] : tableOfAccount_) {
            if (seatTable == tableId) directory_->OnSeatReleased(accountId, tableId);
        }
        for (const auto& [roomId, waitingTable] : waitingTableOfRoom_) {
            if (waitingTable == tableId) directory_->OnWaitingTableGone(roomId, tableId);
        }
        directory_->OnTableClosed(tableId);
    }
    // The players are free from here on: they can join another table at once, without waiting for
    // this one to be destroyed.
    std::erase_if(tableOfAccount_, [&](const auto& entry) { return entry.second == tableId; });
    std::erase_if(waitingTableOfRoom_, [&](const auto& entry) { return entry.second == tableId; });
    std::erase_if(privateRoomOfCreator_, [&](const auto& entry) { return entry.second == tableId; });
    // The table is still on the call stack; it goes once the loop is back here.
    loop_.Post([this, tableId] { tables_.erase(tableId); });
}

}  // namespace server::game
