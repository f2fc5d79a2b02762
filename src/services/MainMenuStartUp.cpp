/*
 * Runs the start of the main-menu scene as a chain of back-end requests and reactions to their
 * answers. Requests leave through Send with the callback built by Handler; answers return to
 * OnServerResponseFound, which takes down the fetching screen and passes each to its own handler.
 * FetchUserData records the mode and callback of a login before sending it, because the login
 * answer reads them to choose between a balance refresh and opening the menu. Maintenance, a
 * version difference and a blocked account raise isEndingApplication, which is not lowered again
 * here and keeps OpenMainMenuForUse from doing anything.
 */
#include "services/MainMenuStartUp.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "core/PlayerPrefsData.h"
#include "platform/Awaiters.h"
#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/Log.h"
#include "platform/ToastOverlay.h"
#include "platform/UrlOpener.h"
#include "screens/MainMenuController.h"
#include "screens/MenuHandller.h"
#include "services/AccountRequests.h"
#include "services/LoginExchange.h"
#include "services/WebServices.h"

#include <charconv>

MainMenuStartUp* MainMenuStartUp::instance = nullptr;

namespace {

constexpr const char* ServerResponseNotFound = "Server response not found.";
constexpr const char* DeviceMoveQuestion =
    "This account is already used on another device do you want to close other device session and continue "
    "with this device?";
// Begins with a space because ShowBlocked appends it directly to the refusal text.
constexpr const char* ContactUsSuffix = " Please contact us to unblock your account";

// The search is case-sensitive and finds a known phrase inside a longer server sentence.
bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Element 0 of `result`, for the answers that carry their data in an array.
const platform::Json* FirstResult(const platform::Json& answer) {
    // A missing `result` gives null, and the callers treat null as an answer without data.
    const platform::Json* result = platform::FindMember(answer, "result");
    return result ? platform::FindElement(*result, 0) : nullptr;
}

}  // namespace

void MainMenuStartUp::Awake() { instance = this; }

void MainMenuStartUp::OnDestroy() {
    // Another component may have registered itself in the meantime; clearing the pointer only
    // while it is still ours keeps that one reachable.
    if (instance == this) instance = nullptr;
}

void MainMenuStartUp::Start() {
    // Otherwise the picture waits for a progress answer or for a login through the registration
    // screen, which both call the same method.
    if (GlobalGameManager::instance && GlobalGameManager::instance->IsGameJustOpened()) DownloadUserProfilePicture();
    // Neither request names an account, so both can go out before any login.
    Send(RequestType::GetMaintenance, "{}");
    Send(RequestType::getSupportMobile, "{}");
}

MainMenuController* MainMenuStartUp::Menu() const { return GetNode().GetComponent<MainMenuController>(); }

ResponseCallback MainMenuStartUp::Handler() {
    // The scene may go while a request is out (a match starts): its answer then finds nobody.
    return [scene = platform::NodeRef(GetNode())](RequestType requestType, const std::string& serverResponse,
                                                  bool isShowErrorMessage, const std::string& errorMessage) {
        // The node is resolved when the answer arrives, and the component is looked up on it
        // again. Capturing `this` instead would leave a dangling pointer once the scene is
        // destroyed.
        platform::Node* node = scene.Get();
        MainMenuStartUp* self = node ? node->GetComponent<MainMenuStartUp>() : nullptr;
        if (self) self->OnServerResponseFound(requestType, serverResponse, isShowErrorMessage, errorMessage);
    };
}

// Without a web client the request is dropped with a warning and no handler runs for it.
void MainMenuStartUp::Send(RequestType requestType, const std::string& body) {
    if (!WebServices::instance) {
        platform::LogWarning("no web client: " + std::string(RequestTypeName(requestType)) + " is not sent");
        return;
    }
    WebServices::instance->SendRequest(requestType, body, true, true, Handler());
}

void MainMenuStartUp::RunAfterSplashSteps() {
    Send(RequestType::GetGameVersion, "{}");
    MainMenuController* menu = Menu();
    bool loggedIn = GlobalGameManager::instance && GlobalGameManager::instance->GetPlayerPersonalDetails().IsLoggedIn();
    if (loggedIn) FetchUserData(false, nullptr);
    if (!menu) return;
    // Both kinds of player see the menu here, but only a guest's is opened for use right away,
    // with the stored balance. A logged-in player's menu waits for the login answer, which brings
    // the balance from the back end.
    menu->ShowScreen(MainMenuScreens::MainMenu);
    if (!loggedIn) OpenMainMenuForUse(MainMenuController::ShownBalance::Stored);
}

