/*
 * Tests the wired sender before calling it, since an empty std::function throws. Without one the
 * callback is dropped uncalled, so callers cannot count on it running.
 */
#include "online/OnlineServices.h"

#include "platform/Log.h"

void OnlineServices::SendRequest(RequestType requestType, const std::string& body, bool isShowErrorMessage,
                                 bool isRetry, ResponseCallback callback) const {
    if (!sendRequest) {
        platform::LogError("no web client to send " + std::string(RequestTypeName(requestType)));
        return;
    }
    sendRequest(requestType, body, isShowErrorMessage, isRetry, std::move(callback));
}
