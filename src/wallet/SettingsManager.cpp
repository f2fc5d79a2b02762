/*
 * Shows and flips the music and sound-effect switches, and opens the rules, privacy and terms
 * pages. Start points settingsData at the settings held by the global game manager, so a flip in
 * Act changes that shared object first; the pictures are then redrawn from it and the result is
 * handed over for storing. A press passes the lock check, takes the lock, acts and then clicks, in
 * that order. The scene noted in Start decides which UI manager is asked about the lock and about
 * leaving the screen.
 */
#include "wallet/SettingsManager.h"

#include "core/GameConstant.h"
#include "core/GlobalGameManager.h"
#include "platform/Image.h"
#include "platform/Node.h"
#include "screens/InGameUiManager.h"
#include "screens/MainMenuController.h"
#include "screens/SoundManager.h"
#include "wallet/NativeFunctionalityIntegration.h"

std::string SettingsManager::FindElements() {
    platform::Node* music = GetNode().Find(MusicImagePath);
    platform::Node* sfx = GetNode().Find(SfxImagePath);
    musicImage = music ? music->GetComponent<platform::Image>() : nullptr;
    sfxImage = sfx ? sfx->GetComponent<platform::Image>() : nullptr;
    // The gaps are gathered before returning, so one message names every missing piece, and an
    // empty text means none is missing.
    std::string missing;
    if (!musicImage) missing += std::string(" ") + MusicImagePath;
    if (!sfxImage) missing += std::string(" ") + SfxImagePath;
    if (!onSprite || !offSprite) missing += " its on and off pictures";
    return missing.empty() ? "" : "the settings screen lacks" + missing;
}

void SettingsManager::Start() {
    if (!IsBound() || !GlobalGameManager::instance) return;
    currentScene = GlobalGameManager::instance->GetSceneName();
    // This is the address of the manager's own settings, not a copy, so flips in Act are made in
    // place.
    settingsData = &GlobalGameManager::instance->GetSettingsData();
    UpdateData();
}

void SettingsManager::UpdateData() {
    // The pointer is set only in Start, past the IsBound check, so this test also keeps the images
    // from being touched before then.
    if (!settingsData) return;
    musicImage->SetPicture(settingsData->isMusicOn ? onSprite : offSprite);
    sfxImage->SetPicture(settingsData->isSfxOn ? onSprite : offSprite);
}

// A missing UI manager counts as locked, which is why LockButtons and the "back" branch of Act can
// use the instance without testing it again.
bool SettingsManager::IsButtonLocked() const {
    if (currentScene == GameScenes::InGame)
        return !InGameUiManager::instance || InGameUiManager::instance->ISButtonLock();
    return !MainMenuController::instance || MainMenuController::instance->ISButtonLock();
}

void SettingsManager::LockButtons() const {
    if (currentScene == GameScenes::InGame) {
        InGameUiManager::instance->ToggleButtonLock(true);
        return;
    }
    MainMenuController::instance->ToggleButtonLock(true);
}

void SettingsManager::OnClickOnButton(const std::string& eventName) {
    if (IsButtonLocked()) return;
    LockButtons();
    Act(eventName);
    SoundManager::Play(Sounds::Click);
}

ButtonEventKind SettingsManager::KindOfEvent(std::string_view eventName) const {
    for (std::string_view known : {"back", "music", "sfx", "rules", "privacy_policy", "terms_conditions"}) {
        if (known == eventName) return ButtonEventKind::Handled;
    }
    return ButtonEventKind::Unknown;
}

void SettingsManager::Act(const std::string& eventName) {
    if (eventName == "back") {
        if (currentScene == GameScenes::InGame) {
            InGameUiManager::instance->DestroyOldScreen(InGameScreens::Settings);
        } else {
            MainMenuController::instance->ShowScreen(MainMenuScreens::MainMenu);
        }
    } else if (eventName == "music" && settingsData) {
        // The flip must come first, as both the pictures and the stored settings are read from
        // this object: with music on, a press gives false, offSprite and a stored false.
        settingsData->isMusicOn = !settingsData->isMusicOn;
        UpdateData();
        StoreSettings();
        if (SoundManager::instance) SoundManager::instance->UpdateSounds();
    } else if (eventName == "sfx" && settingsData) {
        settingsData->isSfxOn = !settingsData->isSfxOn;
        UpdateData();
        StoreSettings();
    } else if (eventName == "rules") {
        OpenAddress(GameConstant::RULES_URL);
    } else if (eventName == "privacy_policy") {
        OpenAddress(GameConstant::PRIVACY_POLICY_URL);
        GlobalGameManager::instance->LogAnalyticsEvent("Settings", "Privacy_Policy");
    } else if (eventName == "terms_conditions") {
        OpenAddress(GameConstant::TERMS_AND_CONDITIONS_URL);
        GlobalGameManager::instance->LogAnalyticsEvent("Settings", "Terms&Conditions");
    }
}

// Needs settingsData to be set; the two branches of Act that call it have tested the pointer.
void SettingsManager::StoreSettings() const { GlobalGameManager::instance->SetSettingsData(*settingsData); }

void SettingsManager::OpenAddress(const std::string& address) {
    if (NativeFunctionalityIntegration* native = NativeFunctionalityIntegration::SharedInstance())
        native->OpenInBrowser(address);
}