// Not while the game is about to close (maintenance, a forced update, a blocked account): nothing is offered then.
void MainMenuStartUp::OpenMainMenuForUse(MainMenuController::ShownBalance balance) {
    if (isEndingApplication) return;
    if (MainMenuController* menu = Menu()) menu->OnMainMenuReady(balance);
}

void MainMenuStartUp::FetchUserData(bool isUpdateCoin, std::function<void()> callback) {
    // Set before sending, since OnLoginAnswer reads both. There is one pair for all logins, so a
    // later call replaces the mode and callback of an earlier one.
    isUpdateCoinsOnly = isUpdateCoin;
    loginSuccessCallBackMethod = std::move(callback);
    // The body combines the stored account with the device identifier, so it needs both managers.
    if (GlobalGameManager::instance && WebServices::instance) {
        Send(RequestType::Login,
             platform::WriteJson(LoginExchange::Body(GlobalGameManager::instance->GetPlayerPersonalDetails(),
                                                     WebServices::instance->GetDevice().uniqueIdentifier)));
    }
    // The first answer to come back takes this screen down, whether it belongs to the login, the
    // progress or another request; only the answer to a progress upload leaves it alone.
    if (MainMenuController* menu = Menu()) menu->ShowScreen(MainMenuScreens::FetchingData);
    FetchPlayerProgressData();
}

void MainMenuStartUp::FetchPlayerProgressData() {
    std::string userId =
        GlobalGameManager::instance ? GlobalGameManager::instance->GetPlayerPersonalDetails().userId : std::string();
    Send(RequestType::GetplayerProgressData, platform::WriteJson(platform::Json{{"userId", userId}}));
}

void MainMenuStartUp::UpdatePlayerProgressData() {
    GlobalGameManager* game = GlobalGameManager::instance;
    if (!game) return;
    const PlayerPersonalDetails& player = game->GetPlayerPersonalDetails();
    // A reference to the live record: the assignments below change it in place.
    PlayerProgressData& progress = game->GetPlayerProgressData();
    progress.socialId = player.socialId;
    // Only an empty name is filled in, so an avatar already chosen is kept. The fallback "user"
    // later becomes the asset "user_icon/user".
    if (progress.profilePicture.empty()) {
        progress.profilePicture = player.loginType == LoginType::facebook ? "facebook" : "user";
    }
    game->SetPlayerProgressData(&progress, true);
}

void MainMenuStartUp::DownloadUserProfilePicture() {
    GlobalGameManager* game = GlobalGameManager::instance;
    platform::Engine* engine = GetNode().GetEngine();
    if (!game || !engine) return;
    const PlayerPersonalDetails& player = game->GetPlayerPersonalDetails();
    const std::string& picture = game->GetPlayerProgressData().profilePicture;
    bool facebook = player.loginType == LoginType::facebook;
    // A Facebook account without a social id also takes the packaged branch, because the download
    // address is built from that id.
    if (!facebook || player.socialId.empty()) {
        // On a custom account the picture "cat" gives "user_icon/cat". An empty name, or a
        // Facebook account, gives "user_icon/user".
        std::string name = facebook || picture.empty() ? "user_icon/user" : "user_icon/" + picture;
        platform::PictureRef packaged = engine->GetAssets().FindPicture(name);
        // A progress record can name an avatar that the assets do not contain; the default picture
        // then stands in for it.
        if (!packaged) packaged = engine->GetAssets().FindPicture("user_icon/user");
        GlobalGameManager::userProfileSprite = packaged;
    } else if (WebServices::instance && !WebServices::instance->Settings().facebookGraphUrl.empty()) {
        std::string address = WebServices::instance->Settings().facebookGraphUrl;
        // The setting may come with or without its final slash. Reading the last character needs a
        // non-empty string, which the branch condition ensures.
        if (address.back() != '/') address += '/';
        address += player.socialId + "/picture?type=large";
        WebServices::instance->DownloadImage(address, "facebook",
                                             [](platform::PictureRef downloaded, const std::string&) {
                                                 // The lambda captures nothing and looks the manager
                                                 // up when the download ends, so it does not depend
                                                 // on this component still existing. A failed
                                                 // download leaves the current picture and progress
                                                 // as they are.
                                                 GlobalGameManager* live = GlobalGameManager::instance;
                                                 if (!downloaded || !live) return;
                                                 live->GetPlayerProgressData().profilePicture = "facebook";
                                                 GlobalGameManager::userProfileSprite = downloaded;
                                                 // For a guest the new picture name stays in the live
                                                 // record only.
                                                 if (live->GetPlayerPersonalDetails().IsLoggedIn())
                                                     live->SetPlayerProgressData(nullptr, true);
                                                 if (MenuHandller::instance) MenuHandller::instance->UpdateProfilePic();
                                             });
    }
    // Runs without waiting for a download: until the Facebook picture has come, the menu shows the
    // one held so far, and the callback above refreshes it again.
    if (MenuHandller::instance) MenuHandller::instance->UpdateProfilePic();
}

