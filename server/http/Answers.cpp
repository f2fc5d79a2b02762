/*
 * Shapes JSON answers: successes and refusals meant for the player both pass through Ok and so
 * carry HTTP 200, while a missing session or a forbidden act goes through JsonError with its own
 * code.
 */
#include "server/http/Answers.h"

namespace server::http {

net::HttpResponse Answers::Ok(const nlohmann::json& answer) { return net::HttpResponse::Json(200, answer.dump()); }

nlohmann::json Answers::RefusalJson(const std::string& message) {
    return {{"status", false}, {"success", 0}, {"message", message}, {"response", message}};
}

net::HttpResponse Answers::Refused(const std::string& message) { return Ok(RefusalJson(message)); }

net::HttpResponse Answers::Unauthorized() { return net::HttpResponse::JsonError(401, "Unauthorized"); }

net::HttpResponse Answers::Forbidden(const std::string& message) { return net::HttpResponse::JsonError(403, message); }

}  // namespace server::http
