#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "server/store/Connection.h"

namespace server::store {

struct Room {
    std::string roomId;
    std::string title;
    std::int64_t entryFeePaise = 0;
    std::int64_t commissionBasisPoints = 0;  // the room's own, or the global commission when it has none
    int players = 0;
    std::string mode;  // Classic, Quick
    bool isPrivate = false;
};

struct Item {
    std::string itemId;
    std::string name;
    std::string kind;
    std::int64_t pricePaise = 0;
};

// Rooms and the item shop.
class CatalogueStore {
public:
    explicit CatalogueStore(Connection& connection) : connection_(connection) {}

    std::vector<Room> Rooms(std::int64_t globalCommissionBasisPoints);
    std::vector<Item> Items();
    std::optional<Item> FindItem(const std::string& itemId);
    bool Owns(std::int64_t accountId, const std::string& itemId);
    void RecordPurchase(std::int64_t accountId, const std::string& itemId, std::int64_t now);

private:
    Connection& connection_;
};

}  // namespace server::store
