/*
 * Drives the KYC tab of the profile screen through its buttons, against a back end whose answers
 * each test sets. OpenKyc shows the screen with a given getKyc answer; the tests then press nodes
 * by path and read texts, colours and messages back from the node tree, and CloseKyc returns to
 * the main menu so that the next case gets a new screen. An answer has to be set before the press
 * that asks for it, and the test then runs the engine until the request is answered. The back
 * end's request lists grow through a whole test, so loops count from a number taken beforehand.
 */
#include "ProfileScreenFixture.h"
#include "platform/Image.h"
#include "platform/ImageCodec.h"
#include "platform/PhotoPicker.h"
#include "platform/ToastOverlay.h"
#include "wallet/ProfileManager.h"

#include <sodium.h>

#include <fstream>
#include <iterator>
#include <optional>

namespace {

using platform::Json;

// The tests compare these with EXPECT_EQ, so the yellow is written as byte values over 255 instead
// of decimals rounded by hand.
constexpr platform::Color Green{0, 1, 0, 1};
constexpr platform::Color Yellow{1, 235.0 / 255, 4.0 / 255, 1};
constexpr platform::Color Red{1, 0, 0, 1};

// A GetKycDetails answer as the KYC service sends it, with members of `data` replaced.
Json KycAnswer(const Json& changes = Json::object()) {
    // The mobile number is verified and the rest is blank or not submitted, so a case gets past
    // the mobile check unless it changes is_mobileVerified. With no photo addresses there is also
    // no download for a submission to wait for.
    Json data = {{"kyc_status", "Pending"},
                 {"adharCard_no", ""},
                 {"panCard_no", ""},
                 {"adharFron_img", ""},
                 {"adharBack_img", ""},
                 {"pan_img", ""},
                 {"bank_name", ""},
                 {"accno", ""},
                 {"ifsc", ""},
                 {"bank_city", ""},
                 {"acc_holderName", ""},
                 {"is_mobileVerified", "Yes"},
                 {"is_aadharVerified", "Not Submitted"},
                 {"is_panVerified", "Not Submitted"},
                 {"is_bankVerified", "Not Submitted"},
                 {"aadharRejectionReason", ""},
                 {"panRejectionReason", ""},
                 {"bankRejectionReason", ""}};
    for (const auto& [name, value] : changes.items()) data[name] = value;
    return {{"status", true}, {"success", 1}, {"msg", "Success"}, {"data", data}};
}

// A success of 1 is what sends the screen back to its details page after a submission.
Json Stored() { return {{"status", true}, {"success", 1}, {"message", "KYC details submitted successfully"}}; }

// Base64 text back to bytes; nothing when it is not standard Base64.
std::optional<std::vector<std::uint8_t>> FromBase64(const std::string& text) {
    // Base64 turns four characters into at most three bytes, so the text's own size is room
    // enough; the real length cuts the buffer afterwards.
    std::vector<std::uint8_t> bytes(text.size());
    std::size_t length = 0;
    // With no characters to ignore and no end pointer, libsodium fails on a line break, a URL-safe
    // character or trailing text instead of returning the part before it.
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

// Kyc, Page, Press and Manager dereference what they find without a check, so they need an open
// KYC screen. The nodes belong to that screen: fetch them again after CloseKyc instead of keeping
// a reference across it.
class KycScreenTest : public ProfileScreenFixture {
protected:
    // The KYC screen, opened once the details have arrived.
    platform::Node& OpenKyc(const Json& kyc = KycAnswer()) {
        // Showing the screen starts the fetch, so the answer must be in place first. The count is
        // taken before that too, so that the wait below is for this fetch and not satisfied by one
        // from an earlier case.
        backEnd.Answer("/Kyc/getKyc", kyc);
        std::size_t fetched = backEnd.Bodies("/Kyc/getKyc").size();
        // There is no menu until a test has opened its first screen. Later calls in the same test
        // reuse the running menu and only show the KYC screen again.
        if (!MainMenuController::instance) {
            OpenMenuScreen(MainMenuScreens::KYC);
        } else {
            Menu().ShowScreen(MainMenuScreens::KYC);
            EXPECT_TRUE(RunUntil([&] { return Screen(MainMenuScreens::KYC) != nullptr; }));
        }
        EXPECT_TRUE(RunUntilAnswered("/Kyc/getKyc", fetched + 1));
        return *Screen(MainMenuScreens::KYC);
    }
    // Back to the main menu, so that the next OpenKyc makes a new screen.
    void CloseKyc() {
        // A case may end with its message still open, as those do that only check why a submission
        // was refused. It is closed here so that it cannot be taken for the next case's message.
        Menu().DestroyScreen(MainMenuScreens::Message);
        Menu().ShowScreen(MainMenuScreens::MainMenu);
        ASSERT_TRUE(RunUntil([&] { return Screen(MainMenuScreens::KYC) == nullptr; }));
        Run(0.6);
    }
    ProfileManager& Manager() { return *ProfileManager::instance; }
    platform::Node& Kyc() { return *Screen(MainMenuScreens::KYC); }
    // Page nodes are named by KycScreenName, so Details is found at Pages/Kyc/Details, the same
    // path the tests press.
    platform::Node& Page(KYCScreens2 page) { return *Kyc().Find("Pages/Kyc/" + std::string(KycScreenName(page))); }
    // This one-argument Press hides the fixture's, so the call has to name the base class to reach
    // it.
    void Press(const std::string& path) { ProfileScreenFixture::Press(Kyc(), path); }
    // Types a value into the entry pop-up that `editButton` opens, and submits it.
    void Enter(const std::string& editButton, const std::string& value) {
        // Makes no check of the outcome: an invalid value leaves the pop-up open under a message,
        // which the caller has to deal with.
        Press(editButton);
        Type(Kyc(), "FieldPopUp/Panel/Field", value);
        Press("FieldPopUp/Panel/Submit");
    }

    // A PNG file of the given size in the test folder, plain or noisy (noise does not compress).
    std::filesystem::path PngFile(const std::string& name, int width, int height, bool noisy = false) {
        // Four bytes a pixel, multiplied as std::size_t so that a large picture does not overflow
        // int.
        platform::DecodedImage image{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4, 255)};
        // A fixed seed makes the same noise in each run, so the compressed size does not vary. The
        // unsigned multiplication below wraps around, which is well defined.
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < image.rgba.size(); ++i) {
            seed = seed * 1103515245 + 12345;
            // i % 4 is the channel. Plain pixels are 40, 100, 160, 220 throughout, which
            // compresses to very little. In a noisy picture the first three channels are random
            // and alpha stays 40 + 3 * 60 = 220. The noise comes from bits 16 to 23, because the
            // low bits of such a generator repeat quickly.
            image.rgba[i] = noisy && i % 4 != 3 ? static_cast<std::uint8_t>(seed >> 16) : std::uint8_t(40 + i % 4 * 60);
        }
        std::filesystem::path file = folder.Path() / (name + ".png");
        std::string error;
        EXPECT_TRUE(platform::WritePng(file, image, error)) << error;
        return file;
    }
    // Picks the file through the photo picker that the button opens, and waits for the slot to show it.
    void PickPhoto(const std::string& chooseButton, const std::filesystem::path& file, const std::string& slot) {
        Press(chooseButton);
        platform::Node* overlay = engine->GetStage().OverlayIfAny();
        platform::Node* pickerNode = overlay ? overlay->Find(platform::PhotoPicker::NodeName) : nullptr;
        ASSERT_NE(pickerNode, nullptr) << chooseButton << " opens no picker";
        // The slot may already show a picture, so waiting for any picture would end too early. The
        // old one is kept and the wait is for a change, which also works for an empty slot, where
        // it is null.
        platform::PictureRef before = SlotPicture(slot);
        pickerNode->GetComponent<platform::PhotoPicker>()->Choose(file);
        // A failed ASSERT leaves this helper but not the test that called it, so further failures
        // may follow from the first.
        ASSERT_TRUE(RunUntil([&] { return SlotPicture(slot) != before; })) << file;
    }
    // Null both when the slot has no Photo node and when that node shows no picture, so callers
    // need not tell the two apart.
    platform::PictureRef SlotPicture(const std::string& slot) {
        platform::Node* photo = Kyc().Find(slot + "/Mask/Photo");
        return photo ? photo->GetComponent<platform::Image>()->GetPicture() : nullptr;
    }
    std::size_t KycSubmissions() { return backEnd.Bodies("/Kyc/addKyc").size(); }
};

