/*
 * Plays the account screens of the game through its window against a real back end, and checks the
 * results on the screen, in the back end's records and in the player's data folder. SetUp
 * registers and logs in a new player, so a test body starts at the main menu with account, userId
 * and player filled. Tests move by node paths: the Open and Leave helpers change screens, Enter
 * and Pick fill in values, and waits let answers arrive before they are read. Operator decisions
 * go in through backEnd.Admin, while Post sends requests that do not come from the game.
 */
#include "BackEnd.h"
#include "PlayerClient.h"
#include "platform/ImageCodec.h"
#include "server/pay/KycPhotoStore.h"
#include "tests/server/TemporaryFolder.h"
#include "wallet/KycPhotoRule.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace {

using namespace std::chrono_literals;
using platform::Json;

// The game refuses on the device the photos the KYC service would refuse, by the service's own limit.
static_assert(KycPhotoRule::MaxPhotoBytes == server::pay::KycPhotoStore::kMaxPhotoBytes);
// Wrapping one side in a string_view makes == compare the characters, where two plain char
// pointers would compare addresses, and it still works at compile time.
static_assert(std::string_view(KycPhotoRule::MaxPhotoText) == server::pay::KycPhotoStore::kMaxPhotoText);

// Both prefixes end in a slash, so a test appends the rest of the node path directly.
const std::string Kyc = "KYC/Pages/Kyc/";
const std::string Menu = "PlayerProfileMenu/";
// The colours are compared as text with what the game dumps, so the upper case and the last two
// digits, the alpha, must match too.
constexpr const char* Green = "#00FF00FF";
constexpr const char* Yellow = "#FFEB04FF";
constexpr const char* Red = "#FF0000FF";

// Reads the file's bytes unchanged. A file that cannot be opened gives an empty string, the same
// as an empty file, and the logout test relies on that.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream input(file, std::ios::binary);
    std::stringstream text;
    text << input.rdbuf();
    return text.str();
}

// A player with an account at a real back end, in his own data folder, and the way to his account's screens
// through the window. Each test starts its own server on free loopback ports with a temporary database.
class ProfileJourneyTest : public ::testing::Test {
protected:
    // The order matters: the back end must run before the game that is pointed at it, and the user
    // id exists only after registration. A failed ASSERT here makes GoogleTest skip the test body,
    // so tests may use player and userId without checking them.
    void SetUp() override {
        ASSERT_TRUE(backEnd.Started()) << backEnd.Log();
        account = FreshAccount();
        player = std::make_unique<PlayerClient>(backEnd, folder.Path());
        ASSERT_EQ(journey::RegisterAndLogIn(*player, backEnd, account), "");
        userId = journey::UserIdOf(backEnd, account.mobile);
        ASSERT_FALSE(userId.empty());
        // Gives the main menu the same 0.6 seconds of game time that the helpers below allow for a
        // button lock.
        player->Wait(0.6);
    }

    // The mail address is built from the mobile number, so one fresh number makes both unique.
    NewAccount FreshAccount() {
        NewAccount fresh;
        fresh.userName = "Asha";
        fresh.mobile = FreshMobile();
        fresh.email = "player" + fresh.mobile + "@example.com";
        return fresh;
    }
    // Gives a ten-digit number that differs between calls and, for up to 100 calls, between test
    // processes whose ids differ modulo 5000. Process 12345 gives 2345 * 100 = 234500, so its
    // first numbers are 9710234500 and 9710234501. The counter is atomic and shared by the whole
    // process, not restarted per test.
    static std::string FreshMobile() {
        static std::atomic<int> next{0};
        return "97" + std::to_string(10000000 + (getpid() % 5000) * 100 + next++);
    }

    // With QUILLA_SCREENSHOT_DIR naming a folder, the frame as the player sees it goes there as <name>.png.
    void Shot(const std::string& name) {
        // Without the variable this returns before the wait, so a run with screenshots gives the
        // game half a second more at each shot. A failed shot is an EXPECT, which marks the test
        // failed but lets the journey go on.
        const char* shots = std::getenv("QUILLA_SCREENSHOT_DIR");
        if (!shots) return;
        player->Wait(0.5);  // pop-ups and bars finish moving
        Json answer = player->Send(Json{{"screenshot", std::string(shots) + "/" + name + ".png"}});
        EXPECT_EQ(answer.value("ok", false), true) << answer;
    }

