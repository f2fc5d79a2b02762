/*
 * Runs the tabbed profile screen: profile, transactions, KYC and support, with the pop-ups for
 * single fields, avatars, password and statistics. A press reaches handleEvents, which looks the
 * event up in Handlers and calls the method there; many of these send a request, and
 * OnServerResponseFound hands the answer to the handler for its type. Edits wait in working
 * copies, updateProfileData, kycDetails and changePasswordData, and the player's record takes them
 * when the server has accepted them. Stored KYC photos are downloaded by routines, one per photo
 * slot, that are stopped when the screen goes or the KYC record is replaced.
 */
#include "wallet/ProfileManager.h"

#include "wallet/TransactionRecord.h"

#include "core/GlobalGameManager.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "platform/HttpClient.h"
#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/Tweens.h"
#include "screens/ElementFinder.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"
#include "services/AccountRequests.h"
#include "services/Utility.h"
#include "services/WebServices.h"
#include "wallet/AvatarChoice.h"
#include "wallet/KycSubmission.h"
#include "wallet/NativeFunctionalityIntegration.h"
#include "wallet/PlayerStatistics.h"
#include "wallet/SubmitFeedBackData.h"
#include "wallet/TransactionRecord.h"

ProfileManager* ProfileManager::instance = nullptr;

namespace {

constexpr platform::Color Green{0, 1, 0, 1};
constexpr platform::Color Yellow{1, 235.0 / 255, 4.0 / 255, 1};
constexpr platform::Color Red{1, 0, 0, 1};

constexpr const char* NoAnswer = "Server response not found.";
// Searched for in the message of a SetKycDetails answer, with case and spacing as written here; a
// message worded differently would not open the OTP page.
constexpr const char* OtpSentByService = "otp send";
constexpr double StatsFillSeconds = 1.0;

// The statistics rows, one per game mode in GameMode order.
constexpr std::array<const char*, GameModeCount> StatsRows{"Offline", "Online", "PlayWithFriends", "Tournament"};

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A missing member and one that is no integer both give nullopt. Comparing nullopt with a number
// by != is true, so the answer handlers treat such an answer as not successful without a separate
// check.
std::optional<std::int64_t> IntegerMember(const platform::Json& answer, const char* name) {
    const platform::Json* value = platform::FindMember(answer, name);
    return value ? platform::JsonInteger(*value) : std::nullopt;
}

bool IsStatusTrue(const platform::Json& answer) {
    const platform::Json* status = platform::FindMember(answer, "status");
    return status && platform::IsJsonTrue(*status);
}

std::string MemberTextOr(const platform::Json& answer, const char* name) {
    return platform::MemberText(answer, name).value_or("");
}

// A missing label is logged with its path and skipped, so one absent text does not keep the rest
// of the page from being filled.
void SetText(platform::Node& page, const std::string& path, const std::string& text) {
    platform::Node* node = page.Find(path);
    auto* label = node ? node->GetComponent<platform::Text>() : nullptr;
    if (!label) {
        platform::LogError(page.Path() + ": no text at " + path);
        return;
    }
    label->SetText(text);
}

void SetStatus(platform::Node& page, const std::string& path, const std::string& text, platform::Color colour) {
    SetText(page, path, text);
    platform::Node* node = page.Find(path);
    if (auto* label = node ? node->GetComponent<platform::Text>() : nullptr) label->SetColor(colour);
}

// The test is for a part of the text, with case: "Verified" is green, "Rejected" is red, and the
// rest, such as "Pending" or an empty status, is yellow. "Verified" is tested first and wins if
// both words occur.
platform::Color ItemColour(const std::string& status) {
    if (Contains(status, "Verified")) return Green;
    return Contains(status, "Rejected") ? Red : Yellow;
}

}  // namespace

// One field of the entry pop-up: what it asks, how it checks, where the accepted text goes.
struct ProfileManager::FieldEntry {
    const char* desc;
    const char* placeholder;
    const char* heading;
    platform::ContentType content;
    // Run on the typed text before it is taken; on false the player sees failureMessage and the
    // value is dropped.
    bool (*validator)(std::string_view);
    const char* failureMessage;
    std::string KycDetails2::*kycField;  // a KYC field; nullptr for a profile field
    // Each entry sets either this or kycField and leaves the other null. AcceptKycField and
    // AcceptProfileField go through their own pointer without checking it, so an entry must be
    // reached by the event handler that fits it.
    std::string UpdateProfileData::*profileField;
    // Used for KYC fields. The profile entries carry Details merely as a filler, since
    // AcceptProfileField writes to the Profile page.
    KYCScreens2 page;
    // Path of the label that shows the accepted value, relative to its page; FindFilledElements
    // checks that it exists.
    const char* shownIn;
};

const std::map<std::string, ProfileManager::FieldEntry, std::less<>>& ProfileManager::FieldEntries() {
    using platform::ContentType;
    // The keys are event names. OnEditField and OnProfileEntry look them up with at(), which
    // throws on an unknown name, so an event routed to either in Handlers needs an entry here. The
    // map is static and never changed, which lets the pop-up callbacks keep a reference to an
    // entry.
    static const std::map<std::string, FieldEntry, std::less<>> entries{
        {"edit_adhar_no",
         {"Enter your 12 Digit aadhar no.", "Enter Adhar No", "Adhar Details", ContentType::Integer,
          Utility::IsValidAdharNo, "Please enter valid adhar no.", &KycDetails2::adharNo, nullptr, KYCScreens2::Adhar,
          "AdharNo/Text"}},
        {"edit_pan_no",
         {"Enter your Pan no.", "Enter Pan No", "Pan Details", ContentType::Standard, Utility::IsValidPanNo,
          "Please enter valid Pan no.", &KycDetails2::panNo, nullptr, KYCScreens2::Pan, "PanNo/Text"}},
        {"edit_account_holder_name",
         {"Enter account holder name.", "account holder name", "Bank Details", ContentType::Name,
          Utility::IsValidAccountHolderName, "Please enter valid Account holder name", &KycDetails2::accountHolderName,
          nullptr, KYCScreens2::BankDetails, "AccountHolderName/Text"}},
        {"edit_account_no",
         {"Enter your bank account no.", "Enter Account No", "Bank Details", ContentType::Integer,
          Utility::IsValidAccountNo, "Please enter valid Bank Account no.", &KycDetails2::accountNo, nullptr,
          KYCScreens2::BankDetails, "AccountNo/Text"}},
        {"edit_ifsc",
         {"Enter bank IFSC code.", "IFSC code", "Bank Details", ContentType::Standard, Utility::IsValidIFSC,
          "Please enter valid IFSC code.", &KycDetails2::ifscCode, nullptr, KYCScreens2::BankDetails, "IFSC/Text"}},
        {"edit_bank_name",
         {"Enter bank name", "Bank Name", "Bank Details", ContentType::Name, Utility::IsValidBannkName,
          "Please enter valid Bank Name.", &KycDetails2::bankName, nullptr, KYCScreens2::BankDetails, "BankName/Text"}},
        {"edit_bank_address",
         {"Enter bank address", "Bank Address", "Bank Details", ContentType::Standard, Utility::IsValidbankAddress,
          "Please enter valid Bank Address.", &KycDetails2::bankAddress, nullptr, KYCScreens2::BankDetails,
          "Bank_Address/Text"}},
        {"change_user_name",
         {"Please enter new user name.", "Enter new username", "Change UserName", ContentType::Name,
          Utility::IsValidUserName, "Please enter valid userName", nullptr, &UpdateProfileData::name,
          KYCScreens2::Details, "UserName/Text"}},
        {"change_email",
         {"Please enter new email id", "Enter new email", "Change Email", ContentType::Email, Utility::IsValidEmailId,
          "Please enter valid Email Id", nullptr, &UpdateProfileData::email, KYCScreens2::Details, "EmailId/Text"}},
        {"change_mobile",
         {"Please enter new Mobile No.", "Enter new mobile no", "Change Mobile No.", ContentType::Integer,
          Utility::IsValidMobileNo, "Please enter valid Mobile No.", nullptr, &UpdateProfileData::mobile,
          KYCScreens2::Details, "PhoneNo/Text"}},
    };
    return entries;
}

