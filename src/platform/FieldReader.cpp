/*
 * Looks up named members of one template object and converts them, so that a bad template yields a
 * list of messages instead of stopping at the first fault. Typed getters go through Use, which
 * records the name as read; an absent field quietly gives the fallback, while a wrongly typed one
 * gives the fallback and an error. RejectUnread compares the object with the recorded names, so it
 * must come after the last getter.
 */
#include "platform/FieldReader.h"

#include "platform/Assets.h"

namespace platform {
namespace {

// Turns two hex digits starting at `at` into 0..1, or nothing when they run past the end or
// include another character. In "#FF8000", position 3 holds "80": 8 * 16 + 0 = 128, and 128 / 255
// is about 0.502.
std::optional<double> HexComponent(const std::string& text, std::size_t at) {
    if (at + 2 > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t i = at; i < at + 2; ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return std::nullopt;
        value = value * 16 + digit;
    }
    return value / 255.0;
}

}  // namespace

const Json* FieldReader::Use(std::string_view name) {
    // Recorded even when the field is absent or of the wrong type, so a misread field is not
    // reported a second time as unknown. Has skips this step: testing for a field does not count
    // as reading it.
    read_.insert(std::string(name));
    return FindMember(object_, name);
}

// Leaves type checks to the caller. A nested object fetched this way counts as read as a whole;
// RejectUnread does not look inside it.
const Json* FieldReader::Raw(std::string_view name) { return Use(name); }

std::string FieldReader::Text(std::string_view name, std::string fallback) {
    const Json* value = Use(name);
    if (!value) return fallback;
    if (!value->is_string()) {
        Fail("field '" + std::string(name) + "' must be a text");
        return fallback;
    }
    return value->get<std::string>();
}

bool FieldReader::Bool(std::string_view name, bool fallback) {
    const Json* value = Use(name);
    if (!value) return fallback;
    if (!value->is_boolean()) {
        Fail("field '" + std::string(name) + "' must be true or false");
        return fallback;
    }
    return value->get<bool>();
}

int FieldReader::Int(std::string_view name, int fallback) {
    const Json* value = Use(name);
    if (!value) return fallback;
    if (!value->is_number_integer()) {
        Fail("field '" + std::string(name) + "' must be a whole number");
        return fallback;
    }
    return value->get<int>();
}

double FieldReader::Number(std::string_view name, double fallback) {
    const Json* value = Use(name);
    if (!value) return fallback;
    if (!value->is_number()) {
        Fail("field '" + std::string(name) + "' must be a number");
        return fallback;
    }
    return value->get<double>();
}

Vec2 FieldReader::Pair(std::string_view name, Vec2 fallback) {
    const Json* value = Use(name);
    if (!value) return fallback;
    if (!value->is_array() || value->size() != 2 || !(*value)[0].is_number() || !(*value)[1].is_number()) {
        Fail("field '" + std::string(name) + "' must be a pair of numbers [x, y]");
        return fallback;
    }
    return Vec2{(*value)[0].get<double>(), (*value)[1].get<double>()};
}

Color FieldReader::Colour(std::string_view name, Color fallback) {
    const Json* value = Use(name);
    if (!value) return fallback;
    if (value->is_string()) {
        const std::string& text = value->get_ref<const std::string&>();
        if ((text.size() == 7 || text.size() == 9) && text[0] == '#') {
            auto r = HexComponent(text, 1), g = HexComponent(text, 3), b = HexComponent(text, 5);
            // Seven characters carry no alpha, so the colour is opaque; nine must have a valid
            // fourth pair.
            auto a = text.size() == 9 ? HexComponent(text, 7) : std::optional<double>(1.0);
            if (r && g && b && a) return Color{*r, *g, *b, *a};
        }
    } else if (value->is_array() && (value->size() == 3 || value->size() == 4)) {
        bool numbers = std::all_of(value->begin(), value->end(), [](const Json& c) { return c.is_number(); });
        if (numbers) {
            double alpha = value->size() == 4 ? (*value)[3].get<double>() : 1.0;
            return Color{(*value)[0].get<double>(), (*value)[1].get<double>(), (*value)[2].get<double>(), alpha};
        }
    }
    // Malformed strings, arrays of the wrong length and arrays with non-numbers all end up here,
    // so one message covers them.
    Fail("field '" + std::string(name) + "' must be a colour \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a]");
    return fallback;
}

PictureRef FieldReader::Picture(std::string_view name) {
    std::string pictureName = Text(name);
    // An absent or empty name means no picture and is no error; a name of the wrong type was
    // already reported by Text.
    if (pictureName.empty()) return nullptr;
    PictureRef picture = assets_.FindPicture(pictureName);
    if (!picture) Fail("unknown picture '" + pictureName + "'");
    return picture;
}

void FieldReader::RejectUnread() {
    if (!object_.is_object()) return;
    for (const auto& [key, value] : object_.items()) {
        if (!read_.contains(key)) Fail("unknown field '" + key + "'");
    }
}

}  // namespace platform
