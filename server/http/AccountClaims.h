#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/common/Clock.h"
#include "server/store/AccountStore.h"
#include "server/store/Connection.h"

namespace server::http {

// What a sign-up, a registration's number correction or an account's profile change asks to hold (a mobile
// number, an e-mail, a social id), against whoever holds each of them now. A registration that was never
// confirmed holds what it claimed only for a while after its sign-up, so that one who cannot confirm a
// number cannot keep its owner out; after that a new claim retires it.
class AccountClaims {
public:
    struct Claim {
        std::int64_t claimant = 0;  // the account or registration making it; 0 for a sign-up
        std::optional<std::string> mobile;
        std::optional<std::string> email;
        std::optional<std::string> socialId;
        std::string loginType;
    };
    // The others that hold part of a claim now.
    struct Holders {
        std::optional<store::Account> email;
        std::optional<store::Account> mobile;
        std::optional<store::Account> social;

        bool AnyBlocked() const;
    };

    AccountClaims(const Clock& clock, std::int64_t holdSeconds) : clock_(clock), holdSeconds_(holdSeconds) {}

    Holders Find(store::Connection& connection, const Claim& claim) const;
    // The refusal of a claim that meets a holder who keeps what it holds: "Email already exist", ...
    std::optional<std::string> Refusal(const Holders& holders) const;
    // Retires the expired registrations among the holders, so that the claim can be granted.
    void ReleaseExpired(store::Connection& connection, const Holders& holders) const;

private:
    bool IsReplaceable(const store::Account& holder) const;

    const Clock& clock_;
    const std::int64_t holdSeconds_;
};

}  // namespace server::http
