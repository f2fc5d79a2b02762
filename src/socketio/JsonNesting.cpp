/*
 * Scans the text once, tracking bracket depth and string state, without building or validating any
 * JSON.
 */
#include "socketio/JsonNesting.h"

namespace socketio {

bool NestsDeeperThan(std::string_view json, std::size_t limit) {
    std::size_t depth = 0;
    bool isInString = false;
    bool isEscaped = false;
    for (const char c : json) {
        if (isInString) {
            // The character after a backslash is skipped, so \" does not end the string.
            if (isEscaped)
                isEscaped = false;
            else if (c == '\\')
                isEscaped = true;
            else if (c == '"')
                isInString = false;
            continue;
        }
        if (c == '"') {
            isInString = true;
        } else if (c == '[' || c == '{') {
            // With limit 2, "[[[" stops here while "[[],[]]" passes.
            if (++depth > limit) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace socketio
