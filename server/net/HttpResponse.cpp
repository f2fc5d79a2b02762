/*
 * Builds responses with a fitting content type and no extra headers; the body is moved in
 * unchanged, and JsonError goes through Json.
 */
#include "server/net/HttpResponse.h"

#include <nlohmann/json.hpp>

namespace server::net {

HttpResponse HttpResponse::Json(int status, std::string body) {
    return HttpResponse{status, "application/json", std::move(body), {}};
}

HttpResponse HttpResponse::Html(int status, std::string body) {
    return HttpResponse{status, "text/html; charset=utf-8", std::move(body), {}};
}

HttpResponse HttpResponse::Bytes(int status, std::string contentType, std::string body) {
    return HttpResponse{status, std::move(contentType), std::move(body), {}};
}

HttpResponse HttpResponse::JsonError(int status, const std::string& message) {
    // Building the object through the library escapes quotes and line breaks in the message, so
    // the body stays valid JSON.
    const nlohmann::json answer = {{"status", false}, {"success", 0}, {"message", message}};
    return Json(status, answer.dump());
}

}  // namespace server::net
