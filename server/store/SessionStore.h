#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Connection.h"

namespace server::store {

// Session tokens by their hash; the token itself is never stored.
class SessionStore {
public:
    explicit SessionStore(Connection& connection) : connection_(connection) {}

    void Create(const std::string& tokenHash, std::int64_t accountId, std::int64_t now, std::int64_t expiresAt);
    // The account of a live session: known, not revoked, not expired.
    std::optional<std::int64_t> LiveAccount(const std::string& tokenHash, std::int64_t now);
    void Revoke(const std::string& tokenHash, std::int64_t now);
    void RevokeAllOf(std::int64_t accountId, std::int64_t now);

private:
    Connection& connection_;
};

}  // namespace server::store
