// KYC items with their photos and statuses, the operator's decisions, and the withdrawals that need them.
#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>

#include "server/auth/Secrets.h"
#include "server/pay/KycPhotoStore.h"
#include "tests/server/TestServer.h"

namespace server::testing {
namespace {

constexpr const char* kAddKyc = "/quilla/PhpApi/index.php/Kyc/addKyc";
constexpr const char* kGetKyc = "/quilla/PhpApi/index.php/Kyc/getKyc";
constexpr const char* kWithdraw = "/quilla/PhpApi/index.php/Withdraw/addWithdrawAmount";
// A 1 x 1 PNG picture.
constexpr const char* kPng =
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNkYPhfDwAChwGA60e6kgAAAABJRU5ErkJggg==";

// Each test has a server and an account of its own. The helpers post for that account with its
// token, and the tests built on this class reuse them.
class KycTest : public ::testing::Test {
protected:
    void SetUp() override { account_ = server_.CreateAccount("9000000601"); }

    // Builds the whole form with its items blank and then lays the given values over it. A test
    // names only what it submits: Form({{"panNo", "ABCDE1234F"}}) keeps the account's own mobile
    // number and leaves the Aadhaar and bank fields empty.
    nlohmann::json Form(const nlohmann::json& values) const {
        nlohmann::json form = {{"userId", account_.userId},
                               {"mobile", account_.mobile},
                               {"aadharUserName", nullptr},
                               {"panUserName", nullptr},
                               {"aadharNo", ""},
                               {"panNo", ""},
                               {"aadharFrontImg", ""},
                               {"aadharBackImg", ""},
                               {"panImg", ""},
                               {"accno", ""},
                               {"accHolderName", ""},
                               {"ifsc", ""},
                               {"bankName", ""},
                               {"bankCity", ""}};
        // update replaces members that are already there, which is how a test puts a new "mobile"
        // in place of the account's.
        form.update(values);
        return form;
    }
    ApiAnswer Submit(const nlohmann::json& values) { return server_.Post(kAddKyc, Form(values), account_.token); }
    // Asks the server each time, so every call shows the state at that moment and a kept result
    // grows stale after the next decision or submission.
    nlohmann::json Kyc() { return server_.Post(kGetKyc, {{"userId", account_.userId}}, account_.token).json["data"]; }
    ApiAnswer SubmitAadhaar() {
        return Submit({{"aadharNo", "123412341234"}, {"aadharFrontImg", kPng}, {"aadharBackImg", kPng}});
    }
    ApiAnswer SubmitBank() {
        return Submit({{"accno", "123456789"},
                       {"accHolderName", "Asha Rao"},
                       {"ifsc", "SBIN0001234"},
                       {"bankName", "State Bank"},
                       {"bankCity", "Mumbai"}});
    }
    // The amount travels as text, so fractions such as "99.5" reach the server just as the test
    // wrote them.
    nlohmann::json Withdraw(const std::string& amount) {
        return server_
            .Post(kWithdraw,
                  {{"userId", account_.userId},
                   {"withdrawAmount", amount},
                   {"paymentType", "bank"},
                   {"userMobileNo", account_.mobile},
                   {"orderId", nullptr}},
                  account_.token)
            .json;
    }

