/*
 * Turns a match and its players into the JSON that SetMatchDetails stores, with enumerations as
 * numbers; PlayerPrefsData::GetMatchDetails reads some members back by these exact names, so a
 * name changed here must change there too.
 */
#include "core/MatchDetails.h"

platform::Json PlayerDetails::ToJson() const {
    platform::Json json = platform::Json::object();
    json["userId"] = userId;
    json["userName"] = userName;
    json["profileImage"] = nullptr;
    json["boardColor"] = ToNumber(boardColor);
    json["isPlayerLeft"] = isPlayerLeft;
    json["playerLife"] = playerLife;
    json["isBotPlayer"] = isBotPlayer;
    return json;
}

platform::Json MatchDetails::ToJson() const {
    platform::Json json = platform::Json::object();
    json["roomId"] = roomId;
    json["tableId"] = tableId;
    platform::Json players = platform::Json::array();
    // Keeps the order of playerDetails; with no players the member is an empty array.
    for (const PlayerDetails& player : playerDetails) players.push_back(player.ToJson());
    json["playerDetails"] = std::move(players);
    json["userChoosenColor"] = ToNumber(userChoosenColor);
    json["numberOfPlayers"] = numberOfPlayers;
    json["entryAmount"] = entryAmount;
    json["winnigAmount"] = winnigAmount;
    json["winnersList"] = winnersList;
    json["isQuickMode"] = isQuickMode;
    json["isRoomCreator"] = isRoomCreator;
    json["gameMode"] = ToNumber(gameMode);
    return json;
}