const std::map<std::string, ProfileManager::Handler, std::less<>>& ProfileManager::Handlers() {
    // KindOfEvent answers from this same table, so an event added here is both known and
    // dispatched. Where several events share a method, the method tells them apart by the name it
    // is passed. The transparent std::less<> allows the lookup by string_view without building a
    // string.
    static const std::map<std::string, Handler, std::less<>> handlers{
        {"profile", &ProfileManager::OnTab},
        {"transactions", &ProfileManager::OnTab},
        {"kyc", &ProfileManager::OnTab},
        {"support", &ProfileManager::OnTab},
        {"kyc_details", &ProfileManager::OnKycDetails},
        {"back", &ProfileManager::OnBack},
        {"edit_mobile", &ProfileManager::OnEditMobile},
        {"kyc_email", &ProfileManager::OnEditMobile},
        {"kyc_add_mobile", &ProfileManager::OnAddMobile},
        {"show_verify_mobile", &ProfileManager::OnShowVerifyMobile},
        {"resend_otp", &ProfileManager::OnResendOtp},
        {"submit_otp", &ProfileManager::OnSubmitOtp},
        {"kyc_submit_mobile", &ProfileManager::OnSubmitMobile},
        {"kyc_adhar", &ProfileManager::OnKycAdhar},
        {"kyc_pan", &ProfileManager::OnKycPan},
        {"kyc_bank", &ProfileManager::OnKycBank},
        {"edit_adhar_no", &ProfileManager::OnEditField},
        {"edit_pan_no", &ProfileManager::OnEditField},
        {"edit_account_holder_name", &ProfileManager::OnEditField},
        {"edit_account_no", &ProfileManager::OnEditField},
        {"edit_ifsc", &ProfileManager::OnEditField},
        {"edit_bank_name", &ProfileManager::OnEditField},
        {"edit_bank_address", &ProfileManager::OnEditField},
        {"submit_field", &ProfileManager::OnSubmitField},
        {"back_field", &ProfileManager::OnBackField},
        {"choose_adhar_front", &ProfileManager::OnChoosePhoto},
        {"choose_adhar_back", &ProfileManager::OnChoosePhoto},
        {"choose_pan", &ProfileManager::OnChoosePhoto},
        {"submit_adhar_details", &ProfileManager::OnSubmitAdhar},
        {"submit_pan_details", &ProfileManager::OnSubmitPan},
        {"submit_bank_details", &ProfileManager::OnSubmitBank},
        {"change_user_name", &ProfileManager::OnProfileEntry},
        {"change_email", &ProfileManager::OnProfileEntry},
        {"change_mobile", &ProfileManager::OnProfileEntry},
        {"change_photo", &ProfileManager::OnTogglePhotoPopUp},
        {"close_photo", &ProfileManager::OnTogglePhotoPopUp},
        {"update_profile", &ProfileManager::OnUpdateProfile},
        {"change_password", &ProfileManager::OnChangePassword},
        {"cancel_change_password", &ProfileManager::OnCancelChangePassword},
        {"submit_password", &ProfileManager::OnSubmitPassword},
        {"logout", &ProfileManager::OnLogout},
        {"view_stats", &ProfileManager::OnToggleStats},
        {"close_player_stats", &ProfileManager::OnToggleStats},
        {"submit_feedback", &ProfileManager::OnSubmitFeedback},
    };
    return handlers;
}

// One finder goes through all four steps and gathers what is missing, so the text returned names
// every gap at once instead of the first one.
std::string ProfileManager::FindElements() {
    ElementFinder finder(GetNode());
    FindPages(finder);
    FindPanels(finder);
    FindPhotoSlots(finder);
    FindFilledElements(finder);
    return finder.Missing().empty() ? "" : "the profile screen lacks " + finder.Missing();
}

void ProfileManager::FindPages(ElementFinder& finder) {
    // The enum value is the index: ShowScreen and the fill methods reach a tab's button and page
    // by casting ProfileScreens, so both arrays are filled in that order.
    for (int tab = 0; tab < ProfileScreenCount; ++tab) {
        std::string name(ProfileScreenName(static_cast<ProfileScreens>(tab)));
        button[static_cast<std::size_t>(tab)] = finder.FindComponent<platform::Button>("Tabs/" + name, "Button");
        screens[static_cast<std::size_t>(tab)] = finder.Find("Pages/" + name);
    }
    for (int page = 0; page < KycScreenCount; ++page) {
        // KYC pages are stored by their enum value too, which is what KycPage relies on.
        kycScreens[static_cast<std::size_t>(page)] =
            finder.Find("Pages/Kyc/" + std::string(KycScreenName(static_cast<KYCScreens2>(page))));
    }
}

void ProfileManager::FindPanels(ElementFinder& finder) {
    fieldPopUp.Bind(finder, "FieldPopUp");
    playerStats = finder.Find("PlayerStats");
    history = finder.FindComponent<TransactionRecord>("Pages/Transactions/History", "TransactionRecord");
    playerProfileSelectPopUp = finder.Find("PhotoSelectPopUp");
    changePassword = finder.Find("ChangePassword");
    oldPasswordField = finder.FindComponent<platform::InputField>("ChangePassword/Panel/OldPassword", "InputField");
    newPasswordField = finder.FindComponent<platform::InputField>("ChangePassword/Panel/NewPassword", "InputField");
    confirmPasswordField =
        finder.FindComponent<platform::InputField>("ChangePassword/Panel/ConfirmPassword", "InputField");
}

void ProfileManager::FindPhotoSlots(ElementFinder& finder) {
    // Each row ties an image name to its KYC page, its element there, and the two members of
    // KycDetails2 that hold the picture and its address. With the member pointers the same code
    // fills, downloads and stores every photo; another photo needs a row here and its place in the
    // template.
    photoSlots_ = {
        PhotoSlot{AdharFront, KYCScreens2::Adhar, "AdharFront", &KycDetails2::adharFrontImage,
                  &KycDetails2::adharFrontImageURL},
        PhotoSlot{AdharBack, KYCScreens2::Adhar, "AdharBack", &KycDetails2::adharBackImage,
                  &KycDetails2::adharBackImageURL},
        PhotoSlot{PanFront, KYCScreens2::Pan, "PanFront", &KycDetails2::panImage, &KycDetails2::panImageURL},
    };
    for (PhotoSlot& slot : photoSlots_) {
        std::string page = "Pages/Kyc/" + std::string(KycScreenName(slot.page)) + "/" + slot.element;
        slot.photo = finder.FindComponent<platform::Image>(page + "/Mask/Photo", "Image");
        slot.loading = finder.Find(page + "/Mask/Loading");
        // Looked up so that a missing label is reported; FillAdharPage and FillPanPage find it
        // again by path.
        finder.Find(page + "/Label");
    }
}