    TestServer server_;
    TestAccount account_;
};

TEST_F(KycTest, AadhaarPhotosAreStoredAndServedAndTheOperatorDecides) {
    ASSERT_EQ(SubmitAadhaar().json.value("success", 0), 1);
    auto kyc = Kyc();
    EXPECT_EQ(kyc["adharCard_no"], "123412341234");
    EXPECT_EQ(kyc["is_aadharVerified"], "Pending");
    const std::string address = kyc["adharFron_img"];
    // The server gives out a longer address, while Get takes a path: everything before
    // "/quilla/uploads/" is cut off.
    const auto path = address.substr(address.find("/quilla/uploads/"));
    const auto photo = server_.Get(path);
    EXPECT_EQ(photo.httpStatus, 200);
    // The photo comes back byte for byte as the decoded Base64 of the submission.
    EXPECT_EQ(photo.body, *auth::Secrets::FromBase64(kPng));
    // A name of the right form that belongs to no stored photo.
    EXPECT_EQ(server_.Get("/quilla/uploads/kyc/0123456789abcdef0123456789abcdef.png").httpStatus, 404);

    // The words after the item are separate arguments, and the server joins them with spaces into
    // the one reason checked below.
    ASSERT_EQ(server_.Admin({"kyc-reject", account_.userId, "aadhaar", "Photo", "is", "blurred"}), 0);
    kyc = Kyc();
    EXPECT_EQ(kyc["is_aadharVerified"], "Rejected");
    EXPECT_EQ(kyc["aadharRejectionReason"], "Photo is blurred");
    // The operator may still verify an item after rejecting it, without a new submission in
    // between.
    ASSERT_EQ(server_.Admin({"kyc-verify", account_.userId, "aadhaar"}), 0);
    EXPECT_EQ(Kyc()["is_aadharVerified"], "Verified");
    // With the Aadhaar verified, a PAN is refused as a second document, although its number and
    // photo are given.
    EXPECT_EQ(Submit({{"panNo", "ABCDE1234F"}, {"panImg", kPng}}).json.value("message", ""),
              "You have already submited your adhar details you cannot upload multiple documents");
}

TEST_F(KycTest, BankWithdrawalNeedsTheWholeKycVerified) {
    // The balance covers the 150 asked for first, so that refusal can only come from the KYC and
    // not from a lack of money.
    ASSERT_EQ(server_.Admin({"credit", account_.userId, "win", "500"}), 0);
    ASSERT_EQ(SubmitAadhaar().json.value("success", 0), 1);
    ASSERT_EQ(SubmitBank().json.value("success", 0), 1);
    // The default of 1 makes a missing "success" fail the check, as 0 is the expected value.
    EXPECT_EQ(Withdraw("150").value("success", 1), 0);
    ASSERT_EQ(server_.Admin({"kyc-verify", account_.userId, "aadhaar"}), 0);
    ASSERT_EQ(server_.Admin({"kyc-verify", account_.userId, "bank"}), 0);
    // Aadhaar and bank are enough for the whole to count as verified; no PAN was submitted.
    EXPECT_EQ(Kyc()["kyc_status"], "Verified");
    // Half a rupee below the minimum of 100. This refusal has its own code, 2, where the others
    // here give 0.
    const auto belowMinimum = Withdraw("99.5");
    EXPECT_EQ(belowMinimum.value("success", 0), 2);
    EXPECT_NE(belowMinimum.value("msg", "").find("Withdraw amount should be greater than or equal 100"),
              std::string::npos);
    EXPECT_EQ(Withdraw("150").value("success", 0), 1);
    // 500 less the 150 just withdrawn leaves 350, so 351 is one more than the balance.
    EXPECT_EQ(Withdraw("351").value("success", 1), 0);
}

// A photo the server must refuse, with a part of the message that has to say why.
struct PhotoCase {
    const char* name;
    std::string photo;
    const char* reason;
};

// GoogleTest finds this by the argument's type and prints the short name for a case; its photo may
// be megabytes of text.
void PrintTo(const PhotoCase& photo, std::ostream* out) { *out << photo.name; }

// A PNG picture of exactly `size` bytes, in standard Base64.
std::string PngOfSize(std::size_t size) {
    // Starts from a real PNG so that the bytes still begin like one, and fills up with zeros: only
    // the size can then be the reason for a refusal. A size below that of kPng would cut the
    // picture short.
    std::string bytes = *auth::Secrets::FromBase64(kPng);
    bytes.resize(size, '\0');
    std::string encoded(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    // sodium counts the closing NUL in the encoded length and writes it. Three bytes give a length
    // of 5, four characters and the NUL, which must not go into the JSON text.
    encoded.resize(encoded.size() - 1);
    return encoded;
}

class KycPhotoTest : public KycTest, public ::testing::WithParamInterface<PhotoCase> {};

TEST_P(KycPhotoTest, RefusedPhotoStoresNothing) {
    const auto answer = Submit({{"panNo", "ABCDE1234F"}, {"panImg", GetParam().photo}});
    EXPECT_EQ(answer.json.value("status", true), false) << answer.body;
    EXPECT_EQ(answer.json.value("success", 0), 6);
    EXPECT_NE(answer.json.value("message", "").find(GetParam().reason), std::string::npos) << answer.body;
    // Asked from the server again: a refused photo must leave the PAN as if nothing had been
    // submitted.
    EXPECT_EQ(Kyc()["is_panVerified"], "Not Submitted");
    EXPECT_EQ(Kyc()["pan_img"], "");
}

// The sizes lie one byte over the limit and at twice the limit, so both get the answer about the
// size and not some general refusal of a large request. The case names become test names and may
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Photos, KycPhotoTest,
    ::testing::Values(
        PhotoCase{"Missing", "", "choose a photo"}, PhotoCase{"NotBase64", "***not base64***", "not valid Base64"},
        PhotoCase{"Jpeg", "/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP////////8=", "must be a PNG"},
        PhotoCase{"JustOverTheLimit", PngOfSize(pay::KycPhotoStore::kMaxPhotoBytes + 1), "larger than 3 MB"},
        PhotoCase{"TwiceTheLimit", PngOfSize(2 * pay::KycPhotoStore::kMaxPhotoBytes), "larger than 3 MB"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit itself is still allowed. Base64 turns three bytes into four characters, so two such
// photos make a request of about 8/3 of the limit for one photo, and the server's bound on request
// bodies has to leave room for that.
TEST_F(KycTest, AnAadhaarWithBothPhotosAsLargeAsTheServerStoresFitsOneSubmission) {
    const std::string largest = PngOfSize(pay::KycPhotoStore::kMaxPhotoBytes);
    const auto answer = Submit({{"aadharNo", "123412341234"}, {"aadharFrontImg", largest}, {"aadharBackImg", largest}});
    EXPECT_EQ(answer.httpStatus, 200);
    // Only the start of the answer is printed, to keep a failure readable.
    EXPECT_EQ(answer.json.value("success", 0), 1) << answer.body.substr(0, 200);
    EXPECT_EQ(Kyc()["is_aadharVerified"], "Pending");
}

// The front photo is good and only the back one is refused, so a front photo stored before the
// back was checked would show up in the folder.
TEST_F(KycTest, RefusedBackPhotoLeavesNoFrontPhotoBehind) {
    const auto answer =
        Submit({{"aadharNo", "123412341234"}, {"aadharFrontImg", kPng}, {"aadharBackImg", "not a picture"}});
    EXPECT_EQ(answer.json.value("success", 0), 6);
    const auto kycFolder = std::filesystem::path(server_.DataFolder()) / "kyc";
    // is_empty throws if the folder does not exist, so the test also needs the server to have made
    // it.
    EXPECT_TRUE(std::filesystem::is_empty(kycFolder));
}

TEST_F(KycTest, ANewMobileNumberCountsAsVerifiedOnlyAfterAnOtpSentToIt) {
    constexpr const char* kNew = "9000000699";
    ASSERT_EQ(server_.Post("/api/resendOtp", {{"mobile", account_.mobile}}).json.value("success", 0), 1);
    // Kept to be tried against the new number later: a code for the old number must prove nothing
    // about the new one.
    const std::string oldNumbersOtp = server_.LatestOtp(account_.mobile);
    ASSERT_FALSE(oldNumbersOtp.empty());

    const auto changed = Submit({{"mobile", kNew}});
    EXPECT_EQ(changed.json.value("status", false), true);
    // Code 4 is the answer to a submission that had an OTP sent, as opposed to 1 for a stored item
    // and 6 for a refused one.
    EXPECT_EQ(changed.json.value("success", 0), 4);
    EXPECT_NE(changed.json.value("message", "").find("otp send"), std::string::npos);
    const std::string newNumbersOtp = server_.LatestOtp(kNew);
    ASSERT_FALSE(newNumbersOtp.empty()) << "the OTP goes to the new number";
    EXPECT_EQ(Kyc()["is_mobileVerified"], "No");
    // While the new number is unconfirmed, other items are refused as well.
    EXPECT_EQ(SubmitBank().json.value("message", ""), "Please verify your mobile number.");

    // The old number's code under the new number, the same code under the old number, which no
    // longer finds the account, and a wrong code. The last one is chosen to differ from the real
    // one: 000001 should that happen to be 000000.
    struct Attempt {
        const char* mobile;
        std::string otp;
        const char* message;
    } refused[] = {
        {kNew, oldNumbersOtp, "Invalid OTP, please try again"},
        {account_.mobile.c_str(), oldNumbersOtp, "Invalid User"},
        {kNew, newNumbersOtp == "000000" ? "000001" : "000000", "Invalid OTP, please try again"},
    };
    for (const Attempt& attempt : refused) {
        const auto answer = server_.Post("/api/OtpVerify", {{"mobile", attempt.mobile}, {"otp", attempt.otp}});
        EXPECT_NE(answer.json.value("success", 0), 1) << attempt.mobile << " " << attempt.otp;
        EXPECT_EQ(answer.json.value("message", ""), attempt.message) << attempt.mobile;
        EXPECT_EQ(Kyc()["is_mobileVerified"], "No") << attempt.mobile << " " << attempt.otp;
    }
    // The right code still works after the refused attempts, so those did not use it up.
    const auto verified = server_.Post("/api/OtpVerify", {{"mobile", kNew}, {"otp", newNumbersOtp}});
    EXPECT_EQ(verified.json.value("success", 0), 1);
    EXPECT_EQ(Kyc()["is_mobileVerified"], "Yes");
}

TEST_F(KycTest, ThePendingNumberEnteredAgainIsSentAnOtpAgainAndAVerifiedOneIsSaidToBe) {
    constexpr const char* kNew = "9000000698";
    ASSERT_EQ(Submit({{"mobile", kNew}}).json.value("success", 0), 4);
    const std::string first = server_.LatestOtp(kNew);
    // Moves only the server's clock between the two requests; the test itself does not wait.
    server_.Clock().Advance(31);
    const auto again = Submit({{"mobile", kNew}});
    EXPECT_EQ(again.json.value("status", false), true) << again.body;
    EXPECT_EQ(again.json.value("success", 0), 4);
    EXPECT_NE(again.json.value("message", "").find("otp send"), std::string::npos);
    // Read after the second submission, as the code that counts is the latest one sent to the
    // number.
    const std::string second = server_.LatestOtp(kNew);
    ASSERT_EQ(server_.Post("/api/OtpVerify", {{"mobile", kNew}, {"otp", second}}).json.value("success", 0), 1);
    EXPECT_EQ(Kyc()["is_mobileVerified"], "Yes");

    // The same submission that gave 4 while the number was pending is now refused with 6, and no
    // longer offers an OTP.
    const auto verifiedAlready = Submit({{"mobile", kNew}});
    EXPECT_EQ(verifiedAlready.json.value("status", true), false);
    EXPECT_EQ(verifiedAlready.json.value("success", 0), 6);
    EXPECT_EQ(verifiedAlready.json.value("message", ""), "Your mobile number already verified.");
    server_.CreateAccount("9000000697");
    EXPECT_EQ(Submit({{"mobile", "9000000697"}}).json.value("message", ""), "Mobile already exist");
}

// Moving onto a number that someone else holds: a registration that was never confirmed gives the number
// up once the code sent to it for the moving account comes back, whatever its age, and is retired then
// with its password, e-mail and pending token; a blocked registration or an account keeps it.
struct Holder {
    const char* name;
    std::int64_t age;  // seconds between its sign-up and the move
    bool isSentATemporaryPassword;
    bool isBlocked;
    bool isConfirmed;
    // The expected outcome, by which the test picks its branch: true if the number passes to the
    // moving account, false if the move is refused at once.
    bool givesWay;
};

void PrintTo(const Holder& holder, std::ostream* out) { *out << holder.name; }

class KycMoveTest : public KycTest, public ::testing::WithParamInterface<Holder> {
protected:
    // The name may be a mobile number or an e-mail address. The device id is built from the number
    // the account began with, which account_ keeps after a move, so a refused login cannot be put
    // down to a changed device.
    nlohmann::json Login(const std::string& name, const std::string& password) {
        return server_
            .Post("/api/login", {{"email", name},
                                 {"password", password},
                                 {"LoginType", "custom"},
                                 {"deviceId", "device-" + account_.mobile}})
            .json;
    }
};

TEST_P(KycMoveTest, ARegistrationNeverConfirmedGivesTheNumberUpToTheOtpOfTheAccountMovingOntoIt) {
    const Holder& holder = GetParam();
    constexpr const char* kHeld = "9000000611";
    constexpr const char* kHoldersEmail = "holder@example.com";
    auto signUp = TestServer::RegistrationBody(kHeld, "holders-password");
    // An e-mail of its own gives the registration a second login name, which has to stop working
    // together with the number.
    signUp["email"] = kHoldersEmail;
    signUp["deviceId"] = "x";
    const auto registration = server_.Post("/api/signUp", signUp).json;
    ASSERT_EQ(registration.value("success", 0), 1) << registration;
    const std::string holderId = registration["result"]["userId"];
    if (holder.isConfirmed) {
        ASSERT_EQ(server_.Post("/api/OtpVerify", {{"mobile", kHeld}, {"otp", server_.LatestOtp(kHeld)}})
                      .json.value("success", 0),
                  1);
    }
    if (holder.isBlocked) {
        ASSERT_EQ(server_.Admin({"block", holderId, "test"}), 0);
    }
    std::string temporaryPassword;
    if (holder.isSentATemporaryPassword) {
        ASSERT_EQ(server_.Post("/api/forgotPassword", {{"mobile", kHeld}}).json.value("success", 0), 1);
        temporaryPassword = server_.Get("/dev/otp?mobile=" + std::string(kHeld)).json["result"]["password"];
    }
    // The clock moves on after the holder's requests are done and before the move, which gives the
    // registration its age.
    server_.Clock().Advance(holder.age);

    const auto moved = Submit({{"mobile", kHeld}});
    if (!holder.givesWay) {
        EXPECT_EQ(moved.json.value("success", 0), 6) << moved.body;
        EXPECT_EQ(moved.json.value("message", ""), "Mobile already exist");
        // A refused move changes nothing: the account still logs in under its old number.
        EXPECT_EQ(Login(account_.mobile, account_.password).value("status", false), true);
        return;
    }
    ASSERT_EQ(moved.json.value("success", 0), 4) << moved.body;
    const std::string code = server_.LatestOtp(kHeld);
    // The account's token goes along, because the code was sent for the moving account and not for
    // the registration that holds the number.
    const auto verified = server_.Post("/api/OtpVerify", {{"mobile", kHeld}, {"otp", code}}, account_.token);
    ASSERT_EQ(verified.json.value("success", 0), 1) << verified.body;

    EXPECT_EQ(Kyc()["is_mobileVerified"], "Yes");
    EXPECT_EQ(Login(kHeld, account_.password).value("message", ""), "Login successfully");
    EXPECT_EQ(Login(account_.mobile, account_.password).value("message", ""), "Incorrect email or password")
        << "the old number is the account's no more";
    // The holder's password must fail under both names, the number that has passed to the account
    // and the registration's e-mail.
    EXPECT_EQ(Login(kHeld, "holders-password").value("message", ""), "Incorrect email or password");
    EXPECT_EQ(Login(kHoldersEmail, "holders-password").value("message", ""), "Incorrect email or password");
    if (holder.isSentATemporaryPassword) {
        EXPECT_EQ(Login(kHeld, temporaryPassword).value("message", ""), "Incorrect email or password");
    }
    // Uses the token from the sign-up for a correction of the registration's profile; the 401
    // shows that the token ended along with it.
    const auto correction = server_.Post("/api/updateProfile",
                                         {{"userId", holderId},
                                          {"name", "Asha"},
                                          {"email", kHoldersEmail},
                                          {"mobile", "9000000612"},
                                          {"country_name", "India"}},
                                         registration["result"]["token"]);
    EXPECT_EQ(correction.httpStatus, 401) << "the registration's pending token ended";
}

// Ages are in seconds, so 24 * 60 * 60 is one day. Only the unconfirmed and unblocked
// registrations give way, at one minute as well as at one day; the last two cases keep the number
// although they are a day old.
INSTANTIATE_TEST_SUITE_P(Holders, KycMoveTest,
                         ::testing::Values(Holder{"RegistrationJustMade", 60, false, false, false, true},
                                           Holder{"RegistrationPastItsHold", 24 * 60 * 60, false, false, false, true},
                                           Holder{"RegistrationSentATemporaryPassword", 60, true, false, false, true},
                                           Holder{"BlockedRegistration", 24 * 60 * 60, false, true, false, false},
                                           Holder{"ConfirmedAccount", 24 * 60 * 60, false, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One code per number at a time, and it confirms only the one it was sent for: the owner of the number who
// types the latest code he got never gives it to someone else by mistake.
TEST_F(KycTest, WhileAnAccountMovesOntoARegistrationsNumberEachCodeConfirmsOnlyTheOneItWasSentFor) {
    constexpr const char* kHeld = "9000000621";
    const auto registration = server_.Post("/api/signUp", TestServer::RegistrationBody(kHeld, "holders-password"));
    ASSERT_EQ(registration.json.value("success", 0), 1) << registration.body;
    const std::string signUpCode = server_.LatestOtp(kHeld);
    server_.Clock().Advance(31);
    ASSERT_EQ(Submit({{"mobile", kHeld}}).json.value("success", 0), 4);
    const std::string moveCode = server_.LatestOtp(kHeld);
    // The token decides for whom a code is tried: empty stands for the registration's holder, the
    // account's token for the account that is moving.
    const auto verify = [&](const std::string& code, const std::string& token) {
        return server_.Post("/api/OtpVerify", {{"mobile", kHeld}, {"otp", code}}, token).json.value("message", "");
    };
    EXPECT_EQ(verify(moveCode, ""), "Please ask for an OTP first") << "the move's code confirms no registration";
    EXPECT_EQ(verify(signUpCode, ""), "Please ask for an OTP first") << "the move's code replaced it";

    server_.Clock().Advance(31);
    ASSERT_EQ(server_.Post("/api/resendOtp", {{"mobile", kHeld}}).json.value("success", 0), 1);
    // This resend carried no token, so the code is for the registration and takes the place of the
    // move's code.
    const std::string holdersCode = server_.LatestOtp(kHeld);
    EXPECT_EQ(verify(holdersCode, account_.token), "Please ask for an OTP first")
        << "the holder's code does not move the account, nor confirm the registration for it";
    // Unlike a move to a number nobody holds, which shows "No" at once, a move onto a
    // registration's number leaves the account's verified number in place for now.
    EXPECT_EQ(Kyc()["is_mobileVerified"], "Yes") << "the account keeps its number until its own code comes back";

    server_.Clock().Advance(31);
    // With the token the resend is for the move again, which in turn ends the holder's code
    // checked below.
    ASSERT_EQ(server_.Post("/api/resendOtp", {{"mobile", kHeld}}, account_.token).json.value("success", 0), 1);
    const std::string secondMoveCode = server_.LatestOtp(kHeld);
    EXPECT_EQ(verify(holdersCode, ""), "Please ask for an OTP first");
    server_.Clock().Advance(31);
    ASSERT_EQ(server_.Post("/api/resendOtp", {{"mobile", kHeld}}).json.value("success", 0), 1);
    EXPECT_EQ(verify(server_.LatestOtp(kHeld), ""), "Otp Verified successfully, Registration Successful.")
        << "the registration confirmed first: the number is its now";
    server_.Clock().Advance(31);
    const auto resend = server_.Post("/api/resendOtp", {{"mobile", kHeld}}, account_.token).json;
    EXPECT_EQ(resend.value("message", ""), "Mobile already exist");
    // With the number confirmed for the registration, all three ways onto it are closed to the
    // account: a resend, an earlier code of its own and a new submission.
    EXPECT_EQ(verify(secondMoveCode, account_.token), "Mobile already exist");
    EXPECT_EQ(Submit({{"mobile", kHeld}}).json.value("message", ""), "Mobile already exist");
}

TEST_F(KycTest, ANumberThatMayGetNoMoreCodesTodayIsRefusedInsteadOfToldACodeWasSent) {
    constexpr const char* kNew = "9000000696";
    // Ten codes go out and the eleventh request is refused. The eleven clock steps add up to 341
    // seconds, so under six minutes pass on the server.
    for (int sent = 0; sent < 10; ++sent) {
        server_.Clock().Advance(31);
        ASSERT_EQ(Submit({{"mobile", kNew}}).json.value("success", 0), 4) << "code " << sent;
    }
    const std::string lastCode = server_.LatestOtp(kNew);
    server_.Clock().Advance(31);
    const auto refused = Submit({{"mobile", kNew}});
    EXPECT_EQ(refused.json.value("status", true), false) << refused.body;
    EXPECT_EQ(refused.json.value("success", 0), 6);
    EXPECT_EQ(refused.json.value("message", ""),
              "Too many OTPs were sent to this number today, please try again tomorrow");
    EXPECT_EQ(server_.LatestOtp(kNew), lastCode) << "no code was sent";
}

TEST_F(KycTest, PhotosAndTheirAddressesNeverReachTheLog) {
    ASSERT_EQ(SubmitAadhaar().json.value("success", 0), 1);
    const std::string address = Kyc()["adharFron_img"];
    // The part after the last slash, the photo's file name, is what tells one address from
    // another, so the log is searched for that.
    const std::string name = address.substr(address.rfind('/') + 1);
    // The photo is fetched before the log is read, so that a line written for this request is
    // searched too.
    ASSERT_EQ(server_.Get(address.substr(address.find("/quilla/uploads/"))).httpStatus, 200);
    for (const auto& line : server_.LogLines()) {
        // These are the first characters of kPng, so a logged request body with a photo would
        // contain them.
        EXPECT_EQ(line.find("iVBORw0KGgo"), std::string::npos) << line;
        EXPECT_EQ(line.find(name), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace server::testing
