/*
 * The constructor parses the body once, and the text readers share one lookup that records a
 * failure and returns no value. A handler can therefore read its members in a row and ask Error()
 * once, but must not use the values before that.
 */
#include "server/http/RequestBody.h"

namespace server::http {

RequestBody::RequestBody(const net::HttpRequest& request) {
    json_ = nlohmann::json::parse(request.body, nullptr, false);
    if (json_.is_discarded()) {
        Fail("The request body is not valid JSON");
        // An empty object replaces the discarded value so that later lookups still work. They find
        // nothing, and their "missing" failures do not displace this one.
        json_ = nlohmann::json::object();
        return;
    }
    if (!json_.is_object()) {
        Fail("The request body must be a JSON object");
        json_ = nlohmann::json::object();
    }
}

void RequestBody::Fail(const std::string& message) {
    if (!error_) error_ = message;
}

bool RequestBody::Has(const std::string& name) const {
    const auto found = json_.find(name);
    return found != json_.end() && !found->is_null();
}

std::optional<std::string> RequestBody::Read(const std::string& name, std::size_t maxLength, bool required) {
    const auto found = json_.find(name);
    if (found == json_.end() || found->is_null()) {
        if (required) Fail("The member \"" + name + "\" is missing");
        return std::nullopt;
    }
    if (!found->is_string()) {
        Fail("The member \"" + name + "\" must be a text");
        return std::nullopt;
    }
    const auto& text = found->get_ref<const std::string&>();
    // size() counts bytes, so ten two-byte UTF-8 letters fill a limit of 20.
    if (text.size() > maxLength) {
        Fail("The member \"" + name + "\" is longer than " + std::to_string(maxLength) + " characters");
        return std::nullopt;
    }
    return text;
}

std::string RequestBody::Text(const std::string& name, std::size_t maxLength) {
    // The empty string stands for a failure here too; only Error() tells it from a member sent
    // empty.
    return Read(name, maxLength, true).value_or("");
}

std::string RequestBody::OptionalText(const std::string& name, std::size_t maxLength) {
    return Read(name, maxLength, false).value_or("");
}

std::optional<std::string> RequestBody::NullableText(const std::string& name, std::size_t maxLength) {
    return Read(name, maxLength, false);
}

std::optional<net::HttpResponse> RequestBody::Error() const {
    if (!error_) return std::nullopt;
    return net::HttpResponse::JsonError(400, *error_);
}

}  // namespace server::http
