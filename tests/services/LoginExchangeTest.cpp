/*
 * Checks how a login request body is built and how the back end's answer is read, on JSON texts
 * alone, with no server or scheduler. Body turns a player record into the request; IsSuccess,
 * IsSuccessCode and the two failure text functions judge the answer; ApplyResult then copies the
 * answer's `result` into the record. ApplyResult reads the members in a fixed order and stops at
 * the first required one that is missing, so its return value tells whether nothing, a part or all
 * of the result was applied.
 */
#include "platform/Json.h"
#include "services/LoginExchange.h"

#include <gtest/gtest.h>

namespace {

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A text that does
// not parse marks the test as failed, but the caller still goes on with whatever value came back.
platform::Json Parse(const char* text) {
    platform::JsonResult parsed = platform::ParseJson(text);
    EXPECT_TRUE(parsed.ok()) << text;
    return parsed.value;
}

TEST(LoginExchangeTest, BodyNamesTheAccountByItsLoginType) {
    PlayerPersonalDetails details;
    // Both ids are filled in, so a body that picks the wrong one for its login type shows up. Type
    // custom sends the mobile number as `email`; facebook and google send the social id there.
    details.mobileNo = "9876543210";
    details.socialId = "fb-77";
    details.password = "pw\"1";
    struct Case {
        LoginType type;
        const char* body;
    };
    const Case cases[] = {
        {LoginType::custom, R"({"email":"9876543210","password":"pw\"1","LoginType":"custom","deviceId":"dev"})"},
        {LoginType::facebook, R"({"email":"fb-77","password":"pw\"1","LoginType":"facebook","deviceId":"dev"})"},
        {LoginType::google, R"({"email":"fb-77","password":"pw\"1","LoginType":"google","deviceId":"dev"})"},
    };
    for (const Case& c : cases) {
        details.loginType = c.type;
        // Comparing the written text also fixes the order of the members and the escaping of the
        // quote in the password.
        EXPECT_EQ(platform::WriteJson(LoginExchange::Body(details, "dev")), c.body);
    }
}

TEST(LoginExchangeTest, SuccessAndFailureAreReadAsTheScreensTestThem) {
    // The two success tests differ in strictness: `status` must be the boolean true, so "true" and
    // 1 both fail, while `success` may be the number 1 or the text "1", but not 2.
    struct Case {
        const char* answer;
        bool status;
        bool code;
        const char* failure;
    };
    // A `response` that is present but null still wins over `message` and gives an empty text,
    // with no fall-back. An answer that is not an object, such as [], counts as a failure without
    // a text.
    const Case cases[] = {
        {R"({"status":true,"success":1})", true, true, ""},
        {R"({"status":"true","success":"1"})", false, true, ""},
        {R"({"status":false,"success":0,"message":"Incorrect email or password"})", false, false,
         "Incorrect email or password"},
        {R"({"status":false,"response":"Device Id not matched"})", false, false, "Device Id not matched"},
        // The back end puts the account refusal in `response`, beside a general `message`: `response` wins.
        {R"({"status":false,"message":"Login failed","response":"User is blocked by admin"})", false, false,
         "User is blocked by admin"},
        {R"({"status":false,"message":"Login failed","response":null})", false, false, ""},
        {R"({"status":1,"success":2})", false, false, ""},
        {R"([])", false, false, ""},
    };
    for (const Case& c : cases) {
        platform::Json answer = Parse(c.answer);
        EXPECT_EQ(LoginExchange::IsSuccess(answer), c.status) << c.answer;
        EXPECT_EQ(LoginExchange::IsSuccessCode(answer), c.code) << c.answer;
        EXPECT_EQ(LoginExchange::FailureText(answer), c.failure) << c.answer;
    }
}

