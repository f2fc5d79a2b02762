#pragma once

#include "platform/Picture.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace platform {

enum class HttpMethod { Get, Post };

// One HTTP exchange to make. Only http and https addresses are fetched; certificates are always checked.
struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The whole exchange, connection included, ends with an error after this long; 0 sets no limit.
    double timeLimitSeconds = 0;
    // A longer answer ends the exchange with an error; 0 takes the client's default.
    std::size_t maxAnswerBytes = 0;
};

// What came back. `error` is the transport's text, or "HTTP/1.1 <code> <reason>" for a status outside
// 200-299 (the body is kept then too); empty when the exchange succeeded.
struct HttpResponse {
    long status = 0;
    std::string body;
    std::string error;

    bool ok() const { return error.empty(); }
};

// A downloaded picture, or why there is none.
struct PictureDownload {
    PictureRef picture;
    std::string error;
};

}  // namespace platform
