#pragma once

#include "platform/Image.h"
#include "platform/Node.h"
#include "platform/Picture.h"

#include <functional>
#include <string>

// The packaged avatars a player picks his picture from, in the profile screens' picture pop-ups: each child
// of the pop-up's list is an avatar's picture that presses like a button.
class AvatarChoice {
public:
    // Each avatar under `avatars` calls `chosen` with its picture when pressed; `owner` is the screen, so
    // that a press after it has gone does nothing.
    static void Wire(platform::Node& avatars, const platform::Node& owner,
                     std::function<void(platform::Node& owner, const platform::Image& avatar)> chosen);
    // The name the progress record keeps for the picture ("avatar3" for "user_icon/avatar3"); empty without one.
    static std::string NameOf(const platform::PictureRef& picture);
};
