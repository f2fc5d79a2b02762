// Someone signs up with another person's number, e-mail or social id and never confirms it: that must not
// keep the owner out for more than a few minutes, and when the owner confirms the number nothing of the
// other's registration (password, token) works any more.
#include <gtest/gtest.h>

#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

// In seconds, as the server's clock counts them. The tests stop at kHold - 1 = 599 to see a claim
// still refused, then move 1 more to see it given up at exactly 600.
constexpr std::int64_t kHold = 10 * 60;
constexpr const char* kVerified = "Otp Verified successfully, Registration Successful.";

// The server is a member, and GoogleTest builds a new fixture for each test, so registrations and
// clock moves of one test never reach another. The helpers return answers without checking them,
// which leaves each test free to expect a refusal.
class SquattingTest : public ::testing::Test {
protected:
    // The device is the one Login sends. A test that needs a different device or a social sign-up
    // changes the returned body before it is posted.
    static nlohmann::json Registration(const std::string& mobile, const std::string& email,
                                       const std::string& password) {
        auto body = TestServer::RegistrationBody(mobile, password);
        body["email"] = email;
        body["deviceId"] = "phone";
        return body;
    }

    // Drops the HTTP status: callers judge a sign-up by its success and message fields, and take
    // userId and token from its result.
    nlohmann::json SignUp(const nlohmann::json& body) { return server_.Post("/api/signUp", body).json; }

    // Gives an empty string when the answer has no message, so a comparison with kVerified fails
    // plainly instead of throwing on the absent key.
    std::string Verify(const std::string& mobile, const std::string& otp) {
        return server_.Post("/api/OtpVerify", {{"mobile", mobile}, {"otp", otp}}).json.value("message", "");
    }

    // The number travels in the field named email. The path can be changed because
    // /api/updateDevice takes the same body and must refuse a wrong password as the login does.
    nlohmann::json Login(const std::string& mobile, const std::string& password,
                         const std::string& path = "/api/login") {
        return server_
            .Post(path, {{"email", mobile}, {"password", password}, {"LoginType", "custom"}, {"deviceId", "phone"}})
            .json;
    }

    // Moves an account to another number with its own token, keeping its e-mail. The registration
    // must be the answer to a successful sign-up, since result is read without a check. The bare
    // status tells the two outcomes used here apart: 200 when the number changed, 401 when the
    // token no longer works.
    int CorrectNumber(const nlohmann::json& registration, const std::string& mobile) {
        const auto& result = registration["result"];
        return server_
            .Post("/api/updateProfile",
                  {{"userId", result["userId"]},
                   {"name", "Asha"},
                   {"email", result["emailId"]},
                   {"mobile", mobile},
                   {"country_name", "India"}},
                  result["token"])
            .httpStatus;
    }

    TestServer server_;
};

// One way for a second sign-up to collide with the first: on the number, on the e-mail or on both.
// The refusal is the message expected while the first still holds its claim.
struct HeldClaim {
    const char* name;
    const char* mobile;  // of the second sign-up; the first has 9000001001 and first@example.com
    const char* email;
    const char* refusal;
};

// GoogleTest finds this overload by the argument's type and prints the row's name in a failure;
// without it the struct would appear as raw bytes.
void PrintTo(const HeldClaim& claim, std::ostream* out) { *out << claim.name; }

class HeldClaimTest : public SquattingTest, public ::testing::WithParamInterface<HeldClaim> {};

// The same second body is sent before and after the limit, so time alone explains the different
// answers.
TEST_P(HeldClaimTest, ARegistrationHoldsWhatItClaimedForTenMinutesThenASignUpReplacesIt) {
    const auto first = SignUp(Registration("9000001001", "first@example.com", "first-password"));
    ASSERT_EQ(first.value("success", 0), 1) << first;
    const auto& claim = GetParam();
    const auto second = Registration(claim.mobile, claim.email, "second-password");

    // 599 seconds after the first sign-up, the last second in which it still holds its claim.
    server_.Clock().Advance(kHold - 1);
    EXPECT_EQ(SignUp(second).value("message", ""), claim.refusal);
    server_.Clock().Advance(1);
    const auto replacing = SignUp(second);
    ASSERT_EQ(replacing.value("success", 0), 1) << replacing;
    // A new id shows that the first registration was replaced, not overwritten in place with the
    // second's data.
    EXPECT_NE(replacing["result"]["userId"], first["result"]["userId"]);

    // The first registration is gone with its token; the code sent now confirms the second.
    EXPECT_EQ(CorrectNumber(first, "9000001009"), 401);
    // In the Mobile and Both rows the number now belongs to the second registration, whose code
    // went out at this same clock time, so the 30-second wait applies. In the Email row the second
    // has 9000001002, so nobody is left on 9000001001.
    EXPECT_EQ(server_.Post("/api/resendOtp", {{"mobile", "9000001001"}}).json.value("message", ""),
              std::string(claim.mobile) == "9000001001" ? "Please wait 30 seconds before asking for a new OTP"
                                                        : "Invalid User");
    // Login refuses an unconfirmed number, so the code must be accepted before the two passwords
    // can be compared.
    ASSERT_EQ(Verify(claim.mobile, server_.LatestOtp(claim.mobile)), kVerified);
    EXPECT_EQ(Login(claim.mobile, "second-password").value("status", false), true);
    EXPECT_EQ(Login(claim.mobile, "first-password").value("message", ""), "Incorrect email or password");
}

