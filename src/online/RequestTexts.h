#pragma once

#include "core/GameEnums.h"

#include <optional>
#include <string>
#include <string_view>

// The texts the game server reads in every request.
namespace RequestTexts {

inline constexpr const char* PLAYER_TYPE = "Real";
inline constexpr const char* NOT_FREE = "No";

// "Blue", "Yellow", "Green", and "Red" for red and anything else.
std::string ColorText(BoardColors color);
// "Quick" or "Classic".
std::string GameModeText(bool isQuickMode);

}  // namespace RequestTexts