    // The tap itself is the condition: it is tried again until the game accepts it, which covers
    // buttons that are still on their way. True means that the tap was accepted, not that the
    // screen reacted, so callers wait for what should show next.
    bool TapWhenReady(const std::string& path) {
        return player->WaitUntil([&] { return player->Tap(path); }, 5s);
    }
    // The profile menu and the profile screen ignore a press while the scene's button lock of the last one
    // lasts, without telling the tap.
    bool TapAfterLock(const std::string& path) {
        // The wait has to come first. A press that the lock swallows still counts as a successful
        // tap, so the retry in TapWhenReady would not repeat it.
        player->Wait(0.6);
        return TapWhenReady(path);
    }
    // Must start from the main menu. It stops at the first step that fails and returns false, so
    // the caller's ASSERT ends the test there.
    bool OpenProfileMenu() {
        if (!player->WaitForShowing("MainMenu/Buttons/profile")) return false;
        player->Wait(0.6);
        if (!TapWhenReady("MainMenu/Buttons/profile") || !player->WaitForShowing(Menu + "Kyc")) return false;
        player->Wait(0.6);  // the menu's buttons wait out the lock of its opening
        return true;
    }
    // The KYC screen from the main menu, once its details have come.
    bool OpenKyc() {
        if (!OpenProfileMenu()) return false;
        return TapWhenReady(Menu + "Kyc") && player->WaitForShowing(Kyc + "Details/MobileNo/Status");
    }
    // Back to the main menu from the KYC screen.
    bool LeaveKyc() {
        // Waiting for a main menu button makes sure that OpenKyc or OpenProfileMenu can follow
        // directly.
        player->Wait(0.6);
        return TapWhenReady("KYC/Header/Back") && player->WaitForShowing("MainMenu/Buttons/online");
    }
    // An absent node dumps as null, and value() may be called only on an object, hence the check.
    // The empty result equals none of the colours above, so a missing node shows up as an ordinary
    // mismatch.
    std::string ColourOf(const std::string& path) {
        Json node = player->Dump(path);
        return node.is_object() ? node.value("color", "") : "";
    }
    // Enters a value through the entry pop-up that the edit button opens.
    void Enter(const std::string& editButton, const std::string& value) {
        // A failed ASSERT leaves this helper but not the test that called it. Whether the value
        // was accepted is left to the caller, because the bad-input test uses the same steps and
        // then looks for the refusal.
        ASSERT_TRUE(TapWhenReady(editButton)) << editButton;
        ASSERT_TRUE(player->WaitForShowing("KYC/FieldPopUp/Panel/Field"));
        player->Type("KYC/FieldPopUp/Panel/Field", value);
        ASSERT_TRUE(TapWhenReady("KYC/FieldPopUp/Panel/Submit"));
    }
    // Picks a file through the photo picker the button opens, by typing its path.
    void Pick(const std::string& chooseButton, const std::filesystem::path& file) {
        // Returns as soon as Open is tapped, without waiting for the photo. The caller waits on
        // PictureOf for a good file, or for the refusal toast for a bad one.
        ASSERT_TRUE(TapWhenReady(chooseButton)) << chooseButton;
        ASSERT_TRUE(player->WaitForShowing("PhotoPicker/Panel/Path"));
        player->Type("PhotoPicker/Panel/Path", file.string());
        ASSERT_TRUE(TapWhenReady("PhotoPicker/Panel/Open"));
    }
    // Gives the picture's name, or an empty string when the node is missing or carries no picture.
    // Indexing a missing key adds a null to this local copy, which then fails the string test.
    std::string PictureOf(const std::string& path) {
        Json node = player->Dump(path);
        return node.is_object() && node["picture"].is_string() ? node["picture"].get<std::string>() : "";
    }
    // A PNG file in the player's folder: a plain picture, or noise that does not compress.
    std::filesystem::path PngFile(const std::string& name, int width, int height, bool noisy = false) {
        // Four bytes per pixel, all 255 at first. The loop skips every fourth byte, so alpha stays
        // opaque. The cast widens the product before it can overflow an int.
        platform::DecodedImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 255)};
        std::uint32_t seed = 7;
        for (std::size_t i = 0; i < image.rgba.size(); ++i) {
            // A fixed seed gives the same noise on every run, and unsigned overflow wraps by
            // definition. The noise uses bits 16 to 23 because the low bits of such a generator
            // repeat quickly. The plain picture instead gives a pixel's three colours one grey
            // from 60 to 209, which compresses well.
            seed = seed * 1103515245 + 12345;
            if (i % 4 != 3) image.rgba[i] = noisy ? std::uint8_t(seed >> 16) : std::uint8_t(60 + (i / 4) % 150);
        }
        // Goes to a temporary folder of its own, apart from the game's data folder, so the
        // pictures never mix with the files the game keeps.
        std::filesystem::path file = std::filesystem::path(pictures.Path()) / (name + ".png");
        std::string error;
        EXPECT_TRUE(platform::WritePng(file, image, error)) << error;
        return file;
    }
    // The KYC photos the back end keeps, beside its database.
    std::size_t StoredPhotos() const {
        // A missing folder counts as no photos, since opening a directory_iterator on it would
        // throw. The count covers the entries directly inside, so a front and a back photo make 2.
        std::filesystem::path kyc = std::filesystem::path(backEnd.DatabasePath()).parent_path() / "kyc";
        if (!std::filesystem::exists(kyc)) return 0;
        return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(kyc), {}));
    }
    // A request of the test's own, as another device or program would send it.
    httplib::Result Post(const std::string& path, const Json& body, const std::string& token = "") {
        // A new client for each call shares no connection with the game or with earlier requests.
        // An empty token sends no Authorization header at all. The result holds no response when
        // the connection fails, so it must be checked before its status or body is read.
        httplib::Client client(backEnd.HttpAddress());
        client.set_read_timeout(10);
        httplib::Headers headers;
        if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
        return client.Post(path, headers, platform::WriteJson(body), "application/json");
    }
    // Asks the back end afresh at every call. The tests look for tab-separated kind, value and
    // status, such as "aadhaar", the number and "Pending".
    std::string KycOf() { return backEnd.Admin({"kyc", userId}).output; }

    // The order of these members matters: they are destroyed from last to first, so the game goes
    // before its data folder and before the back end it holds a reference to.
    BackEnd backEnd;
    server::testing::TemporaryFolder folder;
    server::testing::TemporaryFolder pictures;
    NewAccount account;
    std::string userId;
    // A pointer because the game can be built only once SetUp has a running back end.
    std::unique_ptr<PlayerClient> player;
};

