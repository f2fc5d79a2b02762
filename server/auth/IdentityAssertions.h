#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/common/Clock.h"

namespace server::auth {

struct IdentityProfile {
    std::string provider;  // facebook, google
    std::string id;        // the provider's id of the person: the client's socialId
    std::string name;
    std::string email;
    std::string picture;
    std::int64_t expiresAt = 0;
};

// Short-lived signed statements "provider P says this person has id X", standing in for the identity
// provider's sign-in: a social login shows one instead of a bare social id, which anyone may know.
// Text form: base64url(JSON profile) "." base64url(HMAC-SHA256).
class IdentityAssertions {
public:
    static constexpr std::int64_t kLifetimeSeconds = 10 * 60;

    IdentityAssertions(std::string key, const Clock& clock) : key_(std::move(key)), clock_(clock) {}

    std::string Issue(IdentityProfile profile) const;
    // The profile when the signature holds, the provider matches and the assertion has not expired.
    std::optional<IdentityProfile> Verify(const std::string& assertion, const std::string& provider) const;
    // Whether the assertion was signed here for this person, even if it has expired since: what a login
    // that refreshes its session may carry in place of a password.
    bool Names(const std::string& assertion, const std::string& provider, const std::string& id) const;

private:
    // The signed profile, whatever its expiry.
    std::optional<IdentityProfile> Read(const std::string& assertion, const std::string& provider) const;

    std::string key_;
    const Clock& clock_;
};

}  // namespace server::auth
