// Every request type of the game's endpoint table, with the members, types and texts the game reads,
// including the refusal texts that its screens test for.
#include <gtest/gtest.h>

#include "tests/server/JsonPattern.h"
#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

// Sends one request per table row to a test server and compares the JSON reply with the row's
// pattern. Before each row SetUp creates a funded, a blocked, an unverified and a Facebook
// account, and records their ids, codes and assertions in a map keyed by "$name". The test puts
// those values into both the body and the expected text, posts the body, and only then parses the
// expected text and matches the two. The rows therefore depend on the exact amounts, mobiles and
// device ids that the setup uses, and a change there has to be carried into the table.
struct EndpointCase {
    // Becomes the last part of the gtest name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    // Sent as written: Substitute is not applied to the path, so a "$name" text here would reach
    // the server unreplaced.
    const char* path;
    const char* body;  // JSON; "$name" texts are replaced from the fixture's accounts
    // True sends the token of main_, whichever account the body names:
    // GetplayerProgressDataUnknown asks for user 987654 with that token. False passes an empty
    // token.
    bool withToken;
    // Parsed after the names are replaced, so the text must be valid JSON once the values are in
    // it.
    const char* expected;  // a pattern, see MatchesPattern
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// EndpointCase. Without it a failure would show the row as raw bytes.
void PrintTo(const EndpointCase& endpoint, std::ostream* out) { *out << endpoint.name << " " << endpoint.path; }

// The figures follow from the two credits in SetUp, 200 to the main wallet and 500 to the win
// wallet. Login thus expects 200 + 500 = 700 as availableBalance. PurchaseItem expects 150 and
// 650, a price of 50 taken from the main wallet, and a withdrawal of 150 leaves 500 - 150 = 350 in
// the win wallet. The refusals sit right at the edges: 49 is one below the minimum of 50, and 501
// is one more than the win wallet holds.
const EndpointCase
    kCases
        [] =
            {
                {"Registration", "/api/signUp",
                 R"({"userName":"Ravi","email":"ravi@example.com","mobile":"9000000200","referalCode":"","country_name":"India","password":"secret12","socialId":"","registrationType":"custom","deviceId":"d9","deviceName":"n","deviceOs":"o","deviceRam":"2048","deviceModel":"n","deviceProcessor":"p"})",
                 false,
                 R"({"success":1,"message":"OTP is sent on your mobile number, Please verify OTP","result":{"userId":"*","kycStatus":"Pending","userName":"Ravi","emailId":"ravi@example.com","socialId":"","mobile":"9000000200","referalCode":"*","availableBalance":"0","token":"*"}})"},
                {"RegistrationMobileTaken", "/api/signUp",
                 R"({"userName":"Ravi","email":"other@example.com","mobile":"$mobile","referalCode":"","country_name":"India","password":"secret12","socialId":"","registrationType":"custom","deviceId":"d9","deviceName":"","deviceOs":"","deviceRam":"","deviceModel":"","deviceProcessor":""})",
                 false, R"({"success":0,"message":"Mobile already exist","response":"Mobile already exist"})"},
                {"RegistrationEmailTaken", "/api/signUp",
                 R"({"userName":"Ravi","email":"user$mobile@example.com","mobile":"9000000201","referalCode":"","country_name":"India","password":"secret12","socialId":"","registrationType":"custom","deviceId":"d9","deviceName":"","deviceOs":"","deviceRam":"","deviceModel":"","deviceProcessor":""})",
                 false, R"({"success":0,"message":"Email already exist"})"},
                {"RegistrationBlocked", "/api/signUp",
                 R"({"userName":"Ravi","email":"new@example.com","mobile":"$blockedMobile","referalCode":"","country_name":"India","password":"secret12","socialId":"","registrationType":"custom","deviceId":"d9","deviceName":"","deviceOs":"","deviceRam":"","deviceModel":"","deviceProcessor":""})",
                 false, R"({"success":0,"message":"User is blocked by admin"})"},
                {"RegistrationSocialTaken", "/api/signUp",
                 R"({"userName":"Ravi","email":"","mobile":"9000000202","referalCode":"","country_name":"India","password":"$assertion","socialId":"$socialId","registrationType":"facebook","deviceId":"d9","deviceName":"","deviceOs":"","deviceRam":"","deviceModel":"","deviceProcessor":""})",
                 false, R"({"success":0,"message":"Socialid already exits"})"},
                {"Login", "/api/login",
                 R"({"email":"$mobile","password":"secret12","LoginType":"custom","deviceId":"device-$mobile"})", false,
                 R"({"status":true,"success":1,"result":{"userId":"$userId","kycStatus":"Pending","userName":"Asha","mainWallet":"200","winWallet":"500","emailId":"*","socialId":"","mobile":"$mobile","referalCode":"*","availableBalance":"700","token":"*"}})"},
                {"LoginByEmail", "/api/login",
                 R"({"email":"USER$mobile@EXAMPLE.com","password":"secret12","LoginType":"custom","deviceId":"device-$mobile"})",
                 false, R"({"status":true,"success":1,"result":{"userId":"$userId","token":"*"}})"},
                {"LoginWrongPassword", "/api/login",
                 R"({"email":"$mobile","password":"wrong","LoginType":"custom","deviceId":"device-$mobile"})", false,
                 R"({"status":false,"success":0,"message":"Incorrect email or password","response":"Incorrect email or password"})"},
                {"LoginBlocked", "/api/login",
                 R"({"email":"$blockedMobile","password":"secret12","LoginType":"custom","deviceId":"device-$blockedMobile"})",
                 false, R"({"status":false,"message":"User is blocked by admin"})"},
                {"LoginNotVerified", "/api/login",
                 R"({"email":"$unverifiedMobile","password":"secret12","LoginType":"custom","deviceId":"x"})", false,
                 R"({"status":false,"message":"User Not Verified"})"},
                {"LoginOtherDevice", "/api/login",
                 R"({"email":"$mobile","password":"secret12","LoginType":"custom","deviceId":"another"})", false,
                 R"({"status":false,"message":"Device Id not matched"})"},
                {"LoginFacebookUnknown", "/api/login",
                 R"({"email":"$newSocialId","password":"$newAssertion","LoginType":"facebook","deviceId":"x"})", false,
                 R"({"status":false,"message":"Data not found"})"},
                {"LoginFacebook", "/api/login",
                 R"({"email":"$socialId","password":"$assertion","LoginType":"facebook","deviceId":"fb-device"})",
                 false, R"({"status":true,"success":1,"result":{"socialId":"$socialId","token":"*"}})"},
                {"OtpVerification", "/api/OtpVerify", R"({"mobile":"$unverifiedMobile","otp":"$unverifiedOtp"})", false,
                 R"({"success":1,"message":"~Otp Verified successfully, Registration Successful."})"},
                {"OtpVerificationWrong", "/api/OtpVerify", R"({"mobile":"$unverifiedMobile","otp":"000000x"})", false,
                 R"({"success":0,"message":"~Invalid OTP"})"},
                {"ResendOtp", "/api/resendOtp", R"({"mobile":"$unverifiedMobile"})", false,
                 R"({"success":1,"message":"OTP is sent on your mobile number, Please verify OTP"})"},
                {"ResendOtpUnknown", "/api/resendOtp", R"({"mobile":"9999999999"})", false,
                 R"({"success":0,"message":"Invalid User"})"},
                {"ForgotPassword", "/api/forgotPassword", R"({"mobile":"$mobile"})", false,
                 R"({"success":1,"message":"Password is sent on your mobile number."})"},
                {"ForgotPasswordUnknown", "/api/forgotPassword", R"({"mobile":"9999999999"})", false,
                 R"({"success":0,"message":"Invalid User"})"},
                {"UpdateDeviceId", "/api/updateDevice",
                 R"({"email":"$mobile","password":"secret12","LoginType":"custom","deviceId":"new-phone","deviceName":"n","deviceOs":"o","deviceRam":"1","deviceModel":"m","deviceProcessor":"p"})",
                 false,
                 R"({"message":"~Device Id updated successfully","result":{"userId":"$userId","userName":"Asha","emailId":"*","socialId":"","mobile":"$mobile","referalCode":"*","availableBalance":"700","token":"*"}})"},
                {"UpdateProfile", "/api/updateProfile",
                 R"({"userId":"$userId","name":"Asha Rao","email":"asha.rao@example.com","mobile":"$mobile","country_name":"India"})",
                 true,
                 R"({"success":1,"message":"*","result":{"userName":"Asha Rao","emailId":"asha.rao@example.com"}})"},
                {"UpdateProfileEmailTaken", "/api/updateProfile",
                 R"({"userId":"$userId","name":"Asha","email":"user$blockedMobile@example.com","mobile":"$mobile","country_name":"India"})",
                 true, R"({"success":0,"message":"Email already exist"})"},
                {"ChangePassword", "/api/changePassword",
                 R"({"userId":"$userId","oldPassword":"secret12","newPassword":"fresh123","confirmPassword":"fresh123"})",
                 true, R"({"success":1,"message":"*","result":{"token":"*"}})"},
                {"ChangePasswordWrongOld", "/api/changePassword",
                 R"({"userId":"$userId","oldPassword":"nope","newPassword":"fresh123","confirmPassword":"fresh123"})",
                 true, R"({"success":0,"message":"Old password is incorrect"})"},
                {"GetKycDetails",
                 "/quilla/PhpApi/index.php/Kyc/getKyc", R"({"userId":"$userId"})", true, R"({"success":1,"msg":"*","data":{"kyc_status":"Pending","adharCard_no":"","panCard_no":"","adharFron_img":"","adharBack_img":"","pan_img":"","bank_name":"","accno":"","ifsc":"","bank_city":"","acc_holderName":"","is_mobileVerified":"Yes","is_aadharVerified":"*","is_panVerified":"*","is_bankVerified":"*","aadharRejectionReason":"","panRejectionReason":"","bankRejectionReason":""}})"},
                {"SetKycDetails", "/quilla/PhpApi/index.php/Kyc/addKyc",
                 R"({"userId":"$userId","mobile":"$mobile","aadharUserName":null,"panUserName":null,"aadharNo":"","panNo":"","aadharFrontImg":"","aadharBackImg":"","panImg":"","accno":"123456789","accHolderName":"Asha Rao","ifsc":"SBIN0001234","bankName":"State Bank","bankCity":"Mumbai"})",
                 true, R"({"status":true,"success":1,"message":"*"})"},
                {"SetKycDetailsInvalidIfsc", "/quilla/PhpApi/index.php/Kyc/addKyc",
                 R"({"userId":"$userId","mobile":"$mobile","aadharUserName":null,"panUserName":null,"aadharNo":"","panNo":"","aadharFrontImg":"","aadharBackImg":"","panImg":"","accno":"123456789","accHolderName":"Asha Rao","ifsc":"X1","bankName":"State Bank","bankCity":"Mumbai"})",
                 true, R"({"status":false,"success":6,"message":"Please enter valid IFSC code."})"},
                {"GetRechargeHistoryData", "/api/getTransactionList",
                 R"({"customerId":"$userId","transactionId":"","pageNo":"0"})", true,
                 R"({"success":1,"result":[{"transactionDate":"*","transactionAmount":"500","transactionStatus":"Yes","transactionId":"*"}]})"},
                {"PurchaseItem", "/api/purchaseDice", R"({"userId":"$userId","itemId":"dice-gold"})", true,
                 R"({"status":true,"success":1,"result":{"itemId":"dice-gold","mainWallet":"150","availableBalance":"650"}})"},
                {"PurchaseItemUnknown", "/api/purchaseDice", R"({"userId":"$userId","itemId":"no-such-item"})", true,
                 R"({"status":false,"success":0,"message":"Item not found"})"},
                {"GetRoomDetails", "/api/getRoomDetails", "{}", false,
                 R"({"status":true,"result":[{"isPrivate":"No","roomId":"*","roomTitle":"*","entryFee":"10","commision":"10","players":2,"mode":"Classic"}]})"},
                {"UpdatePlayerProgressData", "/api/updateplayerProgress",
                 R"({"userId":"$userId","playerProgress":"{\"profilePicture\":\"user\",\"winMatches\":[[0,0,0,0],[1,0,0,0],[0,0,0,0],[0,0,0,0]]}"})",
                 true, R"({"status":true,"success":1})"},
                {"GetplayerProgressData", "/api/getplayerProgress", R"({"userId":"$userId"})", true,
                 R"({"success":1,"result":{"userId":"$userId","playerProgress":""}})"},
                {"GetplayerProgressDataUnknown", "/api/getplayerProgress", R"({"userId":"987654"})", true,
                 R"({"success":0,"message":"Data not found"})"},
                {"Report", "/api/support", R"({"userId":"$userId","title":null,"message":"The dice feels slow"})", true,
                 R"({"success":2,"message":"Thank you for submiting your feedback."})"},
                {"DiceData", "/api/getItems", "{}", false,
                 R"({"status":true,"result":[{"itemId":"*","itemName":"*","price":"*"}]})"},
                {"WithdrawBankWithoutKyc", "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount",
                 R"({"userId":"$userId","withdrawAmount":"150","paymentType":"bank","userMobileNo":"$mobile","orderId":"B1abcdefghijkl"})",
                 true,
                 R"({"status":true,"success":0,"msg":"Your KYC is not completed, please make sure to submit all details."})"},
                {"WithdrawBankPaytm", "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount",
                 R"({"userId":"$userId","withdrawAmount":"150","paymentType":"paytm","userMobileNo":"9123456789","orderId":"B1abcdefghijkm"})",
                 true,
                 R"({"status":true,"success":1,"msg":"Withdraw request is sent, amount will credit to your account within 24 hours","result":{"winWallet":"350"}})"},
                {"WithdrawPaytm", "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount",
                 R"({"userId":"$userId","withdrawAmount":"50","userMobileNo":"9123456789"})", true,
                 R"({"status":true,"success":1,"msg":"*"})"},
                {"WithdrawPaytmBelowMinimum", "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount",
                 R"({"userId":"$userId","withdrawAmount":"49","userMobileNo":"9123456789"})", true,
                 R"({"status":false,"success":0,"msg":"~greater than or equal to 50"})"},
                {"WithdrawPaytmOverWinWallet", "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount",
                 R"({"userId":"$userId","withdrawAmount":"501","userMobileNo":"9123456789"})", true,
                 R"({"status":false,"success":0,"msg":"~sufficient balance"})"},
                {"GetAdminPercent", "/api/getadminPercent", "{}", false,
                 R"({"status":true,"result":[{"adminPercent":"10"}]})"},
                {"Leaderboard", "/api/topPlayersRecord", "{}", false,
                 R"({"status":true,"message":"~Success","result":[{"userId":"$userId","userName":"Asha","availableBalance":"700"}]})"},
                {"GetGameVersion", "/api/getGameVersion", "{}", false, R"({"status":true,"result":[{"version":"*"}]})"},
                {"GetMaintenance", "/api/getMaintainance", "{}", false,
                 R"({"status":true,"result":[{"maintainance":"No","maintainanceMsg":""}]})"},
                {"updatefacebooklikes", "/api/updatefacebooklikes", R"({"userId":"$userId","userMobileNo":"$mobile"})",
                 true, R"({"status":true,"result":["done"]})"},
                {"updatetwitterlikes", "/api/updatetwitterlikes", R"({"userId":"$userId","userMobileNo":"$mobile"})",
                 true, R"({"status":true,"result":["done"]})"},
                {"updateyoutubeview", "/api/updateyoutubeview", R"({"userId":"$userId","userMobileNo":"$mobile"})",
                 true, R"({"status":true,"result":["done"]})"},
                {"AnalyticsAsGuest", "/api/analytics",
                 R"({"name":"Main_Menu","parameters":{"Main_Menu":"Online_Multiplayer"}})", false,
                 R"({"status":true})"},
                {"AnalyticsSignedIn", "/api/analytics", R"({"name":"af_MoneyLoadSuccess","value":"200"})", true,
                 R"({"status":true})"},
                {"Logout", "/api/logout", "{}", true, R"({"status":true,"success":1})"},
                {"getSupportMobile", "/api/getsupportmobile", "{}", false,
                 R"({"status":true,"result":[{"phone":"*","supportmobile":"*"}]})"},
};

