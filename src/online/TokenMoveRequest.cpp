/*
 * Builds the body of a token move and turns it into a JSON object, with the player type filled in
 * from a shared constant.
 */
#include "online/TokenMoveRequest.h"

#include "online/RequestTexts.h"

TokenMoveRequest TokenMoveRequest::Create(const std::string& status, int tokenIndex, const std::string& tableId,
                                          const std::string& userId) {
    // Positional initialisation: the order must match the fields' declaration order.
    return {status, tokenIndex, tableId, userId, RequestTexts::PLAYER_TYPE};
}

platform::Json TokenMoveRequest::ToJson() const {
    platform::Json json = platform::Json::object();
    json["status"] = status;
    json["tokenIndex"] = tokenIndex;
    json["tableId"] = tableId;
    json["userId"] = userId;
    json["playerType"] = playerType;
    return json;
}
