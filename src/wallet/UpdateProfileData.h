#pragma once

#include "platform/Json.h"

#include <string>

// The body of UpdateProfile: the account's name, e-mail address and mobile number as they are to become.
struct UpdateProfileData {
    std::string userId;
    std::string name;
    std::string email;
    std::string mobile;
    std::string country_name = "India";

    platform::Json ToJson() const;
};