TEST_F(KycScreenTest, OpensOnTheKycTabWithTheFetchedDetailsAndTheirColours) {
    platform::Node& screen = OpenKyc(KycAnswer({{"adharCard_no", "123412341234"},
                                                {"bank_name", "State Bank of India"},
                                                {"is_mobileVerified", "No"},
                                                {"is_aadharVerified", "Pending"},
                                                {"is_bankVerified", "Verified"}}));
    EXPECT_EQ(backEnd.Bodies("/Kyc/getKyc").at(0), (Json{{"userId", "42"}}));
    EXPECT_EQ(Manager().CurrentScreen(), ProfileScreens::Kyc);
    EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::Details);
    EXPECT_FALSE(IsLoading());
    platform::Node& details = Page(KYCScreens2::Details);
    EXPECT_TRUE(details.IsActiveInHierarchy());
    // The number comes from the player's record, since the KYC answer carries only whether it is
    // verified.
    EXPECT_EQ(TextAt(details, "MobileNo/TextBg/Text"), "9000000001");
    EXPECT_EQ(TextAt(details, "Document/Adhar/TextBg/Text"), "123412341234");
    EXPECT_EQ(TextAt(details, "BankDetails/TextBg/Text"), "State Bank of India");
    EXPECT_EQ(TextAt(details, "MobileNo/Status"), "Pending");
    EXPECT_EQ(ColourAt(details, "MobileNo/Status"), Yellow);
    EXPECT_EQ(TextAt(details, "BankDetails/Status"), "Verified");
    EXPECT_EQ(ColourAt(details, "BankDetails/Status"), Green);
    EXPECT_FALSE(screen.Find("Tabs/Kyc")->GetComponent<platform::Button>()->IsInteractable());
    EXPECT_TRUE(IsShown(screen, "Tabs/Kyc/Selected"));
    EXPECT_FALSE(IsShown(screen, "Tabs/Profile/Selected"));
    Screenshot("kyc-details");

    // Changing tabs hides the page without destroying it, so the reference in `details` holds
    // through both presses.
    Press("Tabs/Profile");
    EXPECT_FALSE(details.IsActiveInHierarchy());
    Press("Tabs/Kyc");
    EXPECT_TRUE(details.IsActiveInHierarchy());
    EXPECT_EQ(backEnd.Bodies("/Kyc/getKyc").size(), 1u) << "a second visit to the tab keeps the details it has";
}

