/*
 * Builds the JSON object for a password change, one key for each of the four texts.
 */
#include "wallet/ChangePasswordData.h"

platform::Json ChangePasswordData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["userId"] = userId;
    json["oldPassword"] = oldPassword;
    json["newPassword"] = newPassword;
    json["confirmPassword"] = confirmPassword;
    return json;
}