// The elements the pages are filled through, found once so that a template without one fails to open.
void ProfileManager::FindFilledElements(ElementFinder& finder) {
    for (const auto& [event, entry] : FieldEntries()) {
        // kycField decides where the label is sought: "edit_pan_no" leads to the Pan page's
        // "PanNo/Text" under "Pages/Kyc", while "change_email" leads to
        // "Pages/Profile/EmailId/Text".
        std::string page = entry.kycField ? "Pages/Kyc/" + std::string(KycScreenName(entry.page)) : "Pages/Profile";
        finder.FindComponent<platform::Text>(page + "/" + entry.shownIn, "Text");
    }
    finder.FindComponent<platform::InputField>("Pages/Kyc/EnterMobile/Mobile", "InputField");
    finder.FindComponent<platform::InputField>("Pages/Kyc/MobileOtpVerification/OTP", "InputField");
    finder.FindComponent<platform::InputField>("Pages/Support/Text", "InputField");
    finder.FindComponent<platform::Image>("Pages/Profile/ProfileBg/Mask/Photo", "Image");
    for (const char* row : StatsRows) {
        for (const char* kind : PlayerStatistics::KindNames) {
            // ToggleStats builds the same paths when it fills the panel, for example
            // "PlayerStats/Panel/Online/Quick/Bar", so a renamed row or kind has to change in the
            // template as well.
            std::string line = std::string("PlayerStats/Panel/") + row + "/" + kind;
            finder.FindComponent<platform::Image>(line + "/Bar", "Image");
            finder.FindComponent<platform::Text>(line + "/Text", "Text");
        }
    }
}

void ProfileManager::Awake() {
    ScreenController::Awake();
    instance = this;
    // Pages and pop-ups are closed here whatever the template shows; Start then opens the one tab
    // wanted. The null checks cover a template in which FindElements did not find everything.
    for (platform::Node* page : kycScreens) {
        if (page) page->SetActive(false);
    }
    fieldPopUp.Hide();
    for (platform::Node* panel : {playerStats, playerProfileSelectPopUp, changePassword}) {
        if (panel) panel->SetActive(false);
    }
    if (platform::Node* avatars = GetNode().Find("PhotoSelectPopUp/Panel/Avatars")) {
        // The avatars call back with the screen's node, and the component is found on it at that
        // moment, so no pointer to this object is kept in the avatars.
        AvatarChoice::Wire(*avatars, GetNode(), [](platform::Node& screen, const platform::Image& avatar) {
            if (auto* manager = screen.GetComponent<ProfileManager>()) manager->OnChangeProfileImage(avatar);
        });
    }
}

// The tab to open has to be in screenToOpen_ before this runs; a later choice goes through
// ShowScreen.
void ProfileManager::Start() { Init(screenToOpen_); }

void ProfileManager::OnDestroy() {
    // Stops the photo downloads before the object goes, since DownloadPhoto works on its members
    // when it resumes.
    DestroyAllRunningCoroutines();
    // Cleared only if it still points here, so a newer screen that has registered itself stays
    // reachable.
    if (instance == this) instance = nullptr;
}

// Gives the live record, not a copy, so assignments through it change the game's data at once.
// GlobalGameManager::instance has to exist: neither this nor Progress checks it.
PlayerPersonalDetails& ProfileManager::Player() { return GlobalGameManager::instance->GetPlayerPersonalDetails(); }

PlayerProgressData& ProfileManager::Progress() { return GlobalGameManager::instance->GetPlayerProgressData(); }

KycDetails2& ProfileManager::Kyc() {
    // Creates an empty record on first use, so the pages can be filled and edited before the
    // server has answered. A record may thus exist without having been fetched, which is why
    // ShowScreen asks IsFetched as well.
    if (!kycDetails) kycDetails.emplace();
    return *kycDetails;
}

bool ProfileManager::IsComeFromRedeem() const {
    // The menu is checked here too: callers may use MainMenuController::instance directly once
    // this has returned true.
    return MainMenuController::instance && MainMenuController::instance->isComeFromRedeem;
}

platform::Node* ProfileManager::KycPage(KYCScreens2 kycScreen) const {
    auto index = static_cast<std::size_t>(kycScreen);
    // A value outside the pages gives nullptr instead of reading past the array, and callers treat
    // that as no page.
    return index < kycScreens.size() ? kycScreens[index] : nullptr;
}

platform::InputField* ProfileManager::KycPageField(KYCScreens2 kycScreen, const char* name) const {
    platform::Node* page = KycPage(kycScreen);
    platform::Node* field = page ? page->Find(name) : nullptr;
    // A missing page, a missing node and a node without an input field all end in nullptr, so
    // callers test once.
    return field ? field->GetComponent<platform::InputField>() : nullptr;
}

ButtonEventKind ProfileManager::KindOfEvent(std::string_view eventName) const {
    return Handlers().contains(eventName) ? ButtonEventKind::Handled : ButtonEventKind::Unknown;
}

void ProfileManager::handleEvents(const std::string& eventName) {
    SoundManager::Play(Sounds::Click);
    // The name is looked up once and the member pointer called with it. An unknown event still
    // clicks, then is logged and changes nothing.
    auto found = Handlers().find(eventName);
    if (found == Handlers().end()) {
        platform::LogError("UnHandlled Event found in ProfileManager = " + eventName);
        return;
    }
    (this->*(found->second))(eventName);
}

void ProfileManager::Message(const std::string& messageToShow) {
    if (MainMenuController::instance) MainMenuController::instance->ShowMessage(messageToShow, nullptr, "OK");
}

void ProfileManager::SendRequest(RequestType requestType, const std::string& body, bool withLoadingScreen) {
    if (withLoadingScreen && MainMenuController::instance)
        MainMenuController::instance->ShowScreen(MainMenuScreens::LoadingScreen);
    if (!WebServices::instance) return;
    // Like the screen itself, the component may be gone when the answer arrives. Holding the node
    // by reference, the callback finds the component anew and lets the answer fall if there is
    // none.
    platform::NodeRef screen(GetNode());
    WebServices::instance->SendRequest(
        requestType, body, true, true,
        [screen](RequestType type, const std::string& response, bool isShowErrorMessage, const std::string& error) {
            platform::Node* node = screen.Get();
            auto* manager = node && !node->IsDestroying() ? node->GetComponent<ProfileManager>() : nullptr;
            if (manager) manager->OnServerResponseFound(type, response, isShowErrorMessage, error);
        });
}

// Opening and filling

void ProfileManager::Init(ProfileScreens screenNameToOpen) {
    if (!GlobalGameManager::instance) return;
    const PlayerPersonalDetails& player = Player();
    // The working copy starts as the stored profile. Since OnUpdateProfile sends it whole, fields
    // the player never touches go out with their present values and not empty. Opening again
    // through here drops edits that were not sent.
    updateProfileData.userId = player.userId;
    updateProfileData.name = player.userName;
    updateProfileData.email = player.emailId;
    updateProfileData.mobile = player.mobileNo;
    updateProfileData.country_name = "India";
    FillProfilePage();
    ShowScreen(screenNameToOpen);
}

void ProfileManager::FillProfilePage() {
    platform::Node* page = screens[static_cast<std::size_t>(ProfileScreens::Profile)];
    if (!page) return;
    SetText(*page, "UserName/Text", updateProfileData.name);
    SetText(*page, "EmailId/Text", updateProfileData.email);
    SetText(*page, "PhoneNo/Text", updateProfileData.mobile);
    // The picture may be null; changeProfile then leaves the one from the template.
    changeProfile(GlobalGameManager::userProfileSprite);
}

