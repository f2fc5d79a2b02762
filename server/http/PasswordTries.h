#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/auth/LoginThrottle.h"
#include "server/http/Services.h"
#include "server/store/AccountStore.h"

namespace server::http {

// Tries of an account's password, under the limits of the account and of the client address they come
// from: a try that must wait is refused with its own text and without a hash.
class PasswordTries {
public:
    // Whose password a try is checked against: an account, or a name that no account has. A name without
    // an account is checked (against a dummy hash) and counted like a wrong password of an account, so
    // that neither the time nor the text of the answers tells whether it has one.
    struct Target {
        std::string key;  // in the account throttle
        std::optional<std::string> passwordHash;

        static Target Of(const store::Account& account);
        static Target Unknown(const std::string& identifier);
    };

    explicit PasswordTries(const Services& services) : services_(services) {}

    // The refusal of a try that must wait; counts nothing (for the request thread, before any hash).
    std::optional<std::string> Waiting(const Target& target, const std::string& address) const;
    // Counts the try and checks the password against the target's hash (on the hashing pool): nothing
    // when it is right, else the refusal, `wrongText` for a wrong password.
    std::optional<std::string> Check(const Target& target, const std::string& password, const std::string& address,
                                     const std::string& wrongText) const;

    // The account's owner proved himself another way (a temporary password): its failures are forgotten.
    void Succeeded(std::int64_t accountId) const;

    static std::string WaitText(const auth::LoginThrottle::Wait& wait, bool isAddress);

private:
    static std::string AccountKey(std::int64_t accountId) { return std::to_string(accountId); }

    const Services& services_;
};

}  // namespace server::http
