/*
 * Gathers the player's id and the settings of the chosen match into a join request made up wholly
 * of text fields, then writes it as a JSON object.
 */
#include "online/JoiningRequestData.h"

#include "online/RequestTexts.h"

JoiningRequestData JoiningRequestData::Create(const PlayerPersonalDetails& player, const MatchDetails& match) {
    // Ten strings filled by position, so their order must follow the struct; the compiler would
    // not notice a swap.
    return {player.userId,
            match.roomId,
            std::to_string(match.numberOfPlayers),
            RequestTexts::ColorText(match.userChoosenColor),
            RequestTexts::PLAYER_TYPE,
            RequestTexts::GameModeText(match.isQuickMode),
            match.entryAmount,
            RequestTexts::NOT_FREE,
            RequestTexts::PLAYER_TYPE,
            ""};
}

platform::Json JoiningRequestData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["userId"] = userId;
    json["roomId"] = roomId;
    json["players"] = players;
    json["color"] = color;
    json["type"] = type;
    json["gameMode"] = gameMode;
    json["value"] = value;
    json["isFree"] = isFree;
    json["playerType"] = playerType;
    // Create leaves the seed empty, so the key stays out unless a caller fills it before ToJson.
    if (!clientSeed.empty()) json["clientSeed"] = clientSeed;
    return json;
}