// A case changes one or two members and leaves the rest as KycAnswer has them. The document row
// speaks for both documents, so a rejection of either one shows as Rejected in red. For Aadhaar,
// Not Submitted and null alike show as a yellow Pending.
TEST_F(KycScreenTest, EachStatusShowsInItsColour) {
    struct Case {
        Json kyc;
        const char* row;
        const char* text;
        platform::Color colour;
    } cases[] = {
        {{{"is_mobileVerified", "Yes"}}, "MobileNo/Status", "Verified", Green},
        {{{"is_mobileVerified", "No"}}, "MobileNo/Status", "Pending", Yellow},
        {{{"is_aadharVerified", "Verified"}}, "Document/Status", "Verified", Green},
        {{{"is_aadharVerified", "Pending"}, {"is_panVerified", "Verified"}}, "Document/Status", "Pending", Green},
        {{{"is_aadharVerified", "Rejected"}}, "Document/Status", "Rejected", Red},
        {{{"is_panVerified", "Rejected"}}, "Document/Status", "Rejected", Red},
        {{{"is_aadharVerified", "Not Submitted"}}, "Document/Status", "Pending", Yellow},
        {{{"is_aadharVerified", nullptr}}, "Document/Status", "Pending", Yellow},
        {{{"is_bankVerified", "Verified"}}, "BankDetails/Status", "Verified", Green},
        {{{"is_bankVerified", "Rejected"}}, "BankDetails/Status", "Rejected", Red},
        {{{"is_bankVerified", "Pending"}}, "BankDetails/Status", "Pending", Yellow},
    };
    for (const Case& c : cases) {
        OpenKyc(KycAnswer(c.kyc));
        EXPECT_EQ(TextAt(Page(KYCScreens2::Details), c.row), c.text) << c.kyc;
        EXPECT_EQ(ColourAt(Page(KYCScreens2::Details), c.row), c.colour) << c.kyc;
        CloseKyc();
    }
}

// The invalid values lie close to valid ones: 11 digits for an Aadhaar number that takes 12, a PAN
// with four leading letters instead of five, an IFSC code of 13 characters instead of 11.
TEST_F(KycScreenTest, EntryPopUpsKeepTheirFieldUntilTheValueIsValid) {
    struct Case {
        const char* page;
        const char* element;
        const char* heading;
        const char* invalid;
        const char* message;
        const char* valid;
    } cases[] = {
        {"Adhar", "AdharNo", "Adhar Details", "12341234123", "Please enter valid adhar no.", "123412341234"},
        {"Pan", "PanNo", "Pan Details", "ABCD1234EF", "Please enter valid Pan no.", "ABCDE1234F"},
        {"BankDetails", "AccountHolderName", "Bank Details", "Asha", "Please enter valid Account holder name",
         "Asha Rao Venkataraman Subramanian"},
        {"BankDetails", "AccountNo", "Bank Details", "12345", "Please enter valid Bank Account no.", "123456789012"},
        {"BankDetails", "IFSC", "Bank Details", "SBIN012345678", "Please enter valid IFSC code.", "SBIN0001234"},
        {"BankDetails", "BankName", "Bank Details", "", "Please enter valid Bank Name.", "State Bank"},
        {"BankDetails", "Bank_Address", "Bank Details", "Pune", "Please enter valid Bank Address.",
         "12 Long Street Road Andheri West Mumbai 400058"},
    };
    // Opened once, outside the loop, so that the seven values gather in one record and the checks
    // after the loop can find them together.
    OpenKyc();
    for (const Case& c : cases) {
        std::string page = std::string("Pages/Kyc/") + c.page;
        std::string element = page + "/" + c.element;
        // A std::string, because comparing the char pointers with == would compare addresses and
        // not texts.
        std::string page_(c.page);
        Press(page_ == "BankDetails" ? "Pages/Kyc/Details/BankDetails/Open"
                                     : "Pages/Kyc/Details/Document/" + page_ + "/Open");
        Enter(element + "/Edit", c.invalid);
        EXPECT_EQ(MessageShown(), c.message) << c.element;
        EXPECT_TRUE(IsShown(Kyc(), "FieldPopUp")) << c.element << ": the pop-up stays for another try";
        EXPECT_EQ(TextAt(Kyc(), "FieldPopUp/Panel/Heading"), c.heading);
        AnswerMessage("ok");
        // Typed without pressing Edit again, which works only because the refused value left the
        // pop-up open.
        Type(Kyc(), "FieldPopUp/Panel/Field", c.valid);
        Press("FieldPopUp/Panel/Submit");
        EXPECT_EQ(MessageShown(), "") << c.element;
        EXPECT_FALSE(IsShown(Kyc(), "FieldPopUp")) << c.element;
        EXPECT_EQ(TextAt(Kyc(), element + "/Text"), c.valid) << c.element;
        // The next case opens its page from the details page, so this one must be left first.
        Press(page + "/Back");
    }
    const KycDetails2& kyc = *Manager().KycDetails();
    EXPECT_EQ(kyc.adharNo, "123412341234");
    EXPECT_EQ(kyc.panNo, "ABCDE1234F");
    EXPECT_EQ(kyc.accountHolderName, "Asha Rao Venkataraman Subramanian");
    EXPECT_EQ(kyc.accountNo, "123456789012");
    EXPECT_EQ(kyc.ifscCode, "SBIN0001234");
    EXPECT_EQ(kyc.bankName, "State Bank");
    EXPECT_EQ(kyc.bankAddress, "12 Long Street Road Andheri West Mumbai 400058");
    // Entering a value changes the record on the device; a request goes out only with a page's own
    // Submit.
    EXPECT_EQ(KycSubmissions(), 0u);
}

