/*
 * Signs players in, moves accounts to another device and changes passwords. Login and UpdateDevice
 * share one path: ReadLoginFields, then CheckCredentials, which settles what it can without
 * checking a stored password, then Continue, which answers at once or returns the rest as
 * PasswordRouter work. What differs between the two is the function given to Continue, run only
 * for a verified and admitted account. ChangePassword starts from the session instead and ends in
 * SetNewPassword. Where sessions are revoked and a new one issued, the revoking must come first.
 */
#include "server/http/LoginApi.h"

#include "server/auth/PasswordHasher.h"
#include "server/http/AccountView.h"
#include "server/http/Answers.h"
#include "server/http/DeviceFields.h"
#include "server/http/InputRules.h"
#include "server/store/Transaction.h"

namespace server::http {

namespace {

// One text for a wrong password and for an unknown mobile or email, so that the answer does not
// tell which accounts exist.
constexpr const char* kIncorrectLogin = "Incorrect email or password";
// The password member also carries the signed assertion of a social login, which is far longer
// than any password.
constexpr std::size_t kMaxAssertion = 4096;

bool IsSocial(const std::string& loginType) { return loginType == "facebook" || loginType == "google"; }
bool IsLoginType(const std::string& loginType) { return loginType == "custom" || IsSocial(loginType); }

}  // namespace

void LoginApi::Register(PasswordRouter& routes, const std::string& base) {
    routes.Add(base + "/login", [this](const net::HttpRequest& r) { return Login(r); });
    routes.Add(base + "/updateDevice", [this](const net::HttpRequest& r) { return UpdateDevice(r); });
    routes.Add(base + "/changePassword", [this](const net::HttpRequest& r) { return ChangePassword(r); });
}

// Returns nothing exactly when the body has an error, so callers may dereference the result once
// they have checked body.Error().
std::optional<LoginApi::LoginFields> LoginApi::ReadLoginFields(RequestBody& body, const net::HttpRequest& request) {
    LoginFields fields;
    fields.address = request.clientAddress;
    fields.identifier = body.Text("email", 128);
    fields.password = body.Text("password", kMaxAssertion);
    fields.loginType = body.Text("LoginType", 20);
    fields.deviceId = body.Text("deviceId");
    if (body.Error()) return std::nullopt;
    return fields;
}

std::optional<store::Account> LoginApi::FindLoginAccount(store::Connection& connection,
                                                         const LoginFields& fields) const {
    store::AccountStore accounts(connection);
    // A social id is looked up under its provider only, never as a mobile number or email.
    if (IsSocial(fields.loginType)) return accounts.FindBySocialId(fields.loginType, fields.identifier);
    if (auto byMobile = accounts.FindByMobile(fields.identifier)) return byMobile;
    return accounts.FindByEmail(fields.identifier);
}

std::variant<store::Account, net::HttpResponse> LoginApi::AdoptTemporaryPassword(
    const TemporaryPasswordUsed& used) const {
    // Hashing comes before a connection is taken, so the slow step keeps none from the pool, and a
    // failed hash leaves the account untouched.
    const auto hash = auth::PasswordHasher::Hash(used.password);
    if (!hash) return net::HttpResponse::JsonError(503, "The server is busy, please try again");
    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    store::AccountStore accounts(*connection);
    // Only the number's holder could read it: like a password change, it ends the other sessions, and a
    // registration forgets the device it was made on, which may be someone else's.
    if (!used.account.confirmed) accounts.DropSignUpCredentials(used.account.id);
    accounts.SetPasswordHash(used.account.id, *hash);
    services_.sessions.RevokeAll(*connection, used.account.id);
    // Read again after the writes, so that the caller judges and shows the account as it now
    // stands and not the older copy in used.
    auto account = accounts.FindById(used.account.id);
    transaction.Commit();
    // Reported after the commit, so a password that was not saved does not count as a success.
    tries_.Succeeded(used.account.id);
    return *std::move(account);
}

// Sorts a login into one of four outcomes: a refusal text, a verified login, a temporary password
// to adopt, or a password still to be checked. The order of the tests decides which one wins, and
// no blocked or unverified account is turned away here; that is left to Continue.
LoginApi::CredentialCheck LoginApi::CheckCredentials(const net::HttpRequest& request, const LoginFields& fields) const {
    if (!IsLoginType(fields.loginType)) return std::string("Invalid login type");
    auto connection = services_.pool.Acquire();
    auto account = FindLoginAccount(*connection, fields);
    const auto token = request.BearerToken();
    const auto tokenAccount = token ? services_.sessions.Resolve(*connection, *token) : std::nullopt;
    // The caller's live token of this account may refresh its session: on its own when the request
    // carries no password, and otherwise only if that password is right.
    const auto reusableToken = account && tokenAccount && *tokenAccount == account->id ? token : std::nullopt;
    // The refresh without a password must come before the tests below, which refuse an empty one.
    // A token of account 7 sent with the mobile number of account 9 is not reusable, so it does
    // not get through here.
    if (reusableToken && fields.password.empty()) return VerifiedLogin{*std::move(account), reusableToken};
    // Social logins leave here, before the password rules, because their password member is an
    // assertion.
    if (IsSocial(fields.loginType)) return CheckAssertion(fields, std::move(account), reusableToken);
    if (fields.password.empty()) return std::string(kIncorrectLogin);
    // Checked before the limits, for it costs nothing: the number's holder gets in even while guessing
    // keeps the account locked.
    if (account && services_.temporaryPasswords.Matches(*account, fields.password))
        return TemporaryPasswordUsed{*std::move(account), fields.password};
    // An identifier without an account gets a target of its own, so it goes through the same
    // waiting and checking as a real one. The target is made before account is moved away below.
    auto target = account ? PasswordTries::Target::Of(*account) : PasswordTries::Target::Unknown(fields.identifier);
    if (auto waiting = tries_.Waiting(target, fields.address)) return *waiting;
    return PasswordToCheck{std::move(account), std::move(target), fields.password, fields.address, reusableToken};
}

// An assertion counts only if it names the identifier that was sent; a valid one for somebody else
// is refused. An expired one is accepted only together with a live token of the same account.
LoginApi::CredentialCheck LoginApi::CheckAssertion(const LoginFields& fields, std::optional<store::Account> account,
                                                   const std::optional<std::string>& reusableToken) const {
    // A refresh may show the assertion of its first login after that has expired: it names the same person.
    const bool isFresh = [&] {
        const auto profile = services_.identities.Verify(fields.password, fields.loginType);
        return profile && profile->id == fields.identifier;
    }();
    const bool isStale =
        !isFresh && reusableToken && services_.identities.Names(fields.password, fields.loginType, fields.identifier);
    // The proof is judged before the account, so "Data not found" is told only to someone who has
    // shown the identity.
    if (!isFresh && !isStale) return std::string(kIncorrectLogin);
    if (!account) return std::string("Data not found");
    return VerifiedLogin{*std::move(account), reusableToken};
}

// The block is named first when both reasons apply.
std::optional<std::string> LoginApi::AccountRefusal(const store::Account& account) {
    if (account.blocked) return std::string("User is blocked by admin");
    if (!account.mobileVerified) return std::string("User Not Verified");
    return std::nullopt;
}

// Refusals and verified logins are answered on the spot; the two cases that need password work are
// returned as PasswordRouter::Work. That work captures its data by value and so needs nothing of
// this call when it runs, but it keeps the this pointer, so the LoginApi must outlive it. In each
// branch AccountRefusal stands between the proof and the answer.
PasswordRouter::Outcome LoginApi::Continue(CredentialCheck check, Continuation answer) const {
    if (auto* refusal = std::get_if<std::string>(&check)) return Answers::Refused(*refusal);
    if (auto* login = std::get_if<VerifiedLogin>(&check)) {
        if (auto refusal = AccountRefusal(login->account)) return Answers::Refused(*refusal);
        return answer(*login);
    }
    if (auto* used = std::get_if<TemporaryPasswordUsed>(&check)) {
        return PasswordRouter::Work([this, used = *used, answer] {
            auto adopted = AdoptTemporaryPassword(used);
            if (auto* refusal = std::get_if<net::HttpResponse>(&adopted)) return *refusal;
            const auto& account = std::get<store::Account>(adopted);
            if (auto refusal = AccountRefusal(account)) return Answers::Refused(*refusal);
            // No token is passed on, since adopting the password has just revoked every session of
            // the account; the answer has to issue a new one.
            return answer(VerifiedLogin{account, std::nullopt});
        });
    }
    return PasswordRouter::Work([this, toCheck = std::get<PasswordToCheck>(std::move(check)), answer] {
        if (auto refusal = tries_.Check(toCheck.target, toCheck.password, toCheck.address, kIncorrectLogin))
            return Answers::Refused(*refusal);
        // The check refuses every target without a hash, so this only guards the dereference below.
        if (!toCheck.account) return Answers::Refused(kIncorrectLogin);
        // Asked only after the password proved right, so a stranger does not learn that an account
        // is blocked or unverified.
        if (auto refusal = AccountRefusal(*toCheck.account)) return Answers::Refused(*refusal);
        return answer(VerifiedLogin{*toCheck.account, toCheck.reusableToken});
    });
}

PasswordRouter::Outcome LoginApi::Login(const net::HttpRequest& request) {
    RequestBody body(request);
    const auto fields = ReadLoginFields(body, request);
    if (auto error = body.Error()) return *error;
    // The fields are present here, because the body error that would leave them empty has been
    // returned above.
    return Continue(
        CheckCredentials(request, *fields),
        [this, deviceId = fields->deviceId](const VerifiedLogin& login) { return AnswerLogin(login, deviceId); });
}

// An account with a device on record accepts only that device, and a refusal here changes nothing;
// moving to another one is the work of UpdateDevice. An account without one takes the device of
// this login.
net::HttpResponse LoginApi::AnswerLogin(const VerifiedLogin& login, const std::string& deviceId) const {
    const bool deviceKnown = !login.account.deviceId.empty();
    if (deviceKnown && login.account.deviceId != deviceId) return Answers::Refused("Device Id not matched");
    auto connection = services_.pool.Acquire();
    // A refresh hands the same token back, and no further session is issued.
    if (login.reusableToken) {
        return Answers::Ok(
            AccountView::SessionAnswer(*connection, login.account, "Login successfully", *login.reusableToken));
    }
    // The device and the new session are committed together, so the account is not bound to a
    // device by a login that got no session.
    store::Transaction transaction(*connection);
    if (!deviceKnown)
        store::AccountStore(*connection)
            .SetDevice(login.account.id, store::DeviceDetails{deviceId, "", "", "", "", ""});
    const std::string token = services_.sessions.Issue(*connection, login.account.id);
    const auto answer = AccountView::SessionAnswer(*connection, login.account, "Login successfully", token);
    transaction.Commit();
    return Answers::Ok(answer);
}

PasswordRouter::Outcome LoginApi::UpdateDevice(const net::HttpRequest& request) {
    RequestBody body(request);
    const auto fields = ReadLoginFields(body, request);
    // Reads on after a possible error in the login fields; the one check below covers both reads,
    // and device is not used before it.
    const store::DeviceDetails device = DeviceFields::Read(body);
    if (auto error = body.Error()) return *error;
    return Continue(CheckCredentials(request, *fields),
                    [this, device](const VerifiedLogin& login) { return MoveDevice(login, device); });
}

// Does not compare devices, as replacing the old one is the purpose; the credentials have been
// checked by then. Sessions are revoked before the new token is issued, or that token would be
// revoked with them. A reusable token of the login is ignored for the same reason.
net::HttpResponse LoginApi::MoveDevice(const VerifiedLogin& login, const store::DeviceDetails& device) const {
    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    store::AccountStore(*connection).SetDevice(login.account.id, device);
    services_.sessions.RevokeAll(*connection, login.account.id);
    const std::string token = services_.sessions.Issue(*connection, login.account.id);
    const auto answer = AccountView::SessionAnswer(*connection, login.account, "Device Id updated successfully", token);
    transaction.Commit();
    return Answers::Ok(answer);
}

PasswordRouter::Outcome LoginApi::ChangePassword(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    const std::string oldPassword = body.Text("oldPassword", InputRules::kMaxPasswordBytes);
    const std::string newPassword = body.Text("newPassword", InputRules::kMaxPasswordBytes);
    const std::string confirmPassword = body.Text("confirmPassword", InputRules::kMaxPasswordBytes);
    if (auto error = body.Error()) return *error;
    // The inner function gives its connection back on return, so none is held while the passwords
    // are checked and hashed.
    auto caller = [&] {
        auto connection = services_.pool.Acquire();
        return authenticator_.Authorise(*connection, request, userId);
    }();
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    const auto& account = std::get<store::Account>(caller);
    // With neither a password nor a temporary one there is nothing to compare oldPassword with;
    // such an account signs in socially.
    if (!account.passwordHash && !account.temporaryPasswordDigest) {
        return Answers::Refused("You have login with social platform you cannot change your password");
    }
    // The new password is judged before the old one is tried, so a mistyped confirmation does not
    // cost an attempt.
    if (!InputRules::IsPassword(newPassword)) return Answers::Refused(InputRules::kPasswordRefusal);
    if (newPassword != confirmPassword) return Answers::Refused("New and confirm password does not match");
    // A temporary password serves as the old one and skips the waiting time, just as it does at
    // login.
    if (services_.temporaryPasswords.Matches(account, oldPassword))
        return PasswordRouter::Work([this, account, newPassword] { return SetNewPassword(account, newPassword); });
    // A caller who still has to wait is refused here, before any password work is created for the
    // request.
    if (auto waiting = tries_.Waiting(PasswordTries::Target::Of(account), request.clientAddress))
        return Answers::Refused(*waiting);
    return PasswordRouter::Work([this, account, oldPassword, newPassword, address = request.clientAddress] {
        if (auto refusal =
                tries_.Check(PasswordTries::Target::Of(account), oldPassword, address, "Old password is incorrect"))
            return Answers::Refused(*refusal);
        return SetNewPassword(account, newPassword);
    });
}

// Expects the old password to have been checked already. The hash is made before a connection is
// taken; the new hash, the end of all sessions and the new session then share one transaction. The
// caller's old token ends with the others, so the client must go on with the token in this answer.
net::HttpResponse LoginApi::SetNewPassword(const store::Account& account, const std::string& newPassword) const {
    const auto hash = auth::PasswordHasher::Hash(newPassword);
    if (!hash) return net::HttpResponse::JsonError(503, "The server is busy, please try again");
    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    store::AccountStore(*connection).SetPasswordHash(account.id, *hash);
    services_.sessions.RevokeAll(*connection, account.id);
    const std::string token = services_.sessions.Issue(*connection, account.id);
    transaction.Commit();
    return Answers::Ok({{"status", true},
                        {"success", 1},
                        {"message", "Password changed successfully"},
                        {"result", {{"token", token}}}});
}

}  // namespace server::http
