/*
 * Builds the text of outgoing events as shared packets ready to send. Free text and nested
 * payloads go through Event, where the JSON library does the quoting, while the countdown, dice
 * and move events are joined from strings by hand. Every packet starts with 42: 4 is the Engine.IO
 * message digit and 2 the Socket.IO event digit. Nothing is kept between calls.
 */
#include "server/game/ServerEvents.h"

namespace server::game {

SharedPacket ServerEvents::Event(std::string_view name, const Json& argument) {
    const Json event = Json::array({name, argument});
    // Invalid UTF-8 in a name or message becomes the replacement character; the default handler
    // would throw instead.
    return MakePacket("42" + event.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The events of every turn are written as text straight away; ids are digits and a sign, needing no escapes.
SharedPacket ServerEvents::CountDown(std::string_view name, int secondsLeft) {
    // With rollDiceTimer and 9 the text is 42["rollDiceTimer",9]. The name is not escaped, so it
    // must hold no quote or backslash.
    return MakePacket("42[\"" + std::string(name) + "\"," + std::to_string(secondsLeft) + "]");
}

SharedPacket ServerEvents::DiceResult(const std::string& userId, int diceNumber) {
    return MakePacket("42[\"diceResult\",{\"userId\":\"" + userId + "\",\"diceNumber\":" + std::to_string(diceNumber) +
                      "}]");
}

SharedPacket ServerEvents::MoveTokenResult(const std::string& userId, int tokenIndex, int diceNumber) {
    // The face travels as diceNum here but as diceNumber in DiceResult; the two keys are not
    // interchangeable.
    return MakePacket("42[\"moveTokenResult\",{\"userId\":\"" + userId + "\",\"tokenIndex\":" +
                      std::to_string(tokenIndex) + ",\"diceNum\":" + std::to_string(diceNumber) + "}]");
}

SharedPacket ServerEvents::SendMessage(const std::string& from, const std::string& to, const std::string& title,
                                       const std::string& desc) {
    return Event("sendMessage", Json{{"from", from}, {"to", to}, {"title", title}, {"desc", desc}});
}

SharedPacket ServerEvents::PrivateRoomDetails(const std::string& roomId, const std::string& betValue, int players,
                                              const std::string& gameMode, const std::string& tableId) {
    return Event("getPrivateRoomDetails", Json{{"success", "1"},
                                               {"roomId", roomId},
                                               {"betValue", betValue},
                                               {"players", players},
                                               {"gameMode", gameMode},
                                               {"tableId", tableId}});
}

SharedPacket ServerEvents::NoPrivateRoom(std::string_view tableId, std::string_view message) {
    // Shares its event name with PrivateRoomDetails, so success, the string 0 or 1, tells the two
    // apart; room id, bet, players and mode stay present but blank or zero.
    return Event("getPrivateRoomDetails", Json{{"success", "0"},
                                               {"message", message},
                                               {"roomId", ""},
                                               {"betValue", ""},
                                               {"players", 0},
                                               {"gameMode", ""},
                                               {"tableId", tableId}});
}

SharedPacket ServerEvents::OnlinePlayerCount(int online, int inPrivateRooms) {
    return Event("onlinePlayerCount", Json{{"online", online}, {"private", inPrivateRooms}});
}

SharedPacket ServerEvents::RequestRefused(std::string_view event, std::string_view message) {
    return Event("requestRefused", Json{{"event", event}, {"message", message}});
}

}  // namespace server::game
