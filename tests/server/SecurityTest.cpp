// Who may do what: bearer tokens, other players' ids, OTP limits, social sign-in assertions, and what
// never reaches the database or the log in clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "server/store/Query.h"
#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

// In seconds, the unit that Clock().Advance takes.
constexpr std::int64_t kDay = 24 * 60 * 60;

// A request that acts for the account named in its body. The body stays text, so that one table
// can be sent for the victim, the intruder or a pending registration by filling in the id.
struct AuthorisedEndpoint {
    const char* path;
    const char* body;  // "$userId" is replaced by the id the request claims to act for
};

// GoogleTest finds this by the argument's namespace and shows the path for a failed case instead
// of the raw bytes of the struct.
void PrintTo(const AuthorisedEndpoint& endpoint, std::ostream* out) { *out << endpoint.path; }

// Shared by AuthorisationTest and PendingRegistrationTest, so a new row is tried against both. The
// account is named by customerId in getTransactionList and by userId in the other rows.
const AuthorisedEndpoint kAuthorisedEndpoints[] = {
    {"/api/updateProfile",
     R"({"userId":"$userId","name":"Mallory","email":"m@example.com","mobile":"9000000301","country_name":"India"})"},
    {"/api/changePassword",
     R"({"userId":"$userId","oldPassword":"secret12","newPassword":"owned123","confirmPassword":"owned123"})"},
    {"/api/getTransactionList", R"({"customerId":"$userId","transactionId":"","pageNo":"0"})"},
    {"/api/purchaseDice", R"({"userId":"$userId","itemId":"dice-gold"})"},
    {"/api/updateplayerProgress", R"({"userId":"$userId","playerProgress":"{\"profilePicture\":\"evil\"}"})"},
    {"/api/support", R"({"userId":"$userId","title":null,"message":"hello"})"},
    {"/api/updatefacebooklikes", R"({"userId":"$userId","userMobileNo":""})"},
    {"/quilla/PhpApi/index.php/Kyc/getKyc", R"({"userId":"$userId"})"},
    {"/quilla/PhpApi/index.php/Kyc/addKyc",
     R"({"userId":"$userId","mobile":"","aadharUserName":null,"panUserName":null,"aadharNo":"","panNo":"","aadharFrontImg":"","aadharBackImg":"","panImg":"","accno":"123456789","accHolderName":"Mallory M","ifsc":"SBIN0001234","bankName":"Bank","bankCity":"Delhi"})"},
    {"/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount",
     R"({"userId":"$userId","withdrawAmount":"100","paymentType":"paytm","userMobileNo":"9000000399","orderId":"B1xyz"})"},
};

// Fills in the first "$userId" (7 characters) and leaves a body without one, such as the "{}" of
// logout, as it is. The body is taken by value, so the shared table keeps its placeholder for the
// next caller.
std::string WithUserId(std::string body, const std::string& userId) {
    const auto at = body.find("$userId");
    if (at != std::string::npos) body.replace(at, 7, userId);
    return body;
}

// Two accounts on a server of their own for each case: requests name the victim while carrying no
// token, the intruder's token or an invented one, and the victim's state is compared before and
// after.
class AuthorisationTest : public ::testing::TestWithParam<AuthorisedEndpoint> {
protected:
    void SetUp() override {
        victim_ = server_.CreateAccount("9000000201");
        // Gives the victim something to lose. Without a balance, a withdrawal that got past the
        // check could still fail for lack of money, and the comparison would not show it.
        ASSERT_EQ(server_.Admin({"credit", victim_.userId, "win", "300"}), 0);
        intruder_ = server_.CreateAccount("9000000202");
    }

    // The victim's login result and progress as one text, to compare before and after. Logging in
    // with the first password makes a changed password show up too, and reading the progress needs
    // victim_.token to be alive still.
    std::string VictimState() {
        const auto login = server_.Post("/api/login", {{"email", victim_.mobile},
                                                       {"password", "secret12"},
                                                       {"LoginType", "custom"},
                                                       {"deviceId", "device-" + victim_.mobile}});
        auto result = login.json["result"];
        // Removed because the token belongs to the session and not to the account's state; a
        // different one on the second login would look like a change.
        result.erase("token");
        return result.dump() + server_.Post("/api/getplayerProgress", {{"userId", victim_.userId}}, victim_.token).body;
    }

    TestServer server_;
    TestAccount victim_;
    TestAccount intruder_;
};

