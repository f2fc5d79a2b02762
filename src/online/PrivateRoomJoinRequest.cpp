#include "online/PrivateRoomJoinRequest.h"

#include "online/RequestTexts.h"

PrivateRoomJoinRequest PrivateRoomJoinRequest::Create(const PlayerPersonalDetails& player, const MatchDetails& match,
                                                      const std::string& roomCode) {
    return {player.userId,
            match.roomId,
            std::to_string(match.numberOfPlayers),
            RequestTexts::ColorText(match.userChoosenColor),
            RequestTexts::PLAYER_TYPE,
            RequestTexts::GameModeText(match.isQuickMode),
            match.entryAmount,
            roomCode,
            RequestTexts::NOT_FREE,
            RequestTexts::PLAYER_TYPE};
}

platform::Json PrivateRoomJoinRequest::ToJson() const {
    platform::Json json = platform::Json::object();
    json["userId"] = userId;
    json["roomId"] = roomId;
    json["players"] = players;
    json["color"] = color;
    json["type"] = type;
    json["gameMode"] = gameMode;
    json["value"] = value;
    json["tableId"] = tableId;
    json["isFree"] = isFree;
    json["playerType"] = playerType;
    return json;
}