// Follows one account through submission, rejection and approval. After the operator's decisions
// the test leaves the KYC screen and opens it again before reading the new status.
TEST_F(ProfileJourneyTest, KycWithPhotosIsApprovedAndRejectedByTheOperatorAndShownInItsColours) {
    ASSERT_TRUE(OpenKyc());
    EXPECT_EQ(player->TextOf(Kyc + "Details/MobileNo/TextBg/Text"), account.mobile);
    // The mobile number is verified from the start because registration confirmed it by OTP. The
    // document reads Pending although nothing has been sent yet; the back end's own word for that
    // state is None.
    EXPECT_EQ(player->TextOf(Kyc + "Details/MobileNo/Status"), "Verified");
    EXPECT_EQ(ColourOf(Kyc + "Details/MobileNo/Status"), Green);
    EXPECT_EQ(player->TextOf(Kyc + "Details/Document/Status"), "Pending");
    EXPECT_EQ(ColourOf(Kyc + "Details/Document/Status"), Yellow);
    Shot("kyc-details-new");

    ASSERT_TRUE(TapWhenReady(Kyc + "Details/Document/Adhar/Open"));
    ASSERT_TRUE(player->WaitForShowing(Kyc + "Adhar/AdharNo/Edit"));
    // The steps of Enter are written out here so that the prompt can be read and the pop-up
    // photographed before it is submitted.
    ASSERT_TRUE(TapWhenReady(Kyc + "Adhar/AdharNo/Edit"));
    ASSERT_TRUE(player->WaitForShowing("KYC/FieldPopUp/Panel/Field"));
    EXPECT_EQ(player->TextOf("KYC/FieldPopUp/Panel/Desc"), "Enter your 12 Digit aadhar no.");
    player->Type("KYC/FieldPopUp/Panel/Field", "123412341234");
    Shot("kyc-field-popup");
    ASSERT_TRUE(TapWhenReady("KYC/FieldPopUp/Panel/Submit"));
    EXPECT_EQ(player->TextOf(Kyc + "Adhar/AdharNo/Text"), "123412341234");
    Pick(Kyc + "Adhar/AdharFront/Choose", PngFile("front", 1200, 800));
    // "GalleryPhoto" is the name of a picture chosen on the device. The page must show it before
    // the next step, because Pick does not wait for it.
    ASSERT_TRUE(player->WaitUntil([&] { return PictureOf(Kyc + "Adhar/AdharFront/Mask/Photo") == "GalleryPhoto"; }));
    Pick(Kyc + "Adhar/AdharBack/Choose", PngFile("back", 640, 400));
    ASSERT_TRUE(player->WaitUntil([&] { return PictureOf(Kyc + "Adhar/AdharBack/Mask/Photo") == "GalleryPhoto"; }));
    Shot("kyc-adhar-picked");
    ASSERT_TRUE(TapWhenReady(Kyc + "Adhar/Submit"));
    // The return to the details page marks the end of the submission, so the photos and the record
    // can be counted after it. An empty message text means that nothing was refused.
    ASSERT_TRUE(player->WaitForShowing(Kyc + "Details/Document/Status"));
    EXPECT_EQ(player->MessageText(), "");
    EXPECT_EQ(StoredPhotos(), 2u);
    EXPECT_NE(KycOf().find("aadhaar\t123412341234\tPending"), std::string::npos) << KycOf();

    // The reason is passed as separate words and comes back joined by spaces, under the status
    // line of the document's page.
    ASSERT_EQ(backEnd.Admin({"kyc-reject", userId, "aadhaar", "The", "photo", "is", "blurred"}).exitCode, 0);
    ASSERT_TRUE(LeaveKyc());
    ASSERT_TRUE(OpenKyc());
    EXPECT_EQ(player->TextOf(Kyc + "Details/Document/Status"), "Rejected");
    EXPECT_EQ(ColourOf(Kyc + "Details/Document/Status"), Red);
    Shot("kyc-details-rejected");
    ASSERT_TRUE(TapWhenReady(Kyc + "Details/Document/Adhar/Open"));
    ASSERT_TRUE(player->WaitForText(Kyc + "Adhar/Desc", "Status : Rejected\nThe photo is blurred"));
    // The name tells the two sources apart: "adhar_front" is the photo loaded from the server,
    // while the one picked earlier was "GalleryPhoto". It arrives after the page opens, so the
    // test waits for it and then checks that the loading sign is gone.
    EXPECT_TRUE(player->WaitUntil([&] { return PictureOf(Kyc + "Adhar/AdharFront/Mask/Photo") == "adhar_front"; }))
        << "the stored photo comes back from the server";
    EXPECT_FALSE(player->Showing(Kyc + "Adhar/AdharFront/Mask/Loading"));
    Shot("kyc-adhar-rejected");
    ASSERT_TRUE(TapWhenReady(Kyc + "Adhar/Back"));

    ASSERT_TRUE(TapWhenReady(Kyc + "Details/BankDetails/Open"));
    ASSERT_TRUE(player->WaitForShowing(Kyc + "BankDetails/AccountHolderName/Edit"));
    // Long values show in the screenshot how the page copes with them. They must still pass the
    // field checks, as a refusal would leave a message and keep the page from submitting.
    Enter(Kyc + "BankDetails/AccountHolderName/Edit", "Asha Ramachandran Venkataraghavan Iyer");
    Enter(Kyc + "BankDetails/AccountNo/Edit", "123456789012345678");
    Enter(Kyc + "BankDetails/IFSC/Edit", "SBIN0001234");
    Enter(Kyc + "BankDetails/BankName/Edit", "State Bank of India Overseas Branch");
    Enter(Kyc + "BankDetails/Bank_Address/Edit", "Plot 12 Second Cross Road Indiranagar Bengaluru 560038");
    Shot("kyc-bank-long");
    ASSERT_TRUE(TapWhenReady(Kyc + "BankDetails/Submit"));
    ASSERT_TRUE(player->WaitForShowing(Kyc + "Details/BankDetails/Status"));
    EXPECT_EQ(player->MessageText(), "");
    EXPECT_EQ(player->TextOf(Kyc + "Details/BankDetails/TextBg/Text"), "State Bank of India Overseas Branch");

    // The document and the bank details get opposite decisions, so one reopening shows that each
    // keeps its own status.
    ASSERT_EQ(backEnd.Admin({"kyc-verify", userId, "aadhaar"}).exitCode, 0);
    ASSERT_EQ(backEnd.Admin({"kyc-reject", userId, "bank", "Name", "differs"}).exitCode, 0);
    ASSERT_TRUE(LeaveKyc());
    ASSERT_TRUE(OpenKyc());
    EXPECT_EQ(player->TextOf(Kyc + "Details/Document/Status"), "Verified");
    EXPECT_EQ(ColourOf(Kyc + "Details/Document/Status"), Green);
    EXPECT_EQ(player->TextOf(Kyc + "Details/BankDetails/Status"), "Rejected");
    EXPECT_EQ(ColourOf(Kyc + "Details/BankDetails/Status"), Red);
    // With an Aadhaar on record, opening the PAN page gives this message instead. The last test
    // opens the same page for an account without a document.
    ASSERT_TRUE(TapWhenReady(Kyc + "Details/Document/Pan/Open"));
    EXPECT_TRUE(
        player->WaitForMessage("You have already submited your adhar details you cannot upload multiple documents"));
    ASSERT_TRUE(player->PressMessageButton("Ok"));
    ASSERT_TRUE(TapWhenReady(Kyc + "Details/BankDetails/Open"));
    EXPECT_TRUE(player->WaitForText(Kyc + "BankDetails/Desc", "Status : Rejected\nName differs"));

    // The operator can verify the rejected bank details as they stand; the player sends nothing
    // new in between.
    ASSERT_EQ(backEnd.Admin({"kyc-verify", userId, "bank"}).exitCode, 0);
    ASSERT_TRUE(LeaveKyc());
    ASSERT_TRUE(OpenKyc());
    EXPECT_EQ(player->TextOf(Kyc + "Details/BankDetails/Status"), "Verified");
    EXPECT_EQ(ColourOf(Kyc + "Details/BankDetails/Status"), Green);
    Shot("kyc-details-verified");
}

