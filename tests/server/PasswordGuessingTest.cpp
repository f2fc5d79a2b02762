// Guessing a password through the web API: tries of an account wait longer after each failure and lock
// after twenty, tries from one address are limited too, a waiting try is refused without a hash, the
// owner still gets in at once with a temporary password sent to his number, and a name without an account
// is answered after the same work and under the same limits as a wrong password.
#include <gtest/gtest.h>

#include <future>
#include <vector>

#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

constexpr const char* kIncorrect = "Incorrect email or password";
// This text matches only while the full 15 minutes remain, so a test that expects it must not move
// the clock between the locking failure and the try.
constexpr const char* kLocked =
    "Too many wrong passwords: this account is locked for 15 minutes. Forgot Password sends "
    "you a new password by SMS to log in at once";

class PasswordGuessingTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the server and this account are made anew and
    // no failures carry over from another test.
    void SetUp() override { account_ = server_.CreateAccount("9000001101"); }

    std::string Login(const std::string& password, const std::string& path = "/api/login") {
        return Guess(path, account_.mobile, password);
    }

    // The device id is derived from the name, so repeated tries of one name come from one device.
    // An answer without a message gives "", which matches none of the expected texts.
    std::string Guess(const std::string& path, const std::string& name, const std::string& password) {
        return server_
            .Post(path,
                  {{"email", name}, {"password", password}, {"LoginType", "custom"}, {"deviceId", "device-" + name}})
            .json.value("message", "");
    }

    // Wrong passwords, each as soon as it may be tried, until the account is locked.
    void LockTheAccount() {
        // Tries 0 to 4 may follow each other at once. From the fifth failure (i = 4) on, each one
        // starts a wait, and 60 seconds are enough to outlast it. After the twentieth (i = 19) the
        // clock stays put, so that the lock still has its whole 15 minutes when the next line
        // reads the text.
        for (int i = 0; i < 20; ++i) {
            const std::string answer = Login("guess-" + std::to_string(i));
            ASSERT_EQ(answer, kIncorrect) << "guess " << i;
            if (i >= 4 && i < 19) server_.Clock().Advance(60);
        }
        ASSERT_EQ(Login(account_.password), kLocked);
    }

    // The address's own limit is far off, so that these tests see the account's alone (one address sends all).
    TestServer server_{[](ServerConfig& config) {
        config.accounts.addressDelayAfter = 1000;
        config.accounts.addressLockAfter = 1000;
    }};
    TestAccount account_;
};

TEST_F(PasswordGuessingTest, SixtyWrongPasswordsInARowThenTheRightOneDoNotLogIn) {
    // Setting up the account may have started hashing jobs already, so the test compares with this
    // count and not with zero.
    const std::uint64_t jobs = server_.Hashing().JobsStarted();
    for (int i = 0; i < 60; ++i) {
        const std::string answer = Login("guess-" + std::to_string(i));
        // Nothing moves the clock inside the loop. The fifth failure starts a wait of 1 second,
        // and tries 5 to 59 all meet that same wait: a refused try does not lengthen it.
        EXPECT_EQ(answer, i < 5 ? kIncorrect : "Too many wrong passwords, please try again in 1 second") << i;
    }
    EXPECT_EQ(Login(account_.password), "Too many wrong passwords, please try again in 1 second");
    // Of the 61 tries so far only the first five were hashed. The right password was refused
    // unread like the 55 guesses before it.
    EXPECT_EQ(server_.Hashing().JobsStarted(), jobs + 5) << "a try that must wait is answered without a hash";
    server_.Clock().Advance(1);
    EXPECT_EQ(Login(account_.password), "Login successfully");
    EXPECT_EQ(Login("guess-again"), kIncorrect) << "the right password forgot the failures";
}

