/*
 * Looks up and stores answers by account, scope and key together, so one key may serve different
 * scopes. Remember belongs in the transaction of the work it answers for, so that neither is kept
 * without the other.
 */
#include "server/store/IdempotencyStore.h"

namespace server::store {

std::optional<std::string> IdempotencyStore::Find(std::int64_t accountId, const std::string& scope,
                                                  const std::string& key) {
    auto query = connection_.Prepare("SELECT answer FROM idempotency WHERE account_id = ? AND scope = ? AND key = ?");
    query.Bind(1, accountId).Bind(2, std::string_view(scope)).Bind(3, std::string_view(key));
    // No value means the request is new; a stored empty answer still comes back as a value.
    if (!query.Step()) return std::nullopt;
    return query.Text(0);
}

void IdempotencyStore::Remember(std::int64_t accountId, const std::string& scope, const std::string& key,
                                const std::string& answer, std::int64_t now) {
    auto insert = connection_.Prepare(
        "INSERT INTO idempotency (account_id, scope, key, answer, created_at) VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, accountId).Bind(2, std::string_view(scope)).Bind(3, std::string_view(key));
    // A key a concurrent request stored first fails the commit at the latest, and the request runs again.
    insert.Bind(4, std::string_view(answer)).Bind(5, now).Send();
}

}  // namespace server::store
