/*
 * Builds the body of a dice roll and writes it as a JSON object; the face goes out as a number,
 * everything else, isTest included, as text.
 */
#include "online/DiceRequest.h"

#include "online/RequestTexts.h"

DiceRequest DiceRequest::Create(int numberToGenerate, const std::string& tableId, const std::string& userId) {
    // Filled by position: swapping two string fields in the struct would still compile but send
    // values under the wrong keys.
    return {"Yes", numberToGenerate + 1, tableId, userId, RequestTexts::PLAYER_TYPE};
}

platform::Json DiceRequest::ToJson() const {
    platform::Json json = platform::Json::object();
    json["isTest"] = isTest;
    json["diceNumber"] = diceNumber;
    json["tableId"] = tableId;
    json["userId"] = userId;
    json["playerType"] = playerType;
    return json;
}
