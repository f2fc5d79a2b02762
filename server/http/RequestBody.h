#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "server/net/HttpRequest.h"
#include "server/net/HttpResponse.h"

namespace server::http {

// The JSON object of a request, read member by member. The first problem (not JSON, not an object, a
// missing member, a wrong type, an over-long text) is kept, and Error() turns it into a 400 answer; the
// handler checks it once after reading its members, before it touches anything.
class RequestBody {
public:
    static constexpr std::size_t kShortText = 255;

    explicit RequestBody(const net::HttpRequest& request);

    // A text member that must be present (it may be empty).
    std::string Text(const std::string& name, std::size_t maxLength = kShortText);
    // A text member that may be missing or null (read as empty).
    std::string OptionalText(const std::string& name, std::size_t maxLength = kShortText);
    // Like OptionalText, but tells missing or null apart from empty.
    std::optional<std::string> NullableText(const std::string& name, std::size_t maxLength = kShortText);
    bool Has(const std::string& name) const;
    const nlohmann::json& Json() const { return json_; }

    std::optional<net::HttpResponse> Error() const;

private:
    void Fail(const std::string& message);
    std::optional<std::string> Read(const std::string& name, std::size_t maxLength, bool required);

    nlohmann::json json_;
    std::optional<std::string> error_;
};

}  // namespace server::http