// The order matters: the state is compared before the clock moves, because 31 days would end the
// victim's token as well, and VictimState reads the progress with it.
TEST_P(AuthorisationTest, RefusesMissingExpiredAndForeignCallersAndChangesNothing) {
    const AuthorisedEndpoint& endpoint = GetParam();
    const std::string before = VictimState();

    const auto anonymous = server_.PostText(endpoint.path, WithUserId(endpoint.body, victim_.userId));
    EXPECT_EQ(anonymous.httpStatus, 401) << anonymous.body;
    EXPECT_EQ(anonymous.json.value("message", ""), "Unauthorized");

    // A live token for another account is answered with 403, as the caller is known but may not
    // act for this id; no token or an unknown one gives 401.
    const auto foreign = server_.PostText(endpoint.path, WithUserId(endpoint.body, victim_.userId), intruder_.token);
    EXPECT_EQ(foreign.httpStatus, 403) << foreign.body;
    // The fallback is the opposite of the expected value, so an answer without the field fails
    // instead of passing by default. Other checks in these tests choose their fallbacks the same
    // way.
    EXPECT_EQ(foreign.json.value("status", true), false);
    EXPECT_EQ(foreign.json.value("message", ""), "Unauthorized");

    const auto forged = server_.PostText(endpoint.path, WithUserId(endpoint.body, victim_.userId), "not-a-real-token");
    EXPECT_EQ(forged.httpStatus, 401) << forged.body;

    EXPECT_EQ(VictimState(), before);

    // One day past the thirty that a token lives.
    server_.Clock().Advance(31 * kDay);
    // Here the intruder names its own id, so the age of the token is the one thing left to refuse;
    // with the victim's id a 403 could hide the expiry check.
    const auto expired = server_.PostText(endpoint.path, WithUserId(endpoint.body, intruder_.userId), intruder_.token);
    EXPECT_EQ(expired.httpStatus, 401) << expired.body;
}

// No name generator here: the cases are numbered, since a path holds slashes and GoogleTest allows
// only letters, digits and underscores in the names a generator returns.
INSTANTIATE_TEST_SUITE_P(EveryAuthorisedRequest, AuthorisationTest, ::testing::ValuesIn(kAuthorisedEndpoints));

// A registration whose number is not confirmed yet is no account: its token is refused like a dead one
// everywhere but in the correction of its number, and no reward is paid to it.
class PendingRegistrationTest : public ::testing::Test {
protected:
    // The helpers below repeat this number as plain text in the email and the device id, so a
    // change here has to be made there too.
    static constexpr const char* kMobile = "9000000261";

    // Stops before OtpVerify, which leaves the number unconfirmed although the sign-up has already
    // handed out a token. The tests take it from there.
    void SetUp() override {
        const auto registered = server_.Post("/api/signUp", TestServer::RegistrationBody(kMobile, "secret12"));
        ASSERT_EQ(registered.json.value("success", 0), 1) << registered.body;
        token_ = registered.json["result"]["token"];
        userId_ = registered.json["result"]["userId"];
    }

    // Sends the whole profile with the registration's own token. Passing kMobile as `mobile`
    // leaves the number as it is, which is not a correction and is expected to be refused.
    ApiAnswer ChangeProfile(const std::string& name, const std::string& mobile) {
        return server_.Post("/api/updateProfile",
                            {{"userId", userId_},
                             {"name", name},
                             {"email", "user9000000261@example.com"},
                             {"mobile", mobile},
                             {"country_name", "India"}},
                            token_);
    }

    // Carries a password and a token together, so that a test can tell which of the two the server
    // goes by; an empty password tries the token alone.
    nlohmann::json Login(const std::string& password, const std::string& token) {
        return server_
            .Post("/api/login",
                  {{"email", kMobile},
                   {"password", password},
                   {"LoginType", "custom"},
                   {"deviceId", "device-9000000261"}},
                  token)
            .json;
    }

    TestServer server_;
    std::string token_;
    std::string userId_;
};

// First every request is refused with the registration's token, then the number is confirmed, and
// the login that follows shows that the refused requests left no trace.
TEST_F(PendingRegistrationTest, ItsTokenOpensNoRequestAndEarnsNoReward) {
    // A copy, because the requests added below matter to a pending registration but are not part
    // of the table that AuthorisationTest runs.
    std::vector<AuthorisedEndpoint> endpoints(std::begin(kAuthorisedEndpoints), std::end(kAuthorisedEndpoints));
    endpoints.push_back({"/api/updatetwitterlikes", R"({"userId":"$userId","userMobileNo":""})"});
    endpoints.push_back({"/api/updateyoutubeview", R"({"userId":"$userId","userMobileNo":""})"});
    endpoints.push_back({"/api/getplayerProgress", R"({"userId":"$userId"})"});
    endpoints.push_back({"/api/logout", "{}"});
    for (const auto& endpoint : endpoints) {
        // The row in the table asks for a different number, which is the one change this token may
        // make; sending it would move the registration away from kMobile and spoil the steps
        // below.
        if (std::string(endpoint.path) == "/api/updateProfile") continue;  // below
        const auto answer = server_.PostText(endpoint.path, WithUserId(endpoint.body, userId_), token_);
        EXPECT_EQ(answer.httpStatus, 401) << endpoint.path << ": " << answer.body;
        EXPECT_EQ(answer.json.value("message", ""), "Unauthorized") << endpoint.path;
    }
    // The same request with the number unchanged and a new name. It must be refused, and the
    // "Asha" expected after the login below confirms that the name was not written.
    EXPECT_EQ(ChangeProfile("Mallory", kMobile).httpStatus, 401);
    // The token does not stand in for the password, so an empty one is simply wrong. With the
    // right password the answer changes to the reason that matters, the unconfirmed number.
    EXPECT_EQ(Login("", token_).value("message", ""), "Incorrect email or password");
    EXPECT_EQ(Login("secret12", token_).value("message", ""), "User Not Verified");

    ASSERT_EQ(server_.Post("/api/OtpVerify", {{"mobile", kMobile}, {"otp", server_.LatestOtp(kMobile)}})
                  .json.value("success", 0),
              1);
    const auto login = Login("secret12", token_);
    ASSERT_EQ(login.value("status", false), true) << login;
    // Confirming the number does not bring the old token to life: the login answers with another
    // one, even though the old one was sent along.
    EXPECT_NE(login["result"].value("token", ""), token_);
    EXPECT_EQ(login["result"].value("userName", ""), "Asha");
    // Read before the rewards are claimed below: "0" means that the three reward requests refused
    // above paid nothing.
    EXPECT_EQ(login["result"].value("bonus", ""), "0");
    // The refused claims did not use the rewards up either, as each of the three is still granted
    // to the confirmed account.
    for (const char* reward : {"/api/updatefacebooklikes", "/api/updatetwitterlikes", "/api/updateyoutubeview"}) {
        const auto paid = server_.Post(reward, {{"userId", userId_}, {"userMobileNo", ""}}, login["result"]["token"]);
        EXPECT_EQ(paid.json["result"], nlohmann::json::array({"done"})) << reward << ": " << paid.body;
    }
}

