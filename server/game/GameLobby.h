#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "server/game/SocketIoListener.h"
#include "server/game/Table.h"
#include "server/game/TableDirectory.h"
#include "server/game/TableHost.h"
#include "server/game/TableServices.h"
#include "server/store/CatalogueStore.h"

namespace server::game {

// The game authority: every event of a connected player arrives here, is checked (the sender is the
// account of the connection's token, whatever user id a payload names) and goes to the table it concerns.
// Keeps the tables, the public table waiting in each room, the private rooms, and which account sits
// where, so a player plays at one table at a time. Lives on the game loop.
class GameLobby final : public SocketIoListener, public TableHost {
public:
    using TableIds = std::function<std::string()>;

    GameLobby(const GameServices& services, TableIds newTableId);
    ~GameLobby() override;
    GameLobby(const GameLobby&) = delete;
    GameLobby& operator=(const GameLobby&) = delete;

    void OnConnected(ConnectionId connection, const PlayerIdentity& identity) override;
    void OnDisconnected(ConnectionId connection) override;
    void OnEvent(ConnectionId connection, std::string_view name, const nlohmann::json& argument) override;
    // A player connected to another node of the cluster, through whom the tables here reach him: a
    // connection like any other, except that his socket is counted by the node that holds it.
    void OnStandInConnected(ConnectionId connection, const PlayerIdentity& identity);

    void OnSeatTaken(Table& table, std::int64_t accountId) override;
    void OnSeatReleased(Table& table, std::int64_t accountId) override;
    void OnTableClosed(Table& table) override;

    // A cluster's node hears of the tables and seats here; before the first connection.
    void SetDirectory(TableDirectory& directory) { directory_ = &directory; }

    Table* FindTable(std::string_view tableId);
    // A public table of the room waiting for players here, or null.
    Table* WaitingTableOf(const std::string& roomId);
    // The account sits at a table here, or a join of his is being checked.
    bool IsBusyWith(std::int64_t accountId) const;
    int PlayersInPrivateRooms() const;
    // The table the account plays at, or null.
    Table* TableOf(std::int64_t accountId);
    std::size_t TableCount() const { return tables_.size(); }

private:
    struct Request {
        ConnectionId connection;
        PlayerIdentity player;
        // A name of the handler table (static), except for an unknown event, refused at once.
        std::string_view event;
    };
    struct JoinWish {
        std::string roomId;
        int players = 0;
        std::string gameMode;
        std::string value;
        std::string clientSeed;
    };
    using Handler = void (GameLobby::*)(const Request&, const nlohmann::json&);

    void OnJoinRoom(const Request& request, const nlohmann::json& argument);
    void FinishJoinRoom(const Request& request, const JoinWish& wish, const PlayerCheck& check);
    void OnCreatePrivateRoom(const Request& request, const nlohmann::json& argument);
    void FinishCreatePrivateRoom(const Request& request, const JoinWish& wish, const PlayerCheck& check);
    void OnGetPrivateRoomDetails(const Request& request, const nlohmann::json& argument);
    void OnJoinPrivateRoom(const Request& request, const nlohmann::json& argument);
    void FinishJoinPrivateRoom(const Request& request, const std::string& tableId, const std::string& clientSeed,
                               const PlayerCheck& check);
    void OnUserReconnect(const Request& request, const nlohmann::json& argument);
    void AnswerEndedTable(const Request& request, const std::string& tableId);
    // The final report of a table that ended lately with the account at it, or null.
    SharedPacket FinalReportFor(const std::string& tableId, std::int64_t accountId);
    void RememberFinishedTable(const Table& table);
    void OnDiceRoll(const Request& request, const nlohmann::json& argument);
    void OnMoveToken(const Request& request, const nlohmann::json& argument);
    void OnSendMessage(const Request& request, const nlohmann::json& argument);
    void OnLeftFromTable(const Request& request, const nlohmann::json& argument);
    void OnOnlinePlayerCount(const Request& request, const nlohmann::json& argument);

    // A table's requests name its player and table; both must be the sender's own.
    Table* PlayingTable(const Request& request, const nlohmann::json& argument);
    // The request names no user, or the sender's own account; the caller refuses it otherwise, as a join or
    // as a plain request.
    static bool NamesOwnAccount(const Request& request, const nlohmann::json& argument);
    // The join's share of the table's dice: "" when it carries none, nothing when it is not a valid one.
    static std::optional<std::string> ClientSeedOf(const nlohmann::json& argument);
    void SendDiceReveal(const Request& request, const std::string& tableId);
    // Frees the account for a new table: leaves a waiting one; false (refused) when it plays a match.
    bool FreeForNewTable(const Request& request);
    // Reads the rooms and the player's balance, then `finish`; another join of his waits meanwhile.
    void CheckPlayerThen(const Request& request, std::function<void(const PlayerCheck&)> finish);
    bool IsStillConnected(const Request& request) const;
    Table& OpenPublicTable(const store::Room& room);
    Table& CreateTable(TableTerms terms);
    void Refuse(const Request& request, std::string_view message);
    void CountConnections();
    // A refused join also ends the client's search: it leaves the searching screen on a countdown of zero.
    void RefuseJoin(const Request& request, std::string_view message);

    TableServices services_;
    GameLoop& loop_;
    PlayerChannel& channel_;
    GameBackOffice& backOffice_;
    TableIds newTableId_;
    TableDirectory* directory_ = nullptr;
    std::unordered_map<ConnectionId, PlayerIdentity> players_;
    std::unordered_map<std::int64_t, int> connectionsOfAccount_;
    std::unordered_set<ConnectionId> standIns_;
    std::unordered_map<std::string, std::unique_ptr<Table>> tables_;
    std::unordered_map<std::string, std::string> waitingTableOfRoom_;
    std::unordered_map<std::int64_t, std::string> tableOfAccount_;
    std::unordered_map<std::int64_t, std::string> privateRoomOfCreator_;
    std::unordered_set<std::int64_t> checking_;
    // The final reports of the tables that ended lately, newest last, for players whose connection was cut
    // as the match ended.
    struct FinishedTable {
        std::string tableId;
        std::vector<std::int64_t> accounts;
        SharedPacket finalReport;
    };
    static constexpr std::size_t kFinishedTablesKept = 1024;
    std::deque<FinishedTable> finishedTables_;
};

}  // namespace server::game
