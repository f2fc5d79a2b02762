/*
 * Reads rooms and shop items and records purchases, each method preparing one statement on the
 * borrowed connection, binding its values and copying columns into plain structs. Bound parameters
 * count from 1 but result columns from 0. No method begins a transaction or touches a balance, so
 * a caller that checks ownership, takes payment and records the purchase must hold one transaction
 * around all three.
 */
#include "server/store/CatalogueStore.h"

namespace server::store {

std::vector<Room> CatalogueStore::Rooms(std::int64_t globalCommissionBasisPoints) {
    auto query = connection_.Prepare(
        "SELECT room_id, title, entry_fee_paise, COALESCE(commission_basis_points, ?), players, mode, is_private "
        "FROM rooms ORDER BY position");
    // Stands in for a null commission only: with 500 passed in, a null column reads as 500, while
    // a stored 300 or 0 is kept.
    query.Bind(1, globalCommissionBasisPoints);
    std::vector<Room> rooms;
    while (query.Step()) {
        rooms.push_back(Room{query.Text(0), query.Text(1), query.Int(2), query.Int(3), static_cast<int>(query.Int(4)),
                             query.Text(5), query.Int(6) != 0});
    }
    return rooms;
}

std::vector<Item> CatalogueStore::Items() {
    auto query = connection_.Prepare("SELECT item_id, name, kind, price_paise FROM items ORDER BY position");
    std::vector<Item> items;
    while (query.Step()) items.push_back(Item{query.Text(0), query.Text(1), query.Text(2), query.Int(3)});
    return items;
}

std::optional<Item> CatalogueStore::FindItem(const std::string& itemId) {
    auto query = connection_.Prepare("SELECT item_id, name, kind, price_paise FROM items WHERE item_id = ?");
    query.Bind(1, std::string_view(itemId));
    if (!query.Step()) return std::nullopt;
    return Item{query.Text(0), query.Text(1), query.Text(2), query.Int(3)};
}

bool CatalogueStore::Owns(std::int64_t accountId, const std::string& itemId) {
    auto query = connection_.Prepare("SELECT 1 FROM purchases WHERE account_id = ? AND item_id = ?");
    query.Bind(1, accountId).Bind(2, std::string_view(itemId));
    return query.Step();
}

// Does not look for an earlier purchase itself; Owns is the separate check.
void CatalogueStore::RecordPurchase(std::int64_t accountId, const std::string& itemId, std::int64_t now) {
    auto insert = connection_.Prepare("INSERT INTO purchases (account_id, item_id, created_at) VALUES (?, ?, ?)");
    insert.Bind(1, accountId).Bind(2, std::string_view(itemId)).Bind(3, now).Run();
}

}  // namespace server::store
