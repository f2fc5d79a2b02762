/*
 * Holds the live player, progress, settings and match records, and writes each through
 * PlayerPrefsData when its setter is called. The constructor loads them, putting defaults in place
 * of those that cannot be read; afterwards callers edit a record by reference and pass it back to
 * store it. Scene changes go through LoadScene, which builds the new scene before it touches the
 * old one. Work that belongs to other subsystems goes through the hooks, and each is tested before
 * its call, so one that is not installed is skipped.
 */
#include "core/GlobalGameManager.h"

#include "core/PlayerPrefsData.h"
#include "platform/Backend.h"
#include "platform/Engine.h"
#include "platform/Log.h"

GlobalGameManager* GlobalGameManager::instance = nullptr;
platform::PictureRef GlobalGameManager::userProfileSprite;
bool GlobalGameManager::isPreviousMatchTableFound = false;

namespace {

// Reads one record; an unreadable one is kept aside, replaced by its defaults and stored again.
template <typename Record, typename Read, typename Store>
Record LoadOrReset(PrefsKey key, Read read, Store store) {
    StoredRecord<Record> stored = read();
    if (stored.ok()) return *stored.record;
    // The old text must be copied aside before store runs, since store writes the defaults under
    // the same key.
    PlayerPrefsData::KeepUnreadable(key, stored.error);
    Record defaults;
    store(defaults);
    return defaults;
}

}  // namespace

GlobalGameManager::GlobalGameManager(platform::Engine& engine) : engine_(engine) {
    instance = this;
    userProfileSprite = engine_.GetAssets().FindPicture("user_icon/user");
    // With the preferences closed, the records keep their in-class defaults.
    if (PlayerPrefsData::IsOpen()) LoadRecords();
    isLoadingFirstTime = true;
}

GlobalGameManager::~GlobalGameManager() {
    // Only the registered instance clears the pointer, so destroying an older manager leaves a
    // newer one registered.
    if (instance == this) instance = nullptr;
}

void GlobalGameManager::LoadRecords() {
    playerPersonalDetails = LoadOrReset<PlayerPersonalDetails>(
        PrefsKey::PlayerPersonalDetails, [] { return PlayerPrefsData::GetPlayerPersonalDetails(); },
        [](const PlayerPersonalDetails& defaults) { PlayerPrefsData::SavePlayerPersonalDetails(defaults); });
    playerProgressData = LoadOrReset<PlayerProgressData>(
        PrefsKey::PlayerProgressData, [] { return PlayerPrefsData::GetPlayerProgressData(""); },
        [](const PlayerProgressData& defaults) {
            PlayerPrefsData::SaveData(PrefsKey::PlayerProgressData, platform::WriteJson(defaults.ToJson()));
        });
    settingsData = LoadOrReset<SettingsData>(
        PrefsKey::SettingsData, [] { return PlayerPrefsData::GetSettingsData(); },
        [](const SettingsData& defaults) {
            PlayerPrefsData::SaveData(PrefsKey::SettingsData, platform::WriteJson(defaults.ToJson()));
        });
    matchDetails = LoadOrReset<MatchDetails>(
        PrefsKey::MatchDetails, [] { return PlayerPrefsData::GetMatchDetails(); },
        [](const MatchDetails& defaults) {
            PlayerPrefsData::SaveData(PrefsKey::MatchDetails, platform::WriteJson(defaults.ToJson()));
        });
}

void GlobalGameManager::SetPlayerPersonalDetails(const PlayerPersonalDetails& details) {
    // A caller may pass the live record itself, already edited; then there is nothing to copy and
    // only the save remains.
    if (&details != &playerPersonalDetails) playerPersonalDetails = details;
    PlayerPrefsData::SavePlayerPersonalDetails(playerPersonalDetails);
}

void GlobalGameManager::SetPlayerProgressData(const PlayerProgressData* progress, bool isReflectToServer) {
    if (progress && progress != &playerProgressData) playerProgressData = *progress;
    // Written once, so that the upload and the store get the same text. In the upload body it is a
    // string member, JSON inside JSON, not a nested object.
    std::string text = platform::WriteJson(playerProgressData.ToJson());
    if (isReflectToServer && hooks.uploadProgress) {
        platform::Json body = platform::Json::object();
        body["userId"] = playerPersonalDetails.userId;
        body["playerProgress"] = text;
        hooks.uploadProgress(platform::WriteJson(body));
    }
    PlayerPrefsData::SaveData(PrefsKey::PlayerProgressData, text);
}

