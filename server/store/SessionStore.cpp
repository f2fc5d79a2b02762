#include "server/store/SessionStore.h"

namespace server::store {

void SessionStore::Create(const std::string& tokenHash, std::int64_t accountId, std::int64_t now,
                          std::int64_t expiresAt) {
    auto insert = connection_.Prepare(
        "INSERT INTO sessions (token_hash, account_id, created_at, expires_at) VALUES (?, ?, ?, ?)");
    insert.Bind(1, std::string_view(tokenHash)).Bind(2, accountId).Bind(3, now).Bind(4, expiresAt).Run();
}

std::optional<std::int64_t> SessionStore::LiveAccount(const std::string& tokenHash, std::int64_t now) {
    auto query = connection_.Prepare(
        "SELECT account_id FROM sessions WHERE token_hash = ? AND revoked_at IS NULL AND expires_at > ?");
    query.Bind(1, std::string_view(tokenHash)).Bind(2, now);
    if (!query.Step()) return std::nullopt;
    return query.Int(0);
}

void SessionStore::Revoke(const std::string& tokenHash, std::int64_t now) {
    auto update = connection_.Prepare("UPDATE sessions SET revoked_at = ? WHERE token_hash = ? AND revoked_at IS NULL");
    update.Bind(1, now).Bind(2, std::string_view(tokenHash)).Run();
}

void SessionStore::RevokeAllOf(std::int64_t accountId, std::int64_t now) {
    auto update = connection_.Prepare("UPDATE sessions SET revoked_at = ? WHERE account_id = ? AND revoked_at IS NULL");
    update.Bind(1, now).Bind(2, accountId).Run();
}

}  // namespace server::store
