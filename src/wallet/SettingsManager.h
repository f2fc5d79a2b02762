#pragma once

#include "core/GameEnums.h"
#include "platform/Picture.h"
#include "screens/ScreenController.h"

#include <string>
#include <string_view>

namespace platform {
class Image;
}

struct SettingsData;

// The settings screen of both scenes: the music and sound-effect switches, each stored at once so it holds
// across restarts, and the rules, privacy policy and terms pages. Its buttons follow the lock of the scene
// it is open in, and click after they act, so switching effects off is silent and switching them on is not.
class SettingsManager : public ScreenController {
public:
    static constexpr const char* MusicImagePath = "Card/Switches/music/Switch";
    static constexpr const char* SfxImagePath = "Card/Switches/sfx/Switch";

    SettingsManager(platform::PictureRef onSprite, platform::PictureRef offSprite)
        : onSprite(std::move(onSprite)), offSprite(std::move(offSprite)) {}

    void Start() override;

    void UpdateData();
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;

protected:
    std::string FindElements() override;

private:
    bool IsButtonLocked() const;
    void LockButtons() const;
    void Act(const std::string& eventName);
    void StoreSettings() const;
    static void OpenAddress(const std::string& address);

    SettingsData* settingsData = nullptr;
    platform::Image* musicImage = nullptr;
    platform::Image* sfxImage = nullptr;
    platform::PictureRef onSprite;
    platform::PictureRef offSprite;
    GameScenes currentScene = GameScenes::MainMenu;
};
