#include "app/GameComponents.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "match/MatchComponents.h"
#include "online/OnlineComponents.h"
#include "online/SocketController.h"
#include "screens/MenuHandller.h"
#include "screens/ScreenComponents.h"
#include "services/AccountRequests.h"
#include "services/LoginExchange.h"
#include "services/MainMenuStartUp.h"
#include "services/ServiceComponents.h"
#include "services/WebServices.h"
#include "wallet/NativeFunctionalityIntegration.h"
#include "wallet/WalletComponents.h"

namespace {

// The match reaches the web client through these; each looks the client up when it runs, since the client
// may be made after the components are registered.
MatchServices MatchWebServices() {
    MatchServices services;
    services.sendRequest = [](RequestType requestType, const std::string& body,
                              MatchServices::ResponseCallback callback) {
        if (!WebServices::instance) return;
        WebServices::instance->SendRequest(requestType, body, false, true, std::move(callback));
    };
    services.downloadImage = [](const std::string& imageUrl, const std::string& imageName,
                                MatchServices::PictureCallback callback) {
        if (!WebServices::instance) return;
        WebServices::instance->DownloadImage(
            imageUrl, imageName,
            [callback = std::move(callback)](platform::PictureRef picture, const std::string&) { callback(picture); });
    };
    services.loginBody = [] {
        if (!WebServices::instance || !GlobalGameManager::instance) return platform::Json::object();
        return LoginExchange::Body(GlobalGameManager::instance->GetPlayerPersonalDetails(),
                                   WebServices::instance->GetDevice().uniqueIdentifier);
    };
    services.applyLoginResult = [](const platform::Json& answer) {
        if (GlobalGameManager::instance)
            LoginExchange::ApplyResult(answer, GlobalGameManager::instance->GetPlayerPersonalDetails());
    };
    return services;
}

}  // namespace

void RegisterGameComponents(platform::ComponentRegistry& registry) {
    RegisterScreenComponents(registry);
    RegisterServiceComponents(registry);
    // The main-menu panel shares through the device and sends the player to the Facebook page, whose
    // reward the start-up asks for.
    MenuHandller::Dependencies menu;
    menu.shareReferralCode = [](const std::string& code) {
        if (NativeFunctionalityIntegration* native = NativeFunctionalityIntegration::SharedInstance())
            native->ShareReferalCode(code);
    };
    menu.openFacebookPage = [] {
        AccountRequests::OpenInBrowser(GameConstant::FACEBOOK_PAGE);
        if (MainMenuStartUp::instance) MainMenuStartUp::instance->updatefacebookLike();
    };
    menu.openTwitterPage = [] {
        AccountRequests::OpenInBrowser(GameConstant::TWITTER_PAGE);
        if (MainMenuStartUp::instance) MainMenuStartUp::instance->updatetwitterLike();
    };
    menu.openYoutubePage = [] {
        AccountRequests::OpenInBrowser(GameConstant::YOUTUBE_URL);
        if (MainMenuStartUp::instance) MainMenuStartUp::instance->updateyoutubeView();
    };
    MenuHandller::Register(registry, std::move(menu));
    RegisterMatchComponents(registry, MatchWebServices());
    RegisterWalletComponents(registry);
    // The game-server client learns the network state and the session token from the web client.
    SocketController::Dependencies dependencies;
    dependencies.isInternetAvailable = [] {
        return WebServices::instance && WebServices::instance->IsInternetAvailable();
    };
    dependencies.sessionToken = [] {
        return WebServices::instance ? WebServices::instance->SessionTokenOfLiveAccount() : std::string();
    };
    SocketController::Register(registry, dependencies);
    // The online screens ask the web client for the rooms and share a private room's code through the device;
    // the main menu's previous-match check connects with the same session token as the match.
    OnlineServices services;
    services.sendRequest = [](RequestType requestType, const std::string& body, bool isShowErrorMessage, bool isRetry,
                              ResponseCallback callback) {
        if (WebServices::instance)
            WebServices::instance->SendRequest(requestType, body, isShowErrorMessage, isRetry, std::move(callback));
    };
    services.shareRoomCode = [](const std::string& roomCode) {
        if (NativeFunctionalityIntegration* native = NativeFunctionalityIntegration::SharedInstance())
            native->ShareRoomCode(roomCode);
    };
    CheckPreviousGameStatus::Dependencies check;
    check.sessionToken = dependencies.sessionToken;
    RegisterOnlineComponents(registry, services, check);
}