// Were a name without an account refused at once, the time of the answer would tell which numbers and
// e-mails have accounts; were it not limited, the limits' texts would.
TEST_F(PasswordGuessingTest, ANameWithoutAnAccountCostsAndCountsLikeAWrongPassword) {
    // An account made through a social sign-up has no password to compare with. The sign-up is
    // finished with its OTP, so the case below tries a complete account and not a pending one.
    const std::string socialMobile = "9000001102";
    const auto identity = server_.Get("/dev/identity?name=Kiran");
    auto social = TestServer::RegistrationBody(socialMobile, identity.json["result"]["assertion"]);
    social["registrationType"] = "facebook";
    social["socialId"] = identity.json["result"]["id"];
    ASSERT_EQ(server_.Post("/api/signUp", social).json.value("success", 0), 1);
    ASSERT_EQ(server_.Post("/api/OtpVerify", {{"mobile", socialMobile}, {"otp", server_.LatestOtp(socialMobile)}})
                  .json.value("success", 0),
              1);

    // Each case has a name of its own, because failures follow the name across both paths; a
    // shared name would start the later case with tries already used up.
    struct Case {
        const char* what;
        const char* path;
        std::string name;
    };
    const Case cases[] = {
        {"a wrong password of an account", "/api/login", account_.mobile},
        {"a number without an account", "/api/login", "9000001199"},
        {"an e-mail without an account", "/api/login", "nobody@example.com"},
        {"an account without a password (social)", "/api/login", socialMobile},
        {"a device move to a number without an account", "/api/updateDevice", "9000001198"},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 6; ++i) {
            // The counter only grows, so each try is measured by its difference: 1 for each of the
            // first five tries, 0 for the sixth, which must wait.
            const std::uint64_t before = server_.Passwords().Verifications();
            const std::string answer = Guess(c.path, c.name, "guess-" + std::to_string(i));
            const std::uint64_t verified = server_.Passwords().Verifications() - before;
            if (i < 5) {
                EXPECT_EQ(answer, kIncorrect) << c.what << ", try " << i;
                EXPECT_EQ(verified, 1u) << c.what << ", try " << i;
            } else {
                EXPECT_EQ(answer, "Too many wrong passwords, please try again in 1 second") << c.what;
                EXPECT_EQ(verified, 0u) << c.what;
            }
        }
    }
    EXPECT_EQ(Guess("/api/login", "NoBody@Example.COM", "guess"),
              "Too many wrong passwords, please try again in 1 second")
        << "an e-mail is found in any case, so its tries count so too";
}

TEST_F(PasswordGuessingTest, TwentyWrongPasswordsLockTheAccountForFifteenMinutes) {
    LockTheAccount();
    // The failures were all made at the login, yet the device move is locked too, so it offers no
    // second set of tries.
    EXPECT_EQ(Login(account_.password, "/api/updateDevice"), kLocked);
    // 899 of the 900 seconds pass. The account is still locked, and the text now gives the rest in
    // seconds.
    server_.Clock().Advance(15 * 60 - 1);
    EXPECT_EQ(Login(account_.password),
              "Too many wrong passwords: this account is locked for 1 second. Forgot "
              "Password sends you a new password by SMS to log in at once");
    server_.Clock().Advance(1);
    // The end of the lock does not clear the failures. This try is checked and answered as a plain
    // wrong password, but it is one more on top of the twenty, so the next try finds the account
    // locked again.
    EXPECT_EQ(Login("guess-after-the-lock"), kIncorrect);
    EXPECT_EQ(Login(account_.password), kLocked) << "one wrong try after the lock locks it again";
    // The second lock began with the try just made, so it takes another full 900 seconds until the
    // right password is read.
    server_.Clock().Advance(15 * 60);
    EXPECT_EQ(Login(account_.password), "Login successfully");
}

TEST_F(PasswordGuessingTest, TheOwnerOfALockedAccountGetsInWithATemporaryPassword) {
    // The clock is not moved anywhere in this test, so it is the temporary password and not the
    // end of the lock that lets the owner in.
    LockTheAccount();
    ASSERT_EQ(server_.Post("/api/forgotPassword", {{"mobile", account_.mobile}}).json.value("success", 0), 1);
    const std::string temporary = server_.Get("/dev/otp?mobile=" + account_.mobile).json["result"]["password"];
    EXPECT_EQ(Login(temporary), "Login successfully");
    EXPECT_EQ(Login(temporary), "Login successfully") << "it is the password now, and the failures are gone";
}