// A verified document blocks the other one, while opening the verified one itself asks first. A
// rejected document does not block: with Aadhaar rejected and PAN verified, the PAN button leads
// to the question and not to the refusal.
TEST_F(KycScreenTest, OneDocumentOnlyAndAVerifiedOneIsReplacedOnlyAfterAsking) {
    struct Case {
        const char* aadhaar;
        const char* pan;
        const char* button;
        const char* message;  // "" when the page opens at once
        KYCScreens2 page;
    } cases[] = {
        {"Not Submitted", "Not Submitted", "Adhar", "", KYCScreens2::Adhar},
        {"Not Submitted", "Verified", "Adhar",
         "You have already submited your pan details you cannot upload multiple documents", KYCScreens2::Details},
        {"Verified", "Not Submitted", "Adhar",
         "Your adhar is already verified are you sure you wants to update your adhar details?", KYCScreens2::Adhar},
        {"Not Submitted", "Not Submitted", "Pan", "", KYCScreens2::Pan},
        {"Verified", "Not Submitted", "Pan",
         "You have already submited your adhar details you cannot upload multiple documents", KYCScreens2::Details},
        {"Rejected", "Verified", "Pan",
         "Your pan is already verified are you sure you wants to update your pan details?", KYCScreens2::Pan},
    };
    for (const Case& c : cases) {
        OpenKyc(KycAnswer({{"is_aadharVerified", c.aadhaar}, {"is_panVerified", c.pan}}));
        Press(std::string("Pages/Kyc/Details/Document/") + c.button + "/Open");
        EXPECT_EQ(MessageShown(), c.message) << c.aadhaar << "/" << c.pan << " " << c.button;
        // The question is told from the refusal by its wording, so a changed text in the table
        // must keep "are you sure" for the cases that wait for an answer.
        bool asks = std::string(c.message).find("are you sure") != std::string::npos;
        if (asks) {
            EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::Details) << "nothing opens before the answer";
            // Both answers are tried on the same screen: "no" must leave the details page in place
            // and the button usable, then "yes" opens the page.
            AnswerMessage("no");
            EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::Details);
            Press(std::string("Pages/Kyc/Details/Document/") + c.button + "/Open");
            AnswerMessage("yes");
        } else if (!std::string(c.message).empty()) {
            AnswerMessage("ok");
        }
        EXPECT_EQ(Manager().CurrentKycScreen(), c.page) << c.aadhaar << "/" << c.pan << " " << c.button;
        CloseKyc();
    }
}

// The bank cases also fix the order of the checks: mobile number, holder name, account number,
// IFSC code, bank name, bank address. Each fills in what comes before its own fault. For example,
// "Asha R" with "12345" passes the name check and stops at the account number, while "Asha" stops
// at the name although the account number is empty too.
TEST_F(KycScreenTest, ChecksBeforeASubmissionSayWhatIsMissingAndSendNothing) {
    struct Case {
        Json kyc;
        const char* page;
        const char* submit;
        const char* message;
    } cases[] = {
        {{{"is_mobileVerified", "No"}, {"adharCard_no", "123412341234"}},
         "Adhar",
         "submit_adhar_details",
         "Please verify your mobile number."},
        {{{"adharCard_no", "12341234"}}, "Adhar", "submit_adhar_details", "Please enter valid adhar no."},
        {{{"is_mobileVerified", "No"}, {"panCard_no", "ABCDE1234F"}},
         "Pan",
         "submit_pan_details",
         "Please verify your mobile number."},
        {{{"panCard_no", "ABCD12345F"}}, "Pan", "submit_pan_details", "Please enter valid Pan no."},
        {{{"is_mobileVerified", "No"}}, "BankDetails", "submit_bank_details", "Please verify your mobile number."},
        {{{"acc_holderName", "Asha R"}, {"accno", "12345"}},
         "BankDetails",
         "submit_bank_details",
         "Please enter valid account no."},
        {{{"acc_holderName", "Asha"}}, "BankDetails", "submit_bank_details", "Please enter valid account holder name."},
        {{{"acc_holderName", "Asha Rao"}, {"accno", "123456"}, {"ifsc", "SBIN"}},
         "BankDetails",
         "submit_bank_details",
         "Please enter valid IFSC code."},
        {{{"acc_holderName", "Asha Rao"}, {"accno", "123456"}, {"ifsc", "SBIN0001234"}},
         "BankDetails",
         "submit_bank_details",
         "Please enter valid bank name."},
        {{{"acc_holderName", "Asha Rao"},
          {"accno", "123456"},
          {"ifsc", "SBIN0001234"},
          {"bank_name", "SBI"},
          {"bank_city", "Goa"}},
         "BankDetails",
         "submit_bank_details",
         "Please enter valid bank address."},
    };
    for (const Case& c : cases) {
        OpenKyc(KycAnswer(c.kyc));
        std::string page(c.page);
        Press(page == "BankDetails" ? "Pages/Kyc/Details/BankDetails/Open"
                                    : "Pages/Kyc/Details/Document/" + page + "/Open");
        Press("Pages/Kyc/" + page + "/Submit");
        EXPECT_EQ(MessageShown(), c.message) << c.kyc;
        // A refusal on the device must not leave the loading display on, as no answer would come
        // to end it.
        EXPECT_FALSE(IsLoading()) << c.kyc;
        CloseKyc();
    }
    EXPECT_EQ(KycSubmissions(), 0u);
}

