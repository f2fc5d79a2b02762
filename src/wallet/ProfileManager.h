#pragma once

#include "core/PlayerPersonalDetails.h"
#include "core/PlayerProgressData.h"
#include "core/RequestType.h"
#include "platform/Button.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/Picture.h"
#include "platform/Routine.h"
#include "screens/ScreenController.h"
#include "screens/ScreenEnums.h"
#include "wallet/ChangePasswordData.h"
#include "wallet/FieldEntryPopUp.h"
#include "wallet/KycDetails2.h"
#include "wallet/UpdateProfileData.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class ElementFinder;
class TransactionRecord;

// The tabbed profile screen: the profile tab (name, e-mail and mobile edits, picture, statistics, password
// change, log-out), the transactions tab, the KYC tab with its seven pages, and the support tab with the
// feedback form. The KYC screen is this screen opened on its KYC tab.
//
// The template names its parts: "Tabs/<tab>" (the tab buttons) and "Pages/<tab>" for the tabs Profile,
// Transactions, Kyc and Support; "Pages/Kyc/<page>" for the KYC pages Details, MobileChangeOrVerify,
// EnterMobile, MobileOtpVerification, Adhar, Pan and BankDetails; and the panels "FieldPopUp",
// "PlayerStats", "PhotoSelectPopUp" (its pictures under "Panel/Avatars") and "ChangePassword"; the
// transactions tab holds the history list itself ("Pages/Transactions/History" with its TransactionRecord),
// which fetches its first page each time the tab opens. Each page's own elements are named where they are
// filled.
//
// Presses click and act at once (they do not wait out the scene's button lock). Every answer of the web
// services comes to OnServerResponseFound while the screen exists; a later one is dropped.
class ProfileManager : public ScreenController {
public:
    static ProfileManager* instance;

    // The photo slots: where a picked or downloaded picture goes.
    static constexpr const char* AdharFront = "adhar_front";
    static constexpr const char* AdharBack = "adhar_back";
    static constexpr const char* PanFront = "pan";

    explicit ProfileManager(ProfileScreens screenToOpen = ProfileScreens::Kyc) : screenToOpen_(screenToOpen) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnClickOnButton(const std::string& eventName) override { handleEvents(eventName); }
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;

    // Takes the player's records and opens the tab.
    void Init(ProfileScreens screenNameToOpen);
    void ShowScreen(ProfileScreens profileScreen);
    void ShowKYCScreen(KYCScreens2 kycScreen);
    void UpdateScreenData(ProfileScreens profileScreen, KYCScreens2 kycScreenName);
    void ToggleFieldPopUp(bool isShow, const std::string& desc, const std::string& placeholder,
                          const std::string& heading, platform::ContentType contentType,
                          std::function<void()> callBackMethod);
    void ReSendOtp(const std::string& mobile);
    void handleEvents(const std::string& eventName);
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);
    // Names the slot the next picked picture goes to, and lets the player pick it.
    void LoadImageFromGallary(const std::string& imageName);
    void OnImageLoadedSuccessfully(platform::PictureRef picture);
    void OnImageDownloadComplete(platform::PictureRef picture, const std::string& imageName);
    void DestroyAllRunningCoroutines();

    void OnChangeProfileImage(const platform::Image& choosenProfile);
    void changeProfile(platform::PictureRef picture);
    void ToggleStats(bool isShow);
    void SetTextOfTogglePopUp(platform::Text& txtObj, const std::string& messageToShow);

    const std::optional<KycDetails2>& KycDetails() const { return kycDetails; }
    const std::string& ChangedMobileNumber() const { return changedMobileNumber; }
    const std::string& LoadingImageName() const { return loadingImageName; }
    const UpdateProfileData& PendingProfileChange() const { return updateProfileData; }
    // The open tab, and the open KYC page (none before the first one opened).
    ProfileScreens CurrentScreen() const { return currentScreen_; }
    std::optional<KYCScreens2> CurrentKycScreen() const { return currentKycScreen_; }
    bool IsDownloading(const std::string& imageName) const;

protected:
    std::string FindElements() override;

