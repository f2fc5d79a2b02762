#pragma once

#include "online/SocketEnums.h"

#include <string>

// One queued incoming event: its kind and, for a named event, the JSON text of its whole argument array.
struct SocketResponse {
    SocketEvetns eventType = SocketEvetns::NULL_;
    std::string data;
};