// The number is corrected twice with the same token, to 9000000262 and then to 9000000201, so a
// correction does not end the token. Confirming the number does: the same kind of request then
// gets 401.
TEST_F(PendingRegistrationTest, ItsTokenCorrectsTheNumberUntilTheNumberIsConfirmed) {
    const auto changed = ChangeProfile("Asha", "9000000262");
    ASSERT_EQ(changed.json.value("success", 0), 1) << changed.body;
    EXPECT_EQ(changed.json["result"].value("mobile", ""), "9000000262");
    EXPECT_EQ(ChangeProfile("Asha", "9000000201").json.value("success", 0), 1);
    // Past the thirty seconds that must lie between two codes to one number, so that the resend is
    // not refused for its pace.
    server_.Clock().Advance(31);
    ASSERT_EQ(server_.Post("/api/resendOtp", {{"mobile", "9000000201"}}).json.value("success", 0), 1);
    ASSERT_EQ(server_.Post("/api/OtpVerify", {{"mobile", "9000000201"}, {"otp", server_.LatestOtp("9000000201")}})
                  .json.value("success", 0),
              1);
    EXPECT_EQ(ChangeProfile("Asha", "9000000263").httpStatus, 401);
}

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override { account_ = server_.CreateAccount("9000000211"); }

    // getKyc for the account's own id serves as the probe for a token: 200 while its session
    // lives, 401 once it has ended. It only reads, so tests can call it between steps.
    int KycStatusWith(const std::string& token) {
        return server_.Post("/quilla/PhpApi/index.php/Kyc/getKyc", {{"userId", account_.userId}}, token).httpStatus;
    }

    TestServer server_;
    TestAccount account_;
};

// The end is not part of the lifetime: after 29 days the token works, at exactly 30 it is refused.
// The request on day 29 also shows that using a token does not prolong it.
TEST_F(SessionTest, TokenLivesThirtyDays) {
    server_.Clock().Advance(29 * kDay);
    EXPECT_EQ(KycStatusWith(account_.token), 200);
    server_.Clock().Advance(1 * kDay);
    EXPECT_EQ(KycStatusWith(account_.token), 401);
}

TEST_F(SessionTest, LogoutRevokesTheToken) {
    // The body is empty: the token in the header alone says which session ends.
    EXPECT_EQ(server_.Post("/api/logout", nlohmann::json::object(), account_.token).json.value("status", false), true);
    EXPECT_EQ(KycStatusWith(account_.token), 401);
}

TEST_F(SessionTest, PasswordChangeRevokesEveryTokenAndIssuesANewOne) {
    // A second login beside the one from SetUp, so that the test covers a token other than the one
    // that asks for the change.
    const auto second = server_.Post("/api/login", {{"email", account_.mobile},
                                                    {"password", "secret12"},
                                                    {"LoginType", "custom"},
                                                    {"deviceId", "device-" + account_.mobile}});
    const std::string otherToken = second.json["result"]["token"];
    const auto changed = server_.Post("/api/changePassword",
                                      {{"userId", account_.userId},
                                       {"oldPassword", "secret12"},
                                       {"newPassword", "fresh123"},
                                       {"confirmPassword", "fresh123"}},
                                      account_.token);
    ASSERT_EQ(changed.json.value("success", 0), 1) << changed.body;
    EXPECT_EQ(KycStatusWith(account_.token), 401);
    EXPECT_EQ(KycStatusWith(otherToken), 401);
    // The caller's own token ends with the others, so a client has to go on with the one in this
    // answer.
    EXPECT_EQ(KycStatusWith(changed.json["result"]["token"]), 200);
    const auto oldPassword = server_.Post("/api/login", {{"email", account_.mobile},
                                                         {"password", "secret12"},
                                                         {"LoginType", "custom"},
                                                         {"deviceId", "device-" + account_.mobile}});
    EXPECT_EQ(oldPassword.json.value("message", ""), "Incorrect email or password");
}

