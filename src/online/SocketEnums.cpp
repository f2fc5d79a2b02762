/*
 * Turns connection states and event kinds into text by using the enumerator's value as an index
 * into a fixed table. Both functions depend on the tables following the numbering in the header,
 * so an enumerator added or renumbered there needs the same change here. The returned views point
 * at string literals and stay valid for the whole run.
 */
#include "online/SocketEnums.h"

#include <array>

std::string_view SocketStateName(SocketState state) {
    static constexpr std::array<std::string_view, 6> names = {"Connecting",        "WaitingForOpponent", "Game_Running",
                                                              "InitializingCards", "ReConnecting",       "NULL"};
    // The cast is to an unsigned type, so a negative value becomes a huge index and fails the same
    // bound check as one past the end: -1 and 6 both give "unknown".
    auto index = static_cast<std::size_t>(state);
    return index < names.size() ? names[index] : "unknown";
}

std::string_view SocketEvetnsName(SocketEvetns event) {
    // Position matters: "NULL" has to stay at 15 and ON_DICE_REVEALED after it at 16.
    static constexpr std::array<std::string_view, 17> names = {"CONNECT",
                                                               "DISCONNECT",
                                                               "RECONNECT_ATTEMPT",
                                                               "PLAY_GAME",
                                                               "SINGLE_PLAYER_OBJECT",
                                                               "MATCH_MAKING_COUNT_DOWN",
                                                               "ROLL_DICE_COUNT_DOWN",
                                                               "ON_DICE_RESULT_FOUND",
                                                               "ON_TOKEN_MOVE_EVENT_FOUND",
                                                               "TOKEN_MOVE_DELAY",
                                                               "ON_RECONNECTED",
                                                               "ON_MESSAGE_FOUND",
                                                               "ON_ROOM_DETAILS_FOUND",
                                                               "IS_BOT_WINNER",
                                                               "ONLINE_PLAYER_COUNT",
                                                               "NULL",
                                                               "ON_DICE_REVEALED"};
    auto index = static_cast<std::size_t>(event);
    return index < names.size() ? names[index] : "unknown";
}
