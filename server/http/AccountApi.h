#pragma once

#include <optional>
#include <string>

#include "server/http/Authenticator.h"
#include "server/http/PasswordRouter.h"
#include "server/http/Services.h"
#include "server/net/Router.h"
#include "server/store/AccountStore.h"

namespace server::http {

// Accounts and their mobile numbers: registration, OTP, forgotten passwords, profile changes, logout.
// Registration hashes its password on the hashing pool.
class AccountApi {
public:
    explicit AccountApi(const Services& services) : services_(services), authenticator_(services) {}

    void Register(net::Router& router, PasswordRouter& passwordRoutes, const std::string& base);

    PasswordRouter::Outcome SignUp(const net::HttpRequest& request);
    net::HttpResponse VerifyOtp(const net::HttpRequest& request);
    net::HttpResponse ResendOtp(const net::HttpRequest& request);
    net::HttpResponse ForgotPassword(const net::HttpRequest& request);
    net::HttpResponse UpdateProfile(const net::HttpRequest& request);
    net::HttpResponse Logout(const net::HttpRequest& request);

private:
    struct Registration {
        store::NewAccount account;
        std::string referralCode;  // the referrer's code as typed, empty when none
    };
    // What a sign-up or a profile change asks to hold, for the account making the claim (0: a new one).
    struct Claim {
        std::int64_t claimant = 0;
        std::optional<std::string> mobile;
        std::optional<std::string> email;
        std::optional<std::string> socialId;
        std::string loginType;
    };
    // The other accounts and registrations that hold part of a claim now.
    struct Holders {
        std::optional<store::Account> email;
        std::optional<store::Account> mobile;
        std::optional<store::Account> social;
    };

    Holders FindHolders(store::Connection& connection, const Claim& claim) const;
    // A registration that was never confirmed holds its number, e-mail and social id only for a while
    // after its sign-up, so that one who is not the number's owner cannot keep the owner out.
    bool IsReplaceable(const store::Account& holder) const;
    // The refusal of a claim that meets a holder who keeps what it holds.
    std::optional<std::string> ClaimRefusal(const Holders& holders) const;
    // A sign-up is refused first when it meets a blocked account, then as any claim, then when its number
    // may not be sent a code today.
    std::optional<std::string> RegistrationRefusal(store::Connection& connection,
                                                   const store::NewAccount& account) const;
    static Claim ClaimOf(const store::NewAccount& account);
    // Retires the expired registrations that held part of the claim, so that it can be granted.
    void ReleaseExpiredHolders(store::Connection& connection, const Holders& holders) const;
    net::HttpResponse CreateAccount(Registration registration) const;
    // What the OTP that proves the account's number changes: a registration becomes an account.
    void Confirm(store::Connection& connection, const store::Account& account) const;
    net::HttpResponse CorrectRegistrationMobile(store::Connection& connection, const store::Account& registration,
                                                const std::string& mobile) const;
    void Deliver(const std::string& mobile, const std::optional<std::string>& code) const;

    const Services& services_;
    Authenticator authenticator_;
};

}  // namespace server::http
