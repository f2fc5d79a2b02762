#pragma once

#include <optional>
#include <string>

#include "server/http/AccountClaims.h"
#include "server/http/Authenticator.h"
#include "server/http/MobileMoves.h"
#include "server/http/PasswordRouter.h"
#include "server/http/Services.h"
#include "server/net/Router.h"
#include "server/store/AccountStore.h"

namespace server::http {

// Accounts and their mobile numbers: registration, OTP, forgotten passwords, profile changes, logout.
// Registration hashes its password on the hashing pool.
class AccountApi {
public:
    explicit AccountApi(const Services& services)
        : services_(services),
          authenticator_(services),
          claims_(services.clock, services.registrationHoldSeconds),
          moves_(services) {}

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
    // A sign-up is refused first when it meets a blocked account, then as any claim, then when its number
    // may not be sent a code today.
    std::optional<std::string> RegistrationRefusal(store::Connection& connection, const store::NewAccount& account,
                                                   const AccountClaims::Holders& holders) const;
    static AccountClaims::Claim ClaimOf(const store::NewAccount& account);
    // Creates the account, its first OTP and its token, in one transaction; the answer or the refusal.
    net::HttpResponse CreateAccount(Registration registration) const;
    // What the OTP that proves the account's number changes: a registration becomes an account.
    void Confirm(store::Connection& connection, const store::Account& account) const;
    static net::HttpResponse OtpAnswer(auth::OtpCheck check);
    // The OTP of a number a confirmed account asked to move onto (KYC) while a registration holds it.
    net::HttpResponse VerifyMove(store::Connection& connection, const store::Account& mover, const std::string& mobile,
                                 const std::string& otp) const;
    net::HttpResponse CorrectRegistrationMobile(store::Connection& connection, const store::Account& registration,
                                                const std::string& mobile) const;
    void Deliver(const std::string& mobile, const std::optional<std::string>& code) const;

    const Services& services_;
    Authenticator authenticator_;
    AccountClaims claims_;
    MobileMoves moves_;
};

}  // namespace server::http
