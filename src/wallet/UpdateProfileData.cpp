/*
 * Writes the profile fields into a JSON object whose keys match the member names.
 */
#include "wallet/UpdateProfileData.h"

platform::Json UpdateProfileData::ToJson() const {
    platform::Json json = platform::Json::object();
    json["userId"] = userId;
    json["name"] = name;
    json["email"] = email;
    json["mobile"] = mobile;
    json["country_name"] = country_name;
    return json;
}
