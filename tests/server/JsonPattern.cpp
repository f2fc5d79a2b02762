/*
 * Walks a pattern and an answer together by recursion, and puts the path of the first mismatch
 * together on the way back out.
 */
#include "tests/server/JsonPattern.h"

namespace server::testing {

bool MatchesPattern(const nlohmann::json& answer, const nlohmann::json& pattern, std::string& where) {
    if (pattern.is_object()) {
        if (!answer.is_object()) return false;
        for (const auto& [key, value] : pattern.items()) {
            const auto found = answer.find(key);
            // Each level sets its own key or index before the path from below: a wrong x in the
            // second element of a gives "/a/1/x". A mismatch at the top itself leaves where
            // unchanged.
            std::string inner;
            if (found == answer.end() || !MatchesPattern(*found, value, inner)) {
                where = "/" + key + inner;
                return false;
            }
        }
        return true;
    }
    if (pattern.is_array()) {
        if (!answer.is_array() || answer.size() < pattern.size()) return false;
        for (std::size_t i = 0; i < pattern.size(); ++i) {
            std::string inner;
            if (!MatchesPattern(answer[i], pattern[i], inner)) {
                where = "/" + std::to_string(i) + inner;
                return false;
            }
        }
        return true;
    }
    if (pattern.is_string()) {
        const auto& text = pattern.get_ref<const std::string&>();
        if (text == "*") return true;
        if (!text.empty() && text[0] == '~')
            return answer.is_string() && answer.get<std::string>().find(text.substr(1)) != std::string::npos;
    }
    return answer == pattern;
}

}  // namespace server::testing
