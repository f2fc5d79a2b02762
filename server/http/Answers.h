#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "server/net/HttpResponse.h"

namespace server::http {

// The answer shapes of the web API. Refusals the player should read travel as HTTP 200 with status false
// and the reason in message (and response, which the login screens read when present); faults of the
// request itself use HTTP error codes.
class Answers {
public:
    static net::HttpResponse Ok(const nlohmann::json& answer);
    // status false, success 0, the text in message and response.
    static net::HttpResponse Refused(const std::string& message);
    static nlohmann::json RefusalJson(const std::string& message);
    static net::HttpResponse Unauthorized();
    static net::HttpResponse Forbidden(const std::string& message);
};

}  // namespace server::http