void ProfileManager::ShowScreen(ProfileScreens profileScreen) {
    // Every tab is closed and unmarked before the wanted one opens, so two pages never show
    // together whichever was open before.
    for (std::size_t tab = 0; tab < screens.size(); ++tab) {
        if (screens[tab]) screens[tab]->SetActive(false);
        MarkTab(tab, false);
    }
    fieldPopUp.Hide();
    auto index = static_cast<std::size_t>(profileScreen);
    // An index out of range stops after the closing, which leaves no tab open and currentScreen_
    // unchanged.
    if (index >= screens.size()) return;
    currentScreen_ = profileScreen;
    if (screens[index]) screens[index]->SetActive(true);
    MarkTab(index, true);
    if (profileScreen != ProfileScreens::Kyc) {
        // The KYC argument is a filler: UpdateScreenData looks at it for the Kyc tab alone.
        UpdateScreenData(profileScreen, KYCScreens2::Details);
        return;
    }
    MainMenuController* menu = MainMenuController::instance;
    // When the bank page was asked for, the details are fetched even if they are already here,
    // because it is OnKycDetailsAnswer that opens that page and then resets the wish.
    bool bankPageAsked = menu && menu->defaultKycScreen == KYCScreens2::BankDetails;
    if (!bankPageAsked && kycDetails && kycDetails->IsFetched()) {
        ShowKYCScreen(KYCScreens2::Details);
        return;
    }
    // No KYC page is chosen yet; OnKycDetailsAnswer does that once the record is in.
    SendRequest(RequestType::GetKycDetails, platform::WriteJson(platform::Json{{"userId", Player().userId}}), true);
}

// The open tab's button does not press again, and its "Selected" picture marks it.
void ProfileManager::MarkTab(std::size_t tab, bool isOpen) {
    platform::Button* tabButton = button[tab];
    if (!tabButton) return;
    tabButton->SetInteractable(!isOpen);
    if (platform::Node* selected = tabButton->GetNode().Find("Selected")) selected->SetActive(isOpen);
}

void ProfileManager::ShowKYCScreen(KYCScreens2 kycScreen) {
    for (platform::Node* page : kycScreens) {
        if (page) page->SetActive(false);
    }
    // The other pages are closed by now, so an unknown page leaves the KYC tab empty and
    // currentKycScreen_ as it was.
    platform::Node* page = KycPage(kycScreen);
    if (!page) return;
    page->SetActive(true);
    currentKycScreen_ = kycScreen;
    // Filled from kycDetails at every opening, so a page shows edits and answers that came in
    // while it was closed.
    UpdateScreenData(ProfileScreens::Kyc, kycScreen);
}

void ProfileManager::UpdateScreenData(ProfileScreens profileScreen, KYCScreens2 kycScreenName) {
    if (profileScreen == ProfileScreens::Transactions) {
        // The history starts again from its first page each time the tab opens.
        if (history) history->ShowFirstPage();
        return;
    }
    if (profileScreen == ProfileScreens::Support) {
        if (platform::Node* page = screens[static_cast<std::size_t>(ProfileScreens::Support)]) {
            if (platform::Node* text = page->Find("Text")) {
                // The feedback text is emptied on opening, so a draft does not survive a change of
                // tab.
                if (auto* field = text->GetComponent<platform::InputField>()) field->SetText("");
            }
        }
        return;
    }
    if (profileScreen != ProfileScreens::Kyc) return;
    platform::Node* page = KycPage(kycScreenName);
    if (!page) return;
    switch (kycScreenName) {
        case KYCScreens2::Details: FillDetailsPage(*page); break;
        case KYCScreens2::Adhar: FillAdharPage(*page); break;
        case KYCScreens2::Pan: FillPanPage(*page); break;
        case KYCScreens2::BankDetails: FillBankPage(*page); break;
        // The mobile and OTP pages show no stored values and need no filling.
        default: break;
    }
}

void ProfileManager::FillDetailsPage(platform::Node& page) {
    const KycDetails2& kyc = Kyc();
    SetText(page, "MobileNo/TextBg/Text", Player().mobileNo);
    SetText(page, "Document/Adhar/TextBg/Text", kyc.adharNo);
    SetText(page, "Document/Pan/TextBg/Text", kyc.panNo);
    SetText(page, "BankDetails/TextBg/Text", kyc.bankName);
    SetStatus(page, "MobileNo/Status", kyc.mobileStatus, kyc.isMobileVerified ? Green : Yellow);
    // The order decides when the two documents differ: a verified one makes the status green
    // before any rejection is looked at. With neither verified, an Adhar status of "Pending" and a
    // Pan status of "Rejected" shows the Pan text in red. Yellow is left for what is neither.
    if (kyc.isPanVerified || kyc.isAdharVerified) {
        SetStatus(page, "Document/Status", kyc.adharStatus, Green);
    } else if (Contains(kyc.adharStatus, "Rejected")) {
        SetStatus(page, "Document/Status", kyc.adharStatus, Red);
    } else if (Contains(kyc.panStatus, "Rejected")) {
        SetStatus(page, "Document/Status", kyc.panStatus, Red);
    } else {
        SetStatus(page, "Document/Status", kyc.adharStatus, Yellow);
    }
    // The bank has no flag of its own here; its colour is read out of the status text by
    // ItemColour.
    SetStatus(page, "BankDetails/Status", kyc.bankStatus, ItemColour(kyc.bankStatus));
}

void ProfileManager::FillAdharPage(platform::Node& page) {
    const KycDetails2& kyc = Kyc();
    SetText(page, "AdharNo/Text", kyc.adharNo);
    SetText(page, "AdharFront/Label", "Adhar Front (max size 500kb)");
    SetText(page, "AdharBack/Label", "Adhar Back (max size 500kb)");
    // The status takes the first line and the reason for a rejection the second, which is blank
    // when there is none.
    SetText(page, "Desc", "Status : " + kyc.adharStatus + "\n" + kyc.adharRejectionMessage);
    // SlotNamed is dereferenced unchecked: FindPhotoSlots puts a row with this name into the
    // table, and so it does for AdharBack and PanFront.
    FillPhotoSlot(*SlotNamed(AdharFront));
    FillPhotoSlot(*SlotNamed(AdharBack));
}

void ProfileManager::FillPanPage(platform::Node& page) {
    const KycDetails2& kyc = Kyc();
    SetText(page, "PanNo/Text", kyc.panNo);
    SetText(page, "PanFront/Label", "Pan Front (max size 500kb)");
    SetText(page, "Desc", "Status : " + kyc.panStatus + "\n" + kyc.panRejectionMessage);
    FillPhotoSlot(*SlotNamed(PanFront));
}

void ProfileManager::FillBankPage(platform::Node& page) {
    const KycDetails2& kyc = Kyc();
    SetText(page, "Desc", "Status : " + kyc.bankStatus + "\n" + kyc.bankRejectionMessage);
    SetText(page, "AccountHolderName/Text", kyc.accountHolderName);
    SetText(page, "AccountNo/Text", kyc.accountNo);
    SetText(page, "IFSC/Text", kyc.ifscCode);
    SetText(page, "BankName/Text", kyc.bankName);
    SetText(page, "Bank_Address/Text", kyc.bankAddress);
}

