#pragma once

#include <optional>
#include <string>
#include <variant>

#include "server/http/Authenticator.h"
#include "server/http/Services.h"
#include "server/net/Router.h"
#include "server/store/AccountStore.h"

namespace server::http {

// Accounts and identity: registration, OTP, login (which doubles as the balance refresh), device moves,
// forgotten passwords, profile and password changes, logout.
class AccountApi {
public:
    explicit AccountApi(const Services& services) : services_(services), authenticator_(services) {}

    void Register(net::Router& router, const std::string& base);

    net::HttpResponse SignUp(const net::HttpRequest& request);
    net::HttpResponse Login(const net::HttpRequest& request);
    net::HttpResponse VerifyOtp(const net::HttpRequest& request);
    net::HttpResponse ResendOtp(const net::HttpRequest& request);
    net::HttpResponse ForgotPassword(const net::HttpRequest& request);
    net::HttpResponse UpdateDevice(const net::HttpRequest& request);
    net::HttpResponse UpdateProfile(const net::HttpRequest& request);
    net::HttpResponse ChangePassword(const net::HttpRequest& request);
    net::HttpResponse Logout(const net::HttpRequest& request);

private:
    struct LoginFields {
        std::string identifier;  // mobile number or e-mail for custom accounts, the social id otherwise
        std::string password;    // the password, or the identity assertion of a social login
        std::string loginType;
        std::string deviceId;
    };
    struct VerifiedLogin {
        store::Account account;
        std::optional<std::string> reusableToken;  // the caller's live token for this same account
    };

    static std::optional<LoginFields> ReadLoginFields(class RequestBody& body);
    std::variant<VerifiedLogin, std::string> CheckCredentials(store::Connection& connection,
                                                              const net::HttpRequest& request,
                                                              const LoginFields& fields) const;
    std::optional<store::Account> FindLoginAccount(store::Connection& connection, const LoginFields& fields) const;
    bool PasswordMatches(const store::Account& account, const std::string& password) const;
    std::optional<std::string> RegistrationConflict(store::Connection& connection, const std::string& mobile,
                                                    const std::optional<std::string>& email,
                                                    const std::optional<std::string>& socialId,
                                                    const std::string& loginType) const;
    void Deliver(const std::string& mobile, const std::optional<std::string>& code) const;

    const Services& services_;
    Authenticator authenticator_;
};

}  // namespace server::http