// A token and a password sent together must both hold. The token alone brings the same session
// back, but a wrong password is refused even beside a live token, and a token of another account
// does not help.
TEST_F(SessionTest, ALoginWithALiveTokenChecksThePasswordItCarries) {
    const auto other = server_.CreateAccount("9000000212");
    // The path is a parameter because /api/updateDevice takes the same body as /api/login and has
    // to check the password in the same way.
    const auto attempt = [&](const std::string& path, const std::string& password, const std::string& token) {
        return server_
            .Post(path,
                  {{"email", account_.mobile},
                   {"password", password},
                   {"LoginType", "custom"},
                   {"deviceId", "device-" + account_.mobile}},
                  token)
            .json;
    };
    // The first two rows differ in whether the password is sent at all. The fourth has an empty
    // password with a live token of another account: it must not open the account named by the
    // email.
    const struct {
        const char* path;
        std::string password;
        std::string token;
        const char* refusal;  // nullptr: the same session back
    } cases[] = {
        {"/api/login", "", account_.token, nullptr},
        {"/api/login", account_.password, account_.token, nullptr},
        {"/api/login", "wrong-password", account_.token, "Incorrect email or password"},
        {"/api/login", "", other.token, "Incorrect email or password"},
        {"/api/updateDevice", "wrong-password", account_.token, "Incorrect email or password"},
    };
    for (const auto& c : cases) {
        const auto answer = attempt(c.path, c.password, c.token);
        if (c.refusal) {
            EXPECT_EQ(answer.value("message", ""), c.refusal) << c.path << " " << c.password;
        } else {
            EXPECT_EQ(answer.value("message", ""), "Login successfully") << c.password;
            // The same token comes back, so a refresh does not leave a second session behind.
            EXPECT_EQ(answer["result"].value("token", ""), account_.token);
        }
    }
    EXPECT_EQ(KycStatusWith(account_.token), 200) << "the refused device move revoked nothing";
    // With the right password the foreign token is no obstacle: the login succeeds on the password
    // and answers with a session that is not the other account's.
    const auto right = attempt("/api/login", account_.password, other.token);
    ASSERT_EQ(right.value("status", false), true);
    EXPECT_NE(right["result"].value("token", ""), other.token);
}

// Passwords are stored as Argon2id, which is slow and heavy on memory by design. Clients that
// refresh with a live token and an empty password should not cost the server that work.
TEST_F(SessionTest, ARefreshOnTheTokenAloneHashesNothing) {
    // Taken after SetUp, so jobs started while the account was created do not count. Three
    // refreshes must leave the number exactly where it was.
    const std::uint64_t hashes = server_.Hashing().JobsStarted();
    for (int i = 0; i < 3; ++i) {
        const auto refresh = server_.Post("/api/login",
                                          {{"email", account_.mobile},
                                           {"password", ""},
                                           {"LoginType", "custom"},
                                           {"deviceId", "device-" + account_.mobile}},
                                          account_.token);
        EXPECT_EQ(refresh.json.value("status", false), true) << refresh.body;
    }
    EXPECT_EQ(server_.Hashing().JobsStarted(), hashes);
}

// A temporary password works beside the password until it is used or its half hour is over; its first use
// makes it the password, as a password change would, ending the other sessions.
TEST_F(SessionTest, TemporaryPasswordFromForgotPasswordLogsInAndBecomesThePassword) {
    const auto login = [&](const std::string& password) {
        return server_
            .Post("/api/login", {{"email", account_.mobile},
                                 {"password", password},
                                 {"LoginType", "custom"},
                                 {"deviceId", "device-" + account_.mobile}})
            .json;
    };
    // Moves the clock 31 seconds before asking, past the limit of one temporary password per
    // thirty seconds, and reads the password from the development page, where a test can get at
    // what would go to the phone.
    const auto sendTemporaryPassword = [&] {
        server_.Clock().Advance(31);
        EXPECT_EQ(server_.Post("/api/forgotPassword", {{"mobile", account_.mobile}}).json.value("success", 0), 1);
        return server_.Get("/dev/otp?mobile=" + account_.mobile).json["result"].value("password", "");
    };

    const std::string unused = sendTemporaryPassword();
    // Asking for a temporary password changes nothing yet: the old one still logs in, so a request
    // made by somebody else does not lock the owner out.
    EXPECT_EQ(login(account_.password).value("status", false), true);
    // Exactly half an hour after the sending, and already too late: the end is not part of the
    // time it works.
    server_.Clock().Advance(30 * 60);
    EXPECT_EQ(login(unused).value("message", ""), "Incorrect email or password");

    const std::string temporary = sendTemporaryPassword();
    const auto used = login(temporary);
    ASSERT_EQ(used.value("status", false), true) << used;
    // The first use acts as a password change: the session from SetUp ends, and the one just
    // opened is the one that goes on.
    EXPECT_EQ(KycStatusWith(account_.token), 401);
    EXPECT_EQ(KycStatusWith(used["result"]["token"]), 200);
    // Beyond the half hour. The temporary password still works because its first use made it the
    // account's password, and for the same reason the old one no longer does.
    server_.Clock().Advance(31 * 60);
    EXPECT_EQ(login(temporary).value("status", false), true);
    EXPECT_EQ(login(account_.password).value("message", ""), "Incorrect email or password");
}