// gtest builds a new fixture object for each row and runs SetUp on it, so rows need no order among
// themselves: ChangePassword can replace the password that Login relies on.
class EndpointTableTest : public ::testing::TestWithParam<EndpointCase> {
protected:
    // The order matters: accounts come first because the map needs their ids and codes, the map
    // comes before the Facebook account because that adds to it, and the clock moves last so that
    // all codes sent here are already 31 s old when the row runs. OtpVerification therefore also
    // relies on a code of that age still being accepted. A fatal failure in here keeps gtest from
    // running the test body.
    void SetUp() override {
        // The account behind $userId, $mobile and the token. The login rows expect it to have the
        // name Asha, the password secret12 and the device id "device-9000000101".
        main_ = server_.CreateAccount("9000000101");
        // Pays for the dice in PurchaseItem. The Leaderboard row counts this amount too, in its
        // balance of 700.
        ASSERT_EQ(server_.Admin({"credit", main_.userId, "main", "200"}), 0);
        // Withdrawals are measured against this wallet alone: 501 is refused although both wallets
        // together hold 700.
        ASSERT_EQ(server_.Admin({"credit", main_.userId, "win", "500"}), 0);
        const auto blocked = server_.CreateAccount("9000000102");
        // The command takes the user id, not the mobile, which is why the result of CreateAccount
        // is kept.
        ASSERT_EQ(server_.Admin({"block", blocked.userId, "testing"}), 0);
        // No OtpVerify follows, so this account stays unverified. LoginNotVerified needs that
        // state, and the OTP rows need its pending code.
        ASSERT_EQ(server_.Post("/api/signUp", TestServer::RegistrationBody("9000000103", "secret12")).httpStatus, 200);
        // This assignment replaces the whole map, so it must run before AddFacebookAccount, whose
        // four names it would otherwise wipe out. The OTP is read here once, after the sign-up
        // that sent it. OtpVerificationWrong uses "000000x" instead, which has seven characters
        // and so cannot equal a six-character code by chance.
        values_ = {{"$userId", main_.userId},
                   {"$mobile", main_.mobile},
                   {"$blockedMobile", "9000000102"},
                   {"$unverifiedMobile", "9000000103"},
                   {"$unverifiedOtp", server_.LatestOtp("9000000103")}};
        // An ASSERT that fails inside the helper returns only from the helper, and SetUp goes on
        // to the next line. gtest still records the failure as fatal and does not run the row.
        AddFacebookAccount();
        // Past the 30 s between two codes, so that a resend is allowed.
        server_.Clock().Advance(31);
    }