// A slot shows the stored photo once it is on the device. Until then its "Loading" element shows while the
// photo is on its way; a download that failed is tried again the next time the page opens, and meanwhile
// the player may pick another photo instead of waiting for one that does not come.
void ProfileManager::FillPhotoSlot(PhotoSlot& slot) {
    const KycDetails2& kyc = Kyc();
    const platform::PictureRef& stored = kyc.*slot.picture;
    if (stored) {
        if (slot.photo) slot.photo->SetPicture(stored);
        if (slot.loading) slot.loading->SetActive(false);
        return;
    }
    // Without an address there is nothing to fetch, and the slot is left as it is. A photo the
    // player has picked but not yet sent therefore stays visible when he comes back to the page.
    if ((kyc.*slot.address).empty()) return;
    StartDownload(slot);
    // StartDownload may not have begun one, for instance without internet; the id is then 0 and
    // the loading element is hidden. That matters beyond the looks, because IsSlotLoading reads
    // this element when a document is submitted.
    if (slot.loading) slot.loading->SetActive(slot.download != 0);
}

ProfileManager::PhotoSlot* ProfileManager::SlotNamed(std::string_view imageName) {
    for (PhotoSlot& slot : photoSlots_) {
        if (imageName == slot.imageName) return &slot;
    }
    return nullptr;
}

bool ProfileManager::IsSlotLoading(const PhotoSlot& slot) const { return slot.loading && slot.loading->IsActiveSelf(); }

bool ProfileManager::IsDownloading(const std::string& imageName) const {
    for (const PhotoSlot& slot : photoSlots_) {
        if (imageName == slot.imageName) return slot.download != 0;
    }
    return false;
}

// Downloads of the stored photos: routines of this screen, so they end with it.

void ProfileManager::StartDownloads() {
    for (PhotoSlot& slot : photoSlots_) {
        // A photo already in the record is not fetched again, and a slot without an address is
        // passed over.
        if (!(Kyc().*slot.picture) && !(Kyc().*slot.address).empty()) StartDownload(slot);
    }
}

void ProfileManager::StartDownload(PhotoSlot& slot) {
    // The id doubles as the busy flag, 0 meaning none. StartDownloads and the opening of a page
    // can both ask for the same photo, and the second request ends here.
    if (slot.download != 0) return;
    if (!WebServices::instance || !WebServices::instance->IsInternetAvailable()) return;
    slot.download = GetNode().StartRoutine(DownloadPhoto(Kyc().*slot.address, slot.imageName));
}

// Both arguments are taken by value because the routine goes on after its caller has returned: a
// reference to the address would point into a KYC record that may have been replaced meanwhile.
// The slot is found again by name after the wait.
platform::Routine ProfileManager::DownloadPhoto(std::string address, std::string imageName) {
    platform::HttpRequest request;
    request.url = std::move(address);
    request.timeLimitSeconds = WebServices::instance->Settings().pictureTimeLimitSeconds;
    platform::PictureDownload download = co_await WebServices::instance->Http().FetchPicture(request, imageName);
    if (!download.error.empty()) platform::LogDebug("KYC photo " + imageName + " not downloaded: " + download.error);
    // The id is cleared after a failure as well; otherwise StartDownload would see the slot as
    // busy and the photo would not be tried again.
    if (PhotoSlot* slot = SlotNamed(imageName)) slot->download = 0;
    OnImageDownloadComplete(download.picture, imageName);
}

void ProfileManager::DestroyAllRunningCoroutines() {
    for (PhotoSlot& slot : photoSlots_) {
        // Stopping goes by the id, which is then cleared so that a new download can start in the
        // slot.
        if (slot.download != 0) GetNode().StopRoutine(slot.download);
        slot.download = 0;
    }
}

void ProfileManager::OnImageDownloadComplete(platform::PictureRef picture, const std::string& imageName) {
    PhotoSlot* slot = SlotNamed(imageName);
    if (!slot) return;
    // The loading sign goes even when no picture came, which frees the slot for a photo picked by
    // the player.
    if (slot->loading) slot->loading->SetActive(false);
    if (!picture) return;
    // The record gets its own reference first; the line below moves picture away. From now on
    // FillPhotoSlot finds the photo stored and asks for no download.
    Kyc().*slot->picture = picture;
    if (slot->photo) slot->photo->SetPicture(std::move(picture));
}

// Picking a photo

void ProfileManager::LoadImageFromGallary(const std::string& imageName) {
    // The picker's callback delivers only a picture, so the slot it is meant for is remembered
    // here. Choosing for another slot before the picture arrives redirects it to that one.
    loadingImageName = imageName;
    NativeFunctionalityIntegration* native = NativeFunctionalityIntegration::SharedInstance();
    if (!native) return;
    platform::NodeRef screen(GetNode());
    // The picture can come much later, after the screen has closed; it is then dropped because the
    // reference no longer leads to a ProfileManager.
    native->LoadImageFromGallary([screen](platform::PictureRef picture) {
        platform::Node* node = screen.Get();
        if (auto* manager = node ? node->GetComponent<ProfileManager>() : nullptr)
            manager->OnImageLoadedSuccessfully(std::move(picture));
    });
}

void ProfileManager::OnImageLoadedSuccessfully(platform::PictureRef picture) {
    if (!picture) return;
    PhotoSlot* slot = SlotNamed(loadingImageName);
    // The picked photo goes on the page and not into kycDetails. Submitting reads it from there,
    // and OnKycStored puts it into the record once accepted. Until then, reopening the page with
    // an older stored photo shows the older one again.
    if (slot && slot->photo) slot->photo->SetPicture(std::move(picture));
}

void ProfileManager::OnChoosePhoto(const std::string& eventName) {
    if (eventName == "choose_adhar_front") LoadImageFromGallary(AdharFront);
    if (eventName == "choose_adhar_back") LoadImageFromGallary(AdharBack);
    if (eventName == "choose_pan") LoadImageFromGallary(PanFront);
}

// KYC events

void ProfileManager::OnTab(const std::string& eventName) {
    if (eventName == "profile") ShowScreen(ProfileScreens::Profile);
    if (eventName == "transactions") ShowScreen(ProfileScreens::Transactions);
    if (eventName == "kyc") ShowScreen(ProfileScreens::Kyc);
    if (eventName == "support") ShowScreen(ProfileScreens::Support);
}

void ProfileManager::OnKycDetails(const std::string&) {
    // A player sent here from the redeem screen goes back to it instead of to the KYC overview.
    if (IsComeFromRedeem()) {
        MainMenuController::instance->ShowScreen(MainMenuScreens::RedeemAmount);
        return;
    }
    ShowKYCScreen(KYCScreens2::Details);
}

void ProfileManager::OnBack(const std::string&) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu) return;
    if (menu->isComeFromRedeem) {
        menu->ShowScreen(MainMenuScreens::RedeemAmount);
        return;
    }
    menu->ShowScreen(MainMenuScreens::MainMenu);
    // Resets the wished KYC page on leaving, so that a request for the bank page does not carry
    // over to the next visit.
    menu->SetKycScreen(KYCScreens2::Details);
}

void ProfileManager::OnEditMobile(const std::string&) { ShowKYCScreen(KYCScreens2::MobileChangeOrVerify); }

void ProfileManager::OnAddMobile(const std::string&) { ShowKYCScreen(KYCScreens2::EnterMobile); }