// One temporary password per thirty seconds, also to requests that come at once: of two sent, the number
// would hold a password the account no longer takes.
TEST_F(SessionTest, ATemporaryPasswordIsSentAtMostOnceInThirtySecondsEvenToRequestsAtOnce) {
    // Counts the sendings in the server's log, apart from what the answers claim; an answer that
    // refuses while a message still goes out would show up here.
    const auto countSent = [&] {
        const auto lines = server_.LogLines();
        return std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("a temporary password for") != std::string::npos;
        });
    };
    const auto ask = [&] { return server_.Post("/api/forgotPassword", {{"mobile", account_.mobile}}).json; };
    server_.Clock().Advance(31);
    constexpr int kRequests = 16;
    // Sized before the threads start, so each one writes its own element and the vector never
    // moves its storage under them.
    std::vector<nlohmann::json> answers(kRequests);
    std::vector<std::thread> requests;
    // `i` is captured by value because the loop changes it while the threads run; the rest is
    // shared by reference and outlives them through the joins below.
    for (int i = 0; i < kRequests; ++i) requests.emplace_back([&, i] { answers[static_cast<std::size_t>(i)] = ask(); });
    for (auto& request : requests) request.join();

    // Of the sixteen requests one may win. The others must get the waiting message rather than
    // some other failure, and the log must show one sending as well.
    const auto sent =
        std::count_if(answers.begin(), answers.end(), [](const auto& a) { return a.value("success", 0) == 1; });
    EXPECT_EQ(sent, 1);
    for (const auto& answer : answers) {
        if (answer.value("success", 0) == 1) continue;
        EXPECT_EQ(answer.value("message", ""), "Please wait 30 seconds before asking for a new password");
    }
    EXPECT_EQ(countSent(), 1);

    // The refused requests do not restart the wait: 29 seconds after the sending the answer is
    // still no, at 30 it is yes, and the log then holds two sendings in all.
    server_.Clock().Advance(29);
    EXPECT_EQ(ask().value("success", 0), 0);
    server_.Clock().Advance(1);
    EXPECT_EQ(ask().value("success", 0), 1);
    EXPECT_EQ(countSent(), 2);
    // The password sent last is the one the account takes, which is the point of the limit.
    const std::string password = server_.Get("/dev/otp?mobile=" + account_.mobile).json["result"].value("password", "");
    const auto login = server_.Post("/api/login", {{"email", account_.mobile},
                                                   {"password", password},
                                                   {"LoginType", "custom"},
                                                   {"deviceId", "device-" + account_.mobile}});
    EXPECT_EQ(login.json.value("status", false), true) << login.json;
}

// A fresh sign-up whose number is waiting for its code. The sign-up itself sends the first code,
// so it counts for the pause between codes and for the daily limits that the tests measure.
class OtpTest : public ::testing::Test {
protected:
    static constexpr const char* kMobile = "9000000221";
    // The daily limit for the number, over all its codes. A single code that had five wrong tries
    // is refused with a different message, so the tests can tell the two limits apart.
    static constexpr const char* kWrongToday = "Too many wrong OTPs for this number today, please try again tomorrow";

    void SetUp() override {
        ASSERT_EQ(
            server_.Post("/api/signUp", TestServer::RegistrationBody(kMobile, "secret12")).json.value("success", 0), 1);
        code_ = server_.LatestOtp(kMobile);
        ASSERT_EQ(code_.size(), 6u);
    }

    // Returns the message alone, since it is what distinguishes an expired, wrong, locked or used
    // code; an answer without one gives "".
    std::string Verify(const std::string& code) {
        return server_.Post("/api/OtpVerify", {{"mobile", kMobile}, {"otp", code}}).json.value("message", "");
    }

    // Surely wrong whatever code was drawn: "000000", or "111111" if the code happens to be
    // "000000". It compares with code_, so a test that asks for a new code has to store it there
    // first.
    std::string WrongCode() const { return code_ == "000000" ? "111111" : "000000"; }

    TestServer server_;
    std::string code_;
};

TEST_F(OtpTest, ExpiresAfterFiveMinutes) {
    // Exactly 300 seconds is already expired; the next test shows that 299 still works.
    server_.Clock().Advance(5 * 60);
    EXPECT_EQ(Verify(code_), "OTP expired, please ask for a new OTP");
}