const HeldClaim kHeldClaims[] = {
    {"Mobile", "9000001001", "second@example.com", "Mobile already exist"},
    {"Email", "9000001002", "first@example.com", "Email already exist"},
    {"Both", "9000001001", "FIRST@example.com", "Email already exist"},
};

// Names each case after its row, as in Claims/HeldClaimTest.(test)/Email. GoogleTest accepts only
// letters, digits and underscores here, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Claims, HeldClaimTest, ::testing::ValuesIn(kHeldClaims),
                         [](const auto& info) { return std::string(info.param.name); });

// The two sign-ups differ in number and give no e-mail, so the social id is the only claim on
// which they can collide.
TEST_F(SquattingTest, ASocialIdIsHeldLikeTheRest) {
    const auto identity = server_.Get("/dev/identity?name=Kiran").json["result"];
    // The identity's assertion goes in the password field, which is where a social sign-up carries
    // its proof.
    const auto social = [&](const std::string& mobile) {
        auto body = Registration(mobile, "", identity["assertion"]);
        body["registrationType"] = "facebook";
        body["socialId"] = identity["id"];
        return body;
    };
    ASSERT_EQ(SignUp(social("9000001011")).value("success", 0), 1);
    server_.Clock().Advance(kHold - 1);
    EXPECT_EQ(SignUp(social("9000001012")).value("message", ""), "Socialid already exits");
    server_.Clock().Advance(1);
    // The clock has moved 600 seconds since the first assertion was issued. Asking for a new one
    // keeps this test about the hold, whatever the lifetime of an assertion.
    const auto assertion = server_.Get("/dev/identity?name=Kiran").json["result"]["assertion"];
    auto replacing = social("9000001012");
    replacing["password"] = assertion;
    EXPECT_EQ(SignUp(replacing).value("success", 0), 1);
}

// The ten-minute rule covers only registrations that are neither confirmed nor blocked. Otherwise
// waiting would be enough to take over a real account or to get round a block.
TEST_F(SquattingTest, AConfirmedAccountOrABlockedRegistrationKeepsItsNumber) {
    const auto account = server_.CreateAccount("9000001021");
    const auto blocked = SignUp(Registration("9000001022", "blocked@example.com", "squatter-pass"));
    ASSERT_EQ(server_.Admin({"block", blocked["result"]["userId"], "squatting"}), 0);
    // A full day, far beyond the 600 seconds, so the refusals below cannot come from the hold.
    server_.Clock().Advance(24 * 60 * 60);
    EXPECT_EQ(SignUp(Registration("9000001021", "owner1@example.com", "owner-password")).value("message", ""),
              "Mobile already exist");
    // The block has its own message, which shows that the registration was found and kept, not
    // replaced.
    EXPECT_EQ(SignUp(Registration("9000001022", "owner2@example.com", "owner-password")).value("message", ""),
              "User is blocked by admin");
}

// A profile change must follow the same expiry as a sign-up, or an abandoned registration would
// still keep a confirmed user from his own number.
TEST_F(SquattingTest, AnAccountsProfileChangeTakesWhatAnExpiredRegistrationHeld) {
    const auto account = server_.CreateAccount("9000001061");
    ASSERT_EQ(SignUp(Registration("9000001062", "held@example.com", "squatter-pass")).value("success", 0), 1);
    // Sends the identical request each time, so only the clock separates the refusal from the
    // success.
    const auto change = [&] {
        return server_
            .Post("/api/updateProfile",
                  {{"userId", account.userId},
                   {"name", "Asha"},
                   {"email", "held@example.com"},
                   {"mobile", "9000001062"},
                   {"country_name", "India"}},
                  account.token)
            .json;
    };
    // Number and e-mail are both held here, and the e-mail is reported, as in the Both row above.
    EXPECT_EQ(change().value("message", ""), "Email already exist");
    server_.Clock().Advance(kHold);
    const auto changed = change();
    ASSERT_EQ(changed.value("success", 0), 1) << changed;
    // Both values are checked because they came from one expired registration: releasing only one
    // of them would leave the change half done.
    EXPECT_EQ(changed["result"].value("mobile", ""), "9000001062");
    EXPECT_EQ(changed["result"].value("emailId", ""), "held@example.com");
}

