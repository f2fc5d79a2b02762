/*
 * Runs one bound statement per call against mobile_moves, keyed by account: an account without a
 * row reads as nullopt, and a new number overwrites the one before it.
 */
#include "server/store/MobileMoveStore.h"

namespace server::store {

std::optional<std::string> MobileMoveStore::Find(std::int64_t accountId) {
    auto query = connection_.Prepare("SELECT mobile FROM mobile_moves WHERE account_id = ?");
    query.Bind(1, accountId);
    if (!query.Step()) return std::nullopt;
    return query.Text(0);
}

void MobileMoveStore::Set(std::int64_t accountId, const std::string& mobile) {
    // ON CONFLICT works only with a unique index or primary key on account_id.
    auto upsert = connection_.Prepare(
        "INSERT INTO mobile_moves (account_id, mobile) VALUES (?, ?) "
        "ON CONFLICT (account_id) DO UPDATE SET mobile = excluded.mobile");
    upsert.Bind(1, accountId).Bind(2, std::string_view(mobile)).Run();
}

void MobileMoveStore::Clear(std::int64_t accountId) {
    connection_.Prepare("DELETE FROM mobile_moves WHERE account_id = ?").Bind(1, accountId).Run();
}

}  // namespace server::store
