#pragma once

#include "core/MatchDetails.h"
#include "core/RequestType.h"
#include "online/OnlineServices.h"
#include "online/RoomData.h"
#include "platform/Picture.h"
#include "screens/ScreenController.h"

#include <array>
#include <string>
#include <vector>

namespace platform {
class Button;
class Image;
class Node;
class Text;
}  // namespace platform

// Where the selection screen's parts sit, relative to its root. A count button is the child "0", "1" or "2"
// of `playerCheckMark`, its child "Tile" showing whether it is chosen; a colour mark is the child "0" to "3" of
// `colorCheckMark`, in colour order, whose picture shows whether it is chosen.
struct PlayerSelectionElements {
    std::string colorPanel = "ColorSelection";
    std::string playerPanel = "PlayerSelection";
    std::string colorCheckMark = "ColorSelection/Colors";
    std::string playerCheckMark = "PlayerSelection/Players";
    std::string roomSelectionParent = "PlayerSelection/RoomSelection";
    std::string entryAmountText = "PlayerSelection/RoomSelection/Entry/Text";
    std::string winAmountText = "PlayerSelection/RoomSelection/Win/Text";
    std::string previousRoomButton = "PlayerSelection/RoomSelection/Previous";
    std::string nextRoomButton = "PlayerSelection/RoomSelection/Next";
    std::string screenPlayButton = "PlayerSelection/Play";
    std::string roomPlayButton = "PlayerSelection/RoomSelection/Play";
    std::string createRoomButton = "PlayerSelection/RoomSelection/CreateRoom";
    std::string joinRoomButton = "PlayerSelection/RoomSelection/JoinRoom";
};

// The main menu's ColorSelection screen: the player's colour, the number of players and, online, an
// entry-fee room from the web room list (Classic or Quick rooms, as the mode says). "play" checks the balance,
// fills the match record and loads the match scene; practice starts in the chosen colour, and friends create
// a private room or join one by its code in the match scene.
class PlayerSelectionScript2 : public ScreenController {
public:
    static constexpr const char* InsufficientBalanceText =
        "You don't have sufficient balance please add balance to continue";
    static constexpr const char* NoResponseText = "Server response not found";
    static constexpr const char* InvalidResponseText = "Serevr response not valid.";
    static constexpr const char* NoRoomsText = "No rooms found";

    PlayerSelectionScript2(PlayerSelectionElements elements, platform::PictureRef activeSprite,
                           platform::PictureRef deactiveSprite, OnlineServices services)
        : elements_(std::move(elements)),
          activeSprite(std::move(activeSprite)),
          deactiveSprite(std::move(deactiveSprite)),
          services_(std::move(services)) {}

    // The count tiles' pictures, plain and chosen; without them they take the colour marks'.
    void SetCountPictures(platform::PictureRef plain, platform::PictureRef chosen) {
        countSprite = std::move(plain);
        chosenCountSprite = std::move(chosen);
    }

    void Start() override;

    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    void OnSelectPlayer(int playerCount);
    void OnSelectColor(int colorIndex);
    void OnChangePlayerRoom(bool isClickOnNextButton);
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);

    const std::vector<RoomData>& RoomsShown() const { return *roomsList; }
    int CurrentRoomIndex() const { return currentRoomIndex; }

protected:
    std::string FindElements() override;

private:
    void ResetChoices();
    // The chosen count's tile shows it chosen, like the chosen colour, and its button no longer answers.
    void MarkChosenCount(int playerCount);
    void ShowButtonsForMode();
    void SelectRoomsOfPlayerCount();
    void SetRoomData();
    void ShowMessageThenMainMenu(const std::string& text);
    void Play();
    bool HasEnoughBalanceFor(const RoomData& room) const;
    const RoomData* ShownRoom() const;
    MatchDetails& Match() const;

    PlayerSelectionElements elements_;
    platform::PictureRef activeSprite;
    platform::PictureRef deactiveSprite;
    platform::PictureRef countSprite;
    platform::PictureRef chosenCountSprite;
    OnlineServices services_;

    platform::Node* colorPanel = nullptr;
    platform::Node* playerPanel = nullptr;
    platform::Node* roomSelectionParent = nullptr;
    platform::Text* entryAmountText = nullptr;
    platform::Text* winAmountText = nullptr;
    std::array<platform::Button*, 3> playerCheckMark{};
    std::array<platform::Image*, 3> playerCountTiles{};
    std::array<platform::Image*, 4> colorCheckMark{};
    platform::Node* screenPlayButton = nullptr;
    platform::Node* roomPlayButton = nullptr;
    platform::Node* createRoomButton = nullptr;
    platform::Node* joinRoomButton = nullptr;

    std::string friendRoom;
    RoomLists rooms_;
    const std::vector<RoomData>* roomsList = &rooms_.roomsList2;
    int currentRoomIndex = 0;
};