TEST_F(OtpTest, WorksJustBeforeExpiry) {
    server_.Clock().Advance(5 * 60 - 1);
    EXPECT_EQ(Verify(code_), "Otp Verified successfully, Registration Successful.");
    // A code works once: after the success there is none left to check, so the same digits are
    // answered as if no code had been asked for.
    EXPECT_EQ(Verify(code_), "Please ask for an OTP first");
}

// The five wrong tries each get the plain refusal, and the lock shows on the sixth, which is
// refused although its code is right. A new code starts with fresh tries.
TEST_F(OtpTest, FiveWrongTriesLockTheCodeUntilANewOne) {
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Verify(WrongCode()), "Invalid OTP, please try again");
    EXPECT_EQ(Verify(code_), "Too many wrong tries, please ask for a new OTP");
    server_.Clock().Advance(30);
    ASSERT_EQ(server_.Post("/api/resendOtp", {{"mobile", kMobile}}).json.value("success", 0), 1);
    EXPECT_EQ(Verify(server_.LatestOtp(kMobile)), "Otp Verified successfully, Registration Successful.");
}

TEST_F(OtpTest, AtMostOneResendPerThirtySeconds) {
    server_.Clock().Advance(29);
    // 29 seconds after the code of the sign-up, which starts the pause just as a resend does. The
    // refusal must leave that code in place, as the next check shows.
    EXPECT_EQ(server_.Post("/api/resendOtp", {{"mobile", kMobile}}).json.value("success", 1), 0);
    EXPECT_EQ(server_.LatestOtp(kMobile), code_);
    server_.Clock().Advance(1);
    EXPECT_EQ(server_.Post("/api/resendOtp", {{"mobile", kMobile}}).json.value("success", 0), 1);
    // Two random codes can be equal, so the old code is not simply expected to fail: it must be
    // accepted exactly when the new one has the same digits.
    EXPECT_EQ(Verify(code_) == "Otp Verified successfully, Registration Successful.",
              code_ == server_.LatestOtp(kMobile));
}

TEST_F(OtpTest, ANumberIsSentAtMostTenCodesADay) {
    // Waits the full thirty seconds before each try, so that a refusal comes from the daily limit
    // and not from the pause between codes.
    const auto resend = [&] {
        server_.Clock().Advance(30);
        return server_.Post("/api/resendOtp", {{"mobile", kMobile}}).json;
    };
    // The code of the sign-up and these nine make ten; the next one is refused.
    for (int i = 0; i < 9; ++i) ASSERT_EQ(resend().value("success", 0), 1) << "resend " << i;
    const auto refused = resend();
    EXPECT_EQ(refused.value("message", ""), "Too many OTPs were sent to this number today, please try again tomorrow");
    EXPECT_EQ(refused.value("success", 1), 0);
    const std::string last = server_.LatestOtp(kMobile);
    server_.Clock().Advance(24 * 60 * 60);
    ASSERT_EQ(resend().value("success", 0), 1);
    EXPECT_NE(server_.LatestOtp(kMobile), last);
}

// Four rounds of five wrong codes make twenty. The first three rounds end with a resend that
// works; the fourth reaches the daily limit, and the resend is refused. Only four codes were sent
// by then, so the limit of ten sendings plays no part.
TEST_F(OtpTest, WrongCodesStopAtTwentyADayWhateverTheResends) {
    for (int round = 0; round < 4; ++round) {
        for (int i = 0; i < 5; ++i) ASSERT_EQ(Verify(WrongCode()), "Invalid OTP, please try again");
        server_.Clock().Advance(30);
        const auto resent = server_.Post("/api/resendOtp", {{"mobile", kMobile}}).json;
        // Keeps WrongCode wrong for the code now in force. After the refused resend of the last
        // round this is still the code sent before it.
        code_ = server_.LatestOtp(kMobile);
        if (round < 3) {
            ASSERT_EQ(resent.value("success", 0), 1) << round;
        } else {
            EXPECT_EQ(resent.value("message", ""), kWrongToday);
        }
    }
    // This code has also had its own five wrong tries, yet the answer is the daily message: the
    // limit for the number is told before the one for the code.
    EXPECT_EQ(Verify(code_), kWrongToday) << "even the right code of the last resend";
    server_.Clock().Advance(24 * 60 * 60);
    ASSERT_EQ(server_.Post("/api/resendOtp", {{"mobile", kMobile}}).json.value("success", 0), 1);
    EXPECT_EQ(Verify(server_.LatestOtp(kMobile)), "Otp Verified successfully, Registration Successful.");
}

