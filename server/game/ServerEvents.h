#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "dice/DiceProof.h"
#include "server/game/SharedPacket.h"

namespace server::game {

// The events the game server sends, each as the ready Engine.IO text of a one-argument event
// ("42[name, argument]"), with the payload keys the client reads, in the order the game lists them. The
// table's report is PlayerReport's.
class ServerEvents {
public:
    using Json = nlohmann::ordered_json;

    ServerEvents() = delete;

    static SharedPacket Event(std::string_view name, const Json& argument);

    static SharedPacket StartRoundWaiting(int secondsLeft) { return CountDown("startRoundWaiting", secondsLeft); }
    static SharedPacket RollDiceTimer(int secondsLeft) { return CountDown("rollDiceTimer", secondsLeft); }
    static SharedPacket DiceResult(const std::string& userId, int diceNumber);
    static SharedPacket MoveTokenResult(const std::string& userId, int tokenIndex, int diceNumber);
    static SharedPacket UserReconnectMsg(std::string_view text) { return Event("userReconnectMsg", text); }
    static SharedPacket SendMessage(const std::string& from, const std::string& to, const std::string& title,
                                    const std::string& desc);
    static SharedPacket PrivateRoomDetails(const std::string& roomId, const std::string& betValue, int players,
                                           const std::string& gameMode, const std::string& tableId);
    static SharedPacket NoPrivateRoom(std::string_view tableId, std::string_view message);
    static SharedPacket IsBotWinner(bool isBotToWin) { return Event("isBotWinner", isBotToWin ? "Yes" : "No"); }
    static SharedPacket OnlinePlayerCount(int online, int inPrivateRooms);
    // The table's proof, once its match is over (docs/dice.md); a new event, ignored by clients that do not
    // know it.
    static SharedPacket DiceReveal(const dice::DiceProof& proof) { return Event("diceReveal", proof.ToJson()); }
    // Not one of the game's own events: the reason a request changed nothing, for logs and newer clients.
    static SharedPacket RequestRefused(std::string_view event, std::string_view message);

private:
    static SharedPacket CountDown(std::string_view name, int secondsLeft);
};

}  // namespace server::game
