#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace server::game {

// Reads the members of a client's request object, strictly: a text member must be a JSON string no longer
// than its limit, an integer member a JSON integer. A missing member or one of the wrong type reads as
// nothing, so the handler refuses the request instead of guessing.
class RequestFields {
public:
    static constexpr std::size_t kDefaultMaxLength = 64;

    explicit RequestFields(const nlohmann::json& argument) : argument_(argument) {}

    bool IsObject() const { return argument_.is_object(); }
    bool Has(std::string_view key) const;
    std::optional<std::string> Text(std::string_view key, std::size_t maxLength = kDefaultMaxLength) const;
    // A text member that may also be missing or null: "" then.
    std::optional<std::string> OptionalText(std::string_view key, std::size_t maxLength = kDefaultMaxLength) const;
    std::optional<int> Integer(std::string_view key) const;

private:
    const nlohmann::json* Member(std::string_view key) const;

    const nlohmann::json& argument_;
};

}  // namespace server::game
