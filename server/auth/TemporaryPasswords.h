#pragma once

#include <cstdint>
#include <string>

#include "server/common/Clock.h"
#include "server/store/AccountStore.h"

namespace server::auth {

// The passwords that ForgotPassword sends to the account's number: ten random letters and digits, valid
// 30 minutes. Being random they need no slow hash: they are stored as an HMAC under the server key, like
// OTPs, so that checking one costs nothing and can be done even for an account whose guessing is throttled.
class TemporaryPasswords {
public:
    static constexpr std::int64_t kLifetimeSeconds = 30 * 60;

    struct Issued {
        std::string password;  // for the sender only
        std::string digest;    // for the database
        std::int64_t expiresAt = 0;
    };

    TemporaryPasswords(std::string key, const Clock& clock) : key_(std::move(key)), clock_(clock) {}

    Issued Issue(std::int64_t accountId) const;
    // Whether the password is the account's live temporary password.
    bool Matches(const store::Account& account, const std::string& password) const;

private:
    std::string Digest(std::int64_t accountId, const std::string& password) const;

    std::string key_;
    const Clock& clock_;
};

}  // namespace server::auth
