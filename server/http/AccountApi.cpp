#include "server/http/AccountApi.h"

#include "server/auth/Secrets.h"
#include "server/http/AccountView.h"
#include "server/http/Answers.h"
#include "server/http/InputRules.h"
#include "server/http/RequestBody.h"
#include "server/store/Transaction.h"

namespace server::http {

namespace {

constexpr const char* kOtpSent = "OTP is sent on your mobile number, Please verify OTP";
constexpr const char* kIncorrectLogin = "Incorrect email or password";
constexpr const char* kBlocked = "User is blocked by admin";
constexpr std::size_t kMaxPassword = InputRules::kMaxPasswordBytes;
constexpr const char* kPasswordRule = "Password must have 8 to 128 characters";
constexpr std::size_t kMaxAssertion = 4096;
constexpr std::int64_t kTemporaryPasswordSeconds = 30 * 60;

bool IsSocial(const std::string& loginType) { return loginType == "facebook" || loginType == "google"; }
bool IsLoginType(const std::string& loginType) { return loginType == "custom" || IsSocial(loginType); }

store::DeviceDetails ReadDevice(RequestBody& body) {
    store::DeviceDetails device;
    device.deviceId = body.Text("deviceId");
    device.deviceName = body.OptionalText("deviceName");
    device.deviceOs = body.OptionalText("deviceOs");
    device.deviceRam = body.OptionalText("deviceRam");
    device.deviceModel = body.OptionalText("deviceModel");
    device.deviceProcessor = body.OptionalText("deviceProcessor");
    return device;
}

nlohmann::json LoginAnswer(store::Connection& connection, const store::Account& account, const std::string& message,
                           const std::string& token) {
    nlohmann::json result = AccountView::Result(connection, account);
    result["token"] = token;
    return {{"status", true}, {"success", 1}, {"message", message}, {"result", result}};
}

}  // namespace

void AccountApi::Register(net::Router& router, const std::string& base) {
    router.Add("POST", base + "/signUp", [this](const net::HttpRequest& r) { return SignUp(r); });
    router.Add("POST", base + "/login", [this](const net::HttpRequest& r) { return Login(r); });
    router.Add("POST", base + "/OtpVerify", [this](const net::HttpRequest& r) { return VerifyOtp(r); });
    router.Add("POST", base + "/resendOtp", [this](const net::HttpRequest& r) { return ResendOtp(r); });
    router.Add("POST", base + "/forgotPassword", [this](const net::HttpRequest& r) { return ForgotPassword(r); });
    router.Add("POST", base + "/updateDevice", [this](const net::HttpRequest& r) { return UpdateDevice(r); });
    router.Add("POST", base + "/updateProfile", [this](const net::HttpRequest& r) { return UpdateProfile(r); });
    router.Add("POST", base + "/changePassword", [this](const net::HttpRequest& r) { return ChangePassword(r); });
    router.Add("POST", base + "/logout", [this](const net::HttpRequest& r) { return Logout(r); });
}

void AccountApi::Deliver(const std::string& mobile, const std::optional<std::string>& code) const {
    if (code) services_.otpSender.Send(mobile, auth::OtpMessageKind::Otp, *code);
}

std::optional<std::string> AccountApi::RegistrationConflict(store::Connection& connection, const std::string& mobile,
                                                            const std::optional<std::string>& email,
                                                            const std::optional<std::string>& socialId,
                                                            const std::string& loginType) const {
    store::AccountStore accounts(connection);
    const auto byMobile = accounts.FindByMobile(mobile);
    const auto byEmail = email ? accounts.FindByEmail(*email) : std::nullopt;
    const auto bySocial = socialId ? accounts.FindBySocialId(loginType, *socialId) : std::nullopt;
    for (const auto* existing : {&byMobile, &byEmail, &bySocial}) {
        if (*existing && (*existing)->blocked) return std::string(kBlocked);
    }
    if (byEmail) return std::string("Email already exist");
    if (byMobile) return std::string("Mobile already exist");
    if (bySocial) return std::string("Socialid already exits");
    return std::nullopt;
}

net::HttpResponse AccountApi::SignUp(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string userName = body.Text("userName");
    const std::string email = body.Text("email", 100);
    const std::string mobile = body.Text("mobile", 20);
    const std::string referralCode = body.OptionalText("referalCode", 32);
    const std::string country = body.OptionalText("country_name", 60);
    const std::string password = body.Text("password", kMaxAssertion);
    const std::string socialId = body.OptionalText("socialId", 128);
    const std::string loginType = body.Text("registrationType", 20);
    const store::DeviceDetails device = ReadDevice(body);
    if (auto error = body.Error()) return *error;

    if (!IsLoginType(loginType)) return Answers::Refused("Invalid registration type");
    if (!InputRules::IsDisplayName(userName)) return Answers::Refused("Please enter user name");
    if (!InputRules::IsMobile(mobile)) return Answers::Refused("Mobile no should contains 10 numbers");
    if (!country.empty() && !InputRules::IsPlainText(country)) return Answers::Refused("Please enter a valid country");
    const bool social = IsSocial(loginType);
    if ((!social || !email.empty()) && !InputRules::IsEmail(email))
        return Answers::Refused("Please enter valid email address");

    std::optional<std::string> passwordHash;
    if (social) {
        const auto profile = services_.identities.Verify(password, loginType);
        if (!profile || profile->id != socialId)
            return Answers::Refused("The " + loginType + " sign-in could not be verified");
    } else {
        if (!InputRules::IsPassword(password)) return Answers::Refused(kPasswordRule);
        passwordHash = services_.passwords.Hash(password);
        if (!passwordHash) return net::HttpResponse::JsonError(503, "The server is busy, please try again");
    }

    const std::optional<std::string> storedEmail = email.empty() ? std::nullopt : std::optional<std::string>(email);
    const std::optional<std::string> storedSocial = social ? std::optional<std::string>(socialId) : std::nullopt;
    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    if (auto conflict = RegistrationConflict(*connection, mobile, storedEmail, storedSocial, loginType))
        return Answers::Refused(*conflict);
    store::AccountStore accounts(*connection);
    std::optional<std::int64_t> referrer;
    if (!referralCode.empty()) {
        const auto owner = accounts.FindByReferralCode(referralCode);
        if (!owner) return Answers::Refused("Invalid referal code");
        referrer = owner->id;
    }
    store::NewAccount fresh{userName,
                            storedEmail,
                            mobile,
                            passwordHash,
                            loginType,
                            storedSocial,
                            "",
                            referrer,
                            country.empty() ? "India" : country,
                            device,
                            services_.clock.NowSeconds()};
    do {
        fresh.referralCode = auth::Secrets::RandomCode(8);
    } while (accounts.FindByReferralCode(fresh.referralCode));
    const std::int64_t accountId = accounts.Create(fresh);
    const auto code = services_.otps.Issue(*connection, mobile);
    const std::string token = services_.sessions.Issue(*connection, accountId);
    const auto answer = LoginAnswer(*connection, *accounts.FindById(accountId), kOtpSent, token);
    transaction.Commit();
    Deliver(mobile, code);
    return Answers::Ok(answer);
}

std::optional<AccountApi::LoginFields> AccountApi::ReadLoginFields(RequestBody& body) {
    LoginFields fields;
    fields.identifier = body.Text("email", 128);
    fields.password = body.Text("password", kMaxAssertion);
    fields.loginType = body.Text("LoginType", 20);
    fields.deviceId = body.Text("deviceId");
    if (body.Error()) return std::nullopt;
    return fields;
}

std::optional<store::Account> AccountApi::FindLoginAccount(store::Connection& connection,
                                                           const LoginFields& fields) const {
    store::AccountStore accounts(connection);
    if (IsSocial(fields.loginType)) return accounts.FindBySocialId(fields.loginType, fields.identifier);
    if (auto byMobile = accounts.FindByMobile(fields.identifier)) return byMobile;
    return accounts.FindByEmail(fields.identifier);
}

bool AccountApi::PasswordMatches(const store::Account& account, const std::string& password) const {
    if (password.empty() || password.size() > kMaxPassword) return false;
    if (account.passwordHash && services_.passwords.Verify(*account.passwordHash, password)) return true;
    const bool temporaryLive =
        account.temporaryPasswordHash && account.temporaryPasswordExpiresAt > services_.clock.NowSeconds();
    return temporaryLive && services_.passwords.Verify(*account.temporaryPasswordHash, password);
}

std::variant<AccountApi::VerifiedLogin, std::string> AccountApi::CheckCredentials(store::Connection& connection,
                                                                                  const net::HttpRequest& request,
                                                                                  const LoginFields& fields) const {
    if (!IsLoginType(fields.loginType)) return std::string("Invalid login type");
    auto account = FindLoginAccount(connection, fields);
    const auto token = request.BearerToken();
    const auto tokenAccount = token ? services_.sessions.Resolve(connection, *token) : std::nullopt;
    const bool refresh = account && tokenAccount && *tokenAccount == account->id;
    if (!refresh) {
        if (IsSocial(fields.loginType)) {
            const auto profile = services_.identities.Verify(fields.password, fields.loginType);
            if (!profile || profile->id != fields.identifier) return std::string(kIncorrectLogin);
            if (!account) return std::string("Data not found");
        } else if (!account || !PasswordMatches(*account, fields.password)) {
            return std::string(kIncorrectLogin);
        }
    }
    if (account->blocked) return std::string(kBlocked);
    if (!account->mobileVerified) return std::string("User Not Verified");
    return VerifiedLogin{*std::move(account), refresh ? token : std::nullopt};
}

net::HttpResponse AccountApi::Login(const net::HttpRequest& request) {
    RequestBody body(request);
    const auto fields = ReadLoginFields(body);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    auto checked = CheckCredentials(*connection, request, *fields);
    if (auto* refusal = std::get_if<std::string>(&checked)) return Answers::Refused(*refusal);
    auto& login = std::get<VerifiedLogin>(checked);
    const bool deviceKnown = !login.account.deviceId.empty();
    if (deviceKnown && login.account.deviceId != fields->deviceId) return Answers::Refused("Device Id not matched");
    if (login.reusableToken)
        return Answers::Ok(LoginAnswer(*connection, login.account, "Login successfully", *login.reusableToken));
    store::Transaction transaction(*connection);
    if (!deviceKnown)
        store::AccountStore(*connection)
            .SetDevice(login.account.id, store::DeviceDetails{fields->deviceId, "", "", "", "", ""});
    const std::string token = services_.sessions.Issue(*connection, login.account.id);
    const auto answer = LoginAnswer(*connection, login.account, "Login successfully", token);
    transaction.Commit();
    return Answers::Ok(answer);
}

net::HttpResponse AccountApi::UpdateDevice(const net::HttpRequest& request) {
    RequestBody body(request);
    const auto fields = ReadLoginFields(body);
    const store::DeviceDetails device = ReadDevice(body);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    auto checked = CheckCredentials(*connection, request, *fields);
    if (auto* refusal = std::get_if<std::string>(&checked)) return Answers::Refused(*refusal);
    const auto& account = std::get<VerifiedLogin>(checked).account;
    store::Transaction transaction(*connection);
    store::AccountStore(*connection).SetDevice(account.id, device);
    services_.sessions.RevokeAll(*connection, account.id);
    const std::string token = services_.sessions.Issue(*connection, account.id);
    const auto answer = LoginAnswer(*connection, account, "Device Id updated successfully", token);
    transaction.Commit();
    return Answers::Ok(answer);
}

net::HttpResponse AccountApi::VerifyOtp(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string mobile = body.Text("mobile", 20);
    const std::string otp = body.Text("otp", 20);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    store::AccountStore accounts(*connection);
    const auto account = accounts.FindByMobile(mobile);
    if (!account) return Answers::Refused("Invalid User");
    if (account->blocked) return Answers::Refused(kBlocked);
    const auto check = services_.otps.Verify(*connection, mobile, otp);
    if (check == auth::OtpCheck::Verified) accounts.SetMobileVerified(account->id, true);
    transaction.Commit();
    switch (check) {
        case auth::OtpCheck::Verified:
            return Answers::Ok(
                {{"status", true}, {"success", 1}, {"message", "Otp Verified successfully, Registration Successful."}});
        case auth::OtpCheck::Wrong: return Answers::Refused("Invalid OTP, please try again");
        case auth::OtpCheck::Expired: return Answers::Refused("OTP expired, please ask for a new OTP");
        case auth::OtpCheck::TooManyTries: return Answers::Refused("Too many wrong tries, please ask for a new OTP");
        case auth::OtpCheck::NoneSent: break;
    }
    return Answers::Refused("Please ask for an OTP first");
}

net::HttpResponse AccountApi::ResendOtp(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string mobile = body.Text("mobile", 20);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    const auto account = store::AccountStore(*connection).FindByMobile(mobile);
    if (!account) return Answers::Refused("Invalid User");
    if (account->blocked) return Answers::Refused(kBlocked);
    const auto code = services_.otps.Issue(*connection, mobile);
    if (!code) return Answers::Refused("Please wait 30 seconds before asking for a new OTP");
    transaction.Commit();
    Deliver(mobile, code);
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", kOtpSent}});
}

net::HttpResponse AccountApi::ForgotPassword(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string mobile = body.Text("mobile", 20);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    const auto account = store::AccountStore(*connection).FindByMobile(mobile);
    if (!account) return Answers::Refused("Invalid User");
    if (account->blocked) return Answers::Refused(kBlocked);
    const std::int64_t now = services_.clock.NowSeconds();
    const std::int64_t issuedAt = account->temporaryPasswordExpiresAt - kTemporaryPasswordSeconds;
    if (account->temporaryPasswordHash && now - issuedAt < auth::OtpService::kResendIntervalSeconds) {
        return Answers::Refused("Please wait 30 seconds before asking for a new password");
    }
    const std::string temporary = auth::Secrets::RandomCode(10);
    const auto hash = services_.passwords.Hash(temporary);
    if (!hash) return net::HttpResponse::JsonError(503, "The server is busy, please try again");
    store::AccountStore(*connection).SetTemporaryPassword(account->id, *hash, now + kTemporaryPasswordSeconds);
    services_.otpSender.Send(mobile, auth::OtpMessageKind::TemporaryPassword, temporary);
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", "Password is sent on your mobile number."}});
}

net::HttpResponse AccountApi::UpdateProfile(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    const std::string name = body.Text("name");
    const std::string email = body.Text("email", 100);
    const std::string mobile = body.Text("mobile", 20);
    const std::string country = body.OptionalText("country_name", 60);
    if (auto error = body.Error()) return *error;
    if (!InputRules::IsDisplayName(name)) return Answers::Refused("Please enter valid username");
    if (!email.empty() && !InputRules::IsEmail(email)) return Answers::Refused("Please enter valid emailId");
    if (!InputRules::IsMobile(mobile)) return Answers::Refused("Please enter valid mobile number");
    if (!country.empty() && !InputRules::IsPlainText(country)) return Answers::Refused("Please enter a valid country");

    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    auto caller = authenticator_.Authorise(*connection, request, userId);
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    const auto& account = std::get<store::Account>(caller);
    store::AccountStore accounts(*connection);
    if (!email.empty()) {
        const auto owner = accounts.FindByEmail(email);
        if (owner && owner->id != account.id) return Answers::Refused("Email already exist");
    }
    const bool mobileChanged = mobile != account.mobile;
    if (mobileChanged && accounts.FindByMobile(mobile)) return Answers::Refused("Mobile already exist");
    accounts.UpdateProfile(account.id, name, email.empty() ? std::nullopt : std::optional<std::string>(email),
                           country.empty() ? account.country : country);
    // A new number is unverified until its OTP; the game asks for that OTP itself (ResendOtp) right after
    // this answer, so sending one here would only make its request wait out the 30 s between codes.
    if (mobileChanged) accounts.ChangeMobile(account.id, mobile);
    const auto result = AccountView::Result(*connection, *accounts.FindById(account.id));
    transaction.Commit();
    const char* message = mobileChanged
                              ? "Profile updated successfully, please verify your new mobile number with the OTP"
                              : "Profile updated successfully";
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", message}, {"result", result}});
}

net::HttpResponse AccountApi::ChangePassword(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string userId = body.Text("userId", 20);
    const std::string oldPassword = body.Text("oldPassword", kMaxPassword);
    const std::string newPassword = body.Text("newPassword", kMaxPassword);
    const std::string confirmPassword = body.Text("confirmPassword", kMaxPassword);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    auto caller = authenticator_.Authorise(*connection, request, userId);
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    const auto& account = std::get<store::Account>(caller);
    if (!account.passwordHash && !account.temporaryPasswordHash) {
        return Answers::Refused("You have login with social platform you cannot change your password");
    }
    if (!InputRules::IsPassword(newPassword)) return Answers::Refused(kPasswordRule);
    if (newPassword != confirmPassword) return Answers::Refused("New and confirm password does not match");
    if (!PasswordMatches(account, oldPassword)) return Answers::Refused("Old password is incorrect");
    const auto hash = services_.passwords.Hash(newPassword);
    if (!hash) return net::HttpResponse::JsonError(503, "The server is busy, please try again");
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

net::HttpResponse AccountApi::Logout(const net::HttpRequest& request) {
    auto connection = services_.pool.Acquire();
    auto caller = authenticator_.Authorise(*connection, request, "");
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    services_.sessions.Revoke(*connection, *request.BearerToken());
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", "Logged out"}});
}

}  // namespace server::http