void MainMenuStartUp::OnServerResponseFound(RequestType requestType, const std::string& serverResponse,
                                            bool isShowErrorMessage, const std::string& errorMessage) {
    // The answer to an upload needs no reaction. Returning before the next step also keeps it from
    // closing a fetching screen that was raised for another request.
    if (requestType == RequestType::UpdatePlayerProgressData) return;
    if (MainMenuController* menu = Menu(); menu && menu->IsScreenActive(MainMenuScreens::FetchingData)) {
        menu->DestroyScreen(MainMenuScreens::FetchingData);
    }
    switch (requestType) {
        case RequestType::Login: OnLoginAnswer(serverResponse, isShowErrorMessage, errorMessage); return;
        case RequestType::UpdateDeviceId: OnUpdateDeviceIdAnswer(serverResponse, errorMessage); return;
        case RequestType::GetplayerProgressData: OnProgressAnswer(serverResponse, errorMessage); return;
        case RequestType::GetGameVersion: OnVersionAnswer(serverResponse, errorMessage); return;
        case RequestType::GetMaintenance: OnMaintenanceAnswer(serverResponse, errorMessage); return;
        case RequestType::updatefacebooklikes:
        case RequestType::updatetwitterlikes:
        case RequestType::updateyoutubeview: OnSocialRewardAnswer(requestType, serverResponse, errorMessage); return;
        case RequestType::getSupportMobile: OnSupportNumbersAnswer(serverResponse); return;
        default: platform::LogDebug("start-up: no use for the answer to " + std::string(RequestTypeName(requestType)));
    }
}

void MainMenuStartUp::OnLoginAnswer(const std::string& serverResponse, bool isShowErrorMessage,
                                    const std::string& errorMessage) {
    MainMenuController* menu = Menu();
    GlobalGameManager* game = GlobalGameManager::instance;
    if (!menu || !game) return;
    // When errors are to be shown, an error text or an empty answer ends here with a message.
    // Otherwise both go on to the parser, where unreadable text is dropped in silence.
    if (isShowErrorMessage) {
        if (!errorMessage.empty()) {
            menu->ShowMessage(errorMessage, nullptr, "OK");
            // Only an error text that mentions "Internet" starts the watch, which logs in again by
            // itself; after other errors nothing is retried.
            if (Contains(errorMessage, "Internet")) CheckNetworkConnection();
            return;
        }
        if (serverResponse.empty()) {
            menu->ShowMessage(ServerResponseNotFound, nullptr, "OK");
            return;
        }
    }
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    if (!parsed.ok()) return;
    if (LoginExchange::IsSuccess(parsed.value)) {
        PlayerPersonalDetails& player = game->GetPlayerPersonalDetails();
        // `player` refers to the live record, so the new values are in place before the callback
        // or the menu runs.
        LoginExchange::ApplyResult(parsed.value, player);
        if (isUpdateCoinsOnly) {
            if (loginSuccessCallBackMethod) loginSuccessCallBackMethod();
        } else {
            menu->ShowScreen(MainMenuScreens::MainMenu);
        }
        game->SetPlayerPersonalDetails(player);
        UpdateAllTexts();
        // Comes last, when the record has been handed over and the texts are updated, so the menu
        // opens on the refreshed account.
        if (!isUpdateCoinsOnly) OpenMainMenuForUse(MainMenuController::ShownBalance::FromBackEnd);
        return;
    }
    // No text means that the refusal is passed over without a message.
    std::optional<std::string> failure = LoginExchange::StartUpFailureText(serverResponse, parsed.value);
    if (failure) OnLoginRefused(*failure, isShowErrorMessage);
}

