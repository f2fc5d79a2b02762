#pragma once

#include <optional>
#include <string>
#include <variant>

#include "server/http/Authenticator.h"
#include "server/http/PasswordRouter.h"
#include "server/http/PasswordTries.h"
#include "server/http/RequestBody.h"
#include "server/http/Services.h"
#include "server/store/AccountStore.h"

namespace server::http {

// The requests that prove who the player is with a password or a sign-in assertion: login (which doubles
// as the balance refresh), the device move and the password change. Password checks run on the hashing
// pool; everything that needs no hash is answered on the request thread.
class LoginApi {
public:
    explicit LoginApi(const Services& services) : services_(services), authenticator_(services), tries_(services) {}

    void Register(PasswordRouter& routes, const std::string& base);

    PasswordRouter::Outcome Login(const net::HttpRequest& request);
    PasswordRouter::Outcome UpdateDevice(const net::HttpRequest& request);
    PasswordRouter::Outcome ChangePassword(const net::HttpRequest& request);

private:
    struct LoginFields {
        std::string identifier;  // mobile number or e-mail for custom accounts, the social id otherwise
        std::string password;    // the password, or the identity assertion of a social login
        std::string loginType;
        std::string deviceId;
        std::string address;  // the client's
    };
    struct VerifiedLogin {
        store::Account account;
        std::optional<std::string> reusableToken;  // the caller's live token for this same account
    };
    // A custom login whose password is still to be checked, on the hashing pool; the account is missing
    // when none has the name, and the check refuses it after the same work as a wrong password.
    struct PasswordToCheck {
        std::optional<store::Account> account;
        PasswordTries::Target target;
        std::string password;
        std::string address;
        std::optional<std::string> reusableToken;
    };
    // The live temporary password sent to the account's number: it becomes the account's password.
    struct TemporaryPasswordUsed {
        store::Account account;
        std::string password;
    };
    using CredentialCheck = std::variant<VerifiedLogin, PasswordToCheck, TemporaryPasswordUsed, std::string>;
    using Continuation = std::function<net::HttpResponse(const VerifiedLogin&)>;

    static std::optional<LoginFields> ReadLoginFields(RequestBody& body, const net::HttpRequest& request);
    CredentialCheck CheckCredentials(const net::HttpRequest& request, const LoginFields& fields) const;
    std::optional<store::Account> FindLoginAccount(store::Connection& connection, const LoginFields& fields) const;
    // A social login shows the identity assertion in place of a password.
    CredentialCheck CheckAssertion(const LoginFields& fields, std::optional<store::Account> account,
                                   const std::optional<std::string>& reusableToken) const;
    // Answers a verified login now, or leaves the password check and then the answer to the pool.
    PasswordRouter::Outcome Continue(CredentialCheck check, Continuation answer) const;
    // The refusal of an account that proved its credentials but may not log in (blocked, not verified).
    static std::optional<std::string> AccountRefusal(const store::Account& account);
    // Makes the temporary password the account's password; the account as it is then, or the refusal.
    std::variant<store::Account, net::HttpResponse> AdoptTemporaryPassword(const TemporaryPasswordUsed& used) const;

    net::HttpResponse AnswerLogin(const VerifiedLogin& login, const std::string& deviceId) const;
    net::HttpResponse MoveDevice(const VerifiedLogin& login, const store::DeviceDetails& device) const;
    net::HttpResponse SetNewPassword(const store::Account& account, const std::string& newPassword) const;

    const Services& services_;
    Authenticator authenticator_;
    PasswordTries tries_;
};

}  // namespace server::http
