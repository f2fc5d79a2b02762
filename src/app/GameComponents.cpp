#include "app/GameComponents.h"

#include "core/GameConstant.h"
#include "match/MatchComponents.h"
#include "online/OnlineComponents.h"
#include "online/SocketController.h"
#include "screens/MenuHandller.h"
#include "screens/ScreenComponents.h"
#include "services/AccountRequests.h"
#include "services/MainMenuStartUp.h"
#include "services/ServiceComponents.h"
#include "services/WebServices.h"
#include "wallet/NativeFunctionalityIntegration.h"
#include "wallet/WalletComponents.h"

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
    RegisterMatchComponents(registry);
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
