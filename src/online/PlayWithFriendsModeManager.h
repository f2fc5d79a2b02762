#pragma once

#include "core/MatchDetails.h"
#include "core/RequestType.h"
#include "online/OnlineServices.h"
#include "online/PrivateRoomListener.h"
#include "online/RoomData.h"
#include "platform/Routine.h"
#include "screens/BackKeyListener.h"
#include "screens/ScreenController.h"

#include <array>
#include <string>
#include <vector>

namespace platform {
class InputField;
class Node;
class Text;
}  // namespace platform

// The indices of the private-room screen's three panels.
enum class PlayWithFriendsScreens { RoomCode = 0, JoinRoom = 1, RoomDetails = 2 };

// Where the panels sit, relative to the screen's root, in PlayWithFriendsScreens order; each panel's parts
// are found inside it: RoomCode "RoomCode/Text" and "Entry/Text", JoinRoom the input field "RoomCode",
// RoomDetails "Coin/Text", "Winning/Text" and "Entry/Text".
struct PlayWithFriendsElements {
    std::array<std::string, 3> screens = {"RoomCode", "JoinRoom", "RoomDetails"};
};

// The match scene's PlayWithFriends screen: the creator's connection asks for a private room and he shares
// its code; a joiner types a code, sees the room's terms and accepts. Both then wait on the searching screen
// until the server starts the match.
class PlayWithFriendsModeManager : public ScreenController, public PrivateRoomListener, public BackKeyListener {
public:
    static PlayWithFriendsModeManager* instance;
    static constexpr int ConnectCheckLimit = 30;
    static constexpr int FreshConnectionPeriod = 5;
    static constexpr const char* UnableToConnectText =
        "Unable to connect to server please check your internet connection";
    static constexpr const char* RoomNotFoundText = "Room details not found";
    static constexpr const char* EnterRoomCodeText = "Please enter room code";
    static constexpr const char* InsufficientBalanceText =
        "You dont have sufficient balance to play, please recharge your account.";
    static constexpr const char* NoResponseText = "Server response not found";
    static constexpr const char* InvalidResponseText = "Serever response not valid.";

    PlayWithFriendsModeManager(PlayWithFriendsElements elements, OnlineServices services)
        : elements_(std::move(elements)), services_(std::move(services)) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    void OnClickOnBackKey() override;
    void OnRoomDataFound(const std::string& serverResponse) override;
    void OnServerResponseFound(RequestType requestType, const std::string& serverResponse, bool isShowErrorMessage,
                               const std::string& errorMessage);

    void ShowScreen(PlayWithFriendsScreens screenName);
    PlayWithFriendsScreens GetActiveScreen() const;
    const std::string& RoomCode() const { return roomCode; }
    int EntryAmount() const { return entryAmount; }

protected:
    std::string FindElements() override;

private:
    platform::Routine WaitAndSendCreateRoomRequest();
    void AskToRetryConnecting();
    bool HasEnoughBalance() const;
    void SubmitRoomCode();
    void JoinRoomAndSearch(bool isCreator);
    void LeaveToMainMenu();
    platform::Node& Panel(PlayWithFriendsScreens screen) const;
    MatchDetails& Match() const;

    PlayWithFriendsElements elements_;
    OnlineServices services_;
    std::array<platform::Node*, 3> screens{};
    platform::Text* roomCodeText = nullptr;
    platform::Text* roomCodeEntryText = nullptr;
    platform::InputField* roomCodeInput = nullptr;
    platform::Text* coinText = nullptr;
    platform::Text* winningText = nullptr;
    platform::Text* detailsEntryText = nullptr;

    std::string roomCode;
    std::string winningAmount;
    int entryAmount = 0;
    float commission = 0;
    std::vector<RoomData> roomsList;
};