// The daily count belongs to the number and not to the registration, so giving the number up and
// signing up again does not start it anew.
TEST_F(OtpTest, ASignUpToANumberSentEnoughCodesTodayIsRefused) {
    const auto registered = server_.Post("/api/signUp", TestServer::RegistrationBody("9000000222", "secret12")).json;
    // Nine resends after the code of the sign-up bring the number to its ten for the day.
    for (int i = 0; i < 9; ++i) {
        server_.Clock().Advance(30);
        ASSERT_EQ(server_.Post("/api/resendOtp", {{"mobile", "9000000222"}}).json.value("success", 0), 1);
    }
    // The registration moves to another number, leaving this one free but sent ten codes today.
    ASSERT_EQ(server_
                  .Post("/api/updateProfile",
                        {{"userId", registered["result"]["userId"]},
                         {"name", "Asha"},
                         {"email", ""},
                         {"mobile", "9000000223"},
                         {"country_name", "India"}},
                        registered["result"]["token"])
                  .httpStatus,
              200);
    auto again = TestServer::RegistrationBody("9000000222", "secret12");
    // The first registration still exists under its new number. Another email keeps a clash with
    // it from being the reason for the refusal.
    again["email"] = "again@example.com";
    EXPECT_EQ(server_.Post("/api/signUp", again).json.value("message", ""),
              "Too many OTPs were sent to this number today, please try again tomorrow");
    // The refused sign-up left no registration behind, so there is nobody to send a code to.
    EXPECT_EQ(server_.Post("/api/resendOtp", {{"mobile", "9000000222"}}).json.value("message", ""), "Invalid User");
}

// Looks for the password, the temporary password and the session token where they must not turn
// up: the password columns are read straight from the database, and the log is searched for all
// three.
TEST(SecretsTest, PasswordIsStoredAsArgon2idAndNeverLogged) {
    TestServer server;
    const std::string password = "Pa55-word-that-is-unique";
    const auto account = server.CreateAccount("9000000231", password);
    server.Clock().Advance(31);
    server.Post("/api/forgotPassword", {{"mobile", account.mobile}});
    const std::string temporary = server.Get("/dev/otp?mobile=" + account.mobile).json["result"]["password"];

    auto connection = server.Pool().Acquire();
    auto query = connection->Prepare("SELECT password_hash, temporary_password_hash FROM accounts WHERE mobile = ?");
    query.Bind(1, std::string_view(account.mobile));
    ASSERT_TRUE(query.Step());
    // The stored text starts with the name of its algorithm, as Argon2's encoded hashes do, so a
    // change to another algorithm fails here.
    EXPECT_EQ(query.Text(0).rfind("$argon2id$", 0), 0u);
    EXPECT_EQ(query.Text(0).find(password), std::string::npos);
    EXPECT_EQ(query.Text(1).find(temporary), std::string::npos);

    const std::vector<std::string> secrets = {password, temporary, account.token};
    bool sawOtpNotice = false;
    for (const auto& line : server.LogLines()) {
        for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
        // A window of six characters slides over the line; `i + 6 <= size` also skips shorter
        // lines without an unsigned subtraction. A line with the full mobile number fails in any
        // case, as its ten digits already hold six in a row.
        for (std::size_t i = 0; i + 6 <= line.size(); ++i) {
            const bool sixDigits = line.substr(i, 6).find_first_not_of("0123456789") == std::string::npos;
            EXPECT_FALSE(sixDigits && line.find(account.mobile) != std::string::npos) << line;
        }
        sawOtpNotice = sawOtpNotice || line.find("otp-sender") != std::string::npos;
    }
    // Guards the loop above: with an empty log it would pass without having checked anything, so
    // at least one line about a code must have been seen.
    EXPECT_TRUE(sawOtpNotice);
}

// One way of logging in with something other than a fresh, genuine assertion. `tamper` also gets
// the server, so that a case can fetch a second genuine assertion issued for something else.
struct AssertionCase {
    const char* name;
    // Turns the genuine assertion into the one the login shows.
    std::function<std::string(TestServer& server, const std::string& socialId, const std::string& assertion)> tamper;
    // How far the clock moves between the confirmed sign-up and the login; `tamper` runs after it,
    // so what it fetches is fresh.
    std::int64_t waitSeconds;
};

void PrintTo(const AssertionCase& assertion, std::ostream* out) { *out << assertion.name; }

class SocialLoginTest : public ::testing::TestWithParam<AssertionCase> {};

// The account is first created and confirmed with the genuine assertion. It therefore exists when
// the login comes, and the refusal can only be due to what `tamper` made of the assertion.
TEST_P(SocialLoginTest, RefusesAnythingButAFreshSignedAssertion) {
    TestServer server;
    const auto identity = server.Get("/dev/identity?name=Kiran&email=kiran%40example.com");
    const std::string socialId = identity.json["result"]["id"];
    const std::string assertion = identity.json["result"]["assertion"];
    // A social account has no password of its own: the assertion travels in the password's place,
    // here at the sign-up and below at the login.
    auto body = TestServer::RegistrationBody("9000000241", assertion);
    body["registrationType"] = "facebook";
    body["socialId"] = socialId;
    ASSERT_EQ(server.Post("/api/signUp", body).json.value("success", 0), 1);
    ASSERT_EQ(server.Post("/api/OtpVerify", {{"mobile", "9000000241"}, {"otp", server.LatestOtp("9000000241")}})
                  .json.value("success", 0),
              1);

    server.Clock().Advance(GetParam().waitSeconds);
    const auto login = server.Post("/api/login", {{"email", socialId},
                                                  {"password", GetParam().tamper(server, socialId, assertion)},
                                                  {"LoginType", "facebook"},
                                                  {"deviceId", "device-9000000241"}});
    EXPECT_EQ(login.json.value("status", true), false) << login.body;
    // The same message as for a wrong password, so the answer does not tell which check failed.
    EXPECT_EQ(login.json.value("message", ""), "Incorrect email or password");
}