    // Gets two identities from the development page and registers only the first. That gives the
    // table one social id that is taken and one with an assertion of its own but no account.
    void AddFacebookAccount() {
        // "%40" is the "@" of the address, escaped for the query string.
        const auto identity = server_.Get("/dev/identity?name=Meera&email=meera%40example.com");
        // A reference into identity, valid as long as that object lives. Because identity is
        // const, the lookup cannot add a missing member, so "result" has to be present.
        const auto& result = identity.json["result"];
        values_["$socialId"] = result["id"].get<std::string>();
        values_["$assertion"] = result["assertion"].get<std::string>();
        // For a social account the assertion travels in the password member.
        // RegistrationSocialTaken and LoginFacebook send it the same way.
        auto body = TestServer::RegistrationBody("9000000104", values_["$assertion"]);
        body["registrationType"] = "facebook";
        // Must be the id that came with the assertion in the same answer. RegistrationSocialTaken
        // later sends this id with a different mobile and an empty email, so that the social id is
        // what gets refused.
        body["socialId"] = values_["$socialId"];
        body["email"] = "";
        // LoginFacebook sends the same device id. LoginOtherDevice shows that a login from a
        // different one is refused with "Device Id not matched".
        body["deviceId"] = "fb-device";
        // A reply without "success" counts as 0 and fails the check here, instead of showing up
        // later as a puzzling login failure.
        ASSERT_EQ(server_.Post("/api/signUp", body).json.value("success", 0), 1);
        // Without this step the account would stay unverified like 9000000103, and LoginFacebook
        // would not get its token.
        ASSERT_EQ(server_.Post("/api/OtpVerify", {{"mobile", "9000000104"}, {"otp", server_.LatestOtp("9000000104")}})
                      .json.value("success", 0),
                  1);
        // Never signed up, so LoginFacebookUnknown can expect "Data not found" rather than a
        // refusal of the assertion.
        const auto stranger = server_.Get("/dev/identity?name=Stranger");
        values_["$newSocialId"] = stranger.json["result"]["id"].get<std::string>();
        values_["$newAssertion"] = stranger.json["result"]["assertion"].get<std::string>();
    }