// Changes the number from the KYC screen and tries two wrong OTPs before the right one. The back
// end must hold the new number as Pending until then.
TEST_F(ProfileJourneyTest, ANewMobileNumberIsVerifiedOnlyByTheOtpSentToIt) {
    // Asks for an OTP for the old number so that the test holds a real code that belongs to
    // another number. ASSERT_TRUE on the result checks that an answer came, not its status.
    auto resent = Post("/api/resendOtp", Json{{"mobile", account.mobile}});
    ASSERT_TRUE(resent);
    const std::string oldNumbersOtp = backEnd.OtpSentTo(account.mobile);
    ASSERT_FALSE(oldNumbersOtp.empty());

    ASSERT_TRUE(OpenKyc());
    ASSERT_TRUE(TapWhenReady(Kyc + "Details/MobileNo/Open"));
    ASSERT_TRUE(player->WaitForShowing(Kyc + "MobileChangeOrVerify/Change"));
    Shot("kyc-mobile-change-or-verify");
    ASSERT_TRUE(TapWhenReady(Kyc + "MobileChangeOrVerify/Change"));
    ASSERT_TRUE(player->WaitForShowing(Kyc + "EnterMobile/Mobile"));
    const std::string newNumber = FreshMobile();
    player->Type(Kyc + "EnterMobile/Mobile", newNumber);
    Shot("kyc-enter-mobile");
    ASSERT_TRUE(TapWhenReady(Kyc + "EnterMobile/Submit"));
    ASSERT_TRUE(player->WaitForMessage("Please enter OTP sent to your mail id."));
    ASSERT_TRUE(player->PressMessageButton("Ok"));
    ASSERT_TRUE(player->WaitForShowing(Kyc + "MobileOtpVerification/OTP"));
    Shot("kyc-mobile-otp");
    const std::string newNumbersOtp = backEnd.OtpSentTo(newNumber);
    ASSERT_FALSE(newNumbersOtp.empty()) << "the OTP went to the new number";
    EXPECT_NE(KycOf().find("mobile\t" + newNumber + "\tPending"), std::string::npos) << KycOf();

    // Picks a code that is sure to differ from the real one: normally 000000, or 111111 should the
    // real OTP be 000000.
    const std::string wrong = newNumbersOtp == "000000" ? "111111" : "000000";
    for (const std::string& refused : {oldNumbersOtp, wrong}) {
        player->Type(Kyc + "MobileOtpVerification/OTP", refused);
        ASSERT_TRUE(TapWhenReady(Kyc + "MobileOtpVerification/Submit"));
        EXPECT_TRUE(player->WaitForMessage("Invalid OTP, please try again"))
            << refused << ": " << player->MessageText();
        // The message must be closed before the next round, or the second wait could be met by the
        // first refusal.
        ASSERT_TRUE(player->PressMessageButton("Ok"));
        EXPECT_TRUE(player->Showing(Kyc + "MobileOtpVerification/OTP")) << "the OTP page stays for another try";
    }
    EXPECT_NE(KycOf().find("mobile\t" + newNumber + "\tPending"), std::string::npos)
        << "no refused OTP verifies the number: " << KycOf();

    // The same OTP must still work after two refused attempts.
    player->Type(Kyc + "MobileOtpVerification/OTP", newNumbersOtp);
    ASSERT_TRUE(TapWhenReady(Kyc + "MobileOtpVerification/Submit"));
    ASSERT_TRUE(player->WaitForShowing(Kyc + "Details/MobileNo/Status"));
    EXPECT_EQ(player->TextOf(Kyc + "Details/MobileNo/TextBg/Text"), newNumber);
    EXPECT_EQ(player->TextOf(Kyc + "Details/MobileNo/Status"), "Verified");
    EXPECT_EQ(ColourOf(Kyc + "Details/MobileNo/Status"), Green);
    EXPECT_NE(KycOf().find("mobile\t" + newNumber + "\tVerified"), std::string::npos) << KycOf();

    // The game logs in with the new number at its next start.
    player->Restart();
    // Seeing the account's name, not "Guest", shows that the automatic login worked with the
    // changed number.
    ASSERT_TRUE(journey::ReachMainMenu(*player));
    EXPECT_TRUE(player->WaitForText("MainMenu/Header/UserName", account.userName));
    EXPECT_EQ(player->MessageText(), "");
}

