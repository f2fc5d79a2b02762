#pragma once

#include "platform/Picture.h"

#include <string>

// A participant's picture, downloaded or packaged, for the user id it belongs to.
struct PlayerProfileImage {
    std::string userId;
    platform::PictureRef profileImage;
};