    std::string Substitute(std::string text) const {
        // Longest names first, so that "$mobile" does not eat the start of "$mobileX".
        std::vector<std::pair<std::string, std::string>> ordered(values_.begin(), values_.end());
        // Names of equal length may end up in either order, which does no harm, since neither can
        // be the start of the other.
        std::sort(ordered.begin(), ordered.end(),
                  [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
        // Each name gets a full pass over the text that earlier passes have changed, so a value
        // must not itself contain a name that comes later.
        for (const auto& [name, value] : ordered) {
            // The search resumes behind the inserted value, so a value that contained its own name
            // could not loop for ever. In "device-$mobile" the name is found at 7, the ten digits
            // replace its seven characters, and the next search starts at 17, the end of the new
            // text.
            for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size())) {
                text.replace(at, name.size(), value);
            }
        }
        return text;
    }

    // Driven in three ways: requests through Get, Post and PostText, admin commands through Admin,
    // and time through Clock.
    TestServer server_;
    // Kept beyond SetUp because the test needs its token, which is not one of the "$name" values.
    TestAccount main_;
    // Keys include the "$". Setup fills it, and afterwards Substitute only reads it. The map
    // orders its keys alphabetically, so Substitute sorts a copy by length.
    std::map<std::string, std::string> values_;
};