// Relies on OnLoginAnswer having checked the menu and the game manager. The first phrase that
// matches decides. The first three cases are handled even when errors are not to be shown, because
// the player has to act on them; only the general refusal respects that flag.
void MainMenuStartUp::OnLoginRefused(const std::string& failure, bool isShowErrorMessage) {
    MainMenuController* menu = Menu();
    if (Contains(failure, LoginExchange::DeviceIdNotMatched)) {
        AskToMoveDevice();
    } else if (Contains(failure, LoginExchange::UserNotVerified)) {
        GlobalGameManager::instance->GetPlayerPersonalDetails().isMobileVerified = false;
        menu->ShowRegistrionSubScreen(RegistrationScreens::OTP_Verification);
    } else if (Contains(failure, LoginExchange::UserBlocked)) {
        ShowBlocked(failure);
    } else if (isShowErrorMessage && !failure.empty()) {
        menu->ShowMessage("Authorization failed " + failure + " please login again to continue.", nullptr, "OK");
        menu->ShowRegistrionSubScreen(RegistrationScreens::Login);
    }
}

void MainMenuStartUp::AskToMoveDevice() {
    MainMenuController* menu = Menu();
    menu->ShowMessage(
        DeviceMoveQuestion,
        [this] {
            // Runs when the player presses "Yes", which can be long after the question appeared,
            // so the managers are checked again. "No" has no action attached.
            if (!GlobalGameManager::instance || !WebServices::instance) return;
            // OnUpdateDeviceIdAnswer takes this screen down.
            if (MainMenuController* shown = Menu()) shown->ShowScreen(MainMenuScreens::LoadingScreen);
            Send(RequestType::UpdateDeviceId,
                 platform::WriteJson(AccountRequests::UpdateDeviceIdBody(
                     GlobalGameManager::instance->GetPlayerPersonalDetails(), WebServices::instance->GetDevice())));
        },
        nullptr, "Yes", "No");
}

void MainMenuStartUp::ShowBlocked(const std::string& failure) {
    // Raised before the message appears, so that a login answer arriving while the player reads it
    // cannot open the menu.
    isEndingApplication = true;
    Menu()->ShowMessage(
        failure + ContactUsSuffix,
        [this] {
            AccountRequests::OpenInBrowser(GameConstant::GAME_PORTAL_URL);
            // The quit waits one second in a routine, after the browser has been asked to open the
            // portal.
            GetNode().StartRoutine(QuitAfter(1.0));
        },
        "Contact Us");
}

void MainMenuStartUp::OnUpdateDeviceIdAnswer(const std::string& serverResponse, const std::string& errorMessage) {
    MainMenuController* menu = Menu();
    if (!menu || !GlobalGameManager::instance) return;
    // Done ahead of the early returns below; otherwise a failed move would leave the loading
    // screen covering the menu.
    menu->DestroyScreen(MainMenuScreens::LoadingScreen);
    if (!errorMessage.empty() || serverResponse.empty()) return;
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    if (!parsed.ok()) return;
    std::string message = platform::MemberText(parsed.value, "message").value_or("");
    // The message text, not a success code, decides here. Any other text is shown to the player,
    // with a general one in place of an empty message.
    if (!Contains(message, "Device Id updated successfully")) {
        menu->ShowMessage(message.empty() ? ServerResponseNotFound : message, nullptr, "OK");
        return;
    }
    PlayerPersonalDetails& player = GlobalGameManager::instance->GetPlayerPersonalDetails();
    // If the answer cannot be applied, nothing is stored and the menu is not opened for use.
    if (!AccountRequests::ApplyDeviceMove(parsed.value, player)) return;
    GlobalGameManager::instance->SetPlayerPersonalDetails(player);
    UpdateAllTexts();
    OpenMainMenuForUse(MainMenuController::ShownBalance::FromBackEnd);
}