void ProfileManager::OnShowVerifyMobile(const std::string&) {
    const std::string& mobileNo = Player().mobileNo;
    if (mobileNo.empty()) {
        Message("Please add mobile number to verify it.");
        return;
    }
    if (Kyc().isMobileVerified) {
        Message("Your mobile number already verified.");
        return;
    }
    // The OTP page opens at once, without waiting for the answer; OnResendOtpAnswer shows it again
    // and adds the server's message. An empty or already verified number has returned before an
    // OTP is asked for.
    ReSendOtp(mobileNo);
    ShowKYCScreen(KYCScreens2::MobileOtpVerification);
}

void ProfileManager::ReSendOtp(const std::string& mobile) {
    SendRequest(RequestType::ResendOtp, AccountRequests::MobileBody(mobile), false);
}

void ProfileManager::OnResendOtp(const std::string&) { ReSendOtp(Player().mobileNo); }

void ProfileManager::OnSubmitOtp(const std::string&) {
    platform::InputField* field = KycPageField(KYCScreens2::MobileOtpVerification, "OTP");
    std::string otp = field ? field->GetText() : "";
    if (otp.empty()) {
        Message("Please enter valid OTP");
        return;
    }
    // The OTP is checked against the number in the player's record. For a changed number that is
    // already the new one, because OnOtpSentToNewMobile writes it there before the OTP can be
    // entered.
    SendRequest(RequestType::OtpVerification, platform::WriteJson(AccountRequests::OtpBody(Player().mobileNo, otp)),
                true);
}

// The new number waits in changedMobileNumber: the player's record takes it only once the service has sent
// it an OTP, so a refused number never becomes the one the game logs in with.
void ProfileManager::OnSubmitMobile(const std::string&) {
    platform::InputField* field = KycPageField(KYCScreens2::EnterMobile, "Mobile");
    std::string mobile = field ? field->GetText() : "";
    if (!Utility::IsValidMobileNo(mobile)) {
        Message("Please enter valid mobile number.");
        return;
    }
    changedMobileNumber = mobile;
    AddKycData body = KycSubmission::Mobile(Player().userId, mobile);
    SendRequest(RequestType::SetKycDetails, platform::WriteJson(body.ToJson()), true);
}

void ProfileManager::OnKycAdhar(const std::string&) {
    // The two flags are swapped in OnKycPan: the first belongs to the document being opened, the
    // second to the other one.
    OpenDocumentPage(KYCScreens2::Adhar, Kyc().isAdharVerified, Kyc().isPanVerified,
                     "Your adhar is already verified are you sure you wants to update your adhar details?",
                     "You have already submited your pan details you cannot upload multiple documents");
}

void ProfileManager::OnKycPan(const std::string&) {
    OpenDocumentPage(KYCScreens2::Pan, Kyc().isPanVerified, Kyc().isAdharVerified,
                     "Your pan is already verified are you sure you wants to update your pan details?",
                     "You have already submited your adhar details you cannot upload multiple documents");
}

// One identity document only: a verified one is replaced after the player confirms, and the other kind is
// locked once one is verified.
void ProfileManager::OpenDocumentPage(KYCScreens2 page, bool isVerified, bool isOtherVerified, const char* confirmation,
                                      const char* locked) {
    MainMenuController* menu = MainMenuController::instance;
    // The page's own document is looked at first, so if both were verified the player would get
    // the question and not the refusal.
    if (isVerified) {
        if (!menu) return;
        menu->ShowMessage(
            confirmation,
            [screen = platform::NodeRef(GetNode()), page] {
                // The player may answer after this screen has gone, so the page opens only if the
                // component is still found through the reference.
                if (auto* manager = screen ? screen.Get()->GetComponent<ProfileManager>() : nullptr)
                    manager->ShowKYCScreen(page);
            },
            nullptr, "Yes", "No");
        return;
    }
    if (isOtherVerified) {
        Message(locked);
        return;
    }
    ShowKYCScreen(page);
}

void ProfileManager::OnKycBank(const std::string&) { ShowKYCScreen(KYCScreens2::BankDetails); }

void ProfileManager::ToggleFieldPopUp(bool isShow, const std::string& desc, const std::string& placeholder,
                                      const std::string& heading, platform::ContentType contentType,
                                      std::function<void()> callBackMethod) {
    fieldPopUp.Toggle(isShow, desc, placeholder, heading, contentType, std::move(callBackMethod));
}

void ProfileManager::OnEditField(const std::string& eventName) {
    // The reference is captured by the callback and stays good because the entries are static. The
    // callback runs when the typed text is submitted, not now.
    const FieldEntry& entry = FieldEntries().at(eventName);
    ToggleFieldPopUp(true, entry.desc, entry.placeholder, entry.heading, entry.content,
                     [this, &entry] { AcceptKycField(entry); });
}

// A KYC field is checked while its pop-up stays open, so the player corrects what he typed.
void ProfileManager::AcceptKycField(const FieldEntry& entry) {
    std::string typed = fieldPopUp.TypedText();
    if (!entry.validator(typed)) {
        Message(entry.failureMessage);
        return;
    }
    fieldPopUp.Hide();
    // Changes the local record and the label only. The server gets the value when the player
    // submits the whole page, and fetching the KYC details again replaces it.
    Kyc().*entry.kycField = typed;
    if (platform::Node* page = KycPage(entry.page)) SetText(*page, entry.shownIn, typed);
}

void ProfileManager::OnSubmitField(const std::string&) { fieldPopUp.Submit(); }

void ProfileManager::OnBackField(const std::string&) { fieldPopUp.Hide(); }

void ProfileManager::OnSubmitAdhar(const std::string&) {
    const PhotoSlot& front = *SlotNamed(AdharFront);
    const PhotoSlot& back = *SlotNamed(AdharBack);
    // Each side is passed as the picture now on the page and whether it is still loading, so the
    // check sees a freshly picked photo as well as a stored one. The outcome holds either a body
    // to send or the message that says why not.
    KycSubmission::Outcome outcome =
        KycSubmission::Adhar(Kyc(), {Player().userId, Player().mobileNo},
                             {front.photo ? front.photo->GetPicture() : nullptr, IsSlotLoading(front)},
                             {back.photo ? back.photo->GetPicture() : nullptr, IsSlotLoading(back)});
    if (!outcome.body) {
        Message(outcome.message);
        return;
    }
    SendRequest(RequestType::SetKycDetails, platform::WriteJson(outcome.body->ToJson()), true);
}

void ProfileManager::OnSubmitPan(const std::string&) {
    const PhotoSlot& front = *SlotNamed(PanFront);
    // Pan goes the same way as Adhar with its single photo.
    KycSubmission::Outcome outcome =
        KycSubmission::Pan(Kyc(), {Player().userId, Player().mobileNo},
                           {front.photo ? front.photo->GetPicture() : nullptr, IsSlotLoading(front)});
    if (!outcome.body) {
        Message(outcome.message);
        return;
    }
    SendRequest(RequestType::SetKycDetails, platform::WriteJson(outcome.body->ToJson()), true);
}

void ProfileManager::OnSubmitBank(const std::string&) {
    // Bank details have no photo; everything comes from the record that AcceptKycField has filled.
    KycSubmission::Outcome outcome = KycSubmission::Bank(Kyc(), {Player().userId, Player().mobileNo});
    if (!outcome.body) {
        Message(outcome.message);
        return;
    }
    SendRequest(RequestType::SetKycDetails, platform::WriteJson(outcome.body->ToJson()), true);
}

// Profile and support events

void ProfileManager::OnProfileEntry(const std::string& eventName) {
    const FieldEntry& entry = FieldEntries().at(eventName);
    ToggleFieldPopUp(true, entry.desc, entry.placeholder, entry.heading, entry.content,
                     [this, &entry] { AcceptProfileField(entry); });
}