// Request and pattern both go through Substitute, so an id that is known only at run time, such as
// $userId, can be sent and then expected back in the reply.
TEST_P(EndpointTableTest, AnswersWithTheMembersTheGameReads) {
    const EndpointCase& endpoint = GetParam();
    const auto answer =
        server_.PostText(endpoint.path, Substitute(endpoint.body), endpoint.withToken ? main_.token : "");
    // Refusals in this table also come with status 200 and are told apart by their members, as in
    // LoginWrongPassword with "success":0. Any other status ends the test here, before the body is
    // compared as JSON.
    ASSERT_EQ(answer.httpStatus, 200) << answer.body;
    // A mistake in the row's own JSON throws here, and gtest reports it as a failure of that row
    // alone.
    const auto expected = nlohmann::json::parse(Substitute(endpoint.expected));
    // MatchesPattern receives this to fill in the place of the difference. The condition is
    // evaluated before the message is put together, so the text is set by the time it is printed.
    std::string where;
    EXPECT_TRUE(MatchesPattern(answer.json, expected, where)) << "differs at " << where << "\nanswer: " << answer.body;
}

// ValuesIn copies the rows and makes one test of each, so a new row in kCases needs no other
// registration. The login row runs as
// AllRequestTypes/EndpointTableTest.AnswersWithTheMembersTheGameReads/Login, which a gtest filter
// can select.
INSTANTIATE_TEST_SUITE_P(AllRequestTypes, EndpointTableTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EndpointCase>& info) {
                             // Without this function gtest would number the tests, and inserting a
                             // row would shift the names of those after it.
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace server::testing
