#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/common/Clock.h"
#include "server/store/Connection.h"
#include "server/store/SessionStore.h"

namespace server::auth {

// Bearer tokens: 256 random bits, given to the client once, stored only as their SHA-256. A session token
// of an account is valid 30 days unless revoked (logout, password change, device move); the pending token
// of a registration is valid a day, only until the registration's number is confirmed, and only for
// correcting that number.
class SessionTokens {
public:
    static constexpr std::int64_t kLifetimeSeconds = 30 * 24 * 60 * 60;
    static constexpr std::int64_t kPendingLifetimeSeconds = 24 * 60 * 60;

    explicit SessionTokens(const Clock& clock) : clock_(clock) {}

    std::string Issue(store::Connection& connection, std::int64_t accountId) const;
    std::string IssuePending(store::Connection& connection, std::int64_t registrationId) const;
    // The account of a live session; nothing for a pending token.
    std::optional<std::int64_t> Resolve(store::Connection& connection, const std::string& token) const;
    // The registration of a live pending token, while its number is not confirmed.
    std::optional<std::int64_t> ResolvePending(store::Connection& connection, const std::string& token) const;
    void Revoke(store::Connection& connection, const std::string& token) const;
    void RevokeAll(store::Connection& connection, std::int64_t accountId) const;

private:
    std::string Create(store::Connection& connection, std::int64_t accountId, store::SessionKind kind,
                       std::int64_t lifetimeSeconds) const;
    std::optional<std::int64_t> Find(store::Connection& connection, const std::string& token,
                                     store::SessionKind kind) const;

    const Clock& clock_;
};

}  // namespace server::auth
