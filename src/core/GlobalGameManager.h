#pragma once

#include "core/GameEnums.h"
#include "core/MatchDetails.h"
#include "core/PlayerPersonalDetails.h"
#include "core/PlayerProgressData.h"
#include "core/SettingsData.h"
#include "platform/Node.h"
#include "platform/Picture.h"

#include <functional>
#include <string>

namespace platform {
class Engine;
}

// The application-wide state: the four live records (shared by reference: callers change a record in
// place and hand it to its setter to store it), the scene on show, and a few values the servers supply.
// Created once at start, it lives for the whole run.
class GlobalGameManager {
public:
    static GlobalGameManager* instance;

    // Scene templates, in the order of GameScenes.
    static constexpr const char* SceneTemplates[] = {"scenes/MainMenu", "scenes/InGame"};
    static constexpr double OldSceneLifetime = 1.0;

    // What other subsystems do for this one, installed by them when they come and removed when they go
    // (the state holder sits below the screens, services and match in the layering).
    struct Hooks {
        std::function<void()> showLoginPrompt;                   // main menu: "Please login to continue."
        std::function<void(const std::string&)> uploadProgress;  // web services: the progress body
        std::function<void()> forgetSession;                     // web services: the session token
        std::function<void()> facebookLogOut;                    // registration: the Facebook session
        std::function<void()> refreshMenuPicture;                // main menu header
        std::function<void()> gameResumed;                       // game-server client
        std::function<void()> stopMatch;                         // match driver, when the app quits
        std::function<void(const std::string&, const std::string&)> attributionEvent;  // name, amount
        // analytics: event, parameter, sixth and tenth parameters
        std::function<void(const std::string&, const std::string&, const std::string&, const std::string&)>
            analyticsEvent;
    };

    // Registers itself and loads the four records; each unreadable one falls back to its defaults, which
    // are stored at once.
    explicit GlobalGameManager(platform::Engine& engine);
    ~GlobalGameManager();
    GlobalGameManager(const GlobalGameManager&) = delete;
    GlobalGameManager& operator=(const GlobalGameManager&) = delete;

    PlayerPersonalDetails& GetPlayerPersonalDetails() { return playerPersonalDetails; }
    void SetPlayerPersonalDetails(const PlayerPersonalDetails& details);
    void SetUserId(std::string userId) { playerPersonalDetails.userId = std::move(userId); }
    PlayerProgressData& GetPlayerProgressData() { return playerProgressData; }
    // With a record it becomes the live one; then stored, and uploaded too when asked.
    void SetPlayerProgressData(const PlayerProgressData* progress, bool isReflectToServer);
    SettingsData& GetSettingsData() { return settingsData; }
    void SetSettingsData(const SettingsData& settings);
    MatchDetails& GetMatchDetails() { return matchDetails; }
    void SetMatchDetails(const MatchDetails& match);

    GameScenes GetSceneName() const { return currentScene; }
    bool IsGameJustOpened() const { return isLoadingFirstTime; }
    void ToggleFirstTimeLoadBool(bool isFirstTime) { isLoadingFirstTime = isFirstTime; }
    // Replaces the showing scene; the old one stays a second beside it. False when the scene's template
    // cannot be built (logged); the old scene then stays.
    bool LoadScene(GameScenes scene);
    platform::Node* CurrentSceneRoot() const { return sceneRoot_.Get(); }
    // Once the records are loaded: shows the main menu and keeps the display on for the rest of the run, as
    // the phone's screen stays on while the game runs. False when the main menu cannot be built.
    [[nodiscard]] bool StartRunning();

    // True when a player is logged in; otherwise, in the main menu, asks him to log in.
    bool CheckUserVerification();
    void LogOut();
    void sendEvents(const std::string& eventName);
    void sendEventsMoney(const std::string& eventName, const std::string& amount);
    // An analytics event with its parameter (and the sixth and tenth parameters where the event has them);
    // nothing happens when no analytics service runs.
    void LogAnalyticsEvent(const std::string& eventName, const std::string& parameter, const std::string& sixth = {},
                           const std::string& tenth = {});

    // The app came back from the background.
    void OnApplicationResumed();
    // Stops a running match, stores everything and lets the display sleep again.
    void OnApplicationQuit();

    Hooks hooks;

    int ONLINE_PLAYERS = 1;
    int PRIVATE_TABLE_ONLINE_PLAYERS = 1;
    float commisionFriend = 0;
    std::string whatsMobile1;
    std::string whatsMobile2;

    static platform::PictureRef userProfileSprite;
    static bool isPreviousMatchTableFound;

private:
    void LoadRecords();

    platform::Engine& engine_;
    PlayerPersonalDetails playerPersonalDetails;
    PlayerProgressData playerProgressData;
    SettingsData settingsData;
    MatchDetails matchDetails;
    GameScenes currentScene = GameScenes::MainMenu;
    bool isLoadingFirstTime = true;
    platform::NodeRef sceneRoot_;
};
