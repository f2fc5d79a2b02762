#pragma once

#include "core/MatchDetails.h"
#include "online/PlayerProfileImage.h"
#include "platform/Json.h"
#include "platform/Picture.h"
#include "platform/Routine.h"
#include "screens/ScreenController.h"

#include <array>
#include <string>
#include <vector>

namespace platform {
class Node;
class Text;
}  // namespace platform

// Where the searching screen's parts sit, relative to its root. Each layout (for 2, 3 and 4 players) has the
// numbered slots "0", "1", … with "Name", "Loading" and "Mask/Photo"; slot "0" is the user's own.
struct SearchingScreenElements {
    std::string remainingTime = "Panel/Time";
    std::string messageField = "Panel/Message";
    std::string onlinePlayersText = "Panel/OnlinePlayers";
    std::array<std::string, 3> searchingPlayerTransform = {"Players/Two", "Players/Three", "Players/Four"};
};

// The in-game SearchingScreen of an online match until it starts: the user's slot, the opponents as the game
// server reports them while the table fills, the waiting table's countdown and the number of players online.
//
// The match driver feeds it while the connection waits for opponents:
//   - every "playerObject" report: OnServerResponseFound(report), then ShowMessage("Waiting For Opponent");
//   - every "startRoundWaiting": ShowCountDown(arguments), which shows the seconds left and, on a value of 0
//     or less, the time-out message; on TimedOut the driver leaves the match 2 s later;
//   - pictures as they arrive: UpdatedUserProfile.
// The driver closes the screen when it seats the board; a private room's screen also closes itself once the
// connection plays.
class SearchingScreenManager : public ScreenController {
public:
    static SearchingScreenManager* instance;
    static constexpr const char* ConnectingText = "Connecting....";
    static constexpr const char* WaitingText = "Waiting for opponent";
    static constexpr const char* SearchingText = "Searching...";
    static constexpr const char* TimedOutText = "Opponent waiting time out.";
    static constexpr const char* OnlinePlayersPrefix = "Online Players : ";
    static constexpr double CheckPeriod = 1.0;

    enum class CountDown { Running, TimedOut, Unreadable };

    // One seat of the table as the screen knows it: empty until the server names its player.
    struct SeatInSearch {
        bool isFilled = false;
        PlayerDetails details;
        platform::PictureRef profileImage;
    };

    explicit SearchingScreenManager(SearchingScreenElements elements = {}) : elements_(std::move(elements)) {}

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnClickOnButton(const std::string& eventName) override;
    ButtonEventKind KindOfEvent(std::string_view eventName) const override;
    void OnClickOnBackButton();

    // A "playerObject" report (its seat entries) while the table fills.
    void OnServerResponseFound(const platform::Json& report);
    void ShowMessage(const std::string& messageToShow);
    // "00:" followed by the seconds left exactly as received.
    void ShowRemainingTime(const std::string& timeToShow);
    // The arguments of a "startRoundWaiting" event (element 0 the seconds left).
    CountDown ShowCountDown(const platform::Json& arguments);
    void UpdatedUserProfile(const std::vector<PlayerProfileImage>& profiles);
    const std::vector<SeatInSearch>& GetPlayerDetailsInMatch() const { return playersDetailsInMatch; }

protected:
    std::string FindElements() override;

private:
    void ShowUserDetails();
    void ShowOwnSlot();
    platform::Routine WaitForGameToStart();
    platform::Routine ShowOnlinePlayers();

    SearchingScreenElements elements_;
    platform::Text* remainingTime = nullptr;
    platform::Text* messageField = nullptr;
    platform::Text* onlinePlayersText = nullptr;
    std::array<platform::Node*, 3> searchingPlayerTransform{};
    platform::Node* currentTransform = nullptr;
    MatchDetails* matchDetails = nullptr;
    std::vector<SeatInSearch> playersDetailsInMatch;
};
