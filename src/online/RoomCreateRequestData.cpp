/*
 * Builds the body for opening a private table from the match record: Create copies the choices as
 * text and ToJson writes them out.
 */
#include "online/RoomCreateRequestData.h"

#include "online/RequestTexts.h"

RoomCreateRequestData RoomCreateRequestData::Create(const MatchDetails& match) {
    // An empty id becomes an unset optional, which ToJson writes as null, so the roomId key is
    // present either way, unlike clientSeed.
    std::optional<std::string> roomId;
    if (!match.roomId.empty()) roomId = match.roomId;
    return {std::to_string(match.numberOfPlayers),
            RequestTexts::GameModeText(match.isQuickMode),
            match.entryAmount,
            roomId,
            RequestTexts::NOT_FREE,
            RequestTexts::PLAYER_TYPE,
            ""};
}

platform::Json RoomCreateRequestData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["players"] = players;
    json["gameMode"] = gameMode;
    json["betValue"] = betValue;
    json["roomId"] = roomId ? platform::Json(*roomId) : platform::Json(nullptr);
    json["isFree"] = isFree;
    json["playerType"] = playerType;
    if (!clientSeed.empty()) json["clientSeed"] = clientSeed;
    return json;
}
