// The length a new password needs, at sign-up and at a change, counted as the game counts it.
#include <gtest/gtest.h>

#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

constexpr const char* kRule = "Password must have 8 to 128 characters";

struct PasswordCase {
    const char* name;
    std::string password;
    bool accepted;
};

// gtest finds this overload by the type's namespace and shows the case's name in a failure, where
// it would otherwise dump the bytes of the struct.
void PrintTo(const PasswordCase& password, std::ostream* out) { *out << password.name; }

// The lower bound counts UTF-16 units, not bytes. Seven "é" fill 14 bytes but are 7 units and
// fail; an emoji outside the BMP is 2 units, so four make 8 and pass, while three make 6 and fail.
const PasswordCase kPasswords[] = {
    {"EightLetters", "abcdefgh", true},
    {"SevenLetters", "abcdefg", false},
    {"ThreeLetters", "abc", false},
    {"EightTwoByteLetters", "éééééééé", true},
    {"SevenTwoByteLettersInFourteenBytes", "ééééééé", false},
    {"FourCharactersOutsideTheBmp", "😀😀😀😀", true},
    {"ThreeCharactersOutsideTheBmp", "😀😀😀", false},
    {"HundredAndTwentyEightBytes", std::string(128, 'p'), true},
    {"HundredAndTwentyNineBytes", std::string(129, 'p'), false},
};

// Every case runs with a fresh server, so all of them can use the same mobile number.
class PasswordRuleTest : public ::testing::TestWithParam<PasswordCase> {
protected:
    TestServer server_;
};

TEST_P(PasswordRuleTest, SignUpTakesOnlyALongEnoughPassword) {
    const auto answer = server_.Post("/api/signUp", TestServer::RegistrationBody("9000000701", GetParam().password));
    // A refused sign-up is answered with HTTP 200 too; only the body tells the two outcomes apart.
    ASSERT_EQ(answer.httpStatus, 200) << answer.body;
    if (GetParam().accepted) {
        EXPECT_EQ(answer.json.value("success", 0), 1) << answer.body;
    } else {
        EXPECT_EQ(answer.json.value("message", ""), kRule);
        EXPECT_EQ(answer.json.value("response", ""), kRule);
        // The refusal must leave no pending sign-up behind: a number that had one would not be an
        // unknown user here.
        EXPECT_EQ(server_.Post("/api/resendOtp", {{"mobile", "9000000701"}}).json.value("message", ""), "Invalid User");
    }
}

TEST_P(PasswordRuleTest, PasswordChangeTakesOnlyALongEnoughPassword) {
    const auto account = server_.CreateAccount("9000000702");
    const auto& password = GetParam().password;
    // The new password and its confirmation are equal and the old one is right, so only the length
    // can be the reason for a refusal.
    const auto answer = server_.Post("/api/changePassword",
                                     {{"userId", account.userId},
                                      {"oldPassword", account.password},
                                      {"newPassword", password},
                                      {"confirmPassword", password}},
                                     account.token);
    if (GetParam().accepted) {
        EXPECT_EQ(answer.json.value("success", 0), 1) << answer.body;
        return;
    }
    // The body's limit refuses a longer text before the rule is read.
    if (password.size() > 128) {
        // Only the 129-byte case gets here. The sign-up answers the same text with 200 and the
        // rule.
        EXPECT_EQ(answer.httpStatus, 400) << answer.body;
        return;
    }
    EXPECT_EQ(answer.json.value("message", ""), kRule) << answer.body;
    // The old password must still log in, which shows that the refused change wrote nothing.
    const auto login = server_.Post("/api/login", {{"email", account.mobile},
                                                   {"password", account.password},
                                                   {"LoginType", "custom"},
                                                   {"deviceId", "device-" + account.mobile}});
    EXPECT_EQ(login.json.value("status", false), true) << login.body;
}

// The case names become parts of the test names, so they must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Lengths, PasswordRuleTest, ::testing::ValuesIn(kPasswords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace server::testing
