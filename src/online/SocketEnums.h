#pragma once

#include <string_view>

// Where the game-server connection of a match stands.
enum class SocketState {
    Connecting = 0,
    WaitingForOpponent = 1,
    Game_Running = 2,
    InitializingCards = 3,  // never entered
    ReConnecting = 4,
    NULL_ = 5,  // the declared name NULL is the C library's macro
};

// The kinds of queued incoming events, by the server event that produces each.
enum class SocketEvetns {
    CONNECT = 0,
    DISCONNECT = 1,
    RECONNECT_ATTEMPT = 2,
    PLAY_GAME = 3,
    SINGLE_PLAYER_OBJECT = 4,
    MATCH_MAKING_COUNT_DOWN = 5,
    ROLL_DICE_COUNT_DOWN = 6,
    ON_DICE_RESULT_FOUND = 7,
    ON_TOKEN_MOVE_EVENT_FOUND = 8,
    TOKEN_MOVE_DELAY = 9,
    ON_RECONNECTED = 10,
    ON_MESSAGE_FOUND = 11,
    ON_ROOM_DETAILS_FOUND = 12,
    IS_BOT_WINNER = 13,
    ONLINE_PLAYER_COUNT = 14,
    NULL_ = 15,
    ON_DICE_REVEALED = 16,
};

std::string_view SocketStateName(SocketState state);
std::string_view SocketEvetnsName(SocketEvetns event);
