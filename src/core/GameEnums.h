#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The enumerations shared by the whole game. Stored records keep them as their numbers; the web API
// receives a login type by its name.

enum class GameMode { OFFLINE = 0, ONLINE = 1, PlAY_WITH_FRIENDS = 2, TOURNAMENT = 3 };
constexpr int GameModeCount = 4;

// Seats follow each other in this order along the direction of play; after RED comes BLUE again.
enum class BoardColors { BLUE = 0, YELLOW = 1, GREEN = 2, RED = 3 };
constexpr int BoardColorCount = 4;

enum class DiceNumber { ONE = 0, TWO = 1, THREE = 2, FOUR = 3, FIVE = 4, SIX = 5 };

enum class MatchCounters { ClassicWin = 0, QuickWin = 1, ClassicLose = 2, QuickLose = 3 };
constexpr int MatchCounterCount = 4;

enum class GameScenes { MainMenu = 0, InGame = 1 };

enum class LoginType { custom = 0, facebook = 1, google = 2 };

// The colour's name, as it also names the colour's pictures ("BLUE").
std::string_view BoardColorName(BoardColors color);
BoardColors NextBoardColor(BoardColors color);
std::string_view LoginTypeName(LoginType type);
std::string_view GameModeName(GameMode mode);

// From a stored number: nothing when the number names no value.
std::optional<GameMode> GameModeFromNumber(long long number);
std::optional<BoardColors> BoardColorFromNumber(long long number);
std::optional<LoginType> LoginTypeFromNumber(long long number);

template <typename E>
constexpr int ToNumber(E value) {
    return static_cast<int>(value);
}
