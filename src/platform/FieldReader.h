#pragma once

#include "platform/Geometry.h"
#include "platform/Json.h"
#include "platform/Picture.h"

#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Assets;

// Reads the fields of one template object and keeps a list of what was wrong: a field of the wrong type, an
// unknown picture, a value outside its set, and (when asked at the end) every field nobody read.
class FieldReader {
public:
    FieldReader(const Json& object, const Assets& assets) : object_(object), assets_(assets) {}

    bool Has(std::string_view name) const { return FindMember(object_, name) != nullptr; }
    std::string Text(std::string_view name, std::string fallback = {});
    bool Bool(std::string_view name, bool fallback);
    int Int(std::string_view name, int fallback);
    double Number(std::string_view name, double fallback);
    Vec2 Pair(std::string_view name, Vec2 fallback);
    // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] with components 0..1.
    Color Colour(std::string_view name, Color fallback);
    // A packaged picture by name; an unknown name is an error.
    PictureRef Picture(std::string_view name);
    template <typename E>
    E Choice(std::string_view name, E fallback, std::initializer_list<std::pair<const char*, E>> choices);
    const Json* Raw(std::string_view name);

    void Fail(std::string message) { errors_.push_back(std::move(message)); }
    // Marks every field not read so far as unknown; call once, after reading.
    void RejectUnread();
    const std::vector<std::string>& Errors() const { return errors_; }

private:
    const Json* Use(std::string_view name);

    const Json& object_;
    const Assets& assets_;
    std::set<std::string, std::less<>> read_;
    std::vector<std::string> errors_;
};

template <typename E>
E FieldReader::Choice(std::string_view name, E fallback, std::initializer_list<std::pair<const char*, E>> choices) {
    const Json* value = Use(name);
    if (!value) return fallback;
    if (value->is_string()) {
        for (const auto& [text, choice] : choices) {
            if (value->get_ref<const std::string&>() == text) return choice;
        }
    }
    std::string allowed;
    for (const auto& [text, choice] : choices) allowed += (allowed.empty() ? "" : ", ") + std::string(text);
    Fail("field '" + std::string(name) + "' must be one of: " + allowed);
    return fallback;
}

}  // namespace platform
