/*
 * Turns a feedback entry into a JSON object, keeping the title key even when unset.
 */
#include "wallet/SubmitFeedBackData.h"

platform::Json SubmitFeedBackData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["userId"] = userId;
    json["title"] = title ? platform::Json(*title) : platform::Json(nullptr);
    json["message"] = message;
    return json;
}