// The owner cannot sign up while the hold lasts, so he takes over the registration itself: a
// temporary password first, then a code sent to the number that he holds.
TEST_F(SquattingTest, TheOwnerRecoversThroughForgottenPasswordAndOtpAndTheSquattersPasswordStopsWorking) {
    const std::string mobile = "9000001031";
    auto squatting = Registration(mobile, "squatter@example.com", "squatter-pass");
    // Differs from the device in the owner's logins, so the two people are not taken for one
    // phone.
    squatting["deviceId"] = "squatters-phone";
    const auto squatter = SignUp(squatting);
    ASSERT_EQ(squatter.value("success", 0), 1);
    // 60 seconds is inside the hold, so the owner's sign-up is refused, yet past the 30-second
    // wait between codes, so the resend below is accepted.
    server_.Clock().Advance(60);
    EXPECT_EQ(SignUp(Registration(mobile, "owner@example.com", "owner-password")).value("message", ""),
              "Mobile already exist");

    ASSERT_EQ(server_.Post("/api/forgotPassword", {{"mobile", mobile}}).json.value("success", 0), 1);
    const std::string temporary = server_.Get("/dev/otp?mobile=" + mobile).json["result"]["password"];
    // The message is not the one for a wrong password: the temporary password is right, and only
    // the confirmation is still needed.
    EXPECT_EQ(Login(mobile, temporary).value("message", ""), "User Not Verified");
    ASSERT_EQ(server_.Post("/api/resendOtp", {{"mobile", mobile}}).json.value("success", 0), 1);
    ASSERT_EQ(Verify(mobile, server_.LatestOtp(mobile)), kVerified);
    const auto owner = Login(mobile, temporary);
    ASSERT_EQ(owner.value("status", false), true) << owner;

    // Tried on both paths that take a password, since refusing it on only one would leave the
    // other open to the squatter.
    EXPECT_EQ(Login(mobile, "squatter-pass").value("message", ""), "Incorrect email or password");
    EXPECT_EQ(Login(mobile, "squatter-pass", "/api/updateDevice").value("message", ""), "Incorrect email or password");
    // Uses the token from the squatter's sign-up, issued before the owner confirmed the number.
    // Changing the password alone would not end it.
    const auto withdrawal = server_.Post(
        "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount",
        {{"userId", squatter["result"]["userId"]}, {"withdrawAmount", "50"}, {"userMobileNo", "9123456789"}},
        squatter["result"]["token"]);
    EXPECT_EQ(withdrawal.httpStatus, 401);
    // The token of the login after the confirmation works, so the 401 above is about the older
    // token, not about the account.
    const auto session =
        server_.Post("/api/getplayerProgress", {{"userId", owner["result"]["userId"]}}, owner["result"]["token"]);
    EXPECT_EQ(session.httpStatus, 200);
}

TEST_F(SquattingTest, ACodeConfirmsOnlyTheRegistrationItWasSentTo) {
    // Registration A is sent a code for 9000001041 and moves to another number; B moves onto 9000001041.
    const auto a = SignUp(Registration("9000001041", "a@example.com", "a-password"));
    // Read while A is still the only registration that has had this number.
    const std::string codeForA = server_.LatestOtp("9000001041");
    ASSERT_EQ(CorrectNumber(a, "9000001042"), 200);
    const auto b = SignUp(Registration("9000001043", "b@example.com", "b-password"));
    ASSERT_EQ(CorrectNumber(b, "9000001041"), 200);
    // B has the number now but has been sent no code for it. If codes were looked up by number
    // alone, A's code would confirm B.
    EXPECT_EQ(Verify("9000001041", codeForA), "Please ask for an OTP first");
    // One second more than the 30 that must pass between two codes.
    server_.Clock().Advance(31);
    ASSERT_EQ(server_.Post("/api/resendOtp", {{"mobile", "9000001041"}}).json.value("success", 0), 1);
    EXPECT_EQ(Verify("9000001041", server_.LatestOtp("9000001041")), kVerified);
    // B's password logs in, so it is B's registration that was confirmed.
    EXPECT_EQ(Login("9000001041", "b-password").value("status", false), true);
}

// The clock stands still throughout, so the wait between codes that A started must not delay the
// code of B, a different registration on the same number.
TEST_F(SquattingTest, ANewRegistrationOnANumberIsSentItsOwnCodeAtOnce) {
    const auto a = SignUp(Registration("9000001051", "a@example.com", "a-password"));
    ASSERT_EQ(CorrectNumber(a, "9000001052"), 200);
    // A has already moved away, which frees the number, but the latest code sent to it is still
    // A's.
    const std::string earlier = server_.LatestOtp("9000001051");
    ASSERT_EQ(SignUp(Registration("9000001051", "b@example.com", "b-password")).value("success", 0), 1);
    const std::string code = server_.LatestOtp("9000001051");
    // Without this check, a server that sent B nothing would go unnoticed until the next line,
    // where A's old code would be tried.
    EXPECT_NE(code, earlier);
    EXPECT_EQ(Verify("9000001051", code), kVerified);
}

}  // namespace
}  // namespace server::testing