// Opens a second session beside the game's, changes the password in the game, and checks that the
// second token and the old password stop working while the game stays logged in.
TEST_F(ProfileJourneyTest, APasswordChangeRevokesTheOtherSessionsAndTheGameGoesOnWithTheNewOne) {
    // The other login uses the game's own device id, read from its data folder, so the request
    // does not stand out by its device.
    const std::string deviceId = ReadFile(std::filesystem::path(folder.Path()) / "device-id");
    auto otherLogin = Post("/api/login", Json{{"email", account.mobile},
                                              {"password", account.password},
                                              {"LoginType", "custom"},
                                              {"deviceId", deviceId}});
    ASSERT_TRUE(otherLogin);
    const std::string otherToken = platform::ParseJson(otherLogin->body).value["result"].value("token", "");
    ASSERT_FALSE(otherToken.empty()) << otherLogin->body;
    const Json kycRequest{{"userId", userId}};
    // The token must work before the change, or the 401 expected later would prove nothing.
    ASSERT_EQ(Post("/quilla/PhpApi/index.php/Kyc/getKyc", kycRequest, otherToken)->status, 200);

    ASSERT_TRUE(OpenProfileMenu());
    ASSERT_TRUE(TapWhenReady(Menu + "ChangePassword"));
    ASSERT_TRUE(player->WaitForShowing(Menu + "ChangePasswordPopUp/Panel/OldPassword"));
    const std::string newPassword = "another-pass-2";
    player->Type(Menu + "ChangePasswordPopUp/Panel/OldPassword", account.password);
    player->Type(Menu + "ChangePasswordPopUp/Panel/NewPassword", newPassword);
    player->Type(Menu + "ChangePasswordPopUp/Panel/ConfirmPassword", newPassword);
    Shot("profile-menu-password");
    ASSERT_TRUE(TapAfterLock(Menu + "ChangePasswordPopUp/Panel/Submit"));
    // Waits for any message, whatever its text. What the change did is checked by the closed
    // pop-up and by the requests that follow.
    ASSERT_TRUE(player->WaitUntil([&] { return !player->MessageText().empty(); }));
    ASSERT_TRUE(player->PressMessageButton("Ok"));
    EXPECT_FALSE(player->Showing(Menu + "ChangePasswordPopUp"));

    // The same request with the same token as before, so the password change is all that can
    // explain the different answer.
    EXPECT_EQ(Post("/quilla/PhpApi/index.php/Kyc/getKyc", kycRequest, otherToken)->status, 401)
        << "the other session is gone";
    auto oldPassword = Post("/api/login", Json{{"email", account.mobile},
                                               {"password", account.password},
                                               {"LoginType", "custom"},
                                               {"deviceId", deviceId}});
    EXPECT_NE(oldPassword->body.find("Incorrect email or password"), std::string::npos) << oldPassword->body;

    // The game's own session was renewed: its screens go on, and so does its next start.
    ASSERT_TRUE(TapAfterLock(Menu + "Kyc"));
    EXPECT_TRUE(player->WaitForShowing(Kyc + "Details/MobileNo/Status"));
    EXPECT_EQ(player->MessageText(), "");
    player->Restart();
    ASSERT_TRUE(journey::ReachMainMenu(*player));
    EXPECT_TRUE(player->WaitForText("MainMenu/Header/UserName", account.userName));
    EXPECT_EQ(player->MessageText(), "");
}

// Compares the credential files, the token and the number of logins before and after a logout.
TEST_F(ProfileJourneyTest, LogOutForgetsTheStoredPasswordAndTokenAndTheNextStartIsAGuests) {
    const std::filesystem::path data = folder.Path();
    const std::string session = ReadFile(data / "session.credential");
    const std::string token = platform::ParseJson(session).value.value("token", "");
    ASSERT_FALSE(token.empty()) << "a logged-in game keeps its session";
    // This check gives the later one its meaning: ReadFile returns an empty string for a missing
    // file too, so a password that was never stored would look forgotten.
    ASSERT_FALSE(ReadFile(data / "password.credential").empty());

    ASSERT_TRUE(OpenProfileMenu());
    Shot("profile-menu");
    ASSERT_TRUE(TapWhenReady(Menu + "Logout"));
    ASSERT_TRUE(player->WaitForMessage("Are you sure you want to logout?"));
    ASSERT_TRUE(player->PressMessageButton("Yes"));
    ASSERT_TRUE(player->WaitForText("MainMenu/Header/UserName", "Guest"));
    // The password file may be gone or empty, as both read the same. The session file may still
    // exist, but not with the old token in it.
    EXPECT_TRUE(ReadFile(data / "password.credential").empty());
    EXPECT_EQ(ReadFile(data / "session.credential").find(token), std::string::npos);
    // Asks repeatedly because the menu can show "Guest" before the back end has handled the
    // logout.
    EXPECT_TRUE(player->WaitUntil([&] {
        return Post("/quilla/PhpApi/index.php/Kyc/getKyc", Json{{"userId", userId}}, token)->status == 401;
    })) << "the back end forgot the token too";

    // Counted just before the restart, so a login attempt at the next start would raise it. The
    // extra second of game time below gives such an attempt the chance to happen.
    int logins = backEnd.Answered("/api/login");
    player->Restart();
    ASSERT_TRUE(journey::ReachMainMenu(*player));
    player->Wait(1.0);
    EXPECT_EQ(player->TextOf("MainMenu/Header/UserName"), "Guest");
    EXPECT_EQ(backEnd.Answered("/api/login"), logins) << "nothing is left to log in with";
}

