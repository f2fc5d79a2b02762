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
// Registration and the forgotten password hash a password, on the hashing pool.
class AccountApi {
public:
    explicit AccountApi(const Services& services) : services_(services), authenticator_(services) {}

    void Register(net::Router& router, PasswordRouter& passwordRoutes, const std::string& base);

    PasswordRouter::Outcome SignUp(const net::HttpRequest& request);
    net::HttpResponse VerifyOtp(const net::HttpRequest& request);
    net::HttpResponse ResendOtp(const net::HttpRequest& request);
    PasswordRouter::Outcome ForgotPassword(const net::HttpRequest& request);
    net::HttpResponse UpdateProfile(const net::HttpRequest& request);
    net::HttpResponse Logout(const net::HttpRequest& request);

private:
    struct Registration {
        store::NewAccount account;
        std::string referralCode;  // the referrer's code as typed, empty when none
    };

    std::optional<std::string> RegistrationConflict(store::Connection& connection,
                                                    const store::NewAccount& account) const;
    // Creates the account, its first OTP and its token, in one transaction; the answer or the refusal.
    net::HttpResponse CreateAccount(Registration registration) const;
    net::HttpResponse SendTemporaryPassword(const store::Account& account) const;
    // What the OTP that proves the account's number changes: a registration becomes an account.
    void Confirm(store::Connection& connection, const store::Account& account) const;
    net::HttpResponse CorrectRegistrationMobile(store::Connection& connection, const store::Account& registration,
                                                const std::string& mobile) const;
    void Deliver(const std::string& mobile, const std::optional<std::string>& code) const;

    const Services& services_;
    Authenticator authenticator_;
};

}  // namespace server::http
