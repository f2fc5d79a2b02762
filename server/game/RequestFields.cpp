/*
 * Reads typed fields from a request's JSON argument. The readers all go through Member, and a
 * missing key, a wrong type or an argument that is no object is reported in the return value, not
 * by an exception.
 */
#include "server/game/RequestFields.h"

#include <limits>

namespace server::game {

const nlohmann::json* RequestFields::Member(std::string_view key) const {
    if (!argument_.is_object()) return nullptr;
    const auto found = argument_.find(key);
    return found == argument_.end() ? nullptr : &*found;
}

bool RequestFields::Has(std::string_view key) const { return Member(key) != nullptr; }

std::optional<std::string> RequestFields::Text(std::string_view key, std::size_t maxLength) const {
    const nlohmann::json* member = Member(key);
    if (!member || !member->is_string()) return std::nullopt;
    // Held by reference, so that an overlong text is refused before it is copied; the limit counts
    // bytes, not characters.
    const auto& text = member->get_ref<const std::string&>();
    if (text.size() > maxLength) return std::nullopt;
    return text;
}

std::optional<std::string> RequestFields::OptionalText(std::string_view key, std::size_t maxLength) const {
    const nlohmann::json* member = Member(key);
    // Missing or null means an empty text, while a number or an overlong text still fails in Text.
    if (!member || member->is_null()) return std::string();
    return Text(key, maxLength);
}

std::optional<int> RequestFields::Integer(std::string_view key) const {
    const nlohmann::json* member = Member(key);
    if (!member || !member->is_number_integer()) return std::nullopt;
    const auto value = member->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace server::game
