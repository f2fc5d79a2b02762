#pragma once

#include <string>

// The private-room screen, as the game-server client hands it the details of a room
// ("getPrivateRoomDetails"; the text is the JSON of the whole argument array, the details are element 0).
// The screen registers itself with SocketController::instance (SetPrivateRoomListener) while it is open.
class PrivateRoomListener {
public:
    virtual ~PrivateRoomListener() = default;
    virtual void OnRoomDataFound(const std::string& serverResponse) = 0;

protected:
    PrivateRoomListener() = default;
};
