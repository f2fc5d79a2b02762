#pragma once

#include "core/RequestType.h"
#include "platform/Json.h"
#include "platform/Picture.h"

#include <functional>
#include <string>

// What the match asks of the web client, which sits beside it in the layering: the application wires these
// to WebServices when it registers the match's components. Each is optional; without it the match skips
// that request and logs so.
struct MatchServices {
    using ResponseCallback = std::function<void(RequestType requestType, const std::string& serverResponse,
                                                bool isShowErrorMessage, const std::string& errorMessage)>;
    using PictureCallback = std::function<void(platform::PictureRef picture)>;

    // Sends a web request with its JSON body; the answer comes back on the main thread.
    std::function<void(RequestType requestType, const std::string& body, ResponseCallback callback)> sendRequest;
    // Fetches a picture; the callback gets none when the download or its decoding failed.
    std::function<void(const std::string& imageUrl, const std::string& imageName, PictureCallback callback)>
        downloadImage;
    // The stored-credentials login body, the one every screen that logs in again sends.
    std::function<platform::Json()> loginBody;
    // Applies a successful login answer to the player's record, as every login does.
    std::function<void(const platform::Json& answer)> applyLoginResult;
};