TEST_F(KycScreenTest, AadhaarGoesWithThePickedPhotosAsPngInBase64) {
    OpenKyc();
    Press("Pages/Kyc/Details/Document/Adhar/Open");
    Enter("Pages/Kyc/Adhar/AdharNo/Edit", "123412341234");
    PickPhoto("Pages/Kyc/Adhar/AdharFront/Choose", PngFile("front", 1200, 900), "Pages/Kyc/Adhar/AdharFront");
    PickPhoto("Pages/Kyc/Adhar/AdharBack/Choose", PngFile("back", 300, 200), "Pages/Kyc/Adhar/AdharBack");
    // The name stays that of the last slot picked for, here the back, after the front was chosen
    // before it.
    EXPECT_EQ(Manager().LoadingImageName(), ProfileManager::AdharBack);
    EXPECT_FALSE(Manager().KycDetails()->adharFrontImage) << "a picked photo is only shown until it is stored";
    Screenshot("kyc-adhar");
    backEnd.Answer("/Kyc/addKyc", Stored());
    Press("Pages/Kyc/Adhar/Submit");
    ASSERT_TRUE(RunUntilAnswered("/Kyc/addKyc"));

    Json body = backEnd.Bodies("/Kyc/addKyc").at(0);
    std::vector<std::string> keys;
    // Compared as a list, so the order of the keys in the body is checked along with their names.
    // A new, renamed or moved key fails here.
    for (const auto& [key, value] : body.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"userId", "mobile", "aadharUserName", "panUserName", "aadharNo", "panNo",
                                              "aadharFrontImg", "aadharBackImg", "panImg", "accno", "accHolderName",
                                              "ifsc", "bankName", "bankCity"}));
    EXPECT_EQ(body["userId"], "42");
    EXPECT_EQ(body["mobile"], "9000000001");
    // The two user names go as JSON null, whereas the other blanks below go as empty strings; the
    // body keeps the two apart.
    EXPECT_TRUE(body["aadharUserName"].is_null());
    EXPECT_TRUE(body["panUserName"].is_null());
    EXPECT_EQ(body["aadharNo"], "123412341234");
    for (const char* empty : {"panNo", "panImg", "accno", "accHolderName", "ifsc", "bankName", "bankCity"})
        EXPECT_EQ(body[empty], "") << empty;
    // The front is sent reduced to a third, from 1200 by 900 to 400 by 300, which keeps its
    // proportions. The back, at 300 by 200, goes in its own size and is not enlarged.
    struct Photo {
        const char* key;
        int width, height;
    } photos[] = {{"aadharFrontImg", 400, 300}, {"aadharBackImg", 300, 200}};
    for (const Photo& photo : photos) {
        std::string text = body[photo.key];
        // Besides line breaks this rules out "-" and "_", which the URL-safe alphabet uses in
        // place of "+" and "/".
        EXPECT_EQ(text.find_first_of("\r\n-_"), std::string::npos) << photo.key << ": standard Base64 on one line";
        std::optional<std::vector<std::uint8_t>> png = FromBase64(text);
        ASSERT_TRUE(png) << photo.key;
        // Makes sure that the bytes read on the next line exist; the PNG signature alone is eight
        // bytes long.
        ASSERT_GT(png->size(), 8u);
        EXPECT_EQ(std::string(png->begin(), png->begin() + 4), "\x89PNG") << photo.key;
        std::optional<platform::DecodedImage> image = platform::DecodeImage(*png);
        ASSERT_TRUE(image) << photo.key;
        EXPECT_EQ(image->width, photo.width) << photo.key;
        EXPECT_EQ(image->height, photo.height) << photo.key;
    }
    EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::Details);
    EXPECT_FALSE(IsLoading());
    // Once the service has stored them, the record takes over the very pictures that the slots
    // show. Before the submission it held none.
    EXPECT_EQ(Manager().KycDetails()->adharFrontImage, SlotPicture("Pages/Kyc/Adhar/AdharFront"));
    EXPECT_EQ(Manager().KycDetails()->adharBackImage, SlotPicture("Pages/Kyc/Adhar/AdharBack"));
}

TEST_F(KycScreenTest, APhotoLargerThanTheServiceTakesIsRefusedOnTheDevice) {
    OpenKyc({KycAnswer({{"panCard_no", "ABCDE1234F"}})});
    Press("Pages/Kyc/Details/Document/Pan/Open");
    // Noise in three channels makes 400 * 2400 * 3 = 2,880,000 bytes that PNG can hardly shrink,
    // or about 3,840,000 characters as Base64. A plain picture of this size would compress far too
    // well to be refused.
    PickPhoto("Pages/Kyc/Pan/PanFront/Choose", PngFile("huge", 400, 2400, true), "Pages/Kyc/Pan/PanFront");
    Press("Pages/Kyc/Pan/Submit");
    EXPECT_EQ(MessageShown(), "The Pan photo is larger than 3 MB, please choose a smaller one.");
    EXPECT_EQ(KycSubmissions(), 0u);
    EXPECT_FALSE(IsLoading());
}

TEST_F(KycScreenTest, AFileThatIsNoPictureIsRefusedByThePickerAndTheSlotStaysAsItWas) {
    OpenKyc();
    Press("Pages/Kyc/Details/Document/Adhar/Open");
    std::filesystem::path notPicture = folder.Path() / "scan.png";
    // The stream is a temporary, so the file is closed, and its text written out, by the end of
    // this statement, before the picker reads it. The name ends in .png, so the refusal has to
    // come from the contents.
    std::ofstream(notPicture) << "%PDF-1.4 this is a document, not a picture";
    Press("Pages/Kyc/Adhar/AdharFront/Choose");
    platform::Node* picker = engine->GetStage().Overlay().Find(platform::PhotoPicker::NodeName);
    ASSERT_NE(picker, nullptr);
    picker->GetComponent<platform::PhotoPicker>()->Choose(notPicture);
    // The refusal arrives as a toast and not as a message box, and only after the engine has run
    // for a while.
    ASSERT_TRUE(RunUntil([&] { return !platform::ToastOverlay::CurrentText(*engine).empty(); }));
    EXPECT_NE(platform::ToastOverlay::CurrentText(*engine).find("Only PNG and JPEG pictures can be chosen"),
              std::string::npos)
        << platform::ToastOverlay::CurrentText(*engine);
    EXPECT_EQ(SlotPicture("Pages/Kyc/Adhar/AdharFront"), nullptr);
}