// Every field of the account screens with a bad value gets its validator's text, and nothing is sent.
TEST_F(ProfileJourneyTest, BadInputOnTheAccountScreensGetsItsTextAndSendsNothing) {
    // The requests that a bad value must not cause. Registration may already have used some of
    // them, so the test compares the counts from before and after instead of expecting zero.
    const std::vector<std::string> paths{"/quilla/PhpApi/index.php/Kyc/addKyc",
                                         "/api/OtpVerify",
                                         "/api/resendOtp",
                                         "/api/updateProfile",
                                         "/api/changePassword",
                                         "/api/support"};
    std::vector<int> before;
    for (const std::string& path : paths) before.push_back(backEnd.Answered(path));
    // Checks the message and closes it, so that it covers nothing and cannot be taken for the next
    // one. The EXPECTs let the remaining rows run after a mismatch.
    auto refused = [&](const std::string& message) {
        EXPECT_TRUE(player->WaitForMessage(message, 5s)) << message << " / " << player->MessageText();
        EXPECT_TRUE(player->PressMessageButton("Ok")) << message;
    };
    // Each row spoils one field. The Aadhaar number has 11 digits where the prompt asks for 12,
    // the PAN has four leading letters instead of five, and the IFSC stops after 5 of its 11
    // characters. "Asha" is refused as an account holder although it serves as the user name.
    struct Entry {
        const char* page;  // the Details button that leads to it
        const char* edit;
        const char* value;
        const char* message;
    } entries[] = {
        {"Document/Adhar/Open", "Adhar/AdharNo/Edit", "12345678901", "Please enter valid adhar no."},
        {"Document/Pan/Open", "Pan/PanNo/Edit", "ABCD1234EF", "Please enter valid Pan no."},
        {"BankDetails/Open", "BankDetails/AccountHolderName/Edit", "Asha", "Please enter valid Account holder name"},
        {"BankDetails/Open", "BankDetails/AccountNo/Edit", "12345", "Please enter valid Bank Account no."},
        {"BankDetails/Open", "BankDetails/IFSC/Edit", "SBIN0", "Please enter valid IFSC code."},
        {"BankDetails/Open", "BankDetails/BankName/Edit", "", "Please enter valid Bank Name."},
        {"BankDetails/Open", "BankDetails/Bank_Address/Edit", "Goa", "Please enter valid Bank Address."},
    };
    ASSERT_TRUE(OpenKyc());
    for (const Entry& entry : entries) {
        ASSERT_TRUE(TapWhenReady(Kyc + "Details/" + entry.page));
        Enter(Kyc + entry.edit, entry.value);
        if (std::string(entry.edit) == "Adhar/AdharNo/Edit") Shot("kyc-field-popup-refused");
        refused(entry.message);
        // The refusal leaves the entry pop-up open, so Back closes it without storing the value.
        ASSERT_TRUE(TapWhenReady("KYC/FieldPopUp/Panel/Back"));
        // The text before the first slash names the page: "Adhar/AdharNo/Edit" gives "Adhar", and
        // its Back button returns to the details, where the next row starts.
        std::string page(entry.edit);
        ASSERT_TRUE(TapWhenReady(Kyc + page.substr(0, page.find('/')) + "/Back"));
    }
    // Submits the pages while they are still empty, since the refused entries above were not kept.
    // For the bank page the message is about the account holder's name.
    struct Submission {
        const char* page;
        const char* submit;
        const char* message;
    } submissions[] = {
        {"Document/Adhar/Open", "Adhar/Submit", "Please enter valid adhar no."},
        {"Document/Pan/Open", "Pan/Submit", "Please enter valid Pan no."},
        {"BankDetails/Open", "BankDetails/Submit", "Please enter valid account holder name."},
    };
    for (const Submission& submission : submissions) {
        ASSERT_TRUE(TapWhenReady(Kyc + "Details/" + submission.page));
        ASSERT_TRUE(TapWhenReady(Kyc + submission.submit));
        refused(submission.message);
        std::string page(submission.submit);
        ASSERT_TRUE(TapWhenReady(Kyc + page.substr(0, page.find('/')) + "/Back"));
    }
    ASSERT_TRUE(TapWhenReady(Kyc + "Details/MobileNo/Open"));
    ASSERT_TRUE(TapWhenReady(Kyc + "MobileChangeOrVerify/Verify"));
    refused("Your mobile number already verified.");
    ASSERT_TRUE(TapWhenReady(Kyc + "MobileChangeOrVerify/Change"));
    player->Type(Kyc + "EnterMobile/Mobile", "98765");
    ASSERT_TRUE(TapWhenReady(Kyc + "EnterMobile/Submit"));
    refused("Please enter valid mobile number.");

    // The profile and support tabs of the same screen.
    const std::string profileTab = "KYC/Pages/Profile/";
    ASSERT_TRUE(TapWhenReady("KYC/Tabs/Profile"));
    // Three values that fail by their form: a name with a digit, a mail address without a dot
    // after the @, and a phone number of three digits.
    struct ProfileEntry {
        const char* edit;
        const char* value;
        const char* message;
    } profileEntries[] = {
        {"UserName/Edit", "Asha 2", "Please enter valid userName"},
        {"EmailId/Edit", "asha@mail", "Please enter valid Email Id"},
        {"PhoneNo/Edit", "123", "Please enter valid Mobile No."},
    };
    for (const ProfileEntry& entry : profileEntries) {
        Enter(profileTab + entry.edit, entry.value);
        refused(entry.message);
    }
    ASSERT_TRUE(TapWhenReady(profileTab + "Password"));
    // In the first row the old password is the only bad value, as the other two agree. In the
    // second the old one is right and the confirmation differs in its last digit. The c_str()
    // pointer stays valid because account belongs to the fixture and is not changed here.
    struct Password {
        const char* oldPassword;
        const char* newPassword;
        const char* confirm;
        const char* message;
    } passwords[] = {
        {"short", "another-pass-2", "another-pass-2", "Password must contains atleast 3 characters"},
        {account.password.c_str(), "another-pass-2", "another-pass-3", "old and new password does not matched."},
    };
    for (const Password& password : passwords) {
        player->Type("KYC/ChangePassword/Panel/OldPassword", password.oldPassword);
        player->Type("KYC/ChangePassword/Panel/NewPassword", password.newPassword);
        player->Type("KYC/ChangePassword/Panel/ConfirmPassword", password.confirm);
        Shot("profile-tab-password");
        ASSERT_TRUE(TapWhenReady("KYC/ChangePassword/Panel/Submit"));
        refused(password.message);
    }
    ASSERT_TRUE(TapWhenReady("KYC/ChangePassword/Panel/Cancel"));
    ASSERT_TRUE(TapWhenReady("KYC/Tabs/Support"));
    // Nothing has been typed, so the empty text itself is what gets refused.
    ASSERT_TRUE(TapWhenReady("KYC/Pages/Support/Send"));
    refused("Please write your queries or ideas.");
    ASSERT_TRUE(LeaveKyc());

    // The profile menu's password change and the profile screen say it in toasts.
    ASSERT_TRUE(OpenProfileMenu());
    ASSERT_TRUE(TapWhenReady(Menu + "ChangePassword"));
    player->Type(Menu + "ChangePasswordPopUp/Panel/OldPassword", "short");
    ASSERT_TRUE(TapAfterLock(Menu + "ChangePasswordPopUp/Panel/Submit"));
    EXPECT_TRUE(player->WaitForText("Toast/Text", "Old password must contains atleast 3 characters", 5s));
    ASSERT_TRUE(TapAfterLock(Menu + "ChangePasswordPopUp/Panel/Cancel"));
    ASSERT_TRUE(TapAfterLock(Menu + "Profile"));
    ASSERT_TRUE(player->WaitForShowing("Profile/Fields/UserName"));
    struct ProfileField {
        const char* field;
        const char* value;
        const char* toast;
    } fields[] = {
        {"Profile/Fields/UserName", "", "Please enter valid username"},
        {"Profile/Fields/EmailId", "asha.example.com", "Please enter valid emailId"},
        {"Profile/Fields/MobileNo", "98765", "Please enter valid mobile number"},
    };
    for (const ProfileField& field : fields) {
        // The good value is put back after each round, so every row has a single bad field.
        // Otherwise the empty user name of the first row could still be refused in place of the
        // mail address.
        std::string kept = player->InputOf(field.field);
        player->Type(field.field, field.value);
        ASSERT_TRUE(TapAfterLock("Profile/Update"));
        EXPECT_TRUE(player->WaitForText("Toast/Text", field.toast, 5s)) << field.field;
        player->Type(field.field, kept);
    }

    // Compared once at the end, so a request sent by any of the steps above is caught, and the
    // failure names its path.
    for (std::size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(backEnd.Answered(paths[i]), before[i]) << paths[i];
}

// Covers two refusals at different moments: the picker turns away a file that is no picture, while
// a picture that is too large is accepted there and refused on submission.
TEST_F(ProfileJourneyTest, APhotoThatIsNoPictureOrTooLargeIsRefusedWithItsTextAndNothingIsStored) {
    ASSERT_TRUE(OpenKyc());
    ASSERT_TRUE(TapWhenReady(Kyc + "Details/Document/Adhar/Open"));
    Enter(Kyc + "Adhar/AdharNo/Edit", "123412341234");
    std::filesystem::path document = std::filesystem::path(pictures.Path()) / "scan.png";
    // The name says PNG but the content does not, so a check of the extension alone would let it
    // through. The temporary stream is closed at the end of this statement, so the file is
    // complete before it is picked.
    std::ofstream(document) << "%PDF-1.4 a scanned document, not a picture";
    Pick(Kyc + "Adhar/AdharFront/Choose", document);
    EXPECT_TRUE(player->WaitForText("Toast/Text", "Only PNG and JPEG pictures can be chosen: scan.png is neither"));
    Shot("photo-picker-refused");
    EXPECT_TRUE(player->Showing("PhotoPicker/Panel/Path")) << "the picker stays open for another photo";
    ASSERT_TRUE(TapWhenReady("PhotoPicker/Panel/Cancel"));
    EXPECT_EQ(PictureOf(Kyc + "Adhar/AdharFront/Mask/Photo"), "");

    // 400 by 2400 pixels of noise hold 2,880,000 random colour bytes, which PNG cannot compress
    // away. A plain picture of that size would be a small file and pass.
    Pick(Kyc + "Adhar/AdharFront/Choose", PngFile("huge", 400, 2400, true));
    ASSERT_TRUE(player->WaitUntil([&] { return PictureOf(Kyc + "Adhar/AdharFront/Mask/Photo") == "GalleryPhoto"; }));
    // The number and the back photo are good, so the size of the front photo is the only thing
    // left to refuse.
    Pick(Kyc + "Adhar/AdharBack/Choose", PngFile("back", 300, 200));
    ASSERT_TRUE(player->WaitUntil([&] { return PictureOf(Kyc + "Adhar/AdharBack/Mask/Photo") == "GalleryPhoto"; }));
    int submissions = backEnd.Answered("/quilla/PhpApi/index.php/Kyc/addKyc");
    ASSERT_TRUE(TapWhenReady(Kyc + "Adhar/Submit"));
    EXPECT_TRUE(player->WaitForMessage("The Adhar front photo is larger than 3 MB, please choose a smaller one."));
    // The unchanged count shows that the game refused by itself, without asking the back end.
    EXPECT_EQ(backEnd.Answered("/quilla/PhpApi/index.php/Kyc/addKyc"), submissions);
    EXPECT_EQ(StoredPhotos(), 0u);
    // The empty middle column shows that not even the typed number was stored.
    EXPECT_NE(KycOf().find("aadhaar\t\tNone"), std::string::npos) << KycOf();
}

// Every page of the account screens as the player sees it, with money and a long name from the back end.
TEST_F(ProfileJourneyTest, EveryAccountPageShowsTheAccountAsTheBackEndHasIt) {
    // The header shows both purses together: 250.75 + 12 = 262.75. The profile screen repeats that
    // sum as coins and gives the bonus apart as 12.00. The restart makes the game load the balance
    // again.
    ASSERT_EQ(backEnd.Admin({"credit", userId, "main", "250.75"}).exitCode, 0);
    ASSERT_EQ(backEnd.Admin({"credit", userId, "bonus", "12"}).exitCode, 0);
    player->Restart();
    ASSERT_TRUE(journey::ReachMainMenu(*player));
    ASSERT_TRUE(player->WaitForText("MainMenu/Header/Balance/Text", "262.75"));

    ASSERT_TRUE(OpenProfileMenu());
    ASSERT_TRUE(TapAfterLock(Menu + "Profile"));
    ASSERT_TRUE(player->WaitForShowing("Profile/Fields/UserName"));
    EXPECT_EQ(player->TextOf("Profile/Stats/Coins/Value"), "262.75");
    EXPECT_EQ(player->TextOf("Profile/Stats/Bonus/Value"), "12.00");
    EXPECT_EQ(player->TextOf("Profile/Level/Text"), "1");
    // 24 letters, to show in the screenshots how the screens cope with a long name.
    const std::string longName = "Venkatalakshminarasimhan";
    player->Type("Profile/Fields/UserName", longName);
    ASSERT_TRUE(TapAfterLock("Profile/Update"));
    ASSERT_TRUE(player->WaitUntil([&] { return !player->MessageText().empty(); }));
    // Position 0 means that the message starts with this text; more may follow it.
    EXPECT_EQ(player->MessageText().find("Profile updated successfully"), 0u) << player->MessageText();
    ASSERT_TRUE(player->PressMessageButton("Ok"));
    // The tabs on both sides make it match a whole column, not a part of another value.
    EXPECT_NE(backEnd.Admin({"users"}).output.find("\t" + longName + "\t"), std::string::npos);
    Shot("profile-screen");
    ASSERT_TRUE(TapAfterLock("Profile/Avatar/ChangePhoto"));
    ASSERT_TRUE(player->WaitForShowing("Profile/AvatarsPopUp/Panel/Avatars/avatar5"));
    Shot("profile-screen-avatars");
    ASSERT_TRUE(TapAfterLock("Profile/AvatarsPopUp/Panel/Avatars/avatar5"));
    // The chosen avatar shows at once, without another press of Update, and the profile menu and
    // the KYC screen's profile tab must show the same one later.
    EXPECT_EQ(PictureOf("Profile/Avatar/Picture"), "user_icon/avatar5");
    ASSERT_TRUE(TapAfterLock("Profile/Header/Back"));
    ASSERT_TRUE(player->WaitForText(Menu + "Player/Name", longName));
    EXPECT_EQ(PictureOf(Menu + "Player/Picture"), "user_icon/avatar5");

    player->Wait(0.6);
    ASSERT_TRUE(TapAfterLock(Menu + "Kyc"));
    ASSERT_TRUE(player->WaitForShowing(Kyc + "Details/MobileNo/Status"));
    ASSERT_TRUE(TapWhenReady(Kyc + "Details/Document/Pan/Open"));
    ASSERT_TRUE(player->WaitForText(Kyc + "Pan/PanFront/Label", "Pan Front (max size 500kb)"));
    // The line after the status holds the operator's reason. No document was sent, so it is empty
    // and the text ends with the line break.
    EXPECT_EQ(player->TextOf(Kyc + "Pan/Desc"), "Status : Pending\n");
    Shot("kyc-pan");
    ASSERT_TRUE(TapWhenReady("KYC/Tabs/Profile"));
    EXPECT_EQ(player->TextOf("KYC/Pages/Profile/UserName/Text"), longName);
    EXPECT_EQ(PictureOf("KYC/Pages/Profile/ProfileBg/Mask/Photo"), "user_icon/avatar5");
    Shot("profile-tab");
    ASSERT_TRUE(TapWhenReady("KYC/Pages/Profile/Stats"));
    // A new player has no matches, and 0 of 0 must read as 0%.
    EXPECT_EQ(player->TextOf("KYC/PlayerStats/Panel/Online/Classic/Text"), "Classic Mode Win Matches 0/0 (0%)");
    Shot("profile-tab-statistics");
    // The pop-ups are closed before the next step, so that the buttons behind them can be reached.
    ASSERT_TRUE(TapWhenReady("KYC/PlayerStats/Panel/Close"));
    ASSERT_TRUE(TapWhenReady("KYC/Pages/Profile/ProfileBg/ChangePhoto"));
    EXPECT_TRUE(player->Showing("KYC/PhotoSelectPopUp/Panel/Avatars/avatar1"));
    Shot("profile-tab-pictures");
    ASSERT_TRUE(TapWhenReady("KYC/PhotoSelectPopUp/Panel/Close"));
    ASSERT_TRUE(TapWhenReady("KYC/Tabs/Support"));
    EXPECT_TRUE(player->Showing("KYC/Pages/Support/Text"));
    Shot("support-tab");
    ASSERT_TRUE(TapWhenReady("KYC/Tabs/Transactions"));
    EXPECT_TRUE(player->Showing("KYC/Pages/Transactions"));
    Shot("transactions-tab");
}

}  // namespace
