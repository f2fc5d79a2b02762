/*
 * Keeps tokens as rows of the sessions table, found by hash. Revoking stamps revoked_at instead of
 * deleting the row, and LiveAccount then passes over it.
 */
#include "server/store/SessionStore.h"

namespace server::store {

namespace {

// These words are stored in sessions.kind, and LiveAccount's SQL compares against the literal
// 'session', so the two must change together.
std::string_view KindName(SessionKind kind) { return kind == SessionKind::Session ? "session" : "pending"; }

}  // namespace

void SessionStore::Create(const std::string& tokenHash, std::int64_t accountId, std::int64_t now,
                          std::int64_t expiresAt, SessionKind kind) {
    auto insert = connection_.Prepare(
        "INSERT INTO sessions (token_hash, account_id, created_at, expires_at, kind) VALUES (?, ?, ?, ?, ?)");
    insert.Bind(1, std::string_view(tokenHash)).Bind(2, accountId).Bind(3, now).Bind(4, expiresAt);
    insert.Bind(5, KindName(kind)).Run();
}

std::optional<std::int64_t> SessionStore::LiveAccount(const std::string& tokenHash, std::int64_t now,
                                                      SessionKind kind) {
    // The last condition compares two truth values: a pending token matches while confirmed_at is
    // NULL (0 = 0) and stops matching once the account is confirmed (1 = 0). Expiry is strict: a
    // token with expires_at 1000 is already dead at now = 1000.
    auto query = connection_.Prepare(
        "SELECT s.account_id FROM sessions s JOIN accounts a ON a.id = s.account_id "
        "WHERE s.token_hash = ? AND s.revoked_at IS NULL AND s.expires_at > ? AND s.kind = ? "
        "AND (a.confirmed_at IS NOT NULL) = (s.kind = 'session')");
    query.Bind(1, std::string_view(tokenHash)).Bind(2, now).Bind(3, KindName(kind));
    if (!query.Step()) return std::nullopt;
    return query.Int(0);
}

void SessionStore::Revoke(const std::string& tokenHash, std::int64_t now) {
    // The IS NULL test keeps the time of the first revocation; an unknown hash changes no row.
    auto update = connection_.Prepare("UPDATE sessions SET revoked_at = ? WHERE token_hash = ? AND revoked_at IS NULL");
    update.Bind(1, now).Bind(2, std::string_view(tokenHash)).Run();
}

void SessionStore::RevokeAllOf(std::int64_t accountId, std::int64_t now) {
    auto update = connection_.Prepare("UPDATE sessions SET revoked_at = ? WHERE account_id = ? AND revoked_at IS NULL");
    update.Bind(1, now).Bind(2, accountId).Run();
}

}  // namespace server::store
