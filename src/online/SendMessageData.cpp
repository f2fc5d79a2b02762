/*
 * Fills a message record from the sender's and receiver's ids, then writes it out as a JSON
 * object.
 */
#include "online/SendMessageData.h"

#include "online/RequestTexts.h"

SendMessageData SendMessageData::Create(const std::string& userId, const std::string& receiverId,
                                        const std::string& title, const std::string& desc, const std::string& tableId) {
    // Values bind by the fields' declaration order, all strings, so reordering fields would
    // silently mix them; userId fills both from and userId.
    return {userId, receiverId, title, desc, tableId, userId, RequestTexts::PLAYER_TYPE};
}

platform::Json SendMessageData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["from"] = from;
    json["to"] = to;
    json["title"] = title;
    json["desc"] = desc;
    json["tableId"] = tableId;
    json["userId"] = userId;
    json["playerType"] = playerType;
    return json;
}