// A profile field closes its pop-up first; a refused value is told and changes nothing.
void ProfileManager::AcceptProfileField(const FieldEntry& entry) {
    std::string typed = fieldPopUp.TypedText();
    fieldPopUp.Hide();
    if (!entry.validator(typed)) {
        Message(entry.failureMessage);
        return;
    }
    // Goes into the working copy and the label. The player's record stays as it is until
    // OnUpdateProfileAnswer reports success, so leaving without an update changes nothing.
    updateProfileData.*entry.profileField = typed;
    if (platform::Node* page = screens[static_cast<std::size_t>(ProfileScreens::Profile)])
        SetText(*page, entry.shownIn, typed);
}

void ProfileManager::OnTogglePhotoPopUp(const std::string& eventName) {
    // "change_photo" opens the pop-up; the other event routed here, "close_photo", closes it.
    if (playerProfileSelectPopUp) playerProfileSelectPopUp->SetActive(eventName == "change_photo");
}

void ProfileManager::OnChangeProfileImage(const platform::Image& choosenProfile) {
    SoundManager::Play(Sounds::Click);
    changeProfile(choosenProfile.GetPicture());
    // The choice is only remembered. It becomes the player's picture in OnUpdateProfileAnswer, so
    // an avatar picked without an update afterwards is seen on this page alone.
    selectedSprite = choosenProfile.GetPicture();
    if (playerProfileSelectPopUp) playerProfileSelectPopUp->SetActive(false);
}

void ProfileManager::changeProfile(platform::PictureRef picture) {
    platform::Node* page = screens[static_cast<std::size_t>(ProfileScreens::Profile)];
    platform::Node* photo = page ? page->Find("ProfileBg/Mask/Photo") : nullptr;
    auto* image = photo ? photo->GetComponent<platform::Image>() : nullptr;
    // A null picture is ignored, so the present photo is never replaced by nothing. Init counts on
    // this when no picture is stored.
    if (image && picture) image->SetPicture(std::move(picture));
}

void ProfileManager::OnUpdateProfile(const std::string&) {
    // Sends the whole working copy, changed fields and unchanged ones alike.
    SendRequest(RequestType::UpdateProfile, platform::WriteJson(updateProfileData.ToJson()), true);
}

void ProfileManager::OnChangePassword(const std::string&) {
    LoginType loginType = Player().loginType;
    // Only a custom login has a password to change here; for the others the message names the
    // login used.
    if (loginType != LoginType::custom) {
        Message("You have login with " + std::string(LoginTypeName(loginType)) + " you cannot change your password");
        return;
    }
    // Emptied at every opening, so passwords typed before a cancel do not come back.
    for (platform::InputField* field : {oldPasswordField, newPasswordField, confirmPasswordField}) {
        if (field) field->SetText("");
    }
    if (changePassword) changePassword->SetActive(true);
}

void ProfileManager::OnCancelChangePassword(const std::string&) {
    if (changePassword) changePassword->SetActive(false);
}

void ProfileManager::OnSubmitPassword(const std::string&) {
    // The values are copied before the checks and kept in a member, because OnChangePasswordAnswer
    // stores the new password from there and not from the fields. A field that is missing counts
    // as empty text.
    changePasswordData.userId = Player().userId;
    changePasswordData.oldPassword = oldPasswordField ? oldPasswordField->GetText() : "";
    changePasswordData.newPassword = newPasswordField ? newPasswordField->GetText() : "";
    changePasswordData.confirmPassword = confirmPasswordField ? confirmPasswordField->GetText() : "";
    if (!Utility::IsValidPassword(changePasswordData.oldPassword) ||
        !Utility::IsValidPassword(changePasswordData.newPassword)) {
        Message("Password must contains atleast 3 characters");
        return;
    }
    // The new password is compared with its confirmation; the old one takes no part in this test.
    if (changePasswordData.newPassword != changePasswordData.confirmPassword) {
        Message("old and new password does not matched.");
        return;
    }
    SendRequest(RequestType::ChangePassword, platform::WriteJson(changePasswordData.ToJson()), true);
}

void ProfileManager::OnLogout(const std::string&) {
    MainMenuController* menu = MainMenuController::instance;
    if (!menu) return;
    menu->ShowMessage(
        "Are you sure you want to logout",
        [] {
            // Nothing is captured, and both singletons are looked up when the player says yes, so
            // the question may outlast this screen. LogOut runs before the main menu opens.
            if (GlobalGameManager::instance) GlobalGameManager::instance->LogOut();
            if (MainMenuController::instance) MainMenuController::instance->ShowScreen(MainMenuScreens::MainMenu);
        },
        nullptr, "Yes", "No");
}

void ProfileManager::OnToggleStats(const std::string& eventName) { ToggleStats(eventName == "view_stats"); }

void ProfileManager::ToggleStats(bool isShow) {
    if (!playerStats) return;
    playerStats->SetActive(isShow);
    if (!isShow) return;
    // The same index picks the row's name and the mode's counters, so StatsRows has to keep the
    // order of winMatches. The lines are worked out at each opening and show the counters as they
    // are then.
    for (std::size_t mode = 0; mode < StatsRows.size(); ++mode) {
        for (std::size_t kind = 0; kind < PlayerStatistics::KindNames.size(); ++kind) {
            PlayerStatistics::Line line =
                PlayerStatistics::LineOf(static_cast<PlayerStatistics::Kind>(kind), Progress().winMatches[mode]);
            std::string element = std::string("Panel/") + StatsRows[mode] + "/" + PlayerStatistics::KindNames[kind];
            if (platform::Node* bar = playerStats->Find(element + "/Bar")) {
                // Starts the bar at zero for the animation; reopening the panel would otherwise
                // continue from the last fill. The target is the ratio between 0 and 1, so 3 wins
                // in 4 matches fill three quarters.
                if (auto* image = bar->GetComponent<platform::Image>()) image->SetFillAmount(0);
                platform::FillTo(*bar, line.ratio, StatsFillSeconds);
            }
            if (platform::Node* text = playerStats->Find(element + "/Text")) {
                if (auto* label = text->GetComponent<platform::Text>()) SetTextOfTogglePopUp(*label, line.text);
            }
        }
    }
}

void ProfileManager::SetTextOfTogglePopUp(platform::Text& txtObj, const std::string& messageToShow) {
    txtObj.SetText(messageToShow);
}

// The transactions tab leads to the transaction history, page by page.
void ProfileManager::OnSubmitFeedback(const std::string&) {
    platform::Node* page = screens[static_cast<std::size_t>(ProfileScreens::Support)];
    platform::Node* node = page ? page->Find("Text") : nullptr;
    auto* field = node ? node->GetComponent<platform::InputField>() : nullptr;
    std::string text = field ? field->GetText() : "";
    // A missing field also gives empty text and returns here, which is why field can be used
    // without a check at the end.
    if (text.empty()) {
        Message("Please write your queries or ideas.");
        return;
    }
    SubmitFeedBackData feedback{Player().userId, std::nullopt, text};
    SendRequest(RequestType::Report, platform::WriteJson(feedback.ToJson()), false);
    // Cleared on sending, not on the answer, so the same text is not sent twice by a second press;
    // after a failed request the player has to write it again.
    field->SetText("");
}

// Answers