private:
    using Handler = void (ProfileManager::*)(const std::string& eventName);
    struct FieldEntry;
    struct PhotoSlot {
        const char* imageName;
        KYCScreens2 page;
        const char* element;  // under the page: "<element>/Label", "<element>/Mask/Photo", "<element>/Mask/Loading"
        platform::PictureRef KycDetails2::*picture;
        std::string KycDetails2::*address;
        platform::Image* photo = nullptr;
        platform::Node* loading = nullptr;
        platform::RoutineId download = 0;
    };

    static const std::map<std::string, Handler, std::less<>>& Handlers();
    void FindPages(ElementFinder& finder);
    void FindPanels(ElementFinder& finder);
    void FindPhotoSlots(ElementFinder& finder);
    void FindFilledElements(ElementFinder& finder);
    static const std::map<std::string, FieldEntry, std::less<>>& FieldEntries();

    // The events of the tabs and of the KYC pages.
    void OnTab(const std::string& eventName);
    void OnKycDetails(const std::string& eventName);
    void OnBack(const std::string& eventName);
    void OnEditMobile(const std::string& eventName);
    void OnAddMobile(const std::string& eventName);
    void OnShowVerifyMobile(const std::string& eventName);
    void OnResendOtp(const std::string& eventName);
    void OnSubmitOtp(const std::string& eventName);
    void OnSubmitMobile(const std::string& eventName);
    void OnKycAdhar(const std::string& eventName);
    void OnKycPan(const std::string& eventName);
    void OnKycBank(const std::string& eventName);
    void OnEditField(const std::string& eventName);
    void OnSubmitField(const std::string& eventName);
    void OnBackField(const std::string& eventName);
    void OnChoosePhoto(const std::string& eventName);
    void OnSubmitAdhar(const std::string& eventName);
    void OnSubmitPan(const std::string& eventName);
    void OnSubmitBank(const std::string& eventName);
    // The events of the profile and support tabs.
    void OnProfileEntry(const std::string& eventName);
    void OnTogglePhotoPopUp(const std::string& eventName);
    void OnUpdateProfile(const std::string& eventName);
    void OnChangePassword(const std::string& eventName);
    void OnCancelChangePassword(const std::string& eventName);
    void OnSubmitPassword(const std::string& eventName);
    void OnLogout(const std::string& eventName);
    void OnToggleStats(const std::string& eventName);
    void OnSubmitFeedback(const std::string& eventName);

    void OpenDocumentPage(KYCScreens2 page, bool isVerified, bool isOtherVerified, const char* confirmation,
                          const char* locked);
    void AcceptKycField(const FieldEntry& entry);
    void AcceptProfileField(const FieldEntry& entry);

    void MarkTab(std::size_t tab, bool isOpen);
    void FillDetailsPage(platform::Node& page);
    void FillAdharPage(platform::Node& page);
    void FillPanPage(platform::Node& page);
    void FillBankPage(platform::Node& page);
    void FillPhotoSlot(PhotoSlot& slot);
    void FillProfilePage();
    void StartDownloads();
    void StartDownload(PhotoSlot& slot);
    platform::Routine DownloadPhoto(std::string address, std::string imageName);
    PhotoSlot* SlotNamed(std::string_view imageName);
    bool IsSlotLoading(const PhotoSlot& slot) const;

    void OnKycDetailsAnswer(const std::string& serverResponse);
    void OnSetKycAnswer(const std::string& serverResponse);
    void OnKycStored();
    void OnOtpSentToNewMobile();
    void ClearNewMobileField();
    void OnOtpVerificationAnswer(const std::string& serverResponse);
    void OnResendOtpAnswer(const std::string& serverResponse);
    void OnUpdateProfileAnswer(const std::string& serverResponse);
    void OnChangePasswordAnswer(const std::string& serverResponse);
    void OnReportAnswer(const std::string& serverResponse);
    void SendRequest(RequestType requestType, const std::string& body, bool withLoadingScreen);
    void Message(const std::string& messageToShow);
    KycDetails2& Kyc();
    // The live records of the game manager.
    static PlayerPersonalDetails& Player();
    static PlayerProgressData& Progress();
    platform::Node* KycPage(KYCScreens2 kycScreen) const;
    platform::InputField* KycPageField(KYCScreens2 kycScreen, const char* name) const;
    bool IsComeFromRedeem() const;

    ProfileScreens screenToOpen_;
    ProfileScreens currentScreen_ = ProfileScreens::Kyc;
    std::optional<KYCScreens2> currentKycScreen_;

    std::array<platform::Button*, ProfileScreenCount> button{};
    std::array<platform::Node*, ProfileScreenCount> screens{};
    std::array<platform::Node*, KycScreenCount> kycScreens{};
    FieldEntryPopUp fieldPopUp;
    platform::Node* playerStats = nullptr;
    TransactionRecord* history = nullptr;
    platform::Node* playerProfileSelectPopUp = nullptr;
    platform::Node* changePassword = nullptr;
    platform::InputField* oldPasswordField = nullptr;
    platform::InputField* newPasswordField = nullptr;
    platform::InputField* confirmPasswordField = nullptr;
    std::array<PhotoSlot, 3> photoSlots_{};

    std::optional<KycDetails2> kycDetails;
    std::string changedMobileNumber;
    std::string loadingImageName;
    UpdateProfileData updateProfileData;
    ChangePasswordData changePasswordData;
    platform::PictureRef selectedSprite;
};
