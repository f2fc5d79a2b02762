/*
 * Turns the player and match records into the JSON body that seats the player at a table known by
 * its room code; Create fills the fields and ToJson writes them out.
 */
#include "online/PrivateRoomJoinRequest.h"

#include "online/JoiningRequestData.h"

// The seat asked for is the one a public table would get, at the table of the room code.
PrivateRoomJoinRequest PrivateRoomJoinRequest::Create(const PlayerPersonalDetails& player, const MatchDetails& match,
                                                      const std::string& roomCode) {
    JoiningRequestData seat = JoiningRequestData::Create(player, match);
    // The values follow the field order of the struct, so a field added or moved there must be
    // matched here; the room code lands in tableId.
    return {seat.userId, seat.roomId, seat.players, seat.color,      seat.type, seat.gameMode,
            seat.value,  roomCode,    seat.isFree,  seat.playerType, ""};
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
    if (!clientSeed.empty()) json["clientSeed"] = clientSeed;
    return json;
}
