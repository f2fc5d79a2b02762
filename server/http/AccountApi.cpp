/*
 * Answers the HTTP requests that register an account, prove or change its mobile number, replace a
 * forgotten password, edit the profile and log out. A handler that takes fields reads them through
 * RequestBody and returns its error before it acquires a pooled connection. Registration, OTP and
 * profile changes then run in one store transaction per request, and an OTP goes to the sender
 * only after the commit. Registration has two stages: SignUp checks what it can cheaply, and
 * CreateAccount checks again inside the transaction that writes. The handlers keep nothing between
 * requests; they meet only in the services and the store.
 */
#include "server/http/AccountApi.h"

#include "server/auth/PasswordHasher.h"
#include "server/auth/Secrets.h"
#include "server/http/AccountView.h"
#include "server/http/Answers.h"
#include "server/http/DeviceFields.h"
#include "server/http/InputRules.h"
#include "server/http/RequestBody.h"
#include "server/store/Transaction.h"

namespace server::http {

namespace {

constexpr const char* kOtpSent = "OTP is sent on your mobile number, Please verify OTP";
constexpr const char* kBlocked = "User is blocked by admin";
// A social sign-up carries the provider's assertion in its password field, so SignUp reads that
// field with this limit; a custom password must still pass InputRules::IsPassword.
constexpr std::size_t kMaxAssertion = 4096;

constexpr const char* kWrongOtpsToday = "Too many wrong OTPs for this number today, please try again tomorrow";

// The comparison is exact, so "Google" is neither social nor a login type and SignUp refuses it.
bool IsSocial(const std::string& loginType) { return loginType == "facebook" || loginType == "google"; }
bool IsLoginType(const std::string& loginType) { return loginType == "custom" || IsSocial(loginType); }

// An absent value makes AccountClaims::Find skip the lookup, so two accounts without an e-mail
// never meet as holders of the same one.
std::optional<std::string> Present(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

// The routes capture this object by pointer, so it must outlive both routers. Sign-up goes to the
// password routes because its outcome may be work still to run, where the other handlers return a
// finished response.
void AccountApi::Register(net::Router& router, PasswordRouter& passwordRoutes, const std::string& base) {
    passwordRoutes.Add(base + "/signUp", [this](const net::HttpRequest& r) { return SignUp(r); });
    router.Add("POST", base + "/OtpVerify", [this](const net::HttpRequest& r) { return VerifyOtp(r); });
    router.Add("POST", base + "/resendOtp", [this](const net::HttpRequest& r) { return ResendOtp(r); });
    router.Add("POST", base + "/forgotPassword", [this](const net::HttpRequest& r) { return ForgotPassword(r); });
    router.Add("POST", base + "/updateProfile", [this](const net::HttpRequest& r) { return UpdateProfile(r); });
    router.Add("POST", base + "/logout", [this](const net::HttpRequest& r) { return Logout(r); });
}

// Without a code nothing is sent. Call it after the commit: a code sent earlier could reach a
// phone although the transaction that stored it never took effect.
void AccountApi::Deliver(const std::string& mobile, const std::optional<std::string>& code) const {
    if (code) services_.otpSender.Send(mobile, auth::OtpMessageKind::Otp, *code);
}

std::optional<std::string> AccountApi::RegistrationRefusal(store::Connection& connection,
                                                           const store::NewAccount& account,
                                                           const AccountClaims::Holders& holders) const {
    // This test must come first: a blocked holder is never replaceable, so claims_.Refusal would
    // answer that the number or e-mail already exists and hide the block.
    if (holders.AnyBlocked()) return std::string(kBlocked);
    if (auto refusal = claims_.Refusal(holders)) return refusal;
    // The pacing must be the one CreateAccount issues with, or a number let through here could be
    // judged by another limit there.
    if (auto limit = services_.otps.SendLimit(connection, account.mobile, auth::OtpPacing::Registration))
        return auth::OtpSendLimitText(*limit);
    return std::nullopt;
}

// Claimant 0 stands for no account, so whoever Find meets counts as another holder. A custom
// sign-up has no social id here, which leaves that lookup out.
AccountClaims::Claim AccountApi::ClaimOf(const store::NewAccount& account) {
    return AccountClaims::Claim{0, account.mobile, account.email, account.socialId, account.loginType};
}

// Returns either a finished answer or the work that hashes the password and then creates the
// account. The checks run from the cheapest to those that need the identity provider and the
// store.
PasswordRouter::Outcome AccountApi::SignUp(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string userName = body.Text("userName");
    const std::string email = body.Text("email", 100);
    const std::string mobile = body.Text("mobile", 20);
    const std::string referralCode = body.OptionalText("referalCode", 32);
    const std::string country = body.OptionalText("country_name", 60);
    const std::string password = body.Text("password", kMaxAssertion);
    const std::string socialId = body.OptionalText("socialId", 128);
    const std::string loginType = body.Text("registrationType", 20);
    const store::DeviceDetails device = DeviceFields::Read(body);
    if (auto error = body.Error()) return *error;

    if (!IsLoginType(loginType)) return Answers::Refused("Invalid registration type");
    if (!InputRules::IsDisplayName(userName)) return Answers::Refused("Please enter user name");
    if (!InputRules::IsMobile(mobile)) return Answers::Refused("Mobile no should contains 10 numbers");
    if (!country.empty() && !InputRules::IsPlainText(country)) return Answers::Refused("Please enter a valid country");
    const bool social = IsSocial(loginType);
    // A custom sign-up needs a valid e-mail; a social one may leave it empty, but an e-mail it
    // does give is tested all the same.
    if ((!social || !email.empty()) && !InputRules::IsEmail(email))
        return Answers::Refused("Please enter valid email address");
    if (social) {
        // The id that the provider vouches for must equal the socialId in the request, so a caller
        // can register only the identity its own sign-in proves.
        const auto profile = services_.identities.Verify(password, loginType);
        if (!profile || profile->id != socialId)
            return Answers::Refused("The " + loginType + " sign-in could not be verified");
    } else if (!InputRules::IsPassword(password)) {
        return Answers::Refused(InputRules::kPasswordRefusal);
    }

    // The hash, the referral code, the referrer and the creation time start empty: the work below
    // fills in the hash and CreateAccount the rest. A socialId sent with a custom sign-up is
    // dropped, so it claims nothing.
    Registration registration{store::NewAccount{userName, Present(email), mobile, std::nullopt, loginType,
                                                social ? std::optional<std::string>(socialId) : std::nullopt, "",
                                                std::nullopt, country.empty() ? "India" : country, device, 0},
                              referralCode};
    // Refused here without a hash when it can be; the transaction that creates the account checks again.
    {
        // The braces give the connection back before the next step. Otherwise a slow hash would
        // keep it from other requests, and a social sign-up would hold two at once when
        // CreateAccount acquires its own.
        auto connection = services_.pool.Acquire();
        const auto holders = claims_.Find(*connection, ClaimOf(registration.account));
        if (auto refusal = RegistrationRefusal(*connection, registration.account, holders))
            return Answers::Refused(*refusal);
    }
    // A social account has no password to hash, so it is created at once on the calling thread.
    if (social) return CreateAccount(std::move(registration));
    // The work owns its copy of the registration and moves it out at the end, so it can run only
    // once. It also keeps a pointer to this object, which must still exist when the work runs.
    return PasswordRouter::Work([this, registration = std::move(registration), password]() mutable {
        registration.account.passwordHash = auth::PasswordHasher::Hash(password);
        // Hashing can yield nothing; stopping here keeps an account without a password hash from
        // being stored for a custom sign-up.
        if (!registration.account.passwordHash)
            return net::HttpResponse::JsonError(503, "The server is busy, please try again");
        return CreateAccount(std::move(registration));
    });
}

// Runs on the hashing work for a custom sign-up and on the caller's thread for a social one. Each
// refusal returns before the commit and before the first write.
net::HttpResponse AccountApi::CreateAccount(Registration registration) const {
    store::NewAccount& fresh = registration.account;
    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    // Another request may have taken the number, e-mail or social id since SignUp looked, so the
    // holders are read afresh and these are the ones released below.
    const auto holders = claims_.Find(*connection, ClaimOf(fresh));
    if (auto refusal = RegistrationRefusal(*connection, fresh, holders)) return Answers::Refused(*refusal);
    store::AccountStore accounts(*connection);
    if (!registration.referralCode.empty()) {
        const auto owner = accounts.FindByReferralCode(registration.referralCode);
        // A registration that was never confirmed cannot refer anyone, and it gets the same answer
        // as an unknown code.
        if (!owner || !owner->confirmed) return Answers::Refused("Invalid referal code");
        fresh.referredBy = owner->id;
    }
    // Draws again while the code belongs to an account, since FindByReferralCode must lead to one
    // owner.
    do {
        fresh.referralCode = auth::Secrets::RandomCode(8);
    } while (accounts.FindByReferralCode(fresh.referralCode));
    // Expired registrations have to go before Create, because until then they still hold the
    // number, e-mail or social id that the new account takes.
    claims_.ReleaseExpired(*connection, holders);
    fresh.createdAt = services_.clock.NowSeconds();
    const std::int64_t accountId = accounts.Create(fresh);
    const auto code = services_.otps.Issue(*connection, fresh.mobile, auth::OtpPacing::Registration);
    // Not a session: until the OTP confirms the number, the token serves only to correct that number.
    const std::string token = services_.sessions.IssuePending(*connection, accountId);
    // The account is read back inside the transaction, so the answer shows what was stored; the
    // lookup is dereferenced because Create has just returned this id.
    const auto answer = AccountView::SessionAnswer(*connection, *accounts.FindById(accountId), kOtpSent, token);
    transaction.Commit();
    Deliver(fresh.mobile, code);
    return Answers::Ok(answer);
}

net::HttpResponse AccountApi::VerifyOtp(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string mobile = body.Text("mobile", 20);
    const std::string otp = body.Text("otp", 20);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    // The mover is looked for first because a registration may hold the same number: FindByMobile
    // would find that registration, and the code would be checked against the wrong account.
    if (const auto mover = moves_.Mover(*connection, request, mobile)) {
        auto answer = VerifyMove(*connection, *mover, mobile, otp);
        // Commits whatever the check said, so that what Verify recorded about a failed try is
        // kept. The same holds for the commit further down.
        transaction.Commit();
        return answer;
    }
    store::AccountStore accounts(*connection);
    const auto account = accounts.FindByMobile(mobile);
    if (!account) return Answers::Refused("Invalid User");
    if (account->blocked) return Answers::Refused(kBlocked);
    const auto check = services_.otps.Verify(*connection, account->id, mobile, otp);
    // Confirming in the transaction that checked the code makes the two take effect together or
    // not at all.
    if (check == auth::OtpCheck::Verified) Confirm(*connection, *account);
    transaction.Commit();
    return OtpAnswer(check);
}

// Only the mover's own code moves it; a code sent to the number for its holder confirms nothing here, so
// that the owner who types the latest code he was sent never confirms someone else's registration.
net::HttpResponse AccountApi::VerifyMove(store::Connection& connection, const store::Account& mover,
                                         const std::string& mobile, const std::string& otp) const {
    // Asked again although ResendOtp asked before sending the code, since the number's holder may
    // have changed in between.
    if (auto refusal = MobileMoves::Refusal(connection, mover, mobile)) return Answers::Refused(*refusal);
    // The code is looked up under the mover's id, where VerifyOtp uses the holder's id; this keeps
    // two codes for one number apart.
    const auto check = services_.otps.Verify(connection, mover.id, mobile, otp);
    if (check == auth::OtpCheck::Verified) MobileMoves::Complete(connection, mover, mobile);
    return OtpAnswer(check);
}

// NoneSent leaves the switch for the last return, which also answers a value outside the
// enumeration. With no default label, a compiler that warns about unhandled enumerators will point
// out a new one.
net::HttpResponse AccountApi::OtpAnswer(auth::OtpCheck check) {
    switch (check) {
        case auth::OtpCheck::Verified:
            return Answers::Ok(
                {{"status", true}, {"success", 1}, {"message", "Otp Verified successfully, Registration Successful."}});
        case auth::OtpCheck::Wrong: return Answers::Refused("Invalid OTP, please try again");
        case auth::OtpCheck::Expired: return Answers::Refused("OTP expired, please ask for a new OTP");
        case auth::OtpCheck::TooManyTries: return Answers::Refused("Too many wrong tries, please ask for a new OTP");
        case auth::OtpCheck::TooManyToday: return Answers::Refused(kWrongOtpsToday);
        case auth::OtpCheck::NoneSent: break;
    }
    return Answers::Refused("Please ask for an OTP first");
}

void AccountApi::Confirm(store::Connection& connection, const store::Account& account) const {
    store::AccountStore accounts(connection);
    // A confirmed account comes here after UpdateProfile changed its number. Only the number is
    // proven anew, so its sessions and password stay.
    if (account.confirmed) {
        accounts.SetMobileVerified(account.id, true);
        return;
    }
    // The registration becomes an account, which keeps only what came to the number's holder: its pending
    // tokens end here (the game logs in for a session), and when a temporary password was sent to the
    // number, the password and the device of the sign-up are dropped, for they may be someone else's.
    accounts.Confirm(account.id, services_.clock.NowSeconds());
    services_.sessions.RevokeAll(connection, account.id);
    if (account.temporaryPasswordDigest) accounts.DropSignUpCredentials(account.id);
}

// Serves both a holder proving its number and a confirmed account moving onto it. The refusals
// return with the transaction uncommitted and no code issued.
net::HttpResponse AccountApi::ResendOtp(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string mobile = body.Text("mobile", 20);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    store::Transaction transaction(*connection);
    // The code goes to the number for whoever holds it, or for the caller moving onto it.
    const auto mover = moves_.Mover(*connection, request, mobile);
    if (mover) {
        if (auto refusal = MobileMoves::Refusal(*connection, *mover, mobile)) return Answers::Refused(*refusal);
    } else {
        const auto account = store::AccountStore(*connection).FindByMobile(mobile);
        if (!account) return Answers::Refused("Invalid User");
        if (account->blocked) return Answers::Refused(kBlocked);
    }
    // The limit is counted on the number, whoever asks, and is tested before a code is issued. It
    // uses the default pacing, not the registration one.
    if (auto limit = services_.otps.SendLimit(*connection, mobile))
        return Answers::Refused(auth::OtpSendLimitText(*limit));
    // A mover's code is issued through moves_, so that VerifyMove can find it under the mover's
    // id; any other caller gets the code meant for the number's holder.
    const auto code = mover ? moves_.Ask(*connection, *mover, mobile) : services_.otps.Issue(*connection, mobile);
    transaction.Commit();
    Deliver(mobile, code);
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", kOtpSent}});
}

// Sets a temporary password beside the account's own and sends it to the number. Nothing here
// revokes sessions or touches the usual password.
net::HttpResponse AccountApi::ForgotPassword(const net::HttpRequest& request) {
    RequestBody body(request);
    const std::string mobile = body.Text("mobile", 20);
    if (auto error = body.Error()) return *error;
    auto connection = services_.pool.Acquire();
    store::AccountStore accounts(*connection);
    const auto account = accounts.FindByMobile(mobile);
    if (!account) return Answers::Refused("Invalid User");
    if (account->blocked) return Answers::Refused(kBlocked);
    // A password sent within the resend interval expires after this moment; it stays, and nothing is sent.
    const std::int64_t recentExpiry = services_.clock.NowSeconds() - auth::OtpService::kResendIntervalSeconds +
                                      auth::TemporaryPasswords::kLifetimeSeconds;
    // Only the digest and the expiry are stored; the readable password exists just long enough to
    // be sent.
    const auto issued = services_.temporaryPasswords.Issue(account->id);
    // With a 30-second interval, a lifetime L and the time at 1000, the limit is 970 + L. A
    // password issued at 980 expires at 980 + L, so it counts as recent and the request is
    // refused; one issued at 960 is replaced. On refusal the password just made is discarded.
    if (!accounts.SetTemporaryPasswordUnlessRecent(account->id, issued.digest, issued.expiresAt, recentExpiry))
        return Answers::Refused("Please wait 30 seconds before asking for a new password");
    // Sent only once the digest is stored, so the password that arrives is one the store knows.
    services_.otpSender.Send(mobile, auth::OtpMessageKind::TemporaryPassword, issued.password);
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", "Password is sent on your mobile number."}});
}

// Accepts two kinds of caller: a signed-in account, which may change all the fields, and a pending
// registration, which may change only its number. The fields are checked alike for both.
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
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) {
        // The pending token is tried only after the session check has refused, so a signed-in
        // account never takes the registration path.
        auto registration = authenticator_.AuthoriseRegistration(*connection, request, userId);
        if (auto* pending = std::get_if<store::Account>(&registration)) {
            auto answer = CorrectRegistrationMobile(*connection, *pending, mobile);
            // Committing after a refusal is harmless to the registration, since
            // CorrectRegistrationMobile refuses before its first write.
            transaction.Commit();
            return answer;
        }
        // With a 401 the caller has no session, so the registration check has the final word.
        // Another status, such as 403, is a judgement on the session's account and is returned as
        // it is.
        return refusal->status == 401 ? std::get<net::HttpResponse>(registration) : *refusal;
    }
    const auto& account = std::get<store::Account>(caller);
    const bool mobileChanged = mobile != account.mobile;
    // The claimant's id keeps the account from colliding with itself. The social id is left out
    // because a profile change cannot alter it, and the number joins the claim only when it
    // differs from the present one.
    AccountClaims::Claim claim{account.id, std::nullopt, Present(email), std::nullopt, account.loginType};
    if (mobileChanged) claim.mobile = mobile;
    const auto holders = claims_.Find(*connection, claim);
    if (auto refusal = claims_.Refusal(holders)) return Answers::Refused(*refusal);
    // Must precede the updates below, which take over the e-mail or number that an expired
    // registration still holds.
    claims_.ReleaseExpired(*connection, holders);
    store::AccountStore accounts(*connection);
    // An empty country keeps the stored one, unlike sign-up, which falls back to "India".
    accounts.UpdateProfile(account.id, name, Present(email), country.empty() ? account.country : country);
    // A new number is unverified until its OTP; the game asks for that OTP itself (ResendOtp) right after
    // this answer, so sending one here would only make its request wait out the 30 s between codes.
    if (mobileChanged) accounts.ChangeMobile(account.id, mobile);
    // Read again after the changes; the account fetched by the authenticator still has the old
    // name and number.
    const auto result = AccountView::Result(*connection, *accounts.FindById(account.id));
    transaction.Commit();
    const char* message = mobileChanged
                              ? "Profile updated successfully, please verify your new mobile number with the OTP"
                              : "Profile updated successfully";
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", message}, {"result", result}});
}

// Works inside the caller's transaction and leaves the commit to UpdateProfile.
net::HttpResponse AccountApi::CorrectRegistrationMobile(store::Connection& connection,
                                                        const store::Account& registration,
                                                        const std::string& mobile) const {
    // The pending token opens this one change and nothing else; the other members stay as registered.
    if (mobile == registration.mobile) return Answers::Unauthorized();
    // Only the number is claimed, so the registration's e-mail and social id are not weighed
    // again.
    const auto holders = claims_.Find(connection, {registration.id, mobile, std::nullopt, std::nullopt, ""});
    if (auto refusal = claims_.Refusal(holders)) return Answers::Refused(*refusal);
    claims_.ReleaseExpired(connection, holders);
    store::AccountStore accounts(connection);
    accounts.ChangeMobile(registration.id, mobile);
    const auto result = AccountView::Result(connection, *accounts.FindById(registration.id));
    // No code is issued here; the one for the new number comes from ResendOtp.
    return Answers::Ok({{"status", true},
                        {"success", 1},
                        {"message", "Mobile number changed, please verify it with the OTP"},
                        {"result", result}});
}

// Ends the one token the request came with, where Confirm ends all of an account's tokens.
net::HttpResponse AccountApi::Logout(const net::HttpRequest& request) {
    auto connection = services_.pool.Acquire();
    auto caller = authenticator_.Authorise(*connection, request, "");
    if (auto* refusal = std::get_if<net::HttpResponse>(&caller)) return *refusal;
    // Reading the token's value relies on Authorise having accepted the request, so this must stay
    // after the refusal's return.
    services_.sessions.Revoke(*connection, *request.BearerToken());
    return Answers::Ok({{"status", true}, {"success", 1}, {"message", "Logged out"}});
}

}  // namespace server::http
