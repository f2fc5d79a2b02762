#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Connection.h"

namespace server::store {

// A session of an account, or the pending token of a registration whose number is not confirmed yet.
enum class SessionKind { Session, Pending };

// Session tokens by their hash; the token itself is never stored.
class SessionStore {
public:
    explicit SessionStore(Connection& connection) : connection_(connection) {}

    void Create(const std::string& tokenHash, std::int64_t accountId, std::int64_t now, std::int64_t expiresAt,
                SessionKind kind);
    // The account of a live token of that kind: known, not revoked, not expired, and its account confirmed
    // (a session) or not yet (a pending token).
    std::optional<std::int64_t> LiveAccount(const std::string& tokenHash, std::int64_t now, SessionKind kind);
    void Revoke(const std::string& tokenHash, std::int64_t now);
    void RevokeAllOf(std::int64_t accountId, std::int64_t now);

private:
    Connection& connection_;
};

}  // namespace server::store
