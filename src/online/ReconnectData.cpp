/*
 * Builds the rejoin body from a user id and a table id; the seed starts empty, so ToJson leaves
 * its key out until a caller sets it.
 */
#include "online/ReconnectData.h"

#include "online/RequestTexts.h"

ReconnectData ReconnectData::Create(const std::string& userId, const std::string& tableId) {
    return {userId, tableId, RequestTexts::PLAYER_TYPE, ""};
}

platform::Json ReconnectData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["userId"] = userId;
    json["tableId"] = tableId;
    json["playerType"] = playerType;
    if (!clientSeed.empty()) json["clientSeed"] = clientSeed;
    return json;
}