// The `success` number decides what happens. 1 returns to the details page; 3 stays on the bank
// page without a word; 2 shows a general text in place of the service's "No"; 6 shows the
// service's own message. In the last three cases the page stays open.
TEST_F(KycScreenTest, TheServicesAnswersToASubmission) {
    struct Case {
        Json answer;
        const char* message;
        KYCScreens2 page;
    } cases[] = {
        {Stored(), "", KYCScreens2::Details},
        {{{"status", true}, {"success", 3}, {"message", "Later"}}, "", KYCScreens2::BankDetails},
        {{{"status", false}, {"success", 2}, {"message", "No"}}, "Something went wrong.", KYCScreens2::BankDetails},
        {{{"status", false}, {"success", 6}, {"message", "Please enter valid IFSC code."}},
         "Please enter valid IFSC code.",
         KYCScreens2::BankDetails},
    };
    for (const Case& c : cases) {
        // All five bank fields are valid here, since the checks on the device would otherwise stop
        // the submission before any answer could matter.
        OpenKyc(KycAnswer({{"acc_holderName", "Asha Rao"},
                           {"accno", "123456789"},
                           {"ifsc", "SBIN0001234"},
                           {"bank_name", "State Bank"},
                           {"bank_city", "Mumbai"}}));
        backEnd.Answer("/Kyc/addKyc", c.answer);
        // Earlier cases have left their submissions in the list, so the wait is for one more than
        // are there now.
        std::size_t sent = KycSubmissions();
        Press("Pages/Kyc/Details/BankDetails/Open");
        Press("Pages/Kyc/BankDetails/Submit");
        ASSERT_TRUE(RunUntilAnswered("/Kyc/addKyc", sent + 1));
        EXPECT_FALSE(IsLoading()) << c.answer;
        EXPECT_EQ(MessageShown(), c.message) << c.answer;
        EXPECT_EQ(Manager().CurrentKycScreen(), c.page) << c.answer;
        Json body = backEnd.Bodies("/Kyc/addKyc").back();
        EXPECT_EQ(body["accHolderName"], "Asha Rao");
        EXPECT_EQ(body["accno"], "123456789");
        EXPECT_EQ(body["ifsc"], "SBIN0001234");
        EXPECT_EQ(body["bankName"], "State Bank");
        EXPECT_EQ(body["bankCity"], "Mumbai");
        // A bank submission still carries the Aadhaar key, left empty.
        EXPECT_EQ(body["aadharNo"], "");
        CloseKyc();
    }
}

// Follows a number change from end to end: a malformed number, one the service refuses, one it
// accepts, then an empty, a wrong and a right OTP. The steps build on each other, so the request
// counts and the open page depend on their order.
TEST_F(KycScreenTest, ANewMobileNumberWaitsForItsOtpBeforeTheRecordTakesIt) {
    OpenKyc();
    Press("Pages/Kyc/Details/MobileNo/Open");
    EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::MobileChangeOrVerify);
    Press("Pages/Kyc/MobileChangeOrVerify/Change");
    EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::EnterMobile);
    Type(Kyc(), "Pages/Kyc/EnterMobile/Mobile", "900000012");
    Press("Pages/Kyc/EnterMobile/Submit");
    EXPECT_EQ(MessageShown(), "Please enter valid mobile number.");
    AnswerMessage("ok");
    EXPECT_EQ(KycSubmissions(), 0u);

    // A refusal shows the service's message and empties the field. The manager still remembers the
    // number that was tried, but the player's record keeps the old one.
    backEnd.Answer("/Kyc/addKyc", Json{{"status", false}, {"success", 6}, {"message", "Mobile already exist"}});
    Type(Kyc(), "Pages/Kyc/EnterMobile/Mobile", "9000000077");
    Press("Pages/Kyc/EnterMobile/Submit");
    ASSERT_TRUE(RunUntilAnswered("/Kyc/addKyc"));
    EXPECT_EQ(MessageShown(), "Mobile already exist");
    EXPECT_EQ(Manager().ChangedMobileNumber(), "9000000077");
    EXPECT_EQ(game->GetPlayerPersonalDetails().mobileNo, "9000000001") << "a refused number changes nothing";
    platform::Node& enter = Page(KYCScreens2::EnterMobile);
    EXPECT_EQ(enter.Find("Mobile")->GetComponent<platform::InputField>()->GetText(), "");
    AnswerMessage("ok");

    backEnd.Answer("/Kyc/addKyc", Json{{"status", true}, {"success", 4}, {"message", "otp send to your new number"}});
    Type(Kyc(), "Pages/Kyc/EnterMobile/Mobile", "9000000088");
    Press("Pages/Kyc/EnterMobile/Submit");
    // The second submission of this test; the refused number was the first, and the nine-digit one
    // was never sent.
    ASSERT_TRUE(RunUntilAnswered("/Kyc/addKyc", 2));
    Json body = backEnd.Bodies("/Kyc/addKyc").back();
    EXPECT_EQ(body["userId"], "42");
    EXPECT_EQ(body["mobile"], "9000000088");
    EXPECT_TRUE(body["aadharUserName"].is_null());
    for (const char* empty : {"aadharNo", "panNo", "aadharFrontImg", "aadharBackImg", "panImg", "accno",
                              "accHolderName", "ifsc", "bankName", "bankCity"})
        EXPECT_EQ(body[empty], "") << empty;
    // The screen's own text for a success of 4, not the message that the service sent with it.
    EXPECT_EQ(MessageShown(), "Please enter OTP sent to your mail id.");
    EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::MobileOtpVerification);
    // The record takes the new number as soon as the service accepts it, both in memory and in the
    // stored preferences. What waits for the OTP is the verified flag.
    EXPECT_EQ(game->GetPlayerPersonalDetails().mobileNo, "9000000088");
    EXPECT_EQ(PlayerPrefsData::GetPlayerPersonalDetails().record->mobileNo, "9000000088") << "stored";
    EXPECT_FALSE(Manager().KycDetails()->isMobileVerified);
    AnswerMessage("ok");

    // An empty OTP is refused without a request: the first body that /OtpVerify receives, checked
    // below, is the one with 111111.
    Press("Pages/Kyc/MobileOtpVerification/Submit");
    EXPECT_EQ(MessageShown(), "Please enter valid OTP");
    AnswerMessage("ok");
    backEnd.Answer("/OtpVerify", Json{{"status", false}, {"success", 0}, {"message", "Invalid OTP, please try again"}});
    Type(Kyc(), "Pages/Kyc/MobileOtpVerification/OTP", "111111");
    Press("Pages/Kyc/MobileOtpVerification/Submit");
    ASSERT_TRUE(RunUntilAnswered("/OtpVerify"));
    EXPECT_EQ(backEnd.Bodies("/OtpVerify").at(0), (Json{{"mobile", "9000000088"}, {"otp", "111111"}}));
    EXPECT_EQ(MessageShown(), "Invalid OTP, please try again");
    EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::MobileOtpVerification);
    AnswerMessage("ok");

    backEnd.Answer("/OtpVerify", Json{{"status", true}, {"success", 1}, {"message", "Otp Verified successfully"}});
    Type(Kyc(), "Pages/Kyc/MobileOtpVerification/OTP", "222222");
    Press("Pages/Kyc/MobileOtpVerification/Submit");
    ASSERT_TRUE(RunUntilAnswered("/OtpVerify", 2));
    // A verified OTP leads straight back to the details page, which shows the new number with its
    // new status.
    EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::Details);
    EXPECT_EQ(TextAt(Page(KYCScreens2::Details), "MobileNo/TextBg/Text"), "9000000088");
    EXPECT_EQ(TextAt(Page(KYCScreens2::Details), "MobileNo/Status"), "Verified");
    EXPECT_EQ(ColourAt(Page(KYCScreens2::Details), "MobileNo/Status"), Green);
}

