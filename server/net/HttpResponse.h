#pragma once

#include <string>
#include <utility>
#include <vector>

namespace server::net {

struct HttpResponse {
    int status = 200;
    std::string contentType = "application/json";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;

    static HttpResponse Json(int status, std::string body);
    static HttpResponse Html(int status, std::string body);
    static HttpResponse Bytes(int status, std::string contentType, std::string body);
    // A JSON error answer in the shape every client of ours reads: status false, success 0, message.
    static HttpResponse JsonError(int status, const std::string& message);
};

}  // namespace server::net
