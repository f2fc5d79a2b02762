#include "app/GameComponents.h"

#include "match/MatchComponents.h"
#include "online/SocketController.h"
#include "screens/ScreenComponents.h"
#include "services/WebServices.h"
#include "wallet/WalletComponents.h"

void RegisterGameComponents(platform::ComponentRegistry& registry) {
    RegisterScreenComponents(registry);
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
    SocketController::Register(registry, std::move(dependencies));
}