TEST_F(PasswordGuessingTest, GuessesSentSideBySideGetNoMoreTriesThanOneAfterAnother) {
    std::vector<std::future<std::string>> guesses;
    // The async policy gives every guess a thread of its own. A deferred one would run inside
    // get(), one after another, and the test would show nothing about tries side by side.
    for (int i = 0; i < 16; ++i)
        guesses.push_back(std::async(std::launch::async, [this, i] { return Login("guess-" + std::to_string(i)); }));
    int checked = 0;
    // Which guesses are checked depends on the threads, so the answers are counted and not matched
    // to their numbers.
    for (auto& guess : guesses) {
        const std::string answer = guess.get();
        if (answer == kIncorrect) {
            ++checked;
        } else {
            // Searching from position 0 only makes this a test of the beginning; the number of
            // seconds is left open.
            EXPECT_EQ(answer.rfind("Too many wrong passwords, please try again in", 0), 0u) << answer;
        }
    }
    // Five of the sixteen are checked and eleven refused, as in a row. If a try were counted only
    // once its hash was done, more than five could be under way before the limit took hold.
    EXPECT_EQ(checked, 5);
}

TEST_F(PasswordGuessingTest, TheOldPasswordOfAPasswordChangeIsLimitedAlike) {
    const auto change = [&](const std::string& oldPassword) {
        return server_
            .Post("/api/changePassword",
                  {{"userId", account_.userId},
                   {"oldPassword", oldPassword},
                   {"newPassword", "a-new-password"},
                   {"confirmPassword", "a-new-password"}},
                  account_.token)
            .json.value("message", "");
    };
    // This path answers a wrong old password with its own text, but each one counts as a failure
    // of the account.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(change("guess-" + std::to_string(i)), "Old password is incorrect");
    // The right old password is refused as well, so the password stays unchanged. The login below
    // is then held back by the five failures made here, which shows that both paths share one
    // count.
    EXPECT_EQ(change(account_.password), "Too many wrong passwords, please try again in 1 second");
    EXPECT_EQ(Login(account_.password), "Too many wrong passwords, please try again in 1 second");
}

TEST(PasswordGuessingFromOneAddressTest, LimitsEveryAccountTriedFromThatAddress) {
    // With the address limited after three failures and no account failing more than once before
    // the final try, the accounts' own limit of five stays out of play.
    TestServer server([](ServerConfig& config) { config.accounts.addressDelayAfter = 3; });
    std::vector<TestAccount> accounts;
    for (const char* mobile : {"9000001111", "9000001112", "9000001113", "9000001114"})
        accounts.push_back(server.CreateAccount(mobile));
    const auto login = [&](const TestAccount& account, const std::string& password) {
        return server
            .Post("/api/login", {{"email", account.mobile},
                                 {"password", password},
                                 {"LoginType", "custom"},
                                 {"deviceId", "device-" + account.mobile}})
            .json.value("message", "");
    };
    EXPECT_EQ(login(accounts[0], "guess-0"), kIncorrect);
    EXPECT_EQ(login(accounts[1], "guess-1"), kIncorrect);
    EXPECT_EQ(server
                  .Post("/api/login",
                        {{"email", "9000001119"}, {"password", "guess-2"}, {"LoginType", "custom"}, {"deviceId", "x"}})
                  .json.value("message", ""),
              kIncorrect)
        << "a number with no account counts for the address too";
    // This account has no failure of its own and sends its right password. The three failures from
    // the address, spread over three names, are enough to hold it back.
    EXPECT_EQ(login(accounts[3], accounts[3].password),
              "Too many wrong passwords from your network, please try again in 1 second");
    server.Clock().Advance(1);
    EXPECT_EQ(login(accounts[3], accounts[3].password), "Login successfully");
    // The three earlier failures still stand after the login, so a second passes here to let the
    // next guess be checked. As the fourth failure it raises the wait from 1 second to 2.
    server.Clock().Advance(1);
    EXPECT_EQ(login(accounts[2], "guess-3"), kIncorrect);
    // Four failures now: the right password of the fourth account took back its own try only.
    EXPECT_EQ(login(accounts[2], accounts[2].password),
              "Too many wrong passwords from your network, please try again in 2 seconds");
}

}  // namespace
}  // namespace server::testing