TEST_F(KycScreenTest, VerifyingTheCurrentNumberAsksForAnOtpOnlyWhenThereIsOneToVerify) {
    struct Case {
        const char* mobileNo;
        const char* verified;
        const char* message;
        bool sends;
    } cases[] = {
        {"", "No", "Please add mobile number to verify it.", false},
        {"9000000001", "Yes", "Your mobile number already verified.", false},
        {"9000000001", "No", "OTP is sent on your mobile number, Please verify OTP", true},
    };
    // Set once for the whole loop, as the same answer serves the first request and the resend.
    backEnd.Answer(
        "/resendOtp",
        Json{{"status", true}, {"success", 1}, {"message", "OTP is sent on your mobile number, Please verify OTP"}});
    for (const Case& c : cases) {
        // Changed before the screen opens, because the number is read from the player's record and
        // not from the KYC answer.
        game->GetPlayerPersonalDetails().mobileNo = c.mobileNo;
        OpenKyc(KycAnswer({{"is_mobileVerified", c.verified}}));
        std::size_t sent = backEnd.Bodies("/resendOtp").size();
        Press("Pages/Kyc/Details/MobileNo/Open");
        Press("Pages/Kyc/MobileChangeOrVerify/Verify");
        // Waiting makes sense only where a request goes out; the other two cases are settled on
        // the device and show their message at once.
        if (c.sends) {
            ASSERT_TRUE(RunUntilAnswered("/resendOtp", sent + 1));
        }
        EXPECT_EQ(MessageShown(), c.message) << c.mobileNo << " " << c.verified;
        EXPECT_EQ(backEnd.Bodies("/resendOtp").size(), sent + (c.sends ? 1 : 0));
        if (c.sends) {
            EXPECT_EQ(backEnd.Bodies("/resendOtp").back(), (Json{{"mobile", "9000000001"}}));
            EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::MobileOtpVerification);
            AnswerMessage("ok");
            // A resend from the OTP page is a second request, hence sent + 2.
            Press("Pages/Kyc/MobileOtpVerification/Resend");
            ASSERT_TRUE(RunUntilAnswered("/resendOtp", sent + 2));
        }
        CloseKyc();
    }
}

