#pragma once

#include "core/RequestType.h"
#include "platform/Scheduler.h"

#include <functional>
#include <optional>
#include <string>

// The outcome of a request, on the main thread: the request, the answer's body (empty on failure), whether
// errors are to be shown (as asked), and the error text (empty on success).
using ResponseCallback = std::function<void(RequestType requestType, const std::string& serverResponse,
                                            bool isShowErrorMessage, const std::string& errorMessage)>;

// One request in flight, shared by its attempt and time-out tasks.
struct APIRequests {
    std::optional<std::string> pdata;  // none: sent as GET
    std::string contentType = "application/json";
    std::string url;
    bool isShowErrorMessage = true;
    RequestType requestCode = RequestType::Login;
    platform::RoutineId requestMethod = 0;
    platform::RoutineId timerMethod = 0;
    int retryCount = 0;
    ResponseCallback callbackMethod;
    // One per logical request, the same on its second attempt, so the back end applies it once.
    std::string idempotencyKey;
};
