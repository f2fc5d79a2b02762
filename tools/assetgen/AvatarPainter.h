#pragma once

#include "tools/assetgen/Canvas.h"

#include <string>
#include <vector>

namespace assetgen {

// Draws the round player pictures: the default silhouette, the built-in avatars a player can choose
// (people and animals), and the computer player's robot.
class AvatarPainter {
public:
    static constexpr int kAvatarSize = 256;

    // Picture names under "user_icon/", the default "user" first.
    static std::vector<std::string> AvatarNames();
    // False for an unknown name.
    static bool Paint(const std::string& name, Canvas& canvas);
};

}  // namespace assetgen