void MainMenuStartUp::OnProgressAnswer(const std::string& serverResponse, const std::string& errorMessage) {
    if (!errorMessage.empty() || serverResponse.empty() || !GlobalGameManager::instance) return;
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    if (!parsed.ok()) return;
    std::optional<std::string> success = platform::MemberText(parsed.value, "success");
    if (!success) return;
    const platform::Json* result = platform::FindMember(parsed.value, "result");
    const platform::Json* progress = result ? platform::FindMember(*result, "playerProgress") : nullptr;
    // A missing `playerProgress` ends the handling, whereas one that is present but null goes on
    // to the last line.
    if (!progress) return;
    if (Contains(*success, "1") && !progress->is_null()) {
        std::string text = platform::JsonText(*progress).value_or("");
        // Text of ten characters or fewer counts as no progress: "{}" has a length of 2 and is
        // skipped.
        if (text.size() > 10) {
            // Turns quotes that still carry their escapes into plain ones, so {\"a\":1} becomes
            // {"a":1} before the record is read.
            std::erase(text, '\\');
            StoredRecord<PlayerProgressData> record = PlayerPrefsData::GetPlayerProgressData(text);
            if (record.ok()) {
                GlobalGameManager::instance->SetPlayerProgressData(&*record.record, false);
                // The new record may name another avatar, so the picture is chosen again.
                DownloadUserProfilePicture();
            } else {
                platform::LogWarning("the progress from the back end is unreadable: " + record.error);
            }
        }
    }
    // Also reached when the account had no progress yet, so its first record is made from the live
    // one.
    UpdatePlayerProgressData();
}

void MainMenuStartUp::OnVersionAnswer(const std::string& serverResponse, const std::string& errorMessage) {
    if (!errorMessage.empty() || serverResponse.empty()) return;
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    if (!parsed.ok() || !LoginExchange::IsSuccess(parsed.value)) return;
    const platform::Json* first = FirstResult(parsed.value);
    std::optional<std::string> version = first ? platform::MemberText(*first, "version") : std::nullopt;
    // A plain text comparison with no notion of older or newer: "1.10" against "1.9" asks for an
    // update, and so does the reverse.
    if (!version || *version == GameConstant::GAME_VERSION) return;
    isEndingApplication = true;
    Menu()->ShowMessage(
        "Please update your application",
        [this] {
            // The quit fires only after its one-second wait, so the browser call on the next line
            // still comes first. "Close" leads to the same quit without the browser.
            GetNode().StartRoutine(QuitAfter(1.0));
            AccountRequests::OpenInBrowser(GameConstant::GAME_PORTAL_URL);
        },
        [this] { GetNode().StartRoutine(QuitAfter(1.0)); }, "Update", "Close");
}

void MainMenuStartUp::OnMaintenanceAnswer(const std::string& serverResponse, const std::string& errorMessage) {
    if (!errorMessage.empty() || serverResponse.empty()) return;
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    if (!parsed.ok() || !LoginExchange::IsSuccess(parsed.value)) return;
    const platform::Json* first = FirstResult(parsed.value);
    // A missing member also differs from "Yes", so an answer that says nothing about maintenance
    // lets the game go on.
    if (!first || platform::MemberText(*first, "maintainance") != "Yes") return;
    std::optional<std::string> message = platform::MemberText(*first, "maintainanceMsg");
    // Checked before the ending flag is raised: with no text to show, the game stays open.
    if (!message) return;
    isEndingApplication = true;
    Menu()->ShowMessage(
        *message, [this] { QuitApplication(); }, "OK");
}