// At start-up the choice follows the answer's text: a mention of "response" anywhere, even inside another
// member's text, picks the member `response`; a chosen member that is missing ends the handling.
TEST(LoginExchangeTest, StartUpFailureTextFollowsTheAnswersText) {
    struct Case {
        const char* answer;
        // No value means that the chosen member is missing; an empty text means it is there but
        // null. In the third case the message itself contains the word "response", so the member
        // `response` is looked up, is not there, and the result is no value although `message` has
        // a text.
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {R"({"status":false,"message":"Incorrect email or password"})", "Incorrect email or password"},
        {R"({"status":false,"message":"Login failed","response":"User Not Verified"})", "User Not Verified"},
        {R"({"status":false,"message":"no response from the account store"})", std::nullopt},
        {R"({"status":false})", std::nullopt},
        {R"({"status":false,"message":null})", ""},
    };
    // The raw text goes in beside the parsed value because the choice depends on the text, while
    // the failure itself is read from the members.
    for (const Case& c : cases) {
        EXPECT_EQ(LoginExchange::StartUpFailureText(c.answer, Parse(c.answer)), c.failure) << c.answer;
    }
}

TEST(LoginExchangeTest, ResultIsAppliedMemberByMember) {
    PlayerPersonalDetails details;
    details.userName = "Old";
    details.emailId = "old@mail.in";
    // The user id arrives as a number and is kept as text, 42 becoming "42". Some members land in
    // fields of another name: `mobile` in mobileNo, `availableBalance` in coins, and
    // `referalCode`, spelled that way in the answer, in referralCode.
    auto outcome = LoginExchange::ApplyResult(
        Parse(R"({"status":true,"result":{"userId":42,"kycStatus":"Verified","userName":"Asha",
        "mainWallet":"150","winWallet":"20.5","emailId":"asha@mail.in","socialId":"","mobile":"9876543210",
        "referalCode":"ABC123","availableBalance":"171.5","bonus":"12.5","token":"t"}})"),
        details);
    EXPECT_EQ(outcome, LoginExchange::Applied::Completely);
    EXPECT_EQ(details.userId, "42");
    EXPECT_TRUE(details.isMobileVerified);
    EXPECT_TRUE(details.isKycApproved);
    EXPECT_EQ(details.userName, "Asha");
    EXPECT_EQ(details.mainWallet, "150");
    EXPECT_EQ(details.winWallet, "20.5");
    EXPECT_EQ(details.emailId, "asha@mail.in");
    EXPECT_EQ(details.socialId, "") << "an empty text leaves the field as it was";
    EXPECT_EQ(details.mobileNo, "9876543210");
    EXPECT_EQ(details.referralCode, "ABC123");
    EXPECT_EQ(details.coins, "171.5");
    EXPECT_EQ(details.bonus, "12.5") << "the profile shows the bonus wallet";
}

TEST(LoginExchangeTest, NullMembersAreSkippedOrDefaultedAndAMissingOneEndsTheApplying) {
    PlayerPersonalDetails details;
    details.userName = "Kept";
    details.isKycApproved = true;
    // Old values of 99 show that a null or empty wallet is overwritten with "000" and a null
    // balance with "0", while a null name or KYC status leaves the field alone.
    details.mainWallet = details.winWallet = "99";
    details.coins = "99";
    auto outcome = LoginExchange::ApplyResult(Parse(R"({"result":{"userId":"u1","kycStatus":null,"userName":null,
        "mainWallet":null,"winWallet":"","emailId":null,"socialId":null,"mobile":null,"referalCode":null,"availableBalance":null}})"),
                                              details);
    EXPECT_EQ(outcome, LoginExchange::Applied::Completely);
    EXPECT_TRUE(details.isKycApproved) << "a null KYC status changes nothing";
    EXPECT_EQ(details.userName, "Kept");
    EXPECT_EQ(details.mainWallet, "000");
    EXPECT_EQ(details.winWallet, "000");
    EXPECT_EQ(details.coins, "0");

    PlayerPersonalDetails partly;
    // This answer has no mainWallet. Reading goes userId, kycStatus, userName, then the wallet,
    // where it stops, so emailId is never reached even though the answer contains it.
    outcome = LoginExchange::ApplyResult(
        Parse(R"({"result":{"userId":"u2","kycStatus":"Pending","userName":"Ravi","emailId":"r@mail.in"}})"), partly);
    EXPECT_EQ(outcome, LoginExchange::Applied::Partly);
    EXPECT_EQ(partly.userId, "u2");
    EXPECT_FALSE(partly.isKycApproved);
    EXPECT_EQ(partly.userName, "Ravi") << "what came before the missing wallet stays";
    EXPECT_EQ(partly.emailId, "") << "nothing after it is read";

    // Without a `result`, or with one that lacks userId, nothing is applied: the "Verified" in the
    // second answer is ignored as well.
    PlayerPersonalDetails untouched;
    EXPECT_EQ(LoginExchange::ApplyResult(Parse(R"({"status":false,"message":"Data not found"})"), untouched),
              LoginExchange::Applied::Nothing);
    EXPECT_EQ(LoginExchange::ApplyResult(Parse(R"({"result":{"kycStatus":"Verified"}})"), untouched),
              LoginExchange::Applied::Nothing);
    EXPECT_FALSE(untouched.isMobileVerified);
}