void GlobalGameManager::SetSettingsData(const SettingsData& settings) {
    if (&settings != &settingsData) settingsData = settings;
    PlayerPrefsData::SaveData(PrefsKey::SettingsData, platform::WriteJson(settingsData.ToJson()));
}

void GlobalGameManager::SetMatchDetails(const MatchDetails& match) {
    if (&match != &matchDetails) matchDetails = match;
    PlayerPrefsData::SaveData(PrefsKey::MatchDetails, platform::WriteJson(matchDetails.ToJson()));
}

bool GlobalGameManager::LoadScene(GameScenes scene) {
    // Built before anything changes: a template that fails leaves the old root, currentScene and
    // the stage as they were.
    platform::TemplateResult built = engine_.Templates().Instantiate(SceneTemplates[ToNumber(scene)]);
    if (!built.ok()) {
        platform::LogError("cannot load the scene: " + built.error);
        return false;
    }
    // sceneRoot_ still refers to the old scene here, and to nothing on the first load; it is
    // pointed at the new root only after the removal is scheduled.
    if (platform::Node* old = sceneRoot_.Get()) engine_.GetStage().RemoveSceneAfter(*old, OldSceneLifetime);
    currentScene = scene;
    platform::Node& root = engine_.GetStage().AddScene(std::move(built.node));
    sceneRoot_ = platform::NodeRef(root);
    return true;
}

bool GlobalGameManager::StartRunning() {
    if (!LoadScene(GameScenes::MainMenu)) return false;
    if (platform::Backend* backend = engine_.GetBackend()) backend->KeepDisplayAwake(true);
    return true;
}

bool GlobalGameManager::CheckUserVerification() {
    if (playerPersonalDetails.IsLoggedIn()) return true;
    // Outside the main menu the answer is still false, but no prompt appears.
    if (currentScene == GameScenes::MainMenu && hooks.showLoginPrompt) hooks.showLoginPrompt();
    return false;
}

void GlobalGameManager::LogOut() {
    // A reference to the live record, so the save below stores the guest. The password must be
    // empty by then, because SavePlayerPersonalDetails writes a non-empty one back into the
    // credential entry.
    PlayerPersonalDetails& details = playerPersonalDetails;
    details.userId.clear();
    details.emailId.clear();
    details.mobileNo.clear();
    details.password.clear();
    details.referralCode.clear();
    details.socialId.clear();
    details.userName = "Guest";
    details.coins = details.bonus = details.winWallet = details.mainWallet = "000";
    details.isKycApproved = false;
    playerProgressData = PlayerProgressData{};
    if (hooks.facebookLogOut) hooks.facebookLogOut();
    userProfileSprite = engine_.GetAssets().FindPicture("user_icon/user");
    SetPlayerPersonalDetails(details);
    // Null keeps the live record, just reset above, and false keeps it from the server, so logging
    // out does not upload the reset progress.
    SetPlayerProgressData(nullptr, false);
    PlayerPrefsData::ClearPassword();
    // The session token is a credential too: it goes with the password.
    if (hooks.forgetSession) hooks.forgetSession();
    if (hooks.refreshMenuPicture) hooks.refreshMenuPicture();
}

void GlobalGameManager::sendEvents(const std::string& eventName) {
    if (hooks.attributionEvent) hooks.attributionEvent(eventName, "");
}

void GlobalGameManager::sendEventsMoney(const std::string& eventName, const std::string& amount) {
    if (hooks.attributionEvent) hooks.attributionEvent(eventName, amount);
}

void GlobalGameManager::LogAnalyticsEvent(const std::string& eventName, const std::string& parameter,
                                          const std::string& sixth, const std::string& tenth) {
    if (hooks.analyticsEvent) hooks.analyticsEvent(eventName, parameter, sixth, tenth);
}

void GlobalGameManager::OnApplicationResumed() {
    if (hooks.gameResumed) hooks.gameResumed();
}

void GlobalGameManager::OnApplicationQuit() {
    // The match stops first, so that whatever it stores while stopping is covered by the SaveAll
    // that follows.
    if (hooks.stopMatch) hooks.stopMatch();
    if (PlayerPrefsData::IsOpen()) PlayerPrefsData::SaveAll();
    if (platform::Backend* backend = engine_.GetBackend()) backend->KeepDisplayAwake(false);
}