// "Expired" sends the assertion unchanged and lets ten minutes pass. The other cases do not wait,
// so each of them is refused for its content and not for its age.
const AssertionCase kAssertionCases[] = {
    {"BareSocialId", [](TestServer&, const std::string& id, const std::string&) { return id; }, 0},
    {"Expired", [](TestServer&, const std::string&, const std::string& a) { return a; }, 10 * 60},
    {"OtherProvider",
     [](TestServer& server, const std::string& id, const std::string&) {
         // Genuinely signed and for the same id, but issued for google while the login says
         // facebook: an id counts only together with its provider.
         return server.Get("/dev/identity?provider=google&name=Kiran&id=" + id)
             .json["result"]["assertion"]
             .get<std::string>();
     },
     0},
    {"OtherPerson",
     [](TestServer& server, const std::string&, const std::string&) {
         // Also genuine, but for a different person than the social id in the login's email field.
         return server.Get("/dev/identity?name=Someone").json["result"]["assertion"].get<std::string>();
     },
     0},
    {"ForgedSignature",
     [](TestServer&, const std::string&, const std::string& a) {
         // Keeps the payload and the dot and replaces what follows, so the claims are right and
         // the signature is not.
         return a.substr(0, a.find('.') + 1) + std::string(43, 'A');
     },
     0},
    {"SwappedPayload",
     [](TestServer&, const std::string&, const std::string& a) {
         // The reverse: the genuine signature, from the dot on, behind another payload. It fails
         // only if the signature is checked against the payload it comes with.
         return std::string("eyJpZCI6IjEifQ") + a.substr(a.find('.'));
     },
     0},
};

INSTANTIATE_TEST_SUITE_P(Assertions, SocialLoginTest, ::testing::ValuesIn(kAssertionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An assertion is short-lived, a session is not. After the login a live token carries the account
// on, yet anything sent in the password's place is still checked.
TEST(SocialRefreshTest, TokenKeepsASocialLoginAliveAfterTheAssertionExpiresButChecksWhatItCarries) {
    TestServer server;
    const auto identity = server.Get("/dev/identity?name=Kiran");
    const std::string socialId = identity.json["result"]["id"];
    const std::string assertion = identity.json["result"]["assertion"];
    auto body = TestServer::RegistrationBody("9000000251", assertion);
    body["registrationType"] = "facebook";
    body["socialId"] = socialId;
    ASSERT_EQ(server.Post("/api/signUp", body).json.value("success", 0), 1);
    ASSERT_EQ(server.Post("/api/OtpVerify", {{"mobile", "9000000251"}, {"otp", server.LatestOtp("9000000251")}})
                  .json.value("success", 0),
              1);
    // Serves for the first login, with an empty token, and for the refreshes after it, so the two
    // differ in nothing but the password and the token.
    const auto refresh = [&](const std::string& password, const std::string& token) {
        return server
            .Post("/api/login",
                  {{"email", socialId},
                   {"password", password},
                   {"LoginType", "facebook"},
                   {"deviceId", "device-9000000251"}},
                  token)
            .json;
    };
    const auto login = refresh(assertion, "");
    ASSERT_EQ(login.value("status", false), true) << login;
    const std::string token = login["result"]["token"];
    // A day is far beyond the ten minutes after which an assertion is refused and well within the
    // thirty days of a token, so in the cases below the token is alive and the first assertion is
    // not.
    server.Clock().Advance(kDay);
    // Fetched after the clock has moved, so it is fresh; what rules it out is the person it names.
    const std::string otherPerson = server.Get("/dev/identity?name=Someone").json["result"]["assertion"];
    const struct {
        std::string password;
        std::string token;
        bool refreshed;
    } cases[] = {
        {"", token, true},                                    // the token alone
        {assertion, token, true},                             // its first assertion, expired since
        {"stale", token, false},                              // anything else is a wrong password
        {otherPerson, token, false}, {assertion, "", false},  // an expired assertion without the token
    };
    for (const auto& c : cases) {
        const auto answer = refresh(c.password, c.token);
        EXPECT_EQ(answer.value("status", false), c.refreshed) << c.password << " " << answer;
        if (c.refreshed) {
            // A refresh returns the session it was given. The second and the last case send the
            // same expired assertion, and the token beside it makes the difference.
            EXPECT_EQ(answer["result"]["token"], token);
        } else {
            EXPECT_EQ(answer.value("message", ""), "Incorrect email or password");
        }
    }
}

}  // namespace
}  // namespace server::testing
