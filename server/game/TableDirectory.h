#pragma once

#include <cstdint>
#include <string>

namespace server::game {

// Where the lobby tells the other nodes of a cluster what it holds: its tables, the public table waiting in
// each room, and who sits where. The lobby of a single process has none.
class TableDirectory {
public:
    virtual ~TableDirectory() = default;
    virtual void OnTableCreated(const std::string& tableId) = 0;
    virtual void OnTableClosed(const std::string& tableId) = 0;
    // A public table of the room takes players; joins of the room from any node belong here.
    virtual void OnWaitingTable(const std::string& roomId, const std::string& tableId) = 0;
    // It takes no more (full, or closed).
    virtual void OnWaitingTableGone(const std::string& roomId, const std::string& tableId) = 0;
    virtual void OnSeatTaken(std::int64_t accountId, const std::string& tableId) = 0;
    virtual void OnSeatReleased(std::int64_t accountId, const std::string& tableId) = 0;
};

}  // namespace server::game