void ProfileManager::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                           bool isShowErrorMessage, const std::string& errorMessage) {
    MainMenuController* menu = MainMenuController::instance;
    // With errors to be shown, either an error text or an empty body ends the matter here, and no
    // handler sees the answer. NoAnswer is the text when the error gives none.
    if (isShowErrorMessage && (!errorMessage.empty() || serverResponse.empty())) {
        if (menu) menu->DestroyScreen(MainMenuScreens::LoadingScreen);
        Message(errorMessage.empty() ? NoAnswer : errorMessage);
        return;
    }
    // Taken down before the handlers run, since several of them show a message or switch to
    // another screen.
    if (menu) menu->DestroyScreen(MainMenuScreens::LoadingScreen);
    switch (requestType) {
        case RequestType::GetKycDetails: OnKycDetailsAnswer(serverResponse); break;
        case RequestType::SetKycDetails: OnSetKycAnswer(serverResponse); break;
        case RequestType::OtpVerification: OnOtpVerificationAnswer(serverResponse); break;
        case RequestType::ResendOtp: OnResendOtpAnswer(serverResponse); break;
        case RequestType::UpdateProfile: OnUpdateProfileAnswer(serverResponse); break;
        case RequestType::ChangePassword: OnChangePasswordAnswer(serverResponse); break;
        case RequestType::Report: OnReportAnswer(serverResponse); break;
        default:
            platform::LogError("unhandled server response found = " + std::string(RequestTypeName(requestType)));
            break;
    }
}

void ProfileManager::OnKycDetailsAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    // This answer has its text under "msg", whereas the other handlers read "message".
    if (IntegerMember(answer.value, "success") != 1) {
        Message(MemberTextOr(answer.value, "msg"));
        return;
    }
    std::optional<KycDetails2> details = KycDetails2::FromAnswer(answer.value, Player());
    if (!details) return;
    // Must come before the new record is put in: a download started for the old one would
    // otherwise finish later and write its photo into the new record. It also sets the ids to 0,
    // without which StartDownloads would start nothing for a busy slot.
    DestroyAllRunningCoroutines();
    // Replaces the whole record, including fields typed but not submitted.
    kycDetails = std::move(details);
    GlobalGameManager::instance->SetPlayerPersonalDetails(Player());
    StartDownloads();
    MainMenuController* menu = MainMenuController::instance;
    if (menu && menu->defaultKycScreen == KYCScreens2::BankDetails) {
        // The wish for the bank page is good for one time: it is reset right after the page opens,
        // and the next visit starts at the overview.
        ShowKYCScreen(KYCScreens2::BankDetails);
        menu->SetKycScreen(KYCScreens2::Details);
        return;
    }
    ShowKYCScreen(KYCScreens2::Details);
}

void ProfileManager::OnSetKycAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    std::optional<std::int64_t> success = IntegerMember(answer.value, "success");
    std::string message = MemberTextOr(answer.value, "message");
    // With "status" not true, code 6 shows the server's own message and empties the number field
    // for another entry; any other code gives the general text. With "status" true, 1 means the
    // details are stored, and 4 together with the OTP text means a new number is to be verified.
    // Other combinations do nothing.
    if (!IsStatusTrue(answer.value)) {
        if (success != 6) {
            Message("Something went wrong.");
            return;
        }
        Message(message);
        ClearNewMobileField();
        return;
    }
    if (success == 1) OnKycStored();
    if (success == 4 && Contains(message, OtpSentByService)) OnOtpSentToNewMobile();
}

void ProfileManager::OnKycStored() {
    // The pictures now on the pages become the stored ones, for all slots and not just those of
    // the document sent. This is how a picked photo enters the record without being downloaded
    // again.
    for (PhotoSlot& slot : photoSlots_) Kyc().*slot.picture = slot.photo ? slot.photo->GetPicture() : nullptr;
    if (IsComeFromRedeem()) {
        MainMenuController::instance->ShowScreen(MainMenuScreens::RedeemAmount);
        return;
    }
    // The overview is filled from the local record, without asking the server for it again.
    ShowKYCScreen(KYCScreens2::Details);
}

// The service has moved the account to the new number, which counts as verified only once its OTP is back.
void ProfileManager::OnOtpSentToNewMobile() {
    Message("Please enter OTP sent to your mail id.");
    ShowKYCScreen(KYCScreens2::MobileOtpVerification);
    // changedMobileNumber was set by OnSubmitMobile. From here on the OTP check and a resend use
    // the new number, as both read it from the player's record.
    Player().mobileNo = changedMobileNumber;
    GlobalGameManager::instance->SetPlayerPersonalDetails(Player());
    // Has to be reset, or OnShowVerifyMobile would refuse to send an OTP because the former number
    // was verified.
    Kyc().isMobileVerified = false;
    Kyc().mobileStatus = "Pending";
    ClearNewMobileField();
}

void ProfileManager::ClearNewMobileField() {
    if (platform::InputField* mobile = KycPageField(KYCScreens2::EnterMobile, "Mobile")) mobile->SetText("");
}

void ProfileManager::OnOtpVerificationAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    if (IntegerMember(answer.value, "success") != 1) {
        Message(MemberTextOr(answer.value, "message"));
        return;
    }
    // The record is updated here instead of being fetched again, and before the overview opens, so
    // that it already shows the green status.
    Kyc().isMobileVerified = true;
    Kyc().mobileStatus = "Verified";
    ShowKYCScreen(KYCScreens2::Details);
}

void ProfileManager::OnResendOtpAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    // The OTP page opens whatever "success" says; the server's message tells the player whether a
    // new OTP is on its way.
    ShowKYCScreen(KYCScreens2::MobileOtpVerification);
    Message(MemberTextOr(answer.value, "message"));
}

void ProfileManager::OnUpdateProfileAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    Message(MemberTextOr(answer.value, "message"));
    // The message above is shown for refusals too. Without a success of 1 the working copy keeps
    // its edits, so the player can correct them and send again.
    if (IntegerMember(answer.value, "success") != 1) return;
    PlayerPersonalDetails& player = Player();
    player.emailId = updateProfileData.email;
    player.userName = updateProfileData.name;
    player.mobileNo = updateProfileData.mobile;
    // Null means that no avatar was picked on this visit, and the present picture and its name
    // stay. Otherwise both change together, so the stored name matches what is shown.
    if (selectedSprite) {
        GlobalGameManager::userProfileSprite = selectedSprite;
        Progress().profilePicture = AvatarChoice::NameOf(selectedSprite);
    }
    GlobalGameManager::instance->SetPlayerPersonalDetails(player);
    GlobalGameManager::instance->SetPlayerProgressData(nullptr, true);
}

void ProfileManager::OnChangePasswordAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    Message(MemberTextOr(answer.value, "message"));
    if (IntegerMember(answer.value, "success") != 1) return;
    // Taken from the copy that was sent, so it is right even if the fields have been edited or
    // emptied since. On a refusal the code returns above, and the pop-up stays open.
    Player().password = changePasswordData.newPassword;
    GlobalGameManager::instance->SetPlayerPersonalDetails(Player());
    if (changePassword) changePassword->SetActive(false);
}

void ProfileManager::OnReportAnswer(const std::string& serverResponse) {
    platform::JsonResult answer = platform::ParseJson(serverResponse);
    if (!answer.ok()) return;
    // Feedback reports success with 2, unlike the 1 of the other requests; any other value shows
    // the server's message.
    if (IntegerMember(answer.value, "success") == 2) {
        Message("Thank you for submiting your feedback.");
        return;
    }
    Message(MemberTextOr(answer.value, "message"));
}
