#pragma once

#include "core/RequestType.h"
#include "platform/Component.h"
#include "platform/Routine.h"
#include "screens/MainMenuController.h"
#include "screens/StartUpSequence.h"
#include "services/APIRequests.h"

#include <functional>
#include <string>

// The start-up half of the main-menu scene, on the scene's root beside its screen manager: at every start
// it asks for maintenance and the support numbers; after the splash it checks the app version, logs the
// stored account in again (or shows the main menu to a guest), fetches and uploads the progress and loads
// the player's picture. It answers these requests, handles the login refusals that need the player (the
// account in use on another device, an unconfirmed number, a blocked account, refused credentials), logs in
// again by itself once a lost network is back, and credits the social rewards.
//
// The main menu is ready for the player (see MainMenuController) once this login has refreshed the account (or the
// account moved to this device), or at once for a guest; never once the game is bound to close.
//
// The wallet and the withdrawal refresh the balance through FetchUserData(true, callback).
class MainMenuStartUp : public platform::Component, public StartUpSequence {
public:
    static MainMenuStartUp* instance;
    static constexpr double SocialRewardDelay = 6.0;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void RunAfterSplashSteps() override;

    // Sends the stored-credentials login and the progress request, and shows the fetching screen. With
    // `isUpdateCoin` a successful login calls `callback` instead of showing the main menu.
    void FetchUserData(bool isUpdateCoin, std::function<void()> callback);
    void FetchPlayerProgressData();
    // Completes the live progress record (social id, picture name, counters) and uploads and stores it.
    void UpdatePlayerProgressData();
    // The packaged avatar the progress names, or the Facebook picture of a Facebook account.
    void DownloadUserProfilePicture();
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);
    // Starts the network watch unless it runs: every 2 s until the network is back, then one login.
    void CheckNetworkConnection();
    void OnNetworkFound();
    void UpdateAllTexts();
    bool IsCheckingNetworkConnection() const { return isCheckingNetworkConnection; }

    // The social rewards: 6 s after the player went to the page, the back end is asked for the reward.
    void updatefacebookLike();
    void updatetwitterLike();
    void updateyoutubeView();

private:
    MainMenuController* Menu() const;
    ResponseCallback Handler();
    void Send(RequestType requestType, const std::string& body);
    void OpenMainMenuForUse(MainMenuController::ShownBalance balance);
    void OnLoginAnswer(const std::string& serverResponse, bool isShowErrorMessage, const std::string& errorMessage);
    void OnLoginRefused(const std::string& failure, bool isShowErrorMessage);
    void AskToMoveDevice();
    void ShowBlocked(const std::string& failure);
    void OnUpdateDeviceIdAnswer(const std::string& serverResponse, const std::string& errorMessage);
    void OnProgressAnswer(const std::string& serverResponse, const std::string& errorMessage);
    void OnVersionAnswer(const std::string& serverResponse, const std::string& errorMessage);
    void OnMaintenanceAnswer(const std::string& serverResponse, const std::string& errorMessage);
    void OnSocialRewardAnswer(RequestType requestType, const std::string& serverResponse,
                              const std::string& errorMessage);
    void OnSupportNumbersAnswer(const std::string& serverResponse);
    void QuitApplication();
    platform::Routine QuitAfter(double seconds);
    platform::Routine WatchNetwork();
    platform::Routine SendSocialRewardLater(RequestType requestType);

    bool isUpdateCoinsOnly = false;
    std::function<void()> loginSuccessCallBackMethod;
    bool isCheckingNetworkConnection = false;
    bool isEndingApplication = false;
};
