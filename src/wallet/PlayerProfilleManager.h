#pragma once

#include "core/RequestType.h"
#include "platform/Image.h"
#include "platform/InputField.h"
#include "platform/Text.h"
#include "screens/ScreenController.h"

#include <string>
#include <string_view>

// The profile screen: the player's name, e-mail and mobile number to edit, his level with its bar, his wins
// and losses, his balance and bonus, and his picture with the avatars to choose from. Its template names
// "Fields/UserName", "Fields/EmailId" and "Fields/MobileNo" (input fields), "Stats/Wins/Value",
// "Stats/Losses/Value", "Stats/Coins/Value", "Stats/Bonus/Value" and "Level/Text" (texts), "Level/Bar" (the
// level's fill), "Avatar/Picture", and the pop-up "AvatarsPopUp" whose pictures under "Panel/Avatars" are
// the avatars.
//
// A press is ignored while the scene's button lock is on; otherwise it clicks, locks, and acts.
class PlayerProfilleManager : public ScreenController {
public:
    static constexpr double LevelFillSeconds = 1.0;

    void Awake() override;
    void Start() override;

    void UpdateProfileDetails();
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    void OnClickOnAvatar(const platform::Image& avatarImage);
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);

protected:
    std::string FindElements() override;

private:
    void UpdateProfile();
    static void Toast(const std::string& text);

    platform::Node* avatarsPopUP = nullptr;
    platform::InputField* userNameFiled = nullptr;
    platform::InputField* emailidField = nullptr;
    platform::InputField* mobileNo = nullptr;
    platform::Text* winMatchesText = nullptr;
    platform::Text* loseMatches = nullptr;
    platform::Text* coinText = nullptr;
    platform::Text* bonusText = nullptr;
    platform::Text* levelText = nullptr;
    platform::Image* levelBar = nullptr;
    platform::Image* userProfileImage = nullptr;
};