// The back end sends the bonus wallet beside the other two; without it the wallet screen showed "000" for a
// bonus it never heard of. An answer without a bonus, or with an empty one, keeps the record's.
TEST(LoginExchangeTest, TheBonusWalletIsTakenWhenTheAnswerCarriesOne) {
    // The text leaves the result object open on purpose, so that each case can append its bonus
    // member before "}}" closes both objects.
    const std::string complete = R"({"userId":"u1","kycStatus":"Pending","userName":"Asha","mainWallet":"1",
        "winWallet":"2","emailId":"","socialId":"","mobile":"9876543210","referalCode":"R","availableBalance":"15.5")";
    struct Case {
        const char* bonusMember;
        // Passed on as ApplyResult's third argument. When it is false, even a bonus that the
        // answer carries is ignored, as the last case shows.
        bool withWallets;
        const char* bonusAfter;
    } cases[] = {
        {R"(,"bonus":"12.5")", true, "12.5"}, {R"(,"bonus":"0")", true, "0"},  {"", true, "7"},
        {R"(,"bonus":"")", true, "7"},        {R"(,"bonus":null)", true, "7"}, {R"(,"bonus":"12.5")", false, "7"},
    };
    for (const Case& c : cases) {
        PlayerPersonalDetails details;
        // "7" occurs in none of the answers' bonus members, so a kept bonus cannot be mistaken for
        // one that was read. A missing bonus does not stop the applying, unlike a missing
        // mainWallet.
        details.bonus = "7";
        auto outcome = LoginExchange::ApplyResult(
            Parse((R"({"status":true,"result":)" + complete + c.bonusMember + "}}").c_str()), details, c.withWallets);
        EXPECT_EQ(outcome, LoginExchange::Applied::Completely) << c.bonusMember;
        EXPECT_EQ(details.bonus, c.bonusAfter) << c.bonusMember << " " << c.withWallets;
    }
}

TEST(LoginExchangeTest, RegistrationAnswersCarryNoWallets) {
    PlayerPersonalDetails details;
    details.mainWallet = "7";
    // With false as the last argument the wallets are not looked for, so their absence still
    // counts as Completely; by default the same answer would stop at mainWallet. The record's own
    // "7" therefore stays.
    auto outcome = LoginExchange::ApplyResult(
        Parse(R"({"success":1,"result":{"userId":"u3","kycStatus":"Not Submitted","userName":"Asha",
        "emailId":"a@mail.in","socialId":"","mobile":"9876543210","referalCode":"R1","availableBalance":"0"}})"),
        details, false);
    EXPECT_EQ(outcome, LoginExchange::Applied::Completely);
    EXPECT_EQ(details.mainWallet, "7");
    EXPECT_EQ(details.bonus, "000") << "an answer without the bonus leaves it as it was";
    EXPECT_EQ(details.referralCode, "R1");
}

}  // namespace
