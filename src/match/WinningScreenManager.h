#pragma once

#include "screens/ScreenController.h"

#include <string>
#include <vector>

namespace platform {
class Node;
class Text;
}  // namespace platform

// Where the result screen keeps its parts, relative to the screen's root.
struct WinningScreenElements {
    std::vector<std::string> playersRecord{"OfflineMode/Rows/0", "OfflineMode/Rows/1", "OfflineMode/Rows/2",
                                           "OfflineMode/Rows/3"};
    std::string headingText = "Heading";
    std::string messageText = "Message";
    std::string onlineModeScreen = "OnlineMode";
    std::string offlineModeScreen = "OfflineMode";
};

// The result screen: it stops play, shows win or loss (with the finishers in order after a practice match),
// counts the result in the user's progress and hands the progress over to be stored and uploaded.
class WinningScreenManager : public ScreenController {
public:
    explicit WinningScreenManager(WinningScreenElements elements = {}) : elements_(std::move(elements)) {}

    void Start() override;
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;

    // The user won when the first finisher is the user.
    static bool HasUserWon();

protected:
    std::string FindElements() override;

private:
    void ShowDetails();
    void ShowOnlineDetails(bool isWon);
    void ShowDiceVerdict();
    void ShowPracticeDetails();
    void CountResult(bool isWon);
    void LogResult(bool isWon);
    void PlayResultSound(bool isWon);
    void SetText(platform::Node* root, const std::string& path, const std::string& text);

    WinningScreenElements elements_;
    std::vector<platform::Node*> playersRecord;
    platform::Text* headingText = nullptr;
    platform::Text* messageText = nullptr;
    platform::Node* onlineModeScreen = nullptr;
    platform::Node* offlineModeScreen = nullptr;
};