TEST_F(KycScreenTest, StoredPhotosArriveInTheirSlotsAndHoldTheSubmissionUntilThen) {
    std::string front = backEnd.Address() + "/quilla/uploads/kyc/front.png";
    std::string back = backEnd.Address() + "/quilla/uploads/kyc/back.png";
    std::ifstream pictureFile(PngFile("stored", 64, 48), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as the
    // declaration of a function.
    std::string png((std::istreambuf_iterator<char>(pictureFile)), std::istreambuf_iterator<char>());
    backEnd.Answer("/front.png", png);
    // The front photo has an answer that is held back, so its download stays open until Release.
    // The back photo has no answer at all and fails. Both must be arranged before OpenKyc, since
    // the downloads follow from the fetched details.
    backEnd.Hold("/front.png");
    OpenKyc(KycAnswer({{"adharCard_no", "123412341234"},
                       {"adharFron_img", front},
                       {"adharBack_img", back},
                       {"is_aadharVerified", "Rejected"},
                       {"aadharRejectionReason", "The photo is blurred"}}));
    EXPECT_TRUE(Manager().IsDownloading(ProfileManager::AdharFront));
    Press("Pages/Kyc/Details/Document/Adhar/Open");
    EXPECT_EQ(TextAt(Page(KYCScreens2::Adhar), "Desc"), "Status : Rejected\nThe photo is blurred");
    EXPECT_EQ(TextAt(Page(KYCScreens2::Adhar), "AdharFront/Label"), "Adhar Front (max size 500kb)");
    EXPECT_TRUE(IsShown(Kyc(), "Pages/Kyc/Adhar/AdharFront/Mask/Loading"));
    // A failed download also counts as finished: its loading sign goes away, and from here on only
    // the front photo holds up the submission.
    ASSERT_TRUE(RunUntil([&] { return !Manager().IsDownloading(ProfileManager::AdharBack); }));
    EXPECT_FALSE(IsShown(Kyc(), "Pages/Kyc/Adhar/AdharBack/Mask/Loading")) << "a photo that does not come";
    Press("Pages/Kyc/Adhar/Submit");
    EXPECT_EQ(MessageShown(), "Please wait until adhar details download");
    AnswerMessage("ok");
    Screenshot("kyc-adhar-downloading");

    backEnd.Release();
    ASSERT_TRUE(RunUntil([&] { return !Manager().IsDownloading(ProfileManager::AdharFront); }));
    EXPECT_FALSE(IsShown(Kyc(), "Pages/Kyc/Adhar/AdharFront/Mask/Loading"));
    platform::PictureRef shown = SlotPicture("Pages/Kyc/Adhar/AdharFront");
    ASSERT_NE(shown, nullptr);
    // The stored file is 64 by 48, so the downloaded picture is shown in its own size.
    EXPECT_EQ(shown->width, 64);
    EXPECT_EQ(Manager().KycDetails()->adharFrontImage, shown);
    backEnd.Answer("/Kyc/addKyc", Stored());
    // Fills the slot whose download failed, so that the submission has both sides.
    PickPhoto("Pages/Kyc/Adhar/AdharBack/Choose", PngFile("new-back", 80, 60), "Pages/Kyc/Adhar/AdharBack");
    Press("Pages/Kyc/Adhar/Submit");
    ASSERT_TRUE(RunUntilAnswered("/Kyc/addKyc"));
    EXPECT_NE(backEnd.Bodies("/Kyc/addKyc").at(0)["aadharFrontImg"], "") << "the downloaded photo goes again";
}

TEST_F(KycScreenTest, FromTheWithdrawalScreenTheBankPageOpensAndLeadsBack) {
    // Opens and closes the screen once just to have a running menu, which the steps below need for
    // setting its flags.
    OpenKyc();
    CloseKyc();
    // As the withdrawal screen's bank button leaves it: the flags set there, then the KYC screen.
    Menu().ShowScreen(MainMenuScreens::RedeemAmount);
    ASSERT_TRUE(RunUntil([&] { return Screen(MainMenuScreens::RedeemAmount) != nullptr; }));
    Menu().SetKycScreen(KYCScreens2::BankDetails);
    Menu().isComeFromRedeem = true;
    OpenKyc(KycAnswer({{"bank_name", "State Bank"}}));
    EXPECT_EQ(Manager().CurrentKycScreen(), KYCScreens2::BankDetails) << "the details are fetched again";
    // The requested start page is used up by opening the screen, so a later visit starts on the
    // details page again.
    EXPECT_EQ(Menu().defaultKycScreen, KYCScreens2::Details);
    EXPECT_EQ(TextAt(Page(KYCScreens2::BankDetails), "BankName/Text"), "State Bank");
    Press("Pages/Kyc/BankDetails/Back");
    ASSERT_TRUE(RunUntil([&] { return Screen(MainMenuScreens::RedeemAmount) != nullptr; }));
    // Back has led to the withdrawal screen and not to the details page, and it leaves the flag
    // set. The test clears it by hand before it tries the ordinary way back to the main menu.
    ASSERT_TRUE(Menu().isComeFromRedeem);
    Menu().isComeFromRedeem = false;
    OpenKyc();
    Press("Header/Back");
    ASSERT_TRUE(RunUntil([&] { return Screen(MainMenuScreens::MainMenu) != nullptr; }));
    EXPECT_EQ(Menu().defaultKycScreen, KYCScreens2::Details);
}

TEST_F(KycScreenTest, FailuresOfTheFetchAreShownAndLeaveAnEmptyTab) {
    struct Case {
        std::optional<std::string> answer;  // none: the back end knows no such path
        const char* message;
    } cases[] = {
        {R"({"success":0,"msg":"KYC service is down"})", "KYC service is down"},
        {"", "Server response not found."},
        {std::nullopt, "HTTP/1.1 404 Not Found"},
    };
    for (const Case& c : cases) {
        // Removes the previous case's answer, which would otherwise still be served. In the last
        // case nothing replaces it, and the request ends in a 404.
        backEnd.Forget("/Kyc/getKyc");
        if (c.answer) backEnd.Answer("/Kyc/getKyc", *c.answer);
        std::size_t fetched = backEnd.Bodies("/Kyc/getKyc").size();
        // OpenKyc cannot be used here, as it would set an answer of its own, so its steps are
        // repeated: start a menu if there is none, show the screen, wait for one more fetch.
        if (!MainMenuController::instance) OpenMenuScreen(MainMenuScreens::MainMenu);
        Menu().ShowScreen(MainMenuScreens::KYC);
        ASSERT_TRUE(RunUntilAnswered("/Kyc/getKyc", fetched + 1));
        EXPECT_EQ(MessageShown(), c.message);
        EXPECT_FALSE(IsLoading());
        // With no details there is no current page, which is different from standing on the
        // details page: the optional is empty and the page stays hidden.
        EXPECT_EQ(Manager().CurrentKycScreen(), std::nullopt);
        EXPECT_FALSE(IsShown(Kyc(), "Pages/Kyc/Details"));
        AnswerMessage("ok");
        CloseKyc();
    }
}

}  // namespace