void MainMenuStartUp::OnSocialRewardAnswer(RequestType requestType, const std::string& serverResponse,
                                           const std::string& errorMessage) {
    if (!errorMessage.empty() || serverResponse.empty() || !GlobalGameManager::instance) return;
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    if (!parsed.ok() || !LoginExchange::IsSuccess(parsed.value)) return;
    const platform::Json* first = FirstResult(parsed.value);
    if (!first || platform::JsonText(*first) != "done") return;
    // The last case can only be the YouTube one, because OnServerResponseFound passes just these
    // three request types.
    const char* toast = requestType == RequestType::updatefacebooklikes  ? "You got 1 Rs for facebookLike"
                        : requestType == RequestType::updatetwitterlikes ? "You got 1 Rs for twitterFollow"
                                                                         : "You got 1 Rs youtube like";
    if (platform::Engine* engine = GetNode().GetEngine()) platform::ToastOverlay::Show(*engine, toast);
    std::string& coins = GlobalGameManager::instance->GetPlayerPersonalDetails().coins;
    long long amount = 0;
    // The balance is kept as text and is raised only if all of it reads as a whole number: "41"
    // becomes "42", while "12.5" stops at the point and stays unchanged.
    auto [end, error] = std::from_chars(coins.data(), coins.data() + coins.size(), amount);
    if (coins.empty() || error != std::errc() || end != coins.data() + coins.size()) return;
    coins = std::to_string(amount + 1);
}

void MainMenuStartUp::OnSupportNumbersAnswer(const std::string& serverResponse) {
    GlobalGameManager* game = GlobalGameManager::instance;
    platform::JsonResult parsed = platform::ParseJson(serverResponse);
    if (!game || !parsed.ok() || !LoginExchange::IsSuccess(parsed.value)) return;
    const platform::Json* first = FirstResult(parsed.value);
    if (!first) return;
    std::optional<std::string> phone = platform::MemberText(*first, "phone");
    // The first number is required, the second optional: without `supportmobile`, whatsMobile2
    // keeps its earlier value.
    if (!phone) return;
    game->whatsMobile1 = *phone;
    std::optional<std::string> support = platform::MemberText(*first, "supportmobile");
    if (support) game->whatsMobile2 = *support;
}

void MainMenuStartUp::CheckNetworkConnection() {
    if (isCheckingNetworkConnection) return;
    // Set before the routine starts, so further network errors do not start a second loop beside
    // it.
    isCheckingNetworkConnection = true;
    GetNode().StartRoutine(WatchNetwork());
}

platform::Routine MainMenuStartUp::WatchNetwork() {
    while (true) {
        // The wait comes before each test, the first one included, so the login never repeats
        // immediately after the error.
        co_await platform::Wait(GameConstant::NETWORK_CHECK_DELAY);
        if (WebServices::instance && WebServices::instance->IsInternetAvailable()) break;
    }
    // Lowered before the new login: if that one fails for lack of a network too, its answer can
    // start the watch again.
    isCheckingNetworkConnection = false;
    OnNetworkFound();
}

void MainMenuStartUp::OnNetworkFound() { FetchUserData(false, nullptr); }

void MainMenuStartUp::UpdateAllTexts() {
    if (MenuHandller::instance) MenuHandller::instance->UpdateText();
}

void MainMenuStartUp::updatefacebookLike() {
    GetNode().StartRoutine(SendSocialRewardLater(RequestType::updatefacebooklikes));
}

void MainMenuStartUp::updatetwitterLike() {
    GetNode().StartRoutine(SendSocialRewardLater(RequestType::updatetwitterlikes));
}

void MainMenuStartUp::updateyoutubeView() {
    GetNode().StartRoutine(SendSocialRewardLater(RequestType::updateyoutubeview));
}

platform::Routine MainMenuStartUp::SendSocialRewardLater(RequestType requestType) {
    // The account is checked after the wait, not at the press, because the player may log in or
    // out during those seconds.
    co_await platform::Wait(SocialRewardDelay);
    // A reward belongs to an account: a guest's press asks for nothing.
    if (!GlobalGameManager::instance || !WebServices::instance || !WebServices::instance->HasAccountSession())
        co_return;
    const PlayerPersonalDetails& player = GlobalGameManager::instance->GetPlayerPersonalDetails();
    Send(requestType,
         platform::WriteJson(platform::Json{{"userId", player.userId}, {"userMobileNo", player.mobileNo}}));
}

// Does nothing when the engine or its backend is absent.
void MainMenuStartUp::QuitApplication() {
    platform::Engine* engine = GetNode().GetEngine();
    platform::Backend* backend = engine ? engine->GetBackend() : nullptr;
    if (backend) backend->RequestQuit();
}

platform::Routine MainMenuStartUp::QuitAfter(double seconds) {
    co_await platform::Wait(seconds);
    QuitApplication();
}
