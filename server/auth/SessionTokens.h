#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/common/Clock.h"
#include "server/store/Connection.h"

namespace server::auth {

// Bearer tokens: 256 random bits, given to the client once, stored only as their SHA-256, valid 30 days
// unless revoked (logout, password change, device move).
class SessionTokens {
public:
    static constexpr std::int64_t kLifetimeSeconds = 30 * 24 * 60 * 60;

    explicit SessionTokens(const Clock& clock) : clock_(clock) {}

    std::string Issue(store::Connection& connection, std::int64_t accountId) const;
    std::optional<std::int64_t> Resolve(store::Connection& connection, const std::string& token) const;
    void Revoke(store::Connection& connection, const std::string& token) const;
    void RevokeAll(store::Connection& connection, std::int64_t accountId) const;

private:
    const Clock& clock_;
};

}  // namespace server::auth
