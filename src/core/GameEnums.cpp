/*
 * Gives the enumerations' values their names, steps to the next seat colour, and turns stored
 * numbers back into values, testing the range before each cast so that a number outside the
 * enumeration yields nothing.
 */
#include "core/GameEnums.h"

std::string_view BoardColorName(BoardColors color) {
    switch (color) {
        case BoardColors::BLUE: return "BLUE";
        case BoardColors::YELLOW: return "YELLOW";
        case BoardColors::GREEN: return "GREEN";
        case BoardColors::RED: return "RED";
    }
    return "BLUE";
}

// The remainder closes the circle: RED is 3, 3 + 1 = 4, and 4 % 4 = 0, which is BLUE.
BoardColors NextBoardColor(BoardColors color) {
    return static_cast<BoardColors>((ToNumber(color) + 1) % BoardColorCount);
}

std::string_view LoginTypeName(LoginType type) {
    switch (type) {
        case LoginType::custom: return "custom";
        case LoginType::facebook: return "facebook";
        case LoginType::google: return "google";
    }
    return "custom";
}

std::string_view GameModeName(GameMode mode) {
    switch (mode) {
        case GameMode::OFFLINE: return "OFFLINE";
        case GameMode::ONLINE: return "ONLINE";
        case GameMode::PlAY_WITH_FRIENDS: return "PlAY_WITH_FRIENDS";
        case GameMode::TOURNAMENT: return "TOURNAMENT";
    }
    return "OFFLINE";
}

std::optional<GameMode> GameModeFromNumber(long long number) {
    if (number < 0 || number >= GameModeCount) return std::nullopt;
    return static_cast<GameMode>(number);
}

std::optional<BoardColors> BoardColorFromNumber(long long number) {
    if (number < 0 || number >= BoardColorCount) return std::nullopt;
    return static_cast<BoardColors>(number);
}

std::optional<LoginType> LoginTypeFromNumber(long long number) {
    // 2 is google, the last login type. This enumeration has no count constant, so a new type
    // needs this bound raised.
    if (number < 0 || number > 2) return std::nullopt;
    return static_cast<LoginType>(number);
}
