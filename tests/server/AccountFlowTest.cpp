// The account journeys of the registration screens, end to end through the API.
#include <gtest/gtest.h>

#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

// The password is fixed, so this fits only accounts registered with "secret12". The device is a
// parameter because the login also depends on it.
nlohmann::json LoginBody(const std::string& mobile, const std::string& device) {
    return {{"email", mobile}, {"password", "secret12"}, {"LoginType", "custom"}, {"deviceId", device}};
}

// Follows one account whose number changes from 9000000801 to 9000000802 before any OTP was
// confirmed. The new number has to be verified before it can log in, and the old number must
// become free for someone else.
TEST(AccountFlowTest, MobileChangedBeforeVerificationIsConfirmedByTheNextOtp) {
    TestServer server;
    const auto registered = server.Post("/api/signUp", TestServer::RegistrationBody("9000000801", "secret12"));
    const std::string token = registered.json["result"]["token"];
    const std::string userId = registered.json["result"]["userId"];
    const auto changed = server.Post("/api/updateProfile",
                                     {{"userId", userId},
                                      {"name", "Asha"},
                                      {"email", "asha@example.com"},
                                      {"mobile", "9000000802"},
                                      {"country_name", "India"}},
                                     token);
    // Reading with a default turns a missing field into a failed check with the body printed,
    // instead of an exception.
    ASSERT_EQ(changed.json.value("success", 0), 1) << changed.body;
    const auto resent = server.Post("/api/resendOtp", {{"mobile", "9000000802"}});
    ASSERT_EQ(resent.json.value("message", ""), "OTP is sent on your mobile number, Please verify OTP");
    // The password and device are right, so what refuses this login is the missing verification
    // alone. The device still carries the old number in its name, because changing the number does
    // not change the device.
    EXPECT_EQ(server.Post("/api/login", LoginBody("9000000802", "device-9000000801")).json.value("message", ""),
              "User Not Verified");
    // The code is looked up under the new number, which is where the resend sent it.
    ASSERT_EQ(server.Post("/api/OtpVerify", {{"mobile", "9000000802"}, {"otp", server.LatestOtp("9000000802")}})
                  .json.value("success", 0),
              1);
    const auto login = server.Post("/api/login", LoginBody("9000000802", "device-9000000801"));
    EXPECT_EQ(login.json.value("status", false), true);
    // The registration's token changed the number and nothing else.
    EXPECT_EQ(login.json["result"].value("emailId", ""), "user9000000801@example.com");
    auto again = TestServer::RegistrationBody("9000000801", "secret12");
    again["email"] = "another9000000801@example.com";
    EXPECT_EQ(server.Post("/api/signUp", again).json.value("success", 0), 1);
}

TEST(AccountFlowTest, DeviceMoveReleasesTheOtherDevice) {
    TestServer server;
    const auto account = server.CreateAccount("9000000811");
    // The password is right but the device is not the one registered, and the login must not move
    // the account by itself.
    EXPECT_EQ(server.Post("/api/login", LoginBody(account.mobile, "new-phone")).json.value("message", ""),
              "Device Id not matched");
    auto move = LoginBody(account.mobile, "new-phone");
    // The move takes the same credentials as a login, plus a description of the new device.
    move.update({{"deviceName", "New"},
                 {"deviceOs", "Android 14"},
                 {"deviceRam", "8192"},
                 {"deviceModel", "New"},
                 {"deviceProcessor", "arm64"}});
    const auto moved = server.Post("/api/updateDevice", move);
    ASSERT_EQ(moved.json.value("message", ""), "Device Id updated successfully");
    // The token handed out to the old device must stop working once the account has moved, hence
    // 401.
    EXPECT_EQ(
        server.Post("/quilla/PhpApi/index.php/Kyc/getKyc", {{"userId", account.userId}}, account.token).httpStatus,
        401);
    // The two logins together show that the account is bound to one device at a time: the new one
    // gets in, and the old one is now refused as the new one was before.
    EXPECT_EQ(server.Post("/api/login", LoginBody(account.mobile, "new-phone")).json.value("status", false), true);
    EXPECT_EQ(
        server.Post("/api/login", LoginBody(account.mobile, "device-" + account.mobile)).json.value("message", ""),
        "Device Id not matched");
}

TEST(AccountFlowTest, ReferralCodeOfAnotherPlayerIsAcceptedAndAnUnknownOneRefused) {
    TestServer server;
    const auto referrer = server.Post("/api/signUp", TestServer::RegistrationBody("9000000821", "secret12"));
    const std::string code = referrer.json["result"]["referalCode"];
    auto referred = TestServer::RegistrationBody("9000000822", "secret12");
    // Until its number is confirmed the referrer is no account, and its code refers nobody.
    for (const std::string& refused : {std::string("NOSUCHCODE"), code}) {
        referred["referalCode"] = refused;
        EXPECT_EQ(server.Post("/api/signUp", referred).json.value("message", ""), "Invalid referal code") << refused;
    }
    ASSERT_EQ(server.Post("/api/OtpVerify", {{"mobile", "9000000821"}, {"otp", server.LatestOtp("9000000821")}})
                  .json.value("success", 0),
              1);
    // The same code and the same number that were just refused are accepted once the referrer is
    // verified. This also shows that a refused sign-up does not keep the number occupied.
    referred["referalCode"] = code;
    EXPECT_EQ(server.Post("/api/signUp", referred).json.value("success", 0), 1);
}

}  // namespace
}  // namespace server::testing
