#pragma once

#include "core/RequestType.h"
#include "services/APIRequests.h"

#include <functional>
#include <string>

// What the online screens ask of the services around them: the web request of the room list and the
// device's share sheet. The game wires the real web client and native features; tests answer themselves.
struct OnlineServices {
    using RequestSender = std::function<void(RequestType requestType, const std::string& body, bool isShowErrorMessage,
                                             bool isRetry, ResponseCallback callback)>;

    RequestSender sendRequest;
    std::function<void(const std::string& roomCode)> shareRoomCode;

    // Sends through `sendRequest`, or logs that no web client is wired and answers nothing.
    void SendRequest(RequestType requestType, const std::string& body, bool isShowErrorMessage, bool isRetry,
                     ResponseCallback callback) const;
};
