#pragma once

#include <string>

// The match driver's online half, as the game-server client hands it the server's events. Each event's
// text is the JSON of its whole argument array: the payload is element 0. The match driver registers
// itself with SocketController::instance (SetMatchListener) when it starts and unregisters when it goes;
// while none is registered, the events meant for it are dropped.
class OnlineMatchListener {
public:
    virtual ~OnlineMatchListener() = default;

    virtual void OnPlayerDataFound(const std::string& serverResponse) = 0;           // "playerObject"
    virtual void OnMatchStartCountDownFound(const std::string& serverResponse) = 0;  // "startRoundWaiting"
    virtual void OnPlayerTurnCountDownFound(const std::string& serverResponse) = 0;  // "rollDiceTimer"
    virtual void OnDiceResultFound(const std::string& serverResponse) = 0;           // "diceResult"
    virtual void OnTokenMoveEventFound(const std::string& serverResponse) = 0;       // "moveTokenResult"
    virtual void OnMessageFound(const std::string& serverResponse) = 0;              // "sendMessage"
    virtual void OnBotFound(const std::string& serverResponse) = 0;                  // "isBotWinner"
    // Leaves the match through its leave-table procedure.
    virtual void LoadMainMenu() = 0;
    // Shows a chat line or gift at once, as the user sends it.
    virtual void ShowMessageAndChat(const std::string& senderId, const std::string& receiverId,
                                    const std::string& title, const std::string& desc) = 0;

protected:
    OnlineMatchListener() = default;
};
