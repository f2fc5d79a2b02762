#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace server::testing {

// Whether an answer matches a pattern: objects need the pattern's members (others may be there too),
// arrays the pattern's leading elements, "*" matches anything present, "~text" a text containing text,
// and every other value itself. On a mismatch, where tells the path of the first difference.
bool MatchesPattern(const nlohmann::json& answer, const nlohmann::json& pattern, std::string& where);

}  // namespace server::testing
